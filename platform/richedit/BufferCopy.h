// Copying text into a caller's buffer as the text messages do: cut to its capacity with a NUL.
#pragma once

#include "platform/win/codepage.h"

#include <algorithm>
#include <string>

namespace richedit
{
// Copies text with a NUL into a buffer of capacity units; returns the units copied without
// the NUL. A double-byte character is not split.
template <typename Char>
inline LRESULT CopyOut(const std::basic_string<Char>& text, Char* buffer, size_t capacity, UINT codePage)
{
    if (!buffer || capacity == 0)
        return 0;
    size_t n = std::min(text.size(), capacity - 1);
    if constexpr (sizeof(Char) == 1)
    {
        if (n < text.size())
        {
            // Step back over a lead byte that would lose its trail byte.
            size_t i = 0;
            while (i < n)
            {
                const size_t step =
                    platform::IsLeadByte(codePage, static_cast<unsigned char>(text[i])) ? 2 : 1;
                if (i + step > n)
                    break;
                i += step;
            }
            n = i;
        }
    }
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

} // namespace richedit
