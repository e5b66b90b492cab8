// Control-word scanning shared by the RTF reader's main loop and its group skipper.
#pragma once

#include "platform/win/wintypes.h"

#include <climits>
#include <cstdint>
#include <string_view>

namespace richedit
{
struct RtfToken
{
    std::string_view name;
    bool hasParam = false;
    int param = 0;
    // The letters of a name of up to 8 letters packed in a word, the first in the highest
    // used byte (0 for longer names), so a word is compared or hashed without its bytes.
    std::uint64_t packed = 0;
};

inline bool IsRtfLetter(BYTE c)
{
    return static_cast<unsigned>((c | 0x20) - 'a') < 26u;
}

inline bool IsRtfDigit(BYTE c)
{
    return static_cast<unsigned>(c - '0') < 10u;
}

// The value of a hex digit of \'hh or of picture data; -1 for any other byte.
inline int RtfHexValue(BYTE c)
{
    if (IsRtfDigit(c))
        return c - '0';
    const unsigned letter = static_cast<unsigned>((c | 0x20) - 'a');
    return letter < 6u ? static_cast<int>(letter) + 10 : -1;
}

// Reads a control word whose first letter is at p: its letters, an optional signed parameter
// (clamped to the int range, however many digits follow) and the space that may end it.
inline RtfToken ReadRtfWord(const BYTE*& p, const BYTE* end)
{
    RtfToken token;
    const BYTE* start = p;
    std::uint64_t packed = 0;
    while (p < end && IsRtfLetter(*p))
        packed = packed << 8 | *p++;
    const size_t length = static_cast<size_t>(p - start);
    token.name = std::string_view(reinterpret_cast<const char*>(start), length);
    token.packed = length <= 8 ? packed : 0;
    bool negative = false;
    if (p + 1 < end && *p == '-' && IsRtfDigit(p[1]))
    {
        negative = true;
        ++p;
    }
    if (p < end && IsRtfDigit(*p))
    {
        token.hasParam = true;
        long long value = 0;
        while (p < end && IsRtfDigit(*p))
        {
            if (value <= INT_MAX)
                value = value * 10 + (*p - '0');
            ++p;
        }
        if (negative)
            value = -value;
        if (value > INT_MAX)
            value = INT_MAX;
        if (value < INT_MIN)
            value = INT_MIN;
        token.param = static_cast<int>(value);
    }
    if (p < end && *p == ' ')
        ++p;
    return token;
}

// Skips the count bytes of \binN data; false (and p at the end) when the input is shorter.
inline bool SkipRtfBinary(const BYTE*& p, const BYTE* end, int count)
{
    if (count <= 0)
        return true;
    if (static_cast<size_t>(end - p) < static_cast<size_t>(count))
    {
        p = end;
        return false;
    }
    p += count;
    return true;
}
} // namespace richedit
