// The module's folder decisions: which log files are stale, which working folder to use and
// which folders to create for it, and what the Windows version means. Plain functions, fed by
// InitInstance.
#pragma once

#include "platform/win/wintypes.h"

#include <optional>
#include <string>
#include <vector>

namespace module
{
// One entry of a folder listing.
struct FolderEntry
{
    std::string name;
    bool isDirectory = false;
    FILETIME lastWrite{};
};

// Age in whole days (truncating, signed) greater than 3: last written at least 4 days ago.
// A time in the future is never stale.
bool IsStale(const FILETIME& now, const FILETIME& lastWrite);
// The names of the files (not directories, not "." and "..") that are stale.
std::vector<std::string> StaleFiles(const std::vector<FolderEntry>& listing, const FILETIME& now);

struct WorkingFolder
{
    std::string folder;
    // Created in this order; failures (an existing folder) are ignored.
    std::vector<std::string> create;
};

// Vista-like versions use "<profile>\AppData\Local\Temp\Quillaret", creating the folders
// below the profile one level at a time, since the working copies are written there. Others,
// and a profile that did not expand (empty or still holding a "%"), use "c:\Temp\Quillaret"
// after creating "C:\Temp".
WorkingFolder ChooseWorkingFolder(bool isVista, const std::optional<std::string>& userProfile);

// True exactly when the major version is at least 6 and the minor version is 0.
bool IsVistaVersion(DWORD major, DWORD minor);
// The "IsVista - OS: ..." line for an NT version, or null when there is none.
const char* VersionLine(DWORD platformId, DWORD major, DWORD minor);
} // namespace module
