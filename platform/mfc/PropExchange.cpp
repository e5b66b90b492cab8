// Property exchange over property bags, streams and defaults, and the PX_ functions.
#include "platform/mfc/PropExchange.h"

#include "platform/mfc/CStockFont.h"
#include "platform/mfc/CString.h"
#include "platform/com/OleControlInterfaces.h"
#include "platform/win/codepage.h"

#include <cstring>
#include <type_traits>

namespace
{
// Moves a control's property values between its variables and a medium: a property bag, a binary
// stream, or just the defaults. A control's PX_ calls name a property and pass its variable; the
// virtual Exchange methods of the CPropExchange object then read or write it, depending on
// m_bLoading. PropValue is the neutral form in between, filled by FromHandler and unpacked by
// ToHandler. The bag is accessed during each call, while the stream works in two stages: Parse
// must fill the records before a loading object is built from them, and a saving object gathers
// records that reach the stream only in Flush.
constexpr DWORD kStreamMagic = 0x31585051; // "QPX1"
// This and the next two limits are checked in Parse before it allocates, so a damaged count or
// size is refused instead of driving a huge allocation.
constexpr DWORD kMaxRecords = 4096;
constexpr WORD kMaxNameChars = 256;
constexpr DWORD kMaxPayload = 16u * 1024 * 1024;
// Serves both as the VARIANT type of a byte array in a bag and as the type tag of a blob record in
// a stream.
constexpr VARTYPE kBlobType = VT_UI1 | VT_ARRAY;

// The VARIANT type a handler type travels as.
VARTYPE VariantTypeOf(VARTYPE vtProp)
{
    // A VARIANT has no colour type, so a colour goes into a bag as a plain 32-bit integer. Stream
    // records keep the VT_COLOR tag.
    return vtProp == VT_COLOR ? static_cast<VARTYPE>(VT_I4) : vtProp;
}

// Calls f with the handler's value as its own type: short, LONG, BOOL, OLE_COLOR or CString.
template <typename F> void WithHandlerValue(VARTYPE vtProp, void* pv, F&& f)
{
    // vtProp alone decides how pv is cast, so it must match the variable's real type. An unlisted
    // type calls nothing and leaves the value as it was.
    switch (vtProp)
    {
    case VT_I2:
        f(*static_cast<short*>(pv));
        break;
    case VT_I4:
        f(*static_cast<LONG*>(pv));
        break;
    case VT_BOOL:
        f(*static_cast<BOOL*>(pv));
        break;
    case VT_COLOR:
        f(*static_cast<OLE_COLOR*>(pv));
        break;
    case VT_BSTR:
        f(*static_cast<CString*>(pv));
        break;
    default:
        break;
    }
}

// Text is widened from the ANSI code page; every other type is held in lValue. The const_cast only
// lets reading share WithHandlerValue, as the lambda does not change the value.
PropValue FromHandler(VARTYPE vtProp, const void* pv)
{
    PropValue v;
    v.vt = vtProp;
    WithHandlerValue(vtProp, const_cast<void*>(pv), [&](auto& value) {
        // The lambda is compiled once for each handler type, so the choice has to be made at
        // compile time: the cast to LONG would not compile for a CString.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, CString>)
            v.text = platform::ToUtf16(static_cast<LPCSTR>(value), CP_ACP);
        else
            v.lValue = static_cast<LONG>(value);
    });
    // Any non-zero BOOL is stored as 1, so 5 and 1 give the same record.
    if (vtProp == VT_BOOL)
        v.lValue = v.lValue ? TRUE : FALSE;
    return v;
}

// The reverse of FromHandler. The cast to short does not check the range; callers must have fitted
// the value first, as Coerce does for stream records and the VARIANT conversion does for bags.
void ToHandler(const PropValue& v, VARTYPE vtProp, void* pv)
{
    WithHandlerValue(vtProp, pv, [&](auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, CString>)
            value = CString(platform::FromUtf16(v.text, CP_ACP).c_str());
        else if (vtProp == VT_BOOL)
            value = v.lValue ? TRUE : FALSE;
        else
            value = static_cast<T>(v.lValue);
    });
}

