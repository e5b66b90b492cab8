// How the rich edit engine measures text: widths and heights in pixels of characters in a
// character format. The window implements it on its device context; the layout caches answers.
#pragma once

#include "platform/richedit/RichText.h"

namespace richedit
{
class WINAPI_EXPORT TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // Advance width in pixels of one UTF-16 unit in the format.
    virtual int CharWidth(char16_t ch, const CharFormat& format) = 0;
    // Height in pixels of a line of text in the format.
    virtual int LineHeight(const CharFormat& format) = 0;
};
} // namespace richedit
