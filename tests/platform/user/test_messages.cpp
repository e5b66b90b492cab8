// Message sequences of the window system: creation, destruction, focus, send versus post, the
// GetMessage/TranslateMessage/DispatchMessage loop, subclassing and timers.
#include "tests/platform/user/MessageRecorder.h"

#include "platform/user/Desktop.h"
#include "platform/user/userErrors.h"
#include "platform/win/TestSupport.h"
#include "platform/win/clock.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testing_user;

namespace
{
// No window is made in advance, because many tests check the creation messages themselves. Each
// test builds its tree with Top and Child and compares the log with the exact sequence it expects.
class Messages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRecorder();
        ResetRecorder();
    }

    // Hidden unless the style says otherwise. The position is fixed at (10, 20), which the
    // geometry test relies on.
    HWND Top(DWORD style = WS_POPUP, int w = 200, int h = 100)
    {
        return CreateWindowExA(0, RecorderClass(), "top", style, 10, 20, w, h, nullptr, nullptr,
                               nullptr, nullptr);
    }

    // The rectangle gives edges in the parent's client area, not a size: {5, 5, 55, 25} makes a 50
    // by 20 window. For a child the menu parameter carries the control id.
    HWND Child(HWND parent, int id, RECT r, DWORD style = WS_CHILD | WS_VISIBLE)
    {
        return CreateWindowExA(0, RecorderClass(), "child", style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    platform::ScopedTestRoot root;
};

TEST_F(Messages, CreationSendsNcCreateCreateThenSize)
{
    Log().clear();
    HWND top = Top(WS_POPUP, 200, 100);
    ASSERT_TRUE(top);
    // The style lacks WS_VISIBLE, so no WM_SHOWWINDOW follows.
    ExpectSequence({{top, WM_NCCREATE, 0},
                    {top, WM_CREATE, 0},
                    {top, WM_SIZE, SIZE_RESTORED, MAKELPARAM(200, 100)}},
                   "popup creation");

    HWND child = Child(top, 7, {5, 5, 55, 25});
    // The parent hears of the child only after the child has handled WM_CREATE and its first
    // WM_SIZE. The low word of the notice is the event and the high word the child's id, 7.
    ExpectSequence(
        {{child, WM_NCCREATE},
         {child, WM_CREATE},
         {child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(50, 20)},
         {top, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 7), reinterpret_cast<LPARAM>(child)},
         {child, WM_SHOWWINDOW, TRUE, 0}},
        "visible child creation");
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetDlgItem(top, 7), child);

    char text[16];
    EXPECT_EQ(GetWindowTextA(child, text, sizeof(text)), 5);
    EXPECT_STREQ(text, "child");
}

TEST_F(Messages, CreateStructCarriesTheCreationArguments)
{
    // Static so that the captureless procedure can reach it. The structure is lent only while
    // WM_CREATE is handled, so it is copied out; the pointers in it are copied as they are.
    static CREATESTRUCTA seen;
    struct Proc
    {
        static LRESULT CALLBACK Run(HWND h, UINT m, WPARAM w, LPARAM l)
        {
            if (m == WM_CREATE)
                seen = *reinterpret_cast<CREATESTRUCTA*>(l);
            return DefWindowProcA(h, m, w, l);
        }
    };
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc::Run;
    wc.lpszClassName = "CreateStructProbe";
    ASSERT_TRUE(RegisterClassA(&wc));
    int param = 42;
    HWND top = Top();
    // The class name is in lower case on purpose: lookup ignores case.
    HWND h = CreateWindowExA(WS_EX_CLIENTEDGE, "createstructprobe", "name", WS_CHILD | WS_BORDER, 1,
                             2, 30, 40, top, reinterpret_cast<HMENU>(9), nullptr, &param);
    ASSERT_TRUE(h);
    // The address is compared, not the 42 behind it, since the parameter is handed through
    // untouched.
    EXPECT_EQ(seen.lpCreateParams, &param);
    EXPECT_EQ(seen.hwndParent, top);
    EXPECT_EQ(seen.x, 1);
    EXPECT_EQ(seen.y, 2);
    EXPECT_EQ(seen.cx, 30);
    EXPECT_EQ(seen.cy, 40);
    EXPECT_EQ(static_cast<DWORD>(seen.style), static_cast<DWORD>(WS_CHILD | WS_BORDER));
    EXPECT_EQ(seen.dwExStyle, static_cast<DWORD>(WS_EX_CLIENTEDGE));
    EXPECT_STREQ(seen.lpszName, "name");
    // The client area lies inside the border (1) and the client edge (2).
    RECT rc;
    GetClientRect(h, &rc);
    // Both edges count on each side: 2 * (1 + 2) = 6, which leaves 24 by 34. The client rectangle
    // starts at zero, so right and bottom are its width and height.
    EXPECT_EQ(rc.right, 30 - 6);
    EXPECT_EQ(rc.bottom, 40 - 6);
}

