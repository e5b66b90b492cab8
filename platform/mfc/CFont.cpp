// CFont: font creation and the temporary wrappers of foreign font handles.
#include "platform/mfc/CFont.h"

#include "platform/mfc/CDC.h"

#include <cstdlib>
#include <cstring>

// Creates GDI fonts and keeps the handle in m_hObject, which the base class deletes for an owning
// object. A point size passes from CreatePointFont to CreatePointFontIndirect, which turns it into
// pixels, and on to CreateFontIndirect. Creation fails while a handle is already held, so an old
// font has to be deleted or detached first.
CFont* CFont::FromHandle(HFONT hFont)
{
    return TemporaryFor<CFont>(hFont);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    if (m_hObject || !lpLogFont)
        return FALSE;
    m_hObject = ::CreateFontIndirectA(lpLogFont);
    return m_hObject ? TRUE : FALSE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                       BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                       BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                       LPCTSTR lpszFacename)
{
    if (m_hObject)
        return FALSE;
    m_hObject = ::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic,
                              bUnderline, cStrikeOut, nCharSet, nOutPrecision, nClipPrecision,
                              nQuality, nPitchAndFamily, lpszFacename);
    return m_hObject ? TRUE : FALSE;
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    // The structure starts zeroed and its last byte is not written, so a long name is cut and
    // still terminated.
    if (lpszFaceName)
        strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    if (!lpLogFont)
        return FALSE;
    // Without a DC the screen's resolution counts, and its DC is borrowed for this one query.
    HDC dc = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
    if (!pDC)
        ::ReleaseDC(nullptr, dc);
    LOGFONT lf = *lpLogFont;
    // The product is taken in 64 bits before dividing: 85 tenths at 96 dpi is 8160 / 720,
    // truncated to 11. The negative sign asks GDI for character height instead of cell height.
    lf.lfHeight =
        -std::abs(static_cast<int>(static_cast<long long>(dpi) * lpLogFont->lfHeight / 720));
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    return ::GetObjectA(m_hObject, sizeof(LOGFONT), pLogFont);
}
