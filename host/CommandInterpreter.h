// CommandInterpreter: the host's command language, one command a line, run against the
// embedded control: get, put, call, type, key, click, rclick, cancel-progress, show, save, load,
// word (a visible Word), help, quit.
#pragma once

#include "host/HostSession.h"
#include "host/Terminal.h"
#include "platform/user/Desktop.h"

#include <string>

namespace host
{
class CommandInterpreter
{
public:
    CommandInterpreter(HostSession& session, Terminal& terminal)
        : m_session(session), m_terminal(terminal)
    {
    }

    // Reads and runs commands until `quit` or the end of the input.
    void Run();
    // Runs one line; false when it ends the session. A bad line prints an error and goes on.
    bool Execute(const std::string& line);
    // While the control waits for input: reads one line of input commands (type, key, click,
    // rclick, cancel-progress) and queues their input; false for an empty line or the end of
    // the input.
    bool ReadWaitedInput();

private:
    struct Command;
    static const Command kCommands[];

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
    bool Save(const std::string& rest);
    bool Load(const std::string& rest);
    bool Word(const std::string& rest);
    bool EditInWord(const std::string& rest);
    bool Help(const std::string& rest);
    bool Quit(const std::string& rest);

    bool ClickWith(platform::MouseButton button, const std::string& rest);
    // Prints a failed member access: the status, and the control's exception when it raised one.
    void PrintFailure(const std::string& what, HRESULT hr);
    void Error(const std::string& text);
    // The control's editor window; prints an error and gives null when there is none.
    HWND RequireEditor();

    HostSession& m_session;
    Terminal& m_terminal;
    bool m_waiting = false; // inside ReadWaitedInput: input is queued, not pumped
};
} // namespace host