// Without a default the variable keeps the value it had before the call. pvDefault is cast to the
// same type as pv, so a CString property needs a CString default, not a char pointer.
void CopyDefault(VARTYPE vtProp, void* pv, const void* pvDefault)
{
    if (!pvDefault)
        return;
    WithHandlerValue(vtProp, pv, [&](auto& value) {
        value = *static_cast<const std::decay_t<decltype(value)>*>(pvDefault);
    });
}

// A stored value coerced to the handler's type; false when it does not convert.
bool Coerce(const PropValue& stored, VARTYPE vtProp, PropValue& out)
{
    out = PropValue();
    out.vt = vtProp;
    bool storedText = stored.vt == VT_BSTR;
    bool wantText = vtProp == VT_BSTR;
    if (storedText && wantText)
    {
        out.text = stored.text;
        return true;
    }
    // Text and numbers do not convert into each other, and a blob converts to neither. The numeric
    // types do mix: a stored VT_I4 can load into a BOOL or a colour.
    if (storedText != wantText || stored.vt == kBlobType)
        return false;
    LONG value = stored.lValue;
    // A stored 70000 is refused for a short instead of being cut to 4464, while -5 passes.
    if (vtProp == VT_I2 && (value < -32768 || value > 32767))
        return false;
    if (vtProp == VT_BOOL)
        value = value ? TRUE : FALSE;
    out.lValue = value;
    return true;
}

// Exchanges a font through the medium's scalar exchange, one sub-key per property. The size
// is kept in ten-thousandths of a point (the currency form of IFont).
BOOL ExchangeFontViaKeys(CPropExchange* px, const char* name, CStockFont& font,
                         const CStockFont* def)
{
    // With no default font given, a default-constructed CStockFont supplies the default for each
    // sub-key.
    CStockFont fallback;
    const CStockFont& d = def ? *def : fallback;
    // The values go through locals filled from the font: when saving they are what gets written,
    // and when loading the font changes only after all the sub-keys have been exchanged.
    CString fontName = font.m_strName;
    // 8.25 points is held as 82500.
    LONG size = static_cast<LONG>(font.m_cySize.int64);
    BOOL bold = font.GetBold(), italic = font.m_bItalic, underline = font.m_bUnderline,
         strike = font.m_bStrikethrough;
    short weight = font.m_sWeight, charset = font.m_sCharset;
    LONG dSize = static_cast<LONG>(d.m_cySize.int64);
    BOOL dBold = const_cast<CStockFont&>(d).GetBold();
    std::string base = name;
    BOOL ok = TRUE;
    // &= is used rather than && so that a failed sub-key does not stop the rest: each one is still
    // loaded or saved, and the result reports whether any failed. For a property called "Font"
    // this key is "Font.Name".
    ok &= px->ExchangeProp((base + ".Name").c_str(), VT_BSTR, &fontName, &d.m_strName);
    ok &= px->ExchangeProp((base + ".Size").c_str(), VT_I4, &size, &dSize);
    ok &= px->ExchangeProp((base + ".Bold").c_str(), VT_BOOL, &bold, &dBold);
    ok &= px->ExchangeProp((base + ".Italic").c_str(), VT_BOOL, &italic, &d.m_bItalic);
    ok &= px->ExchangeProp((base + ".Underline").c_str(), VT_BOOL, &underline, &d.m_bUnderline);
    ok &= px->ExchangeProp((base + ".Strikethrough").c_str(), VT_BOOL, &strike,
                           &d.m_bStrikethrough);
    ok &= px->ExchangeProp((base + ".Weight").c_str(), VT_I2, &weight, &d.m_sWeight);
    ok &= px->ExchangeProp((base + ".Charset").c_str(), VT_I2, &charset, &d.m_sCharset);
    if (px->IsLoading())
    {
        font.m_strName = fontName;
        font.m_cySize.int64 = size;
        font.m_bItalic = italic;
        font.m_bUnderline = underline;
        font.m_bStrikethrough = strike;
        font.m_sWeight = weight;
        // Bold and Weight are stored separately and can disagree, for example when a bag has Bold
        // but no Weight. Bold wins: TRUE with weight 400 gives 700, and FALSE with 700 gives 400.
        // When they agree the exact weight stays, so bold with 600 remains 600.
        if (bold != (weight >= 600))
            font.m_sWeight = bold ? 700 : 400;
        font.m_sCharset = charset;
    }
    return ok;
}

