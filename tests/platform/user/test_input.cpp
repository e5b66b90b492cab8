// Injected input through the real message path: clicks reach the deepest child under the point
// and give focus only when the window takes it; text arrives as code-page bytes or UTF-16; the
// wheel goes to the focus window; key state follows the messages read.
#include "tests/platform/user/MessageRecorder.h"

#include "platform/user/Desktop.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_user;

namespace
{
// A window that takes the focus on a click, as the rich edit does.
LRESULT CALLBACK FocusOnClick(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // SetFocus sends its messages before it returns, so the focus change is over by the time the
    // recorder gets the click.
    if (m == WM_LBUTTONDOWN)
        SetFocus(h);
    return RecordingProc(h, m, w, l);
}

// Three nested windows give each test a known hit-test layout. None has a border, so offsets
// simply add up: the panel starts at (10, 10) in the top window, and the editor covers (30, 40) to
// (130, 90) there.
class Input : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRecorder();
        ResetRecorder();
        WNDCLASSA wc{};
        wc.lpfnWndProc = FocusOnClick;
        wc.lpszClassName = "FocusOnClick";
        RegisterClassA(&wc);
        top = CreateWindowExA(0, RecorderClass(), "top", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
        panel = CreateWindowExA(0, RecorderClass(), "panel", WS_CHILD | WS_VISIBLE, 10, 10, 200,
                                150, top, reinterpret_cast<HMENU>(1), nullptr, nullptr);
        editor = CreateWindowExA(0, "FocusOnClick", "", WS_CHILD | WS_VISIBLE, 20, 30, 100, 50,
                                 panel, reinterpret_cast<HMENU>(2), nullptr, nullptr);
        platform::PumpMessages();
        // Creation and pumping have already filled the log; clearing it lets a test compare only
        // what its own input caused.
        Log().clear();
    }

    platform::ScopedTestRoot root;
    HWND top = nullptr;
    HWND panel = nullptr;
    HWND editor = nullptr;
};

TEST_F(Input, ClickGoesToTheDeepestChildUnderThePointWhichTakesTheFocus)
{
    // The activation query comes before the button message and would add a row to the expected
    // sequence.
    Ignored().push_back(WM_MOUSEACTIVATE);
    // (35, 45) in the top window is (25, 35) in the panel and (5, 5) in the editor.
    ASSERT_TRUE(platform::InjectClick(top, POINT{35, 45}));
    std::erase_if(Log(), [](const Received& r)
                  { return r.message == WM_SETFOCUS || r.message == WM_KILLFOCUS; });
    // The button-up carries no MK_LBUTTON, because wParam tells which buttons are down after the
    // event.
    ExpectSequence({{editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)},
                    {editor, WM_LBUTTONUP, 0, MAKELPARAM(5, 5)}},
                   "click on the editor");
    EXPECT_EQ(GetFocus(), editor);
    EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(Input, DefaultWindowProcedureDoesNotTakeTheFocusOnAClick)
{
    SetFocus(editor);
    Log().clear();
    // (200, 15) lies right of the editor's edge at 130 and above its top at 40, but still inside
    // the panel, at (190, 5) there.
    ASSERT_TRUE(platform::InjectClick(top, POINT{200, 15}));
    EXPECT_EQ(GetFocus(), editor) << "the panel's default procedure leaves the focus alone";
    ASSERT_FALSE(Log().empty());
    bool panelGotTheClick = false;
    // Other messages may surround the click, so the log is searched instead of being compared row
    // by row.
    for (const Received& r : Log())
        panelGotTheClick = panelGotTheClick || (r.hwnd == panel && r.message == WM_LBUTTONDOWN);
    EXPECT_TRUE(panelGotTheClick);
}

TEST_F(Input, HiddenAndDisabledChildrenAndTransparentStaticsLetTheClickThrough)
{
    // The label ends at y = 20 in the panel and the editor starts at y = 30, so the two never
    // compete for a point.
    HWND label = CreateWindowExA(0, "Static", "label", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, panel,
                                 reinterpret_cast<HMENU>(3), nullptr, nullptr);
    // The point is relative to the window passed in: here the panel, in the next checks the top
    // window.
    EXPECT_EQ(platform::DeepestChildAt(panel, POINT{5, 5}), panel) << "statics are transparent";
    EXPECT_EQ(platform::DeepestChildAt(top, POINT{35, 45}), editor);
    ShowWindow(editor, SW_HIDE);
    EXPECT_EQ(platform::DeepestChildAt(top, POINT{35, 45}), panel);
    // The editor is made visible again first, so that being disabled is the only reason left for
    // the panel to be found.
    ShowWindow(editor, SW_SHOWNA);
    EnableWindow(editor, FALSE);
    EXPECT_EQ(platform::DeepestChildAt(top, POINT{35, 45}), panel);
    DestroyWindow(label);
}

