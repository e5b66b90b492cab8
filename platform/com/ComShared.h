// Helpers shared by the COM layer's files: GUID text, hex digits, OLECHAR <-> code-page text,
// thread state.
#pragma once

#include "platform/com/guiddef.h"

#include <string>
#include <string_view>

namespace platform
{
// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" exactly; false on anything else.
bool GuidFromString(const OLECHAR* text, GUID& guid);
bool GuidFromText(std::string_view text, GUID& guid);
// The "{...}" form as code-page (ASCII) text, as the registry keeps it.
std::string GuidToText(REFGUID guid);

// The value of one hexadecimal digit in either case; -1 for anything else.
constexpr int HexDigitValue(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return -1;
}

// OLECHAR strings to and from the ANSI code page.
std::string NarrowFromOle(const OLECHAR* text);
std::u16string OleFromNarrow(std::string_view text);

// Has the calling thread initialised COM (and not uninitialised it since)?
bool ComInitializedOnThread();
} // namespace platform
