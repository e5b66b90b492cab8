// Keyboard focus, activation, the foreground window, mouse capture, key state and cursors.
#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"

using namespace platform::user;

namespace platform::user
{
// Must run while hwnd can still be found, because its parent link decides where the focus goes.
// Capture and focus held by a descendant count as well. Both calls send messages, so window
// procedures run in between; the active and foreground entries are compared only afterwards and
// cleared without any message.
void ReleaseFocusAndCapture(HWND hwnd)
{
    State& s = Ws();
    if (s.capture && (s.capture == hwnd || IsChild(hwnd, s.capture)))
        ReleaseCapture();
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus)))
    {
        // The focus goes to the parent of a destroyed child, as on Windows; a destroyed
        // top-level window leaves the thread without focus.
        Window* w = Find(hwnd);
        HWND parent = w ? w->parent : nullptr;
        Window* p = Find(parent);
        // A parent that is itself being destroyed is not given the focus, which is then cleared
        // instead.
        SetFocus(p && !p->destroying ? parent : nullptr);
    }
    if (s.active == hwnd)
        s.active = nullptr;
    if (s.foreground == hwnd)
        s.foreground = nullptr;
}

// Brings the table read by GetKeyState up to date from one message. In each byte 0x80 means down
// and 0x01 is the toggle state; a key pressed and released twice goes 0x00, 0x81, 0x01, 0x80,
// 0x00. The asynchronous table is not touched.
void TrackKeyState(const MSG& msg)
{
    State& s = Ws();
    auto set = [&s](UINT vk, bool down)
    {
        // wParam is used as an index into the key table, so larger values are ignored.
        if (vk > 0xFF)
            return;
        if (down)
        {
            // Auto-repeat sends further key-downs while the key is held; flipping only when it was
            // up keeps a held Caps Lock from toggling again and again.
            if (!(s.keyState[vk] & 0x80))
                s.keyState[vk] ^= 0x01; // toggled on every press
            s.keyState[vk] |= 0x80;
        }
        else
        {
            s.keyState[vk] &= static_cast<BYTE>(~0x80);
        }
    };
    switch (msg.message)
    {
    // Keys pressed with Alt held, and Alt itself, arrive as the WM_SYSKEY messages, so both forms
    // must update the table.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        set(static_cast<UINT>(msg.wParam), true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        set(static_cast<UINT>(msg.wParam), false);
        break;
    // The second press of a double-click arrives as WM_LBUTTONDBLCLK in place of a button-down,
    // and must count as a press too.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        set(VK_LBUTTON, true);
        break;
    case WM_LBUTTONUP:
        set(VK_LBUTTON, false);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        set(VK_RBUTTON, true);
        break;
    case WM_RBUTTONUP:
        set(VK_RBUTTON, false);
        break;
    case WM_MBUTTONDOWN:
        set(VK_MBUTTON, true);
        break;
    case WM_MBUTTONUP:
        set(VK_MBUTTON, false);
        break;
    default:
        break;
    }
    // The generic modifier follows its left and right keys.
    for (UINT vk : {VK_LSHIFT, VK_RSHIFT})
        if (msg.wParam == vk && (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP))
            set(VK_SHIFT, msg.message == WM_KEYDOWN);
    // The message is checked as well as wParam, because wParam holds a key code only in key
    // messages.
    for (UINT vk : {VK_LCONTROL, VK_RCONTROL})
        if (msg.wParam == vk && (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP))
            set(VK_CONTROL, msg.message == WM_KEYDOWN);
}
} // namespace platform::user

namespace
{
struct SystemCursor
{
    ULONG_PTR id;
};
// Cursor handles are this base plus the resource id, not pointers: id 32512 (0x7F00) gives
// 0x67F00. LoadCursorA and SystemCursorId must agree on it.
const ULONG_PTR kCursorBase = 0x60000;
} // namespace

