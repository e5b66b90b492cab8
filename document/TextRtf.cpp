// CQuillaretCtrl: the TextRtf property (the document as RTF text, in and out), the stream-in of
// an RTF text into the editor (SetRTF) and the two stream-in callbacks every loader uses.
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "document/LoadingSteps.h"
#include "editor/DocEdit.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/mfc/DispatchArgs.h"
#include "platform/win/codepage.h"
#include "platform/win/fileapi.h"
#include "progress/ProgressWnd.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kRepairMessageUtf8 =
    "RTF 문서에서 유효하지 않은 문자가 발견되었습니다.\n\n유효하지 않은 문자를 제거중입니다.";
} // namespace

BSTR CQuillaretCtrl::GetTextRtf()
{
    CString strResult;
    if (m_pEdit != nullptr && m_pEdit->SendMessage(WM_GETTEXTLENGTH, 0, 0) != 0)
    {
        WaitCursor wait(*this);
        strResult = m_strRtf;
    }
    return strResult.AllocSysString();
}

void CQuillaretCtrl::SetTextRtf(BSTR newValue)
{
    LogInfo("SetTextRtf - in");
    if (!HostProgressCheckpoint(TRUE))
        return;
    WaitCursor wait(*this);
    // The whole text, NUL characters included: the editor and the working copy get every byte.
    // (Every UTF-16 unit gives at least one byte: an empty text is an empty BSTR.) It is
    // converted where the previous document's text lay.
    if (newValue == nullptr || SysStringLen(newValue) == 0)
        return;
    AfxTextFromBstr(newValue, m_strRtf);

    if (IsValidRtfDoc(m_strRtf))
        CreateBackupDoc(m_strRtf);
    else
    {
        DestroyProgressWnd();
        m_pProgressWnd = new CProgressWnd;
        m_pProgressWnd->Create(this, "Progress", TRUE);

        CString strPath;
        CFileException error;
        CStdioFile file;
        const BOOL bOpened = OpenNewWorkingCopy(file, strPath, error);
        if (!bOpened)
        {
            GetFileObjectError(error, strPath);
            LogInfo("CreateBackupDoc - out and return FALSE");
            DestroyProgressWnd();
            return;
        }
        file.Write(m_strRtf.GetString(), static_cast<UINT>(m_strRtf.GetLength()));
        file.Close();
        m_strFileName = strPath;

        CString strDoc = strPath;
        strDoc.Replace("rtf", "doc");

        m_pProgressWnd->UseThemedDrawing();
        m_pProgressWnd->SetRange(0, 1000, 1);
        m_pProgressWnd->SetStep(125);
        m_pProgressWnd->SetText("%s", platform::Utf8ToAnsi(kRepairMessageUtf8).c_str());
        m_pProgressWnd->Show();
        m_pProgressWnd->PumpMessages();
        if (!SaveAsWithWord(strPath, strDoc) || !SaveAsWithWord(strDoc, strPath))
        {
            DestroyProgressWnd();
            return;
        }
        m_pProgressWnd->Hide();
        DestroyProgressWnd();
        DeleteFileA(strDoc);

        m_strRtf.Empty();
        if (!ReadRtfFile(strPath, m_strRtf))
            return;
    }

    LogInfo("OpenWord - start");
    OpenWord(m_strFileName);
    LogInfo("OpenWord - end");
    ApplyDefaultCharFormat(FALSE);
    SetRTF(m_strRtf);
    wait.End();
    SetModifiedFlag(TRUE);
    LogInfo("SetTextRtf - out");
}

void CQuillaretCtrl::SetRTF(const CString& strRtf)
{
    LogInfo("SetRTF - in");
    StringStreamSource source{strRtf.Str(), 0};
    EDITSTREAM es{};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    es.pfnCallback = EditStreamInString;
    if (m_pEdit != nullptr)
        m_pEdit->SendMessage(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    LogInfo("SetRTF - out");
}

DWORD CALLBACK CQuillaretCtrl::EditStreamInString(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb,
                                                  LONG* pcb)
{
    // The part already delivered is passed over rather than cut from the front of the string,
    // so that a long document streams in linear time.
    auto* source = reinterpret_cast<StringStreamSource*>(dwCookie);
    const size_t remaining = source->text.size() - source->delivered;
    const size_t n = std::min(remaining, static_cast<size_t>(std::max<LONG>(cb, 0)));
    std::memcpy(pbBuff, source->text.data() + source->delivered, n);
    source->delivered += n;
    *pcb = static_cast<LONG>(n);
    return 0;
}

DWORD CALLBACK CQuillaretCtrl::EditStreamInFile(DWORD_PTR dwCookie, LPBYTE pbBuff, LONG cb,
                                                LONG* pcb)
{
    auto* pFile = reinterpret_cast<CFile*>(dwCookie);
    *pcb = static_cast<LONG>(pFile->Read(pbBuff, static_cast<UINT>(std::max<LONG>(cb, 0))));
    return 0;
}

void CQuillaretCtrl::DestroyProgressWnd()
{
    delete m_pProgressWnd; // destroys its window and remembers its position
    m_pProgressWnd = nullptr;
}
