// The WinINet errors of the HTTP client: the error a libcurl result stands for, and the
// errors' message texts in English and Korean.
#pragma once

#include "platform/win/wintypes.h"

#include <optional>
#include <string>

namespace platform::inet
{
// The WinINet error for a libcurl result code (CURLcode); ERROR_SUCCESS for CURLE_OK.
DWORD InternetErrorFromCurl(int curlCode);

// The error's text in the ANSI code page (Korean when it is 949, English otherwise), without a
// line end; nullopt for a number that is not a WinINet error.
std::optional<std::string> InternetErrorText(DWORD error);
} // namespace platform::inet
