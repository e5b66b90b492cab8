// A progress window on the terminal desktop: one live line redrawn in place with its caption,
// bar, percentage and message; ended by other output and when the window goes; cancelled by
// Esc typed at the keyboard and by the terminal's Cancel press at its next checkpoint.
#include "host/CommandInterpreter.h"
#include "host/HostSession.h"
#include "host/TerminalDesktop.h"

#include "progress/ProgressWnd.h"

#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sstream>
#include <termios.h>
#include <unistd.h>

namespace host
{
namespace
{
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

const char kBatchMessage[] = "문서를 출력하고 있습니다.\n\n취소를 원하시면 취소버튼을 눌러주세요";
const char kBatchShown[] = "문서를 출력하고 있습니다. 취소를 원하시면 취소버튼을 눌러주세요";

// The drawings of the live line, in order: what each carriage return started, up to its
// clear-to-end; and what followed the last one.
struct Drawings
{
    std::vector<std::string> lines;
    std::string after;
};
Drawings DrawingsOf(const std::string& out)
{
    Drawings d;
    size_t at = 0;
    while ((at = out.find('\r', at)) != std::string::npos)
    {
        size_t end = out.find("\x1b[K", at);
        if (end == std::string::npos)
            break;
        d.lines.push_back(out.substr(at + 1, end - at - 1));
        at = end + 3;
        d.after = out.substr(at);
    }
    return d;
}

class TerminalProgress : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::SetDesktop(&desktop);
        // Keys go to the focus window, as a person's keys go to the editor of the host.
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400,
                                   nullptr, nullptr));
        owner.SetFocus();
    }
    void TearDown() override { platform::SetDesktop(nullptr); }

    // A window as the control's host batch makes it: themed, 0 to 100 by `step`.
    void OpenBatch(CProgressWnd& w, int step)
    {
        ASSERT_TRUE(w.Create(&owner, platform::Utf8ToAnsi("인쇄").c_str()));
        w.UseThemedDrawing();
        w.SetRange(0, 100, 1);
        w.SetStep(step);
        w.SetText("%s", platform::Utf8ToAnsi(kBatchMessage).c_str());
        w.Show();
        w.PumpMessages();
        w.SetPos(0);
    }

    platform::ScopedTestRoot root; // code page 949
    std::istringstream in;
    std::ostringstream out;
    Terminal terminal{in, out, Echo::Lines};
    TerminalDesktop desktop{terminal};
    CWnd owner;
};

TEST_F(TerminalProgress, TheWindowIsOneLineRedrawnInPlaceThatEndsWhenTheWindowGoes)
{
    struct Case
    {
        const char* name;
        bool themed;
        int steps;
        const char* last; // the last drawing, UTF-8
    } cases[] = {
        {"classic, the percentage in its caption", false, 3,
         "[progress] Progress [37%] [#######.............]  37% 여는 중 a.rtf"},
        {"themed host batch", true, 2,
         "[progress] 인쇄 [####................]  24% 문서를 출력하고 있습니다. 취소를 원하시면 "
         "취소버튼을 눌러주세요"},
    };
    for (const Case& c : cases)
    {
        out.str("");
        {
            CProgressWnd w;
            if (c.themed)
                OpenBatch(w, 12);
            else
            {
                ASSERT_TRUE(w.Create(&owner, "Progress", TRUE));
                w.SetRange(0, 1000, 1);
                w.SetStep(125);
                w.SetText("%s", platform::Utf8ToAnsi("여는 중\na.rtf").c_str());
            }
            for (int i = 0; i < c.steps; ++i)
            {
                w.StepIt();
                EXPECT_FALSE(w.PumpMessages()) << c.name;
            }
            EXPECT_EQ(out.str().find('\n'), std::string::npos)
                << c.name << ": the line is not ended while the window is up";
        }
        Drawings d = DrawingsOf(out.str());
        ASSERT_GE(d.lines.size(), 2u) << c.name << ": " << out.str();
        EXPECT_EQ(d.lines.back(), c.last) << c.name;
        EXPECT_EQ(d.after, "\n") << c.name << ": the window went, its line ended";
        for (size_t i = 1; i < d.lines.size(); ++i)
            EXPECT_NE(d.lines[i], d.lines[i - 1]) << c.name << ": a picture is drawn once";
    }
}

TEST_F(TerminalProgress, OtherOutputEndsTheLineAndTheNextChangeStartsAFreshOne)
{
    CProgressWnd w;
    OpenBatch(w, 12);
    terminal.Print("event: Focused");
    w.StepIt();
    w.Show(); // no change: nothing drawn
    w.DestroyWindow();
    std::string shown = out.str();
    EXPECT_THAT(shown, HasSubstr(std::string("   0% ") + kBatchShown + "\x1b[K\nevent: Focused\n"
                                 "\r[progress] 인쇄 [##..................]  12% " + kBatchShown +
                                 "\x1b[K\n"));
    EXPECT_THAT(shown, EndsWith("12% " + std::string(kBatchShown) + "\x1b[K\n"));

    // A hidden window's line ends too; a question asked meanwhile starts on its own line.
    out.str("");
    CProgressWnd again;
    OpenBatch(again, 12);
    again.Hide();
    EXPECT_THAT(out.str(), EndsWith("\x1b[K\n"));
}

