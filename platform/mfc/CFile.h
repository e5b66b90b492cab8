// CFile: the class library's binary file over a Win32 file handle: the open flags mapped onto
// CreateFileA's access, share mode and disposition, reading, writing, seeking and the length,
// with a CFileException thrown where the library throws one.
#pragma once

#include "platform/mfc/CFileException.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/win/fileapi.h"

class WINAPI_EXPORT CFile : public CObject
{
public:
    enum OpenFlags : UINT
    {
        modeRead = 0x00000,
        modeWrite = 0x00001,
        modeReadWrite = 0x00002,
        shareCompat = 0x00000,
        shareExclusive = 0x00010,
        shareDenyWrite = 0x00020,
        shareDenyRead = 0x00030,
        shareDenyNone = 0x00040,
        modeNoInherit = 0x00080,
        modeCreate = 0x01000,
        modeNoTruncate = 0x02000,
        typeText = 0x04000,   // for CStdioFile; CFile is always binary
        typeBinary = 0x08000, // for CStdioFile
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum SeekPosition : UINT
    {
        begin = 0x0,
        current = 0x1,
        end = 0x2,
    };
    // The value of m_hFile while no file is open.
    inline static const HANDLE hFileNull = INVALID_HANDLE_VALUE;

    CFile();
    // Takes an open handle; the object does not close it when destroyed (Close does).
    explicit CFile(HANDLE hFile);
    // Opens the file; throws a CFileException* when it cannot.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    // Closes the file if this object opened it, ignoring any error of the close.
    ~CFile() override;

    // Opens the file (the object must hold none). FALSE when it cannot; then *pError, when
    // given, holds the cause, the system's error and the name as given. Never throws.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // The number of bytes read (less than nCount at the end of the file).
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    // The new position from the start. Past the end is allowed; before the start throws
    // badSeek.
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    // Cuts or extends the file (extended bytes read as zeros); the position ends at the new
    // length.
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual ULONGLONG GetPosition() const;
    virtual void Flush();
    // Closes the file; throws if the system reports an error, after the object is closed.
    virtual void Close();
    // Closes the file without throwing (for use in an error path).
    virtual void Abort();

    // The full path the file was opened with, its last part, and that without the extension.
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

    static void Remove(LPCTSTR lpszFileName);
    static void Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);

    operator HANDLE() const { return m_hFile; }

    HANDLE m_hFile = hFileNull;

protected:
    // Throws the exception for the last error, naming this file.
    [[noreturn]] void ThrowLastError(int fallbackCause) const;

    BOOL m_bCloseOnDelete = FALSE;
    CString m_strFileName;
};
