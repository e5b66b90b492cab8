// How the system controls paint themselves: buttons of every kind, static text, the single-line
// edit with its caret, and the progress bar (smooth or in blocks, in its own colours).
#include "platform/user/ControlDrawing.h"
#include "platform/user/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::user
{
namespace
{
// A control's painting: BeginPaint with the control's font selected, EndPaint at the end.
class ControlPaint
{
public:
    // When BeginPaint fails the DC stays null, and each painter tests Dc() and returns before
    // drawing. The old font is remembered only if one was selected, so a null font leaves the DC's
    // own in use.
    ControlPaint(HWND hwnd, HFONT font) : m_hwnd(hwnd)
    {
        m_dc = BeginPaint(hwnd, &m_ps);
        if (m_dc && font)
            m_oldFont = SelectObject(m_dc, font);
        // The whole client area is taken rather than m_ps.rcPaint, because the painters lay out
        // text and frames against the full control.
        GetClientRect(hwnd, &m_client);
    }
    // Runs on every early return of a painter. The old font goes back before EndPaint, since the
    // DC must not be used afterwards.
    ~ControlPaint()
    {
        if (!m_dc)
            return;
        if (m_oldFont)
            SelectObject(m_dc, m_oldFont);
        EndPaint(m_hwnd, &m_ps);
    }
    // A copy would call EndPaint a second time for the same BeginPaint.
    ControlPaint(const ControlPaint&) = delete;
    ControlPaint& operator=(const ControlPaint&) = delete;

    HDC Dc() const { return m_dc; }
    const RECT& Client() const { return m_client; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HDC m_dc = nullptr;
    HGDIOBJ m_oldFont = nullptr;
    RECT m_client{};
};

// Reads the window table directly instead of sending WM_GETTEXT, so no window procedure runs in
// the middle of a paint. An unknown handle gives an empty string.
std::string TextOf(HWND hwnd)
{
    const Window* w = Find(hwnd);
    return w ? w->text : std::string();
}

// The brush the parent gives for the control's background (WM_CTLCOLOR*), which also sets the
// DC's text and background colours; the face brush when the parent gives none.
HBRUSH ParentBrush(HWND hwnd, HDC dc, UINT message)
{
    // Call this before Label: an enabled label is drawn in whatever text colour the parent, or the
    // fallback below, has left in the DC. The callers only fill with the brush and never delete
    // it.
    HWND parent = GetParent(hwnd);
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    // The answer comes from a window procedure and may be nonzero without being a brush, so its
    // type is checked before FillRect gets it. In the fallback an edit gets the window colour, the
    // other controls the face colour.
    if (!brush || GetObjectType(brush) != OBJ_BRUSH)
    {
        bool window = message == WM_CTLCOLOREDIT;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        brush = GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE);
    }
    return brush;
}

// Measures the font selected in the DC at the moment, so the control's font must already be
// selected. The result is 0 if the metrics can't be read.
int LineHeight(HDC dc)
{
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return tm.tmHeight;
}

// Draws `text` in `r` and, when focused, a focus rectangle around the text's own extent.
void Label(HDC dc, const std::string& text, RECT r, UINT format, bool enabled, bool focused)
{
    // Transparent mode keeps the background already filled in visible behind the letters. Grey
    // replaces the DC's text colour only for a disabled control.
    SetBkMode(dc, TRANSPARENT);
    if (!enabled)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    if (!focused || text.empty())
        return;
    RECT extent = r;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &extent, format | DT_CALCRECT);
    // DT_CALCRECT keeps the left and top; place the extent as the format places the text.
    int w = extent.right - extent.left;
    int h = extent.bottom - extent.top;
    // For r 100 wide and 20 high with text of 40 by 12, centring gives left 30, right 70, top 4
    // and bottom 16, which the inflation widens to 29..71 and 3..17.
    RECT focus = r;
    if (format & DT_CENTER)
        focus.left = r.left + (r.right - r.left - w) / 2;
    else if (format & DT_RIGHT)
        focus.left = r.right - w;
    focus.right = focus.left + w;
    if (format & DT_VCENTER)
        focus.top = r.top + (r.bottom - r.top - h) / 2;
    focus.bottom = focus.top + h;
    InflateRect(&focus, 1, 1);
    // Clipping to the label's box keeps the inflated rectangle off what lies beside it. A check
    // box's label starts at 17, so a focus edge at 16 is brought back to 17.
    IntersectRect(&focus, &focus, &r);
    DrawFocusRect(dc, &focus);
}

// Works from the outside in: face, outer frame, edge, text, focus rectangle. `r` is a copy that
// shrinks past the frame, so the later steps fit inside it.
void PushButton(HDC dc, RECT r, const std::string& text, DWORD style, bool pressed, bool focused,
                bool enabled)
{
    bool isDefault = (style & 0x0F) == BS_DEFPUSHBUTTON;
    FillSys(dc, r, COLOR_3DFACE);
    if (isDefault || focused)
    {
        // The frame takes one pixel on each side. A button of 75 by 23 leaves 1..74 by 1..22 for
        // the edge, which would otherwise cover the frame.
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (pressed)
    {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
    }
    else
    {
        DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (enabled ? 0 : DFCS_INACTIVE));
    }
    // Only the text moves while the button is pressed. The focus rectangle below is computed from
    // `r` and stays where it was.
    RECT label = r;
    if (pressed)
        OffsetRect(&label, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // Label is told there is no focus because a push button shows it as a rectangle three pixels
    // inside its edge, not around the text.
    Label(dc, text, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled, false);
    if (focused)
    {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

void GroupBox(HDC dc, const RECT& client, const std::string& text, bool enabled)
{
    int h = LineHeight(dc);
    RECT frame = client;
    // Puts the frame's top line through the middle of the caption: a line height of 16 starts the
    // frame 8 pixels down.
    frame.top += h / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (text.empty())
        return;
    // DT_CALCRECT replaces the right side with the text's real end. In a client 200 wide, text of
    // 40 ends at 48 and the gap runs from 6 to 50. A long caption has its gap stopped at 194 and
    // its text at 192.
    RECT extent{client.left + 8, client.top, client.right - 8, client.top + h};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &extent,
              DT_SINGLELINE | DT_CALCRECT);
    // The frame's line is broken by the text, drawn on the face colour.
    RECT behind{extent.left - 2, client.top, std::min(extent.right + 2, client.right - 6),
                client.top + h};
    // Must follow DrawEdge and precede Label: it wipes out the piece of line where the caption
    // then goes.
    FillSys(dc, behind, COLOR_3DFACE);
    RECT label{extent.left, client.top, client.right - 8, client.top + h};
    Label(dc, text, label, DT_LEFT | DT_SINGLELINE | DT_TOP, enabled, false);
}
} // namespace

void PaintButton(HWND hwnd, HFONT font, UINT check, bool pressed)
{
    ControlPaint paint(hwnd, font);
    HDC dc = paint.Dc();
    if (!dc)
        return;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    DWORD kind = style & 0x0F;
    std::string text = TextOf(hwnd);
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    bool focused = GetFocus() == hwnd;
    RECT r = paint.Client();
    // The painter draws nothing here, but BeginPaint and EndPaint still run through `paint`, so
    // the window does not stay marked for repainting.
    if (kind == BS_OWNERDRAW)
        return;
    // BS_PUSHLIKE gives a check box or radio button the look of a push button. It has no mark, so
    // its checked state is shown by drawing it pressed.
    if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE))
    {
        PushButton(dc, r, text, style, pressed || check == BST_CHECKED, focused, enabled);
        return;
    }
    // Comes before the group box and the marks because it covers the whole client area, and
    // because it sets the text colour Label uses.
    FillRect(dc, &r, ParentBrush(hwnd, dc, WM_CTLCOLORBTN));
    if (kind == BS_GROUPBOX)
    {
        GroupBox(dc, r, text, enabled);
        return;
    }
    // Check boxes and radio buttons: the mark at the left, the text beside it.
    bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    RECT box{r.left, r.top, r.left + 13, r.bottom};
    // Any check value other than BST_UNCHECKED draws the mark. Kinds not handled above and not
    // radio buttons are drawn as check boxes.
    UINT state = (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) |
                 (check != BST_UNCHECKED ? DFCS_CHECKED : 0) | (pressed ? DFCS_PUSHED : 0) |
                 (enabled ? 0 : DFCS_INACTIVE);
    DrawFrameControl(dc, &box, DFC_BUTTON, state);
    RECT label{r.left + 13 + 4, r.top, r.right, r.bottom};
    Label(dc, text, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled, focused);
}

