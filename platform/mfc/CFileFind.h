// CFileFind: a search of a folder as the class library's, on FindFirstFileA / FindNextFileA:
// FindFile starts it (wildcards '*' and '?', "*.*" by default), each FindNextFile moves to the
// next entry and says whether one more follows; the entry's name, path and attributes are read
// after that.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"
#include "platform/win/fileapi.h"

class WINAPI_EXPORT CFileFind : public CObject
{
public:
    CFileFind() = default;
    ~CFileFind() override;

    // Starts a search (ending any earlier one); FALSE when nothing matches or the folder cannot
    // be read, with GetLastError telling why (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ...).
    virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    // Moves to the next entry; TRUE when another follows it, FALSE when this is the last (its
    // attributes can still be read) or when there was none. (fileapi.h's FindNextFile macro
    // names this member FindNextFileA, as on Windows; calls by either name reach it.)
    virtual BOOL FindNextFile();
    void Close();

    // "b.txt", "C:\a\b.txt" and "b" for the entry C:\a\b.txt.
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual CString GetFileTitle() const;
    // The drive and folder given to FindFile, with its trailing separator ("" for a bare
    // pattern such as "*.dat").
    virtual CString GetRoot() const;
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
    BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
    BOOL GetCreationTime(FILETIME* pTimeStamp) const;

    // Does the entry have any of these FILE_ATTRIBUTE_ bits?
    virtual BOOL MatchesMask(DWORD dwMask) const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
    BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
    // "." or "..": the folder itself and its parent.
    BOOL IsDots() const;

private:
    HANDLE m_hContext = nullptr;
    WIN32_FIND_DATAA m_found{};
    WIN32_FIND_DATAA m_next{};
    bool m_hasFound = false; // FindNextFile has moved onto an entry
    bool m_hasNext = false;  // another entry waits in m_next
    CString m_strRoot;       // as given to FindFile
    CString m_strFullRoot;   // the same folder as a full path, with its separator
};
