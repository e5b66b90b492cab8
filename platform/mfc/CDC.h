// CDC and its scoped forms: CClientDC (GetDC/ReleaseDC), CWindowDC and CPaintDC
// (BeginPaint/EndPaint), each member one GDI call on m_hDC.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/mfc/CRect.h"
#include "platform/mfc/CString.h"
#include "platform/user/wingdi.h"

// Declares a C++ object around one HDC, so that drawing code works on the object while the raw
// handle stays reachable through m_hDC and the HDC conversion. An object may own a memory DC made
// by CreateCompatibleDC, which m_bOwned marks, or stand in for a DC that belongs to somebody else,
// as FromHandle's wrappers do. The derived classes bind getting and giving back a window's DC to
// their own lifetime, so they are meant to live in one scope.
class CWnd;
class CFont;
class CBrush;
class CGdiObject;

class WINAPI_EXPORT CDC : public CObject
{
public:
    CDC() = default;
    ~CDC() override;

    // Null means that no DC is held. Other classes read it directly, as
    // CFont::CreatePointFontIndirect does for the device's resolution.
    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const;

    // A wrapper of a DC the caller does not own; it is dropped when the DC is released through
    // CWnd::ReleaseDC or found gone by a later FromHandle.
    static CDC* FromHandle(HDC hDC);
    static void DeleteTempHandle(HDC hDC);
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC* pDC);
    BOOL DeleteDC();

    CFont* SelectObject(CFont* pFont);
    CBrush* SelectObject(CBrush* pBrush);
    CGdiObject* SelectStockObject(int nIndex);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const;
    int SetBkMode(int nBkMode);
    int GetBkMode() const;
    UINT SetTextAlign(UINT nFlags);
    int GetDeviceCaps(int nIndex) const;
    int GetClipBox(LPRECT lpRect) const;
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect);
    CPoint SetViewportOrg(int x, int y);

    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL TextOut(int x, int y, const CString& str);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                    LPINT lpDxWidths);
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetTextExtent(const CString& str) const;
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;

    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect);
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop);

protected:
    bool m_bOwned = false; // DeleteDC on destruction (CreateCompatibleDC)
};

class WINAPI_EXPORT CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

class WINAPI_EXPORT CWindowDC : public CDC
{
public:
    explicit CWindowDC(CWnd* pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};

class WINAPI_EXPORT CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    // The structure BeginPaint fills and EndPaint takes back. Its rcPaint is the part that needs
    // drawing, which COleControl::OnPaint hands to OnDraw.
    PAINTSTRUCT m_ps{};

protected:
    HWND m_hWnd;
};
