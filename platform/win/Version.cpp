// GetVersionExA and GetVersion from the platform's configured Windows version.
#include "platform/win/version.h"

#include "platform/win/winerror.h"

#include <cstring>

// The caller states in dwOSVersionInfoSize which of the two structures it passes, and this decides
// how much is filled in. A refused call sets the last error and leaves the structure unchanged.
extern "C" WINAPI_EXPORT BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (!platform::VersionQueryAllowed(size))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    platform::OsVersion v = platform::ReportedVersion();
    info->dwMajorVersion = v.major;
    info->dwMinorVersion = v.minor;
    info->dwBuildNumber = v.build;
    info->dwPlatformId = v.platformId;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    // Copies at most one byte less than the zeroed field, so a long text is cut but still
    // terminated.
    std::strncpy(info->szCSDVersion, v.servicePack.c_str(), sizeof info->szCSDVersion - 1);
    // These fields lie beyond the end of the smaller structure.
    if (size == sizeof(OSVERSIONINFOEXA))
    {
        auto* ex = reinterpret_cast<LPOSVERSIONINFOEXA>(info);
        ex->wServicePackMajor = v.servicePackMajor;
        ex->wServicePackMinor = v.servicePackMinor;
        ex->wSuiteMask = VER_SUITE_SINGLEUSERTS;
        ex->wProductType = VER_NT_WORKSTATION;
        ex->wReserved = 0;
    }
    return TRUE;
}

extern "C" WINAPI_EXPORT DWORD WINAPI GetVersion(void)
{
    platform::OsVersion v = platform::ReportedVersion();
    // Major version in the lowest byte, minor in the next. NT version 5.1 build 2600 gives
    // 0x0A280105; other platforms set the top bit and carry no build.
    DWORD version = (v.major & 0xFF) | ((v.minor & 0xFF) << 8);
    if (v.platformId == VER_PLATFORM_WIN32_NT)
        version |= (v.build & 0x7FFF) << 16;
    else
        version |= 0x80000000u;
    return version;
}
