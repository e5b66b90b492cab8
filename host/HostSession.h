// HostSession: the control embedded in the host's window. It loads and registers the module,
// starts COM (installing the Word substitute when no Word is registered), creates the control
// by its ProgID in a top-level window, activates it, and tells the terminal the events the
// control fires.
#pragma once

#include "host/Terminal.h"
#include "platform/container/OleContainer.h"

#include <memory>
#include <string>

namespace host
{
class HostSession
{
public:
    static constexpr const char16_t* kProgId = u"QUILLARET.QuillaretCtrl.1";

    explicit HostSession(Terminal& terminal) : m_terminal(terminal) {}
    ~HostSession() { Stop(); }
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Loads the module (a host path), registers it (DllRegisterServer), initialises COM and
    // creates the UI-active control. False with *error when a step fails; whatever was done
    // is undone by Stop.
    bool Start(const std::string& modulePath, std::string* error);
    // The same without the control: COM, Word, the registered module and the container window,
    // for hosts that create their controls themselves (in Container()).
    bool StartModule(const std::string& modulePath, std::string* error);
    OleContainer* Container() const { return m_container.get(); }
    // Closes the control and gives up the module and COM.
    void Stop();

    // Replaces the control by a new one made from the bag (as a host opening a saved form).
    // False with *error when it cannot be made; there is then no control.
    bool Recreate(MemoryPropertyBag& bag, std::string* error);

    ControlSite* Site() const { return m_site; }
    // The control's editor window (its "RichEdit50W" child), or null.
    HWND Editor() const;
    // Lets the window system deliver what is queued, through the control's pre-translation,
    // and prints every event fired since the last call as "event: Name".
    void Pump();
    void PrintEvents();

private:
    // The control's documents go through Word: when the registry has no "Word.Application",
    // the platform's Word substitute is registered for it (as quillaret-word /regserver does).
    void InstallWordWhenMissing();
    bool CreateControl(InitFrom from, MemoryPropertyBag* bag, std::string* error);

    Terminal& m_terminal;
    HMODULE m_module = nullptr;
    bool m_comStarted = false;
    std::unique_ptr<OleContainer> m_container;
    ControlSite* m_site = nullptr;
};

// The editor window (the "RichEdit50W" child) of a sited control, or null.
HWND EditorWindowOf(const ControlSite* site);

// The module a host finds by default: libquillaret.so in the lib folder beside the program's
// bin folder.
std::string DefaultModulePath();
} // namespace host