TEST_F(Messages, MinusOneFromCreateFailsAndDestroysTheWindow)
{
    // The answer is keyed by message alone, because the window's handle is not known before it is
    // created.
    CreateAnswers()[WM_CREATE] = -1;
    Log().clear();
    HWND h = Top();
    EXPECT_EQ(h, nullptr);
    // Asserted before the first row is read, as an empty log has no row 0.
    ASSERT_EQ(Log().size(), 4u) << Describe(Log());
    // CreateWindowExA returned null, so the log is the only place where the handle of the
    // short-lived window can be found.
    HWND made = Log()[0].hwnd;
    ExpectSequence(
        {{made, WM_NCCREATE}, {made, WM_CREATE}, {made, WM_DESTROY}, {made, WM_NCDESTROY}},
        "failed creation");
    EXPECT_FALSE(IsWindow(made));
}

TEST_F(Messages, FalseFromNcCreateFailsWithoutCreate)
{
    CreateAnswers()[WM_NCCREATE] = FALSE;
    Log().clear();
    EXPECT_EQ(Top(), nullptr);
    ASSERT_EQ(Log().size(), 2u);
    HWND made = Log()[0].hwnd;
    // A window refused this early never got WM_CREATE, so it gets no WM_DESTROY either;
    // WM_NCDESTROY alone pairs with WM_NCCREATE. Compare the four messages when WM_CREATE fails.
    ExpectSequence({{made, WM_NCCREATE}, {made, WM_NCDESTROY}}, "refused creation");
}

