// Reading the target out of a HYPERLINK field instruction.
#include "platform/richedit/RtfFieldInstruction.h"

#include <string>
#include <vector>

namespace richedit
{
namespace
{
// Splits a field instruction into quoted or space-separated tokens and, when the first is
// HYPERLINK in either case, walks the rest for an address and a bookmark. An empty result means
// the field is no link.
bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool EqualsAsciiNoCase(std::u16string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char16_t c = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
        char d = b[i] >= 'a' && b[i] <= 'z' ? b[i] - 32 : b[i];
        if (c != static_cast<char16_t>(d))
            return false;
    }
    return true;
}

} // namespace

std::u16string RtfHyperlinkTarget(std::u16string_view instruction)
{
    std::vector<std::u16string> tokens;
    size_t i = 0;
    while (i < instruction.size())
    {
        while (i < instruction.size() && IsSpace(instruction[i]))
            ++i;
        if (i >= instruction.size())
            break;
        std::u16string token;
        if (instruction[i] == u'"')
        {
            size_t close = instruction.find(u'"', i + 1);
            // An unclosed quote takes the rest of the string. i then lands one past the end, which
            // the loop conditions accept.
            if (close == std::u16string_view::npos)
                close = instruction.size();
            token = instruction.substr(i + 1, close - i - 1);
            i = close + 1;
        }
        else
        {
            size_t start = i;
            while (i < instruction.size() && !IsSpace(instruction[i]))
                ++i;
            token = instruction.substr(start, i - start);
        }
        tokens.push_back(std::move(token));
    }
    if (tokens.empty() || !EqualsAsciiNoCase(tokens[0], "HYPERLINK"))
        return {};
    std::u16string url;
    std::u16string anchor;
    for (size_t t = 1; t < tokens.size(); ++t)
    {
        const std::u16string& token = tokens[t];
        if (token.size() == 2 && token[0] == u'\\')
        {
            // Setting bit 0x20 lowers an ASCII letter, so \L works like \l.
            char16_t sw = token[1] | 0x20;
            if (sw == u'l' && t + 1 < tokens.size())
                anchor = tokens[++t];
            else if ((sw == u'o' || sw == u't') && t + 1 < tokens.size())
                ++t; // screen tip, target frame
            // A switch without a case here is dropped alone, which keeps it from being taken for
            // the URL.
            continue;
        }
        if (url.empty())
            url = token;
    }
    // HYPERLINK "a.htm" \l "top" arrives here with url a.htm and anchor top and gives a.htm#top;
    // without the URL it gives #top.
    if (!anchor.empty())
        url += u'#' + anchor;
    return url;
}

} // namespace richedit
