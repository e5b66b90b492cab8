// The drawing surface's Win32 names (gdi32): device contexts, fonts, brushes, text metrics,
// text output and measurement. Devices are described in platform/user/Device.h.
#pragma once

#include "platform/win/wintypes.h"

#ifndef LF_FACESIZE
// Declares the types, constants and calls for drawing through a device context. A caller gets an
// HDC, selects fonts, brushes, pens or bitmaps into it, sets colours, modes and origin, then
// measures or draws with that state. SelectObject hands back the object it displaces, which goes
// back in before the new one is deleted. The way a context was obtained decides how it is given
// up: BeginPaint with EndPaint, GetDC with ReleaseDC, CreateCompatibleDC with DeleteDC.
#define LF_FACESIZE 32
#endif
#define LF_FULLFACESIZE 64

// Five LONGs, eight BYTEs and 32 characters: 20 + 8 + 32 = 60 bytes. NONCLIENTMETRICSA embeds five
// of these, so a change of layout here changes that record's size too.
typedef struct tagLOGFONTA
{
    // The sign matters: negative asks for a character height, positive for a cell height that
    // includes internal leading, 0 for a default. Ten points at 96 dots per inch is -MulDiv(10,
    // 96, 72) = -13.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Room for 31 characters and the terminator.
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;
typedef LOGFONTA LOGFONT;
typedef LPLOGFONTA LPLOGFONT;

typedef struct tagTEXTMETRICA
{
    // Equals tmAscent + tmDescent. Internal leading is already inside it, external leading is not,
    // so lines of text are spaced by tmHeight + tmExternalLeading.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    // The lowest bit reads the opposite way from FIXED_PITCH in LOGFONTA: when set here, the font
    // has variable pitch.
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;
typedef LPTEXTMETRICA LPTEXTMETRIC;

// BeginPaint fills this record, and the same one goes back to EndPaint. A nonzero fErase means the
// background is still to be erased by the painter.
typedef struct tagPAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *PPAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagLOGBRUSH
{
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

// Font weights, character sets, precisions, qualities, pitches and families.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_EXTRALIGHT 200
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_REGULAR 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_EXTRABOLD 800
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
// The same value as HANGEUL_CHARSET, so the two spellings cannot both be case labels in one
// switch.
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define JOHAB_CHARSET 130
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define RUSSIAN_CHARSET 204
#define BALTIC_CHARSET 186
#define MAC_CHARSET 77

#define OUT_DEFAULT_PRECIS 0
#define OUT_STRING_PRECIS 1
#define OUT_CHARACTER_PRECIS 2
#define OUT_STROKE_PRECIS 3
#define OUT_TT_PRECIS 4
#define OUT_DEVICE_PRECIS 5
#define OUT_RASTER_PRECIS 6
#define OUT_TT_ONLY_PRECIS 7
#define OUT_OUTLINE_PRECIS 8
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_CHARACTER_PRECIS 1
#define CLIP_STROKE_PRECIS 2
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE (0 << 4)
// Families sit above the low four bits, which leaves those for the pitch: VARIABLE_PITCH |
// FF_SWISS is 0x22.
#define FF_ROMAN (1 << 4)
#define FF_SWISS (2 << 4)
#define FF_MODERN (3 << 4)
#define FF_SCRIPT (4 << 4)
#define FF_DECORATIVE (5 << 4)

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19

// Brush and pen styles.
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7

// Device capabilities.
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
// Font heights scale with this: ten points is 13 pixels at 96 per inch, but 83 on a 600 per inch
// printer.
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111

// DrawText formats.
#define DT_TOP 0x00000000
// Zero, so it cannot be tested with &; left alignment is the absence of DT_CENTER and DT_RIGHT.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
// DT_VCENTER and DT_BOTTOM take effect only together with this flag.
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures instead of drawing: the rectangle is adjusted to fit the text, so it must be writable
// and hold the wanted width when DT_WORDBREAK is set.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_NOFULLWIDTHCHARBREAK 0x00080000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// Text alignment (SetTextAlign).
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit (6 = 4 + 2), so compare the masked field, (align & 6) == TA_CENTER.
// TA_BASELINE (24) contains TA_BOTTOM (8) in the same way.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// ExtTextOut options.
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

// Region results (GetClipBox).
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR (0xFFFFFFFFL)
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// Raster operations.
#define SRCCOPY 0x00CC0020
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

extern "C"
{
    // Device contexts.
    HDC WINAPI GetDC(HWND hWnd);
    HDC WINAPI GetWindowDC(HWND hWnd);
    int WINAPI ReleaseDC(HWND hWnd, HDC hDC);
    // Validates the update region as it hands out the context. A WM_PAINT handler that leaves the
    // region invalid is sent WM_PAINT again and again.
    HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
    BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
    HDC WINAPI CreateCompatibleDC(HDC hdc);
    BOOL WINAPI DeleteDC(HDC hdc);
    int WINAPI SaveDC(HDC hdc);
    // A positive nSavedDC is a number SaveDC returned; a negative one counts back from the latest,
    // -1 being the last save. States saved after the restored one are discarded.
    BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);
    HWND WINAPI WindowFromDC(HDC hDC);
    int WINAPI GetDeviceCaps(HDC hdc, int index);

    // Objects.
    HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf);
    HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation,
                             int cWeight, DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut,
                             DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                             DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);
    HBRUSH WINAPI CreateSolidBrush(COLORREF color);
    HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush);
    HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
    HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
    // Fails for a pen, brush or font still selected into a device context, so select the earlier
    // object back first.
    BOOL WINAPI DeleteObject(HGDIOBJ ho);
    HGDIOBJ WINAPI GetStockObject(int i);
    HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);
    int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
    DWORD WINAPI GetObjectType(HGDIOBJ h);

    // Attributes.
    COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
    COLORREF WINAPI GetTextColor(HDC hdc);
    COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
    COLORREF WINAPI GetBkColor(HDC hdc);
    int WINAPI SetBkMode(HDC hdc, int mode);
    int WINAPI GetBkMode(HDC hdc);
    UINT WINAPI SetTextAlign(HDC hdc, UINT align);
    UINT WINAPI GetTextAlign(HDC hdc);
    BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
    BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppt);
    BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt);
    int WINAPI GetClipBox(HDC hdc, LPRECT lprect);
    int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);

    // Text.
    BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);
    BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl);
    BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl);
    // lpnDx receives running totals, not single widths: characters 5, 6 and 7 wide give 5, 11, 18,
    // and an nMaxExtent of 12 sets *lpnFit to 2.
    BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString, int nMaxExtent,
                                      LPINT lpnFit, LPINT lpnDx, LPSIZE lpSize);
    int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName);
    int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format);
    int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format);
    BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
    BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
    BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                            LPCSTR lpString, UINT c, const INT* lpDx);
    BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                            LPCWSTR lpString, UINT c, const INT* lpDx);

    // Shapes.
    int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
    int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr);
    BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
    BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
    // Stops short of the end point: from (0,0) to (5,0) it paints x 0 to 4, then moves the current
    // position to (5,0).
    BOOL WINAPI LineTo(HDC hdc, int x, int y);
    BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
    // Give it the target window's context. A fresh memory context holds a 1 by 1 monochrome
    // bitmap, and a bitmap made compatible with that is monochrome as well.
    HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
    BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1,
                       DWORD rop);
}
