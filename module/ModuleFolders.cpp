// Folder decisions of the module start.
#include "module/ModuleFolders.h"

#include "platform/win/PlatformSettings.h"

namespace module
{
namespace
{
// Makes the start-up decisions from plain values, without touching the disk: which files are old
// enough to delete, where to work and what a version number means. File times are joined from two
// 32-bit halves into one signed count, so that a difference can be negative. Callers do the
// listing, deleting and creating themselves.
int64_t FileTimeTicks(const FILETIME& t)
{
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) |
                                t.dwLowDateTime);
}
// A FILETIME counts in steps of 100 nanoseconds.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsPerDay = 86400;
} // namespace

bool IsStale(const FILETIME& now, const FILETIME& lastWrite)
{
    int64_t ageSeconds = (FileTimeTicks(now) - FileTimeTicks(lastWrite)) / kTicksPerSecond;
    // Division drops the part day: 95 hours are 342000 seconds and give 3, which is kept; 96 hours
    // give 4, which is stale.
    return ageSeconds / kSecondsPerDay > 3;
}

std::vector<std::string> StaleFiles(const std::vector<FolderEntry>& listing, const FILETIME& now)
{
    std::vector<std::string> stale;
    for (const FolderEntry& entry : listing)
    {
        if (entry.name == "." || entry.name == ".." || entry.isDirectory)
            continue;
        if (IsStale(now, entry.lastWrite))
            stale.push_back(entry.name);
    }
    return stale;
}

WorkingFolder ChooseWorkingFolder(bool isVista, const std::optional<std::string>& userProfile)
{
    WorkingFolder result;
    bool profileUsable = userProfile && !userProfile->empty() &&
                         userProfile->find('%') == std::string::npos;
    if (isVista && profileUsable)
    {
        std::string folder = *userProfile;
        // folder grows with each part, so every parent is listed before its child: first the
        // profile's \AppData, then \AppData\Local, and so on.
        for (const char* part : {"\\AppData", "\\Local", "\\Temp", "\\Quillaret"})
        {
            folder += part;
            result.create.push_back(folder);
        }
        result.folder = folder;
        return result;
    }
    result.folder = "c:\\Temp\\Quillaret";
    result.create = {"C:\\Temp", result.folder};
    return result;
}

bool IsVistaVersion(DWORD major, DWORD minor)
{
    // Both 6.0 and 10.0 pass, while 6.1 does not.
    return major >= 6 && minor == 0;
}

const char* VersionLine(DWORD platformId, DWORD major, DWORD minor)
{
    if (platformId != VER_PLATFORM_WIN32_NT)
        return nullptr;
    struct Row
    {
        DWORD major;
        DWORD minor;
        const char* line;
    };
    static const Row rows[] = {
        {6, 1, "IsVista - OS: WINDOWS_7"},
        {6, 0, "IsVista - OS: VISTA"},
        {5, 2, "IsVista - OS: WINDOWS SERVER 2003"},
        {5, 1, "IsVista - OS: WINDOWS XP"},
        {5, 0, "IsVista - OS: WINDOWS 2000"},
    };
    // Exact pairs come first; any major version up to 4 then shares one line, and a pair such as
    // 6.2 gets none.
    for (const Row& row : rows)
        if (row.major == major && row.minor == minor)
            return row.line;
    if (major <= 4)
        return "IsVista - OS: WINDOWS NT4";
    return nullptr;
}
} // namespace module
