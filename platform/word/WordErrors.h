// The errors the Word substitute raises as Word raises them: a dispatch exception whose
// EXCEPINFO carries Word's error number (scode 0x800A0000 | number, source "Microsoft Word")
// and its English description, or a plain COM status.
#pragma once

#include "platform/com/ole2.h"

#include <string>

namespace platform::word
{
// Word's error numbers for what the substitute meets.
constexpr long kFileNotFound = 5174;       // Documents.Open of a file that does not exist
constexpr long kPathNotValid = 5273;       // a folder that does not exist
constexpr long kFileInUse = 5356;          // saving over a file another opener holds
constexpr long kFileCorrupted = 5792;      // not a document: empty, binary, unreadable
constexpr long kCommandFailed = 4198;      // a write or read the system refused
constexpr long kNoDocumentOpen = 4248;     // Application.Selection without a document
constexpr long kObjectDeleted = 5825;      // a closed document or its selection

// Word's description for one of the numbers above ("Command failed" for others).
WINAPI_EXPORT std::string WordErrorDescription(long number);

// Thrown inside a member to raise Word's error.
struct WordError
{
    long number;
    std::string description;
};
[[noreturn]] void ThrowWordError(long number, const std::string& path = {});

// Thrown inside a member to fail with a COM status; `argument` is the position (in the
// member's order) of the argument at fault, for DISP_E_TYPEMISMATCH and DISP_E_PARAMNOTFOUND.
struct ComFailure
{
    HRESULT status;
    UINT argument = 0;
};

// The status a Word error number travels under in EXCEPINFO.scode.
constexpr HRESULT WordErrorStatus(long number)
{
    return static_cast<HRESULT>(0x800A0000u | (static_cast<unsigned long>(number) & 0xFFFFu));
}
} // namespace platform::word
