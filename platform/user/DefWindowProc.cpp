// The default window procedure (DefWindowProcA, CallWindowProcA) with the documented default
// answers: text, close, painting and erasing (the non-client area too), cursor, activation, wheel and context-menu hand-off.
#include "platform/user/ControlDrawing.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"

#include <algorithm>
#include <cstring>

using namespace platform::user;

namespace
{
// Works in screen coordinates and goes from the most specific part to the least: the client area
// first, then caption and scroll bars, with the border for what remains.
LRESULT HitTest(HWND hwnd, POINT screen)
{
    RECT wr;
    if (!GetWindowRect(hwnd, &wr) || !PtInRect(&wr, screen))
        return HTNOWHERE;
    POINT origin = ClientOrigin(hwnd);
    Window* w = Find(hwnd);
    RECT c = ClientRect(*w);
    // Moves the client rectangle to its screen position, so that it can be compared with the
    // point.
    OffsetRect(&c, origin.x, origin.y);
    if (PtInRect(&c, screen))
        return HTCLIENT;
    RECT in = NonClientInsets(w->style, w->exStyle);
    // WS_CAPTION is two style bits, one of them WS_BORDER, so both must be set. With a top inset
    // of 23 and the client starting at y 123, the caption is y 100 to 122.
    if ((w->style & WS_CAPTION) == WS_CAPTION && screen.y < c.top && screen.y >= c.top - in.top)
        return HTCAPTION;
    // Tested before the horizontal bar, so the corner where the two meet counts as vertical.
    if ((w->style & WS_VSCROLL) && screen.x >= c.right)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && screen.y >= c.bottom)
        return HTHSCROLL;
    return HTBORDER;
}
} // namespace

