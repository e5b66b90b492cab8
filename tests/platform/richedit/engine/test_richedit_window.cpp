// The "RichEdit50W" window through the window system: class registration by loading
// MSFTEDIT.DLL, typing and clicks through the real message path, notifications to the parent,
// the clipboard, the cursor and painting on the headless device.
#include "platform/richedit/RichEditWindow.h"
#include "platform/richedit/richedit.h"
#include "platform/user/Desktop.h"
#include "platform/user/HeadlessDevice.h"
#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/libloader.h"
#include "platform/win/winmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The wParam of each WM_COMMAND that reaches ParentProc, in order of arrival. The window procedure
// is a free function with no access to the fixture, so the list is shared at namespace level and
// SetUp empties it, which keeps one test's notifications out of the next.
std::vector<WPARAM> g_commands;

// Window procedure of the test parent: it records WM_COMMAND and still passes everything on to the
// default handling.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_commands.push_back(wParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Gives each test a fresh parent with one 200 by 100 multiline control in it. The tests drive the
// control with messages, then look at its text, its selection, the commands the parent recorded or
// the text draws the headless device journaled.
class RichEditWindow : public ::testing::Test
{
protected:
    // The order matters: loading the module registers the control's class, and the parent's class
    // and window must exist before a child can be created in it. A fatal assertion here skips the
    // test body, but TearDown still runs.
    void SetUp() override
    {
        g_commands.clear();
        module = LoadLibraryA("MSFTEDIT.DLL");
        ASSERT_NE(module, nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "RichEditTestParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "RichEditTestParent", "parent", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                                 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        // For a child window the menu argument is its control id. The 7 comes back in the low word
        // of the WM_COMMAND notifications.
        edit = CreateWindowExA(0, MSFTEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                               200, 100, parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    // Undoes SetUp backwards. Destroying the parent destroys the child too. A class can't be
    // unregistered while a window of it exists, and the module goes last because it supplied the
    // control's class. The null checks cover a SetUp that stopped early.
    void TearDown() override
    {
        if (parent)
            DestroyWindow(parent);
        UnregisterClassA("RichEditTestParent", nullptr);
        if (module)
            FreeLibrary(module);
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageA(edit, message, wParam, lParam);
    }
    // Paints the whole window again; answers what it drew.
    std::vector<platform::TextDraw> Repaint()
    {
        // Cleared first, so that the journal holds only the paint forced here. UpdateWindow has
        // WM_PAINT handled before it returns, so the draws can be read right after it.
        platform::Headless().ClearJournal();
        InvalidateRect(edit, nullptr, TRUE);
        UpdateWindow(edit);
        return platform::DrawnTexts(edit);
    }
    // Keeps one entry per draw, in drawing order, so a comparison checks how a line was split into
    // pieces as well as its characters.
    static std::vector<std::u16string> TextsOf(const std::vector<platform::TextDraw>& drawn)
    {
        std::vector<std::u16string> texts;
        for (const auto& draw : drawn)
            texts.push_back(draw.text);
        return texts;
    }
    // Sets the effects of mask (and the colour) of [from, to), selecting it.
    void SetFormat(LONG from, LONG to, DWORD mask, DWORD effects, COLORREF color = 0)
    {
        // The format goes to the selection, so the range has to be selected first. It stays
        // selected afterwards; a test that cares about the selection sets its own after the last
        // call.
        Send(EM_SETSEL, from, to);
        CHARFORMATA cf{};
        cf.cbSize = sizeof cf;
        // Only attributes named in the mask change. An effect bit outside it is ignored, and the
        // colour counts only with CFM_COLOR, so its default of 0 doesn't turn text black.
        cf.dwMask = mask;
        cf.dwEffects = effects;
        cf.crTextColor = color;
        Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    }
    // The control's text as ANSI bytes, which is why tests with Hangul compare against Utf8ToAnsi.
    // The buffer includes room for the terminator, so at most 511 bytes come back and longer text
    // is cut.
    std::string Text()
    {
        char buffer[512] = {};
        const LRESULT n = Send(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
        return std::string(buffer, static_cast<size_t>(n));
    }

    platform::ScopedTestRoot root;
    HMODULE module = nullptr;
    HWND parent = nullptr;
    HWND edit = nullptr;
};
} // namespace

TEST_F(RichEditWindow, LoadingTheModuleRegistersTheClass)
{
    WNDCLASSA wc{};
    EXPECT_TRUE(GetClassInfoA(nullptr, MSFTEDIT_CLASS, &wc));
    // The class is already registered at this point, so this checks that asking again still
    // reports success.
    EXPECT_TRUE(richedit::RegisterRichEditClass());
}

TEST_F(RichEditWindow, TypingThroughTheMessagePathNotifiesTheParent)
{
    // A rich edit control sends EN_CHANGE only once its event mask asks for it.
    Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
    // Injected text and keys go through the focus window, so the control must have the focus
    // first.
    SetFocus(edit);
    ASSERT_TRUE(platform::InjectText("ab"));
    ASSERT_TRUE(platform::InjectText(platform::Utf8ToAnsi("한")));
    ASSERT_TRUE(platform::InjectText(platform::Utf8ToAnsi("글"), platform::TextEncoding::Utf16));
    EXPECT_EQ(Text(), "ab" + platform::Utf8ToAnsi("한글"));
    // Return adds a line break and Backspace removes it again. Left then steps before the last
    // syllable and Delete takes it out, leaving "ab" and the first syllable.
    ASSERT_TRUE(platform::InjectKey(VK_RETURN));
    ASSERT_TRUE(platform::InjectKey(VK_BACK));
    ASSERT_TRUE(platform::InjectKey(VK_LEFT));
    ASSERT_TRUE(platform::InjectKey(VK_DELETE));
    EXPECT_EQ(Text(), "ab" + platform::Utf8ToAnsi("한"));
    // The control id is in the low word and the notification code in the high word. The check is a
    // lower bound, so it doesn't depend on how many notifications one injected string causes.
    const WPARAM change = MAKEWPARAM(7, EN_CHANGE);
    EXPECT_GE(std::count(g_commands.begin(), g_commands.end(), change), 5);
}

TEST_F(RichEditWindow, ClickTakesTheFocusAndPlacesTheCaret)
{
    SetWindowTextA(edit, "hello");
    SetFocus(parent);
    // One pixel from the left edge is inside the first half of "h", so the caret lands before it,
    // at 0.
    ASSERT_TRUE(platform::InjectClick(edit, POINT{1, 2}));
    EXPECT_EQ(GetFocus(), edit);
    // Starts at values no selection has, so a message that fills in nothing can't pass for a caret
    // at 0.
    CHARRANGE sel{-5, -5};
    Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    EXPECT_EQ(sel.cpMin, 0);
    EXPECT_EQ(sel.cpMax, 0);
    // The low word says the pointer is over the client area, the high word which mouse message led
    // to the question.
    Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(edit), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));
}

TEST_F(RichEditWindow, ReadOnlyStyleAndClipboardFormats)
{
    SetWindowTextA(edit, "copy me");
    Send(EM_SETREADONLY, TRUE);
    EXPECT_TRUE(GetWindowLongA(edit, GWL_STYLE) & ES_READONLY);
    Send(EM_SETSEL, 0, 4);
    Send(WM_CUT); // read-only: copies, removes nothing
    EXPECT_EQ(Text(), "copy me");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatA("Rich Text Format")));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    // The handle still belongs to the clipboard: it is locked to be read and unlocked, but not
    // freed.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(data))), "copy");
    GlobalUnlock(static_cast<HGLOBAL>(data));
    // Closed before the paste below, because the control has to open the clipboard itself.
    CloseClipboard();
    Send(EM_SETREADONLY, FALSE);
    // An empty selection at the end of the seven characters, so the paste appends instead of
    // replacing the "copy" that was still selected.
    Send(EM_SETSEL, 7, 7);
    EXPECT_TRUE(Send(EM_CANPASTE, 0));
    Send(WM_PASTE);
    EXPECT_EQ(Text(), "copy mecopy");
}

