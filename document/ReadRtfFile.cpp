// CQuillaretCtrl: reading a document file into the raw buffer and the text.
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/win/fileapi.h"

#include <algorithm>
#include <cstring>

BOOL CQuillaretCtrl::ReadRtfFile(LPCTSTR lpszPath, CString& strRtf)
{
    LogInfo("ReadRtfFile - in");
    CStdioFile file;
    CFileException error;
    BOOL bOpened = file.Open(lpszPath, CFile::modeRead | CFile::shareDenyNone, &error);
    // Only a file on disk holds a document: a device reads nothing or never ends.
    if (bOpened && GetFileType(file.m_hFile) != FILE_TYPE_DISK)
    {
        file.Abort();
        bOpened = FALSE;
        error.m_cause = CFileException::invalidFile;
        error.m_lOsError = ERROR_INVALID_HANDLE;
        error.m_strFileName = lpszPath;
    }
    if (!bOpened)
    {
        GetFileObjectError(error, lpszPath);
        LogInfo("ReadRtfFile - out and return FALSE");
        return FALSE;
    }
    delete[] m_pRawRtf;
    m_pRawRtf = nullptr;
    const ULONGLONG length = file.GetLength();
    // Zero-filled as if before the reading: what the reading does not fill is zeroed after it
    // (or when it fails), so the buffer is written once.
    m_pRawRtf = new BYTE[length + 1];
    // Text-mode translation delivers fewer bytes than the file holds when it has CR LF pairs
    // or a 0x1A; one Read takes at most a UINT's worth.
    ULONGLONG read = 0;
    try
    {
        while (read < length)
        {
            const UINT piece = static_cast<UINT>(std::min<ULONGLONG>(length - read, 1u << 30));
            const UINT got = file.Read(m_pRawRtf + read, piece);
            if (got == 0)
                break;
            read += got;
        }
    }
    catch (...)
    {
        std::memset(m_pRawRtf + read, 0, length + 1 - read);
        throw;
    }
    std::memset(m_pRawRtf + read, 0, length + 1 - read);
    file.Close();
    strRtf = reinterpret_cast<const char*>(m_pRawRtf);
    LogInfo("ReadRtfFile - out and return TRUE");
    return TRUE;
}
