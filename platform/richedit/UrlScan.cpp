// The URL scan of automatic URL detection.
#include "platform/richedit/UrlScan.h"

#include "platform/richedit/RichText.h"
#include "platform/richedit/TextFind.h"

namespace richedit
{
namespace
{
bool IsUrlChar(char16_t ch)
{
    if (ch <= u' ' || ch == 0x7F || ch == kObject || ch == 0x3000)
        return false;
    switch (ch)
    {
    case u'<':
    case u'>':
    case u'"':
    case u'{':
    case u'}':
    case u'|':
    case u'\\':
    case u'^':
    case u'`':
        return false;
    default:
        return true;
    }
}

bool StartsWithFolded(std::u16string_view text, size_t at, std::u16string_view prefix)
{
    if (at + prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (FoldCase(text[at + i]) != prefix[i])
            return false;
    return true;
}

const std::u16string_view kUrlPrefixes[] = {u"http://", u"https://", u"www.", u"mailto:",
                                            u"file:"};

// A prefix starts with h, w, m or f in either case; only ASCII letters fold to those.
bool MayStartUrl(char16_t ch)
{
    const char16_t c = ch | 0x20;
    return ch < 0x80 && (c == u'h' || c == u'w' || c == u'm' || c == u'f');
}
} // namespace

std::vector<std::pair<LONG, LONG>> FindUrls(std::u16string_view text, LONG offset)
{
    std::vector<std::pair<LONG, LONG>> urls;
    const size_t end = text.size();
    for (size_t i = 0; i < end; ++i)
    {
        // Characters that cannot start a URL are passed over in a tight loop.
        while (i < end && !MayStartUrl(text[i]))
            ++i;
        if (i >= end)
            break;
        if (i > 0 && IsWordChar(text[i - 1]))
            continue;
        bool match = false;
        for (auto prefix : kUrlPrefixes)
            if (StartsWithFolded(text, i, prefix))
            {
                match = true;
                break;
            }
        if (!match)
            continue;
        size_t j = i;
        while (j < end && IsUrlChar(text[j]))
            ++j;
        // Closing punctuation after a URL belongs to the sentence.
        while (j > i && std::u16string_view(u".,;:!?)'").find(text[j - 1]) != std::u16string_view::npos)
            --j;
        // "www." needs something after it; the schemes need one character.
        bool prefixOnly = false;
        for (auto prefix : kUrlPrefixes)
            if (j - i <= prefix.size() && StartsWithFolded(text, i, prefix))
                prefixOnly = true;
        if (!prefixOnly)
            urls.push_back({offset + static_cast<LONG>(i), offset + static_cast<LONG>(j)});
        i = j;
    }
    return urls;
}
} // namespace richedit
