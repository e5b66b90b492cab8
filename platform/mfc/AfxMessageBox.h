// AfxMessageBox: a message box captioned with the application's name.
#pragma once

#include "platform/user/MessageBox.h"
#include "platform/win/wintypes.h"

WINAPI_EXPORT int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The text is a string of the module's string table (empty when there is none).
WINAPI_EXPORT int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
