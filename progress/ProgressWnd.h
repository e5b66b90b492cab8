// CProgressWnd: the small top-most popup that long operations show, with a message, a progress
// bar and a Cancel button. Cancelling (the button, Esc while the window pumps, a click on the
// drawn button) only sets m_bCancelled and hides the window; the operation reads the flag at
// its next checkpoint. In themed mode the bar, its percentage and the button are drawn through
// the visual-styles helper instead of the standard controls.
#pragma once

#include "platform/mfc/CFont.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CWnd.h"
#include "platform/user/uxtheme.h"

class CProgressWnd : public CWnd
{
public:
    CProgressWnd();
    ~CProgressWnd() override;

    // Makes the window with its three children, lays it out, puts it where it was last (or
    // centres it on its owner) and shows it. pParent may be null: the application's main
    // window then owns it. FALSE leaves no window.
    BOOL Create(CWnd* pParent, LPCTSTR lpszTitle, BOOL bSmooth = FALSE);

    void SetRange(int nLower, int nUpper, int nStep);
    // The bar's previous position, or m_nPos without a window.
    int SetPos(int nPos);
    int StepIt();
    // The previous step.
    int SetStep(int nStep);
    // The message, formatted into 512 bytes. A longer text is cut before the first character
    // that does not fit whole, and FALSE is returned (FALSE too without a window). "\n" starts
    // a new line; the area holds 4.
    BOOL SetText(LPCTSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));
    void Show();
    void Hide();
    // Runs the thread's queued messages; TRUE when the window is (or becomes) cancelled.
    BOOL PumpMessages();
    // Themed mode for the rest of the window's life.
    void UseThemedDrawing();

    // Remembers the window's position in the application profile, then destroys it.
    BOOL DestroyWindow() override;

    BOOL m_bCancelled = FALSE;

protected:
    afx_msg void OnCancel();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

    void LayOut(int nLines, int nWidth);
    void DrawCancelButton(int nState);
    void DrawEmptyBar();
    void DrawBar(CDC& dc, LPCTSTR lpszText);
    BOOL IsThemedButton() const;

    int m_nPos = 0;
    int m_nPercent = 0;
    int m_nStep = 1;
    int m_nUpper = 100;
    int m_nLower = 0;
    int m_nLines = 4;
    CWnd m_wndText;
    CWnd m_wndBar;
    CWnd m_wndCancel;
    CString m_strTitle = "Progress";
    CString m_strCancelLabel = " Cancel ";
    CFont m_font;
    HWND m_hWndCancel = nullptr;
    HWND m_hWndBar = nullptr;
    CRect m_rcButton;
    CRect m_rcButtonHot;
    CRect m_rcBar;
    CRect m_rcFill;
    CRect m_rcFrame;
    HTHEME m_hThemeButton = nullptr;
    HTHEME m_hThemeBar = nullptr;
    BOOL m_bThemed = FALSE;
    BOOL m_bPressed = FALSE;
};
