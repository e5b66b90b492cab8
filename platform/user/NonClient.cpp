// The non-client area as the default window procedure paints it on WM_NCPAINT: the frame of the
// window's style, the caption bar with the window text and the close box, the client edge and
// the scroll-bar areas. The sizes are the system metrics NonClientInsets reserves, so what is
// drawn fills exactly the area between the window and its client rectangle.
//
// The classic look: a thick frame is a raised edge and a band of the border colour, a dialog
// frame a raised edge and a line of the face colour, a plain border one line of the window-frame
// colour; the caption is one solid colour (active or inactive, as the last WM_NCACTIVATE said)
// above a line of the face colour.
#include "platform/user/ControlDrawing.h"
#include "platform/user/WindowSystem.h"

#include <algorithm>

namespace platform::user
{
namespace
{
// A band of `thickness` pixels just inside `r`, which then shrinks by it.
void Band(HDC dc, RECT& r, int dx, int dy, int colorIndex)
{
    if (dx <= 0 && dy <= 0)
        return;
    FillSys(dc, RECT{r.left, r.top, r.right, r.top + dy}, colorIndex);
    FillSys(dc, RECT{r.left, r.bottom - dy, r.right, r.bottom}, colorIndex);
    FillSys(dc, RECT{r.left, r.top + dy, r.left + dx, r.bottom - dy}, colorIndex);
    FillSys(dc, RECT{r.right - dx, r.top + dy, r.right, r.bottom - dy}, colorIndex);
    InflateRect(&r, -dx, -dy);
}

// The frame of WS_THICKFRAME, WS_DLGFRAME (or WS_EX_DLGMODALFRAME) or WS_BORDER.
void Frame(HDC dc, RECT& r, const Window& w)
{
    if (w.style & WS_THICKFRAME)
    {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        Band(dc, r, GetSystemMetrics(SM_CXFRAME) - 2, GetSystemMetrics(SM_CYFRAME) - 2,
             w.captionActive ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    }
    else if ((w.exStyle & WS_EX_DLGMODALFRAME) || (w.style & WS_DLGFRAME))
    {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        Band(dc, r, GetSystemMetrics(SM_CXDLGFRAME) - 2, GetSystemMetrics(SM_CYDLGFRAME) - 2,
             COLOR_3DFACE);
    }
    else if (w.style & WS_BORDER)
    {
        Band(dc, r, GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER),
             COLOR_WINDOWFRAME);
    }
}

// The small window picture of the system menu at the caption's left.
void SystemMenuIcon(HDC dc, const RECT& caption)
{
    int size = std::min<int>(16, caption.bottom - caption.top - 4);
    if (size < 6)
        return;
    RECT icon{caption.left + 2, caption.top + (caption.bottom - caption.top - size) / 2, 0, 0};
    icon.right = icon.left + size;
    icon.bottom = icon.top + size;
    FillSys(dc, icon, COLOR_WINDOW);
    FrameRect(dc, &icon, GetSysColorBrush(COLOR_WINDOWFRAME));
    FillSys(dc, RECT{icon.left + 1, icon.top + 1, icon.right - 1, icon.top + 4}, COLOR_HIGHLIGHT);
}

void Caption(HDC dc, RECT& r, const Window& w)
{
    int height = GetSystemMetrics(SM_CYCAPTION);
    RECT bar{r.left, r.top, r.right, r.top + height - 1};
    r.top += height;
    FillSys(dc, bar, w.captionActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    FillSys(dc, RECT{bar.left, bar.bottom, bar.right, bar.bottom + 1}, COLOR_3DFACE);
    RECT text = bar;
    text.left += 4;
    text.right -= 2;
    if (w.style & WS_SYSMENU)
    {
        SystemMenuIcon(dc, bar);
        text.left += 18;
        int boxHeight = height - 5;
        RECT box{bar.right - 2 - (boxHeight + 2), bar.top + 2, bar.right - 2, bar.top + 2 + boxHeight};
        DrawFrameControl(dc, &box, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        text.right = box.left - 2;
    }
    if (w.text.empty() || text.right <= text.left)
        return;
    HFONT font = CreateNonClientFont(&NONCLIENTMETRICSA::lfCaptionFont);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(w.captionActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    std::string title = w.text; // the drawing may not change the window's own text
    DrawTextA(dc, title.c_str(), static_cast<int>(title.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    DeleteObject(font);
}

// A scroll bar's area: the track and its two arrow buttons (no thumb: the window system keeps
// no scroll range).
void ScrollArea(HDC dc, const RECT& area, bool vertical)
{
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    FillSys(dc, area, COLOR_SCROLLBAR);
    RECT first = area;
    RECT second = area;
    if (vertical)
    {
        int size = std::min<int>(GetSystemMetrics(SM_CYVSCROLL), (area.bottom - area.top) / 2);
        first.bottom = first.top + size;
        second.top = second.bottom - size;
    }
    else
    {
        int size = std::min<int>(GetSystemMetrics(SM_CXHSCROLL), (area.right - area.left) / 2);
        first.right = first.left + size;
        second.left = second.right - size;
    }
    DrawFrameControl(dc, &first, DFC_SCROLL, vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT);
    DrawFrameControl(dc, &second, DFC_SCROLL, vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
}
} // namespace

void PaintNonClient(HWND hwnd)
{
    Window* w = Find(hwnd);
    if (!w || !IsWindowVisible(hwnd))
        return;
    w->frameNeeded = false;
    RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    if (r.right <= 0 || r.bottom <= 0)
        return;
    RECT in = NonClientInsets(w->style, w->exStyle);
    if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0)
        return;
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    Frame(dc, r, *w);
    if ((w->style & WS_CAPTION) == WS_CAPTION)
        Caption(dc, r, *w);
    if (w->exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (w->exStyle & WS_EX_STATICEDGE)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    bool vertical = (w->style & WS_VSCROLL) != 0;
    bool horizontal = (w->style & WS_HSCROLL) != 0;
    int cx = GetSystemMetrics(SM_CXVSCROLL);
    int cy = GetSystemMetrics(SM_CYHSCROLL);
    if (vertical)
        ScrollArea(dc, RECT{r.right - cx, r.top, r.right, r.bottom - (horizontal ? cy : 0)}, true);
    if (horizontal)
        ScrollArea(dc, RECT{r.left, r.bottom - cy, r.right - (vertical ? cx : 0), r.bottom}, false);
    if (vertical && horizontal)
        FillSys(dc, RECT{r.right - cx, r.bottom - cy, r.right, r.bottom}, COLOR_3DFACE);
    ReleaseDC(hwnd, dc);
}
} // namespace platform::user
