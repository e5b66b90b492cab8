// The drawn parts that windows and controls share: 3-D edges (DrawEdge), frame controls (push
// buttons, check boxes, radio buttons, caption and scroll-bar buttons, menu marks) and focus
// rectangles, all in the system colours and built from FillRect and lines.
//
// Departures where the device offers no raster operations: DrawFocusRect draws its dots in the
// window-text colour instead of inverting the pixels, so a second call does not remove it; the
// round radio button is a disc of one-pixel rows.
#include "platform/user/ControlDrawing.h"

#include "platform/user/WindowSystem.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::user
{
void FillSolid(HDC dc, const RECT& r, COLORREF color)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void FillSys(HDC dc, const RECT& r, int colorIndex)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    FillRect(dc, &r, GetSysColorBrush(colorIndex));
}

void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void FillTriangle(HDC dc, const RECT& box, UINT direction, COLORREF color)
{
    // A solid arrow head centred in the box, pointing up, down, left or right
    // (DFCS_SCROLLUP .. DFCS_SCROLLRIGHT).
    int w = box.right - box.left;
    int h = box.bottom - box.top;
    int size = std::max(2, std::min(w, h) / 3);
    int cx = box.left + w / 2;
    int cy = box.top + h / 2;
    for (int i = 0; i < size; ++i)
    {
        RECT row{};
        switch (direction)
        {
        case DFCS_SCROLLUP:
            row = RECT{cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1};
            break;
        case DFCS_SCROLLDOWN:
            row = RECT{cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1};
            break;
        case DFCS_SCROLLLEFT:
            row = RECT{cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1};
            break;
        default:
            row = RECT{cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1};
            break;
        }
        FillSolid(dc, row, color);
    }
}

void DrawCheckMark(HDC dc, const RECT& box, COLORREF color)
{
    // A tick of three pixels' thickness: down-right from the left third, then up to the right.
    int w = box.right - box.left;
    int h = box.bottom - box.top;
    int x = box.left + (w - 7) / 2;
    int y = box.top + (h - 7) / 2;
    for (int t = 0; t < 3; ++t)
    {
        Line(dc, x, y + 2 + t, x + 2, y + 4 + t, color);
        Line(dc, x + 2, y + 4 + t, x + 6, y + t, color);
    }
}

void DrawDisc(HDC dc, const RECT& box, COLORREF color)
{
    int d = std::min(box.right - box.left, box.bottom - box.top);
    if (d <= 0)
        return;
    double r = d / 2.0;
    for (int row = 0; row < d; ++row)
    {
        double dy = row + 0.5 - r;
        double half = std::sqrt(std::max(0.0, r * r - dy * dy));
        int left = box.left + static_cast<int>(std::lround(r - half));
        int right = box.left + static_cast<int>(std::lround(r + half));
        FillSolid(dc, RECT{left, box.top + row, right, box.top + row + 1}, color);
    }
}
HFONT CreateNonClientFont(LOGFONTA NONCLIENTMETRICSA::*which)
{
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof(ncm);
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
    return CreateFontIndirectA(&(ncm.*which));
}

QuestionWindow::~QuestionWindow()
{
    if (m_hwnd && IsWindow(m_hwnd))
        DestroyWindow(m_hwnd);
    if (m_font)
        DeleteObject(m_font);
}

void QuestionWindow::Adopt(HWND hwnd)
{
    m_hwnd = hwnd;
    if (Window* w = Find(hwnd))
        w->quiet = true;
}

void QuestionWindow::Show()
{
    if (!m_hwnd)
        return;
    ShowWindow(m_hwnd, SW_SHOWNA);
    UpdateWindow(m_hwnd);
}
} // namespace platform::user

using namespace platform::user;

namespace
{
struct EdgeColors
{
    int topLeft;
    int bottomRight;
};

// One one-pixel border of DrawEdge on the sides asked for; the rectangle shrinks by it.
void Border(HDC dc, RECT& r, EdgeColors colors, UINT sides)
{
    if (sides & BF_LEFT)
        FillSys(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, colors.topLeft);
    if (sides & BF_TOP)
        FillSys(dc, RECT{r.left, r.top, r.right, r.top + 1}, colors.topLeft);
    if (sides & BF_RIGHT)
        FillSys(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, colors.bottomRight);
    if (sides & BF_BOTTOM)
        FillSys(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, colors.bottomRight);
    if (sides & BF_LEFT)
        ++r.left;
    if (sides & BF_TOP)
        ++r.top;
    if (sides & BF_RIGHT)
        --r.right;
    if (sides & BF_BOTTOM)
        --r.bottom;
}

// The raised button face every frame control starts from; pushed draws it sunken.
void ButtonFace(HDC dc, RECT r, UINT state)
{
    UINT edge = (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED;
    UINT flags = BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0) |
                 ((state & DFCS_MONO) ? BF_MONO : 0);
    DrawEdge(dc, &r, edge, flags);
}

// The square a check box or radio button is drawn in: 13 pixels, centred in the rectangle.
RECT MarkBox(const RECT& r)
{
    int size = std::min({13, static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)});
    int x = r.left + (r.right - r.left - size) / 2;
    int y = r.top + (r.bottom - r.top - size) / 2;
    return RECT{x, y, x + size, y + size};
}
} // namespace

