// Code pages: the ANSI code page, lead-byte tests and conversion to and from UTF-16 on iconv
// (949, 1252, 65001, and 932, 936, 950, 1250, 1251), with Win32 names and semantics.
#pragma once

#include "platform/win/wintypes.h"

#include <string>
#include <string_view>

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_SYMBOL 42
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_NO_BEST_FIT_CHARS 0x00000400

typedef const CHAR* LPCCH;
typedef const WCHAR* LPCWCH;
typedef CHAR* LPCH;
typedef WCHAR* LPWCH;

extern "C"
{
    UINT WINAPI GetACP(void);
    UINT WINAPI GetOEMCP(void);
    BOOL WINAPI IsValidCodePage(UINT CodePage);
    BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
    BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
    int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr,
                                   int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);
    int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr,
                                   int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                                   LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar);
}

namespace platform
{
// What to do with bytes (or UTF-16 units) that do not convert.
enum class InvalidInput
{
    Replace, // U+FFFD going to UTF-16, '?' (or the code page's default) going out
    Fail,    // stop and report failure
};

// Code-page text to UTF-16 (CP_ACP and CP_UTF8 accepted); invalid bytes become U+FFFD.
WINAPI_EXPORT std::u16string ToUtf16(std::string_view text, UINT codePage = CP_ACP);
// UTF-16 to code-page text; characters the code page lacks become '?'.
WINAPI_EXPORT std::string FromUtf16(std::u16string_view text, UINT codePage = CP_ACP);
// Between two code pages through UTF-16.
WINAPI_EXPORT std::string ConvertCodePage(std::string_view text, UINT fromCodePage, UINT toCodePage);
// UTF-8 source text (as in string literals) to the ANSI code page and back.
WINAPI_EXPORT std::string Utf8ToAnsi(std::string_view utf8);
WINAPI_EXPORT std::string AnsiToUtf8(std::string_view ansi);

// As the calls above but reporting failure: false when the input holds invalid bytes (or, to
// a code page, characters it lacks) and mode is InvalidInput::Fail, or the code page is
// unknown.
WINAPI_EXPORT bool TryToUtf16(std::string_view text, UINT codePage, std::u16string& out, InvalidInput mode);
WINAPI_EXPORT bool TryFromUtf16(std::u16string_view text, UINT codePage, std::string& out, InvalidInput mode);

// Resolves CP_ACP, CP_THREAD_ACP and CP_OEMCP to the real code page number.
UINT ResolveCodePage(UINT codePage);
// Is b a lead byte of a double-byte character in that code page (CP_ACP resolved)?
bool IsLeadByte(UINT codePage, unsigned char b);
} // namespace platform