// IStream::Read may deliver less than was asked for, so it is repeated until the buffer is full. A
// successful read of 0 bytes means the end of the stream; treating it as failure also keeps the
// loop from running forever.
bool ReadExact(IStream* stream, void* buffer, ULONG size)
{
    ULONG done = 0;
    while (done < size)
    {
        ULONG got = 0;
        HRESULT hr = stream->Read(static_cast<BYTE*>(buffer) + done, size - done, &got);
        if (FAILED(hr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

// The low byte goes first whatever the machine's byte order, so 0x1234 becomes 34 12. PutDword and
// the dword lambda in Parse follow the same order.
void PutWord(std::vector<BYTE>& out, WORD w)
{
    out.push_back(static_cast<BYTE>(w));
    out.push_back(static_cast<BYTE>(w >> 8));
}

void PutDword(std::vector<BYTE>& out, DWORD d)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(d >> (8 * i)));
}
} // namespace

// Exchanges the version as an ordinary property called "_Version" and leaves it in m_dwVersion, so
// it has to run before any code that depends on that field. When loading, a medium without the
// entry yields dwVersionDefault.
BOOL CPropExchange::ExchangeVersion(DWORD& dwVersionLoaded, DWORD dwVersionDefault, BOOL bConvert)
{
    LONG version = static_cast<LONG>(m_bLoading ? dwVersionDefault : dwVersionLoaded);
    LONG def = static_cast<LONG>(dwVersionDefault);
    // Saving data loaded as 0x00010000 under a default of 0x00020000 writes the old number when
    // bConvert is FALSE and the new one when it is TRUE. dwVersionLoaded itself is not changed by
    // saving.
    if (!m_bLoading && bConvert)
        version = def; // saving converts to the current version
    BOOL ok = ExchangeProp("_Version", VT_I4, &version, &def);
    if (m_bLoading)
        dwVersionLoaded = static_cast<DWORD>(version);
    m_dwVersion = static_cast<DWORD>(version);
    return ok;
}

// The PX_ functions fix the pairing of type tag and C++ type that WithHandlerValue relies on when
// it casts the untyped pointer. A new one needs a matching case there. The overloads with a
// default pass its address, which has to stay valid only during the call.
BOOL PX_Short(CPropExchange* pPX, const char* pszPropName, short& sValue)
{
    return pPX->ExchangeProp(pszPropName, VT_I2, &sValue);
}
BOOL PX_Short(CPropExchange* pPX, const char* pszPropName, short& sValue, short sDefault)
{
    return pPX->ExchangeProp(pszPropName, VT_I2, &sValue, &sDefault);
}
BOOL PX_Long(CPropExchange* pPX, const char* pszPropName, LONG& lValue)
{
    return pPX->ExchangeProp(pszPropName, VT_I4, &lValue);
}
BOOL PX_Long(CPropExchange* pPX, const char* pszPropName, LONG& lValue, LONG lDefault)
{
    return pPX->ExchangeProp(pszPropName, VT_I4, &lValue, &lDefault);
}
BOOL PX_Bool(CPropExchange* pPX, const char* pszPropName, BOOL& bValue)
{
    return pPX->ExchangeProp(pszPropName, VT_BOOL, &bValue);
}
BOOL PX_Bool(CPropExchange* pPX, const char* pszPropName, BOOL& bValue, BOOL bDefault)
{
    return pPX->ExchangeProp(pszPropName, VT_BOOL, &bValue, &bDefault);
}
// OLE_COLOR and LONG are both 32 bits wide; the separate tag makes WithHandlerValue use the right
// type.
BOOL PX_Color(CPropExchange* pPX, const char* pszPropName, OLE_COLOR& clrValue)
{
    return pPX->ExchangeProp(pszPropName, VT_COLOR, &clrValue);
}
BOOL PX_Color(CPropExchange* pPX, const char* pszPropName, OLE_COLOR& clrValue,
              OLE_COLOR clrDefault)
{
    return pPX->ExchangeProp(pszPropName, VT_COLOR, &clrValue, &clrDefault);
}
BOOL PX_String(CPropExchange* pPX, const char* pszPropName, CString& strValue)
{
    return pPX->ExchangeProp(pszPropName, VT_BSTR, &strValue);
}
BOOL PX_String(CPropExchange* pPX, const char* pszPropName, CString& strValue,
               const CString& strDefault)
{
    return pPX->ExchangeProp(pszPropName, VT_BSTR, &strValue, &strDefault);
}
BOOL PX_String(CPropExchange* pPX, const char* pszPropName, CString& strValue,
               const char* lpszDefault)
{
    // CopyDefault reads the default as a CString, so the char pointer is wrapped in one that lives
    // until the exchange returns.
    CString def(lpszDefault);
    return pPX->ExchangeProp(pszPropName, VT_BSTR, &strValue, &def);
}
BOOL PX_Blob(CPropExchange* pPX, const char* pszPropName, std::vector<BYTE>& blob)
{
    return pPX->ExchangeBlobProp(pszPropName, blob);
}
BOOL PX_Font(CPropExchange* pPX, const char* pszPropName, CStockFont& font,
             const CStockFont* pFontDefault)
{
    return pPX->ExchangeFontProp(pszPropName, font, pFontDefault);
}

// ---- Property bag ----------------------------------------------------------------------------

CPropbagPropExchange::CPropbagPropExchange(IPropertyBag* pPropBag, IErrorLog* pErrorLog,
                                           BOOL bLoading, BOOL bSaveAllProperties)
    : m_pPropBag(pPropBag), m_pErrorLog(pErrorLog), m_bSaveAllProperties(bSaveAllProperties)
{
    // Set in the body because m_bLoading belongs to the base class and cannot stand in this
    // initializer list.
    m_bLoading = bLoading;
}

BOOL CPropbagPropExchange::ExchangeProp(const char* pszPropName, VARTYPE vtProp, void* pvProp,
                                        const void* pvDefault)
{
    std::u16string key = platform::ToUtf16(pszPropName, CP_ACP);
    VARIANT v;
    VariantInit(&v);
    if (m_bLoading)
    {
        // The type set before Read tells the bag which type is wanted. A bag may still answer with
        // another, which the next step converts in place.
        v.vt = VariantTypeOf(vtProp);
        HRESULT hr = m_pPropBag->Read(key.c_str(), &v, m_pErrorLog);
        if (SUCCEEDED(hr) && v.vt != VariantTypeOf(vtProp))
            hr = VariantChangeType(&v, &v, 0, VariantTypeOf(vtProp));
        // A missing entry and one that will not convert are treated alike: the default is used,
        // the call returns TRUE and m_bAllOk stays as it was. The stream version is stricter and
        // reports a wrong type.
        if (FAILED(hr))
        {
            VariantClear(&v);
            CopyDefault(vtProp, pvProp, pvDefault);
            return TRUE; // the bag does not have it (in that type): the default stands
        }
        PropValue value;
        value.vt = vtProp;
        switch (v.vt)
        {
        case VT_I2:
            value.lValue = v.iVal;
            break;
        case VT_I4:
            value.lValue = v.lVal;
            break;
        case VT_BOOL:
            // VARIANT_TRUE is -1, so the comparison turns it into 1.
            value.lValue = v.boolVal != VARIANT_FALSE;
            break;
        case VT_BSTR:
            // The length comes from the BSTR and not from a terminator, so embedded null
            // characters survive at this stage. A null BSTR is a valid empty string.
            value.text = v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : u"";
            break;
        default:
            break;
        }
        // The text has already been copied into value; clearing the VARIANT frees the BSTR it came
        // from.
        VariantClear(&v);
        ToHandler(value, vtProp, pvProp);
        return TRUE;
    }
    PropValue value = FromHandler(vtProp, pvProp);
    v.vt = VariantTypeOf(vtProp);
    switch (vtProp)
    {
    case VT_I2:
        v.iVal = static_cast<SHORT>(value.lValue);
        break;
    case VT_BOOL:
        // A BOOL of 1 has to become -1 here, the form of true that VARIANT readers expect.
        v.boolVal = value.lValue ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR:
        v.bstrVal = SysAllocStringLen(value.text.data(), static_cast<UINT>(value.text.size()));
        break;
    // Takes VT_I4 and VT_COLOR, which both travel as VT_I4.
    default:
        v.lVal = value.lValue;
        break;
    }
    HRESULT hr = m_pPropBag->Write(key.c_str(), &v);
    // Write does not take over the VARIANT, so the string allocated above is freed here whether or
    // not the write succeeded.
    VariantClear(&v);
    if (FAILED(hr))
        m_bAllOk = FALSE;
    return SUCCEEDED(hr);
}

BOOL CPropbagPropExchange::ExchangeBlobProp(const char* pszPropName, std::vector<BYTE>& blob,
                                            const std::vector<BYTE>* pDefault)
{
    std::u16string key = platform::ToUtf16(pszPropName, CP_ACP);
    VARIANT v;
    VariantInit(&v);
    if (m_bLoading)
    {
        v.vt = kBlobType;
        HRESULT hr = m_pPropBag->Read(key.c_str(), &v, m_pErrorLog);
        void* data = nullptr;
        // Any failure, a type other than a byte array included, gives the default blob, or an
        // empty one if there is none, and still returns TRUE. SafeArrayAccessData comes last
        // because it locks the array: no path through this block leaves a lock behind.
        if (FAILED(hr) || v.vt != kBlobType || !v.parray ||
            FAILED(SafeArrayAccessData(v.parray, &data)))
        {
            VariantClear(&v);
            blob = pDefault ? *pDefault : std::vector<BYTE>();
            return TRUE;
        }
        const BYTE* bytes = static_cast<const BYTE*>(data);
        // The type test above guarantees one-byte elements, so the element count is also the size
        // in bytes.
        blob.assign(bytes, bytes + v.parray->rgsabound[0].cElements);
        SafeArrayUnaccessData(v.parray);
        VariantClear(&v);
        return TRUE;
    }
    v.vt = kBlobType;
    // An empty blob is written as an array of zero elements, so the entry exists in the bag and
    // loads as empty instead of as the default.
    v.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(blob.size()));
    void* data = nullptr;
    if (!v.parray || FAILED(SafeArrayAccessData(v.parray, &data)))
    {
        VariantClear(&v);
        m_bAllOk = FALSE;
        return FALSE;
    }
    // data() of an empty vector may be null, which memcpy does not allow even for zero bytes.
    if (!blob.empty())
        std::memcpy(data, blob.data(), blob.size());
    // The lock has to go before VariantClear, because a locked array cannot be destroyed.
    SafeArrayUnaccessData(v.parray);
    HRESULT hr = m_pPropBag->Write(key.c_str(), &v);
    VariantClear(&v);
    if (FAILED(hr))
        m_bAllOk = FALSE;
    return SUCCEEDED(hr);
}