TEST_F(RichEditWindow, PaintDrawsTheVisibleLines)
{
    SetWindowTextA(edit, "first\nsecond");
    EXPECT_EQ(TextsOf(Repaint()), (std::vector<std::u16string>{u"first", u"second"}));
    // With the focus the selection is drawn on its own, on the highlight colour.
    SetFocus(edit);
    // Characters 1 and 2 of "first", which splits that line into "f", "ir" and "st".
    Send(EM_SETSEL, 1, 3);
    const std::vector<platform::TextDraw> drawn = Repaint();
    // Stays false if no piece reads "ir", so a missing piece fails as well as a wrong colour.
    bool highlighted = false;
    for (const auto& draw : drawn)
        if (draw.text == u"ir")
            highlighted = draw.opaque && draw.background == GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(TextsOf(drawn), (std::vector<std::u16string>{u"f", u"ir", u"st", u"second"}));
    EXPECT_TRUE(highlighted);
}

// Each piece of a line is drawn in the font and colours of its own run and selection, whatever
// the piece before it was drawn in.
TEST_F(RichEditWindow, EachPieceIsDrawnInItsOwnFontAndColours)
{
    SetWindowTextA(edit, "aabbcc\ndd ee");
    const COLORREF red = RGB(200, 0, 0);
    // The line break counts as one position: "bb" is 2 to 4, the break is 6 and "dd" is 7 to 9.
    SetFormat(2, 4, CFM_BOLD | CFM_COLOR, CFE_BOLD, red);
    SetFormat(7, 9, CFM_LINK, CFE_LINK);
    SetFocus(edit);
    // Takes the second "b" and the first "c", so the selection crosses the edge between the bold
    // red run and the plain one.
    Send(EM_SETSEL, 3, 5);

    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    const COLORREF selected = GetSysColor(COLOR_HIGHLIGHTTEXT);
    const COLORREF link = GetSysColor(COLOR_HOTLIGHT);
    // What one draw should look like. The selection replaces a run's text colour but keeps its
    // weight: the selected "b" is still bold, though no longer red. The blank before "ee" shares
    // its format and is drawn with it.
    struct Piece
    {
        std::u16string text;
        LONG weight;
        bool underline;
        COLORREF color;
        bool opaque;
    } expected[] = {
        {u"aa", FW_NORMAL, false, text, false},   {u"b", FW_BOLD, false, red, false},
        {u"b", FW_BOLD, false, selected, true},   {u"c", FW_NORMAL, false, selected, true},
        {u"c", FW_NORMAL, false, text, false},    {u"dd", FW_NORMAL, true, link, false},
        {u" ee", FW_NORMAL, false, text, false},
    };
    const std::vector<platform::TextDraw> drawn = Repaint();
    // Fatal, since the loop indexes both lists by the same number.
    ASSERT_EQ(drawn.size(), std::size(expected));
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].text, expected[i].text);
        EXPECT_EQ(drawn[i].font.lfWeight, expected[i].weight);
        EXPECT_EQ(drawn[i].font.lfUnderline != 0, expected[i].underline);
        EXPECT_EQ(drawn[i].color, expected[i].color);
        EXPECT_EQ(drawn[i].opaque, expected[i].opaque);
        if (expected[i].opaque)
        {
            EXPECT_EQ(drawn[i].background, GetSysColor(COLOR_HIGHLIGHT));
        }
    }
}

