// The two automation errors: COleException (a failing COM status) and COleDispatchException
// (the server raised an error of its own: DISP_E_EXCEPTION with an EXCEPINFO).
#pragma once

#include "platform/com/ole2.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CString.h"

class WINAPI_EXPORT COleException : public CException
{
public:
    COleException() = default;
    explicit COleException(SCODE sc) : m_sc(sc) {}

    // The status an exception stands for: its own for COM errors, the error's status for
    // dispatch errors, E_UNEXPECTED for any other.
    static SCODE Process(const CException* pAnyException);
    // The system's message text for the status.
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    SCODE m_sc = S_OK;
};

class WINAPI_EXPORT COleDispatchException : public CException
{
public:
    COleDispatchException(const char* lpszDescription, UINT nHelpID, WORD wCode);

    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
    // Fills an EXCEPINFO (the BSTRs are new and belong to the receiver).
    void FillExcepInfo(EXCEPINFO* pInfo) const;

    WORD m_wCode = 0;        // the server's error number, when it gave one that way
    CString m_strDescription;
    DWORD m_dwHelpContext = 0;
    CString m_strHelpFile;
    CString m_strSource;
    SCODE m_scError = 0;     // the status code; its low 16 bits are the server's error number
};

[[noreturn]] WINAPI_EXPORT void AfxThrowOleException(SCODE sc);
[[noreturn]] WINAPI_EXPORT void AfxThrowOleDispatchException(WORD wCode, const char* lpszDescription,
                                               UINT nHelpID = 0);
// Throws the dispatch exception an EXCEPINFO describes (deferred fill-in done, BSTRs freed).
[[noreturn]] WINAPI_EXPORT void AfxThrowOleDispatchException(EXCEPINFO* pInfo);
// FACILITY_CONTROL: the status of a server error given only by number (0x800A<number>).
#define FACILITY_CONTROL 10
