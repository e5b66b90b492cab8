// Modules: real shared objects through dlopen and built-in modules registered by name, with
// reference counts as LoadLibrary/FreeLibrary keep them.
#include "platform/win/libloader.h"

#include "platform/win/paths.h"
#include "platform/win/winerror.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
// Keeps one table of loaded modules by handle, holding dlopen objects and built-in modules made of
// callbacks. A name is reduced to an upper-case file name and looked for among the built-ins
// first; path names and .so names then go to dlopen. Symbol and file-name queries also accept
// handles from a second set, given out uncounted, which FreeLibrary refuses. One lock guards all
// of it: load callbacks run under it, while unload and lookup callbacks are copied out and run
// after it is released.
struct LoadedModule
{
    // Starts at 1 on the first load; the entry leaves the table when FreeLibrary brings it to 0.
    int references = 0;
    void* dl = nullptr; // real shared object
    bool builtin = false;
    std::string name;               // built-in: the registered name
    std::string hostPath;           // real: the path it was loaded from
    // A copy, so registering the name again or unregistering it does not disturb a module already
    // loaded.
    BuiltinModule callbacks;        // built-in: as registered when loaded
    // Only the address matters: a live heap byte cannot share its address with another module's
    // byte, and it stays put when the struct is moved.
    std::unique_ptr<char> identity; // built-in: the address that serves as its handle
};

struct Loader
{
    // Recursive because onLoad runs with the lock held and may itself load another module on the
    // same thread.
    std::recursive_mutex mutex;
    std::map<std::string, BuiltinModule> builtins; // by upper-case name
    std::map<uintptr_t, LoadedModule> loaded;      // by handle
    std::set<uintptr_t> known; // dlopen handles given out without a reference (GetModuleHandle)
};

// Allocated once and never deleted, so destructors that run at process exit can still free modules
// through it.
Loader& TheLoader()
{
    static Loader* loader = new Loader;
    return *loader;
}

// Changes ASCII letters only, so the result does not depend on the locale and bytes above 127 pass
// through.
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// "C:\Windows\System32\msftedit.dll" -> "MSFTEDIT.DLL"; "UxTheme" -> "UXTHEME.DLL".
std::string ModuleKey(const std::string& name)
{
    size_t slash = name.find_last_of("\\/");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // Trailing blanks go first, so that "UxTheme " still gets its extension and "name. " is seen
    // to end in a dot.
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    if (base.find('.') == std::string::npos)
        base += ".DLL";
    else if (base.back() == '.')
        base.pop_back(); // a trailing dot means "no extension"
    return Upper(base);
}

// True for a separator anywhere or a drive prefix, so "C:foo.so" counts as a path although it has
// no slash.
bool IsPathName(const std::string& name)
{
    return name.find_first_of("\\/") != std::string::npos || (name.size() >= 2 && name[1] == ':');
}

// Accepts "libm.so" by its ending and "libm.so.6" by the ".so." inside it. The comparison is
// case-sensitive, and the bare name ".so" is too short.
bool IsSharedObjectName(const std::string& name)
{
    return name.size() > 3 &&
           (name.compare(name.size() - 3, 3, ".so") == 0 || name.find(".so.") != std::string::npos);
}

// Scans the table by name because it is keyed by handle; 0 means not loaded. Expects a key made by
// ModuleKey, and the caller must hold the lock.
uintptr_t FindLoadedBuiltin(Loader& l, const std::string& key)
{
    for (auto& [handle, module] : l.loaded)
        if (module.builtin && module.name == key)
            return handle;
    return 0;
}