// A blank between runs of other formats takes its room and draws nothing; underlined, struck
// out or selected it is drawn.
TEST_F(RichEditWindow, BlanksOnTheirOwnAreDrawnOnlyWhereTheyShow)
{
    // The blank at position 3 lies between bold "one" and italic "two", so it can't join either.
    // The two blanks before "three" share its format and are drawn with it in all four cases.
    struct Case
    {
        const char* name;
        DWORD mask;      // of the blank between "one" and "two"
        DWORD effects;
        bool select;     // the blank selected
        std::vector<std::u16string> drawn;
    } cases[] = {
        {"plain", 0, 0, false, {u"one", u"two", u"  three"}},
        {"underlined", CFM_UNDERLINE, CFE_UNDERLINE, false, {u"one", u" ", u"two", u"  three"}},
        {"struck out", CFM_STRIKEOUT, CFE_STRIKEOUT, false, {u"one", u" ", u"two", u"  three"}},
        {"selected", 0, 0, true, {u"one", u" ", u"two", u"  three"}},
    };
    SetFocus(edit);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetWindowTextA(edit, "one two  three");
        SetFormat(0, 3, CFM_BOLD, CFE_BOLD);
        SetFormat(4, 7, CFM_ITALIC, CFE_ITALIC);
        if (c.mask)
            SetFormat(3, 4, c.mask, c.effects);
        // Comes after the formatting because SetFormat leaves its own range selected. The
        // unselected cases get an empty selection at 0.
        Send(EM_SETSEL, c.select ? 3 : 0, c.select ? 4 : 0);
        const std::vector<platform::TextDraw> all = Repaint();
        EXPECT_EQ(TextsOf(all), c.drawn);
        // What follows the blank stands where it stood, as far from "one" as the caret says.
        ASSERT_EQ(all.size(), c.drawn.size());
        POINT one{}, two{};
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&one), 0);
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&two), 4);
        // "two" is second from the end whether or not the blank was drawn. Its distance from "one"
        // must match the caret positions of characters 4 and 0, so a skipped blank still moves the
        // pen.
        EXPECT_EQ(all[all.size() - 2].x - all[0].x, two.x - one.x);
    }
}