TEST_F(Messages, CreationErrors)
{
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // A child style with a null parent is refused.
    EXPECT_EQ(CreateWindowExA(0, RecorderClass(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    // The error is read right after the failing call, before another call can replace it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
    // Class names are case-insensitive, and a name cannot be registered twice.
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "RECORDERWINDOW";
    // Registration returns the class atom, and zero means failure.
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    WNDCLASSA info{};
    EXPECT_TRUE(GetClassInfoA(nullptr, "recorderwindow", &info));
    EXPECT_EQ(info.lpfnWndProc, &RecordingProc);
    EXPECT_TRUE(GetClassInfoA(nullptr, "button", &info)) << "system classes exist";
}

TEST_F(Messages, DestructionGoesParentFirstThenNcDestroyChildrenFirst)
{
    HWND top = Top();
    HWND child = Child(top, 1, {0, 0, 10, 10});
    HWND grandchild = Child(child, 2, {0, 0, 5, 5});
    // Destroying a child also notifies its parent, which would mix extra rows into the order under
    // test.
    Ignored().push_back(WM_PARENTNOTIFY);
    // With the focus deep in the tree, destruction has to move it out first.
    SetFocus(grandchild);
    Log().clear();
    EXPECT_TRUE(DestroyWindow(top));
    // Focus left the destroyed windows before the destroy messages.
    std::erase_if(Log(),
                  [](const Received& r) {
                      return r.message == WM_KILLFOCUS || r.message == WM_SETFOCUS ||
                             r.message == WM_ACTIVATE;
                  });
    // WM_DESTROY goes down the tree, so a parent can still use its children while handling it.
    // WM_NCDESTROY comes back up, so each window's children are gone before its own last message.
    ExpectSequence({{top, WM_DESTROY},
                    {child, WM_DESTROY},
                    {grandchild, WM_DESTROY},
                    {grandchild, WM_NCDESTROY},
                    {child, WM_NCDESTROY},
                    {top, WM_NCDESTROY}},
                   "destruction");
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(grandchild));
    EXPECT_EQ(GetFocus(), nullptr);
    // The handle is dead now, so a second destruction fails with an error.
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Messages, DestroyingTheFocusedChildGivesTheFocusToItsParent)
{
    HWND top = Top();
    HWND child = Child(top, 1, {0, 0, 10, 10});
    SetFocus(child);
    SetCapture(child);
    Log().clear();
    DestroyWindow(child);
    // The focus moves up to the parent, while the capture is simply released.
    EXPECT_EQ(GetFocus(), top);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Messages, SetFocusSendsKillFocusToTheOldAndSetFocusToTheNew)
{
    HWND top = Top();
    HWND a = Child(top, 1, {0, 0, 10, 10});
    HWND b = Child(top, 2, {10, 0, 20, 10});
    // Activating first keeps the activation messages out of the sequences below; the next test
    // covers that path.
    SetActiveWindow(top);
    SetFocus(a);
    Log().clear();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(b), a);
    // In each message wParam names the other window: the loser learns who gets the focus, the
    // winner who had it.
    ExpectSequence({{a, WM_KILLFOCUS, reinterpret_cast<LPARAM>(b)},
                    {b, WM_SETFOCUS, reinterpret_cast<LPARAM>(a)}},
                   "focus from a to b");
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(SetFocus(b), b);
    // The comparison before this one used up its rows, so an empty list here means that nothing
    // new was sent.
    ExpectSequence({}, "focus to the focused window");
    EXPECT_EQ(SetFocus(nullptr), b);
    ExpectSequence({{b, WM_KILLFOCUS, 0}}, "focus removed");

    EnableWindow(a, FALSE);
    EXPECT_EQ(SetFocus(a), nullptr) << "a disabled window cannot take the focus";
    // The null returned above could also stand for the previous focus, which was already empty, so
    // the focus itself is checked as well.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Messages, SetFocusActivatesTheTopLevelWindowFirst)
{
    HWND top = Top(WS_POPUP);
    HWND child = Child(top, 1, {0, 0, 10, 10});
    Log().clear();
    SetFocus(child);
    // Activation puts the focus on the top window first, and only then does it move on to the
    // child. The zeros mean that no window was active and none had the focus before.
    ExpectSequence({{top, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0},
                    {top, WM_SETFOCUS, 0},
                    {top, WM_KILLFOCUS, reinterpret_cast<LPARAM>(child)},
                    {child, WM_SETFOCUS, reinterpret_cast<LPARAM>(top)}},
                   "focus into an inactive window");
    EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(Messages, SendCallsAtOncePostWaitsForTheQueue)
{
    HWND top = Top();
    Log().clear();
    EXPECT_EQ(SendMessageA(top, WM_USER + 1, 2, 3), 0);
    ExpectSequence({{top, WM_USER + 1, 2, 3}}, "sent");
    EXPECT_TRUE(PostMessageA(top, WM_USER + 2, 4, 5));
    ExpectSequence({}, "posted, not yet dispatched");
    MSG msg;
    // PM_NOREMOVE only looks, so the next peek gets the same message again.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // The message is out of the queue, but the window has not seen it yet; that takes
    // DispatchMessageA.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageA(&msg);
    ExpectSequence({{top, WM_USER + 2, 4, 5}}, "dispatched");

    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // The handle is invalid, so there is no procedure to call and the result is zero.
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0), 0);
}

TEST_F(Messages, PeekFiltersByWindowAndRange)
{
    HWND a = Top();
    HWND b = Top();
    // The queue now holds +1 for a, +2 for b and +3 for a. The peeks take the middle one by
    // window, then the last by range, and find the first still waiting.
    PostMessageA(a, WM_USER + 1, 0, 0);
    PostMessageA(b, WM_USER + 2, 0, 0);
    PostMessageA(a, WM_USER + 3, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    // An equal minimum and maximum select one message; 0 and 0 mean no range at all.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, a);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, MessagesOfADestroyedWindowAreDropped)
{
    HWND a = Top();
    PostMessageA(a, WM_USER, 0, 0);
    SetTimer(a, 1, 10, nullptr);
    DestroyWindow(a);
    // 50 ms is well past the 10 ms period, so the timer would be due here if it had outlived its
    // window.
    platform::test::AdvanceClock(50);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, LoopTranslatesKeyDownIntoChar)
{
    struct Case
    {
        std::vector<UINT>
            held; // keys down before the key (and its state as TranslateMessage sees it)
        UINT vk;
        WPARAM expected; // 0: no WM_CHAR
    };
    // Control turns a letter into its place in the alphabet, so Ctrl+A gives 1, and Ctrl+Enter
    // gives 10 where Enter alone gives 13. Arrow and function keys make no character. The shifted
    // digit and VK_OEM_2 rows follow the US layout.
    const Case cases[] = {
        {{}, 'A', 'a'},         {{VK_SHIFT}, 'A', 'A'},        {{VK_CONTROL}, 'A', 1},
        {{}, VK_RETURN, 13},    {{VK_CONTROL}, VK_RETURN, 10}, {{}, VK_TAB, 9},
        {{}, VK_BACK, 8},       {{}, VK_ESCAPE, 27},           {{}, '1', '1'},
        {{VK_SHIFT}, '1', '!'}, {{}, VK_SPACE, ' '},           {{}, VK_LEFT, 0},
        {{}, VK_F5, 0},         {{VK_SHIFT}, VK_OEM_2, '?'},
    };
    HWND top = Top();
    SetFocus(top);
    for (const Case& c : cases)
    {
        for (UINT k : c.held)
            platform::InjectKeyDown(k);
        // The held keys went straight to the window, so their key-downs are dropped here.
        Log().clear();
        // Queued delivery leaves the key to the loop below, which is what the test is about.
        platform::InjectKey(c.vk, 0, platform::Delivery::Queue);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // The character has to be made before the next message is fetched: it is then read
            // ahead of the waiting WM_KEYUP, which gives the order down, char, up.
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Released before the comparison, so that no modifier leaks into the next case.
        for (UINT k : c.held)
            platform::InjectKeyUp(k);
        std::vector<Row> expected = {{top, WM_KEYDOWN, c.vk}};
        // Zero stands for a key without a character, so no row is added.
        if (c.expected)
            expected.push_back({top, WM_CHAR, static_cast<LPARAM>(c.expected)});
        expected.push_back({top, WM_KEYUP, c.vk});
        // Letting go of the held keys logged their own WM_KEYUP; only rows for the key under test
        // stay.
        std::erase_if(
            Log(), [&](const Received& r)
            { return (r.message == WM_KEYDOWN || r.message == WM_KEYUP) && r.wParam != c.vk; });
        ExpectSequence(expected, ("key " + std::to_string(c.vk)).c_str());
    }
}

TEST_F(Messages, AltMakesSystemKeys)
{
    HWND top = Top();
    SetFocus(top);
    // Alt stays down until after 'F' has come and gone; its own key-down is cleared from the log.
    platform::InjectKeyDown(VK_MENU);
    Log().clear();
    platform::InjectKey('F');
    platform::InjectKeyUp(VK_MENU);
    // The character is a lower-case 'f' because Shift is not held, while the key messages carry
    // the virtual key 'F'.
    ExpectSequence({{top, WM_SYSKEYDOWN, 'F'},
                    {top, WM_SYSCHAR, 'f'},
                    {top, WM_SYSKEYUP, 'F'},
                    {top, WM_SYSKEYUP, VK_MENU}},
                   "Alt+F (Alt let go alone is a system key too)");
}

TEST_F(Messages, GetMessageEndsOnQuitAndFailsWhenNothingCanCome)
{
    HWND top = Top();
    PostMessageA(top, WM_USER, 0, 0);
    // Quit does not overtake what is already posted: the WM_USER message comes out first, then
    // WM_QUIT with the exit code 3 in wParam.
    PostQuitMessage(3);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    // An empty queue without timers: the scripted desktop has no input to give.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1);
    // The -1 is not FALSE, so a loop that tests only for non-zero would go on forever; compare
    // with "> 0".
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
}

TEST_F(Messages, GetMessageWaitsOnTheDesktopForInput)
{
    // A desktop that has a person behind it: each wait brings one key.
    struct Typing : platform::ScriptedDesktop
    {
        int waits = 0;
        // GetMessageA calls this when it has nothing to return. True means that input was queued
        // and it can look again; false makes it give up with -1.
        bool WaitForInput() override
        {
            // Two waits bring a key and the third refuses, hence two key-downs but three waits at
            // the end.
            if (++waits > 2)
                return false;
            return platform::InjectKey('A', 0, platform::Delivery::Queue);
        }
    } typing;
    HWND top = Top();
    SetFocus(top);
    platform::SetDesktop(&typing);
    MSG msg;
    int keys = 0;
    // Nothing is translated or dispatched here; the loop only counts, and the comparison ends it
    // on -1 as well as on quit.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        keys += msg.message == WM_KEYDOWN;
    // The desktop is a local object, so the pointer to it must be withdrawn before the test
    // returns.
    platform::SetDesktop(nullptr);
    EXPECT_EQ(keys, 2);
    EXPECT_EQ(typing.waits, 3);
}

TEST_F(Messages, SubclassingChainsThroughCallWindowProc)
{
    // The procedure needs the old one to chain to and cannot capture it, so both are static.
    static WNDPROC previous;
    static std::vector<UINT> seen;
    struct Sub
    {
        static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
        {
            // Noted before the choice below, so the list also holds the message that is not passed
            // on.
            seen.push_back(m);
            if (m == WM_USER + 5)
                return 77; // handled here, the original never sees it
            return CallWindowProcA(previous, h, m, w, l);
        }
    };
    seen.clear();
    HWND top = Top();
    // The call installs the new procedure and returns the old one. The window was created with the
    // recorder in place, so the creation messages never reach the subclass.
    previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Sub::Proc)));
    EXPECT_EQ(previous, &RecordingProc);
    Log().clear();
    EXPECT_EQ(SendMessageA(top, WM_USER + 5, 0, 0), 77);
    SendMessageA(top, WM_USER + 6, 1, 2);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 5, WM_USER + 6}));
    // Only the second message arrives here, since 77 was returned for the first without chaining.
    ExpectSequence({{top, WM_USER + 6, 1, 2}}, "original procedure behind the subclass");
    EXPECT_EQ(GetWindowLongPtrA(top, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Sub::Proc));
}

