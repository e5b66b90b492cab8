// A new file of one's own beside another, to be written whole and renamed over it: so that a
// write that fails midway leaves what was there (or nothing) and no partial file.
#pragma once

#include "platform/win/wintypes.h"

#include <string>

namespace platform
{
// Creates a file for writing at "<path><mark>", else "<path><mark>1", "2", ...: the first name
// at which nothing exists yet (CREATE_NEW, so that nothing already there is written through).
// Answers its handle and sets `created` to its name; INVALID_HANDLE_VALUE, with the last error
// of the failing CreateFileA, when none can be made.
HANDLE CreateFileBeside(const std::string& path, const char* mark, std::string& created);
} // namespace platform
