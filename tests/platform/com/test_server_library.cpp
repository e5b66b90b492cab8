// A tiny in-process COM server that the class-object tests register and load by path: one
// class whose objects count themselves, DllGetClassObject and DllCanUnloadNow.
#include "platform/com/ole2.h"

#include <atomic>

namespace
{
// {6B1E2C40-1D9A-4C55-9E0B-3F1A2B3C4D5E}
const CLSID kServerClass = {
    0x6B1E2C40, 0x1D9A, 0x4C55, {0x9E, 0x0B, 0x3F, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};

// These two counts decide together whether the library may be unloaded: live objects here,
// outstanding LockServer calls below.
std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

class ServerObject final : public IUnknown
{
public:
    ServerObject() { ++g_objects; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown)
        {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because m_refs is gone once the object has deleted
        // itself.
        ULONG refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }

private:
    // Private, so that code outside the class can't delete an object or put one on the stack; it
    // has to end through Release.
    ~ServerObject() { --g_objects; }
    // Starts at 1, the reference held by whoever created the object.
    std::atomic<ULONG> m_refs{1};
};

class Factory final : public IClassFactory
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory)
        {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a static object that is never deleted, so these counts are fixed numbers and
    // don't track its users.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The new object starts with one reference. A successful QueryInterface makes it 2 and the
        // Release below leaves the caller's 1; a refused interface leaves it at 1, so the same
        // Release destroys the object and g_objects drops again.
        auto* object = new ServerObject();
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        lock ? ++g_locks : --g_locks;
        return S_OK;
    }
};
Factory g_factory;
} // namespace

// C linkage and default visibility keep the plain name exported, so a loader can look it up by
// that name.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid,
                                                                            REFIID riid, void** ppv)
{
    *ppv = nullptr;
    if (rclsid != kServerClass)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    // An object that is still alive or a lock that is still held is enough to answer S_FALSE.
    return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

// How many of the server's objects are alive (for the tests' checks).
extern "C" __attribute__((visibility("default"))) long TestServerObjectCount()
{
    return g_objects;
}
