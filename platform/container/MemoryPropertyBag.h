// MemoryPropertyBag: an IPropertyBag kept in memory (keys case-insensitive, values as written),
// the container's form of a control's saved properties.
#pragma once

#include "platform/container/OleVariant.h"
#include "platform/com/OleControlInterfaces.h"

#include <map>
#include <string>
#include <vector>

class WINAPI_EXPORT MemoryPropertyBag : public IPropertyBag
{
public:
    MemoryPropertyBag() = default;
    virtual ~MemoryPropertyBag() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_ref; }
    ULONG STDMETHODCALLTYPE Release() override;

    // Read gives the value in the type the caller set in pVar->vt (VT_EMPTY: as stored);
    // E_INVALIDARG when the key is missing, DISP_E_TYPEMISMATCH when it does not convert (and
    // the error log, when given, hears of it).
    HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT* pVar,
                                   IErrorLog* pErrorLog) override;
    HRESULT STDMETHODCALLTYPE Write(LPCOLESTR pszPropName, VARIANT* pVar) override;

    // Keys in the order first written, and their values (UTF-16 keys).
    std::vector<std::u16string> Keys() const;
    bool Has(const std::u16string& key) const;
    OleVariant Value(const std::u16string& key) const;
    void Set(const std::u16string& key, const OleVariant& value);
    void Remove(const std::u16string& key);

private:
    static std::u16string Fold(const std::u16string& key);

    ULONG m_ref = 1; // a bag starts held by its creator (usually a stack object)
    std::vector<std::u16string> m_order;
    std::map<std::u16string, OleVariant> m_values; // by folded key
};
