// The host's progress batch: OpenProgressBar and CloseProgressBar frame a batch of documents
// that the host loads and prints one after the other; each document passes the checkpoint
// twice (its text is set, then it is printed).
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "platform/user/MessageBox.h"
#include "platform/win/codepage.h"
#include "progress/ProgressLayout.h"
#include "progress/ProgressWnd.h"
#include "word/WordArgument.h"
#include "word/WordErrorLog.h"

namespace
{
// The batch window's title and message, and the note of a cancelled batch (UTF-8 here, held
// in the ANSI code page).
const char* const kBatchTitleUtf8 = "인쇄";
const char* const kBatchMessageUtf8 =
    "문서를 출력하고 있습니다.\n\n취소를 원하시면 취소버튼을 눌러주세요";
const char* const kBatchCancelledUtf8 = "문서 인쇄를 취소하였습니다.";
} // namespace

void CQuillaretCtrl::OpenProgressBar(short nMax)
{
    if (!IsHostProgressCount(nMax))
        LogInfoFormat("OpenProgressBar - nMax %d is no document count; a batch of 1 is shown",
                      static_cast<int>(nMax));
    m_nHostProgressStep = HostProgressStep(nMax);
    m_bHostProgress = TRUE;

    delete m_pProgressWnd; // destroys its window
    m_pProgressWnd = new CProgressWnd;
    m_pProgressWnd->Create(this, platform::Utf8ToAnsi(kBatchTitleUtf8).c_str(), FALSE);
    m_pProgressWnd->UseThemedDrawing();
    m_pProgressWnd->SetRange(0, 100, 1);
    m_pProgressWnd->SetStep(m_nHostProgressStep);
    m_pProgressWnd->SetText("%s", platform::Utf8ToAnsi(kBatchMessageUtf8).c_str());
    m_pProgressWnd->Show();
    m_pProgressWnd->PumpMessages();
    // Themed, this draws "0%" and clears a cancel of the window's first pump.
    m_pProgressWnd->SetPos(0);
}

void CQuillaretCtrl::CloseProgressBar()
{
    if (m_pProgressWnd != nullptr)
    {
        m_pProgressWnd->SetPos(100);
        delete m_pProgressWnd; // remembers the window's position as it destroys it
        m_pProgressWnd = nullptr;
    }
    m_bHostProgress = FALSE;

    RunWordSteps("SetTextRtf",
                 [&]
                 {
                     if (m_wordDocs.GetCount() > 0)
                     {
                         WordArgument doNotSave = WordArgument::Short(wdDoNotSaveChanges),
                                      originalFormat = WordArgument::Short(0),
                                      missing = WordArgument::Missing();
                         m_wordDocs.Close(&doNotSave, &originalFormat, &missing);
                         m_wordApp.SetVisible(FALSE);
                     }
                 });
}

BOOL CQuillaretCtrl::HostProgressCheckpoint(BOOL bShow)
{
    if (!m_bHostProgress || m_pProgressWnd == nullptr || m_pProgressWnd->GetSafeHwnd() == nullptr)
        return TRUE;
    if (m_pProgressWnd->m_bCancelled)
    {
        MessageBox(platform::Utf8ToAnsi(kBatchCancelledUtf8).c_str(), nullptr, MB_OK);
        return FALSE;
    }
    if (bShow)
        m_pProgressWnd->Show();
    m_pProgressWnd->StepIt();
    m_pProgressWnd->PumpMessages();
    return TRUE;
}
