// Working-copy names from the local time.
#include "document/WorkingCopyName.h"

#include "platform/win/clock.h"

#include <cstdint>
#include <cstdio>

namespace document
{
namespace
{
const char* const kPattern = "%s\\%04d%02d%02d_%02d%02d%02d_%03d.rtf";

// Returns the length the whole path needs, even when the buffer is too small or null, so callers
// can detect truncation or measure first.
int Format(char* buffer, size_t size, const std::string& folder, const SYSTEMTIME& t)
{
    return std::snprintf(buffer, size, kPattern, folder.c_str(), t.wYear, t.wMonth, t.wDay, t.wHour,
                         t.wMinute, t.wSecond, t.wMilliseconds);
}
} // namespace

std::optional<std::string> WorkingCopyName(const std::string& folder, const SYSTEMTIME& localTime)
{
    char name[MAX_PATH];
    int length = Format(name, sizeof name, folder, localTime);
    // The name adds 24 bytes to the folder: 235 + 24 = 259 fits with its zero, while 260 would be
    // cut.
    if (length < 0 || static_cast<size_t>(length) >= sizeof name)
        return std::nullopt;
    return std::string(name, static_cast<size_t>(length));
}

std::string UnboundedWorkingCopyName(const std::string& folder, const SYSTEMTIME& localTime)
{
    int length = Format(nullptr, 0, folder, localTime);
    if (length < 0)
        return folder;
    // One byte more for the zero snprintf writes; pop_back then drops it.
    std::string name(static_cast<size_t>(length) + 1, '\0');
    Format(name.data(), name.size(), folder, localTime);
    name.pop_back();
    return name;
}

SYSTEMTIME NextMillisecond(const SYSTEMTIME& localTime)
{
    FILETIME ft;
    SYSTEMTIME next = localTime;
    // A time that cannot be converted comes back unchanged, not advanced.
    if (!SystemTimeToFileTime(&localTime, &ft))
        return next;
    // Joined into 64 bits so the addition carries between halves; converting back rolls
    // 23:59:59.999 into the next day.
    uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    ticks += 10000; // 100 ns units
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    FileTimeToSystemTime(&ft, &next);
    return next;
}
} // namespace document
