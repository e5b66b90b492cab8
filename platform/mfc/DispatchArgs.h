// Conversions between VARIANTs and the C++ types of automation handlers' parameters and results.
#pragma once

#include "platform/com/ole2.h"

#include <concepts>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

// Code-page text (the ANSI code page) <-> BSTR, as the dispatch interface converts strings.
WINAPI_EXPORT std::string AfxTextFromBstr(const OLECHAR* bstr);
WINAPI_EXPORT BSTR AfxBstrFromText(const char* text);
class CString;
// The same conversion into `text`, whose buffer is reused: a long document set over the one
// before is converted where that one lay, its ASCII copied straight in.
WINAPI_EXPORT void AfxTextFromBstr(const OLECHAR* bstr, CString& text);

// An argument as the handler receives it. The VARIANT has already been coerced to the declared
// type; the holder keeps converted text alive for the duration of the call.
template <typename T> class ArgFromVariant
{
public:
    explicit ArgFromVariant(VARIANT& v) : m_value(Convert(v)) {}
    T Get() const { return m_value; }

private:
    static T Convert(const VARIANT& v)
    {
        if constexpr (std::is_same_v<T, bool>)
            return v.vt == VT_BOOL ? v.boolVal != VARIANT_FALSE : v.lVal != 0;
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        {
            switch (v.vt)
            {
            case VT_BOOL:
                return static_cast<T>(v.boolVal != VARIANT_FALSE ? 1 : 0); // BOOL TRUE is 1
            case VT_I2:
                return static_cast<T>(v.iVal);
            case VT_UI2:
                return static_cast<T>(v.uiVal);
            case VT_I1:
                return static_cast<T>(v.cVal);
            case VT_UI1:
                return static_cast<T>(v.bVal);
            case VT_UI4:
            case VT_UINT:
                return static_cast<T>(v.ulVal);
            case VT_I4:
            case VT_INT:
            case VT_ERROR:
                return static_cast<T>(v.lVal);
            default:
                return T{};
            }
        }
        else if constexpr (std::is_same_v<T, float>)
            return v.vt == VT_R4 ? v.fltVal : static_cast<float>(v.dblVal);
        else if constexpr (std::is_same_v<T, double>)
            return v.vt == VT_R8 ? v.dblVal : static_cast<double>(v.fltVal);
        else if constexpr (std::is_same_v<T, CY>)
            return v.vt == VT_CY ? v.cyVal : CY{};
        else if constexpr (std::is_same_v<T, IDispatch*>)
            return v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
        else if constexpr (std::is_same_v<T, IUnknown*>)
            return (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) ? v.punkVal : nullptr;
        else if constexpr (std::is_pointer_v<T> &&
                           std::is_base_of_v<IDispatch, std::remove_pointer_t<T>>)
            // A dispatch interface without methods of its own (IFontDisp): used as IDispatch.
            return v.vt == VT_DISPATCH ? reinterpret_cast<T>(v.pdispVal) : nullptr;
        else if constexpr (std::is_constructible_v<T, const OLECHAR*>)
            return T(v.vt == VT_BSTR && v.bstrVal ? static_cast<const OLECHAR*>(v.bstrVal) : u"");
        else
            static_assert(sizeof(T) == 0, "no VARIANT conversion for this handler type");
    }

    T m_value;
};

// Code-page text parameters (LPCTSTR, the class library's form for VT_BSTR).
template <> class ArgFromVariant<const char*>
{
public:
    explicit ArgFromVariant(VARIANT& v)
        : m_text(v.vt == VT_BSTR ? AfxTextFromBstr(v.bstrVal) : std::string())
    {
    }
    const char* Get() const { return m_text.c_str(); }

private:
    std::string m_text;
};

template <> class ArgFromVariant<BSTR>
{
public:
    explicit ArgFromVariant(VARIANT& v) : m_value(v.vt == VT_BSTR ? v.bstrVal : nullptr) {}
    BSTR Get() const { return m_value; }

private:
    BSTR m_value;
};

