// The charset to code page table of RTF font tables.
#include "platform/richedit/RtfCharsets.h"

namespace richedit
{
namespace
{
struct CharsetCodePage
{
    int charset;
    UINT codePage;
};

// Sorted by charset. DEFAULT (1) is not listed: it means the document's \ansicpg.
constexpr CharsetCodePage kCharsets[] = {
    {0, 1252},   // ANSI
    {2, 42},     // SYMBOL
    {77, 10000}, // MAC
    {128, 932},  // SHIFTJIS
    {129, 949},  // HANGUL
    {130, 1361}, // JOHAB
    {134, 936},  // GB2312
    {136, 950},  // CHINESEBIG5
    {161, 1253}, // GREEK
    {162, 1254}, // TURKISH
    {163, 1258}, // VIETNAMESE
    {177, 1255}, // HEBREW
    {178, 1256}, // ARABIC
    {186, 1257}, // BALTIC
    {204, 1251}, // RUSSIAN
    {222, 874},  // THAI
    {238, 1250}, // EASTEUROPE
    {255, 437},  // OEM
};
} // namespace

UINT CodePageForCharset(int charset, UINT ansiCodePage)
{
    for (const CharsetCodePage& entry : kCharsets)
        if (entry.charset == charset)
            return entry.codePage;
    return ansiCodePage;
}

int CharsetForCodePage(UINT codePage)
{
    for (const CharsetCodePage& entry : kCharsets)
        if (entry.codePage == codePage)
            return entry.charset;
    return kCharsetDefault;
}
} // namespace richedit
