// The repair conversion: a hidden Word of its own opens a document and saves it under another
// name, with a progress checkpoint after each step. Its errors are shown to the user.
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "platform/mfc/AfxMessageBox.h"
#include "progress/ProgressWnd.h"
#include "word/WordArgument.h"
#include "word/WordDocumentCalls.h"

namespace
{
// The error text kept for the log, as the buffer it is taken into holds it.
constexpr UINT kErrorTextBuffer = 260;
// Room for the whole text shown in the message box.
constexpr UINT kShownErrorBuffer = 1024;

// Where a conversion failed: its error handling differs by the step.
enum class ConversionStep
{
    Open,
    SaveAs,
    Quit,
};

// Shows the error to the user and logs its text, then frees it.
void ReportConversionError(CException* e)
{
    char shown[kShownErrorBuffer] = {};
    e->GetErrorMessage(shown, kShownErrorBuffer);
    AfxMessageBox(shown, MB_OK | MB_ICONEXCLAMATION);
    char text[kErrorTextBuffer] = {};
    e->GetErrorMessage(text, kErrorTextBuffer);
    e->Delete();
    LogInfoFormat("SaveAsWithWord - Error Message: %s", text);
}
} // namespace

BOOL CQuillaretCtrl::SaveAsWithWord(LPCTSTR lpszSource, LPCTSTR lpszTarget)
{
    const char* source = lpszSource != nullptr ? lpszSource : "";
    const char* target = lpszTarget != nullptr ? lpszTarget : "";
    LogInfo("SaveAsWithWord - in");
    LogInfoFormat("SaveAsWithWord - in Source: %s", source);
    LogInfoFormat("SaveAsWithWord - in Target: %s", target);
    if (source[0] == '\0' || target[0] == '\0')
        return FALSE;

    // The conversion's own Word, released (not quit) on every way out of here.
    Application app;
    Documents docs;
    Document doc;
    if (!app.CreateDispatch("Word.Application"))
    {
        LogInfo("SaveAsWithWord - Error CreateDispatch");
        return FALSE;
    }

    // A cancelled conversion stops at once and leaves its Word running, unsaved.
    auto cancelled = [this]
    {
        if (m_pProgressWnd == nullptr)
            return false;
        if (m_pProgressWnd->m_bCancelled)
            return true;
        m_pProgressWnd->StepIt();
        m_pProgressWnd->PumpMessages();
        return false;
    };
    if (cancelled())
        return FALSE;

    // Errors of these two calls are not handled here: they reach the caller.
    app.SetVisible(FALSE);
    docs.AttachDispatch(app.GetDocuments(), TRUE);

    WordArgument doNotSave = WordArgument::Short(wdDoNotSaveChanges),
                 originalFormat = WordArgument::Short(wdOriginalDocumentFormat),
                 noRouting = WordArgument::False();
    ConversionStep step = ConversionStep::Open;
    CException* pError = nullptr;
    try
    {
        doc.AttachDispatch(OpenDocumentFile(docs, source), TRUE);
        if (cancelled())
            return FALSE;

        step = ConversionStep::SaveAs;
        SaveDocumentAs(doc, target);
        if (cancelled())
            return FALSE;

        step = ConversionStep::Quit;
        app.Quit(&doNotSave, &originalFormat, &noRouting);
    }
    catch (COleException* e)
    {
        pError = e;
    }
    catch (COleDispatchException* e)
    {
        pError = e;
    }

    if (pError != nullptr)
    {
        ReportConversionError(pError);
        // A failure of this last quit is not handled here either.
        app.Quit(&doNotSave, &originalFormat, &noRouting);
        if (step == ConversionStep::Quit)
            LogInfo("Error occured while quitting word application.");
        if (step != ConversionStep::Open)
            LogInfo("SaveAsWithWord - out and return FALSE");
        return FALSE;
    }

    if (cancelled())
        return FALSE;
    LogInfo("SaveAsWithWord - out and return TRUE");
    return TRUE;
}
