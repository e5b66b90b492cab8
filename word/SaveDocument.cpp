// Saving the document that the control's Word holds: in place when Word has unsaved changes
// (SaveRtfFile), or under a name the user chooses, which then becomes the control's document
// (SaveRtfFileAs).
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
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
