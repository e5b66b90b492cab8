// Class factories: the process-wide list, IClassFactory, and the module exports' helpers.
#include "platform/mfc/COleObjectFactory.h"

#include "platform/mfc/AfxOle.h"
#include "platform/win/libloader.h"

#include <algorithm>
#include <dlfcn.h>
#include <vector>

namespace
{
// A function-local static is built on first use, so static factories in any source file can
// register during start-up, whatever the initialization order.
std::vector<COleObjectFactory*>& Factories()
{
    static std::vector<COleObjectFactory*> list;
    return list;
}

// The load base of the shared object or program holding an address; modules are told apart
// by it.
const void* ModuleBase(const void* address)
{
    Dl_info info{};
    if (address && dladdr(address, &info) && info.dli_fbase)
        return info.dli_fbase;
    return nullptr;
}
} // namespace

HINSTANCE AfxModuleOfAddress(const void* address)
{
    return platform::ModuleFromAddress(address);
}

// Asks for the module handle's file name first and falls back on the name dladdr reports. An
// address that belongs to no module gives an empty string.
std::string AfxModulePathOfAddress(const void* address)
{
    char path[MAX_PATH * 4] = {};
    HINSTANCE module = AfxModuleOfAddress(address);
    if (module && GetModuleFileNameA(module, path, sizeof(path)) > 0)
        return path;
    Dl_info info{};
    if (address && dladdr(address, &info) && info.dli_fname)
        return info.dli_fname;
    return std::string();
}

// The creator's code address doubles as the mark of the owning module. A factory with a null
// creator therefore matches no module, and its CreateInstance fails with E_UNEXPECTED.
COleObjectFactory::COleObjectFactory(REFCLSID clsid, AfxObjectCreator creator,
                                     BOOL /*bMultiInstance*/, const char* lpszProgID)
    : m_clsid(clsid), m_creator(creator), m_strProgID(lpszProgID ? lpszProgID : ""),
      m_moduleAddress(reinterpret_cast<const void*>(creator))
{
    Factories().push_back(this);
}

COleObjectFactory::~COleObjectFactory()
{
    auto& list = Factories();
    // Without this, Find and UpdateRegistryAllOf would follow a dangling pointer once the factory
    // is gone. The order of the others is kept.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

HINSTANCE COleObjectFactory::GetModule() const
{
    return AfxModuleOfAddress(m_moduleAddress);
}

bool COleObjectFactory::IsInModuleOf(const void* address) const
{
    const void* base = ModuleBase(address);
    // The null test matters: two addresses of unknown modules would otherwise compare equal.
    return base && base == ModuleBase(m_moduleAddress);
}

BOOL COleObjectFactory::UpdateRegistry(BOOL)
{
    return TRUE;
}

// A null moduleAddress selects the factories of every module. After a failure, the entries already
// written or removed by earlier factories stay as they are.
BOOL COleObjectFactory::UpdateRegistryAllOf(const void* moduleAddress, BOOL bRegister)
{
    std::vector<COleObjectFactory*> list = Factories(); // UpdateRegistry may not change it
    for (COleObjectFactory* factory : list)
        if (!moduleAddress || factory->IsInModuleOf(moduleAddress))
            if (!factory->UpdateRegistry(bRegister))
                return FALSE;
    return TRUE;
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL bRegister)
{
    // The return address lies in the caller's code and so names its module. A wrapper around this
    // function would select the wrapper's module instead.
    return UpdateRegistryAllOf(__builtin_return_address(0), bRegister);
}

// The first match in creation order wins, and no reference is added to the returned factory.
COleObjectFactory* COleObjectFactory::Find(REFCLSID clsid, const void* moduleAddress)
{
    for (COleObjectFactory* factory : Factories())
        if (IsEqualCLSID(factory->m_clsid, clsid) &&
            (!moduleAddress || factory->IsInModuleOf(moduleAddress)))
            return factory;
    return nullptr;
}

HRESULT STDMETHODCALLTYPE COleObjectFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory))
    {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE COleObjectFactory::AddRef()
{
    return ++m_dwRef;
}

// Never deletes the factory, and a surplus call stays at 0 instead of wrapping around.
ULONG STDMETHODCALLTYPE COleObjectFactory::Release()
{
    // A static object: the count only says how many users hold it.
    return m_dwRef > 0 ? --m_dwRef : 0;
}

HRESULT STDMETHODCALLTYPE COleObjectFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                                            void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION; // the framework's objects are not aggregatable
    if (!m_creator)
        return E_UNEXPECTED;
    IUnknown* object = nullptr;
    try
    {
        // Exceptions must not cross the COM boundary, so whatever the creator or the constructor
        // throws is reported as E_OUTOFMEMORY.
        object = m_creator();
    }
    catch (...)
    {
        return E_OUTOFMEMORY;
    }
    if (!object)
        return E_OUTOFMEMORY;
    // On success the count goes from the creator's 1 to 2, and the Release below leaves the one
    // reference that the caller owns.
    HRESULT hr = object->QueryInterface(riid, ppvObject);
    object->Release(); // the creator's reference: a failed query deletes the object
    return hr;
}

HRESULT STDMETHODCALLTYPE COleObjectFactory::LockServer(BOOL fLock)
{
    if (fLock)
        AfxOleLockApp();
    else
        AfxOleUnlockApp();
    return S_OK;
}

// Looks first among the factories of the module whose code called this, so that two modules with
// the same class each serve their own. The final QueryInterface adds the reference the caller
// receives.
HRESULT AfxDllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    COleObjectFactory* factory = COleObjectFactory::Find(rclsid, __builtin_return_address(0));
    if (!factory)
        factory = COleObjectFactory::Find(rclsid); // called from a module without factories
    if (!factory)
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface(riid, ppv);
}

HRESULT AfxDllCanUnloadNow()
{
    // Locks taken through LockServer(TRUE) must be paired with LockServer(FALSE), or the answer
    // stays S_FALSE.
    return AfxOleGetLockCount() == 0 ? S_OK : S_FALSE;
}
