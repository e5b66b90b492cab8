// Finding text in the rich edit engine's document with the EM_FINDTEXT(EX) rules: case,
// whole words, direction and range (see richedit.h for the direction chosen without FR_DOWN).
#pragma once

#include "platform/win/wintypes.h"

#include <string_view>

namespace richedit
{
struct FindResult
{
    LONG start = -1; // -1: not found
    LONG end = -1;
};

// Searches text for what inside the range cpMin..cpMax (cpMax -1: the end of the text) with
// FR_MATCHCASE, FR_WHOLEWORD and FR_DOWN flags. An empty what is never found.
WINAPI_EXPORT FindResult FindText(std::u16string_view text, LONG cpMin, LONG cpMax, std::u16string_view what,
                    DWORD flags);

// Characters that make up words for FR_WHOLEWORD and word selection.
bool IsWordChar(char16_t ch);
// Case folding used by a find without FR_MATCHCASE.
char16_t FoldCase(char16_t ch);
} // namespace richedit
