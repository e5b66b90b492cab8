// Starting OLE for the module and enabling control containment.
#pragma once

#include "platform/win/wintypes.h"

// Initialises COM and OLE (OleInitialize) on this thread; FALSE when that fails. A successful
// start is balanced by AfxOleTerm.
BOOL AfxOleInit();
// Ends what AfxOleInit started (OleUninitialize once per successful AfxOleInit); nothing
// otherwise.
void AfxOleTerm();
// Lets the module's windows contain OLE controls.
void AfxEnableControlContainer();
BOOL AfxControlContainerEnabled();
// The module's count of live framework objects and server locks (DllCanUnloadNow reads it).
void AfxOleLockApp();
void AfxOleUnlockApp();
LONG AfxOleGetLockCount();
