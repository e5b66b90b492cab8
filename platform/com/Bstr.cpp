// BSTR allocation: a 4-byte byte length, then the characters, then a NUL character.
#include "platform/com/ole2.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
// Room for the length prefix and two NUL bytes beyond the data (a NUL OLECHAR even for an odd
// byte length). Refuses sizes whose length would not fit the 32-bit prefix.
BSTR AllocBytes(const void* data, size_t bytes)
{
    if (bytes > std::numeric_limits<uint32_t>::max() - 16)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + bytes + 3));
    if (!block)
        return nullptr;
    uint32_t length = static_cast<uint32_t>(bytes);
    std::memcpy(block, &length, sizeof length);
    unsigned char* text = block + sizeof(uint32_t);
    if (data)
        std::memcpy(text, data, bytes);
    else
        std::memset(text, 0, bytes);
    text[bytes] = text[bytes + 1] = text[bytes + 2] = 0;
    return reinterpret_cast<BSTR>(text);
}

size_t OleLength(const OLECHAR* s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

void* BlockOf(BSTR bstr)
{
    return reinterpret_cast<unsigned char*>(bstr) - sizeof(uint32_t);
}
} // namespace

extern "C"
{
    WINAPI_EXPORT BSTR STDAPICALLTYPE SysAllocString(const OLECHAR* psz)
    {
        if (!psz)
            return nullptr;
        return AllocBytes(psz, OleLength(psz) * sizeof(OLECHAR));
    }

    WINAPI_EXPORT BSTR STDAPICALLTYPE SysAllocStringLen(const OLECHAR* strIn, UINT ui)
    {
        return AllocBytes(strIn, static_cast<size_t>(ui) * sizeof(OLECHAR));
    }

    WINAPI_EXPORT BSTR STDAPICALLTYPE SysAllocStringByteLen(LPCSTR psz, UINT len)
    {
        return AllocBytes(psz, len);
    }

    // The new text may lie inside the old string, so the old one is freed last.
    WINAPI_EXPORT INT STDAPICALLTYPE SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
    {
        if (!pbstr)
            return FALSE;
        BSTR fresh = SysAllocStringLen(psz, len);
        if (!fresh)
            return FALSE;
        SysFreeString(*pbstr);
        *pbstr = fresh;
        return TRUE;
    }

    WINAPI_EXPORT INT STDAPICALLTYPE SysReAllocString(BSTR* pbstr, const OLECHAR* psz)
    {
        if (!pbstr)
            return FALSE;
        if (!psz)
        {
            SysFreeString(*pbstr);
            *pbstr = nullptr;
            return TRUE;
        }
        return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(OleLength(psz)));
    }

    WINAPI_EXPORT void STDAPICALLTYPE SysFreeString(BSTR bstrString)
    {
        if (bstrString)
            std::free(BlockOf(bstrString));
    }

    WINAPI_EXPORT UINT STDAPICALLTYPE SysStringByteLen(BSTR bstr)
    {
        if (!bstr)
            return 0;
        uint32_t length;
        std::memcpy(&length, BlockOf(bstr), sizeof length);
        return length;
    }

    WINAPI_EXPORT UINT STDAPICALLTYPE SysStringLen(BSTR pbstr)
    {
        return SysStringByteLen(pbstr) / sizeof(OLECHAR);
    }
}

namespace platform
{
std::u16string_view BstrView(BSTR bstr)
{
    if (!bstr)
        return {};
    return std::u16string_view(bstr, SysStringLen(bstr));
}
} // namespace platform
