// The argument values the Word operations are called with: true and false as 16-bit
// integers 1 and 0, a missing argument as VT_ERROR DISP_E_PARAMNOTFOUND, texts as BSTRs and
// the one 32-bit integer (PrintOut's Copies). A WordArgument owns its value; pass its address.
#pragma once

#include "platform/com/ole2.h"

class WordArgument : public VARIANT
{
public:
    WordArgument() { VariantInit(this); }
    WordArgument(const WordArgument& other);
    WordArgument& operator=(const WordArgument& other);
    ~WordArgument() { VariantClear(this); }

    static WordArgument True();                // VT_I2 1
    static WordArgument False();               // VT_I2 0
    static WordArgument Short(SHORT value);    // VT_I2, for Word's enumeration values
    static WordArgument Long(LONG value);      // VT_I4
    static WordArgument Missing();             // VT_ERROR DISP_E_PARAMNOTFOUND
    static WordArgument Text(const char* text); // VT_BSTR from code-page text ("" when null)
};

// Word's enumeration values the operations pass.
constexpr SHORT wdDoNotSaveChanges = 0;
constexpr SHORT wdOriginalDocumentFormat = 1;
constexpr SHORT wdFindStop = 0;
constexpr SHORT wdReplaceOne = 1;
