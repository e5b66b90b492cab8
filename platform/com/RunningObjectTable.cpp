// The running-object table of the process: RegisterActiveObject, RevokeActiveObject and
// GetActiveObject. Strong registrations hold a reference; weak ones do not. When several
// objects of one class are registered, GetActiveObject returns the earliest registration.
#include "platform/com/ComShared.h"
#include "platform/com/ole2.h"
#include "platform/win/TestSupport.h"

#include <mutex>
#include <vector>

namespace
{
struct ActiveObject
{
    DWORD cookie;
    CLSID clsid;
    IUnknown* object;
    bool strong;
};

struct RunningObjects
{
    std::mutex mutex;
    std::vector<ActiveObject> entries;
    DWORD nextCookie = 1;
};

RunningObjects& Table()
{
    static RunningObjects* table = new RunningObjects(); // outlives every static destructor
    return *table;
}

// Each test starts with an empty table; the references strong entries held are given back.
void ResetRunningObjects()
{
    std::vector<ActiveObject> old;
    {
        RunningObjects& t = Table();
        std::lock_guard lock(t.mutex);
        old.swap(t.entries);
    }
    for (const ActiveObject& e : old)
        if (e.strong)
            e.object->Release();
}
const bool g_resetHook = platform::test::AddResetHook(&ResetRunningObjects);
} // namespace

extern "C"
{
    WINAPI_EXPORT HRESULT STDAPICALLTYPE RegisterActiveObject(IUnknown* punk, REFCLSID rclsid,
                                                              DWORD dwFlags, DWORD* pdwRegister)
    {
        if (!punk || !pdwRegister)
            return E_INVALIDARG;
        *pdwRegister = 0;
        if (!platform::ComInitializedOnThread())
            return CO_E_NOTINITIALIZED;
        bool strong = (dwFlags & ACTIVEOBJECT_WEAK) == 0;
        // The table keeps the object's identity, as the ROT does.
        IUnknown* identity = nullptr;
        if (FAILED(punk->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) ||
            !identity)
            return E_NOINTERFACE;
        if (!strong)
            identity->Release();
        RunningObjects& t = Table();
        std::lock_guard lock(t.mutex);
        DWORD cookie = t.nextCookie++;
        if (t.nextCookie == 0)
            t.nextCookie = 1;
        t.entries.push_back(ActiveObject{cookie, rclsid, identity, strong});
        *pdwRegister = cookie;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE RevokeActiveObject(DWORD dwRegister, void*)
    {
        ActiveObject entry{};
        bool found = false;
        {
            RunningObjects& t = Table();
            std::lock_guard lock(t.mutex);
            for (auto it = t.entries.begin(); it != t.entries.end(); ++it)
                if (it->cookie == dwRegister)
                {
                    entry = *it;
                    t.entries.erase(it);
                    found = true;
                    break;
                }
        }
        if (!found)
            return E_INVALIDARG;
        // Released outside the lock: the object's destructor may revoke or register others.
        if (entry.strong)
            entry.object->Release();
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE GetActiveObject(REFCLSID rclsid, void*, IUnknown** ppunk)
    {
        if (!ppunk)
            return E_INVALIDARG;
        *ppunk = nullptr;
        if (!platform::ComInitializedOnThread())
            return CO_E_NOTINITIALIZED;
        IUnknown* object = nullptr;
        {
            RunningObjects& t = Table();
            std::lock_guard lock(t.mutex);
            for (const ActiveObject& e : t.entries)
                if (e.clsid == rclsid)
                {
                    object = e.object;
                    object->AddRef();
                    break;
                }
        }
        if (!object)
            return MK_E_UNAVAILABLE;
        *ppunk = object;
        return S_OK;
    }
}