TEST_F(Input, MouseActivateAnsweredWithEatKeepsTheClickFromTheWindow)
{
    // FocusOnClick passes this message on to the recorder, which gives the scripted answer. The
    // injection still reports success below: an eaten click counts as delivered.
    Answers()[{editor, WM_MOUSEACTIVATE}] = MA_NOACTIVATEANDEAT;
    ASSERT_TRUE(platform::InjectClick(top, POINT{35, 45}));
    for (const Received& r : Log())
        EXPECT_NE(r.message, static_cast<UINT>(WM_LBUTTONDOWN));
}

TEST_F(Input, RightClickWithControlHeld)
{
    // The modifier is held only for the length of this click, as the key state at the end of the
    // test shows.
    ASSERT_TRUE(
        platform::InjectClick(top, POINT{35, 45}, platform::MouseButton::Right, MK_CONTROL));
    bool found = false;
    for (const Received& r : Log())
        if (r.hwnd == editor && r.message == WM_RBUTTONDOWN)
        {
            found = true;
            EXPECT_EQ(r.wParam, static_cast<WPARAM>(MK_RBUTTON | MK_CONTROL));
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(GetKeyState(VK_CONTROL) & 0x8000, 0) << "released after the click";
}

TEST_F(Input, KoreanTextArrivesAsCodePageBytesOrUtf16)
{
    SetFocus(editor);
    Log().clear();
    // "한" (U+D55C) is C7 D1 in code page 949.
    const std::string hangul = "\xC7\xD1"
                               "a";
    // The literal is in two pieces because a hex escape swallows each hex digit after it, and 'a'
    // is one. Its three bytes become three separate WM_CHAR messages.
    ASSERT_TRUE(platform::InjectText(hangul));
    ExpectSequence({{editor, WM_CHAR, 0xC7}, {editor, WM_CHAR, 0xD1}, {editor, WM_CHAR, 'a'}},
                   "code page 949 bytes, lead byte first");

    // Static, since a window procedure has no captures and a local struct can reach only static
    // locals. It outlives the test body, hence the clear before use.
    static std::vector<std::pair<WPARAM, bool>> units;
    struct Probe
    {
        static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
        {
            if (m == WM_CHAR)
                units.push_back({w, platform::MessageIsUnicode()});
            return DefWindowProcA(h, m, w, l);
        }
    };
    units.clear();
    // This procedure does not chain to the old one, so the recorder no longer sees the editor's
    // messages; the focus stays where it was.
    SetWindowLongPtrA(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Probe::Proc));
    ASSERT_TRUE(platform::InjectText(hangul, platform::TextEncoding::Utf16));
    // The same three bytes now make two messages, as the double-byte character becomes a single
    // UTF-16 unit.
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[0].first, 0xD55Cu); // U+D55C
    EXPECT_TRUE(units[0].second);
    EXPECT_EQ(units[1].first, static_cast<WPARAM>('a'));
}

TEST_F(Input, WheelGoesToTheFocusWindowWithFlagsAndDelta)
{
    SetFocus(editor);
    Log().clear();
    ASSERT_TRUE(platform::InjectWheel(editor, -WHEEL_DELTA, MK_CONTROL));
    std::erase_if(Log(), [](const Received& r) { return r.message != WM_MOUSEWHEEL; });
    // The default procedure hands the wheel on to the parents.
    ASSERT_EQ(Log().size(), 3u);
    EXPECT_EQ(Log()[0].hwnd, editor);
    EXPECT_EQ(Log()[1].hwnd, panel);
    EXPECT_EQ(Log()[2].hwnd, top);
    // The low word of wParam holds the key flags and the high word the signed delta: -120 with
    // MK_CONTROL is 0xFF880008.
    EXPECT_EQ(LOWORD(Log()[0].wParam), MK_CONTROL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(Log()[0].wParam), -WHEEL_DELTA);
    Log().clear();
}

TEST_F(Input, KeyStateFollowsTheMessagesRead)
{
    SetFocus(editor);
    platform::InjectKeyDown(VK_SHIFT, platform::Delivery::Queue);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0) << "not read yet";
    // The asynchronous state changes at injection, while GetKeyState waits until the message is
    // taken from the queue.
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    platform::PumpMessages();
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // No pump is needed here: the default delivery has the message read before the call returns.
    platform::InjectKeyUp(VK_SHIFT);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    // Caps Lock toggles.
    platform::InjectKey(VK_CAPITAL);
    // The low bit is the toggle state, apart from the high "down" bit. One full press sets it and
    // the second clears it.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    platform::InjectKey(VK_CAPITAL);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
}

TEST_F(Input, NoTargetMeansNoInput)
{
    // Both are cleared so that keys find neither a focus window nor an active window to go to.
    SetFocus(nullptr);
    SetActiveWindow(nullptr);
    EXPECT_FALSE(platform::InjectKey('A'));
    EXPECT_FALSE(platform::InjectText("a"));
    EXPECT_FALSE(platform::InjectClick(reinterpret_cast<HWND>(0x999), POINT{0, 0}));
}
} // namespace
