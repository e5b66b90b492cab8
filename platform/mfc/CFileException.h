// CFileException: a failed file operation, with the class library's cause, the system's error
// code and the file's name. Thrown as a heap pointer (ended with Delete()) like every
// CException.
#pragma once

#include "platform/mfc/CException.h"
#include "platform/mfc/CString.h"

class WINAPI_EXPORT CFileException : public CException
{
public:
    enum
    {
        none = 0,
        genericException = 1,
        generic = genericException, // the older name
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, LONG lOsError = -1,
                            LPCTSTR lpszArchiveName = nullptr);

    // Puts every field back to "no error" (a reused out-parameter of CFile::Open).
    void Clear();

    // The cause for a Win32 error code (GetLastError); genericException for one it does not know.
    static int OsErrorToException(LONG lOsError);
    // The cause for a C library errno value.
    static int ErrnoToException(int nErrno);
    // Throws the exception for a Win32 error code; nothing for 0 (no error).
    static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);
    static void ThrowErrno(int nErrno, LPCTSTR lpszFileName = nullptr);

    // The class library's English text for the cause, naming the file ("an unnamed file" when
    // there is no name); always TRUE, as every cause has a text.
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError,
                         UINT* pnHelpContext = nullptr) const override;

    int m_cause = none;
    LONG m_lOsError = -1; // the system's error code, -1 when there is none
    CString m_strFileName;
};

[[noreturn]] WINAPI_EXPORT void AfxThrowFileException(int cause, LONG lOsError = -1,
                                        LPCTSTR lpszFileName = nullptr);
