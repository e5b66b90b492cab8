// Drawing helpers the window system's own painting shares (frames, system controls, menus and
// message boxes). Not for module code.
#pragma once

#include "platform/user/wingdi.h"

namespace platform::user
{
// Fills a rectangle with a colour, or with a system colour's brush.
void FillSolid(HDC dc, const RECT& r, COLORREF color);
void FillSys(HDC dc, const RECT& r, int colorIndex);
// A one-pixel line in a colour.
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF color);
// An arrow head centred in the box, DFCS_SCROLLUP, DOWN, LEFT or RIGHT.
void FillTriangle(HDC dc, const RECT& box, UINT direction, COLORREF color);
// A tick mark centred in the box.
void DrawCheckMark(HDC dc, const RECT& box, COLORREF color);
// A filled disc in the box's square.
void DrawDisc(HDC dc, const RECT& box, COLORREF color);

// Paints a window's non-client area (frame, caption, edges, scroll-bar areas), as WM_NCPAINT
// does in the default window procedure.
void PaintNonClient(HWND hwnd);
} // namespace platform::user
