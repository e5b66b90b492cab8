// The name of a working copy: "<folder>\YYYYMMDD_hhmmss_mmm.rtf" from a local time.
#pragma once

#include "platform/win/wintypes.h"

#include <optional>
#include <string>

namespace document
{
// The working copy's path for the folder (given without a trailing backslash) and the local
// time, with its milliseconds; nothing when the path does not fit in MAX_PATH bytes with its
// terminating zero, that is when the folder is longer than 235 bytes.
std::optional<std::string> WorkingCopyName(const std::string& folder, const SYSTEMTIME& localTime);

// The same path whole, however long, for messages about a folder it does not fit.
std::string UnboundedWorkingCopyName(const std::string& folder, const SYSTEMTIME& localTime);

// The local time one millisecond later.
SYSTEMTIME NextMillisecond(const SYSTEMTIME& localTime);
} // namespace document
