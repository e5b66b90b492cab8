// The typed Word operations: one thin automation connection per Word object, each member
// one late-bound call by Word's DISPID. Optional arguments go by reference as VARIANTs
// (WordArgument gives the standard values); a failing call throws COleDispatchException*
// (Word's own error) or COleException* (any other status). On an empty connection nothing is
// called and a get yields FALSE, 0, an empty string or no object.
#pragma once

#include "platform/mfc/COleDispatchDriver.h"
#include "platform/mfc/CString.h"

class Application : public COleDispatchDriver
{
public:
    Application() = default;
    explicit Application(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    LPDISPATCH GetDocuments();
    LPDISPATCH GetSelection();
    BOOL GetVisible();
    void SetVisible(BOOL bNewValue);
    CString GetCaption();
    void SetCaption(LPCSTR lpszNewValue);
    void SetDisplayScrollBars(BOOL bNewValue);
    void Quit(VARIANT* SaveChanges, VARIANT* OriginalFormat, VARIANT* RouteDocument);
};

class Documents : public COleDispatchDriver
{
public:
    Documents() = default;
    explicit Documents(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    LONG GetCount();
    void Close(VARIANT* SaveChanges, VARIANT* OriginalFormat, VARIANT* RouteDocument);
    BOOL CanCheckOut(LPCSTR FileName);
    LPDISPATCH Open(VARIANT* FileName, VARIANT* ConfirmConversions, VARIANT* ReadOnly,
                    VARIANT* AddToRecentFiles, VARIANT* PasswordDocument,
                    VARIANT* PasswordTemplate, VARIANT* Revert, VARIANT* WritePasswordDocument,
                    VARIANT* WritePasswordTemplate, VARIANT* Format, VARIANT* Encoding,
                    VARIANT* Visible, VARIANT* OpenAndRepair, VARIANT* DocumentDirection,
                    VARIANT* NoEncodingDialog, VARIANT* XMLTransform);
};

class Document : public COleDispatchDriver
{
public:
    Document() = default;
    explicit Document(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    BOOL GetSaved();
    void Close(VARIANT* SaveChanges, VARIANT* OriginalFormat, VARIANT* RouteDocument);
    void Save();
    void PrintOut(VARIANT* Background, VARIANT* Append, VARIANT* Range, VARIANT* OutputFileName,
                  VARIANT* From, VARIANT* To, VARIANT* Item, VARIANT* Copies, VARIANT* Pages,
                  VARIANT* PageType, VARIANT* PrintToFile, VARIANT* Collate,
                  VARIANT* ActivePrinterMacGX, VARIANT* ManualDuplexPrint,
                  VARIANT* PrintZoomColumn, VARIANT* PrintZoomRow, VARIANT* PrintZoomPaperWidth,
                  VARIANT* PrintZoomPaperHeight);
    BOOL CanCheckin();
    void SaveAs(VARIANT* FileName, VARIANT* FileFormat, VARIANT* LockComments, VARIANT* Password,
                VARIANT* AddToRecentFiles, VARIANT* WritePassword, VARIANT* ReadOnlyRecommended,
                VARIANT* EmbedTrueTypeFonts, VARIANT* SaveNativePictureFormat,
                VARIANT* SaveFormsData, VARIANT* SaveAsAOCELetter, VARIANT* Encoding,
                VARIANT* InsertLineBreaks, VARIANT* AllowSubstitutions, VARIANT* LineEnding,
                VARIANT* AddBiDiMarks);
};

class Find : public COleDispatchDriver
{
public:
    Find() = default;
    explicit Find(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    BOOL Execute(VARIANT* FindText, VARIANT* MatchCase, VARIANT* MatchWholeWord,
                 VARIANT* MatchWildcards, VARIANT* MatchSoundsLike, VARIANT* MatchAllWordForms,
                 VARIANT* Forward, VARIANT* Wrap, VARIANT* Format, VARIANT* ReplaceWith,
                 VARIANT* Replace, VARIANT* MatchKashida, VARIANT* MatchDiacritics,
                 VARIANT* MatchAlefHamza, VARIANT* MatchControl);
};

class Selection : public COleDispatchDriver
{
public:
    Selection() = default;
    explicit Selection(LPDISPATCH pDispatch) : COleDispatchDriver(pDispatch) {}

    LONG GetStart();
    LONG GetEnd();
    LPDISPATCH GetFind();
    void SetRange(LONG Start, LONG End);
};