// Needs a key that is either loaded or registered, as LoadLibraryExA checks under the same lock.
// Otherwise the operator[] below would insert an empty registration for it.
HMODULE LoadBuiltin(Loader& l, const std::string& key)
{
    if (uintptr_t handle = FindLoadedBuiltin(l, key))
    {
        ++l.loaded[handle].references;
        return reinterpret_cast<HMODULE>(handle);
    }
    LoadedModule module;
    module.builtin = true;
    module.name = key;
    module.callbacks = l.builtins[key];
    module.identity.reset(new char(0));
    module.references = 1;
    // The module enters the table only after onLoad succeeds, so a refusal leaves nothing to undo:
    // the local entry and its identity byte simply go away.
    if (module.callbacks.onLoad && !module.callbacks.onLoad())
    {
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    // Read before the move below, which empties module.identity; the byte itself keeps its
    // address.
    uintptr_t handle = reinterpret_cast<uintptr_t>(module.identity.get());
    l.loaded.emplace(handle, std::move(module));
    return reinterpret_cast<HMODULE>(handle);
}

HMODULE LoadShared(Loader& l, const std::string& name)
{
    // A bare name goes to dlopen as it is, to be found on the dynamic linker's search path; only
    // path names are mapped and checked against the root.
    std::string hostPath = IsPathName(name) ? MapPath(name) : name;
    if (IsPathName(name) && LeavesRoot(hostPath, FinalLink::Follow))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    void* dl = dlopen(hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl)
    {
        // Tells a file that is there but will not load from one that is missing. For a bare name
        // there is no path to test, so it reports ERROR_MOD_NOT_FOUND.
        struct stat st;
        bool exists = IsPathName(name) && stat(hostPath.c_str(), &st) == 0;
        SetLastError(exists ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    uintptr_t handle = reinterpret_cast<uintptr_t>(dl);
    // dlopen returns the same handle for an object that is already open, so a repeated load is
    // recognised here even under another spelling of its name.
    auto it = l.loaded.find(handle);
    if (it != l.loaded.end())
    {
        // Already ours: dlopen counted once more; one dlclose per FreeLibrary keeps them even.
        ++it->second.references;
        return reinterpret_cast<HMODULE>(handle);
    }
    LoadedModule module;
    module.dl = dl;
    module.hostPath = hostPath;
    module.references = 1;
    l.loaded.emplace(handle, std::move(module));
    return reinterpret_cast<HMODULE>(handle);
}

// Built-ins have no file, so they get a System32 path: "MSFTEDIT.DLL" gives
// "C:\Windows\System32\msftedit.dll". For a shared object loaded by bare name, the result is that
// bare name.
std::string HostPathOf(const LoadedModule& module)
{
    if (module.builtin)
    {
        std::string lower = module.name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return "C:\\Windows\\System32\\" + lower;
    }
    return module.hostPath;
}
} // namespace

// Registering a name again replaces its callbacks for later loads. The name goes through
// ModuleKey, so "UxTheme" and "uxtheme.dll" are the same entry.
void RegisterBuiltinModule(const std::string& name, std::function<bool()> onLoad,
                           std::function<void()> onUnload,
                           std::function<FARPROC(const char*)> lookup)
{
    Loader& l = TheLoader();
    std::lock_guard<std::recursive_mutex> lock(l.mutex);
    l.builtins[ModuleKey(name)] =
        BuiltinModule{std::move(onLoad), std::move(onUnload), std::move(lookup)};
}

// Stops new loads only: a module still in the table keeps working, and can gain references, until
// its last FreeLibrary.
bool UnregisterBuiltinModule(const std::string& name)
{
    Loader& l = TheLoader();
    std::lock_guard<std::recursive_mutex> lock(l.mutex);
    return l.builtins.erase(ModuleKey(name)) > 0;
}

HMODULE ModuleFromAddress(const void* address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return nullptr;
    // The handle of the object that holds the address, without changing its count.
    void* dl = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!dl)
        return nullptr;
    // RTLD_NOLOAD loads nothing but still counts a reference, which is given back at once. The
    // handle stays valid as long as something else keeps the object open.
    dlclose(dl);
    Loader& l = TheLoader();
    std::lock_guard<std::recursive_mutex> lock(l.mutex);
    l.known.insert(reinterpret_cast<uintptr_t>(dl));
    return reinterpret_cast<HMODULE>(dl);
}
} // namespace platform

