// The IUnknown and IDispatch plumbing of a dispatch test double, which a test derives from and
// gives its own Invoke.
#pragma once

#include "platform/com/ole2.h"

#include <atomic>

// Owned by the test: it starts with one reference and Release never deletes it, so that a test
// can read the count. It answers IUnknown, IDispatch and, when given, one more interface (an
// event interface a sink stands for); it has no type information.
class TestDispatch : public IDispatch
{
public:
    explicit TestDispatch(const IID& also = IID_IDispatch) : m_also(also) {}
    virtual ~TestDispatch() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_also)
        {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }

    std::atomic<ULONG> refs{1};

private:
    IID m_also;
};
