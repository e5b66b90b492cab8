// EM_FINDTEXT(EX) searching over UTF-16 text, with Boyer-Moore-Horspool for long documents.
#include "platform/richedit/TextFind.h"

#include "platform/richedit/richedit.h"

#include <algorithm>
#include <cwctype>
#include <functional>
#include <iterator>

namespace richedit
{
bool IsWordChar(char16_t ch)
{
    if (ch < 0x80)
        return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
               ch == u'_';
    // Letters of other scripts (Hangul, CJK, Latin with accents) are word characters; the
    // punctuation blocks are not.
    if ((ch >= 0x2000 && ch <= 0x206F) || (ch >= 0x3000 && ch <= 0x303F) ||
        (ch >= 0xFF00 && ch <= 0xFF0F) || ch == 0xFFFC || ch == 0x00A0)
        return false;
    return std::iswalnum(static_cast<wint_t>(ch)) || ch >= 0x1100;
}

char16_t FoldCase(char16_t ch)
{
    if (ch < 0x80)
        return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch;
    // Surrogates, kana, CJK ideographs and Hangul syllables have no case.
    if ((ch >= 0xD800 && ch <= 0xDFFF) || (ch >= 0x3040 && ch <= 0x9FFF) ||
        (ch >= 0xAC00 && ch <= 0xD7A3))
        return ch;
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(ch)));
}

namespace
{
struct FoldHash
{
    size_t operator()(char16_t ch) const { return std::hash<char16_t>()(FoldCase(ch)); }
};
struct FoldEqual
{
    bool operator()(char16_t a, char16_t b) const { return FoldCase(a) == FoldCase(b); }
};

bool WholeWordAt(std::u16string_view text, size_t start, size_t length)
{
    if (start > 0 && IsWordChar(text[start - 1]) && IsWordChar(text[start]))
        return false;
    const size_t end = start + length;
    if (end < text.size() && IsWordChar(text[end]) && IsWordChar(text[end - 1]))
        return false;
    return true;
}

template <typename Searcher, typename It>
FindResult Scan(std::u16string_view text, size_t lo, size_t hi, size_t n, const Searcher& searcher,
                It begin, It end, bool forward, bool wholeWord)
{
    It from = begin;
    while (true)
    {
        auto [at, atEnd] = searcher(from, end);
        if (at == end)
            return {};
        size_t start;
        if (forward)
            start = lo + static_cast<size_t>(at - begin);
        else
            start = hi - static_cast<size_t>(at - begin) - n;
        if (!wholeWord || WholeWordAt(text, start, n))
            return {static_cast<LONG>(start), static_cast<LONG>(start + n)};
        from = std::next(at);
    }
}
} // namespace

FindResult FindText(std::u16string_view text, LONG cpMin, LONG cpMax, std::u16string_view what,
                    DWORD flags)
{
    const LONG length = static_cast<LONG>(text.size());
    if (what.empty())
        return {};
    const LONG a = std::clamp<LONG>(cpMin, 0, length);
    const LONG b = cpMax < 0 ? length : std::clamp<LONG>(cpMax, 0, length);
    const size_t lo = static_cast<size_t>(std::min(a, b));
    const size_t hi = static_cast<size_t>(std::max(a, b));
    const size_t n = what.size();
    if (hi - lo < n)
        return {};
    const bool forward = (flags & FR_DOWN) != 0;
    const bool wholeWord = (flags & FR_WHOLEWORD) != 0;
    const std::u16string_view range = text.substr(lo, hi - lo);
    if (forward)
    {
        if (flags & FR_MATCHCASE)
        {
            std::boyer_moore_horspool_searcher searcher(what.begin(), what.end());
            return Scan(text, lo, hi, n, searcher, range.begin(), range.end(), true, wholeWord);
        }
        std::boyer_moore_horspool_searcher searcher(what.begin(), what.end(), FoldHash(),
                                                    FoldEqual());
        return Scan(text, lo, hi, n, searcher, range.begin(), range.end(), true, wholeWord);
    }
    // Backwards: the last occurrence in the range first, by searching the reversed range for
    // the reversed text.
    if (flags & FR_MATCHCASE)
    {
        std::boyer_moore_horspool_searcher searcher(what.rbegin(), what.rend());
        return Scan(text, lo, hi, n, searcher, range.rbegin(), range.rend(), false, wholeWord);
    }
    std::boyer_moore_horspool_searcher searcher(what.rbegin(), what.rend(), FoldHash(), FoldEqual());
    return Scan(text, lo, hi, n, searcher, range.rbegin(), range.rend(), false, wholeWord);
}
} // namespace richedit
