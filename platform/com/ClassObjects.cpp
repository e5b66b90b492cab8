// Class objects: ProgID and CLSID look-ups in HKCR, in-process servers loaded from their
// InprocServer32 path, the platform's built-in servers, classes registered at run time
// (CoRegisterClassObject), CoCreateInstance and the unloading of unused servers.
#include "platform/com/ComShared.h"
#include "platform/com/ole2.h"
#include "platform/win/libloader.h"
#include "platform/win/processenv.h"
#include "platform/win/TestSupport.h"
#include "platform/word/WordServer.h"

#include <map>
#include <mutex>
#include <vector>

namespace platform
{
namespace
{
// Finds the class object for a CLSID and creates instances from it. A request first tries the
// objects registered at run time, then the server named in the registry, which is either a
// built-in function or a library loaded once and cached by its folded path. One table, guarded by
// one mutex, holds these three kinds of source. The mutex is not recursive, so server entry
// points, QueryInterface and Release are called after it is let go: they may call back into these
// functions.
constexpr std::string_view kBuiltinPrefix = "builtin:";

struct LoadedServer
{
    std::string path; // folded, as the cache key
    HMODULE module;
    LPFNGETCLASSOBJECT getClassObject;
    // Null when the server does not export it; such a server is never unloaded by
    // CoFreeUnusedLibraries.
    LPFNCANUNLOADNOW canUnloadNow;
};

struct RegisteredClass
{
    DWORD cookie;
    CLSID clsid;
    // The table owns one reference, given back on revocation or reset.
    IUnknown* object;
    DWORD context;
    DWORD flags;
    bool used; // a REGCLS_SINGLEUSE object serves once
};

struct ClassTable
{
    std::mutex mutex;
    std::map<CLSID, BuiltinGetClassObject> builtins;
    std::vector<LoadedServer> servers;
    std::vector<RegisteredClass> registered;
    // Starts at 1, so a cookie of 0 can mean that nothing was registered.
    DWORD nextCookie = 1;
};

// Created on first use, so static initializers in other files can register servers whatever order
// they run in.
ClassTable& Table()
{
    static ClassTable* table = new ClassTable(); // outlives every static destructor
    return *table;
}

// Registrations made at run time end with each test; loaded servers stay loaded.
void ResetRegisteredClasses()
{
    // The references are moved out under the lock and released after it, because a final Release
    // runs the object's own code, which could ask for the same mutex. nextCookie is kept, so an
    // old cookie does not match a later registration.
    std::vector<IUnknown*> release;
    {
        ClassTable& t = Table();
        std::lock_guard lock(t.mutex);
        for (RegisteredClass& c : t.registered)
            release.push_back(c.object);
        t.registered.clear();
    }
    for (IUnknown* p : release)
        p->Release();
}
const bool g_resetHook = test::AddResetHook(&ResetRegisteredClasses);

// The default value of HKCR\<subKey> as text, with REG_EXPAND_SZ expanded.
bool ReadClassesValue(const std::string& subKey, std::string& out)
{
    // Leaves out untouched on failure. An existing but empty value counts as success, so callers
    // that need text must test for it.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // The first query only asks for type and size; the second fetches the data. Values that are
    // not text are refused.
    bool ok = RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
              (type == REG_SZ || type == REG_EXPAND_SZ);
    std::string data(size, '\0');
    if (ok && size)
        ok = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                              &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok)
        return false;
    data.resize(std::min<size_t>(size, data.size()));
    // The stored size usually counts the terminating NUL: "abc" arrives as 4 bytes and must end as
    // 3, or text appended or compared later would include the NUL.
    while (!data.empty() && data.back() == '\0')
        data.pop_back();
    if (type == REG_EXPAND_SZ)
    {
        // The returned size includes the NUL, hence written - 1 below. If expansion fails, the
        // unexpanded text is kept.
        DWORD needed = ExpandEnvironmentStringsA(data.c_str(), nullptr, 0);
        if (needed)
        {
            std::string expanded(needed, '\0');
            DWORD written = ExpandEnvironmentStringsA(data.c_str(), expanded.data(), needed);
            if (written && written <= needed)
            {
                expanded.resize(written - 1);
                data = expanded;
            }
        }
    }
    out = data;
    return true;
}

HRESULT FromBuiltin(std::string_view name, REFCLSID rclsid, REFIID riid, void** ppv)
{
    BuiltinGetClassObject get;
    {
        ClassTable& t = Table();
        std::lock_guard lock(t.mutex);
        auto it = t.builtins.find(rclsid);
        if (it != t.builtins.end())
            get = it->second;
    }
    // The servers the platform itself contains answer by the name in their registry entry.
    if (!get && name == word::kBuiltinServerName)
        return word::GetClassObject(rclsid, riid, ppv);
    if (!get)
        return REGDB_E_CLASSNOTREG;
    return get(rclsid, riid, ppv);
}

// Makes spellings of one path share a cache entry: "C:/Tools/Server.DLL" becomes
// "c:\tools\server.dll". Only ASCII letters are folded, and relative or short names are not
// resolved, so those remain separate keys.
std::string FoldPath(const std::string& path)
{
    std::string folded = path;
    for (char& c : folded)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '/')
            c = '\\';
    }
    return folded;
}