TEST_F(Messages, WindowLongsAndExtraBytes)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    // With 8-byte values, index 8 uses bytes 8 to 15, the last of the 16. Index 9 would need a
    // byte past the end.
    wc.cbWndExtra = 16;
    wc.lpszClassName = "WithExtra";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND h = CreateWindowExA(0, "WithExtra", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    // The old value is returned, and zero shows that the extra bytes start out cleared.
    EXPECT_EQ(SetWindowLongPtrA(h, 8, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(h, 8), 1234);
    EXPECT_EQ(GetWindowLongPtrA(h, 9), 0) << "past the extra bytes";
    // Zero is also a valid stored value, so only the error code tells a bad index apart.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // Named fields have negative indexes and lie apart from the extra bytes.
    SetWindowLongPtrA(h, GWLP_USERDATA, 99);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), 99);
    // WS_POPUP is the top bit, so both sides are cut to 32 unsigned bits to keep sign extension
    // out of the comparison.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(h, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));
}

TEST_F(Messages, TextIsCutWithoutSplittingADoubleByteCharacter)
{
    HWND top = Top();
    SetWindowTextA(top, "a\xC7\xD1\xB1\xDB"); // "a한글" in code page 949
    // The length is in bytes: 1 + 2 + 2 = 5 for three characters.
    EXPECT_EQ(GetWindowTextLengthA(top), 5);
    char buf[8];
    struct Case
    {
        int room;
        const char* expected;
    };
    // The room includes the terminator. With 3, two bytes are left: 'a' fits, but the next
    // character would lose its second byte, so it is dropped whole. With 5, four bytes hold 'a'
    // and one double-byte character, and the fourth stays unused.
    const Case cases[] = {{1, ""},          {2, "a"},         {3, "a"},
                          {4, "a\xC7\xD1"}, {5, "a\xC7\xD1"}, {6, "a\xC7\xD1\xB1\xDB"}};
    for (const Case& c : cases)
    {
        // Filling the buffer first makes a missing terminator visible.
        memset(buf, 'x', sizeof(buf));
        EXPECT_EQ(GetWindowTextA(top, buf, c.room), static_cast<int>(strlen(c.expected))) << c.room;
        EXPECT_STREQ(buf, c.expected) << c.room;
    }
}

