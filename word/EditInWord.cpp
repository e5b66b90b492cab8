// Moving the document between the control and Word: a file handed to the user in a visible
// Word (ModifyWithWord), the working file read again from disk (Reload), and the Word
// document's current state saved to a new working file and shown (Refresh).
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "document/WorkingCopyName.h"
#include "editor/DocEdit.h"
#include "module/CQuillaretApp.h"
#include "platform/mfc/CMemFile.h"
#include "platform/user/MessageBox.h"
#include "platform/win/clock.h"
#include "platform/win/codepage.h"
#include "word/WordDocumentCalls.h"
#include "word/WordErrorLog.h"

#include <cstring>
#include <optional>
#include <string>

namespace
{
const char* const kBadFileNameUtf8 = "파일명이 올바르지 않습니다.";
const char* const kWordNotStartedUtf8 = "MS Word를 실행하지 못하였습니다.\n";
} // namespace

void CQuillaretCtrl::ModifyWithWord(LPCTSTR FileName)
{
    if (FileName == nullptr || FileName[0] == '\0')
    {
        MessageBox(platform::Utf8ToAnsi(kBadFileNameUtf8).c_str(), "Quillaret",
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    BeginWaitCursor();
    // The user's Word: started here, then left to them; the control keeps no reference to it.
    Application app;
    Documents docs;
    Document doc;
    bool bStarted = true;
    RunWordSteps("CQuillaretCtrl constructed",
                 [&]
                 {
                     // The working copy is saved and given up first, so that the visible Word
                     // edits the file on disk and not a copy the hidden Word still holds.
                     if (!m_wordDoc.GetSaved())
                         m_wordDoc.Save();
                     CloseDocumentUnsaved(m_wordDoc);

                     if (!app.CreateDispatch("Word.Application"))
                     {
                         bStarted = false;
                         return;
                     }
                     app.SetVisible(TRUE);
                     docs.AttachDispatch(app.GetDocuments(), TRUE);
                     doc.AttachDispatch(OpenDocumentFile(docs, FileName), TRUE);
                 });
    if (!bStarted)
        MessageBox(platform::Utf8ToAnsi(kWordNotStartedUtf8).c_str(), "Quillaret",
                   MB_OK | MB_ICONINFORMATION);
    EndWaitCursor();
    doc.ReleaseDispatch();
    docs.ReleaseDispatch();
    app.ReleaseDispatch();
}

void CQuillaretCtrl::Reload()
{
    LogInfo("Reload() - in");
    const CString strPath = m_strFileName;
    bool bWordRunning = true;
    BOOL bRead = FALSE;
    RunWordSteps("OpenRtfFile",
                 [&]
                 {
                     IUnknown* pRunning = GetActiveWord();
                     if (pRunning == nullptr)
                     {
                         LogInfo("No word Applications are running");
                         bWordRunning = false;
                         return;
                     }
                     pRunning->Release();
                     m_strRtf.Empty();
                     bRead = ReadRtfFile(strPath, m_strRtf);
                     OpenWord(strPath);
                 });
    // A file that could not be read leaves the editor as it was: a raw buffer kept from an
    // earlier read is not this file's.
    if (!bWordRunning || !bRead || !RawRtfHoldsText())
        return;
    StreamRawRtfIn(SF_RTF);
    LogInfo("Reload() - out");
}

void CQuillaretCtrl::Refresh()
{
    const CString strFolder = m_pApp != nullptr ? m_pApp->m_strTempFolder : CString();
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::optional<std::string> name = document::WorkingCopyName(strFolder.Str(), now);
    if (!name)
    {
        // A cut name would make Word write somewhere else than the working folder.
        LogInfoFormat("Refresh - the working folder's path is too long for a file name: %s",
                      document::UnboundedWorkingCopyName(strFolder.Str(), now).c_str());
        return;
    }
    RefreshFromWord(name->c_str());
}

void CQuillaretCtrl::RefreshFromWord(LPCTSTR lpszPath)
{
    RunWordSteps("SaveRtfFile",
                 [&]
                 {
                     SaveDocumentAs(m_wordDoc, lpszPath);
                     if (!ReadRtfFile(lpszPath, m_strRtf))
                         return;
                     SetString("");
                     SetRTF("");
                     ApplyDefaultCharFormat(FALSE);
                     if (RawRtfHoldsText())
                         StreamRawRtfIn(SF_RTF | SF_UNICODE);
                 });
}

BOOL CQuillaretCtrl::RawRtfHoldsText() const
{
    return m_pRawRtf != nullptr && m_pRawRtf[0] != 0;
}

void CQuillaretCtrl::StreamRawRtfIn(UINT nFormat)
{
    CMemFile file(m_pRawRtf,
                  static_cast<UINT>(std::strlen(reinterpret_cast<const char*>(m_pRawRtf))));
    EDITSTREAM es{};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&file);
    es.pfnCallback = EditStreamInFile;
    if (m_pEdit != nullptr)
        m_pEdit->SendMessage(EM_STREAMIN, nFormat, reinterpret_cast<LPARAM>(&es));
    file.Detach();
    delete[] m_pRawRtf;
    m_pRawRtf = nullptr;
}
