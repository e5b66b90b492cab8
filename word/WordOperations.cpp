// The typed Word operations, by Word's DISPIDs.
#include "word/WordOperations.h"

namespace
{
#define VTS_PVARIANT3 VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT
#define VTS_PVARIANT5 VTS_PVARIANT3 VTS_PVARIANT VTS_PVARIANT
#define VTS_PVARIANT15 VTS_PVARIANT5 VTS_PVARIANT5 VTS_PVARIANT5
const BYTE kThreeOptional[] = VTS_PVARIANT3;
const BYTE kFifteenOptional[] = VTS_PVARIANT15;
const BYTE kSixteenOptional[] = VTS_PVARIANT15 VTS_PVARIANT;
const BYTE kEighteenOptional[] = VTS_PVARIANT15 VTS_PVARIANT3;
} // namespace

LPDISPATCH Application::GetDocuments()
{
    LPDISPATCH result = nullptr;
    InvokeHelper(0x6, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

LPDISPATCH Application::GetSelection()
{
    LPDISPATCH result = nullptr;
    InvokeHelper(0x5, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

BOOL Application::GetVisible()
{
    BOOL result = FALSE;
    InvokeHelper(0x17, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void Application::SetVisible(BOOL bNewValue)
{
    static const BYTE params[] = VTS_BOOL;
    InvokeHelper(0x17, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, bNewValue);
}

CString Application::GetCaption()
{
    CString result;
    InvokeHelper(0x50, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
    return result;
}

void Application::SetCaption(LPCSTR lpszNewValue)
{
    static const BYTE params[] = VTS_BSTR;
    InvokeHelper(0x50, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, lpszNewValue);
}

void Application::SetDisplayScrollBars(BOOL bNewValue)
{
    static const BYTE params[] = VTS_BOOL;
    InvokeHelper(0x52, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, bNewValue);
}

void Application::Quit(VARIANT* SaveChanges, VARIANT* OriginalFormat, VARIANT* RouteDocument)
{
    InvokeHelper(0x451, DISPATCH_METHOD, VT_EMPTY, nullptr, kThreeOptional, SaveChanges,
                 OriginalFormat, RouteDocument);
}

LONG Documents::GetCount()
{
    LONG result = 0;
    InvokeHelper(0x2, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

void Documents::Close(VARIANT* SaveChanges, VARIANT* OriginalFormat, VARIANT* RouteDocument)
{
    InvokeHelper(0x451, DISPATCH_METHOD, VT_EMPTY, nullptr, kThreeOptional, SaveChanges,
                 OriginalFormat, RouteDocument);
}

BOOL Documents::CanCheckOut(LPCSTR FileName)
{
    static const BYTE params[] = VTS_BSTR;
    BOOL result = FALSE;
    InvokeHelper(0x11, DISPATCH_METHOD, VT_BOOL, &result, params, FileName);
    return result;
}

LPDISPATCH Documents::Open(VARIANT* FileName, VARIANT* ConfirmConversions, VARIANT* ReadOnly,
                           VARIANT* AddToRecentFiles, VARIANT* PasswordDocument,
                           VARIANT* PasswordTemplate, VARIANT* Revert,
                           VARIANT* WritePasswordDocument, VARIANT* WritePasswordTemplate,
                           VARIANT* Format, VARIANT* Encoding, VARIANT* Visible,
                           VARIANT* OpenAndRepair, VARIANT* DocumentDirection,
                           VARIANT* NoEncodingDialog, VARIANT* XMLTransform)
{
    LPDISPATCH result = nullptr;
    InvokeHelper(0x13, DISPATCH_METHOD, VT_DISPATCH, &result, kSixteenOptional, FileName,
                 ConfirmConversions, ReadOnly, AddToRecentFiles, PasswordDocument,
                 PasswordTemplate, Revert, WritePasswordDocument, WritePasswordTemplate, Format,
                 Encoding, Visible, OpenAndRepair, DocumentDirection, NoEncodingDialog,
                 XMLTransform);
    return result;
}

BOOL Document::GetSaved()
{
    BOOL result = FALSE;
    InvokeHelper(0x28, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
    return result;
}

void Document::Close(VARIANT* SaveChanges, VARIANT* OriginalFormat, VARIANT* RouteDocument)
{
    InvokeHelper(0x451, DISPATCH_METHOD, VT_EMPTY, nullptr, kThreeOptional, SaveChanges,
                 OriginalFormat, RouteDocument);
}

void Document::Save()
{
    InvokeHelper(0x6C, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

void Document::PrintOut(VARIANT* Background, VARIANT* Append, VARIANT* Range,
                        VARIANT* OutputFileName, VARIANT* From, VARIANT* To, VARIANT* Item,
                        VARIANT* Copies, VARIANT* Pages, VARIANT* PageType, VARIANT* PrintToFile,
                        VARIANT* Collate, VARIANT* ActivePrinterMacGX, VARIANT* ManualDuplexPrint,
                        VARIANT* PrintZoomColumn, VARIANT* PrintZoomRow,
                        VARIANT* PrintZoomPaperWidth, VARIANT* PrintZoomPaperHeight)
{
    InvokeHelper(0x1BE, DISPATCH_METHOD, VT_EMPTY, nullptr, kEighteenOptional, Background, Append,
                 Range, OutputFileName, From, To, Item, Copies, Pages, PageType, PrintToFile,
                 Collate, ActivePrinterMacGX, ManualDuplexPrint, PrintZoomColumn, PrintZoomRow,
                 PrintZoomPaperWidth, PrintZoomPaperHeight);
}

BOOL Document::CanCheckin()
{
    BOOL result = FALSE;
    InvokeHelper(0x15F, DISPATCH_METHOD, VT_BOOL, &result, nullptr);
    return result;
}

void Document::SaveAs(VARIANT* FileName, VARIANT* FileFormat, VARIANT* LockComments,
                      VARIANT* Password, VARIANT* AddToRecentFiles, VARIANT* WritePassword,
                      VARIANT* ReadOnlyRecommended, VARIANT* EmbedTrueTypeFonts,
                      VARIANT* SaveNativePictureFormat, VARIANT* SaveFormsData,
                      VARIANT* SaveAsAOCELetter, VARIANT* Encoding, VARIANT* InsertLineBreaks,
                      VARIANT* AllowSubstitutions, VARIANT* LineEnding, VARIANT* AddBiDiMarks)
{
    InvokeHelper(0x178, DISPATCH_METHOD, VT_EMPTY, nullptr, kSixteenOptional, FileName,
                 FileFormat, LockComments, Password, AddToRecentFiles, WritePassword,
                 ReadOnlyRecommended, EmbedTrueTypeFonts, SaveNativePictureFormat, SaveFormsData,
                 SaveAsAOCELetter, Encoding, InsertLineBreaks, AllowSubstitutions, LineEnding,
                 AddBiDiMarks);
}

BOOL Find::Execute(VARIANT* FindText, VARIANT* MatchCase, VARIANT* MatchWholeWord,
                   VARIANT* MatchWildcards, VARIANT* MatchSoundsLike, VARIANT* MatchAllWordForms,
                   VARIANT* Forward, VARIANT* Wrap, VARIANT* Format, VARIANT* ReplaceWith,
                   VARIANT* Replace, VARIANT* MatchKashida, VARIANT* MatchDiacritics,
                   VARIANT* MatchAlefHamza, VARIANT* MatchControl)
{
    BOOL result = FALSE;
    InvokeHelper(0x1BC, DISPATCH_METHOD, VT_BOOL, &result, kFifteenOptional, FindText, MatchCase,
                 MatchWholeWord, MatchWildcards, MatchSoundsLike, MatchAllWordForms, Forward,
                 Wrap, Format, ReplaceWith, Replace, MatchKashida, MatchDiacritics,
                 MatchAlefHamza, MatchControl);
    return result;
}

LONG Selection::GetStart()
{
    LONG result = 0;
    InvokeHelper(0x3, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

LONG Selection::GetEnd()
{
    LONG result = 0;
    InvokeHelper(0x4, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
    return result;
}

LPDISPATCH Selection::GetFind()
{
    LPDISPATCH result = nullptr;
    InvokeHelper(0x106, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
    return result;
}

void Selection::SetRange(LONG Start, LONG End)
{
    static const BYTE params[] = VTS_I4 VTS_I4;
    InvokeHelper(0x64, DISPATCH_METHOD, VT_EMPTY, nullptr, params, Start, End);
}