TEST_F(Messages, TimersFireOnTheTestClock)
{
    // The clock is set by hand, so the test is exact to the millisecond and never really waits.
    platform::test::SetClock(1000000);
    HWND top = Top();
    EXPECT_EQ(SetTimer(top, 5, 100, nullptr), 5u);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "not due yet";
    platform::test::AdvanceClock(99);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // 99 + 1 = 100: the timer is due exactly when its period is reached, not one tick later.
    platform::test::AdvanceClock(1);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    EXPECT_EQ(msg.wParam, 5u);
    // A timer that falls behind does not pile up: one WM_TIMER at a time.
    platform::test::AdvanceClock(1000);
    // 1000 ms cover ten periods, yet one message is all there is. Reading it starts a new period.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // GetMessage waits for the next one by advancing the set clock.
    ULONGLONG before = GetTickCount64();
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_TIMER));
    // The full 100 ms pass because the last WM_TIMER was read at the time noted in before.
    EXPECT_EQ(GetTickCount64() - before, 100u);
    EXPECT_TRUE(KillTimer(top, 5));
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(KillTimer(top, 5));
    platform::test::AdvanceClock(500);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, TimerProcIsCalledByDispatch)
{
    static int calls;
    struct T
    {
        static void CALLBACK Proc(HWND, UINT msg, UINT_PTR, DWORD)
        {
            if (msg == WM_TIMER)
                ++calls;
        }
    };
    calls = 0;
    platform::test::SetClock(5000000);
    // Without a window the requested id is not used; the system picks one, and the returned value
    // is needed to kill the timer.
    UINT_PTR id = SetTimer(nullptr, 0, 20, &T::Proc);
    EXPECT_NE(id, 0u);
    platform::test::AdvanceClock(20);
    // The message has no window, yet it counts as dispatched: DispatchMessageA calls the timer's
    // procedure directly.
    EXPECT_EQ(platform::PumpMessages(), 1);
    EXPECT_EQ(calls, 1);
    KillTimer(nullptr, id);
}

