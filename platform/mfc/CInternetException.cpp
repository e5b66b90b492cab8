// The internet exception and its message text.
#include "platform/mfc/CInternetException.h"

#include "platform/inet/InternetErrors.h"
#include "platform/win/winerror.h"

#include <algorithm>
#include <cstring>

// Gives an internet error number its text and throws it as an exception. The result tells whether
// a text exists, even when the buffer is null or cuts the text short.
BOOL CInternetException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    auto text = platform::inet::InternetErrorText(m_dwError);
    if (lpszError && nMaxError > 0)
    {
        // One byte is kept for the NUL: nMaxError 4 copies at most 3 characters.
        size_t n = text ? std::min<size_t>(text->size(), nMaxError - 1) : 0;
        if (n > 0)
            std::memcpy(lpszError, text->data(), n);
        lpszError[n] = '\0';
    }
    return text ? TRUE : FALSE;
}

void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError)
{
    // With dwError 0, a call made between the failure and this line could replace the error.
    auto* e = new CInternetException(dwError != 0 ? dwError : GetLastError());
    e->m_dwContext = dwContext;
    throw e;
}
