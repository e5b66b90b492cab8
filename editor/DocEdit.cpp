// CDocEdit: window set-up, keys, wheel, focus, cursor and the line operations.
#include "editor/DocEdit.h"

#include "control/QuillaretIds.h"
#include "editor/DocEditOleCallback.h"
#include "editor/LineText.h"
#include "platform/mfc/COleControl.h"
#include "platform/mfc/COleException.h"

#include <string>

// clang-format off
BEGIN_MESSAGE_MAP(CDocEdit, CRichEditCtrl)
    ON_WM_CREATE()
    ON_WM_CHAR()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
    ON_WM_MOUSEMOVE()
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()
// clang-format on

CDocEdit::CDocEdit(COleControl* pOwner)
    : m_pOwner(pOwner), m_pOleCallback(nullptr), m_bOleCallbackSet(FALSE), m_bRtfMode(FALSE),
      m_bScrollEnabled(TRUE), m_nMaxLines(0), m_hrCallbackError(S_OK)
{
}

CDocEdit::~CDocEdit()
{
    // Destroying the window here, while the object is still a CDocEdit, lets OnDestroy give up
    // the callback reference; the release below covers a window that never came to be.
    if (m_hWnd != nullptr)
    {
        DestroyWindow();
    }
    ReleaseOleCallback();
}

BOOL CDocEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!LoadEditorLibrary())
    {
        return FALSE;
    }
    m_hrCallbackError = S_OK;
    BOOL created = CWnd::Create(MSFTEDIT_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
    if (FAILED(m_hrCallbackError))
    {
        // The callback's storage could not be made while the window was attached; OnCreate
        // then refused the window, so there is none to use.
        if (m_hWnd != nullptr)
        {
            DestroyWindow();
        }
        return FALSE;
    }
    return created;
}

void CDocEdit::PreSubclassWindow()
{
    CRichEditCtrl::PreSubclassWindow();
    // The callback's constructor throws when its root storage cannot be made. The exception is
    // caught here rather than let through the window system's creation; OnCreate then fails
    // the creation and Create reports FALSE.
    try
    {
        m_pOleCallback = new CDocEditOleCallback;
    }
    catch (COleException* e)
    {
        m_hrCallbackError = FAILED(e->m_sc) ? e->m_sc : E_FAIL;
        e->Delete();
        return;
    }
    m_pOleCallback->AddRef();
    m_bOleCallbackSet = static_cast<BOOL>(
        SendMessage(EM_SETOLECALLBACK, 0,
                    reinterpret_cast<LPARAM>(static_cast<IRichEditOleCallback*>(m_pOleCallback))));
}

int CDocEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (FAILED(m_hrCallbackError))
    {
        return -1;
    }
    if (CRichEditCtrl::OnCreate(lpCreateStruct) == -1)
    {
        return -1;
    }
    if (!m_bOleCallbackSet && m_bRtfMode && m_pOleCallback != nullptr)
    {
        SendMessage(EM_SETOLECALLBACK, 0,
                    reinterpret_cast<LPARAM>(static_cast<IRichEditOleCallback*>(m_pOleCallback)));
    }
    LRESULT mask = SendMessage(EM_GETEVENTMASK, 0, 0);
    SendMessage(EM_SETEVENTMASK, 0, mask | ENM_CHANGE);
    return 0;
}

void CDocEdit::OnDestroy()
{
    CRichEditCtrl::OnDestroy();
    ReleaseOleCallback();
}

void CDocEdit::ReleaseOleCallback()
{
    if (m_pOleCallback != nullptr)
    {
        CDocEditOleCallback* callback = m_pOleCallback;
        m_pOleCallback = nullptr;
        callback->Release();
    }
}

void CDocEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar != 13)
    {
        CRichEditCtrl::OnChar(nChar, nRepCnt, nFlags);
        return;
    }
    if (!m_bScrollEnabled)
    {
        // Scrolling off: the window holds no more than m_nMaxLines lines.
        if (static_cast<int>(SendMessage(EM_GETLINECOUNT, 0, 0)) >= m_nMaxLines)
        {
            return;
        }
        CRichEditCtrl::OnChar(nChar, nRepCnt, nFlags);
        return;
    }
    // Scrolling on: the new line takes the leading spaces of the line the caret leaves.
    CHARRANGE selection = {0, 0};
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    int line = static_cast<int>(SendMessage(EM_EXLINEFROMCHAR, 0, selection.cpMax));
    // The document's end ends the last line here: by the line operations' rule alone a last
    // line without a line end has no text, and Enter at the end of a document would lose the
    // indentation.
    int span = LineIndex().PhysicalLineSpan(line + 1, DocumentEnd::EndsLine);
    CString text = LogicalLineText(span, DocumentEnd::EndsLine);
    int spaces = CountLeadingSpaces(std::string_view(text.GetString(), text.GetLength()));
    CRichEditCtrl::OnChar(nChar, nRepCnt, nFlags);
    std::string indent(spaces, ' ');
    SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(indent.c_str()));
}

