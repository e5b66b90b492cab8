// The platform root as a Windows system: the standard folders every program expects to find.
#pragma once

namespace platform
{
// Creates <root>/drive_c and the standard folders a Windows system has (C:\Windows,
// C:\users\<login>\AppData\Local\Temp). Existing folders are kept.
void PrepareRoot();
} // namespace platform
