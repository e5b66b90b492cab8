// Test helpers for the RTF reader and writer.
#include "RtfTestText.h"

namespace richedit::test
{
// Converts between UTF-8 and UTF-16 so that expectations can be written and printed as UTF-8, and
// wraps ReadRtf for the tests. U expects well-formed UTF-8; both converters split or join
// surrogate pairs for characters above U+FFFF. Read hands back the document and, on request, the
// reader's result, and RunText cuts one run out of that document.
std::u16string U(std::string_view utf8)
{
    std::u16string out;
    for (size_t i = 0; i < utf8.size();)
    {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // The lead byte keeps 5, 4 or 3 payload bits. For EC 95 88, 0xEC & 0x0F is 0xC, and two
        // steps of six bits give 0xC548.
        if (extra > 0)
            cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += 1 + extra;
        if (cp >= 0x10000)
        {
            // U+1F4A9 leaves 0xF4A9 here, which becomes D83D DCA9.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        else
            out += static_cast<char16_t>(cp);
    }
    return out;
}

std::string Utf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t cp = text[i];
        // An unpaired surrogate fails this test and is written in the three-byte form, so it still
        // shows in a comparison.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (cp < 0x80)
            out += static_cast<char>(cp);
        else if (cp < 0x800)
        {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

RichText Read(std::string_view rtf, UINT codePage, RtfReadResult* result, RtfInvalidText invalid)
{
    RtfReadOptions options;
    options.defaultCodePage = codePage;
    options.invalidText = invalid;
    RichText text;
    RtfReadResult r = ReadRtf(rtf, options, text);
    if (result != nullptr)
        *result = r;
    return text;
}

std::u16string RunText(const RichText& text, size_t i)
{
    size_t start = static_cast<size_t>(text.runs[i].start);
    // A run stores only its start; the last one reaches to the end of the text.
    size_t end =
        i + 1 < text.runs.size() ? static_cast<size_t>(text.runs[i + 1].start) : text.text.size();
    return text.text.substr(start, end - start);
}
} // namespace richedit::test