extern "C"
{
    WINAPI_EXPORT LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg,
                                                 WPARAM wParam, LPARAM lParam)
    {
        if (!lpPrevWndFunc)
            return 0;
        // The current messageUnicode mark is handed on, so a procedure that passes a message to
        // the one before it does not change how its characters are marked.
        return CallProc(lpPrevWndFunc, hWnd, Msg, wParam, lParam, Ws().messageUnicode);
    }

    WINAPI_EXPORT LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
    {
        // `w` points into the window table. A message sent below may destroy the window, so look
        // it up again before using `w` after a send.
        Window* w = Find(hWnd);
        if (!w)
            return 0;
        switch (Msg)
        {
        case WM_NCCREATE:
        {
            // The name may be an integer resource id instead of a string, and reading that as a
            // pointer would fault. TRUE lets the creation go on.
            auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
                w->text = cs->lpszName;
            return TRUE;
        }
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            // Told after the text is stored, because the desktop reads it from the window table.
            NotifyWindowChanged(hWnd, platform::WindowChange::Updated);
            return TRUE;
        case WM_GETTEXT:
        {
            // A size of zero has no room even for the terminator, and wParam - 1 would wrap round
            // to a huge count.
            if (wParam == 0 || !lParam)
                return 0;
            auto* buf = reinterpret_cast<char*>(lParam);
            // One byte is kept back for the terminator: a buffer of 5 offers 4 bytes for text. The
            // count returned leaves the terminator out.
            size_t n = FitBytes(w->text, static_cast<size_t>(wParam - 1));
            memcpy(buf, w->text.data(), n);
            buf[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are used by the system and masked off. Sending
            // WM_CLOSE, not destroying at once, gives the window's own procedure the chance to
            // refuse.
            if ((wParam & 0xFFF0) == SC_CLOSE)
                SendMessageA(hWnd, WM_CLOSE, 0, 0);
            return 0;
        case WM_PAINT:
        {
            PAINTSTRUCT ps;
            // The empty pair marks the window as painted. Without it WM_PAINT would keep coming.
            if (BeginPaint(hWnd, &ps))
                EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
        {
            // Zero tells the sender that nothing was erased. A small value is an index plus one:
            // COLOR_WINDOW + 1 is 6 and gives the brush of index 5.
            HBRUSH brush = w->cls->background;
            if (!brush)
                return 0;
            // A class background may be a colour index plus one, as RegisterClass allows.
            if (reinterpret_cast<ULONG_PTR>(brush) <= COLOR_MENUBAR + 1)
                brush = GetSysColorBrush(static_cast<int>(reinterpret_cast<ULONG_PTR>(brush) - 1));
            RECT r;
            GetClientRect(hWnd, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        case WM_SETCURSOR:
        {
            // A parent may decide first; then the class cursor in the client area.
            if ((w->style & WS_CHILD) && w->parent &&
                SendMessageA(w->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
            // The parent's handler may have destroyed this window, so it is looked up again.
            if (!(w = Find(hWnd)))
                return FALSE;
            if (LOWORD(lParam) == HTCLIENT && w->cls->cursor)
            {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            if (LOWORD(lParam) != HTCLIENT)
            {
                SetCursor(LoadCursorA(nullptr, IDC_ARROW));
                return TRUE;
            }
            // In the client area without a class cursor, the cursor is left as it is.
            return FALSE;
        }
        case WM_MOUSEACTIVATE:
            if ((w->style & WS_CHILD) && w->parent)
            {
                // A nonzero answer from the parent decides; zero falls back to activating.
                LRESULT r = SendMessageA(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
                if (r)
                    return r;
            }
            return MA_ACTIVATE;
        case WM_ACTIVATE:
            // A minimized window is activated without taking the focus.
            if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE))
                SetFocus(hWnd);
            return 0;
        // Under default handling the message climbs from child to parent up to a window that isn't
        // a child. wParam is unchanged, so WM_CONTEXTMENU still names the window first clicked.
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        case WM_CONTEXTMENU:
            // Child windows hand these to their parent.
            if ((w->style & WS_CHILD) && w->parent)
                return SendMessageA(w->parent, Msg, Msg == WM_CONTEXTMENU ? wParam : wParam,
                                    lParam);
            return 0;
        case WM_RBUTTONUP:
        {
            // The button message carries client coordinates and WM_CONTEXTMENU screen ones. The
            // signed macros keep negative positions right.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ClientToScreen(hWnd, &p);
            SendMessageA(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd),
                         MAKELPARAM(p.x, p.y));
            return 0;
        }
        case WM_NCHITTEST:
            return HitTest(hWnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        case WM_WINDOWPOSCHANGED:
        {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            if (!wp)
                return 0;
            // The flags carry whether the move and the size really changed anything.
            if (!(wp->flags & SWP_NOMOVE))
                SendMessageA(hWnd, WM_MOVE, 0, MAKELPARAM(wp->x, wp->y));
            // Looked up again because the WM_MOVE handler may have destroyed the window. WM_SIZE
            // carries the client size, not the outer size in WINDOWPOS.
            if (!(wp->flags & SWP_NOSIZE) && Find(hWnd))
            {
                RECT c;
                GetClientRect(hWnd, &c);
                WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                              : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                                         : SIZE_RESTORED;
                SendMessageA(hWnd, WM_SIZE, kind, MAKELPARAM(c.right, c.bottom));
            }
            return 0;
        }
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        {
            // This is the answer ParentBrush gets when a parent does not choose its own colours.
            // The brush belongs to the system and must not be deleted.
            HDC dc = reinterpret_cast<HDC>(wParam);
            bool window = Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORLISTBOX;
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(
                GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
        }
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_NCACTIVATE:
            // The caption is drawn again in the active or the inactive colours.
            w->captionActive = wParam != FALSE;
            // Painted after captionActive is set, since the caption's colours depend on it. TRUE
            // lets the activation change go ahead.
            PaintNonClient(hWnd);
            return TRUE;
        case WM_NCPAINT:
            PaintNonClient(hWnd);
            return 0;
        // Zero means the system font for WM_GETFONT and no special keys wanted for WM_GETDLGCODE.
        case WM_GETFONT:
        case WM_GETDLGCODE:
        default:
            return 0;
        }
    }
}
