// COleControlModule: the application object of an OLE control module.
#pragma once

#include "platform/mfc/CWinApp.h"

class WINAPI_EXPORT COleControlModule : public CWinApp
{
public:
    explicit COleControlModule(LPCSTR lpszAppName = nullptr) : CWinApp(lpszAppName) {}
    BOOL InitInstance() override;
    // Also ends OLE if AfxOleInit started it.
    int ExitInstance() override;
};
