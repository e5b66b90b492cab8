// CQuillaretCtrl: OpenRtfFile, loading a local file or an http document: the previous document
// closed in Word, the text checked and repaired through Word when needed, the raw file
// streamed into the editor and the working copy opened in the control's Word.
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "document/DownloadedCopy.h"
#include "document/LoadingSteps.h"
#include "editor/DocEdit.h"
#include "module/CQuillaretApp.h"
#include "platform/mfc/AfxInet.h"
#include "platform/mfc/CMemFile.h"
#include "platform/user/MessageBox.h"
#include "platform/win/clock.h"
#include "platform/win/codepage.h"
#include "platform/win/fileapi.h"
#include "progress/ProgressWnd.h"
#include "word/WordArgument.h"
#include "word/WordErrorLog.h"

#include <cstdio>
#include <cstring>

namespace
{
const char* const kFileRepairMessageUtf8 =
    "RTF 문서에서 유효하지 않은 문자가 발견되었습니다.\n\n유효하지 않은 문자를 제거중입니다.";
const char* const kDownloadRepairMessageUtf8 =
    "RTF 문서에서 유효하지 않은 문자가 검색되었습니다.\n\n유효하지 않은 문자를 제거중입니다.";
const char* const kOpenUrlFailedUtf8 =
    "문서 열기에 실패하였습니다.\r\nurl 주소가 올바른지 확인하십시오.";
} // namespace

BOOL CQuillaretCtrl::OpenRtfFile(LPCTSTR FileName)
{
    m_strUrl = FileName != nullptr ? FileName : "";
    DWORD dwService = AFX_INET_SERVICE_UNK;
    CString strServer, strObject;
    INTERNET_PORT nPort = 0;
    if (!AfxParseURL(m_strUrl, dwService, strServer, strObject, nPort))
        dwService = AFX_INET_SERVICE_UNK;

    if (dwService == AFX_INET_SERVICE_FILE)
    {
        CString strPath = strObject;
        strPath.Replace("%20", " ");
        CloseWordDocumentBeforeOpening();
        if (!ReadRtfFile(strPath, m_strRtf))
            return FALSE;
        m_strFileName = strPath;
        if (!CheckAndRepairDocument(strPath, platform::Utf8ToAnsi(kFileRepairMessageUtf8).c_str()))
            return FALSE;
        DisplayRawRtf();
        return TRUE;
    }

    if (dwService == AFX_INET_SERVICE_HTTP)
    {
        CInternetSession session(nullptr, 1, PRE_CONFIG_INTERNET_ACCESS);
        const CString strFolder = m_pApp != nullptr ? m_pApp->m_strTempFolder : CString();
        CString strCopy;
        CFileException error;
        switch (DownloadDocument(session, m_strUrl, strServer, strObject, nPort, strFolder,
                                 strCopy, &error))
        {
        case DownloadOutcome::Downloaded:
            break;
        case DownloadOutcome::UnsafeName:
        case DownloadOutcome::NotAnswered:
            MessageBox(platform::Utf8ToAnsi(kOpenUrlFailedUtf8).c_str(), "Quillaret",
                       MB_OK | MB_ICONHAND);
            return FALSE;
        case DownloadOutcome::NoConnection:
        case DownloadOutcome::NoFile:
            return FALSE;
        case DownloadOutcome::TooLarge:
        case DownloadOutcome::InternetError:
            InvalidateControl();
            return FALSE;
        case DownloadOutcome::CannotCreate:
            GetFileObjectError(error, error.m_strFileName);
            return FALSE;
        }
        // Set only once the copy is whole: a failed download leaves the working file as it was.
        m_strFileName = strCopy;
        if (!ReadRtfFile(m_strFileName, m_strRtf))
            return FALSE;
        if (!CheckAndRepairDocument(m_strFileName,
                                    platform::Utf8ToAnsi(kDownloadRepairMessageUtf8).c_str()))
            return FALSE;
        DisplayRawRtf();
        return TRUE;
    }

    InvalidateControl();
    return FALSE;
}

void CQuillaretCtrl::CloseWordDocumentBeforeOpening()
{
    RunWordSteps("OpenRtfFile",
                 [&]
                 {
                     if (m_bOwnWord && m_wordDocs.CanCheckOut(m_strFileName) &&
                         !m_wordDoc.CanCheckin())
                     {
                         if (!m_wordDoc.GetSaved())
                             m_wordDoc.Save();
                         WordArgument doNotSave = WordArgument::False(),
                                      missing = WordArgument::Missing();
                         m_wordDoc.Close(&doNotSave, &missing, &missing);
                     }
                 });
}

BOOL CQuillaretCtrl::CheckAndRepairDocument(LPCTSTR lpszSource, LPCTSTR lpszMessage)
{
    if (IsValidRtfDoc(m_strRtf))
    {
        CreateBackupDoc(m_strRtf);
        return TRUE;
    }
    DestroyProgressWnd();
    m_pProgressWnd = new CProgressWnd;
    m_pProgressWnd->Create(this, "Progress", TRUE);

    const CString strFolder = m_pApp != nullptr ? m_pApp->m_strTempFolder : CString();
    SYSTEMTIME now;
    GetLocalTime(&now);
    char szDoc[MAX_PATH];
    const int nLength = std::snprintf(szDoc, sizeof szDoc, "%s\\%04d%02d%02d_%02d%02d%02d%03d.doc",
                                      strFolder.GetString(), now.wYear, now.wMonth, now.wDay,
                                      now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    if (nLength < 0 || nLength >= static_cast<int>(sizeof szDoc))
    {
        // A cut name would point somewhere else in the folder's parent: no repair then.
        LogInfoFormat("CheckAndRepairDocument - the repair file's name does not fit: %s",
                      strFolder.GetString());
        DestroyProgressWnd();
        return FALSE;
    }
    const CString strDoc = szDoc;
    CString strRtf = strDoc;
    strRtf.Replace("doc", "rtf");

    m_pProgressWnd->SetRange(0, 1000, 1);
    m_pProgressWnd->SetStep(125);
    m_pProgressWnd->SetText("%s", lpszMessage);
    m_pProgressWnd->Show();
    m_pProgressWnd->PumpMessages();
    if (!SaveAsWithWord(lpszSource, strDoc) || !SaveAsWithWord(strDoc, strRtf))
    {
        DestroyProgressWnd();
        return FALSE;
    }
    m_pProgressWnd->Hide();
    DestroyProgressWnd();
    DeleteFileA(strDoc);
    m_strRtf.Empty();
    if (!ReadRtfFile(strRtf, m_strRtf))
        return FALSE;
    m_strFileName = strRtf;
    return TRUE;
}

void CQuillaretCtrl::DisplayRawRtf()
{
    WaitCursor wait(*this);
    ApplyDefaultCharFormat(FALSE);
    if (m_pRawRtf != nullptr)
    {
        CMemFile file(m_pRawRtf, static_cast<UINT>(std::strlen(reinterpret_cast<char*>(m_pRawRtf))));
        EDITSTREAM es{};
        es.dwCookie = reinterpret_cast<DWORD_PTR>(&file);
        es.pfnCallback = EditStreamInFile;
        if (m_pEdit != nullptr)
            m_pEdit->SendMessage(EM_STREAMIN, SF_RTF | SF_UNICODE, reinterpret_cast<LPARAM>(&es));
        file.Detach();
    }
    delete[] m_pRawRtf;
    m_pRawRtf = nullptr;
    OpenWord(m_strFileName);
}