extern "C"
{
    // The classic edge colours: raised outer light / dark shadow, raised inner highlight /
    // shadow, sunken the other way round; BF_FLAT and BF_MONO draw one flat line.
    WINAPI_EXPORT BOOL WINAPI DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
    {
        if (!qrc)
            return FALSE;
        RECT r = *qrc;
        UINT sides = grfFlags & BF_RECT;
        if (grfFlags & (BF_FLAT | BF_MONO))
        {
            int outer = (grfFlags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_3DSHADOW;
            int inner = (grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE;
            if (edge & BDR_OUTER)
                Border(hdc, r, EdgeColors{outer, outer}, sides);
            if (edge & BDR_INNER)
                Border(hdc, r, EdgeColors{inner, inner}, sides);
        }
        else
        {
            bool soft = (grfFlags & BF_SOFT) != 0;
            if (edge & BDR_RAISEDOUTER)
                Border(hdc, r,
                       EdgeColors{soft ? COLOR_3DHIGHLIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW}, sides);
            else if (edge & BDR_SUNKENOUTER)
                Border(hdc, r,
                       EdgeColors{soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, COLOR_3DHIGHLIGHT}, sides);
            if (edge & BDR_RAISEDINNER)
                Border(hdc, r,
                       EdgeColors{soft ? COLOR_3DLIGHT : COLOR_3DHIGHLIGHT, COLOR_3DSHADOW}, sides);
            else if (edge & BDR_SUNKENINNER)
                Border(hdc, r,
                       EdgeColors{soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT}, sides);
        }
        if (grfFlags & BF_MIDDLE)
            FillSys(hdc, r, (grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE);
        if (grfFlags & BF_ADJUST)
            *qrc = r;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState)
    {
        if (!lprc)
            return FALSE;
        RECT r = *lprc;
        COLORREF mark = GetSysColor((uState & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        switch (uType)
        {
        case DFC_BUTTON:
            if (uState & DFCS_BUTTONPUSH)
            {
                ButtonFace(hdc, r, uState);
                return TRUE;
            }
            if ((uState & 0x000F) == DFCS_BUTTONRADIO)
            {
                RECT box = MarkBox(r);
                DrawDisc(hdc, box, GetSysColor(COLOR_3DSHADOW));
                RECT inner = box;
                InflateRect(&inner, -1, -1);
                bool grey = (uState & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
                DrawDisc(hdc, inner, GetSysColor(grey ? COLOR_3DFACE : COLOR_WINDOW));
                if (uState & DFCS_CHECKED)
                {
                    RECT dot = box;
                    InflateRect(&dot, -4, -4);
                    DrawDisc(hdc, dot, mark);
                }
                return TRUE;
            }
            // A check box: a sunken square, white inside (face while pushed or disabled).
            {
                RECT box = MarkBox(r);
                DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
                FillSys(hdc, box,
                        (uState & (DFCS_INACTIVE | DFCS_PUSHED)) ? COLOR_3DFACE : COLOR_WINDOW);
                if (uState & DFCS_CHECKED)
                    DrawCheckMark(hdc, box, mark);
            }
            return TRUE;
        case DFC_CAPTION:
        {
            ButtonFace(hdc, r, uState);
            // The close box's cross, two pixels thick.
            int w = r.right - r.left;
            int h = r.bottom - r.top;
            int size = std::max(3, std::min(w, h) / 2 - 1);
            int x = r.left + (w - size) / 2 - ((uState & DFCS_PUSHED) ? 0 : 1);
            int y = r.top + (h - size) / 2 - ((uState & DFCS_PUSHED) ? 0 : 1);
            for (int t = 0; t < 2; ++t)
            {
                Line(hdc, x + t, y, x + size - 1 + t, y + size - 1, mark);
                Line(hdc, x + t, y + size - 1, x + size - 1 + t, y, mark);
            }
            return TRUE;
        }
        case DFC_SCROLL:
            ButtonFace(hdc, r, uState);
            FillTriangle(hdc, r, uState & 0x000F, mark);
            return TRUE;
        case DFC_MENU:
            if ((uState & 0x000F) == DFCS_MENUBULLET)
            {
                RECT dot = MarkBox(r);
                InflateRect(&dot, -4, -4);
                DrawDisc(hdc, dot, GetTextColor(hdc));
            }
            else
            {
                DrawCheckMark(hdc, MarkBox(r), GetTextColor(hdc));
            }
            return TRUE;
        default:
            return FALSE;
        }
    }

    WINAPI_EXPORT BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc)
    {
        if (!lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top)
            return FALSE;
        const RECT& r = *lprc;
        COLORREF dot = GetSysColor(COLOR_WINDOWTEXT);
        // Every other pixel along the four sides, starting at the corner.
        for (LONG x = r.left; x < r.right; x += 2)
        {
            FillSolid(hDC, RECT{x, r.top, x + 1, r.top + 1}, dot);
            FillSolid(hDC, RECT{x, r.bottom - 1, x + 1, r.bottom}, dot);
        }
        for (LONG y = r.top + 2; y < r.bottom - 1; y += 2)
        {
            FillSolid(hDC, RECT{r.left, y, r.left + 1, y + 1}, dot);
            FillSolid(hDC, RECT{r.right - 1, y, r.right, y + 1}, dot);
        }
        return TRUE;
    }
}
