// The platform's root folder, the mapping of Windows paths onto it, and the check that
// symbolic links keep a path inside it.
#pragma once

#include "platform/win/PlatformExport.h"

#include <string>

namespace platform
{
// <root>: $QUILLARET_ROOT, else $XDG_DATA_HOME/quillaret, else ~/.local/share/quillaret.
// Read on every call, so that a test that changes the root takes effect at once.
WINAPI_EXPORT std::string Root();

// "X:\a\b" -> <root>/drive_x/a/b (drive letter folded to lower case, backslashes to slashes).
// Both '\' and '/' separate, repeated separators count once, and "." and ".." are resolved
// as Windows resolves them: lexically, with ".." at the top of a drive staying there, so that
// a drive path never names anything outside its drive folder. "C:x" is "C:\x"; "\x" is on
// the current folder's drive (C: when the current folder is on none); "\\?\X:\..." and
// "\\.\X:\..." are "X:\..."; a network path "\\server\share\..." (also "\\?\UNC\...") goes
// below <root>/unc, ".." stopping there. A POSIX absolute path passes unchanged (backslashes
// aside). Any other path stays relative to the current folder, "." and ".." resolved, and
// climbs no higher than the top of the drive the current folder is on.
WINAPI_EXPORT std::string MapPath(const std::string& windowsPath);

// The inverse for paths under the root: <root>/drive_x/a/b -> "X:\a\b" (drive letter in upper
// case); any other path is returned unchanged.
WINAPI_EXPORT std::string UnmapPath(const std::string& hostPath);

// Whether a call follows a symbolic link that is the path's last component (opening a file)
// or acts on the link itself (deleting or renaming it).
enum class FinalLink
{
    Follow,
    Keep,
};

// True when a host path that lies in the root reaches outside it through the symbolic links
// along it (followed as far as the path exists, and also when they loop). A path that does
// not lie in the root to begin with (a POSIX path the mapping passed through) is never held.
WINAPI_EXPORT bool LeavesRoot(const std::string& hostPath, FinalLink final);
} // namespace platform
