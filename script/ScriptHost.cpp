// The script host: the heap, the page's objects, error reports and the run's end.
#include "script/ScriptHost.h"

#include "host/ValueText.h"
#include "platform/com/winreg.h"
#include "platform/user/Desktop.h"
#include "platform/user/winuser.h"
#include "platform/win/clock.h"
#include "script/DispatchBridge.h"
#include "script/EventSink.h"
#include "script/WScriptObject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace script
{
namespace
{
// RunSource hands this to duk_create_heap. Duktape calls it for an error that no protected call
// catches and does not allow it to return, so it ends the process.
void Fatal(void* udata, const char* message)
{
    std::fprintf(stderr, "quillaret-script: the script engine failed: %s\n",
                 message ? message : "no message");
    std::abort();
}

// A class that registers itself as a control (CLSID\{...}\Control) is sited on the page.
bool IsControlClass(REFCLSID clsid)
{
    LPOLESTR text = nullptr;
    if (FAILED(StringFromCLSID(clsid, &text)) || text == nullptr)
        return false;
    // Only the key's existence counts, so it is opened and closed without reading a value.
    std::string key = "CLSID\\" + host::Utf8(text) + "\\Control";
    // StringFromCLSID allocates with the COM task allocator, so the text goes back through
    // CoTaskMemFree, once the key string has its own copy.
    CoTaskMemFree(text);
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// new ActiveXObject(progId)
duk_ret_t ActiveXObject(duk_context* ctx)
{
    if (!duk_is_string(ctx, 0))
    {
        PushError(ctx, "ActiveXObject: the argument must be a ProgID string", E_INVALIDARG);
        return duk_throw(ctx);
    }
    // Either way CreateObject leaves one value on the stack: the new object, or the Error that
    // duk_throw raises.
    if (!ScriptHost::Of(ctx).CreateObject(ctx, StringAt(ctx, 0)))
        return duk_throw(ctx);
    // An object returned from a constructor call takes the place of the `this` that `new` made.
    return 1;
}

// The line of the script a stack trace names first ("(NAME:LINE)"), or 0.
int LineInStack(const std::string& stack, const std::string& name)
{
    // For the name a.js the marker is "(a.js:". In "at f (a.js:12)" atoi starts behind it and
    // stops at the parenthesis, giving 12. The innermost call stands first in the stack, so the
    // first match is the deepest frame of the script.
    std::string marker = "(" + name + ":";
    size_t at = stack.find(marker);
    if (at == std::string::npos)
        return 0;
    return std::atoi(stack.c_str() + at + marker.size());
}
} // namespace

ScriptHost::~ScriptHost()
{
    // A second call after RunSource's own finds a null context and empty lists, and does nothing.
    EndRun();
}

ScriptHost& ScriptHost::Of(duk_context* ctx)
{
    // The heap's user data is the `this` that RunSource passed to duk_create_heap, so every
    // context of that heap leads back to its host. A heap made with other user data must not be
    // passed here.
    duk_memory_functions functions{};
    duk_get_memory_functions(ctx, &functions);
    return *static_cast<ScriptHost*>(functions.udata);
}

int ScriptHost::RunFile(const std::string& path, const std::vector<std::string>& arguments)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "quillaret-script: cannot read the script %s\n", path.c_str());
        // 2 means that the script never started; kScriptError (1) stands for a script that failed.
        return 2;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    // A UTF-8 byte-order mark is no part of the script. A source shorter than three bytes simply
    // compares unequal.
    if (source.compare(0, 3, "\xEF\xBB\xBF") == 0)
        source.erase(0, 3);
    return RunSource(path, source, arguments);
}

int ScriptHost::RunSource(const std::string& name, const std::string& source,
                          const std::vector<std::string>& arguments)
{
    // One host can run several scripts in turn, so whatever an earlier run left goes before its
    // state is overwritten.
    EndRun();
    m_scriptName = name;
    m_arguments = arguments;
    m_quitting = false;
    m_quitCode = 0;
    m_handlerFailed = false;
    // Null allocators select Duktape's own. `this` becomes the user data that Of reads back, which
    // InstallWScript below already relies on.
    m_ctx = duk_create_heap(nullptr, nullptr, nullptr, this, Fatal);
    if (m_ctx == nullptr)
    {
        std::fprintf(stderr, "quillaret-script: the script engine could not start\n");
        return 2;
    }
    InstallDispatchBridge(m_ctx, &ScriptHost::ReleaseControl, this);
    duk_push_c_function(m_ctx, ActiveXObject, 1);
    duk_put_global_string(m_ctx, "ActiveXObject");
    InstallWScript(m_ctx);

    int status = 0;
    // The compile call takes this name off the stack as the file name. Errors carry it as
    // fileName, and ReportError compares that with m_scriptName to trust their line number.
    duk_push_string(m_ctx, name.c_str());
    if (duk_pcompile_lstring_filename(m_ctx, 0, source.data(), source.size()) != 0 ||
        duk_pcall(m_ctx, 0) != DUK_EXEC_SUCCESS)
    {
        // Quit unwinds the script by a throw, so the flag is looked at before anything is reported
        // as an error. The branch further down covers a script that caught that throw and still
        // ran to its end.
        if (m_quitting)
            status = m_quitCode;
        else
        {
            ReportError(m_ctx, "");
            status = kScriptError;
        }
    }
    else if (m_quitting)
        status = m_quitCode;
    // Compile error, runtime error and result each leave exactly one value, so one pop fits all
    // paths.
    duk_pop(m_ctx);
    // Messages still waiting are delivered while the heap and the sinks exist, so their handlers
    // can run and may still set m_handlerFailed.
    Pump();
    // A handler's error turns only a 0 into kScriptError; after WScript.Quit(5) the status stays
    // 5.
    if (status == 0 && m_handlerFailed)
        status = kScriptError;
    EndRun();
    return status;
}

