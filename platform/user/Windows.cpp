// Window classes and the window table: registration, creation and destruction with their message
// order, window longs and subclassing, text, properties, parents and z-order.
#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/winerror.h"

#include <algorithm>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform
{
// Keeps window classes and windows in the one shared State and implements the Win32 calls that
// create, find, change and destroy them. Other code holds windows by handle, and after a message
// goes out the handle is looked up again, because the window procedure may have destroyed the
// window. Creation enters the window in the table first, then runs the create hook and the
// creation messages, any of which can end it. Destruction sends WM_DESTROY down the tree, then
// WM_NCDESTROY from the leaves up, and erases a window's entry after its own WM_NCDESTROY.
DWORD CurrentThreadId()
{
    // The initializer runs once per thread, so later calls from the same thread cost no system
    // call.
    thread_local DWORD id = static_cast<DWORD>(::syscall(SYS_gettid));
    return id;
}
} // namespace platform

namespace platform
{
namespace
{
// Null while no hook is set. CreateWindowExA calls it once the window is in the table and before
// WM_NCCREATE goes out.
WindowCreateHook g_createHook = nullptr;
}

// There is a single slot: a new hook replaces the one before it, and null turns the hook off.
void SetWindowCreateHook(WindowCreateHook hook)
{
    g_createHook = hook;
}
} // namespace platform

