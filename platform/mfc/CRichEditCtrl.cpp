// CRichEditCtrl members: each sends its rich edit message to the window.
#include "platform/mfc/CRichEditCtrl.h"

#include "platform/user/winuser.h"

// Wraps a rich edit window: a call becomes one window message and its LRESULT is narrowed to the
// member's return type. Send carries most of them; the character format members go through
// SendFormat, which first fills in the record's size. Text, selection and formats stay in the
// control, so getters ask the window afresh instead of reading a cached copy. Create has to
// succeed first, because the messages go to m_hWnd. SendMessageA returns after the message is
// handled, so a record passed by address is filled in when the member returns.
LRESULT CRichEditCtrl::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CRichEditCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Window creation looks the class up by name, so registration has to come first; if it fails,
    // no window is made.
    if (!AfxInitRichEdit2())
        return FALSE;
    return CWnd::Create(MSFTEDIT_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CRichEditCtrl::GetSel(CHARRANGE& cr) const
{
    Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

void CRichEditCtrl::GetSel(LONG& nStartChar, LONG& nEndChar) const
{
    // Zeroed so both results are 0 if the message is not answered.
    CHARRANGE cr{};
    GetSel(cr);
    // Equal ends mean an empty selection, that is, just the caret.
    nStartChar = cr.cpMin;
    nEndChar = cr.cpMax;
}

void CRichEditCtrl::SetSel(CHARRANGE& cr)
{
    Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

void CRichEditCtrl::SetSel(LONG nStartChar, LONG nEndChar)
{
    // The pair 0 and -1 selects the whole text.
    CHARRANGE cr{static_cast<LONG>(nStartChar), static_cast<LONG>(nEndChar)};
    SetSel(cr);
}

void CRichEditCtrl::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    // With an empty selection the text is inserted at the caret.
    Send(EM_REPLACESEL, static_cast<WPARAM>(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText));
}

LONG CRichEditCtrl::GetTextLength() const
{
    return static_cast<LONG>(Send(WM_GETTEXTLENGTH));
}

WORD CRichEditCtrl::GetSelectionType() const
{
    return static_cast<WORD>(Send(EM_SELECTIONTYPE));
}

LONG CRichEditCtrl::FindText(DWORD dwFlags, FINDTEXTEX* pFindText) const
{
    // The result is the match position or -1; the matched range comes back in the record's
    // chrgText, and the selection stays as it was.
    return static_cast<LONG>(Send(EM_FINDTEXTEX, dwFlags, reinterpret_cast<LPARAM>(pFindText)));
}

int CRichEditCtrl::GetLineCount() const
{
    return static_cast<int>(Send(EM_GETLINECOUNT));
}

int CRichEditCtrl::GetLine(int nIndex, LPTSTR lpszBuffer) const
{
    // EM_GETLINE reads the buffer's capacity from its first WORD, so a caller of this overload
    // must store it there beforehand. The copied text gets no terminating null, so use the
    // returned count.
    return static_cast<int>(Send(EM_GETLINE, static_cast<WPARAM>(nIndex),
                                 reinterpret_cast<LPARAM>(lpszBuffer)));
}

int CRichEditCtrl::GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const
{
    // The buffer must at least hold the size word written below.
    if (!lpszBuffer || nMaxLength < static_cast<int>(sizeof(WORD)))
        return 0;
    // The capacity travels inside the buffer itself; the control reads it, then overwrites it with
    // the line's text.
    const WORD size = static_cast<WORD>(nMaxLength);
    *reinterpret_cast<WORD*>(lpszBuffer) = size;
    return GetLine(nIndex, lpszBuffer);
}

int CRichEditCtrl::LineIndex(int nLine) const
{
    return static_cast<int>(Send(EM_LINEINDEX, static_cast<WPARAM>(nLine)));
}

int CRichEditCtrl::LineFromChar(LONG nIndex) const
{
    // The extended message takes the position in lParam, unlike EM_LINEFROMCHAR, which uses
    // wParam.
    return static_cast<int>(Send(EM_EXLINEFROMCHAR, 0, nIndex));
}

int CRichEditCtrl::LineLength(int nLine) const
{
    return static_cast<int>(Send(EM_LINELENGTH, static_cast<WPARAM>(nLine)));
}

int CRichEditCtrl::GetFirstVisibleLine() const
{
    return static_cast<int>(Send(EM_GETFIRSTVISIBLELINE));
}

namespace
{
// EM_SETCHARFORMAT or EM_GETCHARFORMAT with a record whose size field is set to its own type.
template <typename Format>
LRESULT SendFormat(HWND hwnd, UINT message, DWORD scope, Format& cf)
{
    // The control tells CHARFORMAT from CHARFORMAT2 by this size, so it must be set before reading
    // as well as writing.
    cf.cbSize = sizeof cf;
    return ::SendMessageA(hwnd, message, scope, reinterpret_cast<LPARAM>(&cf));
}
} // namespace

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT& cf)
{
    // Attributes take effect where their bits are set in cf.dwMask, which the caller fills in.
    return static_cast<BOOL>(SendFormat(m_hWnd, EM_SETCHARFORMAT, SCF_DEFAULT, cf));
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2& cf)
{
    return static_cast<BOOL>(SendFormat(m_hWnd, EM_SETCHARFORMAT, SCF_DEFAULT, cf));
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& cf) const
{
    return static_cast<DWORD>(SendFormat(m_hWnd, EM_GETCHARFORMAT, SCF_DEFAULT, cf));
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2& cf) const
{
    return static_cast<DWORD>(SendFormat(m_hWnd, EM_GETCHARFORMAT, SCF_DEFAULT, cf));
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& cf)
{
    // With an empty selection the format applies to text typed next at the caret.
    return static_cast<BOOL>(SendFormat(m_hWnd, EM_SETCHARFORMAT, SCF_SELECTION, cf));
}

BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2& cf)
{
    return static_cast<BOOL>(SendFormat(m_hWnd, EM_SETCHARFORMAT, SCF_SELECTION, cf));
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& cf) const
{
    // The returned mask leaves out attributes that differ within the selection.
    return static_cast<DWORD>(SendFormat(m_hWnd, EM_GETCHARFORMAT, SCF_SELECTION, cf));
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& cf) const
{
    return static_cast<DWORD>(SendFormat(m_hWnd, EM_GETCHARFORMAT, SCF_SELECTION, cf));
}

