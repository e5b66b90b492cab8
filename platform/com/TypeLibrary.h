// Type libraries built from member tables: the description a module gives of its library,
// the in-process list of such descriptions, and LoadTypeLib / LoadRegTypeLib / RegisterTypeLib /
// UnRegisterTypeLib over them and the registry.
#pragma once

#include "platform/com/ole2.h"

#include <string>
#include <vector>

struct DispatchTable;
struct EventTable;

// A dispatch interface of the library: its members come from a class's dispatch table or event
// table (exactly one of the two).
struct TypeLibInterface
{
    const IID* iid;
    const char* name;
    const char* helpString;
    WORD typeFlags; // TYPEFLAG_FHIDDEN, ...
    const DispatchTable* (*members)();
    const EventTable* (*events)();
};

struct TypeLibCoclass
{
    const CLSID* clsid;
    const char* name;
    const char* helpString;
    const IID* defaultInterface; // one of the library's interfaces
    const IID* defaultSource;    // one of the library's interfaces, or nullptr
    WORD typeFlags;              // TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL, ...
};

struct TypeLibraryInfo
{
    const GUID* libid;
    const char* name;
    const char* helpString;
    const char* helpFile;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    WORD libFlags; // LIBFLAG_FCONTROL, ...
    std::vector<TypeLibInterface> interfaces;
    std::vector<TypeLibCoclass> coclasses;
};

namespace platform
{
// Makes a library description known as the type library of the module (shared object or
// program) that holds `get`, so that LoadTypeLib of that module's file finds it. A module
// declares its library with a static TypeLibraryRegistration object.
WINAPI_EXPORT void AddModuleTypeLibrary(const TypeLibraryInfo* (*get)());
WINAPI_EXPORT void RemoveModuleTypeLibrary(const TypeLibraryInfo* (*get)());

struct TypeLibraryRegistration
{
    explicit TypeLibraryRegistration(const TypeLibraryInfo* (*get)()) : m_get(get)
    {
        AddModuleTypeLibrary(get);
    }
    ~TypeLibraryRegistration() { RemoveModuleTypeLibrary(m_get); }
    const TypeLibraryInfo* (*m_get)();
};

// Writes a REG_SZ value (valueName null: the default value) of a key under HKEY_CLASSES_ROOT,
// creating the key: the form every registration entry takes.
bool SetClassesRootValue(const std::string& key, const char* valueName, const std::string& value);

// A type library built directly from a description (no module, no registry).
HRESULT CreateTypeLibFromInfo(const TypeLibraryInfo* info, ITypeLib** ppTLib);

namespace test
{
// Makes RegisterTypeLib fail with TYPE_E_REGISTRYACCESS (to see a module's DllRegisterServer
// return SELFREG_E_TYPELIB); false restores normal behaviour. Reset with every test root.
WINAPI_EXPORT void FailTypeLibRegistration(bool fail);
} // namespace test
} // namespace platform

typedef enum tagREGKIND
{
    REGKIND_DEFAULT,
    REGKIND_REGISTER,
    REGKIND_NONE
} REGKIND;

extern "C"
{
    // The library of a module file (a Windows or host path; the module is loaded if needed and
    // stays loaded while the library lives). TYPE_E_CANTLOADLIBRARY when the file is missing or
    // holds no library.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
    WINAPI_EXPORT HRESULT STDAPICALLTYPE LoadTypeLibEx(LPCOLESTR szFile, REGKIND regkind, ITypeLib** pptlib);
    // The library registered under HKCR\TypeLib\{libid}\<major>.<minor>\<lcid>\win32: the exact
    // version, else the highest minor version of that major; the locale, else its primary
    // language, else 0, else the lowest locale registered for that version (a platform library
    // holds one language). TYPE_E_LIBNOTREGISTERED when none is.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                          ITypeLib** pptlib);
    // Writes HKCR\TypeLib\{libid}\<ver> (default: the library's help string), \<lcid>\win32 = the
    // path (the library's locale in hex, "409" for 0x409), \FLAGS (decimal), \HELPDIR (szHelpDir,
    // else the path's folder), and for every interface HKCR\Interface\{iid} (default: its name)
    // with ProxyStubClsid32 and ProxyStubClsid = the automation marshaller's
    // {00020420-0000-0000-C000-000000000046} and TypeLib = {libid} with Version.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath,
                                           LPCOLESTR szHelpDir);
    // Removes what RegisterTypeLib wrote for that version (the interfaces of the library when it
    // can still be loaded), and the library's key when no other version is left.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor,
                                             LCID lcid, SYSKIND syskind);
    WINAPI_EXPORT HRESULT STDAPICALLTYPE QueryPathOfRegTypeLib(REFGUID guid, USHORT wMaj, USHORT wMin, LCID lcid,
                                                 BSTR* lpbstrPathName);
}