using namespace platform;

// The file handle parameter is ignored.
extern "C" WINAPI_EXPORT HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE, DWORD dwFlags)
{
    if (!lpLibFileName || !*lpLibFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string name = lpLibFileName;
    Loader& l = TheLoader();
    std::lock_guard<std::recursive_mutex> lock(l.mutex);
    std::string key = ModuleKey(name);
    // Built-ins win even over a full path, since the key holds only the file name. The second test
    // finds modules that were unregistered while loaded.
    if (l.builtins.count(key) || FindLoadedBuiltin(l, key))
        return LoadBuiltin(l, key);
    if (dwFlags & LOAD_LIBRARY_AS_DATAFILE)
    {
        SetLastError(ERROR_NOT_SUPPORTED); // resources of foreign files are not read here
        return nullptr;
    }
    if (IsPathName(name) || IsSharedObjectName(name))
        return LoadShared(l, name);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

extern "C" WINAPI_EXPORT HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName)
{
    return LoadLibraryExA(lpLibFileName, nullptr, 0);
}

// A built-in's onUnload runs only when the last reference goes, whereas a shared object gets one
// dlclose per call.
extern "C" WINAPI_EXPORT BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    Loader& l = TheLoader();
    std::function<void()> onUnload;
    void* dl = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(l.mutex);
        auto it = l.loaded.find(reinterpret_cast<uintptr_t>(hLibModule));
        if (it == l.loaded.end())
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        LoadedModule& module = it->second;
        if (!module.builtin)
            dl = module.dl; // dlopen counted every load; each FreeLibrary gives one back
        if (--module.references == 0)
        {
            // Copied out before the erase below destroys the entry that module refers to.
            if (module.builtin)
                onUnload = module.callbacks.onUnload;
            l.known.erase(it->first);
            l.loaded.erase(it);
        }
    }
    // Run outside the table's lock: an unload routine may load or free other modules.
    if (onUnload)
        onUnload();
    if (dl && dlclose(dl) != 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

extern "C" WINAPI_EXPORT FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    if (!lpProcName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Win32 callers pass an ordinal as a small number in place of the pointer, so this must be
    // tested before the name is read as a string.
    if (reinterpret_cast<uintptr_t>(lpProcName) <= 0xFFFF)
    {
        SetLastError(ERROR_PROC_NOT_FOUND); // exports by ordinal do not exist here
        return nullptr;
    }
    Loader& l = TheLoader();
    // Filled under the lock and used after it, so a lookup callback can call back into the loader
    // without holding up other threads.
    std::function<FARPROC(const char*)> lookup;
    void* dl = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(l.mutex);
        auto it = l.loaded.find(reinterpret_cast<uintptr_t>(hModule));
        if (it != l.loaded.end())
        {
            if (it->second.builtin)
                lookup = it->second.callbacks.lookup;
            else
                dl = it->second.dl;
        }
        else if (!hModule || l.known.count(reinterpret_cast<uintptr_t>(hModule)))
            dl = hModule ? reinterpret_cast<void*>(hModule) : dlopen(nullptr, RTLD_NOW);
        else
        {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
    }
    FARPROC proc = nullptr;
    if (lookup)
        proc = lookup(lpProcName);
    else if (dl)
        proc = reinterpret_cast<FARPROC>(dlsym(dl, lpProcName));
    // Also reached when a built-in was registered without a lookup callback.
    if (!proc)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

// Adds no reference. A built-in is found only once loaded; being registered is not enough.
extern "C" WINAPI_EXPORT HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    Loader& l = TheLoader();
    std::lock_guard<std::recursive_mutex> lock(l.mutex);
    if (!lpModuleName)
    {
        void* program = dlopen(nullptr, RTLD_NOW);
        l.known.insert(reinterpret_cast<uintptr_t>(program));
        return reinterpret_cast<HMODULE>(program);
    }
    std::string name = lpModuleName;
    std::string key = ModuleKey(name);
    if (uintptr_t handle = FindLoadedBuiltin(l, key))
        return reinterpret_cast<HMODULE>(handle);
    for (auto& [handle, module] : l.loaded)
    {
        if (module.builtin)
            continue;
        // The file name alone is enough to match, ignoring ASCII case; the mapped path is the
        // second way.
        if (ModuleKey(module.hostPath) == key ||
            (IsPathName(name) && MapPath(name) == module.hostPath))
            return reinterpret_cast<HMODULE>(handle);
    }
    // A shared object the process loaded by other means.
    if (IsPathName(name) || IsSharedObjectName(name))
    {
        std::string host = IsPathName(name) ? MapPath(name) : name;
        if (void* dl = dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD))
        {
            dlclose(dl);
            l.known.insert(reinterpret_cast<uintptr_t>(dl));
            return reinterpret_cast<HMODULE>(dl);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

extern "C" WINAPI_EXPORT BOOL WINAPI GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName,
                                                        HMODULE* phModule)
{
    if (!phModule)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // With the from-address flag, lpModuleName is not a string but an address inside the module
    // sought.
    HMODULE module = (dwFlags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS)
                         ? ModuleFromAddress(lpModuleName)
                         : GetModuleHandleA(lpModuleName);
    *phModule = module;
    if (!module)
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // Takes the reference that the caller's later FreeLibrary gives back; for a shared object both
    // the table's count and dlopen's must rise together.
    if (!(dwFlags & (GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT | GET_MODULE_HANDLE_EX_FLAG_PIN)))
    {
        Loader& l = TheLoader();
        std::lock_guard<std::recursive_mutex> lock(l.mutex);
        auto it = l.loaded.find(reinterpret_cast<uintptr_t>(module));
        if (it != l.loaded.end())
        {
            if (!it->second.builtin)
                dlopen(it->second.hostPath.c_str(), RTLD_NOW); // one more dlopen count
            ++it->second.references;
        }
    }
    return TRUE;
}

extern "C" WINAPI_EXPORT DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename,
                                                         DWORD nSize)
{
    std::string path;
    {
        Loader& l = TheLoader();
        std::lock_guard<std::recursive_mutex> lock(l.mutex);
        auto it = l.loaded.find(reinterpret_cast<uintptr_t>(hModule));
        if (it != l.loaded.end())
            path = HostPathOf(it->second);
        else if (hModule && !l.known.count(reinterpret_cast<uintptr_t>(hModule)))
        {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
    }
    // Still empty for the program itself (null handle) and for handles that are only in known.
    if (path.empty())
    {
        if (!hModule)
        {
            char exe[4096];
            // readlink writes no terminating NUL, so the length comes from its result.
            ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
            if (n > 0)
                path.assign(exe, static_cast<size_t>(n));
        }
        else
        {
            // A handle from dlopen: ask the dynamic linker for the object's file.
            struct link_map* map = nullptr;
            if (dlinfo(reinterpret_cast<void*>(hModule), RTLD_DI_LINKMAP, &map) == 0 && map &&
                map->l_name && *map->l_name)
                path = map->l_name;
        }
    }
    if (path.empty())
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    // Turns a host path into a Windows one; the made-up path of a built-in starts with its drive
    // letter and is left alone.
    if (path[0] == '/' && path.find(':') == std::string::npos)
        path = UnmapPath(path);
    if (!lpFilename || nSize == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A 10-character path needs 11 bytes. With nSize 10, 9 characters and a NUL are written and 10
    // is returned, so a result equal to nSize means the path was cut.
    if (path.size() + 1 > nSize)
    {
        std::memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    std::memcpy(lpFilename, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}
