// Registration of the rich edit window class "RichEdit50W".
#pragma once

#include "platform/win/PlatformExport.h"

namespace richedit
{
// Registers the class once per process; true when it is registered (now or before).
// LoadLibraryA("MSFTEDIT.DLL") and AfxInitRichEdit2 call it.
WINAPI_EXPORT bool RegisterRichEditClass();
} // namespace richedit
