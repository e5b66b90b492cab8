// The rich edit library "MSFTEDIT.DLL", loaded once per process for every editor window.
#pragma once

#include "platform/win/wintypes.h"

// Initialises the class library's rich edit support and loads "MSFTEDIT.DLL" the first time;
// a failed load is tried again on the next call. TRUE when the library is loaded.
BOOL LoadEditorLibrary();
// Frees the library, as the module does when it is unloaded; the next LoadEditorLibrary loads
// it again.
void FreeEditorLibrary();
