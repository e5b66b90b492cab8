// Painting: BeginPaint/EndPaint with WM_ERASEBKGND, and the shape calls (FillRect, FrameRect,
// Rectangle, lines, PatBlt, BitBlt) drawn through the current device.
#include "platform/user/Gdi.h"

#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"

#include <cstring>

using namespace platform::gdi;

namespace
{
// The one way from the shape calls to the device. It moves the shape from the DC's coordinates by
// the DC's origin and copies the colours out of the GDI objects, so a caller may delete a
// temporary brush or pen as soon as this returns.
void Draw(const Dc& dc, platform::ShapeDraw::Kind kind, RECT r, HGDIOBJ brush, HGDIOBJ pen)
{
    if (DrawsNowhere(dc))
        return;
    POINT o = DcOrigin(dc);
    platform::ShapeDraw d;
    d.hwnd = dc.hwnd;
    d.kind = kind;
    d.rect = r;
    // For a line the rectangle is two points, start in left/top and end in right/bottom. They keep
    // their order, so right may be less than left.
    if (kind != platform::ShapeDraw::Kind::Line)
        OffsetRect(&d.rect, o.x, o.y);
    else
    {
        d.rect.left += o.x;
        d.rect.right += o.x;
        d.rect.top += o.y;
        d.rect.bottom += o.y;
    }
    Object* b = FindObject(brush);
    Object* p = FindObject(pen);
    d.fill = b ? b->color : 0;
    // A handle that names no object counts as a null brush, and below as a null pen: that part of
    // the shape is left out and the colour of 0 is not used.
    d.hollow = !b || b->brushStyle == BS_NULL;
    d.pen = p ? p->color : 0;
    d.noPen = !p || p->penStyle == PS_NULL;
    d.clip = DcClip(dc);
    DcDevice(dc).DrawShape(d);
}

HGDIOBJ BrushArgument(HBRUSH hbr)
{
    // A brush argument may be a system colour index plus one, as FillRect documents.
    auto v = reinterpret_cast<ULONG_PTR>(hbr);
    // The values 1 to COLOR_MENUBAR + 1 are taken as indices: COLOR_WINDOW + 1 is 6 and becomes
    // the system brush of index 5. Zero is outside the range and goes on as the handle it is.
    if (v > 0 && v <= COLOR_MENUBAR + 1)
        return GetSysColorBrush(static_cast<int>(v - 1));
    return hbr;
}
} // namespace

namespace platform
{
BOOL DrawPixels(HDC hdc, const RECT& dest, int width, int height, const uint32_t* pixels)
{
    Dc* dc = FindDc(hdc);
    if (!dc || !pixels || width <= 0 || height <= 0)
        return FALSE;
    // The arguments were good, so this is success with nothing to draw, unlike the FALSE above.
    if (DrawsNowhere(*dc))
        return TRUE;
    POINT o = DcOrigin(*dc);
    ImageDraw d;
    d.hwnd = dc->hwnd;
    // The target rectangle and the picture's own size are passed separately, and the two may
    // differ. Only the rectangle is moved by the origin.
    d.dest = dest;
    OffsetRect(&d.dest, o.x, o.y);
    d.width = width;
    d.height = height;
    d.pixels = pixels;
    d.clip = DcClip(*dc);
    DcDevice(*dc).DrawImage(d);
    return TRUE;
}
} // namespace platform

