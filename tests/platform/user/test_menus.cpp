// Popup menus built in code, TrackPopupMenu answered by the scripted desktop, and the desktop's
// journal of what was shown.
#include "tests/platform/user/MessageRecorder.h"

#include "platform/user/Desktop.h"
#include "platform/user/userErrors.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

using namespace testing_user;

namespace
{
// The owner is never shown. The menu has four positions, 0 to 3, with the ids 100, 0, 101 and 102;
// the tests address items both ways.
class Menus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRecorder();
        ResetRecorder();
        owner = CreateWindowExA(0, RecorderClass(), "owner", WS_POPUP, 0, 0, 100, 100, nullptr,
                                nullptr, nullptr, nullptr);
        menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, 100, "\xBD\xC7\xC7\xE0\xC3\xEB\xBC\xD2"); // "실행취소"
        // A separator takes up a position although it has no command, which puts "Copy" at
        // position 3.
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING, 101, "Cut");
        AppendMenuA(menu, MF_STRING, 102, "Copy");
    }

    void TearDown() override
    {
        // A test may have destroyed the menu itself, so the handle is checked before it is
        // released.
        if (IsMenu(menu))
            DestroyMenu(menu);
    }

    // Choices go in here before a menu is tracked, and the record of what was shown comes out. The
    // tests count on an empty queue and journal at their start.
    platform::ScriptedDesktop& Desktop() { return platform::DefaultScriptedDesktop(); }

    platform::ScopedTestRoot root;
    HWND owner = nullptr;
    HMENU menu = nullptr;
};

TEST_F(Menus, ItemsStatesAndStrings)
{
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    EXPECT_EQ(GetMenuItemID(menu, 1), 0u) << "separator";
    EXPECT_EQ(GetMenuItemID(menu, 2), 101u);
    char text[32];
    // The returned length leaves out the terminator.
    EXPECT_EQ(GetMenuStringA(menu, 101, text, sizeof(text), MF_BYCOMMAND), 3);
    EXPECT_STREQ(text, "Cut");
    EXPECT_EQ(GetMenuStringA(menu, 3, text, sizeof(text), MF_BYPOSITION), 4);
    EXPECT_STREQ(text, "Copy");
    // Room for 3 includes the terminator, so two characters fit.
    EXPECT_EQ(GetMenuStringA(menu, 101, text, 3, MF_BYCOMMAND), 2) << "cut to the buffer";
    EXPECT_STREQ(text, "Cu");

    // EnableMenuItem answers the previous state; -1 for an item that is not there.
    EXPECT_EQ(EnableMenuItem(menu, 101, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), MF_ENABLED);
    // The answer shows the flags set by the call before, which proves both that they were stored
    // and that this call replaces them.
    EXPECT_EQ(EnableMenuItem(menu, 101, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(EnableMenuItem(menu, 999, MF_BYCOMMAND | MF_GRAYED), -1);
    // Set by position 0 and read back by id 100: both name the same item. Only the grey flag was
    // given, so the state is exactly that.
    EnableMenuItem(menu, 0, MF_BYPOSITION | MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, 100, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    // The failure value is -1 seen as unsigned, with all bits set, so it must be compared whole
    // before any single flag is tested.
    EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(Menus, ReturnCmdGivesTheDesktopsChoiceAndTheJournalShowsTheMenu)
{
    EnableMenuItem(menu, 101, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
    // The choice has to be queued before the call, because TrackPopupMenu does not return until
    // the menu has been answered.
    Desktop().QueueMenuChoice(102);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, 50, 60, 0, owner, nullptr),
              102);
    MSG msg;
    // The filter lets only WM_COMMAND through, so other queued messages cannot upset the check.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        << "TPM_RETURNCMD generates no WM_COMMAND";

    ASSERT_EQ(Desktop().Journal().size(), 1u);
    const platform::DesktopEvent& e = Desktop().Journal()[0];
    EXPECT_EQ(e.kind, "Menu");
    EXPECT_EQ(e.owner, owner);
    EXPECT_EQ(e.type, static_cast<UINT>(TPM_RIGHTBUTTON | TPM_RETURNCMD));
    EXPECT_EQ(e.answer, 102);
    struct Expected
    {
        UINT id;
        const char* text;
        bool separator;
        bool grayed;
    };
    const Expected items[] = {{100, "\xBD\xC7\xC7\xE0\xC3\xEB\xBC\xD2", false, false},
                              {0, "", true, false},
                              {101, "Cut", false, true},
                              {102, "Copy", false, false}};
    // The sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(e.items.size(), std::size(items));
    for (size_t i = 0; i < std::size(items); ++i)
    {
        EXPECT_EQ(e.items[i].id, items[i].id) << i;
        EXPECT_EQ(e.items[i].text, items[i].text) << i;
        EXPECT_EQ(e.items[i].separator, items[i].separator) << i;
        EXPECT_EQ(e.items[i].Grayed(), items[i].grayed) << i;
    }
}

TEST_F(Menus, DismissedGreyOrUnknownChoicesGiveZero)
{
    EnableMenuItem(menu, 101, MF_BYCOMMAND | MF_GRAYED);
    // The three calls depend on their order: each uses up the choice queued just before it, and
    // the journal gets one entry per call.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0)
        << "empty queue dismisses";
    Desktop().QueueMenuChoice(101);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0) << "grey item";
    Desktop().QueueMenuChoice(555);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0) << "no such item";
    ASSERT_EQ(Desktop().Journal().size(), 3u);
    // Index 1 is the second call. TrackPopupMenu gives 0 for a refusal and a dismissal alike; the
    // negated id, -101 for item 101, keeps them apart in the journal.
    EXPECT_EQ(Desktop().Journal()[1].answer, -101) << "the refused choice is kept";
}

TEST_F(Menus, WithoutReturnCmdTheChoiceIsPostedAsCommand)
{
    Desktop().QueueMenuChoice(100);
    Log().clear();
    // Without TPM_RETURNCMD the result is only a success flag, not the id 100.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr), TRUE);
    ExpectSequence({}, "nothing sent during the call but the menu loop notices");
    platform::PumpMessages();
    // The command waits in the queue until pumped. A zero high word marks it as coming from a
    // menu.
    ExpectSequence({{owner, WM_COMMAND, MAKEWPARAM(100, 0), 0}}, "the chosen command");
}

TEST_F(Menus, OwnerIsToldAboutTheMenuLoop)
{
    ResetRecorder();
    // Assigning replaces the whole ignore list, so the menu loop messages that the recorder leaves
    // out after a reset are now logged.
    Ignored() = {WM_NCACTIVATE};
    Log().clear();
    // Nothing is queued, so the menu is dismissed, yet the owner still gets the enter and exit
    // messages as a pair.
    TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr);
    ExpectSequence({{owner, WM_ENTERMENULOOP, TRUE},
                    {owner, WM_INITMENUPOPUP, reinterpret_cast<LPARAM>(menu)},
                    {owner, WM_EXITMENULOOP, TRUE}},
                   "menu loop");
}

