// MemoryPropertyBag: a property bag in memory.
#include "platform/container/MemoryPropertyBag.h"

#include <algorithm>
#include <cstring>

// Keeps property values under case-folded names and serves them both through IPropertyBag and
// through direct accessors. Fold lowers only A to Z, so "Caption" and "CAPTION" share one entry
// while letters outside that range must match exactly. Write stores through Set, which keeps the
// value map and the list of key spellings in step; Remove has to edit both as well.
std::u16string MemoryPropertyBag::Fold(const std::u16string& key)
{
    std::u16string folded = key;
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}

HRESULT STDMETHODCALLTYPE MemoryPropertyBag::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyBag))
    {
        *ppv = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE MemoryPropertyBag::Release()
{
    // The creator's reference is never given up through Release: the bag lives as its owner
    // decides (typically on the stack).
    return m_ref > 1 ? --m_ref : 1;
}

HRESULT STDMETHODCALLTYPE MemoryPropertyBag::Read(LPCOLESTR pszPropName, VARIANT* pVar,
                                                  IErrorLog* pErrorLog)
{
    if (!pszPropName || !pVar)
        return E_POINTER;
    auto it = m_values.find(Fold(pszPropName));
    if (it == m_values.end())
        return E_INVALIDARG;
    // The requested type has to be saved first, because VariantInit resets vt to VT_EMPTY and the
    // read would then return the stored type. VariantInit frees nothing, so the caller must not
    // pass a variant that still owns a value.
    VARTYPE wanted = pVar->vt;
    VariantInit(pVar);
    HRESULT hr = (wanted == VT_EMPTY || wanted == it->second.vt)
                     ? VariantCopy(pVar, &it->second)
                     : VariantChangeType(pVar, &it->second, 0, wanted);
    if (FAILED(hr) && pErrorLog)
    {
        EXCEPINFO info;
        std::memset(&info, 0, sizeof(info));
        info.scode = hr;
        pErrorLog->AddError(pszPropName, &info);
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE MemoryPropertyBag::Write(LPCOLESTR pszPropName, VARIANT* pVar)
{
    if (!pszPropName || !pVar)
        return E_POINTER;
    Set(pszPropName, OleVariant(*pVar));
    return S_OK;
}

std::vector<std::u16string> MemoryPropertyBag::Keys() const
{
    return m_order;
}

bool MemoryPropertyBag::Has(const std::u16string& key) const
{
    return m_values.count(Fold(key)) > 0;
}

OleVariant MemoryPropertyBag::Value(const std::u16string& key) const
{
    auto it = m_values.find(Fold(key));
    return it == m_values.end() ? OleVariant() : it->second;
}

void MemoryPropertyBag::Set(const std::u16string& key, const OleVariant& value)
{
    std::u16string folded = Fold(key);
    // Only a new key joins the order list: setting "Width" and then "WIDTH" replaces the value,
    // while Keys() still gives "Width" in its first position.
    if (!m_values.count(folded))
        m_order.push_back(key);
    m_values[folded] = value;
}

void MemoryPropertyBag::Remove(const std::u16string& key)
{
    std::u16string folded = Fold(key);
    m_values.erase(folded);
    // m_order holds the spellings as first written, so each is folded for the comparison. A key
    // set again after removal goes to the end.
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(),
                                 [&](const std::u16string& k) { return Fold(k) == folded; }),
                  m_order.end());
}