BOOL CDocEdit::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // Ctrl alone (no button, no Shift) would zoom; the editor keeps its size.
    if (nFlags == MK_CONTROL)
    {
        return TRUE;
    }
    return CRichEditCtrl::OnMouseWheel(nFlags, zDelta, pt);
}

void CDocEdit::OnSetFocus(CWnd* pOldWnd)
{
    CRichEditCtrl::OnSetFocus(pOldWnd);
    if (m_pOwner != nullptr)
    {
        m_pOwner->FireEvent(eventidFocused);
    }
}

void CDocEdit::OnMouseMove(UINT nFlags, CPoint point)
{
    RECT client;
    GetClientRect(&client);
    if (PtInRect(&client, point))
    {
        SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
    }
    CRichEditCtrl::OnMouseMove(nFlags, point);
}

void CDocEdit::OnChange()
{
    // Consumed here so that the control never sees it; the text changed, so the line index
    // is stale.
    m_lineIndex.Clear();
}

BOOL CDocEdit::SetDefaultCharFormat(CHARFORMAT2& cf)
{
    return static_cast<BOOL>(
        SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)));
}

// ---- Line operations ----------------------------------------------------------------------

namespace
{
// Messages that read the editor without changing its text or layout. Every other message may
// change either, so the line index is dropped after the rich edit has handled it.
bool LeavesLinesAlone(UINT message)
{
    switch (message)
    {
    case EM_GETLINE:
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR:
    case EM_GETSEL:
    case EM_EXGETSEL:
    case EM_GETTEXTRANGE:
    case EM_GETSELTEXT:
    case EM_GETTEXTLENGTHEX:
    case EM_GETTEXTEX:
    case EM_GETEVENTMASK:
    case EM_GETRECT:
    case EM_GETMODIFY:
    case EM_CANUNDO:
    case EM_CANREDO:
    case EM_CANPASTE:
    case EM_SELECTIONTYPE:
    case EM_GETCHARFORMAT:
    case EM_GETPARAFORMAT:
    case EM_FINDTEXT:
    case EM_FINDTEXTEX:
    case EM_POSFROMCHAR:
    case EM_CHARFROMPOS:
    case EM_GETFIRSTVISIBLELINE:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_NCHITTEST:
    case WM_SETCURSOR:
    case WM_MOUSEMOVE:
    case WM_PAINT:
    case WM_ERASEBKGND:
    case WM_NULL:
    case WM_COPY:
        return true;
    default:
        return false;
    }
}
} // namespace

LRESULT CDocEdit::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Every message reaches the rich edit here, whether a handler passed it on (an Enter typed)
    // or none took it. After one that may have changed the text or the layout the index is
    // stale.
    LRESULT result = CRichEditCtrl::DefWindowProc(message, wParam, lParam);
    if (!LeavesLinesAlone(message))
    {
        m_lineIndex.Clear();
    }
    return result;
}

CString CDocEdit::ReadPhysicalLine(int line)
{
    // EM_GETLINE: the first word of the buffer holds its size; the line is not terminated.
    char buffer[kLineBufferChars] = {};
    *reinterpret_cast<WORD*>(buffer) = kLineBufferChars;
    LRESULT count =
        SendMessage(EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer));
    if (count <= 0)
    {
        return CString();
    }
    return CString(buffer, static_cast<int>(count > kLineBufferChars ? kLineBufferChars : count));
}

const HardLineIndex& CDocEdit::LineIndex()
{
    int lineCount = m_hWnd != nullptr ? static_cast<int>(SendMessage(EM_GETLINECOUNT, 0, 0)) : 0;
    if (!m_lineIndex.IsBuilt() || m_lineIndex.LineCount() != lineCount)
    {
        m_lineIndex.Build(lineCount,
                          [this](int line)
                          {
                              CString text = ReadPhysicalLine(line);
                              return IsHardLineText(
                                  std::string_view(text.GetString(), text.GetLength()));
                          });
    }
    return m_lineIndex;
}

int CDocEdit::PhysicalLineSpan(int n)
{
    if (n <= 0)
    {
        return 0;
    }
    return LineIndex().PhysicalLineSpan(n);
}

int CDocEdit::CountHardLineEnds(int nLines)
{
    if (nLines <= 0)
    {
        return 0;
    }
    return LineIndex().CountHardLineEnds(nLines);
}

CString CDocEdit::GetLogicalLine(int nLine)
{
    return LogicalLineText(nLine, DocumentEnd::Open);
}

CString CDocEdit::LogicalLineText(int nLine, DocumentEnd end)
{
    int first = 0;
    int last = 0;
    if (nLine <= 0 || !LineIndex().LogicalLineRange(nLine, &first, &last, end))
    {
        return CString();
    }
    CString text;
    for (int line = first; line <= last; ++line)
    {
        text += ReadPhysicalLine(line);
    }
    return text;
}
