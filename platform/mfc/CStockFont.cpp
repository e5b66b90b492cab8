// The stock Font object and its dispatch interface.
#include "platform/mfc/CStockFont.h"

#include "platform/ole/StandardFont.h"

#include <cmath>

// Keeps a font description and offers it to automation clients as an IFontDisp. XFontDisp passes
// name lookups and calls to shared dispatch helpers, driven by the table from ClassDispatchMap,
// which ties each dispatch ID to a field or to a getter and setter. The table, SetBold, SetWeight
// and SetFromDispatch report changes through OnChanged, which calls the owner's callback.
// CopyFrom, SetSizePoints and direct writes to the fields do not, so their callers call OnChanged
// themselves if the owner must know.
CStockFont::CStockFont() : m_strName("MS Sans Serif")
{
    // The size counts 1/10000 points, so 8 points are 80000.
    m_cySize.int64 = 8 * 10000;
}

void CStockFont::SetChangeNotify(void (*notify)(void*), void* context)
{
    // There is one callback: a later call replaces it and null turns it off. The context is handed
    // back as given and must stay valid as long as it is set.
    m_notify = notify;
    m_notifyContext = context;
}

void CStockFont::SetSizePoints(double points)
{
    // Rounds to the nearest unit, as a product may land just below a whole number; 8.25 points
    // become 82500.
    m_cySize.int64 = static_cast<LONGLONG>(std::llround(points * 10000.0));
}

void CStockFont::SetBold(BOOL bold)
{
    // Overwrites the exact weight: a font of weight 900 set to bold ends up at 700. GetBold counts
    // 600 and above as bold.
    m_sWeight = bold ? 700 : 400;
    OnChanged();
}

void CStockFont::SetWeight(short weight)
{
    m_sWeight = weight;
    OnChanged();
}

void CStockFont::OnChanged()
{
    if (m_notify)
        m_notify(m_notifyContext);
}

// Copies the font's properties only; the callback and its context stay this object's own.
void CStockFont::CopyFrom(const CStockFont& other)
{
    m_strName = other.m_strName;
    m_cySize = other.m_cySize;
    m_bItalic = other.m_bItalic;
    m_bUnderline = other.m_bUnderline;
    m_bStrikethrough = other.m_bStrikethrough;
    m_sWeight = other.m_sWeight;
    m_sCharset = other.m_sCharset;
}

bool CStockFont::IsEqual(const CStockFont& other) const
{
    return m_strName == other.m_strName && m_cySize.int64 == other.m_cySize.int64 &&
           m_bItalic == other.m_bItalic && m_bUnderline == other.m_bUnderline &&
           m_bStrikethrough == other.m_bStrikethrough && m_sWeight == other.m_sWeight &&
           m_sCharset == other.m_sCharset;
}

HRESULT CStockFont::SetFromDispatch(IDispatch* font)
{
    if (!font)
        return E_POINTER;
    // Values are gathered in a temporary, so a failure on the name leaves this font as it was, and
    // the owner hears of one change, not of each property.
    CStockFont taken;
    auto get = [&](DISPID id, VARTYPE vt, VARIANT& out) {
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        // Initialised before the call, so that the VariantClear after a failed get has a valid
        // VARIANT to work on.
        VariantInit(&out);
        HRESULT hr = font->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &out, nullptr,
                                  nullptr);
        // A source may answer in another type, such as a size as VT_R8 where VT_CY is wanted; it
        // is converted in place.
        if (SUCCEEDED(hr) && out.vt != vt)
            hr = VariantChangeType(&out, &out, 0, vt);
        return hr;
    };
    VARIANT v;
    // The name is the one property that must be readable. If another fails, the temporary's
    // default is taken (8 points, weight 400, no styles), not this font's former value.
    HRESULT hr = get(DISPID_FONT_NAME, VT_BSTR, v);
    if (FAILED(hr))
        return hr;
    // Copied before VariantClear frees the BSTR; a null BSTR counts as an empty name.
    taken.m_strName = CString(static_cast<LPCWSTR>(v.bstrVal ? v.bstrVal : u""));
    VariantClear(&v);
    if (SUCCEEDED(get(DISPID_FONT_SIZE, VT_CY, v)))
        taken.m_cySize = v.cyVal;
    VariantClear(&v);
    const struct
    {
        DISPID id;
        BOOL* target;
    } flags[] = {{DISPID_FONT_ITAL, &taken.m_bItalic},
                 {DISPID_FONT_UNDER, &taken.m_bUnderline},
                 {DISPID_FONT_STRIKE, &taken.m_bStrikethrough}};
    for (const auto& f : flags)
    {
        // VARIANT_TRUE is -1, so the comparison turns it into the 1 of a BOOL. IsEqual compares
        // the stored numbers and needs them alike.
        if (SUCCEEDED(get(f.id, VT_BOOL, v)))
            *f.target = v.boolVal != VARIANT_FALSE;
        VariantClear(&v);
    }
    // Bold is not read, since it follows from the weight.
    if (SUCCEEDED(get(DISPID_FONT_WEIGHT, VT_I2, v)))
        taken.m_sWeight = v.iVal;
    VariantClear(&v);
    if (SUCCEEDED(get(DISPID_FONT_CHARSET, VT_I2, v)))
        taken.m_sCharset = v.iVal;
    VariantClear(&v);
    CopyFrom(taken);
    OnChanged();
    return S_OK;
}