TEST_F(Menus, SubmenusAndDestruction)
{
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 200, "Inner");
    // With MF_POPUP the id parameter carries the submenu's handle, and the parent menu takes over
    // its ownership.
    ASSERT_TRUE(AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More"));
    // The four items from SetUp hold positions 0 to 3, so the submenu is at 4.
    EXPECT_EQ(GetSubMenu(menu, 4), sub);
    EXPECT_EQ(GetMenuItemID(menu, 4), static_cast<UINT>(-1));
    // For a submenu the low byte holds the flags and the next byte the number of items, here 1.
    EXPECT_EQ(GetMenuState(menu, 4, MF_BYPOSITION) >> 8, 1u) << "submenu item count";
    // A search by command descends into submenus, so id 200 is found from the parent.
    EXPECT_EQ(EnableMenuItem(menu, 200, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED)
        << "found in the submenu";
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(sub)) << "destroyed with its parent menu";
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    // A stale handle fails here and in the next call too.
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST(Desktop, MessageBoxAnswersAndFileDialogQueue)
{
    platform::ScopedTestRoot root;
    platform::ScriptedDesktop& d = platform::DefaultScriptedDesktop();
    // With no answer queued, a yes/no box is answered with yes; a queued answer takes precedence
    // below.
    EXPECT_EQ(d.MessageBox(nullptr, "t", "c", 4 /* MB_YESNO */), 6 /* IDYES */);
    d.QueueAnswer(7);
    EXPECT_EQ(d.MessageBox(nullptr, "t", "c", 4), 7);
    platform::FileDialogRequest request;
    request.filter = "rtf files(*.rtf)|*.rtf|";
    // With no file queued the result is empty, as if the dialog had been cancelled.
    EXPECT_FALSE(d.FileDialog(request).has_value());
    d.QueueFileChoice(std::string("C:\\a.rtf"));
    EXPECT_EQ(d.FileDialog(request).value_or(""), "C:\\a.rtf");
    // Both message boxes and both file dialogs are journaled, the unanswered one included, so
    // index 3 is the last dialog.
    ASSERT_EQ(d.Journal().size(), 4u);
    EXPECT_EQ(d.Journal()[3].kind, "FileDialog");
    EXPECT_EQ(d.Journal()[3].filter, "rtf files(*.rtf)|*.rtf|");
    EXPECT_EQ(d.Journal()[3].path, "C:\\a.rtf");
}
} // namespace