template <> class ArgFromVariant<VARIANT>
{
public:
    explicit ArgFromVariant(VARIANT& v) : m_ref(v) {}
    const VARIANT& Get() const { return m_ref; }

private:
    VARIANT& m_ref;
};

template <> class ArgFromVariant<VARIANT*>
{
public:
    explicit ArgFromVariant(VARIANT& v) : m_ref(&v) {}
    VARIANT* Get() const { return m_ref; }

private:
    VARIANT* m_ref;
};

// A handler's result into the result VARIANT (VT_EMPTY on entry). Integers go in as their own
// width; the dispatcher then coerces the VARIANT to the member's declared type, which is how a
// BOOL (32-bit) becomes VT_BOOL and an OLE_COLOR stays VT_I4.
template <typename T> void ResultToVariant(T&& value, VARIANT* out)
{
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>)
    {
        out->vt = VT_BOOL;
        out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    }
    else if constexpr (std::is_same_v<D, int16_t>)
    {
        out->vt = VT_I2;
        out->iVal = value;
    }
    else if constexpr (std::is_same_v<D, uint16_t>)
    {
        out->vt = VT_UI2;
        out->uiVal = value;
    }
    else if constexpr (std::is_same_v<D, int32_t>)
    {
        out->vt = VT_I4;
        out->lVal = value;
    }
    else if constexpr (std::is_same_v<D, uint32_t>)
    {
        // OLE_COLOR and DWORD travel as VT_I4, as the class library passes them.
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(value);
    }
    else if constexpr (std::is_same_v<D, uint8_t>)
    {
        out->vt = VT_UI1;
        out->bVal = value;
    }
    else if constexpr (std::is_same_v<D, float>)
    {
        out->vt = VT_R4;
        out->fltVal = value;
    }
    else if constexpr (std::is_same_v<D, double>)
    {
        out->vt = VT_R8;
        out->dblVal = value;
    }
    else if constexpr (std::is_same_v<D, CY>)
    {
        out->vt = VT_CY;
        out->cyVal = value;
    }
    else if constexpr (std::is_same_v<D, BSTR>)
    {
        // The handler allocated it; the caller of Invoke owns it now.
        out->vt = VT_BSTR;
        out->bstrVal = value;
    }
    else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>)
    {
        out->vt = VT_BSTR;
        out->bstrVal = AfxBstrFromText(value ? value : "");
    }
    else if constexpr (std::is_same_v<D, std::string>)
    {
        out->vt = VT_BSTR;
        out->bstrVal = AfxBstrFromText(value.c_str());
    }
    else if constexpr (std::is_same_v<D, IDispatch*>)
    {
        // By the class library's rule the handler returns an AddRef'd pointer.
        out->vt = VT_DISPATCH;
        out->pdispVal = value;
    }
    else if constexpr (std::is_pointer_v<D> &&
                       std::is_base_of_v<IDispatch, std::remove_pointer_t<D>>)
    {
        out->vt = VT_DISPATCH;
        out->pdispVal = value;
    }
    else if constexpr (std::is_same_v<D, IUnknown*>)
    {
        out->vt = VT_UNKNOWN;
        out->punkVal = value;
    }
    else if constexpr (std::is_same_v<D, VARIANT>)
    {
        if constexpr (std::is_lvalue_reference_v<T>)
            VariantCopy(out, const_cast<VARIANT*>(&value)); // a member keeps its own value
        else
            *out = value; // a returned VARIANT is handed over as it is
    }
    else if constexpr (requires(const D& d) { d.AllocSysString(); })
    {
        // CString: copied, the member keeps its own value.
        out->vt = VT_BSTR;
        out->bstrVal = value.AllocSysString();
    }
    else
        static_assert(sizeof(D) == 0, "no VARIANT conversion for this handler result");
}