namespace platform::user
{
namespace
{
// The constant exists for its initializer, which hands ResetWindowSystem to the test support while
// this file's statics are set up.
const bool g_resetHook = test::AddResetHook(&ResetWindowSystem);

// Turns a class name or an atom passed in its place into the key of State::classes. An atom is a
// small number in the pointer, so it must not be read as a string; 0xC000, for example, finds the
// class registered first. The caller rules out null, which would otherwise count as atom 0.
std::string ClassKey(LPCSTR name, State& s)
{
    if (IS_INTRESOURCE(name))
    {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        for (auto& [key, cls] : s.classes)
            if (cls->atom == atom)
                return key;
        // An unknown atom gives an empty key, which no class has because RegisterClassImpl refuses
        // empty names.
        return std::string();
    }
    return Lower(name);
}

// The result shares ownership, so the class stays usable even if it is unregistered or replaced
// while the caller holds it.
std::shared_ptr<WindowClass> FindClass(LPCSTR name)
{
    State& s = Ws();
    // This must come before the lookup, or a window of a system class could not be created until
    // something else had registered it.
    RegisterSystemClasses();
    if (!name)
        return nullptr;
    auto it = s.classes.find(ClassKey(name, s));
    return it == s.classes.end() ? nullptr : it->second;
}

// Picks the z-order list that holds the window, going by its current parent. The reference is to
// the live list, so inserting or erasing through it changes the z-order.
std::vector<HWND>& Siblings(State& s, Window& w)
{
    if (w.parent)
        if (Window* p = Find(w.parent))
            return p->children;
    return s.topLevel;
}

// Call this while w.parent still names the old parent, because Siblings picks the list from it. A
// handle that is not on the list changes nothing.
void Unlink(State& s, Window& w)
{
    auto& list = Siblings(s, w);
    list.erase(std::remove(list.begin(), list.end(), w.hwnd), list.end());
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(hwnd, msg, wParam, lParam);
}

// WM_DESTROY goes to the window first, then to its children; WM_NCDESTROY to the children first.
void SendDestroy(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        return;
    // Set for children too, so that a DestroyWindow called from a WM_DESTROY handler returns at
    // once instead of starting a second teardown.
    w->destroying = true;
    Send(hwnd, WM_DESTROY, 0, 0);
    w = Find(hwnd);
    if (!w)
        return;
    // A copy, because handlers may add, move or destroy children during the loop. A child that has
    // gone by then is caught by the Find at the top of the recursive call.
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        SendDestroy(child);
}

// Frees a window and its subtree, leaves first. DestroyWindow calls it after SendDestroy; a window
// refused by WM_NCCREATE or by the create hook comes straight here and so gets no WM_DESTROY.
void SendNcDestroyAndFree(HWND hwnd)
{
    State& s = Ws();
    Window* w = Find(hwnd);
    if (!w)
        return;
    // The copy is needed here because each freed child unlinks itself from w->children.
    std::vector<HWND> children = w->children;
    for (HWND child : children)
        SendNcDestroyAndFree(child);
    if (!Find(hwnd))
        return;
    Send(hwnd, WM_NCDESTROY, 0, 0);
    w = Find(hwnd);
    if (!w)
        return;
    // From here on no message is sent, so w stays valid until the erase at the end.
    ForgetWindowMessages(hwnd);
    Unlink(s, *w);
    // These handles are cleared without telling anyone; left in place, they would name a window
    // that is no longer in the table.
    if (s.focus == hwnd)
        s.focus = nullptr;
    if (s.capture == hwnd)
        s.capture = nullptr;
    if (s.active == hwnd)
        s.active = nullptr;
    if (s.foreground == hwnd)
        s.foreground = nullptr;
    // Destroys the Window object, so this has to be the last step: Unlink still needs w.
    s.windows.erase(hwnd);
}

// Checks that size bytes starting at index lie inside the window's extra bytes. With 8 extra
// bytes, index 4 is valid for a 4-byte value (4 + 4 = 8) but not for an 8-byte one (4 + 8 = 12).
// The sign is tested first, since a negative index would turn into a huge size_t.
bool ExtraIndexValid(const Window& w, int index, size_t size)
{
    return index >= 0 && static_cast<size_t>(index) + size <= w.extra.size();
}
} // namespace

// The state is built on first use, so it is ready even for a caller that runs while statics are
// still being set up.
State& Ws()
{
    static State state;
    return state;
}

void ResetWindowSystem()
{
    // Windows of an earlier test are dropped without messages: their objects may be gone.
    // Classes stay registered, as they do for a process (modules register theirs once).
    State& s = Ws();
    // Taken out before the assignment below, which would drop them with the rest.
    auto classes = std::move(s.classes);
    // The kept classes still hold their atoms; starting again at 0xC000 would give a new class an
    // atom already in use.
    ATOM nextAtom = s.nextAtom;
    uintptr_t nextHandle = s.nextHandle;
    // Frees the windows and clears queues, timers, focus, capture and key state in one go.
    s = State();
    s.classes = std::move(classes);
    s.nextAtom = nextAtom;
    s.nextHandle = nextHandle; // handles are never given out twice
}

// The table owns the window. The pointer stays valid while other windows come and go, but not past
// this window's own destruction, so look it up again after sending a message.
Window* Find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& windows = Ws().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

Window* FindOrFail(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

std::string Lower(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Walks from the start, because whether a byte is a lead or a trail byte depends on those before
// it. Take one single-byte character followed by two double-byte ones, 5 bytes in all: room 3
// gives 1 + 2 = 3, while room 2 stops at 1 because the next character would end at 3.
size_t FitBytes(const std::string& text, size_t room)
{
    if (text.size() <= room)
        return text.size();
    size_t i = 0;
    while (i < room)
    {
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
        if (i + step > room)
            break;
        i += step;
    }
    return i;
}

LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode)
{
    if (!proc)
        return 0;
    State& s = Ws();
    // Calls nest: a handler of a UTF-16 message may send an ANSI one, and must find its own flag
    // again when that call returns.
    bool saved = s.messageUnicode;
    s.messageUnicode = unicode;
    ++s.sendDepth;
    LRESULT r = proc(hwnd, msg, wParam, lParam);
    --s.sendDepth;
    s.messageUnicode = saved;
    return r;
}

// Copies the caller's description into a new class and returns its atom, or 0 with the last error
// set.
ATOM RegisterClassImpl(const WNDCLASSEXA& wc, bool system)
{
    State& s = Ws();
    // The order matters: null and atoms are ruled out before the name is read. The extra sizes
    // must not be negative because they are cast to size_t further down; 40 class bytes and 4096
    // window bytes are the most accepted.
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !*wc.lpszClassName ||
        wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 40 || wc.cbWndExtra > 4096)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key = Lower(wc.lpszClassName);
    auto it = s.classes.find(key);
    if (it != s.classes.end())
    {
        // The one duplicate allowed is an application class over a system class. A system class
        // over any existing class, or an application class over another application class, is
        // refused.
        if (!it->second->system || system)
        {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
        // An application class of the same name as a system class takes its place.
    }
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->style = wc.style;
    cls->proc = wc.lpfnWndProc;
    cls->clsExtra = wc.cbClsExtra;
    cls->wndExtra = wc.cbWndExtra;
    cls->instance = wc.hInstance;
    cls->icon = wc.hIcon;
    cls->iconSmall = wc.hIconSm;
    cls->cursor = wc.hCursor;
    cls->background = wc.hbrBackground;
    // Only a string can be copied; a resource number in this field is not an address to read from.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName))
        cls->menuName = wc.lpszMenuName;
    cls->extra.assign(static_cast<size_t>(wc.cbClsExtra), 0);
    // The first class gets 0xC000, the next 0xC001. A class that replaces another gets an atom of
    // its own.
    cls->atom = s.nextAtom++;
    cls->system = system;
    // Windows made from a replaced class keep it alive through their shared pointer and go on
    // using it.
    s.classes[key] = cls;
    return cls->atom;
}

// Adds up what the styles take from the window rectangle on each side. ClientRect and ClientOrigin
// both rely on it, so the client size and position agree.
RECT NonClientInsets(DWORD style, DWORD exStyle)
{
    RECT r{0, 0, 0, 0};
    auto grow = [&r](int x, int y)
    {
        r.left += x;
        r.right += x;
        r.top += y;
        r.bottom += y;
    };
    // One frame at most is counted, the sizing frame ahead of the dialog frame and that ahead of
    // the thin border. WS_CAPTION contains WS_DLGFRAME, so a captioned window without a sizing
    // frame gets the dialog frame.
    if (style & WS_THICKFRAME)
        grow(GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME));
    else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & WS_DLGFRAME))
        grow(GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME));
    else if (style & WS_BORDER)
        grow(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the full mask keeps a
    // window that has only one of them from getting a caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += GetSystemMetrics(SM_CYCAPTION);
    // The edge styles come on top of the frame chosen above and may be combined.
    if (exStyle & WS_EX_CLIENTEDGE)
        grow(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    if (exStyle & WS_EX_STATICEDGE)
        grow(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
    // Scroll bars take room at the right and bottom only, so they leave the client origin where it
    // is.
    if (style & WS_VSCROLL)
        r.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        r.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return r;
}

// A 200 by 100 window with insets of 3 left, 22 top, 3 right and 3 bottom has a client area of 194
// by 75. A window smaller than its frame gets 0, not a negative size.
RECT ClientRect(const Window& w)
{
    RECT in = NonClientInsets(w.style, w.exStyle);
    LONG width = (w.rect.right - w.rect.left) - in.left - in.right;
    LONG height = (w.rect.bottom - w.rect.top) - in.top - in.bottom;
    return RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

// Window rectangles are relative to the parent's client area, so the offsets are summed up to the
// top level. A frameless child at (10, 10) in a window at (100, 50) with left and top insets of 4
// and 23 gives (114, 83). An unknown handle gives (0, 0).
POINT ClientOrigin(HWND hwnd)
{
    POINT p{0, 0};
    Window* w = Find(hwnd);
    while (w)
    {
        RECT in = NonClientInsets(w->style, w->exStyle);
        p.x += w->rect.left + in.left;
        p.y += w->rect.top + in.top;
        w = w->parent ? Find(w->parent) : nullptr;
    }
    return p;
}

void NotifyWindowChanged(HWND hwnd, platform::WindowChange change)
{
    State& s = Ws();
    Window* w = Find(hwnd);
    if (!w || s.tellingDesktop)
        return;
    if (w->parent)
    {
        // Climbs to the top-level window, since the desktop is told only about those. Whatever
        // happened to the child then counts as an update of that window.
        while (w->parent && Find(w->parent))
            w = Find(w->parent);
        change = platform::WindowChange::Updated;
    }
    // Only updates are held back for a hidden window. Hidden and Destroyed must still pass,
    // because WS_VISIBLE is already cleared when they are reported.
    if (change == platform::WindowChange::Updated && (!(w->style & WS_VISIBLE) || w->destroying))
        return;
    // A message box or menu window is a question the desktop is asked, not a change it is told.
    if (w->quiet)
        return;
    // Clears the flag on leaving the scope, also when WindowChanged throws; otherwise the desktop
    // would never be told of anything again.
    struct Telling
    {
        bool& flag;
        explicit Telling(bool& f) : flag(f) { flag = true; }
        ~Telling() { flag = false; }
    } telling(s.tellingDesktop);
    platform::CurrentDesktop().WindowChanged(w->hwnd, change);
}

void InvalidateAll(HWND hwnd, bool erase)
{
    Window* w = Find(hwnd);
    if (!w)
        return;
    RECT c = ClientRect(*w);
    // Without a client area there is nothing to paint, and the erase flag is left as it was.
    if (IsRectEmpty(&c))
        return;
    UnionRect(&w->invalid, &w->invalid, &c);
    // An erase asked for earlier stays asked for, even if this call does not want one.
    w->eraseNeeded = w->eraseNeeded || erase;
}
// The creation messages of CreateWindowExA after the window is in the table, in the documented
// order; null when the window refused or was destroyed on the way.
HWND FinishCreate(HWND hwnd, CREATESTRUCTA& cs, bool child, HWND hWndParent, DWORD dwExStyle,
                  DWORD dwStyle)
{
    // Zero means the window refuses to exist. It has not seen WM_CREATE yet, so it is freed with
    // WM_NCDESTROY alone.
    if (!Send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
    {
        if (Find(hwnd))
            SendNcDestroyAndFree(hwnd);
        return nullptr;
    }
    if (!Find(hwnd))
        return nullptr;
    // Only -1 refuses here. The window has had WM_CREATE, so it goes through DestroyWindow and
    // also gets WM_DESTROY.
    if (Send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
    {
        DestroyWindow(hwnd);
        return nullptr;
    }
    Window* w = Find(hwnd);
    if (!w)
        return nullptr;
    RECT client = ClientRect(*w);
    // The size sent is that of the client area, without frame and caption.
    Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    // The handler may have destroyed the window, so w is fetched again before its rectangle is
    // read.
    if (!(w = Find(hwnd)))
        return nullptr;
    Send(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    if (!(w = Find(hwnd)))
        return nullptr;
    // The child's id travels in the high word, so a parent sees its low 16 bits only.
    if (child && !(dwExStyle & WS_EX_NOPARENTNOTIFY))
        Send(hWndParent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id),
             reinterpret_cast<LPARAM>(hwnd));
    if (!Find(hwnd))
        return nullptr;
    // The window has been without WS_VISIBLE until now, so it appears only after its creation
    // messages. A child is shown without being activated.
    if (dwStyle & WS_VISIBLE)
        ShowWindow(hwnd, child ? SW_SHOWNOACTIVATE : SW_SHOW);
    // Showing the window runs handlers too, and the caller must not get the handle of a window
    // they destroyed.
    return Find(hwnd) ? hwnd : nullptr;
}
} // namespace platform::user

using namespace platform::user;

extern "C"
{
    // Carries the older structure over into the extended one, with no small icon, so that both
    // calls share the same checks.
    WINAPI_EXPORT ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass)
    {
        if (!lpWndClass)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        WNDCLASSEXA ex{};
        // RegisterClassExA refuses a structure with any other size.
        ex.cbSize = sizeof(ex);
        ex.style = lpWndClass->style;
        ex.lpfnWndProc = lpWndClass->lpfnWndProc;
        ex.cbClsExtra = lpWndClass->cbClsExtra;
        ex.cbWndExtra = lpWndClass->cbWndExtra;
        ex.hInstance = lpWndClass->hInstance;
        ex.hIcon = lpWndClass->hIcon;
        ex.hCursor = lpWndClass->hCursor;
        ex.hbrBackground = lpWndClass->hbrBackground;
        ex.lpszMenuName = lpWndClass->lpszMenuName;
        ex.lpszClassName = lpWndClass->lpszClassName;
        return RegisterClassExA(&ex);
    }

    WINAPI_EXPORT ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass)
    {
        // The system classes go in first, so that an application class named like one of them
        // meets it in the table and replaces it.
        RegisterSystemClasses();
        if (!lpWndClass || lpWndClass->cbSize != sizeof(WNDCLASSEXA))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return RegisterClassImpl(*lpWndClass, false);
    }

    // The instance is ignored: class names are shared by the whole process. System classes are
    // reported as not existing and stay.
    WINAPI_EXPORT BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
    {
        State& s = Ws();
        std::shared_ptr<WindowClass> cls = FindClass(lpClassName);
        if (!cls || cls->system)
        {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return FALSE;
        }
        // Compares the class object, not its name. Windows made from a system class that this one
        // replaced do not keep it registered.
        for (auto& [h, w] : s.windows)
            if (w->cls == cls)
            {
                SetLastError(ERROR_CLASS_HAS_WINDOWS);
                return FALSE;
            }
        // The key comes from the registered name, because the caller may have passed an atom.
        s.classes.erase(Lower(cls->name));
        return TRUE;
    }

    // The menu and class names handed out point into the class itself, so they are good only as
    // long as it lives. Success is reported as the atom, which is not zero.
    WINAPI_EXPORT BOOL WINAPI GetClassInfoExA(HINSTANCE, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx)
    {
        std::shared_ptr<WindowClass> cls = FindClass(lpszClass);
        if (!cls || !lpwcx)
        {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return FALSE;
        }
        lpwcx->style = cls->style;
        lpwcx->lpfnWndProc = cls->proc;
        lpwcx->cbClsExtra = cls->clsExtra;
        lpwcx->cbWndExtra = cls->wndExtra;
        lpwcx->hInstance = cls->instance;
        lpwcx->hIcon = cls->icon;
        lpwcx->hCursor = cls->cursor;
        lpwcx->hbrBackground = cls->background;
        lpwcx->lpszMenuName = cls->menuName.empty() ? nullptr : cls->menuName.c_str();
        lpwcx->lpszClassName = cls->name.c_str();
        lpwcx->hIconSm = cls->iconSmall;
        return cls->atom;
    }

    WINAPI_EXPORT BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName,
                                            LPWNDCLASSA lpWndClass)
    {
        WNDCLASSEXA ex{};
        if (!lpWndClass || !GetClassInfoExA(hInstance, lpClassName, &ex))
            return FALSE;
        lpWndClass->style = ex.style;
        lpWndClass->lpfnWndProc = ex.lpfnWndProc;
        lpWndClass->cbClsExtra = ex.cbClsExtra;
        lpWndClass->cbWndExtra = ex.cbWndExtra;
        lpWndClass->hInstance = ex.hInstance;
        lpWndClass->hIcon = ex.hIcon;
        lpWndClass->hCursor = ex.hCursor;
        lpWndClass->hbrBackground = ex.hbrBackground;
        lpWndClass->lpszMenuName = ex.lpszMenuName;
        lpWndClass->lpszClassName = ex.lpszClassName;
        return TRUE;
    }

    // Cuts the name to nMaxCount - 1 bytes and always ends it with a zero on success: "Button"
    // with a count of 4 gives "But" and returns 3.
    WINAPI_EXPORT int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
    {
        Window* w = Find(hWnd);
        if (!w || !lpClassName || nMaxCount <= 0)
        {
            SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        size_t n = std::min(w->cls->name.size(), static_cast<size_t>(nMaxCount - 1));
        memcpy(lpClassName, w->cls->name.data(), n);
        lpClassName[n] = '\0';
        return static_cast<int>(n);
    }

    WINAPI_EXPORT ULONG_PTR WINAPI GetClassLongPtrA(HWND hWnd, int nIndex)
    {
        Window* w = FindOrFail(hWnd);
        if (!w)
            return 0;
        switch (nIndex)
        {
        case GCLP_HCURSOR:
            return reinterpret_cast<ULONG_PTR>(w->cls->cursor);
        case GCLP_HBRBACKGROUND:
            return reinterpret_cast<ULONG_PTR>(w->cls->background);
        case GCLP_WNDPROC:
            return reinterpret_cast<ULONG_PTR>(w->cls->proc);
        case GCL_STYLE:
            return w->cls->style;
        default:
            // The whole value must lie inside the class's extra bytes: with 8-byte pointers and 16
            // extra bytes, index 8 is the last that works. It is copied with memcpy because the
            // index need not be aligned.
            if (nIndex >= 0 &&
                static_cast<size_t>(nIndex) + sizeof(ULONG_PTR) <= w->cls->extra.size())
            {
                ULONG_PTR v;
                memcpy(&v, w->cls->extra.data() + nIndex, sizeof(v));
                return v;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    }

    // Checks class and parent, settles default position and size, enters the window in the table
    // and then runs the hook and the creation messages. A null result means a failed check, a
    // refusal, or a window destroyed on the way.
    WINAPI_EXPORT HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName,
                                              LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                                              int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                              HINSTANCE hInstance, LPVOID lpParam)
    {
        State& s = Ws();
        std::shared_ptr<WindowClass> cls = FindClass(lpClassName);
        if (!cls)
        {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // HWND_MESSAGE is a marker and not a window of the table, so it must become null before
        // the parent is looked up. A child style together with it fails below for want of a
        // parent.
        bool messageOnly = hWndParent == HWND_MESSAGE;
        if (messageOnly)
            hWndParent = nullptr;
        if (hWndParent && !Find(hWndParent))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        bool child = (dwStyle & WS_CHILD) != 0;
        if (child && !hWndParent)
        {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        if (!child)
        {
            // A top-level window has a caption unless it is a popup.
            if (!(dwStyle & WS_POPUP))
                dwStyle |= WS_CAPTION | WS_CLIPSIBLINGS;
            // A default X decides for both coordinates; whatever Y holds is dropped.
            if (X == CW_USEDEFAULT)
                X = Y = 0;
            // A default width decides the height as well. On a 1024 by 768 screen the window
            // becomes 768 by 576.
            if (nWidth == CW_USEDEFAULT)
            {
                nWidth = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
                nHeight = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
            }
        }
        else
        {
            if (X == CW_USEDEFAULT)
                X = Y = 0;
            if (nWidth == CW_USEDEFAULT)
                nWidth = nHeight = 0;
        }
        // Negative sizes become 0, so the rectangle's right and bottom are never left of or above
        // its origin.
        if (nWidth < 0)
            nWidth = 0;
        if (nHeight < 0)
            nHeight = 0;

        auto win = std::make_unique<Window>();
        HWND hwnd = reinterpret_cast<HWND>(s.nextHandle);
        // Handles go 0x10010, 0x10014 and so on and are not reused, so an old handle does not find
        // a newer window.
        s.nextHandle += 4;
        win->hwnd = hwnd;
        win->cls = cls;
        // WS_VISIBLE is held back until FinishCreate shows the window; the creation messages still
        // see it in cs.style.
        win->style = dwStyle & ~WS_VISIBLE;
        win->exStyle = dwExStyle;
        win->rect = RECT{X, Y, X + nWidth, Y + nHeight};
        win->proc = cls->proc;
        win->instance = hInstance;
        win->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
        win->thread = platform::CurrentThreadId();
        // For a child the menu argument carries the control id, for other windows a menu handle.
        if (child)
        {
            win->parent = hWndParent;
            win->id = reinterpret_cast<UINT_PTR>(hMenu);
        }
        else
        {
            // The owner is always a top-level window: naming a button as the parent makes the
            // dialog around it the owner.
            win->owner = hWndParent ? GetAncestor(hWndParent, GA_ROOT) : nullptr;
            win->menu = hMenu;
        }
        // The window has to be in the table before the hook and the messages, which find it by its
        // handle. win is empty from here on.
        s.windows[hwnd] = std::move(win);
        // A new window goes to the front of its list, which is the top of the z-order.
        if (child)
            Find(hWndParent)->children.insert(Find(hWndParent)->children.begin(), hwnd);
        else
            s.topLevel.insert(s.topLevel.begin(), hwnd);

        // Lives until FinishCreate returns, so handlers may read it only while they run. The title
        // is not stored in the window here; it reaches them through lpszName.
        CREATESTRUCTA cs{};
        cs.lpCreateParams = lpParam;
        cs.hInstance = hInstance;
        cs.hMenu = hMenu;
        cs.hwndParent = hWndParent;
        cs.cy = nHeight;
        cs.cx = nWidth;
        cs.y = Y;
        cs.x = X;
        cs.style = static_cast<LONG>(dwStyle);
        cs.lpszName = lpWindowName;
        cs.lpszClass = lpClassName;
        cs.dwExStyle = dwExStyle;

        // The hook runs before the first message, so an object it ties to the window is in place
        // when the procedure sees WM_NCCREATE.
        if (platform::g_createHook)
        {
            try
            {
                platform::g_createHook(hwnd);
            }
            catch (...)
            {
                // A window object that could not be attached: the half-made window goes, the
                // error goes on to whoever created it.
                if (Find(hwnd))
                    SendNcDestroyAndFree(hwnd);
                throw;
            }
        }
        // The hook may have destroyed the window without throwing.
        if (!Find(hwnd))
            return nullptr;
        try
        {
            return FinishCreate(hwnd, cs, child, hWndParent, dwExStyle, dwStyle);
        }
        catch (...)
        {
            // An exception out of a creation message leaves no half-created window behind.
            if (Find(hwnd))
                DestroyWindow(hwnd);
            throw;
        }
    }

    WINAPI_EXPORT HWND WINAPI CreateWindowA(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                                            int X, int Y, int nWidth, int nHeight, HWND hWndParent,
                                            HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
    {
        return CreateWindowExA(0, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight,
                               hWndParent, hMenu, hInstance, lpParam);
    }

    // Tells the parent, destroys owned windows, informs the desktop, releases focus and capture,
    // and then tears the subtree down. Handlers run in between, so the window is looked up again
    // and TRUE is returned if one of them finished the work.
    WINAPI_EXPORT BOOL WINAPI DestroyWindow(HWND hWnd)
    {
        State& s = Ws();
        Window* w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        // A nested call from a handler during the teardown; the outer call completes it.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        if (w->parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY))
            Send(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, w->id),
                 reinterpret_cast<LPARAM>(hWnd));
        if (!(w = Find(hWnd)))
            return TRUE;
        // Owned windows go first.
        std::vector<HWND> owned;
        // Handles are gathered first, because destroying a window changes s.topLevel and would
        // break a loop over it.
        for (HWND top : s.topLevel)
            if (Window* t = Find(top); t && t->owner == hWnd)
                owned.push_back(top);
        for (HWND o : owned)
            DestroyWindow(o);
        if (!(w = Find(hWnd)))
            return TRUE;
        // Cleared before the desktop is told, so that changes made by handlers during the teardown
        // are not reported as updates of a visible window.
        w->style &= ~WS_VISIBLE;
        NotifyWindowChanged(hWnd, platform::WindowChange::Destroyed);
        if (!(w = Find(hWnd)))
            return TRUE;
        ReleaseFocusAndCapture(hWnd);
        // Two passes: during WM_DESTROY handlers can still reach their children, which are freed
        // only in the second pass.
        SendDestroy(hWnd);
        SendNcDestroyAndFree(hWnd);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI IsWindow(HWND hWnd)
    {
        return Find(hWnd) != nullptr;
    }

    // True for a descendant at any depth, not for the window itself. Owners do not count.
    WINAPI_EXPORT BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd)
    {
        Window* w = Find(hWnd);
        while (w && w->parent)
        {
            if (w->parent == hWndParent)
                return TRUE;
            w = Find(w->parent);
        }
        return FALSE;
    }

    // Null is also the answer for a plain top-level window, even if it has an owner; only an
    // invalid handle sets the last error.
    WINAPI_EXPORT HWND WINAPI GetParent(HWND hWnd)
    {
        Window* w = FindOrFail(hWnd);
        if (!w)
            return nullptr;
        if (w->style & WS_CHILD)
            return w->parent;
        // A popup's "parent" is its owner, as GetParent documents.
        return (w->style & WS_POPUP) ? w->owner : nullptr;
    }

    // Moves the window to the top of the new parent's list, or of the top-level list for null.
    // Style bits, WS_CHILD among them, stay as they were. A former top-level window returns null
    // on success too.
    WINAPI_EXPORT HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent)
    {
        State& s = Ws();
        Window* w = Find(hWndChild);
        // A window may not go under itself or one of its descendants: that would close a loop in
        // the parent chain, and the walks up to the root would never end.
        if (!w || (hWndNewParent && !Find(hWndNewParent)) || hWndChild == hWndNewParent ||
            (hWndNewParent && IsChild(hWndChild, hWndNewParent)))
        {
            SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        HWND old = w->parent;
        // Has to come before w->parent changes, or the handle would be looked for in the new list
        // and stay in the old one.
        Unlink(s, *w);
        w->parent = hWndNewParent;
        if (hWndNewParent)
        {
            Window* p = Find(hWndNewParent);
            p->children.insert(p->children.begin(), hWndChild);
        }
        else
        {
            s.topLevel.insert(s.topLevel.begin(), hWndChild);
        }
        return old;
    }

    WINAPI_EXPORT HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags)
    {
        Window* w = Find(hwnd);
        if (!w)
            return nullptr;
        switch (gaFlags)
        {
        case GA_PARENT:
            return w->parent;
        case GA_ROOT:
            while (w->parent)
                w = Find(w->parent);
            return w->hwnd;
        // Follows owners as well as parents. For a button in a dialog owned by a main window,
        // GA_ROOT gives the dialog and GA_ROOTOWNER the main window.
        case GA_ROOTOWNER:
            while (w->parent || w->owner)
                w = Find(w->parent ? w->parent : w->owner);
            return w->hwnd;
        default:
            return nullptr;
        }
    }

    WINAPI_EXPORT HWND WINAPI GetWindow(HWND hWnd, UINT uCmd)
    {
        State& s = Ws();
        Window* w = FindOrFail(hWnd);
        if (!w)
            return nullptr;
        if (uCmd == GW_CHILD)
            return w->children.empty() ? nullptr : w->children.front();
        if (uCmd == GW_OWNER)
            return w->owner;
        // The remaining commands move among the windows that share this one's parent, or among the
        // top-level ones.
        auto& list = Siblings(s, *w);
        auto it = std::find(list.begin(), list.end(), hWnd);
        switch (uCmd)
        {
        case GW_HWNDFIRST:
            return list.front();
        case GW_HWNDLAST:
            return list.back();
        // Next means further down the z-order. In a list A, B, C the next of B is C, the previous
        // is A, and C has no next.
        case GW_HWNDNEXT:
            return (it != list.end() && it + 1 != list.end()) ? *(it + 1) : nullptr;
        case GW_HWNDPREV:
            return (it != list.end() && it != list.begin()) ? *(it - 1) : nullptr;
        default:
            return nullptr;
        }
    }

    WINAPI_EXPORT HWND WINAPI GetTopWindow(HWND hWnd)
    {
        if (!hWnd)
            return Ws().topLevel.empty() ? nullptr : Ws().topLevel.front();
        return GetWindow(hWnd, GW_CHILD);
    }

    WINAPI_EXPORT HWND WINAPI GetDesktopWindow(void)
    {
        // The desktop is not a window of the table; its handle is the one null stands for.
        return nullptr;
    }

    // Gathers the whole subtree before the first callback, so callbacks may create, move or
    // destroy windows freely. With a null parent it covers the top-level windows and their
    // descendants.
    WINAPI_EXPORT BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc,
                                               LPARAM lParam)
    {
        if (!lpEnumFunc)
            return FALSE;
        std::vector<HWND> all;
        std::vector<HWND> stack;
        if (hWndParent)
        {
            // Pushed in reverse so that the topmost child is popped first.
            if (Window* p = Find(hWndParent))
                stack.assign(p->children.rbegin(), p->children.rend());
        }
        else
        {
            stack.assign(Ws().topLevel.rbegin(), Ws().topLevel.rend());
        }
        while (!stack.empty())
        {
            HWND h = stack.back();
            stack.pop_back();
            all.push_back(h);
            // Children follow their parent directly. For A with a child A1, and B below A, the
            // stack starts as B, A and the order comes out as A, A1, B.
            if (Window* w = Find(h))
                stack.insert(stack.end(), w->children.rbegin(), w->children.rend());
        }
        // Windows destroyed by an earlier callback are skipped. A callback that returns FALSE ends
        // the loop, yet the result is still TRUE.
        for (HWND h : all)
            if (Find(h) && !lpEnumFunc(h, lParam))
                break;
        return TRUE;
    }

    // Looks at top-level windows only and returns the topmost match. A null class or title matches
    // anything; the class name ignores case, while the title must equal the stored text exactly,
    // and no message is sent to get it.
    WINAPI_EXPORT HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
    {
        for (HWND h : Ws().topLevel)
        {
            Window* w = Find(h);
            if (!w)
                continue;
            if (lpClassName && Lower(w->cls->name) != Lower(lpClassName))
                continue;
            if (lpWindowName && w->text != lpWindowName)
                continue;
            return h;
        }
        return nullptr;
    }

    WINAPI_EXPORT int WINAPI GetDlgCtrlID(HWND hWnd)
    {
        Window* w = FindOrFail(hWnd);
        if (!w)
            return 0;
        return (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
    }

    WINAPI_EXPORT HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem)
    {
        Window* w = FindOrFail(hDlg);
        if (!w)
            return nullptr;
        // Searches direct children only; with duplicate ids the topmost wins. Ids are compared as
        // int, so one stored as 0xFFFFFFFF is found by -1.
        for (HWND c : w->children)
            if (Window* cw = Find(c); cw && static_cast<int>(cw->id) == nIDDlgItem)
                return c;
        SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
        return nullptr;
    }

    WINAPI_EXPORT LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex)
    {
        Window* w = FindOrFail(hWnd);
        if (!w)
            return 0;
        switch (nIndex)
        {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
        case GWLP_USERDATA:
            return w->userData;
        case GWLP_ID:
            return static_cast<LONG_PTR>(w->id);
        case GWL_STYLE:
            // Goes through LONG so that the top bit becomes the sign: a style of 0x80000000 reads
            // as -2147483648, the same as from GetWindowLongA.
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->exStyle);
        default:
            if (ExtraIndexValid(*w, nIndex, sizeof(LONG_PTR)))
            {
                LONG_PTR v;
                memcpy(&v, w->extra.data() + nIndex, sizeof(v));
                return v;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    }

    WINAPI_EXPORT LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
    {
        Window* w = FindOrFail(hWnd);
        if (!w)
            return 0;
        // Read before anything changes, as it is what the caller gets back.
        LONG_PTR old = GetWindowLongPtrA(hWnd, nIndex);
        switch (nIndex)
        {
        case GWLP_WNDPROC:
            // Null is refused, so subclassing cannot leave a window without a procedure.
            if (!dwNewLong)
            {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            // Subclassing rests on this pair: the new procedure takes over at once, and the caller
            // keeps the returned one to pass messages on to.
            w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
            return old;
        case GWLP_HINSTANCE:
            w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
            return old;
        case GWLP_HWNDPARENT:
            // For a child nothing is changed and its parent is returned; SetParent is what moves a
            // child.
            if (!(w->style & WS_CHILD))
                w->owner = reinterpret_cast<HWND>(dwNewLong);
            return old;
        case GWLP_USERDATA:
            w->userData = dwNewLong;
            return old;
        case GWLP_ID:
            w->id = static_cast<UINT_PTR>(dwNewLong);
            return old;
        case GWL_STYLE:
        case GWL_EXSTYLE:
        {
            // The handler gets a pointer to this structure and may change styleNew; what it leaves
            // there is stored, not necessarily dwNewLong.
            STYLESTRUCT ss{static_cast<DWORD>(old), static_cast<DWORD>(dwNewLong)};
            Send(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(nIndex),
                 reinterpret_cast<LPARAM>(&ss));
            if (!(w = Find(hWnd)))
                return old;
            if (nIndex == GWL_STYLE)
                w->style = ss.styleNew;
            else
                w->exStyle = ss.styleNew;
            // w is not used after this message, as its handler may destroy the window. The
            // notification below goes by handle and does nothing if the window is gone.
            Send(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&ss));
            // WS_VISIBLE set or cleared directly shows or hides the window.
            if (nIndex == GWL_STYLE && ((ss.styleOld ^ ss.styleNew) & WS_VISIBLE))
                NotifyWindowChanged(hWnd, (ss.styleNew & WS_VISIBLE)
                                              ? platform::WindowChange::Shown
                                              : platform::WindowChange::Hidden);
            return old;
        }
        default:
            if (ExtraIndexValid(*w, nIndex, sizeof(LONG_PTR)))
            {
                memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof(dwNewLong));
                return old;
            }
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    }

    WINAPI_EXPORT LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex)
    {
        Window* w = Find(hWnd);
        // Extra bytes are read here as 4 bytes, since the pointer-sized call needs more room: with
        // 8 extra bytes and 8-byte pointers, index 4 works here but not there. Negative indexes
        // fall through to that call, whose result is cut to a LONG.
        if (w && nIndex >= 0 && ExtraIndexValid(*w, nIndex, sizeof(LONG)))
        {
            LONG v;
            memcpy(&v, w->extra.data() + nIndex, sizeof(v));
            return v;
        }
        return static_cast<LONG>(GetWindowLongPtrA(hWnd, nIndex));
    }

    WINAPI_EXPORT LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong)
    {
        Window* w = Find(hWnd);
        // Writes 4 bytes only, leaving a neighbouring value in the extra bytes untouched. Indexes
        // that do not fit are passed on, and that call sets the error.
        if (w && nIndex >= 0 && ExtraIndexValid(*w, nIndex, sizeof(LONG)))
        {
            LONG old;
            memcpy(&old, w->extra.data() + nIndex, sizeof(old));
            memcpy(w->extra.data() + nIndex, &dwNewLong, sizeof(dwNewLong));
            return old;
        }
        return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, dwNewLong));
    }

    WINAPI_EXPORT BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString)
    {
        if (!Find(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The text is not stored here. The window procedure gets WM_SETTEXT and decides, so a
        // subclassed control can react or refuse.
        return Send(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
    }

    WINAPI_EXPORT int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
    {
        if (!lpString || nMaxCount <= 0)
            return 0;
        // Ended first, so the caller has an empty string even when the handle is invalid or the
        // procedure writes nothing.
        lpString[0] = '\0';
        if (!Find(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return static_cast<int>(Send(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                     reinterpret_cast<LPARAM>(lpString)));
    }

    WINAPI_EXPORT int WINAPI GetWindowTextLengthA(HWND hWnd)
    {
        if (!Find(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        return static_cast<int>(Send(hWnd, WM_GETTEXTLENGTH, 0, 0));
    }

    // Names ignore case, and setting a name again replaces its value. Atoms are not accepted as
    // names. The handle is only stored: it is not closed when the window or the property goes.
    WINAPI_EXPORT BOOL WINAPI SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData)
    {
        Window* w = Find(hWnd);
        if (!w || !lpString || IS_INTRESOURCE(lpString))
            return FALSE;
        w->props[Lower(lpString)] = hData;
        return TRUE;
    }

    WINAPI_EXPORT HANDLE WINAPI GetPropA(HWND hWnd, LPCSTR lpString)
    {
        Window* w = Find(hWnd);
        if (!w || !lpString || IS_INTRESOURCE(lpString))
            return nullptr;
        auto it = w->props.find(Lower(lpString));
        return it == w->props.end() ? nullptr : it->second;
    }

    WINAPI_EXPORT HANDLE WINAPI RemovePropA(HWND hWnd, LPCSTR lpString)
    {
        Window* w = Find(hWnd);
        if (!w || !lpString || IS_INTRESOURCE(lpString))
            return nullptr;
        auto it = w->props.find(Lower(lpString));
        if (it == w->props.end())
            return nullptr;
        // Read before the erase ends the iterator; the caller gets the value back and can release
        // what it stands for.
        HANDLE h = it->second;
        w->props.erase(it);
        return h;
    }

    WINAPI_EXPORT DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
    {
        Window* w = Find(hWnd);
        if (!w)
            return 0;
        // Windows of the table belong to this process, so its own id is the answer. For an invalid
        // handle the caller's variable is left untouched.
        if (lpdwProcessId)
            *lpdwProcessId = static_cast<DWORD>(getpid());
        return w->thread;
    }
}