// Loads an in-process server once and keeps it until CoFreeUnusedLibraries finds it unused.
HRESULT FromLibrary(const std::string& path, REFCLSID rclsid, REFIID riid, void** ppv)
{
    std::string key = FoldPath(path);
    LPFNGETCLASSOBJECT get = nullptr;
    ClassTable& t = Table();
    {
        std::lock_guard lock(t.mutex);
        for (const LoadedServer& s : t.servers)
            if (s.path == key)
                get = s.getClassObject;
    }
    if (!get)
    {
        // Loading runs the server's start-up code, which may call back into COM: no lock held.
        HMODULE module = LoadLibraryA(path.c_str());
        if (!module)
            return CO_E_DLLNOTFOUND;
        auto entry = reinterpret_cast<LPFNGETCLASSOBJECT>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "DllGetClassObject")));
        auto unload = reinterpret_cast<LPFNCANUNLOADNOW>(
            reinterpret_cast<void (*)()>(GetProcAddress(module, "DllCanUnloadNow")));
        // Without DllGetClassObject the library cannot serve classes, so the load is undone before
        // anything is cached.
        if (!entry)
        {
            FreeLibrary(module);
            return CO_E_ERRORINDLL;
        }
        // Another thread may have loaded the same path while no lock was held. The list is
        // searched again so that each path has one entry; the loser uses the cached entry point
        // and gives back its extra load count.
        bool duplicate = false;
        {
            std::lock_guard lock(t.mutex);
            for (const LoadedServer& s : t.servers)
                if (s.path == key)
                    duplicate = true, entry = s.getClassObject;
            if (!duplicate)
                t.servers.push_back(LoadedServer{key, module, entry, unload});
        }
        if (duplicate)
            FreeLibrary(module);
        get = entry;
    }
    return get(rclsid, riid, ppv);
}

