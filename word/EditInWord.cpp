// Moving the document between the control and Word: a file handed to the user in a visible
// Word (ModifyWithWord), the working file read again from disk (Reload), and the Word
// document's current state saved to a new working file and shown (Refresh).
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "platform/user/MessageBox.h"
#include "platform/win/codepage.h"
#include "word/WordDocumentCalls.h"
#include "word/WordErrorLog.h"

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
