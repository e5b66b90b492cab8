// CString to BSTR: the text converted from the ANSI code page to UTF-16.
#include "platform/mfc/CString.h"

#include "platform/com/oleauto.h"
#include "platform/win/codepage.h"

BSTR CString::AllocSysString() const
{
    std::u16string wide = platform::ToUtf16(m_data, CP_ACP);
    return SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
}

BSTR CString::SetSysString(BSTR* pbstr) const
{
    std::u16string wide = platform::ToUtf16(m_data, CP_ACP);
    SysReAllocStringLen(pbstr, wide.c_str(), static_cast<UINT>(wide.size()));
    return *pbstr;
}