BOOL CPropbagPropExchange::ExchangeFontProp(const char* pszPropName, CStockFont& font,
                                            const CStockFont* pDefault)
{
    // The bag receives the font as separate scalar entries, not as a font object.
    return ExchangeFontViaKeys(this, pszPropName, font, pDefault);
}

// ---- Stream ----------------------------------------------------------------------------------

CStreamPropExchange::CStreamPropExchange()
{
    m_bLoading = FALSE;
}

// Takes the map that Parse produced. Lookups go by name, so the order of the PX_ calls need not
// match the order in the stream.
CStreamPropExchange::CStreamPropExchange(std::map<std::string, PropValue> records)
    : m_records(std::move(records))
{
    m_bLoading = TRUE;
}

// Reads an 8-byte head (magic, record count), then for each record the name length in characters,
// the UTF-16 name, a 2-byte type, a 4-byte payload size and the payload. The results gather in a
// local map and move to records only at the end, so a failure part-way leaves the caller with an
// empty map, though the stream position has moved.
HRESULT CStreamPropExchange::Parse(IStream* pStm, std::map<std::string, PropValue>& records)
{
    records.clear();
    if (!pStm)
        return E_POINTER;
    BYTE head[8];
    if (!ReadExact(pStm, head, sizeof(head)))
        return STG_E_READFAULT;
    auto dword = [](const BYTE* p) {
        return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 |
               static_cast<DWORD>(p[2]) << 16 | static_cast<DWORD>(p[3]) << 24;
    };
    // A stream of another format is turned away before any of its other numbers are used.
    if (dword(head) != kStreamMagic)
        return E_FAIL;
    DWORD count = dword(head + 4);
    if (count > kMaxRecords)
        return E_FAIL;
    std::map<std::string, PropValue> parsed;
    for (DWORD r = 0; r < count; ++r)
    {
        BYTE w[2];
        if (!ReadExact(pStm, w, 2))
            return STG_E_READFAULT;
        WORD nameChars = static_cast<WORD>(w[0] | w[1] << 8);
        if (nameChars == 0 || nameChars > kMaxNameChars)
            return E_FAIL;
        std::u16string name(nameChars, u'\0');
        if (!ReadExact(pStm, name.data(), nameChars * 2u))
            return STG_E_READFAULT;
        BYTE typeAndSize[6];
        if (!ReadExact(pStm, typeAndSize, sizeof(typeAndSize)))
            return STG_E_READFAULT;
        VARTYPE vt = static_cast<VARTYPE>(typeAndSize[0] | typeAndSize[1] << 8);
        DWORD size = dword(typeAndSize + 2);
        // Tested before the resize calls below, which allocate as much as the stream asks for.
        if (size > kMaxPayload)
            return E_FAIL;
        PropValue value;
        value.vt = vt;
        switch (vt)
        {
        case VT_I2:
        {
            BYTE b[2];
            // The size is stored even for fixed-size types and must agree with the type; otherwise
            // the next record would be read from the wrong position.
            if (size != 2)
                return E_FAIL;
            if (!ReadExact(pStm, b, 2))
                return STG_E_READFAULT;
            // The cast to SHORT restores the sign: bytes FF FF give -1, not 65535.
            value.lValue = static_cast<SHORT>(b[0] | b[1] << 8);
            break;
        }
        case VT_I4:
        case VT_BOOL:
        case VT_COLOR:
        {
            BYTE b[4];
            if (size != 4)
                return E_FAIL;
            if (!ReadExact(pStm, b, 4))
                return STG_E_READFAULT;
            value.lValue = static_cast<LONG>(dword(b));
            break;
        }
        case VT_BSTR:
            // Text is made of two-byte units, so an odd size cannot be valid.
            if (size % 2 != 0)
                return E_FAIL;
            value.text.resize(size / 2);
            if (size && !ReadExact(pStm, value.text.data(), size))
                return STG_E_READFAULT;
            break;
        case kBlobType:
            value.blob.resize(size);
            if (size && !ReadExact(pStm, value.blob.data(), size))
                return STG_E_READFAULT;
            break;
        // An unknown type fails the whole parse instead of being skipped.
        default:
            return E_FAIL;
        }
        // If a name occurs twice, the later record replaces the earlier one. UTF-8 has to match
        // the conversion in Serialize, or the names would not be found again.
        parsed[platform::FromUtf16(name, CP_UTF8)] = std::move(value);
    }
    records = std::move(parsed);
    return S_OK;
}

