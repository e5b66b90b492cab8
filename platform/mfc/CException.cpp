// The base exception's default message (none) and the memory exception.
#include "platform/mfc/CException.h"

#include <algorithm>
#include <cstring>

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError > 0)
        lpszError[0] = '\0';
    return FALSE;
}

BOOL CException::CopyErrorText(const std::string& text, LPSTR lpszError, UINT nMaxError)
{
    if (lpszError && nMaxError > 0)
    {
        size_t n = std::min<size_t>(text.size(), nMaxError - 1);
        std::memcpy(lpszError, text.data(), n);
        lpszError[n] = '\0';
    }
    return !text.empty();
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyErrorText("Out of memory.", lpszError, nMaxError);
}

void AfxThrowMemoryException()
{
    throw new CMemoryException;
}
