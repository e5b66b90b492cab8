// The progress window: creation and layout, range and position with the classic caption or the
// themed bar, the message, showing and hiding, the message pump with Esc, the drawn Cancel
// button and the position remembered in the application profile.
#include "progress/ProgressWnd.h"

#include "progress/ProgressLayout.h"
#include "progress/ThemeApi.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/clock.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>

namespace
{
const UINT kIdCancel = 10;
const UINT kIdText = 11;
const UINT kIdBar = 12;

const int kInitialWidth = 390;
const int kInitialHeight = 130;
// The non-client metrics record without its last field, as the window asks for it.
const UINT kNonClientMetricsSize = 340;
static_assert(offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth) == kNonClientMetricsSize);

const char kSettings[] = "Settings";
const char kKeyX[] = "X";
const char kKeyY[] = "Y";

const DWORD kThemedTextFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
const DWORD kPressTime = 100;
} // namespace

BEGIN_MESSAGE_MAP(CProgressWnd, CWnd)
ON_BN_CLICKED(kIdCancel, OnCancel)
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CProgressWnd::CProgressWnd() = default;

CProgressWnd::~CProgressWnd()
{
    // The base destructor would destroy the window without remembering its position.
    DestroyWindow();
}

BOOL CProgressWnd::Create(CWnd* pParent, LPCTSTR lpszTitle, BOOL bSmooth)
{
    if (m_hWnd != nullptr)
        return FALSE;
    LPCTSTR lpszClass = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_OWNDC,
                                            LoadCursorA(nullptr, IDC_APPSTARTING));

    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = kNonClientMetricsSize;
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0);
    m_font.DeleteObject();
    m_font.CreateFontIndirect(&ncm.lfMessageFont);

    HWND hWndOwner = pParent != nullptr ? pParent->GetSafeHwnd() : nullptr;
    if (pParent == nullptr && AfxGetMainWnd() != nullptr)
        hWndOwner = AfxGetMainWnd()->GetSafeHwnd();
    if (!CreateEx(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, lpszClass, lpszTitle, WS_POPUP | WS_CAPTION,
                  0, 0, kInitialWidth, kInitialHeight, hWndOwner, nullptr))
        return FALSE;

    CRect rcChild(0, 0, 10, 10);
    if (!m_wndText.Create("Static", "", WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                          rcChild, this, kIdText) ||
        !m_wndBar.Create(PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE | (bSmooth ? PBS_SMOOTH : 0),
                         rcChild, this, kIdBar) ||
        !m_wndCancel.Create("Button", m_strCancelLabel, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rcChild,
                            this, kIdCancel))
    {
        // A window without its parts is no progress window: none is left, and a window that
        // never showed has no position to remember.
        CWnd::DestroyWindow();
        return FALSE;
    }
    m_wndCancel.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), TRUE);
    m_wndText.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font.m_hObject), TRUE);

    LayOut(m_nLines, kInitialWidth);

    int x = -1;
    int y = -1;
    if (CWinApp* pApp = AfxGetApp())
    {
        x = static_cast<int>(pApp->GetProfileInt(kSettings, kKeyX, -1));
        y = static_cast<int>(pApp->GetProfileInt(kSettings, kKeyY, -1));
    }
    if (x < 0 || x >= GetSystemMetrics(SM_CXSCREEN) || y < 0 || y >= GetSystemMetrics(SM_CYSCREEN))
        CenterWindow();
    else
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    Show();
    return TRUE;
}