HRESULT FromRegistered(REFCLSID rclsid, DWORD context, REFIID riid, void** ppv)
{
    IUnknown* object = nullptr;
    {
        ClassTable& t = Table();
        std::lock_guard lock(t.mutex);
        // The first match in registration order wins. The contexts need only share one bit: an
        // object registered for 1 | 4 serves a request for 4.
        for (RegisteredClass& c : t.registered)
            if (c.clsid == rclsid && (c.context & context) && !c.used)
            {
                object = c.object;
                // Taken under the lock, so a revocation on another thread cannot destroy the
                // object before QueryInterface runs.
                object->AddRef();
                // REGCLS_SINGLEUSE is 0, so it is compared, not tested as a bit. The entry stays
                // in the list when used, so its cookie can still be revoked.
                if (c.flags == REGCLS_SINGLEUSE)
                    c.used = true;
                break;
            }
    }
    if (!object)
        return REGDB_E_CLASSNOTREG;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

HRESULT FromServerValue(const std::string& value, bool inproc, REFCLSID rclsid, REFIID riid,
                        void** ppv)
{
    if (value.compare(0, kBuiltinPrefix.size(), kBuiltinPrefix) == 0)
        return FromBuiltin(std::string_view(value).substr(kBuiltinPrefix.size()), rclsid, riid,
                           ppv);
    if (!inproc)
        return CO_E_SERVER_EXEC_FAILURE; // only built-in servers run "out of process" here
    if (value.empty())
        return CO_E_DLLNOTFOUND;
    return FromLibrary(value, rclsid, riid, ppv);
}
} // namespace

// A later registration replaces the earlier one for that CLSID; an empty function removes it.
void RegisterBuiltinServer(REFCLSID rclsid, BuiltinGetClassObject getClassObject)
{
    ClassTable& t = Table();
    std::lock_guard lock(t.mutex);
    if (getClassObject)
        t.builtins[rclsid] = std::move(getClassObject);
    else
        t.builtins.erase(rclsid);
}
} // namespace platform

using namespace platform;