// Builds the byte layout that Parse reads, with the records in the order they were exchanged. One
// short named "A" takes 20 bytes: 8 for the head, 2 for the name length, 2 for the name, 2 for the
// type, 4 for the size and 2 for the value.
std::vector<BYTE> CStreamPropExchange::Serialize() const
{
    std::vector<BYTE> out;
    PutDword(out, kStreamMagic);
    PutDword(out, static_cast<DWORD>(m_out.size()));
    for (const auto& [name, value] : m_out)
    {
        std::u16string wide = platform::ToUtf16(name, CP_UTF8);
        PutWord(out, static_cast<WORD>(wide.size()));
        for (char16_t c : wide)
            PutWord(out, c);
        PutWord(out, value.vt);
        switch (value.vt)
        {
        case VT_I2:
            PutDword(out, 2);
            PutWord(out, static_cast<WORD>(value.lValue));
            break;
        case VT_BSTR:
            // The size counts bytes while text.size() counts UTF-16 units, so "AB" is stored with
            // size 4. No terminator is written.
            PutDword(out, static_cast<DWORD>(value.text.size() * 2));
            for (char16_t c : value.text)
                PutWord(out, c);
            break;
        case kBlobType:
            PutDword(out, static_cast<DWORD>(value.blob.size()));
            out.insert(out.end(), value.blob.begin(), value.blob.end());
            break;
        // VT_I4, VT_BOOL and VT_COLOR share the 4-byte form that Parse demands for them.
        default:
            PutDword(out, 4);
            PutDword(out, static_cast<DWORD>(value.lValue));
            break;
        }
    }
    return out;
}