void CProgressWnd::LayOut(int nLines, int nWidth)
{
    CString strLines = "M";
    for (int i = 1; i < nLines; ++i)
        strLines += "\nM";
    CRect rcText(10, 10, nWidth - 20, 120);
    CSize sizeButtonText;
    {
        CClientDC dc(this);
        CFont* pOldFont = dc.SelectObject(&m_font);
        dc.DrawText(strLines, rcText, DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX);
        CString strButton = m_strCancelLabel + "  ";
        sizeButtonText = dc.GetTextExtent(strButton);
        dc.SelectObject(pOldFont);
    }

    ProgressMetrics metrics;
    metrics.nTextHeight = rcText.Height();
    metrics.sizeButtonText = sizeButtonText;
    metrics.cxEdge = GetSystemMetrics(SM_CXEDGE);
    metrics.cyEdge = GetSystemMetrics(SM_CYEDGE);
    metrics.nWidth = nWidth;
    ProgressLayout layout = LayOutProgress(metrics);

    CRect rcWindow;
    CRect rcClient;
    GetWindowRect(&rcWindow);
    GetClientRect(&rcClient);
    SetWindowPos(nullptr, 0, 0, layout.sizeClient.cx + rcWindow.Width() - rcClient.Width(),
                 layout.sizeClient.cy + rcWindow.Height() - rcClient.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndBar.MoveWindow(&layout.rcBar);
    m_wndCancel.MoveWindow(&layout.rcButton);
    m_wndText.MoveWindow(&layout.rcText);

    m_rcButton = layout.rcButton;
    m_rcButtonHot = layout.rcButtonHot;
    m_rcBar = layout.rcThemedBar;
    m_hWndCancel = m_wndCancel.GetSafeHwnd();
    m_hWndBar = m_wndBar.GetSafeHwnd();
    m_hThemeButton = nullptr;
    m_hThemeBar = nullptr;
    m_bPressed = FALSE;
}

void CProgressWnd::SetRange(int nLower, int nUpper, int nStep)
{
    if (m_hWnd == nullptr)
        return;
    m_wndBar.SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), static_cast<LPARAM>(nUpper));
    m_nLower = nLower;
    m_nUpper = nUpper;
    m_nStep = nStep;
    m_wndBar.SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep), 0);
    if (m_bThemed && m_hThemeBar != nullptr)
    {
        m_bCancelled = FALSE;
        DrawEmptyBar();
    }
}

int CProgressWnd::SetPos(int nPos)
{
    if (m_hWnd == nullptr)
        return m_nPos;
    m_nPos = nPos;
    int nPercent = ProgressPercent(nPos, m_nLower, m_nUpper);
    if (nPercent != m_nPercent)
    {
        m_nPercent = nPercent;
        if (!m_bThemed)
        {
            CString strCaption;
            strCaption.Format("%s [%d%%]", m_strTitle.GetString(), nPercent);
            SetWindowText(strCaption);
        }
    }
    if (m_bThemed && m_hThemeBar != nullptr)
    {
        if (nPercent > 0)
        {
            CString strPercent;
            strPercent.Format("%d%%", nPercent);
            m_rcFill.right = m_rcFill.left + ThemedFillWidth(m_rcBar.Width(), nPercent);
            CClientDC dc(this);
            g_themeApi.DrawThemeParentBackground(m_hWndBar, dc, &m_rcBar);
            DrawBar(dc, strPercent);
        }
        else if (nPercent == 0)
        {
            m_bCancelled = FALSE;
            DrawEmptyBar();
        }
    }
    return static_cast<int>(m_wndBar.SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos), 0));
}

int CProgressWnd::StepIt()
{
    if (m_hWnd == nullptr)
        return m_nPos;
    Show();
    return SetPos(m_nPos + m_nStep);
}

int CProgressWnd::SetStep(int nStep)
{
    int nPrevious = m_nStep;
    m_nStep = nStep;
    if (m_hWnd == nullptr)
        return nPrevious;
    return static_cast<int>(m_wndBar.SendMessage(PBM_SETSTEP, static_cast<WPARAM>(nStep), 0));
}

BOOL CProgressWnd::SetText(LPCTSTR lpszFormat, ...)
{
    if (m_hWnd == nullptr || lpszFormat == nullptr)
        return FALSE;
    char szText[512];
    va_list args;
    va_start(args, lpszFormat);
    int nLength = vsnprintf(szText, sizeof szText, lpszFormat, args);
    va_end(args);
    BOOL bWhole = TRUE;
    if (nLength < 0)
    {
        szText[0] = '\0';
        bWhole = FALSE;
    }
    else if (static_cast<size_t>(nLength) >= sizeof szText)
    {
        // The formatter cut at 511 bytes, perhaps between a lead byte and its trail byte.
        szText[FitCodePageText(szText, static_cast<size_t>(nLength), sizeof szText - 1)] = '\0';
        bWhole = FALSE;
    }
    m_wndText.SetWindowText(szText);
    return bWhole;
}

