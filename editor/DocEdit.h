// CDocEdit: the rich edit child window that holds and shows the control's document, with the
// control's Enter, wheel, focus and cursor behaviour, its line operations and its context menu.
#pragma once

#include "editor/EditorLibrary.h"
#include "editor/HardLineIndex.h"
#include "platform/mfc/CRichEditCtrl.h"

class COleControl;
class CDocEditOleCallback;

// Command identifiers of the context menu: the editor's own two and the class library's
// standard editing commands.
#define IDM_DOC_DELETE 32771
#define IDM_DOC_UNDO 32772
#ifndef ID_EDIT_COPY
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_SELECT_ALL 0xE12A
#endif

class CDocEdit : public CRichEditCtrl
{
public:
    explicit CDocEdit(COleControl* pOwner);
    ~CDocEdit() override;

    // Loads the rich edit library (once per process) and creates the "RichEdit50W" window.
    // FALSE when the library cannot be loaded or the window cannot be made; then no window
    // exists.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Text of logical line nLine (counted from 1), as the control's GetLineString returns it.
    CString GetLogicalLine(int nLine);
    // 1 for each hard and 2 for each wrapped line among the first n physical lines; 0 when
    // n <= 0 or the sum exceeds the line count.
    int PhysicalLineSpan(int n);
    // Hard lines among the first nLines physical lines.
    int CountHardLineEnds(int nLines);
    BOOL SetDefaultCharFormat(CHARFORMAT2& cf);

    // The editing commands of the context menu; Copy, Cut and Paste serve the control too.
    void OnEditUndo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditDelete();
    void OnEditSelectAll();

    COleControl* m_pOwner;
    CDocEditOleCallback* m_pOleCallback;
    BOOL m_bOleCallbackSet;
    BOOL m_bRtfMode;
    BOOL m_bScrollEnabled;
    int m_nMaxLines;

protected:
    void PreSubclassWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnDestroy();
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnChange();
    DECLARE_MESSAGE_MAP()

private:
    // The hard-line index of the current text and layout, rebuilt after any message that may
    // have changed either.
    const HardLineIndex& LineIndex();
    CString ReadPhysicalLine(int line);
    CString LogicalLineText(int nLine, DocumentEnd end);
    void ReleaseOleCallback();

    HardLineIndex m_lineIndex;
    HRESULT m_hrCallbackError; // set when the callback could not be made during creation
};
