// Platform settings (ANSI code page, reported Windows version, user name, screen size): read
// lazily from <root>/system.ini, section [system], and overridable through the test interface.
#pragma once

#include "platform/win/wintypes.h"

#include <string>

#ifndef VER_PLATFORM_WIN32s
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#endif

namespace platform
{
// The Windows version the platform reports through GetVersionExA.
struct OsVersion
{
    DWORD major = 6;
    DWORD minor = 1;
    DWORD build = 7601;
    DWORD platformId = VER_PLATFORM_WIN32_NT;
    std::string servicePack = "Service Pack 1";
    WORD servicePackMajor = 1;
    WORD servicePackMinor = 0;
};

// system.ini keys, all in section [system]:
//   codepage=949          ANSI code page (949, 1252, 65001, 932, 936, 950, 1250, 1251)
//   version=6.1           major.minor of the reported Windows version
//   build=7601            build number
//   platform=2            VER_PLATFORM_* identifier
//   user=<login>          user name; default $USER, else "user"
//   screenwidth=1920      primary screen size in pixels
//   screenheight=1080
// Values that do not parse keep their defaults. The file is read on first use after start or
// after test::ResetSettings().
WINAPI_EXPORT UINT AnsiCodePage();
WINAPI_EXPORT OsVersion ReportedVersion();
WINAPI_EXPORT std::string UserName();
WINAPI_EXPORT int ScreenWidth();
WINAPI_EXPORT int ScreenHeight();

// Is this code page one the platform converts (iconv has it)?
bool IsSupportedCodePage(UINT codePage);

// GetVersionExA consults this: false when a test made queries with this record size fail.
bool VersionQueryAllowed(DWORD structSize);

namespace test
{
// Drops every override and the cached system.ini, so the next use reads the file again.
WINAPI_EXPORT void ResetSettings();
// Returns false (and changes nothing) for a code page the platform cannot convert.
WINAPI_EXPORT bool SetAnsiCodePage(UINT codePage);
WINAPI_EXPORT void SetVersion(DWORD major, DWORD minor, DWORD platformId = VER_PLATFORM_WIN32_NT,
                DWORD build = 7601);
// Makes GetVersionExA fail for records of this size (148 or 156); call twice to fail both.
WINAPI_EXPORT void FailVersionQuery(DWORD structSize);
WINAPI_EXPORT void SetUserName(const std::string& name);
void SetScreenSize(int width, int height);
} // namespace test
} // namespace platform