extern "C"
{
    WINAPI_EXPORT HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint)
    {
        platform::user::Window* w = platform::user::Find(hWnd);
        if (!w || !lpPaint)
        {
            SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        memset(lpPaint, 0, sizeof(*lpPaint));
        // The update region is taken and cleared before any message is sent. What a WM_ERASEBKGND
        // handler invalidates is then kept for the next paint and not wiped out here.
        RECT invalid = w->invalid;
        bool erase = w->eraseNeeded;
        SetRectEmpty(&w->invalid);
        w->eraseNeeded = false;
        HDC dc = GetDC(hWnd);
        if (Dc* d = FindDc(dc))
        {
            // Drawing through this DC stays inside the area to repaint. An empty area sets no
            // clip, so a BeginPaint with nothing invalid can draw on the whole client area.
            d->state.clip = invalid;
            d->state.clipped = !IsRectEmpty(&invalid);
        }
        lpPaint->hdc = dc;
        lpPaint->rcPaint = invalid;
        lpPaint->fErase = TRUE;
        // Sent after the clip is set, so the background is erased only where it is invalid. A
        // handler that answers nonzero has erased, and fErase then tells the caller there is
        // nothing left to do.
        if (erase && !IsRectEmpty(&invalid))
            lpPaint->fErase =
                SendMessageA(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
        return dc;
    }

    WINAPI_EXPORT BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint)
    {
        if (!lpPaint)
            return FALSE;
        if (Dc* dc = FindDc(lpPaint->hdc))
        {
            // The caret stands over what was painted, outside the paint's clip as well.
            dc->state.clipped = false;
            platform::DrawCaretAfterPaint(hWnd, lpPaint->hdc);
        }
        // Gives back the DC that BeginPaint got, after the caret is drawn, which still needs it.
        ReleaseDC(hWnd, lpPaint->hdc);
        return TRUE;
    }

    WINAPI_EXPORT int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
    {
        Dc* dc = FindDc(hDC);
        HGDIOBJ brush = BrushArgument(hbr);
        if (!dc || !lprc || !FindObject(brush))
            return 0;
        // The null pen leaves the outline out, so the fill alone covers the rectangle.
        Draw(*dc, platform::ShapeDraw::Kind::Fill, *lprc, brush, GetStockObject(NULL_PEN));
        return 1;
    }

    WINAPI_EXPORT int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
    {
        Dc* dc = FindDc(hDC);
        HGDIOBJ brush = BrushArgument(hbr);
        Object* b = FindObject(brush);
        if (!dc || !lprc || !b)
            return 0;
        // The frame is drawn with the brush, one pixel wide: recorded with the brush's colour as
        // pen.
        HPEN pen = CreatePen(PS_SOLID, 1, b->color);
        // The null brush leaves the inside untouched. The pen can go right after, because Draw has
        // copied its colour.
        Draw(*dc, platform::ShapeDraw::Kind::Frame, *lprc, GetStockObject(NULL_BRUSH), pen);
        DeleteObject(pen);
        return 1;
    }

    WINAPI_EXPORT BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return FALSE;
        Draw(*dc, platform::ShapeDraw::Kind::Rectangle, RECT{left, top, right, bottom},
             dc->state.brush, dc->state.pen);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return FALSE;
        // The old position must be handed out before the next line overwrites it.
        if (lppt)
            *lppt = dc->state.current;
        dc->state.current = POINT{x, y};
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI LineTo(HDC hdc, int x, int y)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return FALSE;
        RECT line{dc->state.current.x, dc->state.current.y, x, y};
        Draw(*dc, platform::ShapeDraw::Kind::Line, line, GetStockObject(NULL_BRUSH), dc->state.pen);
        // The end becomes the next start: MoveToEx to (0, 0), LineTo (10, 0) and LineTo (10, 5)
        // draw two joined lines.
        dc->state.current = POINT{x, y};
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return FALSE;
        HGDIOBJ brush = dc->state.brush;
        HGDIOBJ temp = nullptr;
        // These two operations ignore the DC's brush and need one of their own for the call. Any
        // other operation fills with the brush selected in the DC.
        if (rop == BLACKNESS || rop == WHITENESS)
            brush = temp = CreateSolidBrush(rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
        Draw(*dc, platform::ShapeDraw::Kind::Fill, RECT{x, y, x + w, y + h}, brush,
             GetStockObject(NULL_PEN));
        if (temp)
            DeleteObject(temp);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1,
                                     int y1, DWORD rop)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return FALSE;
        // Handled before the source is looked up, since these two need none and a null hdcSrc is
        // then allowed.
        if (rop == BLACKNESS || rop == WHITENESS)
            return PatBlt(hdc, x, y, cx, cy, rop);
        Dc* source = FindDc(hdcSrc);
        if (!source)
            return FALSE;
        // Every other raster operation copies (SRCCOPY): the devices keep no raster operations.
        // The headless device keeps no pixels, so a copy there has nothing to move.
        if (DrawsNowhere(*dc) || DrawsNowhere(*source))
            return TRUE;
        POINT to = DcOrigin(*dc);
        // Each DC has its own origin: the target rectangle moves by one and the source point by
        // the other. The size is given once, so the copy does not stretch.
        POINT from = DcOrigin(*source);
        RECT dest{x + to.x, y + to.y, x + to.x + cx, y + to.y + cy};
        DcDevice(*dc).Blit(dest, DcDevice(*source), POINT{x1 + from.x, y1 + from.y}, DcClip(*dc));
        return TRUE;
    }
}
