// CQuillaretCtrl: the time-stamped working copy of the current document.
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "document/WorkingCopyName.h"
#include "module/CQuillaretApp.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/win/clock.h"
#include "platform/win/fileapi.h"

namespace
{
enum class Reservation
{
    Made,  // the file is new and empty, and ours
    Taken, // a file of that name exists
    Failed // the file cannot be made; opening it will tell why
};

Reservation Reserve(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
    {
        CloseHandle(file);
        return Reservation::Made;
    }
    DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Reservation::Taken
                                                                       : Reservation::Failed;
}
} // namespace

BOOL CQuillaretCtrl::MakeWorkingCopyPath(CString& strPath)
{
    const std::string folder = m_pApp != nullptr ? m_pApp->m_strTempFolder.Str() : std::string();
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Two copies made within one millisecond would otherwise share a name, and the second would
    // overwrite the first while its control (or Word) still uses it.
    for (SYSTEMTIME t = now;; t = document::NextMillisecond(t))
    {
        std::optional<std::string> name = document::WorkingCopyName(folder, t);
        if (!name)
        {
            strPath = CString(document::UnboundedWorkingCopyName(folder, t));
            return FALSE;
        }
        strPath = CString(*name);
        if (Reserve(*name) != Reservation::Taken)
            return TRUE;
    }
}

BOOL CQuillaretCtrl::OpenNewWorkingCopy(CStdioFile& file, CString& strPath, CFileException& error)
{
    if (!MakeWorkingCopyPath(strPath))
    {
        error.m_cause = CFileException::badPath;
        error.m_lOsError = ERROR_FILENAME_EXCED_RANGE;
        error.m_strFileName = strPath;
        return FALSE;
    }
    return file.Open(strPath,
                     CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone | CFile::typeText,
                     &error);
}

BOOL CQuillaretCtrl::CreateBackupDoc(const CString& strRtf)
{
    LogInfo("CreateBackupDoc - in");
    CString strPath;
    CFileException error;
    CStdioFile file;
    const bool opened = OpenNewWorkingCopy(file, strPath, error) != FALSE;
    if (!opened)
    {
        GetFileObjectError(error, strPath);
        LogInfo("CreateBackupDoc - out and return FALSE");
        return FALSE;
    }
    file.Write(strRtf.GetString(), static_cast<UINT>(strRtf.GetLength()));
    file.Close();
    if (!m_strRtf.IsEmpty())
        m_strFileName = strPath;
    LogInfo("CreateBackupDoc - out and return TRUE");
    return TRUE;
}
