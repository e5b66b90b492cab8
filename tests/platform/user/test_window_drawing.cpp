// What the window system draws itself, read back as pixels of the raster device: frames and
// captions of the non-client area, the system controls, message boxes and popup menus.
#include "tests/support/RasterScreen.h"

#include "platform/user/Desktop.h"
#include "platform/user/MessageBox.h"
#include "platform/win/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
using rastertest::Distance;

// The screen under the windows: a colour none of the system's parts is drawn in.
const COLORREF kUndrawn = RGB(255, 0, 255);

// The source text is UTF-8, while the tests hand their strings to the A functions as code page 949
// bytes. Korean text for a window, control or menu has to go through here first.
std::string Korean(const std::string& utf8)
{
    return platform::ConvertCodePage(utf8, CP_UTF8, 949);
}

// A brush given as a system colour number plus one makes DefWindowProcA erase with that colour, so
// the client area turns to the window colour without any paint code. SetUp ignores the atom:
// registering a name that is already taken returns 0 and leaves the earlier class in use.
ATOM WhiteClass()
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = "WhiteTestWindow";
    return RegisterClassExA(&wc);
}

// Every test starts with the whole screen in kUndrawn, so counting that colour afterwards shows
// which pixels were never drawn.
class WindowDrawing : public rastertest::RasterScreen
{
protected:
    void SetUp() override
    {
        RasterScreen::SetUp();
        raster->Clear(kUndrawn);
        WhiteClass();
    }
    // Makes a top-level window from edges in screen coordinates and returns it already shown and
    // painted, so its pixels can be read at once. Showing it also activates it, which takes the
    // activation from the window made before. The default rectangle is 300 by 200.
    HWND Make(DWORD style, DWORD exStyle, const std::string& title, RECT r = {60, 50, 360, 250})
    {
        HWND h = CreateWindowExA(exStyle, "WhiteTestWindow", title.c_str(), style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr,
                                 nullptr);
        EXPECT_NE(h, nullptr);
        ShowWindow(h, SW_SHOW);
        Repaint(h);
        return h;
    }
    // The ink of the caption's text area: pixels near the caption text colour between the
    // system-menu icon and the close box.
    int CaptionInk(HWND h, COLORREF textColor)
    {
        RECT w = WindowOnScreen(h);
        RECT c = ClientOnScreen(h);
        // The bottom edge comes from the client area, so this makes sense only for a window with a
        // caption. Without one the rectangle has no height and no ink can be found.
        RECT text{w.left + 30, w.top + 3, c.right - 30, c.top - 3};
        return CountNear(text, textColor, 200);
    }
};

// Every pixel between the window's and the client's rectangle is drawn (none of the black
// screen is left there) and none of the client area is drawn over: the frame fills exactly the
// non-client sizes the window system reserves.
TEST_F(WindowDrawing, TheFrameFillsExactlyTheNonClientArea)
{
    struct
    {
        const char* name;
        DWORD style;
        DWORD exStyle;
    } cases[] = {
        {"border", WS_POPUP | WS_BORDER, 0},
        {"dialog frame", WS_POPUP | WS_DLGFRAME, 0},
        {"caption and modal frame", WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME},
        {"overlapped window", WS_OVERLAPPEDWINDOW, 0},
        {"client edge", WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE},
        {"static edge", WS_POPUP, WS_EX_STATICEDGE},
        {"scroll bars", WS_POPUP | WS_CAPTION | WS_VSCROLL | WS_HSCROLL, 0},
    };
    for (const auto& c : cases)
    {
        // The cases use the same place on the screen, so the pixels of the previous window have to
        // go first.
        raster->Clear(kUndrawn);
        HWND h = Make(c.style, c.exStyle, "Frame");
        RECT w = WindowOnScreen(h);
        RECT client = ClientOnScreen(h);
        // Without a non-client area the two counts below would be taken over the same rectangle
        // and agree whatever was drawn.
        ASSERT_FALSE(EqualRect(&w, &client)) << c.name << ": the style has a non-client area";
        // The window's rectangle includes the client's, so the difference is the number of undrawn
        // pixels in the frame alone.
        int undrawn = Count(w, kUndrawn) - Count(client, kUndrawn);
        EXPECT_EQ(undrawn, 0) << c.name << ": non-client pixels left black";
        EXPECT_EQ(Count(client, RGB(255, 255, 255)), Area(client))
            << c.name << ": the client area keeps its white background";
        DestroyWindow(h);
    }
}

