// Code-page text <-> BSTR for the dispatch interface.
#include "platform/mfc/DispatchArgs.h"

#include "platform/mfc/CString.h"
#include "platform/win/codepage.h"

#include <cstring>

// Converts strings both ways between ANSI code-page text and BSTR; a BSTR's length comes from its
// own prefix, not a terminator, and null gives empty text.
std::string AfxTextFromBstr(const OLECHAR* bstr)
{
    if (!bstr)
        return std::string();
    return platform::FromUtf16(std::u16string_view(bstr, SysStringLen(const_cast<BSTR>(bstr))),
                               CP_ACP);
}

BSTR AfxBstrFromText(const char* text)
{
    std::u16string wide = platform::ToUtf16(text ? text : "", CP_ACP);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

namespace
{
// Copies the leading ASCII of the units into `to`, sixteen at a time where it can (a loop the
// compiler makes vector code of); returns how many it copied.
size_t CopyAsciiPrefix(const OLECHAR* from, size_t units, char* to)
{
    constexpr size_t kBlock = 16;
    size_t i = 0;
    for (; i + kBlock <= units; i += kBlock)
    {
        // Through local blocks: `to` may alias anything, which would keep the loops scalar.
        OLECHAR wide[kBlock];
        std::memcpy(wide, from + i, sizeof wide);
        OLECHAR any = 0;
        for (size_t k = 0; k < kBlock; ++k)
            any |= wide[k];
        if (any >= 0x80)
            break;
        char narrow[kBlock];
        for (size_t k = 0; k < kBlock; ++k)
            narrow[k] = static_cast<char>(wide[k]);
        std::memcpy(to + i, narrow, sizeof narrow);
    }
    for (; i < units && from[i] < 0x80; ++i)
        to[i] = static_cast<char>(from[i]);
    return i;
}
} // namespace

void AfxTextFromBstr(const OLECHAR* bstr, CString& text)
{
    const size_t units = bstr ? SysStringLen(const_cast<BSTR>(bstr)) : 0;
    // Every unit gives at least one byte: ASCII exactly one, so the buffer is the text's size.
    char* to = text.GetBufferSetLength(static_cast<int>(units));
    const size_t ascii = CopyAsciiPrefix(bstr, units, to);
    text.ReleaseBuffer(static_cast<int>(ascii));
    if (ascii < units)
        text += CString(platform::FromUtf16(std::u16string_view(bstr + ascii, units - ascii), CP_ACP));
}
