// Saving the document that the control's Word holds: in place when Word has unsaved changes
// (SaveRtfFile), or under a name the user chooses, which then becomes the control's document
// (SaveRtfFileAs).
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "document/LoadingSteps.h"
#include "editor/DocEdit.h"
#include "platform/mfc/CFileDialog.h"
#include "platform/user/MessageBox.h"
#include "word/WordDocumentCalls.h"
#include "word/WordErrorLog.h"

namespace
{
// Both members report Word's errors under this label.
const char* const kSaveLabel = "SaveRtfFile";
} // namespace

void CQuillaretCtrl::SaveRtfFile()
{
    LogInfo("SaveRtfFile - in");
    BeginWaitCursor();
    RunWordSteps(kSaveLabel,
                 [&]
                 {
                     if (!m_wordDoc.GetSaved())
                         m_wordDoc.Save();
                 });
    EndWaitCursor();
    LogInfo("SaveRtfFile - out");
}

void CQuillaretCtrl::SaveRtfFileAs()
{
    CFileDialog dlg(FALSE, "rtf", nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    "rtf files(*.rtf)|*.rtf|");
    if (dlg.DoModal() == IDCANCEL)
    {
        if (m_pEdit != nullptr)
            m_pEdit->SendMessage(EM_SETMODIFY, TRUE, 0);
        return;
    }
    const CString strPath = dlg.GetPathName();
    WaitCursor wait(*this);
    RunWordSteps(kSaveLabel,
                 [&]
                 {
                     SaveDocumentAs(m_wordDoc, strPath);
                     CloseDocumentUnsaved(m_wordDoc);
                     m_strFileName = strPath;
                     OpenRtfFile(strPath);
                 });
}