void ScriptHost::EndRun()
{
    // Sinks go first because their handlers run in m_ctx: an event arriving after the heap is
    // destroyed would use a dead context. Disconnect gives the sink up, so the pointers are not
    // used again.
    for (EventSink* sink : m_sinks)
        sink->Disconnect();
    m_sinks.clear();
    if (m_ctx != nullptr)
    {
        // Collecting the heap lets go of every object the script still holds.
        duk_destroy_heap(m_ctx);
        m_ctx = nullptr;
    }
    // Finalizers run by the heap's end have queued their sites through ReleaseControl, so the
    // queue is emptied after it.
    DestroyReleasedControls();
    // Controls the script never let go (the heap's end ran no finalizer for them).
    for (ControlSite* site : m_controls)
        if (OleContainer* container = m_session.Container())
            container->DestroyControl(site);
    m_controls.clear();
}

void ScriptHost::ReleaseControl(void* owner, ControlSite* site)
{
    // A collection can begin inside many engine calls, so the site is only queued here.
    // DestroyReleasedControls takes it off the page later, from Pump, CreateObject or EndRun.
    auto* self = static_cast<ScriptHost*>(owner);
    self->m_released.push_back(site);
}

void ScriptHost::DestroyReleasedControls()
{
    OleContainer* container = m_session.Container();
    // Each entry is taken off before its control is destroyed, so sites queued meanwhile are still
    // picked up by this loop.
    while (!m_released.empty())
    {
        ControlSite* site = m_released.back();
        m_released.pop_back();
        // Only a site still listed in m_controls is destroyed. It is erased first, so a second
        // queue entry for it is skipped.
        auto it = std::find(m_controls.begin(), m_controls.end(), site);
        if (it == m_controls.end())
            continue;
        m_controls.erase(it);
        if (container != nullptr)
            container->DestroyControl(site);
    }
}

bool ScriptHost::CreateObject(duk_context* ctx, const std::string& progId)
{
    // Controls already let go must not count against the limit checked below.
    DestroyReleasedControls();
    std::u16string wide = host::Utf16(progId);
    CLSID clsid{};
    // An unknown ProgID fails here, passes both branches and ends at the common error below.
    HRESULT hr = CLSIDFromProgID(wide.c_str(), &clsid);
    if (SUCCEEDED(hr) && IsControlClass(clsid))
    {
        // At the limit a forced collection queues the controls that are out of reach. If one of 64
        // was, 63 remain after the second clean-up and creation goes on; otherwise the second test
        // refuses it.
        if (m_controls.size() >= kMaxLiveControls)
        {
            // Controls the script no longer reaches may still wait for their collection.
            duk_gc(ctx, 0);
            DestroyReleasedControls();
        }
        if (m_controls.size() >= kMaxLiveControls)
        {
            PushError(ctx,
                      "ActiveXObject: cannot create \"" + progId + "\": the page already holds " +
                          std::to_string(kMaxLiveControls) +
                          " controls; let some go (set their variables to null) first",
                      E_OUTOFMEMORY);
            return false;
        }
        OleContainer* container = m_session.Container();
        RECT client{};
        GetClientRect(container->GetWindow(), &client);
        // The control gets the window's whole client area, so controls alive together overlap.
        ControlSite* site = container->CreateControl(clsid, client, &hr,
                                                     OleContainer::Activation::UI);
        if (site != nullptr && site->GetDispatch() != nullptr)
        {
            // The site is listed before it is wrapped, since Click and DestroyReleasedControls act
            // only on sites in this list.
            m_controls.push_back(site);
            PushDispatch(ctx, site->GetDispatch(), site);
            return true;
        }
        if (site != nullptr)
        {
            // A control without IDispatch is of no use to a script, so it leaves the page again.
            // hr may still hold success from the creation, hence the explicit code.
            container->DestroyControl(site);
            hr = E_NOINTERFACE;
        }
    }
    else if (SUCCEEDED(hr))
    {
        IDispatch* dispatch = nullptr;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch,
                              reinterpret_cast<void**>(&dispatch));
        if (SUCCEEDED(hr) && dispatch != nullptr)
        {
            PushDispatch(ctx, dispatch);
            // This gives back the reference CoCreateInstance returned; the pushed object has to
            // hold its own.
            dispatch->Release();
            return true;
        }
    }
    PushError(ctx, "ActiveXObject: cannot create \"" + progId + "\": " + host::ShowStatus(hr),
              hr);
    return false;
}