TEST_F(RichEditWindow, SetFontBecomesTheDefaultFormat)
{
    SetWindowTextA(edit, "text");
    LOGFONTA lf{};
    // A negative height is the character height in pixels. At 96 pixels to the inch, 16 * 1440 /
    // 96 gives the 240 twips expected below.
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    std::strcpy(lf.lfFaceName, "Courier");
    HFONT font = CreateFontIndirectA(&lf);
    Send(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(Send(WM_GETFONT)), font);
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    Send(EM_SETSEL, 0, 4);
    Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_STREQ(cf.szFaceName, "Courier");
    EXPECT_EQ(cf.yHeight, 240);
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    // The control goes before the font, since WM_SETFONT leaves the font with the caller and it
    // must outlive its use. TearDown destroys only the parent, so the cleared handle isn't used
    // again.
    DestroyWindow(edit);
    edit = nullptr;
    DeleteObject(font);
}

TEST_F(RichEditWindow, LinesWrapAtTheWindowWidthWithTheDeviceMetrics)
{
    // The default font is 10 points: 13 pixels high, 6 pixels a narrow character, so a
    // 200-pixel window holds 33 of them.
    std::string text;
    // Fifty characters. Six words take 30, and the seventh would need 34, or 204 pixels, so it
    // moves to the second line. At 400 pixels 66 characters fit and one line is enough.
    for (int i = 0; i < 10; ++i)
        text += "word ";
    SetWindowTextA(edit, text.c_str());
    EXPECT_EQ(Send(EM_GETLINECOUNT), 2);
    MoveWindow(edit, 0, 0, 400, 100, TRUE);
    EXPECT_EQ(Send(EM_GETLINECOUNT), 1);
}

namespace
{
// The headless model at another resolution, as a screen of larger type would be.
class HeadlessAt : public platform::HeadlessDevice
{
public:
    explicit HeadlessAt(int dpi) : m_dpi(dpi) {}
    // Only the two resolution queries are answered differently; the rest of the model stays as it
    // is.
    int Caps(int index) override
    {
        return index == LOGPIXELSX || index == LOGPIXELSY ? m_dpi : HeadlessDevice::Caps(index);
    }

private:
    int m_dpi;
};
} // namespace

