// OleVariant: owned VARIANT values and their conversions.
#include "platform/container/OleVariant.h"

#include "platform/win/codepage.h"

// Builds, copies and converts VARIANT values that own what they hold. Each factory starts from an
// empty variant, sets vt and the matching union member, and returns it by value, so the receiver's
// destructor frees any string or interface reference. The As functions coerce into a separate
// VARIANT and leave the object itself unchanged.
OleVariant::OleVariant(const OleVariant& other)
{
    VariantInit(this);
    VariantCopy(this, &other);
}

OleVariant::OleVariant(const VARIANT& other)
{
    // VariantCopy clears its target first, so the target must already be a valid variant;
    // uninitialised memory could be taken for something to free.
    VariantInit(this);
    VariantCopy(this, &other);
}

OleVariant& OleVariant::operator=(const OleVariant& other)
{
    if (this != &other)
    {
        VariantClear(this);
        VariantCopy(this, &other);
    }
    return *this;
}

OleVariant OleVariant::I2(SHORT value)
{
    OleVariant v;
    v.vt = VT_I2;
    v.iVal = value;
    return v;
}

OleVariant OleVariant::I4(LONG value)
{
    OleVariant v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

OleVariant OleVariant::Bool(bool value)
{
    OleVariant v;
    v.vt = VT_BOOL;
    // Automation's true is -1, not 1, so the bool cannot be stored as it is.
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

OleVariant OleVariant::R8(double value)
{
    OleVariant v;
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

OleVariant OleVariant::Text(const char16_t* text)
{
    OleVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text ? text : u"");
    return v;
}

OleVariant OleVariant::AnsiText(const char* text)
{
    std::u16string wide = platform::ToUtf16(text ? text : "", CP_ACP);
    OleVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return v;
}

OleVariant OleVariant::Dispatch(IDispatch* pDisp)
{
    OleVariant v;
    v.vt = VT_DISPATCH;
    v.pdispVal = pDisp;
    // The destructor releases the pointer, so the variant takes its own reference and the caller
    // keeps the one it had.
    if (pDisp)
        pDisp->AddRef();
    return v;
}

OleVariant OleVariant::Missing()
{
    OleVariant v;
    v.vt = VT_ERROR;
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

std::u16string OleVariant::AsText() const
{
    VARIANT t;
    VariantInit(&t);
    if (FAILED(VariantChangeType(&t, this, 0, VT_BSTR)))
        return std::u16string();
    // SysStringLen keeps characters after an embedded null, and a null BSTR counts as empty.
    std::u16string text = t.bstrVal ? std::u16string(t.bstrVal, SysStringLen(t.bstrVal)) : u"";
    VariantClear(&t);
    return text;
}

std::string OleVariant::AsAnsiText() const
{
    return platform::FromUtf16(AsText(), CP_ACP);
}

LONG OleVariant::AsLong() const
{
    VARIANT t;
    VariantInit(&t);
    if (FAILED(VariantChangeType(&t, this, 0, VT_I4)))
        return 0;
    // A VT_I4 holds nothing to free, so t needs no VariantClear.
    return t.lVal;
}

bool OleVariant::AsBool() const
{
    VARIANT t;
    VariantInit(&t);
    if (FAILED(VariantChangeType(&t, this, 0, VT_BOOL)))
        return false;
    return t.boolVal != VARIANT_FALSE;
}
