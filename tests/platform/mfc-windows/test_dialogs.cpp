// CMenu, CDialog and CFileDialog answered by the scripted desktop, with the journal as the
// record of what the person saw.
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/mfc/CMenu.h"

#include "platform/user/Desktop.h"
#include "platform/user/MessageBox.h"
#include "platform/win/TestSupport.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
// The desktop that answers for the person. Answers are queued before the call that needs them, and
// its journal is read afterwards.
platform::ScriptedDesktop& Desktop()
{
    return platform::DefaultScriptedDesktop();
}

const UINT kAbout = 100;

DialogTemplate AboutTemplate()
{
    // Rectangles are left, top, right, bottom, so the dialog is 411 wide and 91 high. The controls
    // use coordinates within it: the OK button's right edge of 399 fits inside 411.
    DialogTemplate t;
    t.caption = "About Quillaret Control";
    t.rect = {34, 22, 34 + 411, 22 + 91};
    t.items = {{"Static",
                "Quillaret Control, Version 1.0.2.71",
                -1,
                WS_CHILD | WS_VISIBLE | SS_NOPREFIX,
                {57, 16, 312, 29}},
               {"Button",
                "OK",
                IDOK,
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                {351, 11, 399, 34}},
               {"Button", "Again", 50, WS_CHILD | WS_VISIBLE, {351, 40, 399, 60}}};
    return t;
}

class CAboutDlg : public CDialog
{
public:
    CAboutDlg() : CDialog(kAbout) {}
    int inits = 0;
    int again = 0;
    bool refuseOk = false;
    BOOL OnInitDialog() override
    {
        ++inits;
        return CDialog::OnInitDialog();
    }
    // The base call is what ends the dialog. With refuseOk set it is left out, so an OK click has
    // no effect and the dialog goes on asking.
    void OnOK() override
    {
        if (!refuseOk)
            CDialog::OnOK();
    }
    afx_msg void OnAgain() { ++again; }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_BN_CLICKED(50, OnAgain)
END_MESSAGE_MAP()
// clang-format on

class Dialogs : public ::testing::Test
{
protected:
    // The template has to be registered under the ID before DoModal; an ID without one makes
    // DoModal return -1.
    void SetUp() override { AfxRegisterDialogTemplate(kAbout, AboutTemplate()); }
    platform::ScopedTestRoot root;
};

TEST_F(Dialogs, DoModalRunsUntilAButtonEndsTheDialog)
{
    CAboutDlg dlg;
    // Answers are used in the order they were queued. 50 runs OnAgain and leaves the dialog open,
    // so the desktop is asked a second time and gets IDOK; that is why the journal has two
    // entries.
    Desktop().QueueDialogAnswer(50); // a button that does not end the dialog
    Desktop().QueueDialogAnswer(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(dlg.again, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "the window is gone after DoModal";
    ASSERT_EQ(Desktop().Journal().size(), 2u);
    const platform::DesktopEvent& e = Desktop().Journal()[0];
    EXPECT_EQ(e.kind, "Dialog");
    EXPECT_EQ(e.caption, "About Quillaret Control");
    EXPECT_EQ(e.type, kAbout);
    ASSERT_EQ(e.controls.size(), 3u);
    // Without this flag the loop would pass silently if no control had the ID IDOK.
    bool sawOk = false;
    for (const platform::DialogControl& c : e.controls)
        if (c.id == IDOK)
        {
            sawOk = true;
            EXPECT_EQ(c.className, "Button");
            EXPECT_EQ(c.text, "OK");
            EXPECT_EQ(c.rect.left, 351);
        }
    EXPECT_TRUE(sawOk);
}

TEST_F(Dialogs, EmptyQueueCancelsAndTheOwnerIsEnabledAgain)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                               nullptr));
    CAboutDlg dlg;
    // Set directly because CAboutDlg's constructor takes no parent. The owner must be usable again
    // once the modal loop is over.
    dlg.m_pParentWnd = &owner;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(Desktop().Journal().at(0).owner, owner.m_hWnd);
}

TEST_F(Dialogs, ADialogThatNeverEndsIsClosedAsCancelled)
{
    CAboutDlg dlg;
    dlg.refuseOk = true;
    // Answers IDOK however often it is asked. As the dialog ignores OK, just a limit inside
    // DoModal can end the loop: after 1000 questions it gives up and reports IDCANCEL.
    struct Stubborn : platform::ScriptedDesktop
    {
        int Dialog(const platform::DialogRequest&) override
        {
            ++asked;
            return IDOK;
        }
        int asked = 0;
    } stubborn;
    platform::SetDesktop(&stubborn);
    INT_PTR result = dlg.DoModal();
    // The pointer to the local desktop is withdrawn as soon as DoModal returns, so it does not
    // outlive the object. The result is kept in a variable so that this comes before the checks.
    platform::SetDesktop(nullptr);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(stubborn.asked, 1000);
}

TEST_F(Dialogs, UnknownTemplateFails)
{
    CDialog dlg(999u);
    EXPECT_EQ(dlg.DoModal(), -1);
    // An empty journal shows that the failure came before the desktop was asked anything.
    EXPECT_TRUE(Desktop().Journal().empty());
}

