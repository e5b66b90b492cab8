// Registration of the rich edit window class "RichEdit50W".
#pragma once

namespace richedit
{
// Registers the class once per process; true when it is registered (now or before).
// LoadLibraryA("MSFTEDIT.DLL") and AfxInitRichEdit2 call it.
bool RegisterRichEditClass();
} // namespace richedit