TEST_F(Messages, QueueOrderIsPostedInputPaintTimer)
{
    platform::test::SetClock(2000000);
    HWND top = Top(WS_POPUP | WS_VISIBLE);
    // This replaces the whole ignore list, leaving only the four kinds of message under test.
    Ignored() = {WM_ERASEBKGND,       WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                 WM_KILLFOCUS,        WM_SETCURSOR,  WM_KEYUP,    WM_WINDOWPOSCHANGING,
                 WM_WINDOWPOSCHANGED, WM_MOVE};
    // The window was created visible, so its first paint is drained before the real setup.
    platform::PumpMessages();
    // The four sources are set up in the reverse of the expected order: timer, paint, input,
    // posted message. The order seen below therefore comes from priority, not from arrival.
    SetTimer(top, 3, 10, nullptr);
    platform::test::AdvanceClock(10);
    InvalidateRect(top, nullptr, FALSE);
    platform::InjectKey(VK_F5, 0, platform::Delivery::Queue);
    PostMessageA(top, WM_USER, 0, 0);
    Log().clear();
    platform::PumpMessages();
    ExpectSequence({{top, WM_USER}, {top, WM_KEYDOWN, VK_F5}, {top, WM_PAINT}, {top, WM_TIMER, 3}},
                   "queue order");
    EXPECT_EQ(platform::PumpMessages(), 0) << "painted, and the timer's next period not due";
    KillTimer(top, 3);
}

TEST_F(Messages, ShowWindowAndGeometry)
{
    HWND top = Top(WS_POPUP | WS_BORDER, 100, 50);
    HWND child = Child(top, 1, {5, 6, 25, 16}, WS_CHILD);
    EXPECT_FALSE(IsWindowVisible(child));
    Log().clear();
    // ShowWindow returns whether the window was visible before, not whether the call worked.
    EXPECT_FALSE(ShowWindow(child, SW_SHOW));
    ExpectSequence({{child, WM_SHOWWINDOW, TRUE}}, "shown");
    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
    ShowWindow(top, SW_SHOWNA);
    // The child's own visible style was set earlier, so showing the parent is enough.
    EXPECT_TRUE(IsWindowVisible(child));

    POINT p{0, 0};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 10 + 1 + 5); // window x, the parent's border, the child's x
    EXPECT_EQ(p.y, 20 + 1 + 6);
    RECT wr;
    GetWindowRect(child, &wr);
    // Left is 10 + 1 + 5 = 16, and the width of 20 puts right at 36, one past the last column.
    EXPECT_EQ(wr.left, 16);
    EXPECT_EQ(wr.right, 36);

    Log().clear();
    MoveWindow(child, 0, 0, 40, 30, TRUE);
    ExpectSequence({{child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(40, 30)}}, "resized");
    MoveWindow(child, 0, 0, 40, 30, TRUE);
    // A move that changes nothing sends no second WM_SIZE.
    ExpectSequence({}, "same size again");
}
} // namespace
