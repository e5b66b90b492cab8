// Control-word scanning shared by the RTF reader's main loop and its group skipper.
#pragma once

#include "platform/win/wintypes.h"

#include <climits>
#include <string_view>

namespace richedit
{
struct RtfToken
{
    std::string_view name;
    bool hasParam = false;
    int param = 0;
};

inline bool IsRtfLetter(BYTE c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads a control word whose first letter is at p: its letters, an optional signed parameter
// (clamped to the int range, however many digits follow) and the space that may end it.
inline RtfToken ReadRtfWord(const BYTE*& p, const BYTE* end)
{
    RtfToken token;
    const BYTE* start = p;
    while (p < end && IsRtfLetter(*p))
        ++p;
    token.name =
        std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
    bool negative = false;
    if (p + 1 < end && *p == '-' && *(p + 1) >= '0' && *(p + 1) <= '9')
    {
        negative = true;
        ++p;
    }
    if (p < end && *p >= '0' && *p <= '9')
    {
        token.hasParam = true;
        long long value = 0;
        while (p < end && *p >= '0' && *p <= '9')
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
