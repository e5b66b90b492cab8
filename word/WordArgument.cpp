// The standard argument values of the Word operations.
#include "word/WordArgument.h"

#include "platform/mfc/DispatchArgs.h"

WordArgument::WordArgument(const WordArgument& other)
{
    // VariantCopy clears its destination before copying, so the raw VARIANT must be VT_EMPTY by
    // then; otherwise leftover bytes could be freed as a string.
    VariantInit(this);
    // A BSTR is duplicated here, not shared, so each object's destructor frees its own string.
    VariantCopy(this, &other);
}

WordArgument& WordArgument::operator=(const WordArgument& other)
{
    if (this != &other)
        VariantCopy(this, &other); // clears what this held first
    return *this;
}

WordArgument WordArgument::True()
{
    return Short(1);
}

WordArgument WordArgument::False()
{
    return Short(0);
}

WordArgument WordArgument::Short(SHORT value)
{
    WordArgument a;
    a.vt = VT_I2;
    a.iVal = value;
    return a;
}

WordArgument WordArgument::Long(LONG value)
{
    WordArgument a;
    a.vt = VT_I4;
    a.lVal = value;
    return a;
}

WordArgument WordArgument::Missing()
{
    WordArgument a;
    a.vt = VT_ERROR;
    a.scode = DISP_E_PARAMNOTFOUND;
    return a;
}

WordArgument WordArgument::Text(const char* text)
{
    WordArgument a;
    a.vt = VT_BSTR;
    // The new BSTR belongs to the argument and is freed by its destructor.
    a.bstrVal = AfxBstrFromText(text ? text : "");
    return a;
}
