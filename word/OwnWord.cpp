// The control's own hidden Word: finding or starting it (CreateWordApp), opening the working
// copy in it (OpenWord), and at the window's destruction emptying the working folder and
// quitting it (OnDestroy, ClearWorkingFolder).
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "editor/DocEdit.h"
#include "module/CQuillaretApp.h"
#include "platform/mfc/CFileFind.h"
#include "platform/win/clock.h"
#include "platform/win/codepage.h"
#include "platform/win/fileapi.h"
#include "word/WordArgument.h"
#include "word/WordDocumentCalls.h"
#include "word/WordErrorLog.h"

namespace
{
// How long OnDestroy gives the quitting Word before it looks for leftovers.
constexpr DWORD kQuitWaitMilliseconds = 1000;

// The module keeps its texts in the ANSI code page; the Korean ones are written in UTF-8 here.
void LogInfoUtf8(const char* textUtf8)
{
    LogInfo(platform::Utf8ToAnsi(textUtf8).c_str());
}
} // namespace

BOOL CQuillaretCtrl::CreateWordApp()
{
    // The IDispatch taken from a running Word until it is known to be the control's own; it is
    // given back when a failing call leaves its owner undecided.
    LPDISPATCH pAdopting = nullptr;
    RunWordSteps(
        "CQuillaretCtrl::CreateWordApp()",
        [&]
        {
            LogInfo("CQuillaretCtrl::CreateWordApp() - Create Word Application");
            if (IUnknown* pRunning = GetActiveWord())
            {
                LogInfo("CQuillaretCtrl::CreateWordApp() - Success Get Running Word Applications.");
                LPDISPATCH pDispatch = nullptr;
                HRESULT hr =
                    pRunning->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&pDispatch));
                pRunning->Release();
                if (FAILED(hr) || pDispatch == nullptr)
                {
                    LogInfo("CQuillaretCtrl::CreateWordApp() - Fail to QueryInterface.");
                    m_bOwnWord = FALSE;
                }
                else
                {
                    LogInfo("CQuillaretCtrl::CreateWordApp() - Success QueryInterface.");
                    m_wordApp.AttachDispatch(pDispatch, TRUE);
                    pAdopting = pDispatch;
                    CString strCaption = m_wordApp.GetCaption();
                    BOOL bVisible = m_wordApp.GetVisible();
                    pAdopting = nullptr;
                    if (IsOwnWord(bVisible, strCaption))
                    {
                        LogInfo(
                            "CQuillaretCtrl::CreateWordApp() - Connect Running Word Application.");
                        m_bOwnWord = TRUE;
                    }
                    else
                    {
                        // The user's Word (or another program's): let go of it untouched.
                        LogInfo("CQuillaretCtrl::CreateWordApp() - DetachDispatch.");
                        m_wordApp.DetachDispatch();
                        pDispatch->Release();
                        m_bOwnWord = FALSE;
                    }
                }
            }

            if (!m_bOwnWord)
            {
                COleException error;
                m_bOwnWord = m_wordApp.CreateDispatch("Word.Application", &error);
                LogInfoFormat("CQuillaretCtrl::CreateWordApp() - CreateDispatch Result Msg: %s",
                              SystemMessageText(error.m_sc).GetString());
            }
            if (m_bOwnWord)
            {
                m_wordApp.SetVisible(FALSE);
                m_wordApp.SetCaption(kOwnWordCaption);
            }
        });
    if (pAdopting != nullptr && m_wordApp.m_lpDispatch == pAdopting)
    {
        // A running Word whose caption or visibility could not be read may be the user's: it
        // is neither kept nor ever quit as the control's own.
        m_wordApp.ReleaseDispatch();
        m_bOwnWord = FALSE;
    }
    return m_bOwnWord;
}