TEST_F(WindowDrawing, FramesAreDrawnInTheirSystemColours)
{
    HWND border = Make(WS_POPUP | WS_BORDER, 0, "");
    RECT w = WindowOnScreen(border);
    // Forty pixels down keeps clear of the corners. The right edge of a RECT is exclusive, so
    // right - 1 is the last column of the window.
    EXPECT_EQ(At(w.left, w.top + 40), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(At(w.right - 1, w.top + 40), GetSysColor(COLOR_WINDOWFRAME));
    DestroyWindow(border);

    // A thick frame: the raised edge outside, then the band of the border colour.
    HWND thick = Make(WS_OVERLAPPEDWINDOW, 0, "Thick");
    w = WindowOnScreen(thick);
    // A row 100 pixels down is below the caption, where the left and right frames have the client
    // area between them.
    int y = w.top + 100;
    // The raised edge is lit from the top left: two light columns on the left, two shadow columns
    // on the right, with the darkest one outermost.
    EXPECT_EQ(At(w.left, y), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(At(w.left + 1, y), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(At(w.left + 2, y), GetSysColor(COLOR_ACTIVEBORDER));
    EXPECT_EQ(At(w.right - 1, y), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(w.right - 2, y), GetSysColor(COLOR_3DSHADOW));
    DestroyWindow(thick);

    // The client edge: sunken, the shadow outside the dark shadow.
    HWND edged = Make(WS_POPUP, WS_EX_CLIENTEDGE, "");
    w = WindowOnScreen(edged);
    EXPECT_EQ(At(w.left, w.top + 40), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(At(w.left + 1, w.top + 40), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(w.right - 1, w.top + 40), GetSysColor(COLOR_3DHIGHLIGHT));
}

TEST_F(WindowDrawing, TheCaptionShowsTheTitleInTheCaptionColours)
{
    HWND titled = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, Korean("문서 보기 Quillaret"));
    // Which caption colours apply depends on the activation, so the test stops here if the window
    // did not become active.
    ASSERT_EQ(GetActiveWindow(), titled);
    RECT w = WindowOnScreen(titled);
    RECT c = ClientOnScreen(titled);
    // A row across the caption just under its top: the caption colour, apart from the icon and
    // the close box.
    RECT row{w.left + 3, w.top + 4, w.right - 3, w.top + 5};
    // The row is one pixel high and 294 wide, so more than 220 pixels must have the caption
    // colour. The rest is left to the icon and the close box.
    EXPECT_GT(Count(row, GetSysColor(COLOR_ACTIVECAPTION)), Area(row) * 3 / 4);
    // This is measured before the second window exists, because creating that one turns this
    // caption inactive and changes its colours.
    int titleInk = CaptionInk(titled, GetSysColor(COLOR_CAPTIONTEXT));

    // The second window starts at x = 400, to the right of the first one's edge at 360, so it
    // takes the activation without covering the caption that is read again below.
    HWND untitled = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, "", RECT{400, 50, 700, 250});
    // A caption without a title must give no ink at all. This shows that the count for the first
    // window comes from its title and not from the icon, the close box or the frame.
    EXPECT_EQ(CaptionInk(untitled, GetSysColor(COLOR_CAPTIONTEXT)), 0);
    EXPECT_GT(titleInk, 60) << "the title's glyphs in the caption text colour";
    // The caption bar ends where the client area starts, and its height is SM_CYCAPTION.
    EXPECT_EQ(c.top - w.top,
              GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME));

    // Another window active: the caption is drawn again in the inactive colours.
    EXPECT_EQ(GetActiveWindow(), untitled);
    // The test does not repaint the first window itself. Losing the activation has to be enough to
    // get its caption redrawn.
    EXPECT_GT(Count(row, GetSysColor(COLOR_INACTIVECAPTION)), Area(row) * 3 / 4);
    EXPECT_GT(CaptionInk(titled, GetSysColor(COLOR_INACTIVECAPTIONTEXT)), 60);
}

TEST_F(WindowDrawing, TheCloseBoxComesWithTheSystemMenu)
{
    struct
    {
        DWORD style;
        bool closeBox;
    } cases[] = {{WS_POPUP | WS_CAPTION | WS_SYSMENU, true}, {WS_POPUP | WS_CAPTION, false}};
    for (const auto& c : cases)
    {
        HWND h = Make(c.style, 0, "");
        RECT w = WindowOnScreen(h);
        RECT client = ClientOnScreen(h);
        // The rectangle lies inside the place of the close box, 16 pixels wide. With the box
        // there, no pixel of the caption colour may be left in it; without the box, the caption
        // shows through.
        RECT box{client.right - 20, w.top + 5, client.right - 4, client.top - 5};
        // Comparing two truths lets one line serve both cases: the caption colour is gone exactly
        // when a close box is expected.
        EXPECT_EQ(Count(box, GetSysColor(COLOR_ACTIVECAPTION)) == 0, c.closeBox)
            << "style " << std::hex << c.style;
        if (c.closeBox)
            EXPECT_GT(Count(box, GetSysColor(COLOR_BTNTEXT)), 8) << "the cross";
        DestroyWindow(h);
    }
}

// Adds a parent window of 600 by 400 with a one-pixel border, in which the controls are placed.
class ControlDrawing : public WindowDrawing
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since it registers the class that Make uses.
        WindowDrawing::SetUp();
        parent = Make(WS_POPUP | WS_BORDER, 0, "", RECT{20, 20, 620, 420});
    }
    // Takes edges in the parent's client area, not on the screen, so tests turn to ClientOnScreen
    // for the pixels to read. The child is not painted yet on return: a Repaint(parent) has to
    // follow before its pixels mean anything.
    HWND Child(LPCSTR cls, const std::string& text, DWORD style, RECT r, int id = 100)
    {
        HWND h = CreateWindowExA(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
                                 nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }
    HWND parent = nullptr;
};

