// CRichEditCtrl: the class library's wrapper of a "RichEdit50W" window, each member one message.
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/richedit/richedit.h"
#include "platform/richedit/richole.h"

// Registers the rich edit window class; TRUE when it is registered.
WINAPI_EXPORT BOOL AfxInitRichEdit2();
WINAPI_EXPORT BOOL AfxInitRichEdit();

// Many of these members wrap a standard rich edit message, so the message's own rules on ranges,
// return values and buffers reach the caller.
class WINAPI_EXPORT CRichEditCtrl : public CWnd
{
public:
    CRichEditCtrl() = default;

    // Creates a "RichEdit50W" child window (AfxInitRichEdit2 first).
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Selection and text.
    void GetSel(CHARRANGE& cr) const;
    void GetSel(LONG& nStartChar, LONG& nEndChar) const;
    // Positions count characters from 0. The control takes 0 and -1 as the whole text.
    void SetSel(CHARRANGE& cr);
    void SetSel(LONG nStartChar, LONG nEndChar);
    // With the default FALSE the replacement cannot be undone.
    void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
    LONG GetTextLength() const;
    WORD GetSelectionType() const;
    LONG FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const;

    // Lines.
    int GetLineCount() const;
    int GetLine(int nIndex, LPTSTR lpszBuffer) const;
    int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
    // The default -1 asks for the line that holds the caret.
    int LineIndex(int nLine = -1) const;
    int LineFromChar(LONG nIndex) const;
    int LineLength(int nLine = -1) const;
    int GetFirstVisibleLine() const;

    // Formats.
    BOOL SetDefaultCharFormat(CHARFORMAT& cf);
    // A separate overload for the larger structure; the compiler picks one by the declared type of
    // the argument.
    BOOL SetDefaultCharFormat(CHARFORMAT2& cf);
    DWORD GetDefaultCharFormat(CHARFORMAT& cf) const;
    DWORD GetDefaultCharFormat(CHARFORMAT2& cf) const;
    BOOL SetSelectionCharFormat(CHARFORMAT& cf);
    BOOL SetSelectionCharFormat(CHARFORMAT2& cf);
    DWORD GetSelectionCharFormat(CHARFORMAT& cf) const;
    DWORD GetSelectionCharFormat(CHARFORMAT2& cf) const;

    // State.
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    BOOL GetModify() const;
    void SetModify(BOOL bModified = TRUE);
    DWORD GetEventMask() const;
    // Replaces the whole mask, so a caller who wants one more notification combines it with
    // GetEventMask first.
    DWORD SetEventMask(DWORD dwEventMask);
    BOOL SetOLECallback(IRichEditOleCallback* pCallback);
    void GetRect(LPRECT lpRect) const;
    void SetRect(LPCRECT lpRect);
    BOOL SetTargetDevice(HDC hDC, LONG lLineWidth);
    void LimitText(LONG nChars = 0);

    // Undo and the clipboard.
    BOOL CanUndo() const;
    BOOL Undo();
    void EmptyUndoBuffer();
    BOOL CanPaste(UINT nFormat = 0) const;
    void Cut();
    void Copy();
    void Paste();
    void Clear();

    // Streaming.
    LONG StreamIn(int nFormat, EDITSTREAM& es);
    LONG StreamOut(int nFormat, EDITSTREAM& es);

private:
    // Const, so that the const queries can use it as well as the members that change the control.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
};
