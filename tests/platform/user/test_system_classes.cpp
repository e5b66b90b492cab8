// The system classes a dialog or progress window is made of: the progress bar's range,
// position and step, a static's painted text, a button's BN_CLICKED, an edit's typing, and
// painting with erasing.
#include "tests/platform/user/MessageRecorder.h"

#include "platform/user/Desktop.h"
#include "platform/user/HeadlessDevice.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_user;

namespace
{
// Each test gets a visible 400 by 200 popup of the recorder's class as owner. The controls under
// test are its children, so the notifications they send to their parent can be read back from
// Log().
class SystemClasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder's class has to be registered before CreateWindowExA can name it.
        RegisterRecorder();
        ResetRecorder();
        owner = CreateWindowExA(0, RecorderClass(), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200,
                                nullptr, nullptr, nullptr, nullptr);
    }

    // The rectangle holds edges in the owner's client area, turned here into a size: {10, 10, 110,
    // 30} makes a control 100 wide and 20 high. For a child window the menu parameter carries the
    // control's id, which comes back in the low word of WM_COMMAND's wParam.
    HWND Control(const char* cls, const char* text, DWORD style, int id, RECT r)
    {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, owner,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    platform::ScopedTestRoot root;
    HWND owner = nullptr;
};

TEST_F(SystemClasses, ProgressBarRangePositionAndStep)
{
    HWND bar = Control(PROGRESS_CLASSA, "", PBS_SMOOTH, 12, {10, 10, 110, 30});
    ASSERT_TRUE(bar);
    struct Step
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
    };
    // The rows run in order on one bar, and each relies on the state the rows before it left. From
    // position 40, a step of 125 gives the 165 read next. From 1000, one more step leaves the bar
    // at 125 and not at 1125.
    const Step steps[] = {
        {PBM_SETRANGE32, 0, 1000, MAKELONG(0, 100)}, // answers the old range
        {PBM_SETSTEP, 125, 0, 10},                   // answers the old step
        {PBM_SETPOS, 40, 0, 0},                      // answers the old position
        {PBM_STEPIT, 0, 0, 40},
        {PBM_GETPOS, 0, 0, 165},
        {PBM_SETPOS, 5000, 0, 165}, // beyond the range: held at the upper bound
        {PBM_GETPOS, 0, 0, 1000},
        {PBM_STEPIT, 0, 0, 1000}, // past the end it starts again from the beginning
        {PBM_GETPOS, 0, 0, 125},
        {PBM_DELTAPOS, 10, 0, 125},
        {PBM_GETPOS, 0, 0, 135},
    };
    for (const Step& s : steps)
        EXPECT_EQ(SendMessageA(bar, s.message, s.wParam, s.lParam), s.answer)
            << std::hex << s.message;
}

TEST_F(SystemClasses, ProgressBarSixteenBitRangeIsUnsigned)
{
    // PBM_SETRANGE carries its bounds as unsigned 16-bit words (0 to 65535); PBM_GETRANGE
    // answers the low bound for TRUE and the high bound for FALSE, and fills a PBRANGE.
    HWND bar = Control(PROGRESS_CLASSA, "", 0, 12, {10, 10, 110, 30});
    ASSERT_TRUE(bar);
    // 40000 does not fit a signed 16-bit word, where it would read as -25536. The answer is the
    // range a new bar starts with, 0 to 100, packed into one long.
    EXPECT_EQ(SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(1000, 40000)), MAKELONG(0, 100));
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, TRUE, 0), 1000);
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 40000);
    // Both fields start at -1, a value neither bound has, so a message that fills in nothing is
    // noticed.
    int range[2] = {-1, -1};
    SendMessageA(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(range));
    EXPECT_EQ(range[0], 1000);
    EXPECT_EQ(range[1], 40000);
    SendMessageA(bar, PBM_SETPOS, 39000, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 39000) << "inside the range, not held at a bound";
    SendMessageA(bar, PBM_SETPOS, 10, 0);
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 1000) << "below the range: the low bound";
    // The answer of PBM_SETRANGE32 keeps only the low words of 32-bit bounds.
    EXPECT_EQ(LOWORD(SendMessageA(bar, PBM_SETRANGE32, 0, 70000)), 1000);
    // The high word of the answer is the old upper bound: 70000 & 0xFFFF is 4464.
    EXPECT_EQ(HIWORD(SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100))),
              static_cast<WORD>(70000 & 0xFFFF));
}

TEST_F(SystemClasses, StaticPaintsItsTextWithItsFont)
{
    LOGFONTA lf{};
    // A negative height asks for characters 12 pixels high, not for a cell of that height. The
    // distance between the two painted lines is checked against the same 12.
    lf.lfHeight = -12;
    HFONT font = CreateFontIndirectA(&lf);
    HWND text = Control("Static", "", SS_LEFTNOWORDWRAP | SS_NOPREFIX, 11, {10, 10, 400, 70});
    SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0)), font);
    SetWindowTextA(text, "line one\nline & two");
    // Clearing the journal after the text is set leaves only what the following UpdateWindow
    // draws. The new text has invalidated the control, which is what makes UpdateWindow paint at
    // all.
    platform::Headless().ClearJournal();
    UpdateWindow(text);
    std::vector<platform::TextDraw> drawn = platform::DrawnTexts(text);
    // This has to stop the test on failure, because the lines below index both entries.
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].bytes, "line one");
    EXPECT_EQ(drawn[1].bytes, "line & two") << "SS_NOPREFIX keeps the ampersand";
    EXPECT_EQ(drawn[1].y - drawn[0].y, 12);
    EXPECT_EQ(drawn[0].font.lfHeight, -12);
    // The control goes before its font: WM_SETFONT hands over no ownership, so the test deletes
    // the font itself, once nothing uses it.
    DestroyWindow(text);
    DeleteObject(font);
}