extern "C"
{
    WINAPI_EXPORT HRESULT STDAPICALLTYPE CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid)
    {
        if (!lpszProgID || !lpclsid)
            return E_INVALIDARG;
        *lpclsid = GUID_NULL;
        // A GUID written as a string is accepted directly, without a registry lookup.
        if (GuidFromString(lpszProgID, *lpclsid))
            return S_OK;
        std::string progId = NarrowFromOle(lpszProgID);
        if (progId.empty())
            return CO_E_CLASSSTRING;
        std::string text;
        // A version-independent ProgID without a CLSID of its own names its current version.
        if (!ReadClassesValue(progId + "\\CLSID", text))
        {
            // For example, "App.Thing" without a CLSID key may have CurVer "App.Thing.2", whose
            // CLSID is then read. Only this one step is followed.
            std::string current;
            if (!ReadClassesValue(progId + "\\CurVer", current) || current.empty() ||
                !ReadClassesValue(current + "\\CLSID", text))
                return CO_E_CLASSSTRING;
        }
        if (!GuidFromText(text, *lpclsid))
        {
            *lpclsid = GUID_NULL;
            return CO_E_CLASSSTRING;
        }
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
    {
        if (!lplpszProgID)
            return E_INVALIDARG;
        *lplpszProgID = nullptr;
        std::string progId;
        if (!ReadClassesValue("CLSID\\" + GuidToText(clsid) + "\\ProgID", progId) || progId.empty())
            return REGDB_E_CLASSNOTREG;
        std::u16string wide = OleFromNarrow(progId);
        // One extra character holds the NUL. The caller owns the block and frees it with
        // CoTaskMemFree.
        auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
        if (!out)
            return E_OUTOFMEMORY;
        std::copy(wide.begin(), wide.end(), out);
        out[wide.size()] = 0;
        *lplpszProgID = out;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext,
                                                          COSERVERINFO*, REFIID riid, LPVOID* ppv)
    {
        if (!ppv)
            return E_INVALIDARG;
        *ppv = nullptr;
        if (!ComInitializedOnThread())
            return CO_E_NOTINITIALIZED;
        HRESULT hr = FromRegistered(rclsid, dwClsContext, riid, ppv);
        // Any other result is final: if a registered object lacks the requested interface, that
        // error is returned and the registry is not tried.
        if (hr != REGDB_E_CLASSNOTREG)
            return hr;
        std::string base = "CLSID\\" + GuidToText(rclsid) + "\\";
        std::string value;
        // In-process comes first when both contexts are asked for. Once InprocServer32 can be
        // read, its outcome is returned, so a failed load does not fall through to LocalServer32.
        if ((dwClsContext & CLSCTX_INPROC_SERVER) &&
            ReadClassesValue(base + "InprocServer32", value))
            return FromServerValue(value, true, rclsid, riid, ppv);
        if ((dwClsContext & CLSCTX_LOCAL_SERVER) && ReadClassesValue(base + "LocalServer32", value))
            return FromServerValue(value, false, rclsid, riid, ppv);
        return REGDB_E_CLASSNOTREG;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter,
                                                          DWORD dwClsContext, REFIID riid,
                                                          LPVOID* ppv)
    {
        if (!ppv)
            return E_INVALIDARG;
        *ppv = nullptr;
        IClassFactory* factory = nullptr;
        HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory,
                                      reinterpret_cast<void**>(&factory));
        if (FAILED(hr))
            return hr;
        if (!factory)
            return E_UNEXPECTED;
        hr = factory->CreateInstance(pUnkOuter, riid, ppv);
        // The factory is needed only for this call and is released whether or not creation
        // succeeded; the new object holds its own reference.
        factory->Release();
        if (FAILED(hr))
            *ppv = nullptr;
        return hr;
    }

    // Unloads every loaded in-process server whose DllCanUnloadNow says S_OK.
    WINAPI_EXPORT void STDAPICALLTYPE CoFreeUnusedLibraries(void)
    {
        ClassTable& t = Table();
        std::vector<LoadedServer> candidates;
        {
            std::lock_guard lock(t.mutex);
            // Works on a copy, so that canUnloadNow runs without the lock and erasing does not
            // disturb the loop.
            candidates = t.servers;
        }
        for (const LoadedServer& s : candidates)
        {
            if (!s.canUnloadNow || s.canUnloadNow() != S_OK)
                continue;
            // Only the caller that removes the entry frees the module, so two simultaneous calls
            // do not drop the same load twice.
            bool removed = false;
            {
                std::lock_guard lock(t.mutex);
                for (auto it = t.servers.begin(); it != t.servers.end(); ++it)
                    if (it->path == s.path && it->module == s.module)
                    {
                        t.servers.erase(it);
                        removed = true;
                        break;
                    }
            }
            if (removed)
                FreeLibrary(s.module);
        }
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk,
                                                               DWORD dwClsContext, DWORD flags,
                                                               LPDWORD lpdwRegister)
    {
        if (!pUnk || !lpdwRegister)
            return E_INVALIDARG;
        *lpdwRegister = 0;
        if (!ComInitializedOnThread())
            return CO_E_NOTINITIALIZED;
        ClassTable& t = Table();
        pUnk->AddRef();
        std::lock_guard lock(t.mutex);
        DWORD cookie = t.nextCookie++;
        // REGCLS_SUSPENDED is masked out so that the equality test for single use still works: 4 |
        // 0 is stored as 0.
        t.registered.push_back(RegisteredClass{cookie, rclsid, pUnk, dwClsContext,
                                               flags & ~static_cast<DWORD>(REGCLS_SUSPENDED),
                                               false});
        *lpdwRegister = cookie;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE CoRevokeClassObject(DWORD dwRegister)
    {
        IUnknown* object = nullptr;
        {
            ClassTable& t = Table();
            std::lock_guard lock(t.mutex);
            for (auto it = t.registered.begin(); it != t.registered.end(); ++it)
                if (it->cookie == dwRegister)
                {
                    object = it->object;
                    t.registered.erase(it);
                    break;
                }
        }
        if (!object)
            return CO_E_OBJNOTREG;
        // Gives back the table's reference. Clients that already obtained the object keep theirs,
        // and revoking the same cookie again returns CO_E_OBJNOTREG.
        object->Release();
        return S_OK;
    }
}
