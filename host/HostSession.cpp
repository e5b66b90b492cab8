// The host's control: module registration, COM, the container window and the event printer.
#include "host/HostSession.h"

#include "host/ValueText.h"
#include "platform/user/Desktop.h"
#include "platform/user/winuser.h"
#include "platform/win/codepage.h"
#include "platform/win/libloader.h"
#include "platform/word/WordServer.h"

#include <filesystem>
#include <unistd.h>

namespace host
{
namespace
{
// Runs the life of one embedded control, from starting COM and loading its module to giving both
// back. StartModule must succeed before a control can be made, because it builds the container
// that CreateControl uses. The container holds the control, while m_site is a plain pointer to it
// that is cleared when the control goes. Events collect at the site until PrintEvents prints and
// clears them, so they are printed before a site is destroyed. Stop undoes the steps in an order
// that keeps the module loaded while its control exists.
constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
} // namespace

std::string DefaultModulePath()
{
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the bare file name leaves the search to the loader. Otherwise
    // /opt/q/bin/host gives /opt/q/lib/libquillaret.so.
    if (ec)
        return "libquillaret.so";
    return (program.parent_path().parent_path() / "lib" / "libquillaret.so").string();
}

bool HostSession::Start(const std::string& modulePath, std::string* error)
{
    // CreateControl is skipped when StartModule fails, since there may then be no container to
    // use.
    return StartModule(modulePath, error) && CreateControl(InitFrom::New, nullptr, error);
}

bool HostSession::StartModule(const std::string& modulePath, std::string* error)
{
    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr))
    {
        *error = "CoInitialize failed: " + ShowStatus(hr);
        return false;
    }
    // Set after success alone, so that Stop calls CoUninitialize just when it has a CoInitialize
    // to balance.
    m_comStarted = true;
    InstallWordWhenMissing();

    m_module = LoadLibraryA(modulePath.c_str());
    if (m_module == nullptr)
    {
        *error = "cannot load the module " + modulePath + ": " +
                 ShowStatus(HRESULT_FROM_WIN32(GetLastError()));
        return false;
    }
    auto registerServer = reinterpret_cast<HRESULT (*)()>(
        reinterpret_cast<void*>(GetProcAddress(m_module, "DllRegisterServer")));
    if (registerServer == nullptr)
    {
        *error = modulePath + " exports no DllRegisterServer";
        return false;
    }
    hr = registerServer();
    if (FAILED(hr))
    {
        *error = "DllRegisterServer failed: " + ShowRegistrationStatus(hr);
        return false;
    }
    m_terminal.Print("module registered: " + modulePath);

    m_container = std::make_unique<OleContainer>(kWindowWidth, kWindowHeight);
    SetWindowTextA(m_container->GetWindow(), "Quillaret host");
    return true;
}

void HostSession::InstallWordWhenMissing()
{
    CLSID clsid{};
    if (SUCCEEDED(CLSIDFromProgID(u"Word.Application", &clsid)))
        return;
    // The result is a Win32 error code, which is why it is converted before ShowStatus. A failure
    // is printed but does not stop the session.
    const LONG result = platform::word::RegisterWordServer();
    if (result == ERROR_SUCCESS)
        m_terminal.Print("Word.Application was not installed: the platform's Word substitute is "
                         "registered for it");
    else
        m_terminal.Print("Word.Application is not installed and the Word substitute could not be "
                         "registered: " +
                         ShowStatus(HRESULT_FROM_WIN32(result)) +
                         "; the control works without Word");
}

bool HostSession::CreateControl(InitFrom from, MemoryPropertyBag* bag, std::string* error)
{
    RECT client{};
    GetClientRect(m_container->GetWindow(), &client);
    // Starts as a failure so that the error text has a status even if the call leaves it unset.
    HRESULT hr = E_FAIL;
    m_site = m_container->CreateControl(kProgId, client, &hr, OleContainer::Activation::UI, from,
                                        bag, nullptr);
    if (m_site == nullptr)
    {
        *error = "cannot create the control " + Utf8(kProgId) + ": " + ShowStatus(hr);
        return false;
    }
    m_terminal.Print(
        "control created: " + Utf8(kProgId) +
        (Editor() != nullptr ? ", its editor window is shown" : ", but it shows no editor window"));
    // Prints what the control fired while being created before Pump delivers queued messages,
    // which may fire more.
    PrintEvents();
    Pump();
    return true;
}

bool HostSession::Recreate(MemoryPropertyBag& bag, std::string* error)
{
    if (m_site != nullptr)
    {
        // The recorded events belong to the site and must be read before it is destroyed.
        PrintEvents();
        m_container->DestroyControl(m_site);
        m_site = nullptr;
    }
    return CreateControl(InitFrom::Bag, &bag, error);
}

// May be called repeatedly, and after a start that failed halfway: each step checks its own state
// and resets it.
void HostSession::Stop()
{
    if (m_container)
    {
        if (m_site != nullptr)
            PrintEvents();
        m_container.reset(); // closes and releases the control
        m_site = nullptr;
    }
    if (m_module != nullptr)
    {
        // Lets COM drop servers no longer in use before the session gives up its own hold on the
        // module.
        CoFreeUnusedLibraries();
        FreeLibrary(m_module);
        m_module = nullptr;
    }
    if (m_comStarted)
    {
        CoUninitialize();
        m_comStarted = false;
    }
}

HWND HostSession::Editor() const
{
    return m_site == nullptr ? nullptr : EditorWindowOf(m_site);
}

HWND EditorWindowOf(const ControlSite* site)
{
    HWND control = site->GetControlWindow();
    if (control == nullptr)
        return nullptr;
    // Looks at direct children alone and returns the first whose class name matches exactly,
    // including case.
    for (HWND child = GetWindow(control, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
    {
        char cls[64] = {};
        GetClassNameA(child, cls, sizeof cls);
        if (std::string(cls) == "RichEdit50W")
            return child;
    }
    return nullptr;
}

void HostSession::Pump()
{
    if (m_container)
        m_container->PumpMessages();
    PrintEvents();
}

void HostSession::PrintEvents()
{
    if (m_site == nullptr)
        return;
    for (const RecordedEvent& e : m_site->Events())
    {
        // An event without a name is shown by number, so event 5 without arguments prints as
        // "event: DISPID 5".
        std::string line =
            "event: " + (e.name.empty() ? "DISPID " + std::to_string(e.dispid) : Utf8(e.name));
        if (!e.args.empty())
        {
            line += "(";
            for (size_t i = 0; i < e.args.size(); ++i)
                line += (i ? ", " : "") + ShowValue(e.args[i]);
            line += ")";
        }
        m_terminal.Print(line);
    }
    // Clearing after the loop keeps the next call from printing the same events again.
    m_site->ClearEvents();
}
} // namespace host
