// CFont: a font object (CreateFontIndirect, CreateFont, CreatePointFont).
#pragma once

#include "platform/mfc/CGdiObject.h"

class CDC;

class WINAPI_EXPORT CFont : public CGdiObject
{
public:
    CFont() = default;
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }

    // A wrapper that does not own the handle; it lives for the process.
    static CFont* FromHandle(HFONT hFont);

    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight,
                    BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet,
                    BYTE nOutPrecision, BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily,
                    LPCTSTR lpszFacename);
    // nPointSize in tenths of a point, turned into pixels by the device's LOGPIXELSY
    // (truncating): 90 at 96 dpi gives a height of -12.
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    // lpLogFont->lfHeight in tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
    int GetLogFont(LOGFONT* pLogFont) const;
};