void CQuillaretCtrl::OpenWord(LPCTSTR lpszFileName)
{
    m_nWordSelStart = -1;
    m_nWordSelEnd = -1;
    bool bWithoutWord = false;
    RunWordSteps("SetTextRtf",
                 [&]
                 {
                     if (!m_bOwnWord || !m_wordApp.GetVisible())
                     {
                         bWithoutWord = !CreateWordApp();
                         if (bWithoutWord)
                             return;
                     }
                     m_wordApp.SetDisplayScrollBars(TRUE);
                     m_wordDocs.AttachDispatch(m_wordApp.GetDocuments(), TRUE);
                     LogInfo("OpenWord - 5");
                     LogInfo("OpenWord - 6");
                     m_wordDoc.AttachDispatch(OpenDocumentFile(m_wordDocs, lpszFileName), TRUE);
                     LogInfo("OpenWord - 7");
                     LogInfo("OpenWord - 8");
                     LogInfo("OpenWord - 9");
                     LogInfo("OpenWord - 10");
                     LogInfo("OpenWord - 11");
                     m_wordSelection.AttachDispatch(m_wordApp.GetSelection(), TRUE);
                     LogInfo("OpenWord - 12");
                     m_nWordSelStart = m_wordSelection.GetStart();
                     LogInfo("OpenWord - 13");
                     m_nWordSelEnd = m_wordSelection.GetEnd();
                     LogInfo("OpenWord - 14");
                     m_wordSelection.SetRange(m_nWordSelStart, m_nWordSelEnd);
                     LogInfo("OpenWord - 15");
                     m_wordFind.AttachDispatch(m_wordSelection.GetFind(), TRUE);
                     LogInfo("OpenWord - 16");
                 });
    // Without a Word nothing was opened, and nothing is said of it here.
    if (!bWithoutWord)
        LogInfoUtf8("OpenWord - 종료2");
}

void CQuillaretCtrl::OnDestroy()
{
    if (m_pApp != nullptr)
        ClearWorkingFolder(m_pApp->m_strTempFolder);
    DeleteEditor();

    if (m_bOwnWord)
    {
        RunWordSteps(
            "CQuillaretCtrl::OnDestroy()",
            [&]
            {
                LogInfoUtf8(
                    "CQuillaretCtrl::OnDestroy() - Quillaret에서 실행한 Word Applications을 "
                    "종료합니다.");
                WordArgument doNotSave = WordArgument::Short(wdDoNotSaveChanges),
                             missing = WordArgument::Missing();
                // A Word that the user made visible meanwhile is theirs now: it stays.
                if (!m_wordApp.GetVisible())
                {
                    m_wordApp.Quit(&doNotSave, &missing, &missing);
                    Sleep(kQuitWaitMilliseconds);
                }
                LogInfoUtf8("CQuillaretCtrl::OnDestroy() - Automation으로 실행한 남아있는 Word "
                            "Application을 검색합니다.");
                IUnknown* pRunning = GetActiveWord();
                if (pRunning == nullptr)
                {
                    LogInfo("CQuillaretCtrl::OnDestroy() - Word Application not found.");
                }
                else
                {
                    LogInfo("CQuillaretCtrl::OnDestroy() - Success Get Running Word Applications.");
                    LPDISPATCH pDispatch = nullptr;
                    HRESULT hr = pRunning->QueryInterface(IID_IDispatch,
                                                          reinterpret_cast<void**>(&pDispatch));
                    pRunning->Release();
                    if (SUCCEEDED(hr) && pDispatch != nullptr)
                    {
                        // From here m_wordApp holds the leftover; a failing call below leaves it
                        // there, to be released with the control.
                        m_wordApp.AttachDispatch(pDispatch, TRUE);
                        CString strCaption = m_wordApp.GetCaption();
                        BOOL bVisible = m_wordApp.GetVisible();
                        if (IsOwnWord(bVisible, strCaption))
                        {
                            m_wordApp.Quit(&doNotSave, &missing, &missing);
                            m_bOwnWord = FALSE;
                        }
                        else
                        {
                            m_wordApp.DetachDispatch();
                            pDispatch->Release();
                        }
                    }
                }
            });
    }
    COleControl::OnDestroy();
}

void CQuillaretCtrl::ClearWorkingFolder(LPCTSTR lpszFolder)
{
    // Without a folder the pattern would name the root of the current drive.
    if (lpszFolder == nullptr || lpszFolder[0] == '\0')
        return;
    CString strFolder(lpszFolder);
    CFileFind finder;
    BOOL bMore = finder.FindFile(strFolder + "\\*.*");
    while (bMore)
    {
        bMore = finder.FindNextFile();
        if (finder.IsDots() || finder.IsDirectory())
            continue; // sub-folders and what they hold stay
        DeleteFileA(strFolder + "\\" + finder.GetFileName());
    }
}
