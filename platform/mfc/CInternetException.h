// CInternetException: the class library's exception for a failing internet operation, with the
// WinINet error number; thrown as a heap pointer like the other class-library exceptions.
#pragma once

#include "platform/inet/wininet.h"
#include "platform/mfc/CException.h"

class WINAPI_EXPORT CInternetException : public CException
{
public:
    explicit CInternetException(DWORD dwError) : m_dwError(dwError) {}

    // The error's text (Korean when the ANSI code page is 949, English otherwise); FALSE and an
    // empty buffer for a number without one.
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    DWORD_PTR m_dwContext = 0;
    DWORD m_dwError = 0;
};

// Throws a CInternetException for dwError, or for the thread's last error when it is 0.
[[noreturn]] WINAPI_EXPORT void AfxThrowInternetException(DWORD_PTR dwContext, DWORD dwError = 0);