TEST_F(ControlDrawing, AProgressBarFillsItsPositionsShareInTheBarColour)
{
    struct
    {
        const char* name;
        DWORD style;
        int pos;
        COLORREF bar; // CLR_DEFAULT: the highlight colour
        COLORREF background;
    } cases[] = {
        {"smooth at 50", PBS_SMOOTH, 50, CLR_DEFAULT, CLR_DEFAULT},
        {"smooth at 25, red on yellow", PBS_SMOOTH, 25, RGB(200, 0, 0), RGB(255, 255, 0)},
        {"blocks at 50", 0, 50, CLR_DEFAULT, CLR_DEFAULT},
        {"blocks at 80, green", 0, 80, RGB(0, 160, 0), CLR_DEFAULT},
        {"empty", PBS_SMOOTH, 0, CLR_DEFAULT, CLR_DEFAULT},
        {"full", PBS_SMOOTH, 100, CLR_DEFAULT, CLR_DEFAULT},
    };
    int y = 10;
    for (const auto& c : cases)
    {
        // The bars stay on the parent together, 24 pixels high and 40 apart, so no case draws over
        // another.
        HWND bar = Child(PROGRESS_CLASSA, "", c.style, RECT{10, y, 410, y + 24});
        y += 40;
        // The message answers the colour it replaces. Each bar is new, so that is CLR_DEFAULT in
        // every row.
        EXPECT_EQ(SendMessageA(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(c.bar)),
                  static_cast<LRESULT>(CLR_DEFAULT))
            << c.name << ": the colour replaced";
        SendMessageA(bar, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(c.background));
        // The range is left at its initial 0 to 100, so a position is also a percentage.
        SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(c.pos), 0);
        Repaint(parent);
        COLORREF barColor = c.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : c.bar;
        COLORREF back = c.background == CLR_DEFAULT ? GetSysColor(COLOR_3DFACE) : c.background;
        RECT r = ClientOnScreen(bar);
        // A strip one pixel high at half the height, starting two pixels in from either end so
        // that an edge does not disturb the counts.
        RECT middle{r.left + 2, (r.top + r.bottom) / 2, r.right - 2, (r.top + r.bottom) / 2 + 1};
        int inner = middle.right - middle.left;
        int filled = Count(middle, barColor);
        int empty = Count(middle, back);
        // Blocks leave gaps of the background between them.
        int expected = c.pos * inner / 100;
        // With a client area 400 pixels wide, inner is 396 and position 25 should fill 99 pixels.
        // A smooth bar must come within 2 of that. A bar of blocks may be off by a sixth of the
        // width, here 66, because of the gaps and because it fills in whole blocks.
        int tolerance = (c.style & PBS_SMOOTH) ? 2 : inner / 6;
        EXPECT_NEAR(filled, expected, tolerance) << c.name;
        EXPECT_EQ(filled + empty, inner) << c.name << ": only the two colours inside";
        // The filled part starts at the left.
        if (c.pos > 0)
            EXPECT_EQ(At(middle.left, middle.top), barColor) << c.name;
        // Subtracting the part that should be empty anyway leaves the background found between the
        // blocks. At position 50 with inner at 396, that part is 198, so at least 201 background
        // pixels are needed.
        if (!(c.style & PBS_SMOOTH) && c.pos > 0)
            EXPECT_GT(empty - (inner - expected), 2) << c.name << ": gaps between the blocks";
    }
}