bool ScriptHost::ConnectObject(duk_context* ctx, IDispatch* object, const std::string& prefix)
{
    HRESULT hr = S_OK;
    std::string why;
    // The report function captures `this`, so a sink must not outlive the host; EndRun disconnects
    // every sink in m_sinks.
    EventSink* sink = EventSink::Connect(
        object, ctx, prefix,
        [this](duk_context* c, const std::string& handler) {
            if (m_quitting)
                return; // WScript.Quit in a handler ends the page, it is no error
            ReportError(c, "in the event handler " + handler);
            m_handlerFailed = true;
        },
        &hr, &why);
    if (sink == nullptr)
    {
        PushError(ctx, "WScript.ConnectObject: " + why + " (" + host::ShowStatus(hr) + ")", hr);
        return false;
    }
    m_sinks.push_back(sink);
    return true;
}

void ScriptHost::Pump()
{
    // Controls the script let go leave first, so no messages are pumped for them.
    DestroyReleasedControls();
    if (OleContainer* container = m_session.Container())
        container->PumpMessages();
}

void ScriptHost::Sleep(unsigned milliseconds)
{
    ULONGLONG end = GetTickCount64() + milliseconds;
    for (;;)
    {
        // Pumping comes before the time check, so even Sleep(0) lets the windows have one round.
        // The waits are at most 10 ms to keep events flowing: 25 ms becomes 10, 10 and 5 when
        // pumping takes no time.
        Pump();
        ULONGLONG now = GetTickCount64();
        if (now >= end)
            break;
        ::Sleep(static_cast<DWORD>(std::min<ULONGLONG>(end - now, 10)));
    }
}

bool ScriptHost::Click(duk_context* ctx, IDispatch* object)
{
    Pump();
    for (ControlSite* site : m_controls)
    {
        if (site->GetDispatch() != object)
            continue;
        HWND editor = host::EditorWindowOf(site);
        if (editor == nullptr ||
            !platform::InjectClick(editor, POINT{10, 10}, platform::MouseButton::Left, 0,
                                   platform::Delivery::Queue))
        {
            PushError(ctx, "WScript.Click: the control shows no editor window to click");
            return false;
        }
        // This round lets the editor take the click before the script goes on. Pump may erase from
        // m_controls, so the loop has to be left right after it.
        Pump();
        return true;
    }
    PushError(ctx, "WScript.Click: the object is not a control on this page");
    return false;
}

void ScriptHost::ReportError(duk_context* ctx, const std::string& where)
{
    std::string message;
    int line = 0;
    std::string number;
    std::string source;
    // A script can throw any value. One that is no Error, as in throw "x", is reported by its text
    // alone, without line or number.
    if (duk_is_error(ctx, -1))
    {
        duk_get_prop_string(ctx, -1, "fileName");
        std::string file = duk_is_string(ctx, -1) ? StringAt(ctx, -1) : std::string();
        duk_pop(ctx);
        duk_get_prop_string(ctx, -1, "lineNumber");
        int errorLine = duk_get_int(ctx, -1);
        duk_pop(ctx);
        duk_get_prop_string(ctx, -1, "stack");
        std::string stack = duk_is_string(ctx, -1) ? StringAt(ctx, -1) : std::string();
        duk_pop(ctx);
        // An error made by the host's own functions names the script's line in its stack.
        line = file == m_scriptName ? errorLine : LineInStack(stack, m_scriptName);
        duk_get_prop_string(ctx, -1, "number");
        if (duk_is_number(ctx, -1))
        {
            // The number is a signed 32-bit status held as a double: -2147467259 prints as
            // 0x80004005. That takes 10 characters and the terminator.
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X",
                          static_cast<unsigned>(static_cast<int32_t>(duk_get_number(ctx, -1))));
            number = hex;
        }
        duk_pop(ctx);
        duk_get_prop_string(ctx, -1, "source");
        if (duk_is_string(ctx, -1))
            source = StringAt(ctx, -1);
        duk_pop(ctx);
    }
    // duk_safe_to_string converts in place, so it works on a copy and the caller's value stays on
    // the stack as it was.
    duk_dup(ctx, -1);
    message = duk_safe_to_string(ctx, -1);
    duk_pop(ctx);
    std::string text = m_scriptName + (line > 0 ? ":" + std::to_string(line) : std::string()) +
                       ": " + (where.empty() ? "" : where + ": ") + message;
    if (!number.empty())
        text += " (number " + number + (source.empty() ? "" : ", source " + source) + ")";
    m_terminal.EndLiveLine();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}
} // namespace script
