// ScriptHost: runs a JavaScript file as a script-driven page of the host application runs.
// The page is the host session's container window: `new ActiveXObject(progId)` sites a
// control class there (so that its editor window exists, as an <object> on a page) and
// creates any other registered class as an automation object. WScript gives the script its
// arguments, output, waits, events and files. Errors are reported with the script's line.
#pragma once

#include "host/HostSession.h"
#include "host/Terminal.h"

#include <duktape.h>
#include <string>
#include <vector>

namespace script
{
class EventSink;

class ScriptHost
{
public:
    // Controls alive on the page at one time; creating one more is refused with an Error.
    static constexpr size_t kMaxLiveControls = 64;
    // Exit statuses besides 0 and WScript.Quit's code.
    static constexpr int kScriptError = 1;

    // `session` is started (StartModule); `terminal` takes WScript.Echo and error reports.
    ScriptHost(host::HostSession& session, host::Terminal& terminal)
        : m_session(session), m_terminal(terminal)
    {
    }
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Runs the script; the status: 0 when it ran to its end, WScript.Quit's code, or
    // kScriptError after an uncaught error was reported ("FILE:LINE: Error: message").
    int RunFile(const std::string& path, const std::vector<std::string>& arguments);
    int RunSource(const std::string& name, const std::string& source,
                  const std::vector<std::string>& arguments);

    static ScriptHost& Of(duk_context* ctx);

    // What the script's objects ask of the page. Each pushes its result, or pushes an Error
    // and returns false.
    bool CreateObject(duk_context* ctx, const std::string& progId);
    bool ConnectObject(duk_context* ctx, IDispatch* object, const std::string& prefix);
    // Lets the windows have their messages for `milliseconds` of the platform clock.
    void Sleep(unsigned milliseconds);
    // A left click into the editor window of the control `object` (a control on this page).
    bool Click(duk_context* ctx, IDispatch* object);
    void Pump();

    host::Terminal& Terminal() { return m_terminal; }
    const std::vector<std::string>& Arguments() const { return m_arguments; }
    // The script's file as it was named to RunFile (or the name given to RunSource).
    const std::string& ScriptName() const { return m_scriptName; }
    void RequestQuit(int code)
    {
        m_quitting = true;
        m_quitCode = code;
    }
    bool Quitting() const { return m_quitting; }
    // Reports the error on the top of the stack (with its line) on standard error.
    void ReportError(duk_context* ctx, const std::string& where);

private:
    static void ReleaseControl(void* owner, ControlSite* site);
    void DestroyReleasedControls();
    void EndRun();

    host::HostSession& m_session;
    host::Terminal& m_terminal;
    duk_context* m_ctx = nullptr;
    std::string m_scriptName;
    std::vector<std::string> m_arguments;
    std::vector<EventSink*> m_sinks;
    std::vector<ControlSite*> m_controls;  // sited by the script and not yet let go
    std::vector<ControlSite*> m_released;  // let go, taken off the page at the next safe point
    bool m_quitting = false;
    int m_quitCode = 0;
    bool m_handlerFailed = false;
};
} // namespace script
