// Test doubles for the COM tests: an object that counts its references and a dispatch object
// with a value property.
#pragma once

#include "platform/com/ole2.h"
#include "tests/support/TestDispatch.h"

#include <atomic>

// Counts references and records whether it was destroyed; owned by the test (starts at 1).
class CountingObject : public IUnknown
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown)
        {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }

    std::atomic<ULONG> refs{1};
};

// A dispatch object whose DISPID_VALUE property returns a copy of `value`.
class ValueObject : public TestDispatch
{
public:
    ValueObject() { VariantInit(&value); }
    ~ValueObject() { VariantClear(&value); }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override
    {
        ++invocations;
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || params->cArgs != 0)
            return DISP_E_MEMBERNOTFOUND;
        if (!hasValue)
            return DISP_E_MEMBERNOTFOUND;
        return VariantCopy(result, &value);
    }

    VARIANT value;
    bool hasValue = true;
    int invocations = 0;
};
