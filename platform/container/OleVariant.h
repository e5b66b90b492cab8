// OleVariant: a VARIANT that owns its value (cleared on destruction), for code that calls
// automation members by name.
#pragma once

#include "platform/com/ole2.h"

#include <string>

class WINAPI_EXPORT OleVariant : public VARIANT
{
public:
    OleVariant() { VariantInit(this); }
    OleVariant(const OleVariant& other);
    OleVariant(const VARIANT& other);
    OleVariant& operator=(const OleVariant& other);
    ~OleVariant() { VariantClear(this); }

    // Typed constructors, with the automation types they make.
    static OleVariant I2(SHORT value);
    static OleVariant I4(LONG value);
    static OleVariant Bool(bool value);
    static OleVariant R8(double value);
    static OleVariant Text(const char16_t* text);    // VT_BSTR from UTF-16
    static OleVariant AnsiText(const char* text);    // VT_BSTR from code-page text
    static OleVariant Dispatch(IDispatch* pDisp);    // VT_DISPATCH, with its own reference
    static OleVariant Missing();                     // VT_ERROR DISP_E_PARAMNOTFOUND

    // The value as UTF-16 / code-page text (after coercion to VT_BSTR; empty when impossible).
    std::u16string AsText() const;
    std::string AsAnsiText() const;
    LONG AsLong() const;   // coercion to VT_I4; 0 when impossible
    bool AsBool() const;   // coercion to VT_BOOL; false when impossible

    void Clear() { VariantClear(this); }
};
