// Modules: LoadLibraryA and friends for real shared objects (dlopen by mapped path) and for
// built-in modules that platform layers register by name ("MSFTEDIT.DLL").
#pragma once

#include "platform/win/wintypes.h"

#include <functional>
#include <string>

#define DONT_RESOLVE_DLL_REFERENCES 0x00000001
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

extern "C"
{
    // Names compare case-insensitively by their last component; ".dll" is added to a name
    // without an extension. A built-in module is found by name; a name with a folder (or a
    // POSIX path, or a name ending in ".so") is dlopen'ed; anything else fails with
    // ERROR_MOD_NOT_FOUND. Each load counts a reference; the last FreeLibrary unloads.
    HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
    HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
    BOOL WINAPI FreeLibrary(HMODULE hLibModule);
    FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
    // Null: the program's own module. Otherwise a loaded module by name, without a reference.
    HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
    BOOL WINAPI GetModuleHandleExA(DWORD dwFlags, LPCSTR lpModuleName, HMODULE* phModule);
    // The module's file as a Windows path when it lies under the root, otherwise its host
    // path; built-in modules live in "C:\Windows\System32". Cut to the buffer: returns nSize
    // with a NUL-terminated, truncated name and ERROR_INSUFFICIENT_BUFFER.
    DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
}

#define LoadLibrary LoadLibraryA
#define LoadLibraryEx LoadLibraryExA
#define GetModuleHandle GetModuleHandleA
#define GetModuleHandleEx GetModuleHandleExA
#define GetModuleFileName GetModuleFileNameA

namespace platform
{
// A module that the platform provides by name. onLoad runs at the first load (false fails the
// load with ERROR_DLL_INIT_FAILED), onUnload at the last FreeLibrary; lookup answers
// GetProcAddress (null: ERROR_PROC_NOT_FOUND). Any of the three may be empty. Registering a
// name again replaces the earlier registration (so a test can register a substitute); a module
// that is loaded keeps the callbacks it was loaded with until it is unloaded.
struct BuiltinModule
{
    std::function<bool()> onLoad;
    std::function<void()> onUnload;
    std::function<FARPROC(const char* name)> lookup;
};
WINAPI_EXPORT void RegisterBuiltinModule(const std::string& name, std::function<bool()> onLoad,
                           std::function<void()> onUnload,
                           std::function<FARPROC(const char*)> lookup);
// Removes a registration; a loaded instance stays loaded. False when the name is unknown.
WINAPI_EXPORT bool UnregisterBuiltinModule(const std::string& name);
// The loaded module containing an address (a shared object of the process), or null.
WINAPI_EXPORT HMODULE ModuleFromAddress(const void* address);
} // namespace platform
