// OLECHAR and BSTR text to and from code-page text, through the platform's code pages.
#include "platform/com/ComShared.h"
#include "platform/com/oleauto.h"
#include "platform/win/codepage.h"

namespace platform
{
std::string NarrowFromOle(const OLECHAR* text)
{
    if (!text)
        return {};
    return FromUtf16(std::u16string_view(text), CP_ACP);
}

std::u16string OleFromNarrow(std::string_view text)
{
    return ToUtf16(text, CP_ACP);
}

BSTR BstrFromText(std::string_view text, UINT codePage)
{
    std::u16string wide = ToUtf16(text, codePage);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

std::string TextFromBstr(BSTR bstr, UINT codePage)
{
    return FromUtf16(BstrView(bstr), codePage);
}
} // namespace platform