bool DrawSystemIcon(HDC dc, const RECT& box, HICON icon)
{
    if (!icon)
        return false;
    // Comparing handles works because LoadIconA returns the same shared handle each time for a
    // system icon.
    auto is = [icon](LPCSTR id) { return LoadIconA(nullptr, id) == icon; };
    const COLORREF white = RGB(255, 255, 255);
    // A glyph in the middle of a disc or a triangle, drawn in a bold face of the box's size.
    auto glyph = [&](const char* text, COLORREF color, int top)
    {
        LOGFONTA lf{};
        // The negative height asks for a character height without internal leading. A box 32 high
        // gives -64 / 3, so 21 pixels.
        lf.lfHeight = -(box.bottom - box.top) * 2 / 3;
        lf.lfWeight = FW_BOLD;
        std::strcpy(lf.lfFaceName, "Arial");
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, color);
        RECT r{box.left, box.top + top, box.right, box.bottom};
        DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The font must be out of the DC before it is deleted, as a selected object can't be freed
        // properly.
        SelectObject(dc, old);
        DeleteObject(font);
    };
    if (is(IDI_HAND))
    {
        DrawDisc(dc, box, RGB(224, 32, 32));
        int w = box.right - box.left;
        int m = w / 4;
        // Each diagonal is drawn three times, one pixel apart, for thickness. In a 32-pixel box at
        // the origin m is 8, so the middle stroke runs from (8, 8) to (23, 23).
        for (int t = -1; t <= 1; ++t)
        {
            Line(dc, box.left + m + t, box.top + m, box.right - m - 1 + t, box.bottom - m - 1, white);
            Line(dc, box.left + m + t, box.bottom - m - 1, box.right - m - 1 + t, box.top + m, white);
        }
        return true;
    }
    if (is(IDI_QUESTION) || is(IDI_ASTERISK))
    {
        DrawDisc(dc, box, RGB(32, 96, 208));
        glyph(is(IDI_QUESTION) ? "?" : "i", white, 0);
        return true;
    }
    if (is(IDI_EXCLAMATION))
    {
        // A yellow triangle, point up, one row at a time.
        int h = box.bottom - box.top;
        int w = box.right - box.left;
        for (int row = 0; row < h; ++row)
        {
            // The half width grows with the row. In a 32 by 32 box row 0 gives 0, a single pixel,
            // and row 15 gives 32 * 16 / 64 = 8, so 17 pixels.
            int half = (w * (row + 1)) / (2 * h);
            int cx = box.left + w / 2;
            FillSolid(dc, RECT{cx - half, box.top + row, cx + half + 1, box.top + row + 1},
                      RGB(250, 200, 0));
        }
        // The glyph's box starts an eighth lower, 4 pixels for a height of 32, to centre it where
        // the triangle is wider.
        glyph("!", RGB(0, 0, 0), h / 8);
        return true;
    }
    if (is(IDI_APPLICATION))
    {
        FillSys(dc, box, COLOR_WINDOW);
        FrameRect(dc, &box, GetSysColorBrush(COLOR_WINDOWFRAME));
        FillSys(dc, RECT{box.left + 1, box.top + 1, box.right - 1, box.top + 6}, COLOR_ACTIVECAPTION);
        return true;
    }
    return false;
}