void* CStockFont::GetInterface(REFIID iid)
{
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IFontDisp))
        return static_cast<IFontDisp*>(&m_xFontDisp);
    return nullptr;
}

const DispatchTable* CStockFont::ClassDispatchMap()
{
    using F = CStockFont;
    // Built on the first call and shared by all fonts, so the rows hold member pointers and not
    // addresses within one object.
    static const DispMember rows[] = {
        DispNotify<&F::m_strName, &F::OnChanged>(DISPID_FONT_NAME, "Name", VT_BSTR),
        DispNotify<&F::m_cySize, &F::OnChanged>(DISPID_FONT_SIZE, "Size", VT_CY),
        DispGetPut<&F::GetBold, &F::SetBold>(DISPID_FONT_BOLD, "Bold", VT_BOOL),
        DispNotify<&F::m_bItalic, &F::OnChanged>(DISPID_FONT_ITAL, "Italic", VT_BOOL),
        DispNotify<&F::m_bUnderline, &F::OnChanged>(DISPID_FONT_UNDER, "Underline", VT_BOOL),
        DispNotify<&F::m_bStrikethrough, &F::OnChanged>(DISPID_FONT_STRIKE, "Strikethrough",
                                                        VT_BOOL),
        DispGetPut<&F::GetWeight, &F::SetWeight>(DISPID_FONT_WEIGHT, "Weight", VT_I2),
        DispNotify<&F::m_sCharset, &F::OnChanged>(DISPID_FONT_CHARSET, "Charset", VT_I2),
    };
    static const DispatchTable table{rows};
    return &table;
}

HRESULT STDMETHODCALLTYPE CStockFont::XFontDisp::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0; // the font's members are described by the standard OLE library
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CStockFont::XFontDisp::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT STDMETHODCALLTYPE CStockFont::XFontDisp::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames,
                                                               UINT cNames, LCID,
                                                               DISPID* rgDispId)
{
    // The riid argument is reserved in IDispatch and has to be IID_NULL.
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    return AfxDispatchGetIDsOfNames(*ClassDispatchMap(), rgszNames, cNames, rgDispId);
}

HRESULT STDMETHODCALLTYPE CStockFont::XFontDisp::Invoke(DISPID dispIdMember, REFIID riid, LCID,
                                                        WORD wFlags, DISPPARAMS* pDispParams,
                                                        VARIANT* pVarResult,
                                                        EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    // The owner is passed because the table's members belong to CStockFont, not to this nested
    // object.
    return AfxDispatchInvoke(m_pOwner, *ClassDispatchMap(), dispIdMember, wFlags, pDispParams,
                             pVarResult, pExcepInfo, puArgErr);
}

extern "C" HRESULT STDAPICALLTYPE OleCreateFontIndirect(LPFONTDESC lpFontDesc, REFIID riid,
                                                        LPVOID* lplpvObj)
{
    if (!lplpvObj)
        return E_POINTER;
    *lplpvObj = nullptr;
    if (!lpFontDesc)
        return E_POINTER;
    auto* font = new CStockFont;
    // A null name keeps the constructor's "MS Sans Serif".
    if (lpFontDesc->lpstrName)
        font->m_strName = CString(static_cast<LPCWSTR>(lpFontDesc->lpstrName));
    font->m_cySize = lpFontDesc->cySize;
    font->m_sWeight = lpFontDesc->sWeight;
    font->m_sCharset = lpFontDesc->sCharset;
    font->m_bItalic = lpFontDesc->fItalic;
    font->m_bUnderline = lpFontDesc->fUnderline;
    font->m_bStrikethrough = lpFontDesc->fStrikethrough;
    // The query gives the caller a reference of its own, and the release then drops the creator's.
    // If riid is not supported, that was the last one and the font goes away.
    HRESULT hr = font->ExternalQueryInterface(riid, lplpvObj);
    font->ExternalRelease();
    return hr;
}
