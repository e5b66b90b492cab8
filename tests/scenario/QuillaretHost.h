// A host of the real control module: a fresh root, libquillaret.so loaded and registered the
// COM way, a container window, and the host's eyes on the control (its editor window, the
// registry, the desktop's journal).
#pragma once

#include "control/QuillaretIds.h"

#include "platform/container/OleContainer.h"
#include "platform/richedit/richedit.h"
#include "platform/user/Desktop.h"
#include "platform/user/MessageBox.h"
#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/libloader.h"

#include "tests/support/ModuleExport.h"
#include "tests/support/RegistryReading.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Loads the control library, registers it and opens a container, then gives scenario tests helpers
// to create controls and inspect their editor window. Controls are found by ProgID, so
// registration has to come before Create. Teardown runs the other way: the container lets go of
// its controls, the module is checked for live objects and unloaded, and COM is closed last. An
// interface a test forgets to release therefore shows up as a failed unload check.
class QuillaretHost : public ::testing::Test
{
protected:
    // 400 by 300 pixels, which fits inside the 640 by 480 container.
    static constexpr RECT kRect = {10, 10, 410, 310};

    void SetUp() override
    {
        // The scripted desktop is shared between tests; without a reset, journal entries or queued
        // answers left by an earlier one would upset checks such as a journal size of 1.
        platform::DefaultScriptedDesktop().Reset();
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        LoadModule();
        ASSERT_EQ(registerServer(), S_OK);
        host = std::make_unique<OleContainer>(640, 480);
    }
    void TearDown() override
    {
        // The container holds the controls, so it goes first; otherwise the unload check would
        // find them alive.
        host.reset();
        // The module is null when loading failed or when the test has already unloaded it itself.
        if (module != nullptr)
            UnloadModule();
        CoUninitialize();
        platform::DefaultScriptedDesktop().Reset();
    }

    void LoadModule()
    {
        module = LoadLibraryA(QUILLARET_MODULE_PATH);
        ASSERT_NE(module, nullptr) << QUILLARET_MODULE_PATH;
        registerServer = Export<HRESULT (*)()>("DllRegisterServer");
        unregisterServer = Export<HRESULT (*)()>("DllUnregisterServer");
        canUnload = Export<HRESULT (*)()>("DllCanUnloadNow");
        getClassObject = Export<HRESULT (*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
        ASSERT_TRUE(registerServer && unregisterServer && canUnload && getClassObject);
    }
    // Lets COM give up the module it loaded for the class objects, then unloads it: the next
    // load starts the module again.
    void UnloadModule()
    {
        // DllCanUnloadNow answers S_OK when the module has no objects or locks left, which makes
        // this the leak check for the test.
        EXPECT_EQ(canUnload(), S_OK) << "a control or class object is still alive";
        // COM holds its own reference to the library from creating class objects. Both that one
        // and the fixture's have to go before the module really leaves memory.
        CoFreeUnusedLibraries();
        FreeLibrary(module);
        module = nullptr;
    }
    template <typename F> F Export(const char* name) { return ModuleExport<F>(module, name); }

    // A control made by ProgID through the registry, sited in the host's window.
    ControlSite* Create(OleContainer::Activation activation = OleContainer::Activation::UI,
                        InitFrom from = InitFrom::New, IPropertyBag* bag = nullptr,
                        IStream* stream = nullptr, RECT rc = kRect)
    {
        // Starting from a failure code means that a creation which never sets the result cannot
        // pass as S_OK.
        HRESULT hr = E_FAIL;
        ControlSite* site = host->CreateControl(u"QUILLARET.QuillaretCtrl.1", rc, &hr, activation,
                                                from, bag, stream);
        EXPECT_EQ(hr, S_OK);
        EXPECT_NE(site, nullptr);
        return site;
    }
    // A control made from a property bag holding the given keys (the rest default).
    ControlSite* CreateFromBag(MemoryPropertyBag& bag,
                               OleContainer::Activation activation = OleContainer::Activation::UI,
                               RECT rc = kRect)
    {
        return Create(activation, InitFrom::Bag, &bag, nullptr, rc);
    }

    // Returns null when the control has no window or no rich edit child, so tests can also use it
    // to show that no editor exists.
    static HWND Editor(ControlSite* site)
    {
        HWND control = site->GetControlWindow();
        if (control == nullptr)
            return nullptr;
        HWND found = nullptr;
        // The walk goes on after a match, so a second editor window is noticed too; in that case
        // the last one found is returned.
        for (HWND child = GetWindow(control, GW_CHILD); child != nullptr;
             child = GetWindow(child, GW_HWNDNEXT))
        {
            char cls[64] = {};
            GetClassNameA(child, cls, sizeof cls);
            if (std::string(cls) == "RichEdit50W")
            {
                EXPECT_EQ(found, nullptr) << "one editor window at a time";
                found = child;
            }
        }
        return found;
    }
    static DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

    static CHARFORMAT2A DefaultFormat(HWND editor)
    {
        CHARFORMAT2A cf{};
        // The rich edit control tells the versions of this structure apart by cbSize, so it has to
        // be set before the message is sent.
        cf.cbSize = sizeof(cf);
        // SCF_DEFAULT asks for the control's default format, not that of the current selection.
        SendMessageA(editor, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
        return cf;
    }
    static std::string Text(HWND editor)
    {
        // Holds at most 4095 bytes of ANSI text and the NUL; longer text is cut.
        char buffer[4096] = {};
        GetWindowTextA(editor, buffer, sizeof buffer);
        return buffer;
    }

    static OleVariant Get(ControlSite* site, const char16_t* name)
    {
        OleVariant v;
        // An ASSERT would need a void function. After a failure the variant is still returned, so
        // the caller's own check fails as well.
        EXPECT_EQ(site->Get(name, &v), S_OK) << "get";
        return v;
    }
    static std::string Ansi(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

    // Built with the fixture object, before SetUp runs, so a derived fixture can put files into
    // the root ahead of loading the module.
    platform::ScopedTestRoot root;
    HMODULE module = nullptr;
    HRESULT (*registerServer)() = nullptr;
    HRESULT (*unregisterServer)() = nullptr;
    HRESULT (*canUnload)() = nullptr;
    HRESULT (*getClassObject)(REFCLSID, REFIID, void**) = nullptr;
    std::unique_ptr<OleContainer> host;
};
