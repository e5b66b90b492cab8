// Code-page text <-> BSTR for the dispatch interface.
#include "platform/mfc/DispatchArgs.h"

#include "platform/win/codepage.h"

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
