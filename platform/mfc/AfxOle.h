// Starting OLE for the module and enabling control containment.
#pragma once

#include "platform/win/wintypes.h"

// Initialises COM and OLE (OleInitialize) on this thread; FALSE when that fails. A successful
// start is balanced by AfxOleTerm.
WINAPI_EXPORT BOOL AfxOleInit();
// Ends what AfxOleInit started (OleUninitialize once per successful AfxOleInit); nothing
// otherwise.
WINAPI_EXPORT void AfxOleTerm();
// Lets the module's windows contain OLE controls.
WINAPI_EXPORT void AfxEnableControlContainer();
WINAPI_EXPORT BOOL AfxControlContainerEnabled();
// The module's count of live framework objects and server locks (DllCanUnloadNow reads it).
WINAPI_EXPORT void AfxOleLockApp();
WINAPI_EXPORT void AfxOleUnlockApp();
WINAPI_EXPORT LONG AfxOleGetLockCount();
