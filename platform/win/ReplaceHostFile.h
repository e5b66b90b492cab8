// Replacing a host file's content through a new file beside it, so that a failed write leaves
// the old file whole and nothing already on disk is written through.
#pragma once

#include "platform/win/PlatformExport.h"

#include <string>
#include <sys/types.h>

namespace platform
{
// Writes the bytes to a temporary file made new in the file's folder and renames it over the
// file. The temporary name is "<path>.partial", else "<path>.partial-1", "-2", ...: the first
// at which nothing exists yet, created exclusively, so that whatever is already at such a name
// (a planted symbolic link least of all) is left alone. A link at the file's own name is
// replaced, not followed. The new content gets `mode` less the umask. False, with the Win32
// last error set and the file as it was, when a step fails.
WINAPI_EXPORT bool ReplaceHostFile(const std::string& hostPath, const std::string& bytes, mode_t mode);
} // namespace platform
