// CommandInterpreter: the host's command language, one command a line, run against the
// embedded control: get, put, call, type, key, click, rclick, cancel-progress, show, save, load,
// word (a visible Word), members, help, quit.
#pragma once

#include "host/HostSession.h"
#include "host/Terminal.h"
#include "platform/user/Desktop.h"

#include <functional>
#include <ostream>
#include <string>

namespace host
{
class CommandInterpreter
{
public:
    CommandInterpreter(HostSession& session, Terminal& terminal)
        : m_session(session), m_terminal(terminal)
    {
        m_terminal.SetFailureHandler([this](const std::string& text) { CountFailure(text); });
    }
    ~CommandInterpreter() { m_terminal.SetFailureHandler(nullptr); }
    CommandInterpreter(const CommandInterpreter&) = delete;
    CommandInterpreter& operator=(const CommandInterpreter&) = delete;

    // Reads and runs commands until `quit` or the end of the input.
    void Run();
    // Runs one line; false when it ends the session. A bad line prints an error and goes on.
    bool Execute(const std::string& line);
    // While the control waits for input: reads one line of input commands (type, key, click,
    // rclick, cancel-progress) and queues their input; false for an empty line or the end of
    // the input.
    bool ReadWaitedInput();

    // The commands come from a script: each failed command is also reported on `errors` as
    // "SCRIPT:LINE: message" (once a line).
    void ReportFailuresAs(const std::string& scriptName, std::ostream& errors)
    {
        m_scriptName = scriptName;
        m_failureReport = &errors;
    }
    // Called after every command (a line that is neither blank nor a comment, `quit` aside) once
    // its messages are handled, while the control waits for input too.
    void SetAfterCommand(std::function<void()> hook) { m_afterCommand = std::move(hook); }
    // How many lines failed (an unknown command, bad arguments, a failed member access, a
    // script's answer that is none of a question's choices).
    int Failures() const { return m_failures; }

private:
    struct Command;
    static const Command kCommands[];

    // Execute without the after-command hook.
    bool RunLine(const std::string& line);

    // The handlers; `rest` is the line after the command's name.
    bool Get(const std::string& rest);
    bool Put(const std::string& rest);
    bool Call(const std::string& rest);
    bool Type(const std::string& rest);
    bool Key(const std::string& rest);
    bool Click(const std::string& rest);
    bool RightClick(const std::string& rest);
    bool CancelProgress(const std::string& rest);
    bool Show(const std::string& rest);
    bool ShowRtf();
    bool Save(const std::string& rest);
    bool Snapshot(const std::string& rest);
    bool Load(const std::string& rest);
    bool Word(const std::string& rest);
    bool EditInWord(const std::string& rest);
    bool Help(const std::string& rest);
    bool HelpOn(const std::string& name);
    bool Members(const std::string& rest);
    bool Quit(const std::string& rest);

    bool ClickWith(platform::MouseButton button, const std::string& rest);
    // Prints a failed member access: the status, and the control's exception when it raised one.
    void PrintFailure(const std::string& what, HRESULT hr);
    void Error(const std::string& text);
    // Counts a failure of the line read last, once a line, and reports it for a script.
    void CountFailure(const std::string& text);
    // The control's editor window; prints an error and gives null when there is none.
    HWND RequireEditor();

    HostSession& m_session;
    Terminal& m_terminal;
    bool m_waiting = false; // inside ReadWaitedInput: input is queued, not pumped
    int m_failures = 0;
    int m_reportedLine = 0; // the script line last reported as failed
    std::string m_scriptName;
    std::ostream* m_failureReport = nullptr;
    std::function<void()> m_afterCommand;
};
} // namespace host
