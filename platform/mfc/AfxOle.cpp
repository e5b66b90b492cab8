// AfxOleInit, AfxOleTerm and AfxEnableControlContainer.
#include "platform/mfc/AfxOle.h"

#include "platform/com/OleObjectRoot.h"
#include "platform/com/combase.h"

namespace
{
// Counts successful OLE starts so that AfxOleTerm can undo each one, and keeps a flag for control
// containment.
int g_oleStarts = 0;
bool g_containerEnabled = false;
} // namespace

BOOL AfxOleInit()
{
    if (FAILED(OleInitialize(nullptr)))
        return FALSE;
    // A failed start is not counted, so no OleUninitialize is made for it.
    ++g_oleStarts;
    return TRUE;
}

void AfxOleTerm()
{
    while (g_oleStarts > 0)
    {
        --g_oleStarts;
        OleUninitialize();
    }
}

void AfxEnableControlContainer()
{
    g_containerEnabled = true;
}

BOOL AfxControlContainerEnabled()
{
    return g_containerEnabled ? TRUE : FALSE;
}

void AfxOleLockApp()
{
    platform::LockObjects();
}

void AfxOleUnlockApp()
{
    platform::UnlockObjects();
}

LONG AfxOleGetLockCount()
{
    return platform::ObjectLockCount();
}