TEST_F(RichEditWindow, PaintDrawsOnlyTheLinesInViewAtTheWidthsMeasured)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + " of words\r\n";
    SetWindowTextA(edit, text.c_str());
    for (LONG scrolled : {0, 1500})
    {
        SCOPED_TRACE(scrolled);
        // EM_LINESCROLL moves by a number of lines, not to a line, so the target is turned into a
        // distance from the first visible one.
        Send(EM_LINESCROLL, 0, scrolled - static_cast<LONG>(Send(EM_GETFIRSTVISIBLELINE)));
        platform::Headless().ClearJournal();
        InvalidateRect(edit, nullptr, TRUE);
        UpdateWindow(edit);
        const std::vector<platform::TextDraw> drawn = platform::DrawnTexts(edit);
        // The 100-pixel window shows the lines that reach into it, the last one in part.
        POINT first{}, second{};
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&first), Send(EM_LINEINDEX, scrolled));
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&second), Send(EM_LINEINDEX, scrolled + 1));
        const int height = second.y - first.y;
        ASSERT_GT(height, 0);
        ASSERT_EQ(drawn.size(), static_cast<size_t>((100 + height - 1) / height));
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            const LONG line = scrolled + static_cast<LONG>(i);
            EXPECT_EQ(drawn[i].text, platform::ToUtf16("line " + std::to_string(line) + " of words"));
            // Each unit at the advance the layout measured: the caret's positions.
            const LONG start = static_cast<LONG>(Send(EM_LINEINDEX, line));
            ASSERT_EQ(drawn[i].dx.size(), drawn[i].text.size());
            POINT left{}, right{};
            Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&left), start);
            Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&right), start + 4);
            // The first four advances cover "line", so their sum must be the distance between the
            // caret before the "l" and the one after the "e".
            EXPECT_EQ(drawn[i].dx[0] + drawn[i].dx[1] + drawn[i].dx[2] + drawn[i].dx[3], right.x - left.x);
        }
    }
}

TEST_F(RichEditWindow, LengthsInTwipsFollowTheResolutionOfTheDevice)
{
    // A twip is 1/1440 inch, so pixels become twips by 1440 / dpi. Twenty pixels are 300 twips at
    // 96 dpi and 150 at 192. The tab stop is half an inch, and the 1440-twip line is one inch, as
    // many pixels as the dpi.
    struct Case
    {
        int dpi;
        LONG fontTwips; // WM_SETFONT of a 20-pixel font
        int tabStop;    // pixels of the first default tab stop
        int wrapAt;     // pixels of a 1440-twip target line
    } cases[] = {{96, 300, 48, 96}, {120, 240, 60, 120}, {192, 150, 96, 192}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dpi);
        // Set before the control is created and replaced only after the control and its font are
        // gone, so one resolution holds for the whole pass.
        platform::SetDevice(std::make_unique<HeadlessAt>(c.dpi));
        HWND window = CreateWindowExA(0, MSFTEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                                      400, 100, parent, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        LOGFONTA lf{};
        lf.lfHeight = -20;
        std::strcpy(lf.lfFaceName, "Arial");
        HFONT font = CreateFontIndirectA(&lf);
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        CHARFORMATA cf{};
        cf.cbSize = sizeof cf;
        SendMessageA(window, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
        EXPECT_EQ(cf.yHeight, c.fontTwips) << "20 pixels in twips";

        SetWindowTextA(window, "\tb");
        POINT after{};
        SendMessageA(window, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&after), 1);
        EXPECT_EQ(after.x, c.tabStop);

        // 10-pixel characters: a 1440-twip line holds a whole number of them.
        SetWindowTextA(window, std::string(40, 'x').c_str());
        SendMessageA(window, EM_SETTARGETDEVICE, 0, 1440);
        // The index of the second line's first character is the number that fitted on the first:
        // 96 / 10 gives 9, 120 gives 12 and 192 gives 19.
        EXPECT_EQ(SendMessageA(window, EM_LINEINDEX, 1, 0), c.wrapAt / 10);
        DestroyWindow(window);
        DeleteObject(font);
        platform::SetDevice(nullptr);
    }
}
