// GUID strings and new GUIDs, and the task-memory allocator that COM hands strings out with.
#include "platform/com/ole2.h"
#include "platform/com/ComShared.h"

#include <cstdlib>
#include <random>

namespace
{
// Converts GUIDs between binary form and braced text, makes random ones, and provides the
// malloc-based task allocator. ParseGuid and FormatGuid do the conversion for the COM exports and
// the platform helpers alike; the helpers just widen or narrow the characters. Strings from
// StringFromCLSID and StringFromIID come from CoTaskMemAlloc, so their callers release them with
// CoTaskMemFree.
constexpr int kGuidChars = 38; // "{8-4-4-4-12}" without the NUL

// Reads `digits` hex digits at text[pos]; false on anything else.
bool ReadHex(const OLECHAR* text, int pos, int digits, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i)
    {
        int v = platform::HexDigitValue(text[pos + i]);
        if (v < 0)
            return false;
        // Each digit moves the earlier ones up four bits: "1F" gives 1, then (1 << 4) | 15 = 31.
        // Eight digits fill the 32 bits.
        value = (value << 4) | static_cast<uint32_t>(v);
    }
    return true;
}

// Parses exactly "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex in either case, nothing after).
bool ParseGuid(const OLECHAR* text, GUID& guid)
{
    // Stopping at the first NUL keeps the fixed positions below, up to text[38], within the
    // string.
    for (int i = 0; i < kGuidChars; ++i)
        if (text[i] == 0)
            return false;
    if (text[kGuidChars] != 0 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' ||
        text[14] != u'-' || text[19] != u'-' || text[24] != u'-')
        return false;
    uint32_t v = 0;
    // Fields gather in a local, so the caller's guid is unchanged when a later digit fails.
    GUID g{};
    if (!ReadHex(text, 1, 8, v))
        return false;
    g.Data1 = v;
    if (!ReadHex(text, 10, 4, v))
        return false;
    g.Data2 = static_cast<WORD>(v);
    if (!ReadHex(text, 15, 4, v))
        return false;
    g.Data3 = static_cast<WORD>(v);
    // Byte pairs start here; the jump from 22 to 25 steps over the dash at 24.
    static const int bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i)
    {
        if (!ReadHex(text, bytePos[i], 2, v))
            return false;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    guid = g;
    return true;
}

void FormatGuid(REFGUID g, OLECHAR* out)
{
    static const char digits[] = "0123456789ABCDEF";
    int pos = 0;
    // Writes the highest digit first: put(0x1A, 2) shifts by 4 for '1', then by 0 for 'A'.
    auto put = [&](uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            out[pos++] = static_cast<OLECHAR>(digits[(value >> (i * 4)) & 0xF]);
    };
    out[pos++] = u'{';
    put(g.Data1, 8);
    out[pos++] = u'-';
    put(g.Data2, 4);
    out[pos++] = u'-';
    put(g.Data3, 4);
    out[pos++] = u'-';
    put(g.Data4[0], 2);
    put(g.Data4[1], 2);
    out[pos++] = u'-';
    for (int i = 2; i < 8; ++i)
        put(g.Data4[i], 2);
    out[pos++] = u'}';
    // The NUL lands at index 38, so out must hold 39 characters.
    out[pos] = 0;
}

HRESULT AllocGuidString(REFGUID g, LPOLESTR* out)
{
    if (!out)
        return E_INVALIDARG;
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc((kGuidChars + 1) * sizeof(OLECHAR)));
    if (!*out)
        return E_OUTOFMEMORY;
    FormatGuid(g, *out);
    return S_OK;
}
} // namespace

namespace platform
{
bool GuidFromString(const OLECHAR* text, GUID& guid)
{
    return text && ParseGuid(text, guid);
}
} // namespace platform

