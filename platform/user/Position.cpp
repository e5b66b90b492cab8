// Window geometry and visibility: moving and sizing with WM_WINDOWPOSCHANGING/CHANGED, showing,
// enabling, coordinates, hit search by point, and invalidation for WM_PAINT.
#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"

#include <algorithm>

using namespace platform::user;

namespace
{
// Moves a window within its siblings, whose list runs from the top of the z-order to the bottom.
// The window must exist, as must its parent if it has one. With A, B, C, putting A after B gives
// B, A, C.
void Restack(HWND hwnd, HWND insertAfter)
{
    State& s = Ws();
    Window* w = Find(hwnd);
    std::vector<HWND>& list = w->parent ? Find(w->parent)->children : s.topLevel;
    list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    if (insertAfter == HWND_TOPMOST)
        w->exStyle |= WS_EX_TOPMOST;
    else if (insertAfter == HWND_NOTOPMOST)
        w->exStyle &= ~WS_EX_TOPMOST;
    if (insertAfter == HWND_BOTTOM)
    {
        list.push_back(hwnd);
        return;
    }
    // Looked up only after the erase above, which would have invalidated the iterator. A handle
    // that is not among the siblings sends the window to the front, as HWND_TOP (null) does.
    auto at = std::find(list.begin(), list.end(), insertAfter);
    if (insertAfter && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST &&
        at != list.end())
        list.insert(at + 1, hwnd);
    else
        list.insert(list.begin(), hwnd);
}

// The deepest visible, enabled descendant of `parent` under a point in parent client
// coordinates; `parent` itself when no child is there.
HWND DeepestAt(HWND parent, POINT pt)
{
    Window* w = Find(parent);
    // A copy, because the hit test below runs window procedures that may create, destroy or
    // reorder children. Each handle is looked up again for the same reason.
    std::vector<HWND> children = w->children;
    for (HWND c : children)
    {
        Window* cw = Find(c);
        // Skipping a hidden or disabled child lets the point reach a sibling below it or, failing
        // that, the parent.
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED))
            continue;
        if (!PtInRect(&cw->rect, pt))
            continue;
        // A child that calls itself transparent (a static text) lets the point through.
        POINT o = ClientOrigin(parent);
        if (SendMessageA(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x + o.x, pt.y + o.y)) == HTTRANSPARENT)
            continue;
        // The message may have destroyed either window, so both pointers are fetched again before
        // use.
        if (!(w = Find(parent)) || !(cw = Find(c)))
            return parent;
        // Turns the parent's client coordinates into the child's: for a point at x 50, a child at
        // left 10 and a left inset of 2, the inner x is 38.
        RECT in = NonClientInsets(cw->style, cw->exStyle);
        POINT inner{pt.x - cw->rect.left - in.left, pt.y - cw->rect.top - in.top};
        RECT cr = ClientRect(*cw);
        // A point on the child's frame belongs to the child itself; only its client area is
        // searched further.
        if (!PtInRect(&cr, inner))
            return c;
        return DeepestAt(c, inner);
    }
    return parent;
}
} // namespace

namespace platform
{
// DeepestAt uses the parent without checking it, so an unknown handle is turned away here.
HWND DeepestChildAt(HWND parent, POINT clientPoint)
{
    if (!Find(parent))
        return nullptr;
    return DeepestAt(parent, clientPoint);
}
} // namespace platform

