// What the desktop is told: a top-level window shown, hidden, updated and destroyed as a person
// would see it, and the input it may queue when a peek or a wait finds the queue empty.
#include "tests/platform/user/MessageRecorder.h"

#include "platform/user/Desktop.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_user;

namespace
{
using platform::WindowChange;

std::string Name(WindowChange change)
{
    switch (change)
    {
    case WindowChange::Shown:
        return "Shown";
    case WindowChange::Hidden:
        return "Hidden";
    case WindowChange::Updated:
        return "Updated";
    case WindowChange::Destroyed:
        return "Destroyed";
    }
    return "?";
}

// The window journal as "Change text" lines, for the window given.
std::vector<std::string> NoticesOf(HWND window)
{
    std::vector<std::string> lines;
    for (const platform::WindowNotice& n : platform::DefaultScriptedDesktop().WindowJournal())
    {
        EXPECT_EQ(n.window, window) << "only the top-level window is told, not its children";
        lines.push_back(Name(n.change) + " " + n.text);
    }
    return lines;
}

class DesktopNotices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRecorder();
        ResetRecorder();
        top = CreateWindowExA(0, RecorderClass(), "Progress", WS_POPUP | WS_CAPTION, 0, 0, 300, 100,
                              nullptr, nullptr, nullptr, nullptr);
        text = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, top,
                               reinterpret_cast<HMENU>(11), nullptr, nullptr);
        bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 40, 200, 20, top,
                              reinterpret_cast<HMENU>(12), nullptr, nullptr);
        platform::DefaultScriptedDesktop().ClearWindowJournal();
    }

    platform::ScopedTestRoot root;
    HWND top = nullptr;
    HWND text = nullptr;
    HWND bar = nullptr;
};

TEST_F(DesktopNotices, ATopLevelWindowIsToldAsItIsShownChangedHiddenAndDestroyed)
{
    SetWindowTextA(text, "hidden work");
    SendMessageA(bar, PBM_SETPOS, 10, 0);
    EXPECT_TRUE(NoticesOf(top).empty()) << "nothing is seen of a hidden window";

    // Shown by its style, as a window that sets WS_VISIBLE itself before ShowWindow.
    SetWindowLongA(top, GWL_STYLE, GetWindowLongA(top, GWL_STYLE) | WS_VISIBLE);
    ShowWindow(top, SW_SHOWNA);
    SetWindowTextA(top, "Progress [40%]");
    SetWindowTextA(text, "step 2");
    SendMessageA(bar, PBM_SETRANGE32, 0, 1000);
    SendMessageA(bar, PBM_SETPOS, 400, 0);
    SendMessageA(bar, PBM_STEPIT, 0, 0);
    ShowWindow(bar, SW_HIDE);
    ShowWindow(top, SW_HIDE);
    SetWindowTextA(text, "while hidden");
    ShowWindow(top, SW_SHOWNOACTIVATE);
    DestroyWindow(top);
    EXPECT_EQ(NoticesOf(top), (std::vector<std::string>{
                                  "Shown Progress",
                                  "Updated Progress [40%]",
                                  "Updated Progress [40%]", // the static's text
                                  "Updated Progress [40%]", // the bar's range
                                  "Updated Progress [40%]", // its position
                                  "Updated Progress [40%]", // its step
                                  "Updated Progress [40%]", // the bar hidden
                                  "Hidden Progress [40%]",
                                  "Shown Progress [40%]",
                                  "Destroyed Progress [40%]",
                              }));
}

// A desktop that reads (or even changes) the window while it is told is not told again.
class ChangingDesktop : public platform::ScriptedDesktop
{
public:
    void WindowChanged(HWND window, WindowChange change) override
    {
        ++told;
        if (change == WindowChange::Updated)
            SetWindowTextA(window, "changed by the desktop");
    }
    int told = 0;
};

TEST_F(DesktopNotices, WhatTheDesktopDoesWhileItIsToldTellsItNothing)
{
    ChangingDesktop desktop;
    platform::SetDesktop(&desktop);
    ShowWindow(top, SW_SHOWNA);
    SetWindowTextA(text, "x");
    platform::SetDesktop(nullptr);
    EXPECT_EQ(desktop.told, 2);
    char caption[64] = {};
    GetWindowTextA(top, caption, sizeof caption);
    EXPECT_STREQ(caption, "changed by the desktop");
}

// A desktop with input that arrived while nothing looked: one posted message, given once.
class ArrivingInput : public platform::ScriptedDesktop
{
public:
    explicit ArrivingInput(HWND target) : m_target(target) {}
    bool PollInput() override
    {
        ++polls;
        if (arrived)
            return false;
        arrived = true;
        return PostMessageA(m_target, WM_USER + 5, 0, 0) != FALSE;
    }
    int polls = 0;
    bool arrived = false;

private:
    HWND m_target;
};

TEST_F(DesktopNotices, AnEmptyQueueLetsTheDesktopQueueInputThatCameMeanwhile)
{
    MSG msg{};
    {
        ArrivingInput desktop(top);
        platform::SetDesktop(&desktop);
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
        EXPECT_EQ(desktop.polls, 1);
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(desktop.polls, 1) << "a queue with a message is not polled";
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(desktop.polls, 2);
        platform::SetDesktop(nullptr);
    }
    {
        ArrivingInput desktop(top);
        platform::SetDesktop(&desktop);
        EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE) << "a wait takes it before giving up";
        EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 5));
        EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), -1) << "nothing more comes";
        platform::SetDesktop(nullptr);
    }
    {
        // Input for another window than the peek asks for stays queued.
        ArrivingInput desktop(top);
        platform::SetDesktop(&desktop);
        EXPECT_FALSE(PeekMessageA(&msg, text, 0, 0, PM_REMOVE));
        EXPECT_TRUE(PeekMessageA(&msg, top, 0, 0, PM_REMOVE));
        platform::SetDesktop(nullptr);
    }
}
} // namespace
