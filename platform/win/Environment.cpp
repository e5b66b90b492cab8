// The environment as Windows programs see it: the platform's Windows variables, then the
// process environment, names compared without case; "%name%" expansion.
#include "platform/win/processenv.h"

#include "platform/win/IniFile.h"
#include "platform/win/PlatformSettings.h"
#include "platform/win/winerror.h"

#include <cstdlib>
#include <cstring>

// The POSIX process environment: "NAME=value" strings, ended by a null pointer.
extern char** environ;

namespace platform
{
namespace
{
// The Windows variables of a user session on this platform.
std::optional<std::string> PlatformVariable(std::string_view name)
{
    const std::string profile = "C:\\users\\" + UserName();
    struct Variable
    {
        const char* name;
        std::string value;
    };
    // Rebuilt on each call, so the paths follow the current result of UserName.
    const Variable table[] = {
        {"USERPROFILE", profile},
        {"TEMP", profile + "\\AppData\\Local\\Temp"},
        {"TMP", profile + "\\AppData\\Local\\Temp"},
        {"APPDATA", profile + "\\AppData\\Roaming"},
        {"LOCALAPPDATA", profile + "\\AppData\\Local"},
        {"USERNAME", UserName()},
        {"HOMEDRIVE", "C:"},
        {"HOMEPATH", "\\users\\" + UserName()},
        {"WINDIR", "C:\\Windows"},
        {"SYSTEMROOT", "C:\\Windows"},
        {"SYSTEMDRIVE", "C:"},
        {"PROGRAMFILES", "C:\\Program Files"},
        {"ALLUSERSPROFILE", "C:\\ProgramData"},
        {"PROGRAMDATA", "C:\\ProgramData"},
    };
    for (const Variable& v : table)
        if (EqualsNoCase(name, v.name))
            return v.value;
    return std::nullopt;
}
} // namespace

// The platform table is asked first, so a name listed there hides a process variable of the same
// name.
std::optional<std::string> EnvironmentVariable(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    if (auto value = PlatformVariable(name))
        return value;
    // Only the first "=" splits an entry, so a value may itself contain one. Entries without "="
    // are passed over, and the first name that matches without regard to case wins.
    for (char** entry = environ; entry && *entry; ++entry)
    {
        const char* eq = std::strchr(*entry, '=');
        if (eq && EqualsNoCase(std::string_view(*entry, static_cast<size_t>(eq - *entry)), name))
            return std::string(eq + 1);
    }
    return std::nullopt;
}

// Values are inserted as they are and not expanded again. In "100% of %TEMP%" the first pair
// encloses " of ", which is unknown; "% of " is copied and the scan resumes at the second "%",
// which then opens TEMP.
std::string ExpandEnvironment(std::string_view text)
{
    std::string out;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t open = text.find('%', pos);
        if (open == std::string_view::npos)
        {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, open - pos));
        size_t close = text.find('%', open + 1);
        // A last "%" without a partner is ordinary text.
        if (close == std::string_view::npos)
        {
            out.append(text.substr(open));
            break;
        }
        std::string_view name = text.substr(open + 1, close - open - 1);
        if (auto value = EnvironmentVariable(name))
        {
            out += *value;
            pos = close + 1;
        }
        else
        {
            // Unknown: the text stays as written, and the closing '%' may open the next name.
            out.append(text.substr(open, close - open));
            pos = close;
        }
    }
    return out;
}
} // namespace platform

extern "C" WINAPI_EXPORT DWORD WINAPI ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst,
                                                                DWORD nSize)
{
    if (!lpSrc)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string expanded = platform::ExpandEnvironment(lpSrc);
    // Counts the terminator and is returned on success as well as when the buffer is missing or
    // too small, so the caller compares it with nSize to tell which happened.
    DWORD needed = static_cast<DWORD>(expanded.size() + 1);
    if (!lpDst || nSize < needed)
    {
        if (lpDst && nSize > 0)
            lpDst[0] = '\0';
        return needed;
    }
    std::memcpy(lpDst, expanded.c_str(), needed);
    return needed;
}

extern "C" WINAPI_EXPORT DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer,
                                                              DWORD nSize)
{
    if (!lpName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::optional<std::string> value = platform::EnvironmentVariable(lpName);
    if (!value)
    {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // Here the two results differ: the size needed includes the terminator, the length on success
    // does not. For "C:" a buffer of 2 returns 3 and writes nothing, while a buffer of 3 returns
    // 2. A result below nSize therefore means the value was copied, provided it is not the 0 of a
    // missing name.
    if (!lpBuffer || nSize < value->size() + 1)
        return static_cast<DWORD>(value->size() + 1);
    std::memcpy(lpBuffer, value->c_str(), value->size() + 1);
    return static_cast<DWORD>(value->size());
}

extern "C" WINAPI_EXPORT BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue)
{
    // A name containing "=" could not be found again, since entries are split at the first one.
    if (!lpName || !*lpName || std::strchr(lpName, '='))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null value removes the variable, and removing one that does not exist also succeeds. The 1
    // lets setenv replace an existing value.
    int rc = lpValue ? setenv(lpName, lpValue, 1) : unsetenv(lpName);
    if (rc != 0)
    {
        // The name was checked above, which leaves lack of memory as the standard reason for
        // failure.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}