TEST_F(ControlDrawing, PushButtonsShowTheirTextTheDefaultFrameAndTheFocus)
{
    HWND plain = Child("Button", Korean("확인"), BS_PUSHBUTTON, RECT{10, 10, 110, 40}, 1);
    HWND byDefault = Child("Button", Korean("확인"), BS_DEFPUSHBUTTON, RECT{130, 10, 230, 40}, 2);
    Repaint(parent);
    RECT p = ClientOnScreen(plain);
    RECT d = ClientOnScreen(byDefault);
    EXPECT_EQ(At(p.left, p.top + 10), GetSysColor(COLOR_3DLIGHT)) << "a raised edge";
    EXPECT_EQ(At(d.left, d.top + 10), GetSysColor(COLOR_WINDOWFRAME)) << "the default frame";
    RECT label = p;
    // Six pixels off each side leaves the frame and the edges out, so that only the label is
    // counted.
    InflateRect(&label, -6, -6);
    EXPECT_GT(CountNear(label, GetSysColor(COLOR_BTNTEXT), 200), 20) << "the label's glyphs";

    // The focus: the frame, and a dotted rectangle three pixels inside the edge.
    RECT focusRow{p.left + 5, p.top + 4, p.right - 5, p.top + 5};
    // Glyphs of the label could cross this row in the same colour, so the dots are measured as an
    // increase over the count before the focus.
    int before = Count(focusRow, GetSysColor(COLOR_WINDOWTEXT));
    SetFocus(plain);
    Repaint(parent);
    EXPECT_EQ(At(p.left, p.top + 10), GetSysColor(COLOR_WINDOWFRAME));
    int after = Count(focusRow, GetSysColor(COLOR_WINDOWTEXT));
    // The row is 90 pixels wide for a 100-pixel button, so more than 30 new pixels are needed. A
    // dotted line that sets every second pixel gives about 45.
    EXPECT_GT(after, before + (focusRow.right - focusRow.left) / 3) << "the focus rectangle's dots";

    // Pressed: sunken, the shadow at its top left.
    SendMessageA(byDefault, BM_SETSTATE, TRUE, 0);
    // BM_SETSTATE changes only the pressed look and is no click. The state is read back first, so
    // that a wrong picture can be told from a wrong state.
    EXPECT_EQ(SendMessageA(byDefault, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    Repaint(parent);
    // This looks one pixel further in than before, because the outermost column of a default
    // button belongs to its frame.
    EXPECT_EQ(At(d.left + 1, d.top + 10), GetSysColor(COLOR_3DSHADOW));
}

TEST_F(ControlDrawing, CheckBoxesAndRadioButtonsShowTheirMark)
{
    struct
    {
        const char* name;
        DWORD style;
    } cases[] = {{"check box", BS_AUTOCHECKBOX}, {"radio button", BS_AUTORADIOBUTTON}};
    int y = 10;
    for (const auto& c : cases)
    {
        HWND h = Child("Button", "Option", c.style, RECT{10, y, 200, y + 20});
        y += 30;
        Repaint(parent);
        RECT r = ClientOnScreen(h);
        // Seven by eight pixels inside the box or circle, so more than 28 of the 56 must be white
        // before the control is checked.
        RECT box{r.left + 3, r.top + 6, r.left + 10, r.top + 14};
        // Part of the outline may already have the text colour, so the mark is judged by how much
        // the count grows: at least 7 pixels more once checked.
        int markBefore = Count(box, GetSysColor(COLOR_BTNTEXT));
        EXPECT_GT(Count(box, GetSysColor(COLOR_WINDOW)), Area(box) / 2) << c.name << ": white";
        SendMessageA(h, BM_SETCHECK, BST_CHECKED, 0);
        Repaint(parent);
        EXPECT_GT(Count(box, GetSysColor(COLOR_BTNTEXT)), markBefore + 6) << c.name << ": mark";
        // The label is looked for from 17 pixels in, to the right of the box, so that neither the
        // outline nor the mark counts as its ink.
        RECT text{r.left + 17, r.top, r.right, r.bottom};
        EXPECT_GT(CountNear(text, GetSysColor(COLOR_BTNTEXT), 200), 20) << c.name << ": label";
    }
}

TEST_F(ControlDrawing, StaticTextIsPlacedByItsStyleAndGroupBoxesFrameTheirArea)
{
    struct
    {
        const char* name;
        DWORD style;
        int third; // where the ink is: 0 left, 1 middle, 2 right
    } cases[] = {{"left", SS_LEFT, 0}, {"centre", SS_CENTER, 1}, {"right", SS_RIGHT, 2}};
    int y = 10;
    for (const auto& c : cases)
    {
        HWND h = Child("Static", "Text", c.style, RECT{10, y, 310, y + 20});
        y += 30;
        Repaint(parent);
        RECT r = ClientOnScreen(h);
        // The control is 300 pixels wide and is looked at in three parts of 100. The text is short
        // enough to stay within one, so ink must be found in the expected part and in neither of
        // the others.
        for (int third = 0; third < 3; ++third)
        {
            RECT part{r.left + third * 100, r.top, r.left + (third + 1) * 100, r.bottom};
            int ink = CountNear(part, GetSysColor(COLOR_WINDOWTEXT), 200);
            EXPECT_EQ(ink > 0, third == c.third) << c.name << " third " << third;
        }
        EXPECT_GT(Count(r, GetSysColor(COLOR_3DFACE)), Area(r) / 2)
            << c.name << ": on the background the parent gives";
    }
    HWND group = Child("Button", "Group", BS_GROUPBOX, RECT{10, 120, 310, 220});
    Repaint(parent);
    RECT g = ClientOnScreen(group);
    // The etched frame: shadow then highlight, on the left side and the bottom.
    EXPECT_EQ(At(g.left, g.top + 50), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(At(g.left + 1, g.top + 50), GetSysColor(COLOR_3DHIGHLIGHT));
    // Bottom is exclusive, so this is the last row but one, the shadow line of the etched pair.
    EXPECT_EQ(At(g.left + 150, g.bottom - 2), GetSysColor(COLOR_3DSHADOW));
    // The title interrupts the frame near the left of its top line, so the ink is looked for in
    // the first 16 rows there.
    RECT title{g.left + 6, g.top, g.left + 60, g.top + 16};
    EXPECT_GT(CountNear(title, GetSysColor(COLOR_WINDOWTEXT), 200), 10) << "the group's text";
}

TEST_F(ControlDrawing, AnEditShowsItsTextAndTheCaretWhileFocused)
{
    // The style has no border, so the client rectangle is the whole control.
    HWND edit = Child("Edit", "abc", 0, RECT{10, 10, 210, 34});
    Repaint(parent);
    RECT r = ClientOnScreen(edit);
    EXPECT_EQ(At(r.right - 5, r.top + 5), GetSysColor(COLOR_WINDOW)) << "the window colour";
    RECT text{r.left, r.top, r.left + 40, r.bottom};
    EXPECT_GT(CountNear(text, GetSysColor(COLOR_WINDOWTEXT), 200), 20);
    // The caret: a column of the text colour after the text, only with the focus.
    RECT after{r.left + 15, r.top + 8, r.left + 60, r.top + 9};
    // Counts the columns that have the text colour, without a gap, from six pixels below the top
    // to six above the bottom: 12 rows in an edit 24 high. Only the left and right of the
    // rectangle above are used, as the limits of the search.
    auto caretColumns = [&] {
        int columns = 0;
        for (int x = after.left; x < after.right; ++x)
        {
            bool full = true;
            for (int yy = r.top + 6; yy < r.bottom - 6; ++yy)
                full = full && At(x, yy) == GetSysColor(COLOR_WINDOWTEXT);
            columns += full ? 1 : 0;
        }
        return columns;
    };
    // No column may qualify before the focus is set. This shows that no stem of a glyph is taken
    // for the caret, so the one found afterwards is the caret.
    EXPECT_EQ(caretColumns(), 0);
    SetFocus(edit);
    Repaint(parent);
    // Exactly one column means a caret one pixel wide, drawn once.
    EXPECT_EQ(caretColumns(), 1);
}

// Looks at the screen while the desktop is asked: the message box's or menu's window is up.
class LookingDesktop : public platform::ScriptedDesktop
{
public:
    explicit LookingDesktop(std::function<void()> look) : m_look(std::move(look)) {}
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override
    {
        // The look has to come before the scripted answer, because the window is gone once the
        // call has been answered.
        m_look();
        return ScriptedDesktop::MessageBox(owner, text, caption, type);
    }
    UINT TrackPopupMenu(const platform::MenuRequest& request) override
    {
        // The request is stored before the look runs, so that the callback can already compare it
        // with what is on the screen.
        m_request = request;
        m_look();
        return ScriptedDesktop::TrackPopupMenu(request);
    }
    // Holds the last menu request and is public so that a test's callback can read it.
    platform::MenuRequest m_request;

private:
    std::function<void()> m_look;
};

struct ShownButton
{
    std::string text;
    int id;
    bool isDefault;
    // In screen coordinates, as GetWindowRect gives them, so it can be used directly to read
    // pixels.
    RECT rect;
};

// Collects the push buttons among the direct children of a box, passing over its text and icon.
// The children come in z-order, so they are sorted by their left edge to match the order in which
// a user reads them.
std::vector<ShownButton> ButtonsOf(HWND box)
{
    std::vector<ShownButton> buttons;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    {
        char cls[32];
        GetClassNameA(c, cls, sizeof cls);
        if (std::string(cls) != "Button")
            continue;
        char text[64];
        GetWindowTextA(c, text, sizeof text);
        RECT r;
        GetWindowRect(c, &r);
        // The low four bits of the style hold the kind of button. They have to be masked out
        // before comparing, since the other style bits are set as well.
        DWORD style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
        buttons.push_back({text, GetDlgCtrlID(c), (style & 0x0F) == BS_DEFPUSHBUTTON, r});
    }
    std::sort(buttons.begin(), buttons.end(),
              [](const ShownButton& a, const ShownButton& b) { return a.rect.left < b.rect.left; });
    return buttons;
}

TEST_F(WindowDrawing, AMessageBoxShowsItsTextIconAndButtonsWhileItIsAsked)
{
    // The default index counts from 0, so MB_DEFBUTTON2 gives 1. MB_DEFBUTTON4 on a box with three
    // buttons names one that is not there, and the first button is the default instead.
    struct
    {
        UINT type;
        std::vector<std::string> buttons;
        size_t defaultIndex;
    } cases[] = {
        {MB_OK | MB_ICONINFORMATION, {"OK"}, 0},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, {"Yes", "No", "Cancel"}, 1},
        {MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_DEFBUTTON3, {"Abort", "Retry", "Ignore"}, 2},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON4, {"Cancel", "Try Again", "Continue"}, 0},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, {"Retry", "Cancel"}, 0},
    };
    HWND owner = Make(WS_OVERLAPPEDWINDOW, 0, "Owner", RECT{0, 0, 640, 480});
    std::string text = Korean("문서 인쇄를 취소하였습니다.");
    for (const auto& c : cases)
    {
        // Without this flag, a message box that never asked the desktop would pass with none of
        // the checks below having run.
        bool looked = false;
        // The callback runs inside MessageBoxA, while the box is on the screen. A failing ASSERT
        // in it leaves only the callback; the box is still answered and the loop goes on.
        LookingDesktop desktop([&] {
            looked = true;
            HWND box = FindWindowA("#32770", "Quillaret");
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(IsWindowVisible(box));
            EXPECT_EQ(GetActiveWindow(), owner) << "the owner keeps the activation";
            std::vector<ShownButton> shown = ButtonsOf(box);
            // The counts must agree before the loop, which uses the same index into both lists.
            ASSERT_EQ(shown.size(), c.buttons.size()) << c.type;
            for (size_t i = 0; i < shown.size(); ++i)
            {
                EXPECT_EQ(shown[i].text, c.buttons[i]) << c.type;
                EXPECT_EQ(shown[i].isDefault, i == c.defaultIndex) << c.type << " " << i;
                RECT label = shown[i].rect;
                InflateRect(&label, -4, -4);
                EXPECT_GT(CountNear(label, GetSysColor(COLOR_BTNTEXT), 200), 5)
                    << c.type << ": the label of " << shown[i].text;
            }
            // Only the box is painted on the cleared screen, so the counts that follow cannot be
            // met by the owner behind it.
            raster->Clear(kUndrawn);
            Repaint(box);
            RECT w = WindowOnScreen(box);
            RECT client = ClientOnScreen(box);
            EXPECT_EQ(Count(w, kUndrawn), 0) << c.type << ": every pixel of the box drawn";
            // The caption in the active colour, the text's glyphs above the buttons.
            EXPECT_GT(Count(RECT{w.left + 3, w.top + 4, w.right - 3, w.top + 5},
                            GetSysColor(COLOR_ACTIVECAPTION)),
                      (w.right - w.left) / 2);
            // The text is looked for to the right of the icon's place and ends four pixels above
            // the first button. Both rectangles are in screen coordinates, so their edges can be
            // mixed.
            RECT textArea{client.left + 40, client.top + 5, client.right, shown[0].rect.top - 4};
            EXPECT_GT(CountNear(textArea, GetSysColor(COLOR_WINDOWTEXT), 200), 100) << c.type;
            // The icon at the top left, in its colours.
            RECT icon{client.left + 12, client.top + 12, client.left + 44, client.top + 44};
            bool hasIcon = (c.type & MB_ICONMASK) != 0;
            // The square is 32 by 32. With an icon, fewer than 768 of its 1024 pixels may keep the
            // face colour; without one, at least that many must.
            EXPECT_EQ(Count(icon, GetSysColor(COLOR_3DFACE)) < Area(icon) * 3 / 4, hasIcon)
                << c.type;
        });
        platform::SetDesktop(&desktop);
        MessageBoxA(owner, text.c_str(), "Quillaret", c.type);
        // The desktop is a local object, so it has to be taken out again before it goes out of
        // scope at the end of this pass.
        platform::SetDesktop(nullptr);
        EXPECT_TRUE(looked);
        EXPECT_EQ(FindWindowA("#32770", "Quillaret"), nullptr) << "gone once answered";
    }
}

