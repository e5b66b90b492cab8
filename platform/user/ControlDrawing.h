// Drawing helpers the window system's own painting shares (frames, system controls, menus and
// message boxes). Not for module code.
#pragma once

#include "platform/user/winuser.h"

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
// A new font of the system's non-client metrics (&NONCLIENTMETRICSA::lfMenuFont, ...); the
// caller deletes it.
HFONT CreateNonClientFont(LOGFONTA NONCLIENTMETRICSA::*which);

// The window of a question the desktop is asked (a message box, a popup menu), with the font it
// draws with: shown without taking the activation and without telling the desktop of it as a
// change, and destroyed with the object.
class QuestionWindow
{
public:
    explicit QuestionWindow(LOGFONTA NONCLIENTMETRICSA::*font) : m_font(CreateNonClientFont(font)) {}
    ~QuestionWindow();
    QuestionWindow(const QuestionWindow&) = delete;
    QuestionWindow& operator=(const QuestionWindow&) = delete;

    HWND Handle() const { return m_hwnd; }
    HFONT Font() const { return m_font; }

protected:
    // Takes the window made (null when it could not be) and marks it as a question's.
    void Adopt(HWND hwnd);
    // Shows it and paints it.
    void Show();

private:
    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;
};

// Paints a window's non-client area (frame, caption, edges, scroll-bar areas), as WM_NCPAINT
// does in the default window procedure.
void PaintNonClient(HWND hwnd);
} // namespace platform::user

namespace platform::user
{
// The system controls' painting, each between BeginPaint and EndPaint, with the control's font.
// A button of any BS_ kind: push buttons raised (sunken while pressed), the default one and the
// focused one framed, a focus rectangle while focused; check boxes and radio buttons with their
// mark; group boxes as an etched frame under their text.
void PaintButton(HWND hwnd, HFONT font, UINT check, bool pressed);
// A static control's text in DrawText's format, on the background its parent gives; an SS_ICON
// static draws its icon (STM_SETICON) when it is one of the system's.
void PaintStatic(HWND hwnd, HFONT font, UINT format, HICON icon);
// Draws one of the system's icons (LoadIconA(nullptr, IDI_...)) in the box; false for another
// handle, which the window system keeps no image of.
bool DrawSystemIcon(HDC dc, const RECT& box, HICON icon);
// A single-line edit: its text, and the caret after it while it has the focus.
void PaintEdit(HWND hwnd, HFONT font);

// What a progress bar shows: the range and position, the colours (CLR_DEFAULT: the system's
// highlight and face colours) and whether it is smooth or drawn in blocks.
struct ProgressLook
{
    LONG lower = 0;
    LONG upper = 100;
    LONG pos = 0;
    COLORREF bar = CLR_DEFAULT;
    COLORREF background = CLR_DEFAULT;
    bool smooth = false;
};
void PaintProgress(HWND hwnd, const ProgressLook& look);
// The part of a progress bar's inner width that its position fills.
int ProgressFillWidth(int innerWidth, const ProgressLook& look);
} // namespace platform::user
