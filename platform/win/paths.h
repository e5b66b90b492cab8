// The platform's root folder and the mapping of Windows paths onto it.
#pragma once

#include <string>

namespace platform
{
// <root>: $QUILLARET_ROOT, else $XDG_DATA_HOME/quillaret, else ~/.local/share/quillaret.
// Read on every call, so that a test that changes the root takes effect at once.
std::string Root();

// "X:\a\b" -> <root>/drive_x/a/b (drive letter folded to lower case, backslashes to slashes);
// a POSIX absolute path passes unchanged; any other relative path has its backslashes turned
// into slashes and stays relative to the current folder.
std::string MapPath(const std::string& windowsPath);

// The inverse for paths under the root: <root>/drive_x/a/b -> "X:\a\b" (drive letter in upper
// case); any other path is returned unchanged.
std::string UnmapPath(const std::string& hostPath);
} // namespace platform
