// The environment: ExpandEnvironmentStringsA and GetEnvironmentVariableA. Names are
// case-insensitive. The Windows variables of the platform come first: USERPROFILE
// ("C:\users\<login>"), TEMP and TMP ("C:\users\<login>\AppData\Local\Temp"), WINDIR and
// SYSTEMROOT ("C:\Windows"), and a few more (USERNAME, APPDATA, LOCALAPPDATA, PROGRAMFILES,
// SYSTEMDRIVE, HOMEDRIVE, HOMEPATH); then the process environment.
#pragma once

#include "platform/win/wintypes.h"

#include <optional>
#include <string>
#include <string_view>

extern "C"
{
    // Returns the characters needed including the NUL; when that exceeds nSize nothing is
    // written beyond an empty string and the caller retries with the returned size. An unknown
    // variable stays as written. 0 with ERROR_INVALID_PARAMETER for a null source.
    DWORD WINAPI ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize);
    // Returns the length without the NUL on success; the size needed including the NUL when
    // the buffer is too small; 0 with ERROR_ENVVAR_NOT_FOUND for a missing variable.
    DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize);
    BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue);
}

#define ExpandEnvironmentStrings ExpandEnvironmentStringsA
#define GetEnvironmentVariable GetEnvironmentVariableA
#define SetEnvironmentVariable SetEnvironmentVariableA

namespace platform
{
// The value of an environment variable as the calls above see it.
std::optional<std::string> EnvironmentVariable(std::string_view name);
// "%name%" expansion as ExpandEnvironmentStringsA does it.
std::string ExpandEnvironment(std::string_view text);
} // namespace platform