void PaintStatic(HWND hwnd, HFONT font, UINT format, HICON icon)
{
    ControlPaint paint(hwnd, font);
    HDC dc = paint.Dc();
    if (!dc)
        return;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    RECT r = paint.Client();
    // The low five bits hold the kind of static. The rectangles and the etched frame finish here
    // without asking the parent for a brush; text kinds go on below.
    switch (style & 0x1F)
    {
    case SS_BLACKRECT:
        FillSys(dc, r, COLOR_WINDOWFRAME);
        return;
    case SS_GRAYRECT:
        FillSys(dc, r, COLOR_3DSHADOW);
        return;
    case SS_WHITERECT:
        FillSys(dc, r, COLOR_WINDOW);
        return;
    case SS_ETCHEDFRAME:
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        return;
    case SS_ICON:
    {
        FillRect(dc, &r, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC));
        int size = GetSystemMetrics(SM_CXICON);
        RECT box{r.left, r.top, r.left + size, r.top + size};
        // The result is not needed: for a handle that isn't a system icon the parent's background,
        // filled above, is what remains.
        DrawSystemIcon(dc, box, icon);
        return;
    }
    default:
        break;
    }
    FillRect(dc, &r, ParentBrush(hwnd, dc, WM_CTLCOLORSTATIC));
    Label(dc, TextOf(hwnd), r, format, IsWindowEnabled(hwnd) != FALSE, false);
}