class FileDialogs : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
};

TEST_F(FileDialogs, SaveAsAddsTheDefaultExtensionAndPassesTheFilter)
{
    // FALSE selects Save As. The chosen name has no extension, so "rtf" is appended: "report"
    // becomes "report.rtf", and the title is the name without it.
    CFileDialog dlg(FALSE, "rtf", nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    "rtf files(*.rtf)|*.rtf|");
    Desktop().QueueFileChoice(std::string("C:\\Windows\\report"));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.GetPathName(), "C:\\Windows\\report.rtf");
    EXPECT_STREQ(dlg.GetFileName(), "report.rtf");
    EXPECT_STREQ(dlg.GetFileExt(), "rtf");
    EXPECT_STREQ(dlg.GetFileTitle(), "report");
    ASSERT_EQ(Desktop().Journal().size(), 1u);
    const platform::DesktopEvent& e = Desktop().Journal()[0];
    EXPECT_EQ(e.kind, "FileDialog");
    EXPECT_EQ(e.filter, "rtf files(*.rtf)|*.rtf|");
    // 0x802 is OFN_PATHMUSTEXIST (0x800) with OFN_OVERWRITEPROMPT (0x2). The mask ignores further
    // flags the class may add.
    EXPECT_EQ(e.type & 0x802u, 0x802u);
}

TEST_F(FileDialogs, ChecksAsTheDialogDoes)
{
    // An existing file asks before it is replaced; "No" asks for another name.
    std::ofstream(platform::MapPath("C:\\Windows\\old.rtf")) << "x";
    CFileDialog dlg(FALSE, "rtf", nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    "rtf files(*.rtf)|*.rtf|");
    // One DoModal uses up all of these. The journal reads: choice of old.rtf, replace question
    // answered No, choice in a missing folder, message about the path, choice of new.rtf. That
    // makes five entries, with the messages at 1 and 3.
    Desktop().QueueFileChoice(std::string("C:\\Windows\\old.rtf"));
    Desktop().QueueAnswer(IDNO);
    Desktop().QueueFileChoice(std::string("C:\\NoSuchFolder\\x.rtf"));
    Desktop().QueueFileChoice(std::string("C:\\Windows\\new.rtf"));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.GetPathName(), "C:\\Windows\\new.rtf");
    const auto& j = Desktop().Journal();
    ASSERT_EQ(j.size(), 5u);
    EXPECT_EQ(j[1].kind, "MessageBox");
    EXPECT_EQ(j[1].text, "old.rtf already exists.\nDo you want to replace it?");
    EXPECT_EQ(j[3].kind, "MessageBox");
    EXPECT_NE(j[3].text.find("Path does not exist"), std::string::npos);

    // Nothing is left in the queue, which counts as Cancel, and the path must then be empty.
    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_STREQ(cancelled.GetPathName(), "");
}

TEST_F(FileDialogs, APathLongerThanTheBufferIsRefused)
{
    CFileDialog dlg(TRUE);
    // Three characters plus 300 make 303, more than the 260 of MAX_PATH. IDCANCEL alone would look
    // like a person cancelling, so the extended error is what tells the two apart.
    Desktop().QueueFileChoice("C:\\" + std::string(300, 'a'));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_STREQ(dlg.GetPathName(), "");
}

TEST(CMenuTest, PopupThroughTheDesktop)
{
    platform::ScopedTestRoot root;
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    // Declared outside the block so that the handle can still be tested after the CMenu object is
    // gone.
    HMENU handle;
    {
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        menu.AppendMenu(MF_STRING, ID_EDIT_COPY, "\xBA\xB9\xBB\xE7"); // "복사"
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, ID_EDIT_SELECT_ALL, "All");
        // EnableMenuItem returns the item's previous state, and 0 means it was enabled.
        EXPECT_EQ(menu.EnableMenuItem(ID_EDIT_COPY, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED), 0u);
        CString text;
        menu.GetMenuString(ID_EDIT_SELECT_ALL, text, MF_BYCOMMAND);
        EXPECT_STREQ(text, "All");
        Desktop().QueueMenuChoice(ID_EDIT_SELECT_ALL);
        // TPM_RETURNCMD makes the chosen ID the return value. Without it the result would just say
        // whether the call worked, and the choice would go to the owner as a command.
        EXPECT_EQ(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, 1, 2, &owner),
                  static_cast<BOOL>(ID_EDIT_SELECT_ALL));
        handle = menu.GetSafeHmenu();
    }
    EXPECT_FALSE(IsMenu(handle)) << "the object destroys its menu";
    ASSERT_EQ(Desktop().Journal().size(), 1u);
    // The journal keeps the items as they were when the menu was shown, so they can be examined
    // after the menu has been destroyed.
    EXPECT_TRUE(Desktop().Journal()[0].items[0].Grayed());
    EXPECT_EQ(Desktop().Journal()[0].items[0].text, "\xBA\xB9\xBB\xE7");
}
} // namespace