namespace platform
{
// The IDC_ id of a cursor that LoadCursorA gave for a system cursor; 0 for any other handle.
ULONG_PTR SystemCursorId(HCURSOR cursor)
{
    auto v = reinterpret_cast<ULONG_PTR>(cursor);
    // The upper bound leaves out LoadIconA's handles, which start 0x10000 higher. 0x67F00 gives
    // back 32512; a null handle gives 0.
    return (v > kCursorBase && v <= kCursorBase + 0xFFFF) ? v - kCursorBase : 0;
}
} // namespace platform

extern "C"
{
    // Activates the top-level window first if needed, then moves the focus and tells the old and
    // the new window. Returns the focus as it was on entry; nullptr can mean either failure or
    // that nothing had it. A null hWnd clears the focus and leaves the active window alone.
    WINAPI_EXPORT HWND WINAPI SetFocus(HWND hWnd)
    {
        State& s = Ws();
        HWND original = s.focus;
        HWND previous = original;
        if (hWnd == previous)
            return previous;
        if (hWnd)
        {
            Window* w = FindOrFail(hWnd);
            if (!w)
                return nullptr;
            // A disabled or minimized window (or one inside such a window) cannot take it.
            for (Window* a = w; a; a = a->parent ? Find(a->parent) : nullptr)
                if (a->style & (WS_DISABLED | WS_MINIMIZE))
                    return nullptr;
            HWND top = GetAncestor(hWnd, GA_ROOT);
            if (top != s.active)
            {
                // Activation runs window procedures, which may set the focus themselves or destroy
                // hWnd. If the focus is already there, going on would send a second WM_SETFOCUS.
                SetActiveWindow(top);
                if (s.focus == hWnd)
                    return original;
                if (!Find(hWnd))
                    return nullptr;
            }
            // Read again after the activation, so that WM_KILLFOCUS goes to the window that holds
            // the focus now.
            previous = s.focus;
        }
        // Stored before the messages, so GetFocus called from a WM_KILLFOCUS handler already
        // reports the new window.
        s.focus = hWnd;
        if (previous && Find(previous))
            SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
        // The old window's WM_KILLFOCUS may have moved the focus on already.
        if (hWnd && s.focus == hWnd && Find(hWnd))
            SendMessageA(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
        return original;
    }

    WINAPI_EXPORT HWND WINAPI GetFocus(void)
    {
        return Ws().focus;
    }

    // A child is replaced by its top-level window, so the active entry never names a child. The
    // old window is told before the new one, and null only deactivates. The foreground entry stays
    // as it is.
    WINAPI_EXPORT HWND WINAPI SetActiveWindow(HWND hWnd)
    {
        State& s = Ws();
        HWND previous = s.active;
        if (hWnd)
        {
            Window* w = FindOrFail(hWnd);
            if (!w)
                return nullptr;
            hWnd = GetAncestor(hWnd, GA_ROOT);
        }
        if (hWnd == previous)
            return previous;
        s.active = hWnd;
        if (previous && Find(previous))
        {
            SendMessageA(previous, WM_NCACTIVATE, FALSE, 0);
            // The low word tells whether the window gains or loses activation, the high word
            // whether it is minimized; lParam names the other window.
            SendMessageA(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(previous)),
                         reinterpret_cast<LPARAM>(hWnd));
        }
        // The messages just sent may have activated another window or destroyed this one; then it
        // must not be told that it is active.
        if (hWnd && s.active == hWnd && Find(hWnd))
        {
            SendMessageA(hWnd, WM_NCACTIVATE, TRUE, 0);
            SendMessageA(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hWnd)),
                         reinterpret_cast<LPARAM>(previous));
        }
        return previous;
    }

    WINAPI_EXPORT HWND WINAPI GetActiveWindow(void)
    {
        return Ws().active;
    }

    WINAPI_EXPORT BOOL WINAPI SetForegroundWindow(HWND hWnd)
    {
        if (!Find(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        HWND top = GetAncestor(hWnd, GA_ROOT);
        // Recorded before activation, so handlers run by SetActiveWindow already see the new
        // foreground window.
        Ws().foreground = top;
        SetActiveWindow(top);
        return TRUE;
    }

    WINAPI_EXPORT HWND WINAPI GetForegroundWindow(void)
    {
        return Ws().foreground;
    }

    // Null gives up the capture. A handle that names no window changes nothing, and the current
    // holder is returned. Taking the capture again for the same window sends no WM_CAPTURECHANGED.
    WINAPI_EXPORT HWND WINAPI SetCapture(HWND hWnd)
    {
        State& s = Ws();
        HWND previous = s.capture;
        if (hWnd && !Find(hWnd))
            return previous;
        s.capture = hWnd;
        if (previous && previous != hWnd && Find(previous))
            SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
        return previous;
    }

    WINAPI_EXPORT BOOL WINAPI ReleaseCapture(void)
    {
        State& s = Ws();
        HWND previous = s.capture;
        // Cleared before the message goes out, so a WM_CAPTURECHANGED handler that calls
        // ReleaseCapture finds no holder and sends nothing further.
        s.capture = nullptr;
        if (previous && Find(previous))
            SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
        return TRUE;
    }

    WINAPI_EXPORT HWND WINAPI GetCapture(void)
    {
        return Ws().capture;
    }

    WINAPI_EXPORT SHORT WINAPI GetKeyState(int nVirtKey)
    {
        if (nVirtKey < 0 || nVirtKey > 0xFF)
            return 0;
        BYTE b = Ws().keyState[nVirtKey];
        // 0x8000 is the sign bit of a SHORT, so a key that is down reads as negative; a stored
        // 0x81 comes back as 0x8001.
        return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
    }

    WINAPI_EXPORT SHORT WINAPI GetAsyncKeyState(int vKey)
    {
        if (vKey < 0 || vKey > 0xFF)
            return 0;
        // Reads a table separate from GetKeyState's and reports only whether the key is down,
        // without the toggle bit.
        return (Ws().asyncKeyState[vKey] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
    }

    WINAPI_EXPORT BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
    {
        if (!lpPoint)
            return FALSE;
        *lpPoint = Ws().cursorPos;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI SetCursorPos(int X, int Y)
    {
        // Only the stored position changes; no mouse message is sent.
        Ws().cursorPos = POINT{X, Y};
        return TRUE;
    }

    WINAPI_EXPORT UINT WINAPI GetDoubleClickTime(void)
    {
        return 500;
    }

    WINAPI_EXPORT BOOL WINAPI MessageBeep(UINT)
    {
        return TRUE;
    }

    WINAPI_EXPORT HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
    {
        // Only the system cursors exist: the module has no cursor resources.
        if (hInstance || !IS_INTRESOURCE(lpCursorName) || !lpCursorName)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto id = reinterpret_cast<ULONG_PTR>(lpCursorName);
        // Ids outside this range fail, so each handle given out can be turned back into its id by
        // SystemCursorId.
        if (id < 32512 || id > 32651)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The same id always gives the same handle, so callers may compare handles; nothing is
        // allocated.
        return reinterpret_cast<HCURSOR>(kCursorBase + id);
    }

    WINAPI_EXPORT HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
    {
        if (hInstance || !IS_INTRESOURCE(lpIconName) || !lpIconName)
            return nullptr;
        // The extra 0x10000 keeps icon handles clear of cursor handles, since an integer resource
        // id is at most 0xFFFF.
        return reinterpret_cast<HICON>(kCursorBase + 0x10000 +
                                       reinterpret_cast<ULONG_PTR>(lpIconName));
    }

    WINAPI_EXPORT HCURSOR WINAPI SetCursor(HCURSOR hCursor)
    {
        State& s = Ws();
        HCURSOR previous = s.cursor;
        s.cursor = hCursor;
        return previous;
    }

    WINAPI_EXPORT HCURSOR WINAPI GetCursor(void)
    {
        return Ws().cursor;
    }

    WINAPI_EXPORT int WINAPI ShowCursor(BOOL bShow)
    {
        State& s = Ws();
        // This is a counter, not a flag: two hides need two shows to get back to the same value.
        s.cursorShowCount += bShow ? 1 : -1;
        return s.cursorShowCount;
    }

    WINAPI_EXPORT BOOL WINAPI DestroyCursor(HCURSOR)
    {
        // System cursors are shared; destroying one is a no-op that succeeds.
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI DestroyIcon(HICON)
    {
        return TRUE;
    }
}
