// CException: the base of the class library's exceptions, thrown as heap pointers and ended with
// Delete() by whoever catches them.
#pragma once

#include "platform/win/wintypes.h"

#include <string>

class WINAPI_EXPORT CException
{
public:
    CException() = default;
    virtual ~CException() = default;
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;

    // Frees the exception (the catcher's duty for thrown pointers).
    void Delete() { delete this; }
    // Copies the error's text into the buffer (cut to nMaxError - 1 bytes, always terminated);
    // FALSE when there is no text.
    virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError,
                                 UINT* pnHelpContext = nullptr) const;

protected:
    // Copies a message into a caller's buffer as GetErrorMessage does (cut, terminated);
    // returns whether there was any text.
    static BOOL CopyErrorText(const std::string& text, LPSTR lpszError, UINT nMaxError);
};

// CMemoryException: memory could not be had (a memory file that may not grow, an allocation
// that failed).
class WINAPI_EXPORT CMemoryException : public CException
{
public:
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError,
                         UINT* pnHelpContext = nullptr) const override;
};

[[noreturn]] WINAPI_EXPORT void AfxThrowMemoryException();
