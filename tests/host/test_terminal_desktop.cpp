// The terminal desktop's questions and the answers it takes, and input read while the control
// waits for it.
#include "host/CommandInterpreter.h"
#include "host/HostSession.h"
#include "host/TerminalDesktop.h"

#include "platform/user/MessageBox.h"
#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace host
{
namespace
{
using ::testing::HasSubstr;

// Drives the terminal desktop with scripted answers and compares both the returned choice and the
// printed text. A Conversation joins an input string, an output buffer, a Terminal and a
// TerminalDesktop, so each case starts with fresh input. The first tests call the desktop's
// methods directly; the last one installs a desktop for the platform and lets a running control's
// message loop pull commands through it.
struct Conversation
{
    explicit Conversation(const std::string& answers, Echo echo = Echo::Lines)
        : in(answers), terminal(in, out, echo), desktop(terminal)
    {
    }
    // Members are built in this order and destroyed in reverse. The terminal is constructed from
    // both streams and the desktop from the terminal, so the streams must stay first.
    std::istringstream in;
    std::ostringstream out;
    Terminal terminal;
    TerminalDesktop desktop;
};

// Buttons are numbered from 1 in their display order, so 2 means Cancel in an OK/Cancel box. An
// empty answer takes the default button. In the "maybe\n2\n" row the wrong answer already settles
// the box as Yes, and the 2, which would have meant No, is not used.
TEST(TerminalDesktop, AMessageBoxIsPrintedInUtf8AndAnsweredByNumberOrName)
{
    platform::ScopedTestRoot root; // code page 949
    struct
    {
        UINT type;
        const char* answers;
        int pressed;
    } cases[] = {
        {MB_OK, "\n", IDOK},
        {MB_OKCANCEL, "2\n", IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, "\n", IDCANCEL},
        {MB_YESNOCANCEL, "no\n", IDNO},
        {MB_YESNO | MB_DEFBUTTON2, "", IDNO}, // the input ended: the default button
        {MB_ABORTRETRYIGNORE, "Ignore\n", IDIGNORE},
        {MB_RETRYCANCEL, "retry\n", IDRETRY},
        {MB_CANCELTRYCONTINUE, "try again\n", IDTRYAGAIN},
        {MB_YESNO, "maybe\n2\n", IDYES},     // a script's wrong answer is an empty one
        {MB_OK | MB_DEFBUTTON3, "\n", IDOK}, // a default beyond the buttons: the first
    };
    for (const auto& c : cases)
    {
        Conversation talk(c.answers);
        // The text goes in as code page 949 bytes and is expected back as UTF-8, with the CRLF
        // turned into two indented lines. The exclamation icon appears as the word "warning".
        EXPECT_EQ(talk.desktop.MessageBox(nullptr, platform::Utf8ToAnsi("파일이 없습니다.\r\n다시"),
                                          "Quillaret", c.type | MB_ICONEXCLAMATION),
                  c.pressed)
            << c.answers;
        EXPECT_THAT(talk.out.str(), HasSubstr("[message box] Quillaret (warning)\n"));
        EXPECT_THAT(talk.out.str(), HasSubstr("    파일이 없습니다.\n    다시\n"));
    }
    // A person is asked again after a wrong answer.
    Conversation person("maybe\nno\n", Echo::Prompt);
    EXPECT_EQ(person.desktop.MessageBox(nullptr, "?", "Q", MB_YESNO), IDNO);
    EXPECT_THAT(person.out.str(),
                HasSubstr("'maybe' is none of the choices; answer 1-2 or empty\n"));
}

TEST(TerminalDesktop, MenusFileDialogsAndDialogs)
{
    platform::ScopedTestRoot root;
    platform::MenuRequest menu;
    // The separator takes no number, so the choices are 1 for the first item, 2 for Paste and 3
    // for "Select all", which returns its id 12. Choosing the greyed Paste returns 0, just like an
    // empty answer, "0" or ended input.
    menu.items = {{10, platform::Utf8ToAnsi("잘라내기"), 0, false, false},
                  {0, "", 0, true, false},
                  {11, "Paste", MF_GRAYED, false, false},
                  {12, "Select all", 0, false, false}};
    struct
    {
        const char* answers;
        UINT chosen;
    } menus[] = {{"3\n", 12}, {"잘라내기\n", 10}, {"2\n", 0}, {"\n", 0}, {"0\n", 0}, {"", 0}};
    for (const auto& m : menus)
    {
        Conversation talk(m.answers);
        EXPECT_EQ(talk.desktop.TrackPopupMenu(menu), m.chosen) << m.answers;
        EXPECT_THAT(talk.out.str(), HasSubstr("  2) Paste  (greyed)\n"));
    }

    platform::FileDialogRequest file;
    // The filter holds pairs of description and pattern divided by bars; the prompt prints the two
    // parts side by side.
    file.filter = "rtf files(*.rtf)|*.rtf|";
    file.defaultExt = "rtf";
    Conversation named("C:\\문서\\a\n");
    EXPECT_EQ(named.desktop.FileDialog(file), platform::Utf8ToAnsi("C:\\문서\\a.rtf"))
        << "the default extension is added, the path is code-page text";
    EXPECT_THAT(named.out.str(), HasSubstr("    filter: rtf files(*.rtf)  *.rtf\n"));
    // An empty answer cancels, which is reported as no value rather than as an empty path.
    Conversation cancelled("\n");
    EXPECT_EQ(cancelled.desktop.FileDialog(file), std::nullopt);

    platform::DialogRequest dialog;
    dialog.caption = "About";
    // The icon control's text "#1" must stay out of the printout, while the ordinary static text
    // is shown.
    dialog.controls = {{"Static", "#1", 1, SS_ICON, {}},
                       {"Static", "Version 1.0", 2, 0, {}},
                       {"Button", "OK", IDOK, BS_DEFPUSHBUTTON, {}}};
    Conversation pressed("OK\n");
    EXPECT_EQ(pressed.desktop.Dialog(dialog), IDOK);
    EXPECT_THAT(pressed.out.str(), HasSubstr("    Version 1.0\n"));
    EXPECT_THAT(pressed.out.str(), ::testing::Not(HasSubstr("#1")));
    // Ended input closes the dialog with IDCANCEL even though its only button is OK.
    Conversation escaped("");
    EXPECT_EQ(escaped.desktop.Dialog(dialog), IDCANCEL);
}

// While the control waits in GetMessage, the desktop reads input commands and queues them.
TEST(TerminalDesktop, InputReadWhileTheControlWaitsReachesItsEditor)
{
    platform::ScopedTestRoot root;
    // "get" is refused during the wait, yet the "type" after it must still reach the editor, so
    // one refused command does not end the reading.
    std::istringstream in("click\nget FontSize\ntype ab\n\n");
    std::ostringstream out;
    Terminal terminal(in, out, Echo::Lines);
    TerminalDesktop desktop(terminal);
    platform::SetDesktop(&desktop);
    {
        HostSession session(terminal);
        std::string error;
        ASSERT_TRUE(session.Start(QUILLARET_MODULE_PATH, &error)) << error;
        CommandInterpreter interpreter(session, terminal);
        // The handler refers to the interpreter, which lives only in this block, so it is cleared
        // before the block ends.
        desktop.SetInputHandler([&interpreter] { return interpreter.ReadWaitedInput(); });
        MSG msg;
        int got = 0;
        // GetMessageA returns 0 for WM_QUIT and -1 for an error; testing for more than 0 leaves
        // the loop in both cases.
        for (; GetMessageA(&msg, nullptr, 0, 0) > 0; ++got)
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        EXPECT_GT(got, 0);
        session.PrintEvents();
        char text[16] = {};
        GetWindowTextA(session.Editor(), text, sizeof text);
        EXPECT_STREQ(text, "ab");
        desktop.SetInputHandler(nullptr);
    }
    // Reset only after the inner block has destroyed the session, so the desktop is still
    // installed while the control shuts down.
    platform::SetDesktop(nullptr);
    EXPECT_THAT(out.str(), HasSubstr("event: Focused\n"));
    EXPECT_THAT(out.str(), HasSubstr("error: 'get' cannot run while the control waits for input"));
}
} // namespace
} // namespace host
