// A test root with the test control module loaded and registered, and helpers to call the
// control through its IDispatch.
#pragma once

#include "platform/container/OleVariant.h"
#include "platform/com/OleControlInterfaces.h"
#include "platform/win/TestSupport.h"
#include "platform/win/libloader.h"

#include "tests/support/ModuleExport.h"
#include "tests/support/RegistryReading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Loads the control module for each test, registers it while a test root is in place, and wraps
// the calls into a control's IDispatch. SetUp starts COM, resolves the exports and registers the
// server, which NewControl relies on to find the ProgID. TearDown undoes the loading in reverse.
// Get and Put both go through Invoke, which builds the argument block. NewControl and Query return
// raw pointers that carry a reference, and the test has to release it.
class ControlFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // CoInitialize returns S_FALSE when the thread is already initialized, so any success code
        // is accepted.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        module = LoadLibraryA(TEST_CONTROL_MODULE);
        ASSERT_NE(module, nullptr) << TEST_CONTROL_MODULE;
        registerServer = Proc<HRESULT (*)()>("DllRegisterServer");
        unregisterServer = Proc<HRESULT (*)()>("DllUnregisterServer");
        canUnload = Proc<HRESULT (*)()>("DllCanUnloadNow");
        alive = Proc<int (*)()>("TestControlsAlive");
        ASSERT_TRUE(registerServer && unregisterServer && canUnload && alive);
        ASSERT_EQ(registerServer(), S_OK);
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a fatal failure in SetUp, so the module may never have
        // been loaded.
        if (module)
        {
            // The count comes from a function inside the module, so it has to be asked before
            // FreeLibrary.
            EXPECT_EQ(alive(), 0) << "a test control was leaked";
            FreeLibrary(module);
        }
        CoUninitialize();
    }

    // An export of the test module, as the function type it has.
    template <typename F> F Proc(const char* name) { return ModuleExport<F>(module, name); }

    // A new control through the registry (ProgID -> CLSID -> class factory).
    IDispatch* NewControl()
    {
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(u"QuillaretTest.TestCtrl.1", &clsid), S_OK);
        IDispatch* control = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&control)),
                  S_OK);
        return control;
    }

    template <typename I> I* Query(IUnknown* object, REFIID iid)
    {
        I* p = nullptr;
        EXPECT_EQ(object->QueryInterface(iid, reinterpret_cast<void**>(&p)), S_OK);
        return p;
    }

    // One Invoke with the arguments in declaration order.
    HRESULT Invoke(IDispatch* d, DISPID id, WORD flags, std::vector<OleVariant> args,
                   OleVariant* result = nullptr, EXCEPINFO* info = nullptr, UINT* argErr = nullptr)
    {
        // DISPPARAMS wants the last argument first, so Add(2, 3) travels as 3, 2. The elements are
        // plain VARIANT copies that free nothing; args keeps ownership of the strings until the
        // call is over.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                             static_cast<UINT>(reversed.size()), 0};
        // A property put has to mark its new value with the named argument DISPID_PROPERTYPUT, or
        // a dispatch may reject the call.
        if (flags & DISPATCH_PROPERTYPUT)
        {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        EXCEPINFO local{};
        UINT localErr = 0;
        OleVariant localResult;
        HRESULT hr = d->Invoke(id, IID_NULL, 0, flags, &params, result ? result : &localResult,
                               info ? info : &local, argErr ? argErr : &localErr);
        // A caller that passes info receives the exception strings and must free them. Otherwise
        // they are freed here; SysFreeString ignores null, so a call without an exception is fine.
        if (!info)
        {
            SysFreeString(local.bstrDescription);
            SysFreeString(local.bstrSource);
            SysFreeString(local.bstrHelpFile);
        }
        return hr;
    }
    // A failed read is recorded but does not stop the test, and v is returned all the same.
    OleVariant Get(IDispatch* d, DISPID id)
    {
        OleVariant v;
        EXPECT_EQ(Invoke(d, id, DISPATCH_PROPERTYGET, {}, &v), S_OK) << "get " << id;
        return v;
    }
    HRESULT Put(IDispatch* d, DISPID id, const OleVariant& value)
    {
        return Invoke(d, id, DISPATCH_PROPERTYPUT, {value});
    }

    platform::ScopedTestRoot root;
    HMODULE module = nullptr;
    HRESULT (*registerServer)() = nullptr;
    HRESULT (*unregisterServer)() = nullptr;
    HRESULT (*canUnload)() = nullptr;
    int (*alive)() = nullptr;
};
