// The binary file class on CreateFileA, ReadFile, WriteFile and the file pointer.
#include "platform/mfc/CFile.h"

#include "platform/mfc/FilePathParts.h"

namespace
{
constexpr UINT kAccessMask = 0x3;
constexpr UINT kShareMask = 0x70;

bool AccessFromFlags(UINT flags, DWORD& access)
{
    switch (flags & kAccessMask)
    {
    case CFile::modeRead:
        access = GENERIC_READ;
        return true;
    case CFile::modeWrite:
        access = GENERIC_WRITE;
        return true;
    case CFile::modeReadWrite:
        access = GENERIC_READ | GENERIC_WRITE;
        return true;
    default:
        return false;
    }
}

bool ShareFromFlags(UINT flags, DWORD& share)
{
    switch (flags & kShareMask)
    {
    case CFile::shareCompat: // the old compatibility mode: exclusive, as on Win32
    case CFile::shareExclusive:
        share = 0;
        return true;
    case CFile::shareDenyWrite:
        share = FILE_SHARE_READ;
        return true;
    case CFile::shareDenyRead:
        share = FILE_SHARE_WRITE;
        return true;
    case CFile::shareDenyNone:
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        return true;
    default:
        return false;
    }
}

DWORD AttributesFromFlags(UINT flags)
{
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (flags & CFile::osNoBuffer)
        attributes |= FILE_FLAG_NO_BUFFERING;
    if (flags & CFile::osWriteThrough)
        attributes |= FILE_FLAG_WRITE_THROUGH;
    if (flags & CFile::osRandomAccess)
        attributes |= FILE_FLAG_RANDOM_ACCESS;
    if (flags & CFile::osSequentialScan)
        attributes |= FILE_FLAG_SEQUENTIAL_SCAN;
    return attributes;
}

CString FullPath(LPCTSTR name)
{
    char buffer[MAX_PATH * 4];
    DWORD n = GetFullPathNameA(name, sizeof buffer, buffer, nullptr);
    return n > 0 && n < sizeof buffer ? CString(buffer) : CString(name);
}

void Fill(CFileException* pError, int cause, LONG osError, LPCTSTR name)
{
    if (!pError)
        return;
    pError->m_cause = cause;
    pError->m_lOsError = osError;
    pError->m_strFileName = name;
}
} // namespace

CFile::CFile() = default;

CFile::CFile(HANDLE hFile) : m_hFile(hFile) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (pError)
        pError->Clear();
    DWORD access = 0;
    DWORD share = 0;
    if (m_hFile != hFileNull || !lpszFileName || !AccessFromFlags(nOpenFlags, access) ||
        !ShareFromFlags(nOpenFlags, share))
    {
        Fill(pError, CFileException::genericException, ERROR_INVALID_PARAMETER, lpszFileName);
        return FALSE;
    }
    DWORD disposition = OPEN_EXISTING;
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
    HANDLE h = CreateFileA(lpszFileName, access, share, nullptr, disposition,
                           AttributesFromFlags(nOpenFlags), nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        LONG error = static_cast<LONG>(GetLastError());
        Fill(pError, CFileException::OsErrorToException(error), error, lpszFileName);
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    m_strFileName = FullPath(lpszFileName);
    return TRUE;
}

void CFile::ThrowLastError(int fallbackCause) const
{
    LONG error = static_cast<LONG>(GetLastError());
    AfxThrowFileException(error != 0 ? CFileException::OsErrorToException(error) : fallbackCause,
                          error != 0 ? error : -1, m_strFileName);
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    DWORD got = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &got, nullptr))
        ThrowLastError(CFileException::genericException);
    return got;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD put = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &put, nullptr))
        ThrowLastError(CFileException::diskFull);
    if (put != nCount)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER distance;
    distance.QuadPart = lOff;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(m_hFile, distance, &position, nFrom))
        ThrowLastError(CFileException::badSeek);
    return static_cast<ULONGLONG>(position.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLastError(CFileException::genericException);
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError(CFileException::genericException);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
        ThrowLastError(CFileException::badSeek);
    return static_cast<ULONGLONG>(position.QuadPart);
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (!FlushFileBuffers(m_hFile))
        ThrowLastError(CFileException::diskFull);
}

void CFile::Close()
{
    bool failed = false;
    if (m_hFile != hFileNull)
        failed = !CloseHandle(m_hFile);
    LONG error = failed ? static_cast<LONG>(GetLastError()) : 0;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    CString name = m_strFileName;
    m_strFileName.Empty();
    if (failed)
        AfxThrowFileException(CFileException::OsErrorToException(error), error, name);
}

void CFile::Abort()
{
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

CString CFile::GetFileName() const
{
    return platform::FileNameOfPath(m_strFileName);
}

CString CFile::GetFileTitle() const
{
    return platform::FileTitleOfName(GetFileName());
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    if (!DeleteFileA(lpszFileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (!MoveFileA(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}