BOOL CRichEditCtrl::SetReadOnly(BOOL bReadOnly)
{
    return static_cast<BOOL>(Send(EM_SETREADONLY, static_cast<WPARAM>(bReadOnly)));
}

BOOL CRichEditCtrl::GetModify() const
{
    return static_cast<BOOL>(Send(EM_GETMODIFY));
}

void CRichEditCtrl::SetModify(BOOL bModified)
{
    Send(EM_SETMODIFY, static_cast<WPARAM>(bModified));
}

DWORD CRichEditCtrl::GetEventMask() const
{
    return static_cast<DWORD>(Send(EM_GETEVENTMASK));
}

DWORD CRichEditCtrl::SetEventMask(DWORD dwEventMask)
{
    return static_cast<DWORD>(Send(EM_SETEVENTMASK, 0, static_cast<LPARAM>(dwEventMask)));
}

BOOL CRichEditCtrl::SetOLECallback(IRichEditOleCallback* pCallback)
{
    return static_cast<BOOL>(Send(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(pCallback)));
}

void CRichEditCtrl::GetRect(LPRECT lpRect) const
{
    Send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect));
}

void CRichEditCtrl::SetRect(LPCRECT lpRect)
{
    Send(EM_SETRECT, 0, reinterpret_cast<LPARAM>(lpRect));
}

BOOL CRichEditCtrl::SetTargetDevice(HDC hDC, LONG lLineWidth)
{
    return static_cast<BOOL>(Send(EM_SETTARGETDEVICE, reinterpret_cast<WPARAM>(hDC), lLineWidth));
}

void CRichEditCtrl::LimitText(LONG nChars)
{
    Send(EM_EXLIMITTEXT, 0, nChars);
}

BOOL CRichEditCtrl::CanUndo() const
{
    return static_cast<BOOL>(Send(EM_CANUNDO));
}

BOOL CRichEditCtrl::Undo()
{
    return static_cast<BOOL>(Send(EM_UNDO));
}

void CRichEditCtrl::EmptyUndoBuffer()
{
    Send(EM_EMPTYUNDOBUFFER);
}

BOOL CRichEditCtrl::CanPaste(UINT nFormat) const
{
    // Format 0 asks about any format the control can take from the clipboard.
    return static_cast<BOOL>(Send(EM_CANPASTE, nFormat));
}

void CRichEditCtrl::Cut()
{
    Send(WM_CUT);
}

void CRichEditCtrl::Copy()
{
    Send(WM_COPY);
}

void CRichEditCtrl::Paste()
{
    Send(WM_PASTE);
}

void CRichEditCtrl::Clear()
{
    Send(WM_CLEAR);
}

LONG CRichEditCtrl::StreamIn(int nFormat, EDITSTREAM& es)
{
    // The control calls the callback in es repeatedly before this returns; afterwards es.dwError
    // holds the callback's error, or 0.
    return static_cast<LONG>(Send(EM_STREAMIN, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}

LONG CRichEditCtrl::StreamOut(int nFormat, EDITSTREAM& es)
{
    return static_cast<LONG>(Send(EM_STREAMOUT, static_cast<WPARAM>(nFormat), reinterpret_cast<LPARAM>(&es)));
}