// The gathered records stay in place, so a second call writes the same bytes again. A stream that
// accepts only part of them is reported as a write fault even though Write itself succeeded.
HRESULT CStreamPropExchange::Flush(IStream* pStm) const
{
    if (!pStm)
        return E_POINTER;
    std::vector<BYTE> bytes = Serialize();
    ULONG written = 0;
    HRESULT hr = pStm->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (FAILED(hr))
        return hr;
    return written == bytes.size() ? S_OK : STG_E_WRITEFAULT;
}

BOOL CStreamPropExchange::ExchangeProp(const char* pszPropName, VARTYPE vtProp, void* pvProp,
                                       const void* pvDefault)
{
    if (!m_bLoading)
    {
        // Saving only appends to m_out and touches no stream, so it returns TRUE at once; write
        // errors appear in Flush.
        m_out.emplace_back(pszPropName, FromHandler(vtProp, pvProp));
        return TRUE;
    }
    auto it = m_records.find(pszPropName);
    PropValue value;
    // A missing record is normal, for instance in data saved before the property existed, so the
    // default is used and this is not an error.
    if (it == m_records.end())
    {
        CopyDefault(vtProp, pvProp, pvDefault);
        return TRUE;
    }
    // A record that exists but does not fit the type also gives the default, but here the call
    // returns FALSE and clears m_bAllOk, so the caller can tell damaged data from absent data.
    if (!Coerce(it->second, vtProp, value))
    {
        CopyDefault(vtProp, pvProp, pvDefault);
        m_bAllOk = FALSE;
        return FALSE;
    }
    ToHandler(value, vtProp, pvProp);
    return TRUE;
}