extern "C"
{
    // The other calls that move, show or hide a window come through here. The new state is stored
    // before WM_WINDOWPOSCHANGED goes out, so a handler that asks for the rectangle or visibility
    // sees the new values. Window procedures run at several points, and the pointer is looked up
    // again after them.
    WINAPI_EXPORT BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx,
                                           int cy, UINT uFlags)
    {
        Window* w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        if (cx < 0)
            cx = 0;
        if (cy < 0)
            cy = 0;
        WINDOWPOS wp{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
        // Fills in the current values, so that the WM_WINDOWPOSCHANGING handler sees the real
        // geometry and not the ignored arguments.
        if (uFlags & SWP_NOMOVE)
        {
            wp.x = w->rect.left;
            wp.y = w->rect.top;
        }
        if (uFlags & SWP_NOSIZE)
        {
            wp.cx = w->rect.right - w->rect.left;
            wp.cy = w->rect.bottom - w->rect.top;
        }
        if (!(uFlags & SWP_NOSENDCHANGING))
            SendMessageA(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        // The handler may have destroyed the window or edited wp. From here on wp counts and not
        // the arguments, and its position and size are applied whatever the NOMOVE and NOSIZE
        // flags say.
        if (!(w = Find(hWnd)))
            return FALSE;
        RECT old = w->rect;
        RECT now{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
        // Compares rectangles rather than flags, so a call that asks for the place the window
        // already has does not count as a move.
        bool moved = now.left != old.left || now.top != old.top;
        bool sized = (now.right - now.left) != (old.right - old.left) ||
                     (now.bottom - now.top) != (old.bottom - old.top);
        w->rect = now;
        if (!(wp.flags & SWP_NOZORDER))
            Restack(hWnd, wp.hwndInsertAfter);
        bool wasVisible = (w->style & WS_VISIBLE) != 0;
        if (wp.flags & SWP_SHOWWINDOW)
            w->style |= WS_VISIBLE;
        if (wp.flags & SWP_HIDEWINDOW)
            w->style &= ~WS_VISIBLE;
        bool nowVisible = (w->style & WS_VISIBLE) != 0;
        // A plain move invalidates nothing. The full repaint is for a window just shown, a new
        // size with a class that redraws on sizing, or a frame change; UpdateWindow later acts on
        // frameNeeded.
        if ((w->style & WS_VISIBLE) &&
            (!wasVisible || (sized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW))) ||
             (wp.flags & SWP_FRAMECHANGED)))
        {
            InvalidateAll(hWnd, true);
            w->frameNeeded = true;
        }
        // Only visible top-level windows are activated. Activation can run handlers, hence the
        // lookup that follows.
        if (!(wp.flags & SWP_NOACTIVATE) && !(w->style & WS_CHILD) && (w->style & WS_VISIBLE))
            SetActiveWindow(hWnd);
        if (!(w = Find(hWnd)))
            return TRUE;
        WINDOWPOS done = wp;
        // The flags sent out describe what happened, not what was asked: both bits are cleared and
        // then set again for whatever stayed the same.
        done.flags = wp.flags & ~(SWP_NOMOVE | SWP_NOSIZE);
        if (!moved)
            done.flags |= SWP_NOMOVE;
        if (!sized)
            done.flags |= SWP_NOSIZE;
        POINT origin{w->rect.left, w->rect.top};
        if (!(w->style & WS_CHILD))
        {
            RECT in = NonClientInsets(w->style, w->exStyle);
            origin.x += in.left;
            origin.y += in.top;
        }
        // WM_MOVE carries the client origin for top-level windows; DefWindowProc reads x, y.
        done.x = origin.x;
        done.y = origin.y;
        SendMessageA(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
        // Comes after the message and only for a real change of visibility, so showing a visible
        // window notifies nobody.
        if (nowVisible != wasVisible)
            NotifyWindowChanged(hWnd, nowVisible ? platform::WindowChange::Shown
                                                 : platform::WindowChange::Hidden);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight,
                                         BOOL bRepaint)
    {
        // SWP_NOZORDER keeps the null insertAfter from being taken as HWND_TOP, which would raise
        // the window.
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW);
        return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, flags);
    }

    // Returns whether the window was visible before the call, not whether the call succeeded:
    // showing a hidden window gives FALSE.
    WINAPI_EXPORT BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
    {
        Window* w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
        bool show = nCmdShow != SW_HIDE;
        bool activate = !(w->style & WS_CHILD) && nCmdShow != SW_HIDE && nCmdShow != SW_SHOWNA &&
                        nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE &&
                        nCmdShow != SW_MINIMIZE;
        // Minimized and maximized exclude each other, so setting one bit clears the other. SW_SHOW
        // and SW_HIDE reach the default and leave both as they were.
        switch (nCmdShow)
        {
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
        case SW_SHOWMINNOACTIVE:
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            break;
        case SW_MAXIMIZE:
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            break;
        default:
            break;
        }
        if (show != static_cast<bool>(wasVisible))
        {
            // Sent before the style changes, so a handler still finds the old visibility. It may
            // also destroy the window.
            SendMessageA(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
            if (!(w = Find(hWnd)))
                return wasVisible;
            if (!show)
            {
                // Hiding the window that holds the focus moves the focus out of it.
                HWND focus = Ws().focus;
                // The focus goes to the parent, or to no window when there is none or it is being
                // destroyed.
                if (focus && (focus == hWnd || IsChild(hWnd, focus)))
                    SetFocus(w->parent && !(Find(w->parent)->destroying) ? w->parent : nullptr);
                if (!(w = Find(hWnd)))
                    return wasVisible;
            }
            // The zero coordinates in the call below are ignored because of SWP_NOMOVE and
            // SWP_NOSIZE; only visibility and, for some commands, activation change.
            UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                         (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | (activate ? 0 : SWP_NOACTIVATE);
            SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, flags);
        }
        else if (activate)
        {
            SetActiveWindow(hWnd);
        }
        return wasVisible;
    }

    WINAPI_EXPORT BOOL WINAPI IsWindowVisible(HWND hWnd)
    {
        Window* w = Find(hWnd);
        if (!w)
            return FALSE;
        // A window counts as visible only if its whole chain of parents is: a child with
        // WS_VISIBLE inside a hidden parent gives FALSE.
        while (w)
        {
            if (!(w->style & WS_VISIBLE))
                return FALSE;
            w = w->parent ? Find(w->parent) : nullptr;
        }
        return TRUE;
    }

    // Returns whether the window was disabled before, so enabling an already enabled window gives
    // FALSE.
    WINAPI_EXPORT BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable)
    {
        Window* w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
        // Nothing to do when the state already matches: enabling with wasDisabled FALSE compares
        // true with true and returns without sending WM_ENABLE.
        if (static_cast<bool>(bEnable) == !wasDisabled)
            return wasDisabled;
        if (bEnable)
            w->style &= ~WS_DISABLED;
        else
        {
            w->style |= WS_DISABLED;
            // A disabled window may not keep keyboard input, even through a descendant. The
            // capture is released only when this very window holds it.
            HWND focus = Ws().focus;
            if (focus && (focus == hWnd || IsChild(hWnd, focus)))
                SetFocus(nullptr);
            if (Ws().capture == hWnd)
                ReleaseCapture();
        }
        // Moving the focus or the capture may have run handlers that destroyed the window.
        if (Find(hWnd))
            SendMessageA(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
        return wasDisabled;
    }

    // Looks at the window's own bit only; a disabled parent makes no difference here.
    WINAPI_EXPORT BOOL WINAPI IsWindowEnabled(HWND hWnd)
    {
        Window* w = Find(hWnd);
        return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
    }

    WINAPI_EXPORT BOOL WINAPI IsIconic(HWND hWnd)
    {
        Window* w = Find(hWnd);
        return (w && (w->style & WS_MINIMIZE)) ? TRUE : FALSE;
    }

    WINAPI_EXPORT BOOL WINAPI IsZoomed(HWND hWnd)
    {
        Window* w = Find(hWnd);
        return (w && (w->style & WS_MAXIMIZE)) ? TRUE : FALSE;
    }

    WINAPI_EXPORT BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
    {
        Window* w = Find(hWnd);
        if (!w || !lpRect)
        {
            // A known window means the pointer was null; otherwise the handle was at fault.
            SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        *lpRect = ClientRect(*w);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect)
    {
        Window* w = Find(hWnd);
        if (!w || !lpRect)
        {
            SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        *lpRect = w->rect;
        // A child's rectangle is kept in its parent's client coordinates, so the parent's client
        // origin is added. A top-level rectangle is already in screen coordinates.
        if (w->parent)
        {
            POINT o = ClientOrigin(w->parent);
            OffsetRect(lpRect, o.x, o.y);
        }
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
    {
        if (!Find(hWnd) || !lpPoint)
            return FALSE;
        POINT o = ClientOrigin(hWnd);
        lpPoint->x += o.x;
        lpPoint->y += o.y;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
    {
        if (!Find(hWnd) || !lpPoint)
            return FALSE;
        POINT o = ClientOrigin(hWnd);
        lpPoint->x -= o.x;
        lpPoint->y -= o.y;
        return TRUE;
    }

    // A null handle stands for the screen, with origin 0, 0. From a client origin of (100, 50) to
    // one of (30, 20), each point moves by (70, 30), and the result packs 70 in the low word and
    // 30 in the high one.
    WINAPI_EXPORT int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints,
                                             UINT cPoints)
    {
        POINT from = hWndFrom ? ClientOrigin(hWndFrom) : POINT{0, 0};
        POINT to = hWndTo ? ClientOrigin(hWndTo) : POINT{0, 0};
        LONG dx = from.x - to.x;
        LONG dy = from.y - to.y;
        // With no point array the loop is skipped, but the offsets are still returned.
        for (UINT i = 0; lpPoints && i < cPoints; ++i)
        {
            lpPoints[i].x += dx;
            lpPoints[i].y += dy;
        }
        return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
    }

    WINAPI_EXPORT BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL,
                                                 DWORD dwExStyle)
    {
        if (!lpRect)
            return FALSE;
        // Grows a client rectangle to the window rectangle around it, using the insets that hit
        // testing takes off: a left inset of 4 turns left 0 into -4.
        RECT in = NonClientInsets(dwStyle, dwExStyle);
        lpRect->left -= in.left;
        lpRect->top -= in.top;
        lpRect->right += in.right;
        lpRect->bottom += in.bottom;
        return TRUE;
    }

    WINAPI_EXPORT HWND WINAPI WindowFromPoint(POINT Point)
    {
        // The list runs from top to bottom, so the first visible window containing the point
        // decides. DeepestAt may run handlers that change the list, but its result is returned at
        // once and the loop does not go on.
        for (HWND top : Ws().topLevel)
        {
            Window* w = Find(top);
            if (!w || !(w->style & WS_VISIBLE) || !PtInRect(&w->rect, Point))
                continue;
            POINT o = ClientOrigin(top);
            POINT inner{Point.x - o.x, Point.y - o.y};
            RECT c = ClientRect(*w);
            return PtInRect(&c, inner) ? DeepestAt(top, inner) : top;
        }
        return nullptr;
    }

    // Tests direct children only and sends no messages; hidden and disabled children count too. A
    // point outside the client area gives null, one that hits no child gives the parent.
    WINAPI_EXPORT HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point)
    {
        Window* w = Find(hWndParent);
        if (!w)
            return nullptr;
        RECT c = ClientRect(*w);
        if (!PtInRect(&c, Point))
            return nullptr;
        for (HWND h : w->children)
            if (Window* cw = Find(h); cw && PtInRect(&cw->rect, Point))
                return h;
        return hWndParent;
    }

    WINAPI_EXPORT BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
    {
        if (!hWnd)
        {
            for (auto& [h, w] : Ws().windows)
                InvalidateAll(h, bErase != FALSE);
            return TRUE;
        }
        Window* w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        RECT c = ClientRect(*w);
        RECT r = c;
        // A rectangle wholly outside the client area leaves nothing to repaint, which is still a
        // success.
        if (lpRect && !IntersectRect(&r, lpRect, &c))
            return TRUE;
        // One bounding rectangle is kept, not a region: (0,0,10,10) joined with (90,90,100,100)
        // becomes (0,0,100,100).
        UnionRect(&w->invalid, &w->invalid, &r);
        // Once an erase is asked for, a later call without it does not withdraw the request.
        w->eraseNeeded = w->eraseNeeded || bErase;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect)
    {
        Window* w = Find(hWnd);
        if (!w)
            return FALSE;
        RECT rest;
        // SubtractRect can cut only when the removed part spans the full width or height:
        // (0,0,100,100) less (0,0,100,40) leaves (0,40,100,100), but cutting out a corner changes
        // nothing. It returns FALSE when nothing is left.
        if (!lpRect || !SubtractRect(&rest, &w->invalid, lpRect))
            SetRectEmpty(&w->invalid);
        else
            w->invalid = rest;
        if (IsRectEmpty(&w->invalid))
            w->eraseNeeded = false;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
    {
        Window* w = Find(hWnd);
        if (!w)
            return FALSE;
        if (lpRect)
            *lpRect = w->invalid;
        // Erases only when asked to, when an erase is still owed and when something is invalid. A
        // handler that returns 0 leaves the erase owed.
        if (bErase && w->eraseNeeded && !IsRectEmpty(&w->invalid))
        {
            HDC dc = GetDC(hWnd);
            w->eraseNeeded =
                SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
            ReleaseDC(hWnd, dc);
            if (!(w = Find(hWnd)))
                return FALSE;
        }
        return IsRectEmpty(&w->invalid) ? FALSE : TRUE;
    }

    // Paints at once, frame first, then client area, then children, so that children come out over
    // their parent. A window with nothing invalid still passes the call on to its children.
    WINAPI_EXPORT BOOL WINAPI UpdateWindow(HWND hWnd)
    {
        Window* w = FindOrFail(hWnd);
        if (!w)
            return FALSE;
        if (w->frameNeeded && IsWindowVisible(hWnd))
        {
            // The frame first, as BeginPaint would send it for an update that reaches it.
            SendMessageA(hWnd, WM_NCPAINT, 1, 0);
            if (!(w = Find(hWnd)))
                return TRUE;
            w->frameNeeded = false;
        }
        if (!IsRectEmpty(&w->invalid) && IsWindowVisible(hWnd))
        {
            SendMessageA(hWnd, WM_PAINT, 0, 0);
            // Emptied here even if the handler did not validate anything, so the same area is not
            // painted again by the next call.
            if (Window* after = Find(hWnd))
                SetRectEmpty(&after->invalid);
        }
        // Painting may have changed or destroyed the window, so its children are read afresh, and
        // copied because painting them can change the list too.
        std::vector<HWND> children = Find(hWnd) ? Find(hWnd)->children : std::vector<HWND>();
        for (HWND c : children)
            if (Find(c))
                UpdateWindow(c);
        return TRUE;
    }

    // The steps run in a fixed order: marks are set or cleared first, on this window and its
    // children, and painting comes last so that it sees them all.
    WINAPI_EXPORT BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN, UINT flags)
    {
        if (hWnd && !Find(hWnd))
            return FALSE;
        if (flags & RDW_INVALIDATE)
            InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) ? TRUE : FALSE);
        if (hWnd && (flags & RDW_INVALIDATE) && (flags & RDW_FRAME))
            Find(hWnd)->frameNeeded = true;
        if (flags & RDW_VALIDATE)
            ValidateRect(hWnd, lprcUpdate);
        if (hWnd && (flags & RDW_ALLCHILDREN))
        {
            std::vector<HWND> children = Find(hWnd)->children;
            // Children are handled whole, as the rectangle is in this window's coordinates.
            // RDW_UPDATENOW is taken out because UpdateWindow below already descends into them.
            for (HWND c : children)
                RedrawWindow(c, nullptr, nullptr, flags & ~RDW_UPDATENOW);
        }
        if (hWnd && (flags & (RDW_UPDATENOW | RDW_ERASENOW)))
            UpdateWindow(hWnd);
        return TRUE;
    }
}
