// The control module's application object.
#include "platform/mfc/COleControlModule.h"

#include "platform/mfc/AfxOle.h"

// Passes startup and shutdown on to CWinApp, ending OLE before the base class exits.
BOOL COleControlModule::InitInstance()
{
    return CWinApp::InitInstance();
}

int COleControlModule::ExitInstance()
{
    AfxOleTerm();
    return CWinApp::ExitInstance();
}
