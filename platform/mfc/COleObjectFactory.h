// COleObjectFactory: one static class factory per creatable class, kept in a module-wide list,
// with the module's DllGetClassObject / DllCanUnloadNow / self-registration helpers.
#pragma once

#include "platform/com/ole2.h"
#include "platform/com/OleObjectRoot.h"

#include <string>

// Makes a new object and returns its controlling IUnknown holding the creator's one reference.
using AfxObjectCreator = IUnknown* (*)();

template <typename T> IUnknown* AfxCreateObject()
{
    T* object = new T;
    return object->GetControllingUnknown();
}

class WINAPI_EXPORT COleObjectFactory : public IClassFactory
{
public:
    // Joins the process-wide list of factories. The factory belongs to the module (shared
    // object or program) that holds its creator's code. bMultiInstance only matters to
    // out-of-process servers and is not kept.
    COleObjectFactory(REFCLSID clsid, AfxObjectCreator creator, BOOL bMultiInstance,
                      const char* lpszProgID);
    virtual ~COleObjectFactory();
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;

    REFCLSID GetClassID() const { return m_clsid; }
    const char* GetProgID() const { return m_strProgID.c_str(); }
    // The module that holds the class (its handle as LoadLibraryA knows it).
    HINSTANCE GetModule() const;
    // Whether the factory's class lives in the module that holds the given code address.
    bool IsInModuleOf(const void* address) const;

    // Writes (TRUE) or removes (FALSE) the class's registry entries; the default does nothing
    // and succeeds. Classes override it (control and page factories).
    virtual BOOL UpdateRegistry(BOOL bRegister);
    // Every factory of the calling module (the shared object or program whose code calls it),
    // in creation order. Stops at and reports the first failure.
    static BOOL UpdateRegistryAll(BOOL bRegister = TRUE);
    static BOOL UpdateRegistryAllOf(const void* moduleAddress, BOOL bRegister);

    // The factory of a class among the factories of the module holding moduleAddress
    // (nullptr: any module).
    static COleObjectFactory* Find(REFCLSID clsid, const void* moduleAddress = nullptr);

    // IClassFactory. The factory is a static object: its reference count only tracks users.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                             void** ppvObject) override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override;

private:
    CLSID m_clsid;
    AfxObjectCreator m_creator;
    std::string m_strProgID;
    const void* m_moduleAddress;
    ULONG m_dwRef = 0;
};

// The calling module's class objects and unload answer, for its exported DllGetClassObject and
// DllCanUnloadNow (CLASS_E_CLASSNOTAVAILABLE for a class the module lacks; S_OK when no
// framework object and no server lock lives).
WINAPI_EXPORT HRESULT AfxDllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
WINAPI_EXPORT HRESULT AfxDllCanUnloadNow();

// The module handle of the shared object (or program) that holds an address.
WINAPI_EXPORT HINSTANCE AfxModuleOfAddress(const void* address);
// That module's file, as GetModuleFileNameA reports it.
WINAPI_EXPORT std::string AfxModulePathOfAddress(const void* address);

// class CMyCtrl : public COleControl { DECLARE_OLECREATE_EX(CMyCtrl) ... };
// IMPLEMENT_OLECREATE_EX(CMyCtrl, "MY.MyCtrl.1", 0x1234..., ...) defines CMyCtrl::factory (a
// COleObjectFactory subclass CMyCtrl::CMyCtrlFactory whose UpdateRegistry the class writes)
// and CMyCtrl::guid.
#define DECLARE_OLECREATE_EX(theClass)                                                             \
public:                                                                                            \
    class theClass##Factory : public COleObjectFactory                                             \
    {                                                                                              \
    public:                                                                                        \
        using COleObjectFactory::COleObjectFactory;                                                \
        BOOL UpdateRegistry(BOOL bRegister) override;                                              \
    };                                                                                             \
    static theClass##Factory factory;                                                              \
    static const GUID guid;                                                                        \
    HRESULT GetClassID(LPCLSID pclsid) override;

#define IMPLEMENT_OLECREATE_EX(theClass, pszProgID, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)   \
    const GUID theClass::guid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}};                     \
    theClass::theClass##Factory theClass::factory(theClass::guid, &AfxCreateObject<theClass>,      \
                                                  FALSE, pszProgID);                               \
    HRESULT theClass::GetClassID(LPCLSID pclsid)                                                   \
    {                                                                                              \
        *pclsid = guid;                                                                            \
        return S_OK;                                                                               \
    }
