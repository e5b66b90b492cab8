// The Word substitute as a COM server built into the platform: its class (Word's own
// Application CLSID), its class factory and the registry entries that install it.
#pragma once

#include "platform/com/ole2.h"

namespace platform::word
{
// {000209FF-0000-0000-C000-000000000046}, the class of Word's Application object.
WINAPI_EXPORT extern const CLSID CLSID_WordApplication;

// The name of the built-in server in the class's LocalServer32 value ("builtin:word").
constexpr const char* kBuiltinServerName = "word";

// DllGetClassObject of the built-in server: a factory whose every CreateInstance starts a
// new instance (registered in the running-object table, as Word registers itself).
HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

// Writes (or removes) the registry entries of "Word.Application" in HKEY_CLASSES_ROOT: the
// ProgIDs "Word.Application" and "Word.Application.11" with their CLSID, and
// CLSID\{...} with its name, ProgID, VersionIndependentProgID and LocalServer32
// "builtin:word". Returns a Win32 error code (ERROR_SUCCESS on success).
WINAPI_EXPORT LONG RegisterWordServer();
WINAPI_EXPORT LONG UnregisterWordServer();
} // namespace platform::word