BOOL CStreamPropExchange::ExchangeBlobProp(const char* pszPropName, std::vector<BYTE>& blob,
                                           const std::vector<BYTE>* pDefault)
{
    if (!m_bLoading)
    {
        PropValue v;
        v.vt = kBlobType;
        v.blob = blob;
        m_out.emplace_back(pszPropName, std::move(v));
        return TRUE;
    }
    auto it = m_records.find(pszPropName);
    if (it == m_records.end() || it->second.vt != kBlobType)
    {
        blob = pDefault ? *pDefault : std::vector<BYTE>();
        // TRUE if there was no record, FALSE if there was one of another type; the blob receives
        // the default or becomes empty in both cases.
        return it == m_records.end();
    }
    // Copied rather than moved, so the same record can be read again.
    blob = it->second.blob;
    return TRUE;
}

BOOL CStreamPropExchange::ExchangeFontProp(const char* pszPropName, CStockFont& font,
                                           const CStockFont* pDefault)
{
    return ExchangeFontViaKeys(this, pszPropName, font, pDefault);
}

// ---- Defaults --------------------------------------------------------------------------------

CResetPropExchange::CResetPropExchange()
{
    // Resetting counts as loading, so the variables are written and a handler that tests IsLoading
    // takes its loading path. ExchangeVersion then yields the default version.
    m_bLoading = TRUE;
}

BOOL CResetPropExchange::ExchangeProp(const char*, VARTYPE vtProp, void* pvProp,
                                      const void* pvDefault)
{
    // A property exchanged without a default is not reset: it keeps its current value.
    CopyDefault(vtProp, pvProp, pvDefault);
    return TRUE;
}

BOOL CResetPropExchange::ExchangeBlobProp(const char*, std::vector<BYTE>& blob,
                                          const std::vector<BYTE>* pDefault)
{
    // Unlike a scalar, a blob without a default is emptied.
    blob = pDefault ? *pDefault : std::vector<BYTE>();
    return TRUE;
}

BOOL CResetPropExchange::ExchangeFontProp(const char* pszPropName, CStockFont& font,
                                          const CStockFont* pDefault)
{
    // Each sub-key comes back as its default, so a null pDefault resets the font to a
    // default-constructed CStockFont.
    return ExchangeFontViaKeys(this, pszPropName, font, pDefault);
}