TEST_F(SystemClasses, ButtonClickNotifiesItsParent)
{
    HWND button = Control("Button", " Cancel ", WS_TABSTOP, 10, {300, 150, 380, 180});
    // Messages from creating the button must not count as part of the click's sequence.
    Log().clear();
    SendMessageA(button, BM_CLICK, 0, 0);
    ExpectSequence(
        {{owner, WM_COMMAND, MAKEWPARAM(10, BN_CLICKED), reinterpret_cast<LPARAM>(button)}},
        "BM_CLICK");
    // A press that is released outside the button is no click.
    platform::InjectButton(owner, POINT{310, 160}, platform::MouseButton::Left, true);
    platform::InjectButton(owner, POINT{10, 10}, platform::MouseButton::Left, false);
    // This relies on ExpectSequence having emptied the log. Otherwise the WM_COMMAND of the
    // BM_CLICK above would still be found here.
    for (const Received& r : Log())
        EXPECT_NE(r.message, static_cast<UINT>(WM_COMMAND));
    // The press captures the mouse, and the release has to give it up even though no click came of
    // it.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SystemClasses, EditTakesTypedCharactersUpToItsLimitAndTellsItsParent)
{
    HWND edit = Control("Edit", "ab", WS_TABSTOP, 20, {10, 10, 200, 30});
    auto text = [edit]
    {
        char buffer[64] = {};
        GetWindowTextA(edit, buffer, sizeof buffer);
        return std::string(buffer);
    };
    // Counts the owner's EN_CHANGE notifications from control 20 and then empties the log, so each
    // call reports only the changes since the one before. Call it once per action and keep the
    // result if it is needed twice.
    auto changes = [this]
    {
        int n = 0;
        for (const Received& r : Log())
            if (r.hwnd == owner && r.message == static_cast<UINT>(WM_COMMAND) &&
                r.wParam == MAKEWPARAM(20, EN_CHANGE))
                ++n;
        Log().clear();
        return n;
    };
    EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    Log().clear();

    // The text carries over from row to row, starting at "ab". A key that leaves the text as it
    // was must send no notification, as the last Backspace on the empty text shows.
    struct Step
    {
        WPARAM key;
        const char* after;
        int notified;
    } steps[] = {
        {'c', "abc", 1}, {8, "ab", 1},             // Backspace
        {0x07, "ab", 0},                           // a control character is not text
        {8, "a", 1},     {8, "", 1},   {8, "", 0}, // nothing left to remove
    };
    for (const Step& step : steps)
    {
        SendMessageA(edit, WM_CHAR, step.key, 0);
        EXPECT_EQ(text(), step.after) << step.key;
        EXPECT_EQ(changes(), step.notified) << step.key;
    }

    SendMessageA(edit, EM_LIMITTEXT, 2, 0);
    // The edit is empty here and the limit is 2, so 'x' and 'y' go in and 'z' is refused without a
    // notification: three keys, two changes.
    for (char c : std::string("xyz"))
        SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
    EXPECT_EQ(text(), "xy") << "the limit holds";
    EXPECT_EQ(changes(), 2);

    SetWindowTextA(edit, "set");
    EXPECT_EQ(changes(), 1) << "setting the text is a change too";

    // The style bit is set directly, without EM_SETREADONLY, so the edit has to respect the style
    // it has when the key arrives.
    SetWindowLongPtrA(edit, GWL_STYLE, GetWindowLongPtrA(edit, GWL_STYLE) | ES_READONLY);
    SendMessageA(edit, WM_CHAR, 'q', 0);
    EXPECT_EQ(text(), "set") << "read-only";
    EXPECT_EQ(changes(), 0);
}

TEST_F(SystemClasses, BeginPaintErasesOnceAndValidates)
{
    ResetRecorder();
    Ignored() = {WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS, WM_SETCURSOR};
    // Messages still queued from creating the owner are handled first and then cleared, so that
    // the sequence below holds painting alone.
    platform::PumpMessages();
    Log().clear();
    InvalidateRect(owner, nullptr, TRUE);
    UpdateWindow(owner);
    // The erase is logged after the paint because BeginPaint sends it while WM_PAINT is already
    // being handled.
    ExpectSequence({{owner, WM_PAINT}, {owner, WM_ERASEBKGND}}, "paint with erase");
    UpdateWindow(owner);
    ExpectSequence({}, "nothing left to paint");
    RECT part{0, 0, 10, 10};
    InvalidateRect(owner, &part, FALSE);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(owner, &update, FALSE));
    EXPECT_EQ(update.right, 10);
    // A null rectangle validates the whole client area, so the pending 10 by 10 part disappears
    // without any painting.
    ValidateRect(owner, nullptr);
    EXPECT_FALSE(GetUpdateRect(owner, &update, FALSE));
}
} // namespace
