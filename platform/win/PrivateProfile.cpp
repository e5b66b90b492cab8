// The private-profile calls over INI files: lookups, lists, integers, and writes that keep
// every other line of the file.
#include "platform/win/profile.h"

#include "platform/win/FileObject.h"
#include "platform/win/IniFile.h"
#include "platform/win/ReplaceHostFile.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"

#include <cstring>
#include <optional>

namespace
{
using platform::IniFile;

// A bare file name lives in the Windows folder, as the profile calls look for it there. False
// (ERROR_ACCESS_DENIED) when a symbolic link would lead the path out of the root.
bool ProfileHostPath(const char* fileName, std::string& host)
{
    std::string name = fileName;
    if (name.find_first_of("\\/") == std::string::npos && !(name.size() >= 2 && name[1] == ':'))
        name = "C:\\Windows\\" + name;
    return platform::MapInsideRoot(name.c_str(), host);
}

// The file's content, or nullopt when it is missing or cannot be read (also for root when the
// read bits are off, so that an unreadable file behaves as on Windows).
std::optional<IniFile> LoadProfile(const char* fileName)
{
    if (!fileName || !*fileName)
        return std::nullopt;
    std::string host;
    struct stat st;
    if (!ProfileHostPath(fileName, host) || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !platform::HostMayRead(st))
        return std::nullopt;
    return IniFile::Load(host);
}

// Copies a NUL-separated list, ending in a second NUL; when it does not fit the list is cut
// and still ends with two NULs, and the result is nSize - 2.
DWORD CopyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size)
{
    if (size == 0)
        return 0;
    if (size == 1)
    {
        buffer[0] = '\0';
        return 0;
    }
    std::string list;
    for (const std::string& item : items)
    {
        list += item;
        list += '\0';
    }
    if (list.size() + 1 <= size)
    {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        if (list.empty())
            buffer[1] = '\0';
        return static_cast<DWORD>(list.size());
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

DWORD CopyValue(const std::string& value, LPSTR buffer, DWORD size)
{
    if (size == 0)
        return 0;
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

} // namespace

extern "C" WINAPI_EXPORT DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                               LPCSTR lpDefault,
                                                               LPSTR lpReturnedString, DWORD nSize,
                                                               LPCSTR lpFileName)
{
    if (!lpReturnedString)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::optional<IniFile> ini = LoadProfile(lpFileName);
    SetLastError(ini ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    if (!lpAppName)
        return CopyList(ini ? ini->SectionNames() : std::vector<std::string>(), lpReturnedString,
                        nSize);
    if (!lpKeyName)
        return CopyList(ini ? ini->KeyNames(lpAppName) : std::vector<std::string>(),
                        lpReturnedString, nSize);
    if (ini)
        if (const std::string* value = ini->Find(lpAppName, lpKeyName))
            return CopyValue(*value, lpReturnedString, nSize);
    // The default loses its trailing blanks, as documented.
    std::string fallback = lpDefault ? lpDefault : "";
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t'))
        fallback.pop_back();
    if (ini)
        SetLastError(ERROR_FILE_NOT_FOUND); // what Windows reports for a missing key
    return CopyValue(fallback, lpReturnedString, nSize);
}

extern "C" WINAPI_EXPORT UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                           INT nDefault, LPCSTR lpFileName)
{
    if (!lpAppName || !lpKeyName)
        return static_cast<UINT>(nDefault);
    std::optional<IniFile> ini = LoadProfile(lpFileName);
    const std::string* value = ini ? ini->Find(lpAppName, lpKeyName) : nullptr;
    if (!value)
        return static_cast<UINT>(nDefault);
    const char* p = value->c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    long long number = 0;
    while (*p >= '0' && *p <= '9')
    {
        number = number * 10 + (*p++ - '0');
        if (number > 0xFFFFFFFFLL)
            number = 0xFFFFFFFFLL; // saturate instead of overflowing
    }
    return static_cast<UINT>(negative ? -number : number);
}

extern "C" WINAPI_EXPORT BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName,
                                                                LPCSTR lpString, LPCSTR lpFileName)
{
    if (!lpAppName && !lpKeyName && !lpString)
        return TRUE; // flushes the cache; nothing is cached here
    if (!lpAppName || !lpFileName || !*lpFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string host;
    if (!ProfileHostPath(lpFileName, host))
        return FALSE;
    struct stat st;
    bool exists = stat(host.c_str(), &st) == 0;
    if (exists &&
        (!S_ISREG(st.st_mode) || !platform::HostMayRead(st) || !platform::HostMayWrite(st)))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string folder = platform::HostParent(host);
    struct stat fst;
    if (stat(folder.c_str(), &fst) != 0 || !S_ISDIR(fst.st_mode))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!platform::HostFolderWritable(folder))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    IniFile ini;
    if (exists)
    {
        std::optional<IniFile> loaded = IniFile::Load(host);
        if (!loaded)
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        ini = std::move(*loaded);
    }
    if (!lpKeyName)
        ini.RemoveSection(lpAppName);
    else if (!lpString)
        ini.RemoveKey(lpAppName, lpKeyName);
    else
        ini.Set(lpAppName, lpKeyName, lpString);
    if (!platform::ReplaceHostFile(host, ini.Text(), exists ? (st.st_mode & 07777) : 0666))
        return FALSE;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

extern "C" WINAPI_EXPORT DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer,
                                                                     DWORD nSize, LPCSTR lpFileName)
{
    return GetPrivateProfileStringA(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}
