// The control's common Word calls with their fixed argument values, and the running-object
// lookup of Word.
#pragma once

#include "word/WordOperations.h"

// The caption that marks a hidden Word as one of the control's own.
inline constexpr const char* kOwnWordCaption = "LoadRtf";

// Documents.Open of a file as the control opens its documents: not read-only, not among the
// recent files, no conversion prompt, no revert, visible; everything else missing.
LPDISPATCH OpenDocumentFile(Documents& docs, LPCTSTR lpszPath);

// Document.SaveAs under the name in Word's own choice of format: no comment lock, no
// passwords, among the recent files, false for every option from ReadOnlyRecommended on.
void SaveDocumentAs(Document& doc, LPCTSTR lpszPath);

// Document.Close without saving the changes (wdDoNotSaveChanges), the other arguments missing.
void CloseDocumentUnsaved(Document& doc);

// Document.PrintOut of one copy to Word's current printer, in the foreground: Background
// false, Copies 1 as a 32-bit integer, everything else missing.
void PrintOneCopy(Document& doc);

// Find.Execute that replaces the first occurrence of the source after the selection with the
// target: case-sensitive, whole words, literal (no wildcards, sounds-like or word forms),
// forward, stopping at the end, without formatting. TRUE when one was replaced.
BOOL ReplaceFirstWholeWord(Find& find, LPCTSTR lpszSource, LPCTSTR lpszTarget);

// The active "Word.Application" of the running-object table, or null (none running, or Word
// not installed). The caller owns the reference.
IUnknown* GetActiveWord();

// A hidden Word whose caption holds the marker belongs to the control.
bool IsOwnWord(BOOL bVisible, const CString& strCaption);
