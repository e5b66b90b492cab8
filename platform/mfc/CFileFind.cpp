// Folder searches with the class library's one-ahead stepping over FindFirstFileA.
#include "platform/mfc/CFileFind.h"

#include "platform/mfc/FilePathParts.h"

#include <cstring>

CFileFind::~CFileFind()
{
    Close();
}

void CFileFind::Close()
{
    if (m_hContext)
        FindClose(m_hContext);
    m_hContext = nullptr;
    m_hasFound = m_hasNext = false;
    m_strRoot.Empty();
    m_strFullRoot.Empty();
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    Close();
    CString pattern = pstrName && *pstrName ? pstrName : "*.*";
    HANDLE h = ::FindFirstFileA(pattern, &m_next);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD found = GetLastError();
    m_hContext = h;
    m_hasNext = true;
    m_strRoot = pattern.Left(platform::RootLengthOfPath(pattern));
    char full[MAX_PATH * 4];
    DWORD n = GetFullPathNameA(pattern, sizeof full, full, nullptr);
    CString fullPattern = n > 0 && n < sizeof full ? CString(full) : pattern;
    m_strFullRoot = fullPattern.Left(platform::RootLengthOfPath(fullPattern));
    SetLastError(found);
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_hContext || !m_hasNext)
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    m_found = m_next;
    m_hasFound = true;
    m_hasNext = ::FindNextFileA(m_hContext, &m_next) != FALSE;
    return m_hasNext ? TRUE : FALSE;
}

CString CFileFind::GetFileName() const
{
    return m_hasFound ? CString(m_found.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    return m_hasFound ? m_strFullRoot + m_found.cFileName : CString();
}

CString CFileFind::GetFileTitle() const
{
    return platform::FileTitleOfName(GetFileName());
}

CString CFileFind::GetRoot() const
{
    return m_hasFound ? m_strRoot : CString();
}

ULONGLONG CFileFind::GetLength() const
{
    if (!m_hasFound)
        return 0;
    return (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    if (!m_hasFound || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_found.ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const
{
    if (!m_hasFound || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_found.ftLastAccessTime;
    return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const
{
    if (!m_hasFound || !pTimeStamp)
        return FALSE;
    *pTimeStamp = m_found.ftCreationTime;
    return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    return m_hasFound && (m_found.dwFileAttributes & dwMask) != 0 ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const
{
    if (!IsDirectory())
        return FALSE;
    const char* name = m_found.cFileName;
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ? TRUE : FALSE;
}
