// A person at a terminal: quillaret-host on a pseudo-terminal edits its lines and keeps their
// history (the line editor); a script's lines are not edited (the other host tests).
#include "platform/win/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace
{
using ::testing::HasSubstr;

// The host on a pseudo-terminal; keys are written to it as a person types them.
class TerminalPerson
{
public:
    TerminalPerson()
    {
        m_pid = forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_pid == 0)
        {
            setenv("TERM", "xterm", 1);
            execl(QUILLARET_HOST_PATH, QUILLARET_HOST_PATH, "--module", QUILLARET_MODULE_PATH,
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~TerminalPerson()
    {
        if (m_pid > 0 && !m_ended)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0)
            close(m_master);
    }

    bool Started() const { return m_pid > 0; }
    void Type(const std::string& keys)
    {
        ASSERT_EQ(write(m_master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Reads what the host shows until it has shown `text` (after what was waited for before).
    bool WaitFor(const std::string& text)
    {
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_shown.find(text, m_waited) == std::string::npos)
        {
            if (std::chrono::steady_clock::now() > limit || !ReadSome())
                return false;
        }
        m_waited = m_shown.find(text, m_waited) + text.size();
        return true;
    }
    // Reads up to the prompt and waits until the line editor has put the terminal into its
    // own (non-canonical) mode: it prints the prompt first, and keys typed before the switch
    // would be read as a plain line, not edited.
    bool WaitForPrompt()
    {
        if (!WaitFor("> "))
            return false;
        auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        termios mode{};
        while (tcgetattr(m_master, &mode) == 0 && (mode.c_lflag & ICANON) != 0)
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Waits for the program to end; its exit status.
    int Exit()
    {
        while (ReadSome())
        {
        }
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& Shown() const { return m_shown; }

private:
    bool ReadSome()
    {
        pollfd ready = {m_master, POLLIN, 0};
        if (poll(&ready, 1, 30000) <= 0)
            return false;
        char chunk[4096];
        ssize_t got = read(m_master, chunk, sizeof chunk);
        if (got <= 0)
            return false; // the program closed the terminal
        m_shown.append(chunk, static_cast<size_t>(got));
        return true;
    }

    int m_master = -1;
    pid_t m_pid = -1;
    bool m_ended = false;
    std::string m_shown;
    size_t m_waited = 0;
};

TEST(HostLineEditing, ALineIsEditedAndTheHistoryRecallsEarlierLines)
{
    platform::ScopedTestRoot root;
    TerminalPerson person;
    ASSERT_TRUE(person.Started());
    ASSERT_TRUE(person.WaitFor("type 'help' for the commands")) << person.Shown();
    ASSERT_TRUE(person.WaitForPrompt()) << person.Shown();
    // Left and Backspace edit the line before Enter sends it.
    person.Type("put FontSize 1x1\x1b[D\x7f\r");
    ASSERT_TRUE(person.WaitFor("FontSize set to 11")) << person.Shown();
    ASSERT_TRUE(person.WaitForPrompt()) << person.Shown();
    // Up recalls the line before; it is changed and sent again.
    person.Type("\x1b[A\x7f" "4\r");
    ASSERT_TRUE(person.WaitFor("FontSize set to 14")) << person.Shown();
    ASSERT_TRUE(person.WaitForPrompt()) << person.Shown();
    person.Type("get FontSize\r");
    ASSERT_TRUE(person.WaitFor("FontSize = 14")) << person.Shown();
    ASSERT_TRUE(person.WaitForPrompt()) << person.Shown();
    person.Type("\x04"); // Ctrl+D on an empty line ends the input
    ASSERT_TRUE(person.WaitFor("session ended")) << person.Shown();
    EXPECT_EQ(person.Exit(), 0);

    // The history is kept (in the platform root) for the next session: two lines back is the
    // put of the first session.
    TerminalPerson next;
    ASSERT_TRUE(next.WaitFor("type 'help' for the commands")) << next.Shown();
    ASSERT_TRUE(next.WaitForPrompt()) << next.Shown();
    next.Type("\x1b[A\x1b[A\r");
    ASSERT_TRUE(next.WaitFor("FontSize set to 14")) << next.Shown();
    ASSERT_TRUE(next.WaitForPrompt()) << next.Shown();
    next.Type("quit\r");
    ASSERT_TRUE(next.WaitFor("session ended")) << next.Shown();
    EXPECT_EQ(next.Exit(), 0);
}
} // namespace
