// The platform root as a Windows system: the standard folders every program expects to find.
#pragma once

#include "platform/win/PlatformExport.h"

namespace platform
{
// Creates <root>/drive_c and the standard folders a Windows system has (C:\Windows,
// C:\users\<login>\AppData\Local\Temp). Existing folders are kept.
WINAPI_EXPORT void PrepareRoot();
} // namespace platform
