// Printing: the Word document of the working copy is printed by the control's Word, one copy
// to Word's current printer, in the foreground; inside the host's batch each print passes the
// batch's checkpoint.
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "word/WordDocumentCalls.h"
#include "word/WordErrorLog.h"

void CQuillaretCtrl::Print()
{
    LogInfo("Print - in");
    BeginWaitCursor();
    if (PrintWithWord())
    {
        EndWaitCursor();
        LogInfo("Print - out");
        return;
    }
    // Only a cancelled batch comes here; its note is shown again, unless the host ended the
    // batch while the first one was up.
    if (!HostProgressCheckpoint(FALSE))
    {
        EndWaitCursor();
        return;
    }
    LogInfo("Direct Print - out");
    EndWaitCursor();
    LogInfo("Print - out");
}

BOOL CQuillaretCtrl::PrintWithWord()
{
    LogInfo("PrintWithWord - in");
    if (!HostProgressCheckpoint(TRUE))
        return FALSE;
    RunWordSteps("PrintWithWord",
                 [&]
                 {
                     // Without a working copy in Word there is nothing to print, and the log
                     // says so rather than report a print.
                     if (m_wordDoc.m_lpDispatch == nullptr)
                     {
                         LogInfo("PrintWithWord - no document is open in Word; nothing is "
                                 "printed.");
                         return;
                     }
                     if (!m_wordDoc.GetSaved())
                         m_wordDoc.Save();
                     PrintOneCopy(m_wordDoc);
                     LogInfo("PrintWithWord - printed successfully.");
                 });
    LogInfo("PrintWithWord - out");
    return TRUE;
}