// A terminal: the keyboard is the slave side of a pseudo-terminal, typed at through its master.
class TypedKeys : public TerminalProgress
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        terminal.UseKeyboard(slave, true);
        TerminalProgress::SetUp();
    }
    void TearDown() override
    {
        TerminalProgress::TearDown();
        close(master);
        close(slave);
    }
    // Types bytes and waits until the keyboard has them to read.
    void Type(const std::string& bytes)
    {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        pollfd ready = {slave, POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 5000), 1);
    }
    tcflag_t LineModes()
    {
        termios mode{};
        tcgetattr(slave, &mode);
        return mode.c_lflag & (ICANON | ECHO);
    }

    int master = -1;
    int slave = -1;
};

TEST_F(TypedKeys, EscTypedWhileTheWindowPumpsCancelsIt)
{
    CProgressWnd w;
    OpenBatch(w, 12);
    EXPECT_EQ(LineModes(), 0u) << "keys are read one by one, unechoed, while the line is drawn";
    Type("\x1b[A"); // a cursor key is no Esc
    w.StepIt();
    EXPECT_FALSE(w.PumpMessages());
    EXPECT_FALSE(w.m_bCancelled);
    Type("\x1b");
    w.StepIt();
    EXPECT_TRUE(w.PumpMessages());
    EXPECT_TRUE(w.m_bCancelled);
    EXPECT_FALSE(w.IsWindowVisible());
    EXPECT_THAT(out.str(), HasSubstr("24% " + std::string(kBatchShown) + "\x1b[K\n  -> Esc\n"));
    EXPECT_EQ(LineModes(), static_cast<tcflag_t>(ICANON | ECHO))
        << "the line ended: the keyboard is given back as it was";
}

TEST_F(TypedKeys, TextTypedWhileTheLineIsDrawnBeginsTheNextLineRead)
{
    in.str("tSize\n");
    CProgressWnd w;
    OpenBatch(w, 12);
    Type("get Fonx\x7f");
    w.StepIt();
    EXPECT_FALSE(w.PumpMessages()) << "no Esc";
    EXPECT_EQ(terminal.ReadLine("> "), "get FontSize");
    EXPECT_THAT(out.str(), HasSubstr("\x1b[K\n> get FontSize\n"));
}

TEST(TerminalWidth, WideCharactersTakeTwoColumnsAndCutsFallBetweenCharacters)
{
    EXPECT_EQ(DisplayWidth("인쇄 [##] 12%"), 13u);
    EXPECT_EQ(CutToWidth("인쇄 ab", 3), "인");
    EXPECT_EQ(CutToWidth("인쇄 ab", 4), "인쇄");
    EXPECT_EQ(CutToWidth("ab", 10), "ab");
}

// Cancel pressed through the terminal (the script's cancel-progress) reaches the window when it
// next looks for input, in either mode: the button, or the button the window draws itself.
TEST(TerminalProgressCancel, TheCancelPressCancelsAtTheNextCheckpoint)
{
    platform::ScopedTestRoot root;
    std::istringstream in;
    std::ostringstream out;
    Terminal terminal(in, out, Echo::Lines);
    TerminalDesktop desktop(terminal);
    platform::SetDesktop(&desktop);
    {
        HostSession session(terminal);
        std::string error;
        ASSERT_TRUE(session.Start(QUILLARET_MODULE_PATH, &error)) << error;
        CommandInterpreter interpreter(session, terminal);
        struct
        {
            const char* name;
            bool themed;
            bool pressedBeforeTheWindow;
        } cases[] = {
            {"classic", false, false},
            {"themed", true, false},
            {"pressed before the window showed", false, true},
        };
        for (const auto& c : cases)
        {
            if (c.pressedBeforeTheWindow)
            {
                EXPECT_TRUE(interpreter.Execute("cancel-progress"));
            }
            CProgressWnd w;
            ASSERT_TRUE(w.Create(nullptr, "Progress"));
            if (c.themed)
                w.UseThemedDrawing();
            w.SetRange(0, 100, 1);
            w.SetStep(10);
            EXPECT_FALSE(w.m_bCancelled) << c.name;
            // The host's pump after the command already takes the click when the window is
            // up; either way the window's next checkpoint sees the cancel.
            if (!c.pressedBeforeTheWindow)
            {
                EXPECT_TRUE(interpreter.Execute("cancel-progress"));
            }
            // A checkpoint as the control's operations make one.
            bool cancelled = w.m_bCancelled;
            if (!cancelled)
            {
                w.StepIt();
                cancelled = w.PumpMessages();
            }
            EXPECT_TRUE(cancelled) << c.name;
            EXPECT_TRUE(w.m_bCancelled) << c.name;
            EXPECT_FALSE(w.IsWindowVisible()) << c.name;
            EXPECT_THAT(out.str(), HasSubstr("  -> Cancel\n")) << c.name;
            out.str("");
        }
        EXPECT_TRUE(interpreter.Execute("cancel-progress now"));
        EXPECT_THAT(out.str(), HasSubstr("error: usage: cancel-progress"));
    }
    platform::SetDesktop(nullptr);
}
} // namespace
} // namespace host