void PaintEdit(HWND hwnd, HFONT font)
{
    ControlPaint paint(hwnd, font);
    HDC dc = paint.Dc();
    if (!dc)
        return;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    bool enabled = IsWindowEnabled(hwnd) != FALSE;
    RECT r = paint.Client();
    // A read-only or disabled edit is coloured as static text, as documented for WM_CTLCOLORSTATIC.
    UINT message = (!enabled || (style & ES_READONLY)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    FillRect(dc, &r, ParentBrush(hwnd, dc, message));
    std::string text = TextOf(hwnd);
    // Masked before both drawing and measuring, so the caret stands after the asterisks and not
    // where the real text would end.
    if (style & ES_PASSWORD)
        text.assign(text.size(), '*');
    RECT inner = r;
    inner.left += 1;
    inner.right -= 1;
    Label(dc, text, inner, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_LEFT, enabled, false);
    if (GetFocus() != hwnd)
        return;
    // The caret: one line of the text's height after the last character.
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    int h = LineHeight(dc);
    // Stops the caret at the last inner pixel when the text is too long. In a client 100 wide,
    // text of 30 puts it at 31 and text of 200 at 98; empty text gives 1.
    int x = std::min<int>(inner.left + extent.cx, inner.right - 1);
    int top = r.top + (r.bottom - r.top - h) / 2;
    // A font taller than the control gives a negative offset: with height 20 and line height 24,
    // top is -2, and the caret is cut to 0..20.
    FillSolid(dc, RECT{x, std::max<LONG>(top, r.top), x + 1, std::min<LONG>(top + h, r.bottom)},
              GetSysColor(COLOR_WINDOWTEXT));
}

int ProgressFillWidth(int innerWidth, const ProgressLook& look)
{
    // The limits may come in either order. A position outside them counts as the nearer one, and
    // an empty range fills nothing.
    LONG lo = std::min(look.lower, look.upper);
    LONG hi = std::max(look.lower, look.upper);
    if (hi <= lo || innerWidth <= 0)
        return 0;
    // The division rounds down: a width of 98 at position 33 of 0..100 gives 32. The full width is
    // reached only at the upper limit.
    long long filled = static_cast<long long>(innerWidth) * (std::clamp(look.pos, lo, hi) - lo) /
                       (static_cast<long long>(hi) - lo);
    return static_cast<int>(filled);
}

void PaintProgress(HWND hwnd, const ProgressLook& look)
{
    ControlPaint paint(hwnd, nullptr);
    HDC dc = paint.Dc();
    if (!dc)
        return;
    RECT r = paint.Client();
    COLORREF background =
        look.background == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : look.background;
    COLORREF bar = look.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : look.bar;
    // BF_ADJUST shrinks `r` to the inside of the edge. The background fills that, and one more
    // pixel is left free around the bar: a control of 100 by 20 leaves 96 by 16.
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    FillSolid(dc, r, background);
    InflateRect(&r, -1, -1);
    int fill = ProgressFillWidth(r.right - r.left, look);
    if (fill <= 0)
        return;
    if (look.smooth)
    {
        FillSolid(dc, RECT{r.left, r.top, r.left + fill, r.bottom}, bar);
        return;
    }
    // Blocks two thirds as wide as the bar is high, two pixels apart; the last one may be cut
    // where the position ends.
    int block = std::max<int>(2, (r.bottom - r.top) * 2 / 3);
    // With that 96 by 16 area a block is 10 wide and the step 12. Position 45 of 100 fills 43
    // pixels, so the fourth block, from 38, is cut at 45. The minimum block of 2 keeps the step
    // positive and the loop finite.
    for (int x = r.left; x < r.left + fill; x += block + 2)
        FillSolid(dc, RECT{x, r.top, std::min<int>(x + block, r.left + fill), r.bottom}, bar);
}
} // namespace platform::user
