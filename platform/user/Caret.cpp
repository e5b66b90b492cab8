// The caret: CreateCaret, SetCaretPos, ShowCaret, HideCaret, DestroyCaret. It is drawn on the
// screen as a solid bar in the window text colour at its place in its window's client area:
// after every paint of that window, and when it is shown or moved. Hiding or moving it
// invalidates where it stood, so the window's next paint takes it away.
#include "platform/user/Gdi.h"

#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"
#include "platform/win/TestSupport.h"

namespace
{
struct Caret
{
    HWND hwnd = nullptr;
    int width = 1;
    int height = 1;
    POINT pos{0, 0};
    int hidden = 1; // ShowCaret calls still needed before it shows; a new caret starts hidden
};

Caret& State()
{
    static Caret caret;
    return caret;
}

void ResetCaret() { State() = Caret{}; }

const bool g_resetHook = platform::test::AddResetHook(&ResetCaret);

RECT Box(const Caret& c) { return RECT{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height}; }

void Uncover(const Caret& c)
{
    if (c.hwnd && c.hidden == 0 && platform::user::Find(c.hwnd))
    {
        RECT r = Box(c);
        InvalidateRect(c.hwnd, &r, FALSE);
    }
}

void DrawOn(HDC dc, const Caret& c)
{
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
    RECT r = Box(c);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void DrawNow(const Caret& c)
{
    if (!c.hwnd || c.hidden != 0 || !IsWindowVisible(c.hwnd))
        return;
    HDC dc = GetDC(c.hwnd);
    DrawOn(dc, c);
    ReleaseDC(c.hwnd, dc);
}
} // namespace

namespace platform
{
void DrawCaretAfterPaint(HWND hwnd, HDC dc)
{
    const Caret& c = State();
    if (c.hwnd == hwnd && c.hidden == 0)
        DrawOn(dc, c);
}
} // namespace platform

extern "C"
{
    WINAPI_EXPORT BOOL WINAPI CreateCaret(HWND hWnd, HBITMAP, int nWidth, int nHeight)
    {
        if (!platform::user::Find(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        Caret& c = State();
        Uncover(c);
        c = Caret{};
        c.hwnd = hWnd;
        // A width or height of 0 is that of the window border.
        c.width = nWidth > 0 ? nWidth : GetSystemMetrics(SM_CXBORDER);
        c.height = nHeight > 0 ? nHeight : GetSystemMetrics(SM_CYBORDER);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI DestroyCaret(void)
    {
        Caret& c = State();
        if (!c.hwnd)
            return FALSE;
        Uncover(c);
        c = Caret{};
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI SetCaretPos(int X, int Y)
    {
        Caret& c = State();
        if (!c.hwnd)
            return FALSE;
        if (c.pos.x == X && c.pos.y == Y)
            return TRUE;
        Uncover(c);
        c.pos = POINT{X, Y};
        DrawNow(c);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI GetCaretPos(LPPOINT lpPoint)
    {
        const Caret& c = State();
        if (!lpPoint || !c.hwnd)
            return FALSE;
        *lpPoint = c.pos;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI ShowCaret(HWND hWnd)
    {
        Caret& c = State();
        if (!c.hwnd || (hWnd && hWnd != c.hwnd))
            return FALSE;
        if (c.hidden > 0 && --c.hidden == 0)
            DrawNow(c);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI HideCaret(HWND hWnd)
    {
        Caret& c = State();
        if (!c.hwnd || (hWnd && hWnd != c.hwnd))
            return FALSE;
        Uncover(c);
        ++c.hidden;
        return TRUE;
    }
}
