// AfxMessageBox over MessageBoxA, with no owner and the application's name as caption.
#include "platform/mfc/AfxMessageBox.h"

#include "platform/mfc/CString.h"
#include "platform/mfc/CWinApp.h"

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    CWinApp* app = AfxGetApp();
    LPCSTR caption = app && app->m_pszAppName ? app->m_pszAppName : "";
    return MessageBoxA(nullptr, lpszText ? lpszText : "", caption, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    return AfxMessageBox(text.GetString(), nType, 0);
}