void CProgressWnd::Show()
{
    if (m_hWnd == nullptr || IsWindowVisible())
        return;
    ModifyStyle(0, WS_VISIBLE);
    ShowWindow(SW_SHOWNA);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void CProgressWnd::Hide()
{
    if (m_hWnd == nullptr || !IsWindowVisible())
        return;
    ShowWindow(SW_HIDE);
    ModifyStyle(WS_VISIBLE, 0);
}

BOOL CProgressWnd::PumpMessages()
{
    if (m_bCancelled)
        return TRUE;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
    {
        if (msg.message == WM_CHAR && msg.wParam == VK_ESCAPE)
            OnCancel();
        // The pump posts WM_QUIT again for the loop that owns it.
        if (!AfxPumpMessage())
            return FALSE;
        if (m_bCancelled)
            return TRUE;
    }
    return FALSE;
}

void CProgressWnd::UseThemedDrawing()
{
    if (m_hWnd == nullptr)
        return;
    m_bThemed = TRUE;
    m_wndBar.ShowWindow(SW_HIDE);
    m_wndCancel.ShowWindow(SW_HIDE);
    m_hThemeButton = g_themeApi.OpenThemeData(m_hWndCancel, "BUTTON");
    m_hThemeBar = g_themeApi.OpenThemeData(m_hWndBar, "PROGRESS");
    g_themeApi.EnableThemeDialogTexture(m_hWnd, ETDT_ENABLETAB);
}

BOOL CProgressWnd::DestroyWindow()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
    {
        CRect rcWindow;
        GetWindowRect(&rcWindow);
        if (CWinApp* pApp = AfxGetApp())
        {
            pApp->WriteProfileInt(kSettings, kKeyX, rcWindow.left);
            pApp->WriteProfileInt(kSettings, kKeyY, rcWindow.top);
        }
    }
    return CWnd::DestroyWindow();
}

void CProgressWnd::OnCancel()
{
    m_bCancelled = TRUE;
    Hide();
    CWnd* pMainWnd = AfxGetMainWnd();
    if (pMainWnd != nullptr && pMainWnd->GetSafeHwnd() != nullptr)
        pMainWnd->SetForegroundWindow();
}

BOOL CProgressWnd::OnEraseBkgnd(CDC* pDC)
{
    CRect rcClip;
    pDC->GetClipBox(&rcClip);
    pDC->FillSolidRect(&rcClip, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

BOOL CProgressWnd::IsThemedButton() const
{
    return m_bThemed && m_hThemeButton != nullptr;
}

void CProgressWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonDown(nFlags, point);
    if (!m_rcButtonHot.PtInRect(point))
        return;
    m_bPressed = TRUE;
    if (IsThemedButton())
    {
        DrawCancelButton(PBS_PRESSED);
        Sleep(kPressTime);
    }
}

void CProgressWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonUp(nFlags, point);
    if (!m_rcButtonHot.PtInRect(point))
        return;
    m_bPressed = FALSE;
    if (IsThemedButton())
        DrawCancelButton(PBS_DEFAULTED);
    OnCancel();
}

void CProgressWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    CWnd::OnMouseMove(nFlags, point);
    if (m_rcButtonHot.PtInRect(point) && m_bPressed)
    {
        if (IsThemedButton())
            DrawCancelButton(PBS_PRESSED);
        return;
    }
    m_bPressed = FALSE;
    if (IsThemedButton())
        DrawCancelButton(PBS_DEFAULTED);
}

void CProgressWnd::OnPaint()
{
    CPaintDC dc(this);
    if (IsThemedButton())
    {
        // The hidden button keeps the keyboard focus, so Space and Enter still reach it.
        m_wndCancel.SetFocus();
        DrawCancelButton(PBS_DEFAULTED);
    }
}

void CProgressWnd::DrawCancelButton(int nState)
{
    CClientDC dc(this);
    CFont* pOldFont = dc.SelectObject(&m_font);
    g_themeApi.DrawThemeParentBackground(m_hWndCancel, dc, &m_rcButtonHot);
    g_themeApi.DrawThemeBackground(m_hThemeButton, dc, BP_PUSHBUTTON, nState, &m_rcButtonHot,
                                   nullptr);
    g_themeApi.DrawThemeText(m_hThemeButton, dc, 0, 0, m_strCancelLabel,
                             m_strCancelLabel.GetLength(), kThemedTextFlags, 0, &m_rcButtonHot);
    dc.SelectObject(pOldFont);
}

void CProgressWnd::DrawEmptyBar()
{
    m_rcFrame = ThemedBarFrame(m_rcBar);
    m_rcFill = m_rcBar;
    m_rcFill.right = m_rcFill.left;
    CString strPercent;
    strPercent.Format("0%%");
    CClientDC dc(this);
    DrawBar(dc, strPercent);
}

void CProgressWnd::DrawBar(CDC& dc, LPCTSTR lpszText)
{
    CFont* pOldFont = dc.SelectObject(&m_font);
    g_themeApi.DrawThemeBackground(m_hThemeBar, dc, PP_BAR, 0, &m_rcFrame, nullptr);
    g_themeApi.DrawThemeBackground(m_hThemeBar, dc, PP_CHUNK, 0, &m_rcFill, nullptr);
    g_themeApi.DrawThemeText(m_hThemeBar, dc, PP_CHUNK, 0, lpszText, -1, kThemedTextFlags, 0,
                             &m_rcBar);
    dc.SelectObject(pOldFont);
}