extern "C"
{
    WINAPI_EXPORT LPVOID STDAPICALLTYPE CoTaskMemAlloc(SIZE_T cb)
    {
        // A request for zero bytes still gets a block, so null means failure alone.
        return std::malloc(cb == 0 ? 1 : cb);
    }

    WINAPI_EXPORT LPVOID STDAPICALLTYPE CoTaskMemRealloc(LPVOID pv, SIZE_T cb)
    {
        // What realloc does with size zero varies between C libraries, so the block is freed
        // explicitly.
        if (cb == 0)
        {
            std::free(pv);
            return nullptr;
        }
        return std::realloc(pv, cb);
    }

    WINAPI_EXPORT void STDAPICALLTYPE CoTaskMemFree(LPVOID pv)
    {
        std::free(pv);
    }

    WINAPI_EXPORT int STDAPICALLTYPE StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
    {
        // cchMax counts characters including the NUL: 38 is refused, and 39 succeeds and is
        // returned.
        if (!lpsz || cchMax < kGuidChars + 1)
            return 0;
        FormatGuid(rguid, lpsz);
        return kGuidChars + 1;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz)
    {
        return AllocGuidString(rclsid, lplpsz);
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE StringFromIID(REFIID riid, LPOLESTR* lplpsz)
    {
        return AllocGuidString(riid, lplpsz);
    }

    // A string that is not in GUID form is tried as a ProgID, as on Windows.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid)
    {
        if (!pclsid)
            return E_INVALIDARG;
        if (!lpsz)
        {
            *pclsid = GUID_NULL;
            return S_OK;
        }
        if (ParseGuid(lpsz, *pclsid))
            return S_OK;
        *pclsid = GUID_NULL;
        // Empty text, or text opening with a brace, is rejected without the ProgID lookup.
        if (lpsz[0] == u'{' || lpsz[0] == 0)
            return CO_E_CLASSSTRING;
        HRESULT hr = CLSIDFromProgID(lpsz, pclsid);
        // Whatever error the lookup gave, the caller sees CO_E_CLASSSTRING.
        return SUCCEEDED(hr) ? hr : CO_E_CLASSSTRING;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE IIDFromString(LPCOLESTR lpsz, LPIID lpiid)
    {
        if (!lpiid)
            return E_INVALIDARG;
        if (!lpsz)
        {
            *lpiid = GUID_NULL;
            return S_OK;
        }
        if (ParseGuid(lpsz, *lpiid))
            return S_OK;
        *lpiid = GUID_NULL;
        // Unlike CLSIDFromString, there is no ProgID attempt.
        return E_INVALIDARG;
    }

    // A random (version 4) GUID.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE CoCreateGuid(GUID* pguid)
    {
        if (!pguid)
            return E_INVALIDARG;
        // One device per thread lets concurrent callers draw without a lock.
        static thread_local std::random_device device;
        BYTE bytes[16];
        for (int i = 0; i < 16; i += 4)
        {
            uint32_t r = device();
            for (int j = 0; j < 4; ++j)
                bytes[i + j] = static_cast<BYTE>(r >> (8 * j));
        }
        bytes[7] = static_cast<BYTE>((bytes[7] & 0x0F) | 0x40); // version 4 in Data3
        bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
        // The fields are put together low byte first, which makes bytes[7] the high byte of Data3,
        // where the version belongs. The cast on bytes[3] keeps the shift by 24 out of the sign
        // bit of an int.
        pguid->Data1 =
            bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<DWORD>(bytes[3]) << 24);
        pguid->Data2 = static_cast<WORD>(bytes[4] | (bytes[5] << 8));
        pguid->Data3 = static_cast<WORD>(bytes[6] | (bytes[7] << 8));
        for (int i = 0; i < 8; ++i)
            pguid->Data4[i] = bytes[8 + i];
        return S_OK;
    }
}

namespace platform
{
bool GuidFromText(std::string_view text, GUID& guid)
{
    if (text.size() != kGuidChars)
        return false;
    OLECHAR wide[kGuidChars + 1];
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended.
    for (int i = 0; i < kGuidChars; ++i)
        wide[i] = static_cast<unsigned char>(text[i]);
    wide[kGuidChars] = 0;
    return ParseGuid(wide, guid);
}

std::string GuidToText(REFGUID guid)
{
    OLECHAR wide[kGuidChars + 1];
    FormatGuid(guid, wide);
    // The text is pure ASCII, so narrowing each character loses nothing.
    return std::string(wide, wide + kGuidChars);
}
} // namespace platform
