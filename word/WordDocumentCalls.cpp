// The control's common Word calls and the running-object lookup of Word.
#include "word/WordDocumentCalls.h"

#include "word/WordArgument.h"

// Returns a reference that the caller must release; the callers hand it to AttachDispatch with
// TRUE for that.
LPDISPATCH OpenDocumentFile(Documents& docs, LPCTSTR lpszPath)
{
    // Named locals, because Word gets their addresses: they must live until the call returns, and
    // their destructors then free the path's BSTR.
    WordArgument name = WordArgument::Text(lpszPath), no = WordArgument::False(),
                 yes = WordArgument::True(), missing = WordArgument::Missing();
    return docs.Open(&name, &no /*ConfirmConversions*/, &no /*ReadOnly*/, &no /*AddToRecentFiles*/,
                     &missing, &missing, &no /*Revert*/, &missing, &missing, &missing, &missing,
                     &yes /*Visible*/, &missing, &missing, &missing, &missing);
}

void SaveDocumentAs(Document& doc, LPCTSTR lpszPath)
{
    WordArgument name = WordArgument::Text(lpszPath), missing = WordArgument::Missing(),
                 no = WordArgument::False(), yes = WordArgument::True(),
                 noPassword = WordArgument::Text("");
    doc.SaveAs(&name, &missing /*FileFormat: Word's choice*/, &no /*LockComments*/, &noPassword,
               &yes /*AddToRecentFiles*/, &noPassword /*WritePassword*/, &no, &no, &no, &no, &no,
               &no, &no, &no, &no, &no);
}

// Unsaved changes are lost without a prompt, so ModifyWithWord and SaveRtfFileAs save the document
// before they call this.
void CloseDocumentUnsaved(Document& doc)
{
    WordArgument doNotSave = WordArgument::Short(wdDoNotSaveChanges),
                 missing = WordArgument::Missing();
    doc.Close(&doNotSave, &missing, &missing);
}

void PrintOneCopy(Document& doc)
{
    WordArgument no = WordArgument::False(), oneCopy = WordArgument::Long(1),
                 m = WordArgument::Missing();
    // With Background false the call returns only after Word has handled the print, so
    // PrintWithWord logs success after it and not before.
    doc.PrintOut(&no /*Background*/, &m, &m, &m, &m, &m, &m, &oneCopy /*Copies*/, &m, &m, &m, &m,
                 &m, &m, &m, &m, &m, &m);
}

// A match moves the selection that the Find belongs to, so ReplaceText sets the range again before
// each call. For the source "cat", neither "Cat" nor "concatenate" is a match.
BOOL ReplaceFirstWholeWord(Find& find, LPCTSTR lpszSource, LPCTSTR lpszTarget)
{
    WordArgument source = WordArgument::Text(lpszSource), target = WordArgument::Text(lpszTarget),
                 yes = WordArgument::True(), no = WordArgument::False(),
                 stop = WordArgument::Short(wdFindStop),
                 replaceOne = WordArgument::Short(wdReplaceOne), m = WordArgument::Missing();
    return find.Execute(&source, &yes /*MatchCase*/, &yes /*MatchWholeWord*/,
                        &no /*MatchWildcards*/, &no /*MatchSoundsLike*/, &no /*MatchAllWordForms*/,
                        &yes /*Forward*/, &stop /*Wrap*/, &no /*Format*/, &target, &replaceOne, &m,
                        &m, &m, &m);
}

IUnknown* GetActiveWord()
{
    CLSID clsid{};
    // Fails when the ProgID is not registered; the callers see the same null as when no Word is
    // running.
    if (FAILED(CLSIDFromProgID(u"Word.Application", &clsid)))
        return nullptr;
    IUnknown* pUnknown = nullptr;
    // Yields a single instance even when several Words run, and it may be the user's;
    // CreateWordApp and OnDestroy therefore test it with IsOwnWord before keeping or quitting it.
    if (FAILED(GetActiveObject(clsid, nullptr, &pUnknown)))
        return nullptr;
    return pUnknown;
}

bool IsOwnWord(BOOL bVisible, const CString& strCaption)
{
    // Find gives the marker's index or -1, so 0 counts as found: a hidden "LoadRtf - Word" is the
    // control's, while the same caption on a visible Word is not.
    return !bVisible && strCaption.Find(kOwnWordCaption) >= 0;
}