TEST_F(WindowDrawing, ALongMessageIsWrappedWithinFiveEighthsOfTheScreen)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += Korean("문서를 출력하고 있습니다 ");
    // The rectangle starts out empty. If the callback never runs or finds no long text, the height
    // stays 0 and the last check fails, although the width check would pass.
    RECT staticRect{};
    LookingDesktop desktop([&] {
        HWND box = FindWindowA("#32770", "Wrap");
        ASSERT_NE(box, nullptr);
        // The message is recognised by its length: the button's caption is far below 100
        // characters and the text far above.
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (GetWindowTextLengthA(c) > 100)
                GetWindowRect(c, &staticRect);
    });
    platform::SetDesktop(&desktop);
    MessageBoxA(nullptr, text.c_str(), "Wrap", MB_OK);
    platform::SetDesktop(nullptr);
    // The width limit grows with the screen: one 1024 pixels wide allows 640, plus one for
    // rounding.
    EXPECT_LE(staticRect.right - staticRect.left, GetSystemMetrics(SM_CXSCREEN) * 5 / 8 + 1);
    EXPECT_GT(staticRect.bottom - staticRect.top, 40) << "several lines";
}

TEST_F(WindowDrawing, APopupMenuShowsItsItemsAndTheHighlightedOne)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW, 0, "Owner", RECT{0, 0, 640, 480});
    // The lit row is an index into the rows on the screen, separator included, so command 4 is row
    // 3. With nothing marked, the greyed first item is passed over and row 1 is lit.
    struct
    {
        const char* name;
        UINT hilite; // the item marked MF_HILITE, 0 for none
        size_t lit;  // the row expected in the highlight colour
    } cases[] = {{"the first one that can be chosen", 0, 1}, {"the one marked", 4, 3}};
    for (const auto& c : cases)
    {
        // The menu is built anew for each case, so an item highlighted in one cannot show up in
        // the next.
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING | MF_GRAYED, 1, Korean("잘라내기\tCtrl+X").c_str());
        AppendMenuA(menu, MF_STRING, 2, Korean("복사").c_str());
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING | MF_CHECKED, 4, Korean("읽기 전용").c_str());
        if (c.hilite)
            EXPECT_TRUE(HiliteMenuItem(owner, menu, c.hilite, MF_BYCOMMAND | MF_HILITE));
        std::vector<RECT> rows;
        // The callback needs the desktop that is itself built from the callback. The pointer is
        // set after construction and before the menu opens, which is the first time it is read.
        LookingDesktop* self = nullptr;
        LookingDesktop desktop([&] {
            HWND window = FindWindowA("#32768", nullptr);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(self->m_request.window, window) << "the request names the menu's window";
            raster->Clear(kUndrawn);
            Repaint(window);
            RECT w = WindowOnScreen(window);
            EXPECT_EQ(Count(w, kUndrawn), 0) << c.name;
            EXPECT_EQ(w.left, 100);
            EXPECT_EQ(w.top, 120);
            // Rows: two items, the separator, an item; inside a 3-pixel edge.
            int y = w.top + 3;
            int item = GetSystemMetrics(SM_CYMENU);
            // The 9 is the height of the separator. The walk adds up the heights from the top
            // edge, so the check after it also proves the total: three items, 9 and the two
            // 3-pixel edges must give the window's height exactly.
            for (int h : {item, item, 9, item})
            {
                rows.push_back(RECT{w.left + 3, y, w.right - 3, y + h});
                y += h;
            }
            EXPECT_EQ(y + 3, w.bottom);
            for (size_t i = 0; i < rows.size(); ++i)
            {
                int lit = Count(rows[i], GetSysColor(COLOR_HIGHLIGHT));
                // The check runs over all rows, so it fails as well when a second row is
                // highlighted.
                EXPECT_EQ(lit > Area(rows[i]) / 2, i == c.lit) << c.name << " row " << i;
            }
            // A narrower distance than elsewhere keeps grey text and normal menu text apart, which
            // the next check depends on.
            EXPECT_GT(CountNear(rows[0], GetSysColor(COLOR_GRAYTEXT), 60), 20) << "greyed";
            EXPECT_EQ(CountNear(rows[0], GetSysColor(COLOR_MENUTEXT), 60), 0);
            EXPECT_GT(Count(rows[2], GetSysColor(COLOR_3DSHADOW)), 20) << "the separator";
            // In the second case the checked item is also the highlighted one, so its mark has to
            // change colour along with its text.
            COLORREF markColor = c.lit == 3 ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                            : GetSysColor(COLOR_MENUTEXT);
            RECT check{rows[3].left, rows[3].top, rows[3].left + 20, rows[3].bottom};
            EXPECT_GT(Count(check, markColor), 10) << c.name << ": the check mark";
            // The part of the item's text after the tab is set at the right of the row, away from
            // the label.
            RECT accel{rows[0].right - 80, rows[0].top, rows[0].right - 16, rows[0].bottom};
            EXPECT_GT(CountNear(accel, GetSysColor(COLOR_GRAYTEXT), 60), 10) << "Ctrl+X";
        });
        self = &desktop;
        platform::SetDesktop(&desktop);
        TrackPopupMenu(menu, TPM_RETURNCMD, 100, 120, 0, owner, nullptr);
        platform::SetDesktop(nullptr);
        // The rows are filled in only by the callback, so four of them prove that it ran.
        EXPECT_EQ(rows.size(), 4u) << c.name << ": the desktop saw the menu";
        EXPECT_EQ(FindWindowA("#32768", nullptr), nullptr) << "gone once answered";
        DestroyMenu(menu);
    }
}
TEST_F(WindowDrawing, AMenuIsPlacedByItsAlignmentAndKeptOnTheScreen)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW, 0, "Owner", RECT{0, 0, 640, 480});
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 1, "Open");
    AppendMenuA(menu, MF_STRING, 2, "Close");
    // The positions and results beyond the screen are computed from its real size, so the test
    // holds for any resolution.
    int cx = GetSystemMetrics(SM_CXSCREEN);
    int cy = GetSystemMetrics(SM_CYSCREEN);
    // In the last two rows the requested place is off the screen and the menu is moved back to its
    // edge. The right-aligned menu at -50, -50 would lie wholly outside, so it is its left and top
    // that are expected, at 0, 0.
    struct
    {
        const char* name;
        UINT flags;
        POINT at;
        // Which corner of the menu is expected where: the left/top or the right/bottom edge.
        bool byRight;
        bool byBottom;
        POINT expected;
    } cases[] = {
        {"top left at the point", TPM_LEFTALIGN | TPM_TOPALIGN, {200, 150}, false, false, {200, 150}},
        {"bottom right at the point", TPM_RIGHTALIGN | TPM_BOTTOMALIGN, {300, 300}, true, true,
         {300, 300}},
        {"past the screen's corner", 0, {cx + 500, cy + 500}, true, true, {cx, cy}},
        {"before the screen's origin", TPM_RIGHTALIGN, {-50, -50}, false, false, {0, 0}},
    };
    for (const auto& c : cases)
    {
        // Reset for every case, so a menu that is never shown leaves an empty rectangle, and the
        // width check at the end fails instead of passing on the previous result.
        RECT shown{};
        LookingDesktop desktop([&] {
            HWND window = FindWindowA("#32768", nullptr);
            ASSERT_NE(window, nullptr);
            GetWindowRect(window, &shown);
        });
        platform::SetDesktop(&desktop);
        TrackPopupMenu(menu, TPM_RETURNCMD | c.flags, c.at.x, c.at.y, 0, owner, nullptr);
        platform::SetDesktop(nullptr);
        // Only the edge that the case fixes is compared. The opposite one depends on the size of
        // the menu, which the test does not assume.
        EXPECT_EQ(c.byRight ? shown.right : shown.left, c.expected.x) << c.name;
        EXPECT_EQ(c.byBottom ? shown.bottom : shown.top, c.expected.y) << c.name;
        EXPECT_GT(shown.right - shown.left, 40) << c.name;
    }
    // One menu serves all the cases, since showing it does not use it up, and it is destroyed once
    // after the loop.
    DestroyMenu(menu);
}
} // namespace
