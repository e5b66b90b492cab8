// EM_FINDTEXT(EX) searching over UTF-16 text, in time linear in the text searched.
#include "platform/richedit/TextFind.h"

#include "platform/richedit/richedit.h"

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <string>
#include <vector>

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
bool WholeWordAt(std::u16string_view text, size_t start, size_t length)
{
    if (start > 0 && IsWordChar(text[start - 1]) && IsWordChar(text[start]))
        return false;
    const size_t end = start + length;
    if (end < text.size() && IsWordChar(text[end]) && IsWordChar(text[end - 1]))
        return false;
    return true;
}

enum class Fold
{
    None,
    Case,
};

// FoldCase with its ASCII part inline, for the search loop.
inline char16_t Folded(char16_t ch, Fold fold)
{
    if (fold == Fold::None)
        return ch;
    if (ch < 0x80)
        return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch;
    if (ch >= 0xAC00 && ch <= 0xD7A3)
        return ch; // Hangul syllables, most of a Korean text
    return FoldCase(ch);
}

// Knuth-Morris-Pratt over [begin, end) for the n units of pattern (both read forwards, or both
// reversed for a search backwards): every text unit is looked at a bounded number of times,
// so the time stays linear whatever the pattern repeats. A match that is not a whole word
// (with wholeWord) is passed over and the search goes on from the next position.
template <typename It, typename PatternIt>
FindResult Scan(std::u16string_view text, size_t lo, size_t hi, size_t n, PatternIt pattern,
                It begin, It end, bool forward, bool wholeWord, Fold fold)
{
    std::u16string p(pattern, pattern + static_cast<std::ptrdiff_t>(n));
    if (fold == Fold::Case)
        std::transform(p.begin(), p.end(), p.begin(), FoldCase);
    // border[i]: the length of the longest proper prefix of p[0..i] that is also its suffix.
    std::vector<size_t> border(n, 0);
    for (size_t i = 1, k = 0; i < n; ++i)
    {
        while (k > 0 && p[i] != p[k])
            k = border[k - 1];
        if (p[i] == p[k])
            ++k;
        border[i] = k;
    }
    size_t k = 0;
    for (It it = begin; it != end; ++it)
    {
        if (k == 0)
        {
            // Most of a long text is passed over looking for the pattern's first unit.
            while (it != end && Folded(*it, fold) != p[0])
                ++it;
            if (it == end)
                break;
        }
        const char16_t c = Folded(*it, fold);
        while (k > 0 && c != p[k])
            k = border[k - 1];
        if (c != p[k])
            continue;
        if (++k < n)
            continue;
        const size_t at = static_cast<size_t>(it - begin) + 1 - n;
        const size_t start = forward ? lo + at : hi - at - n;
        if (!wholeWord || WholeWordAt(text, start, n))
            return {static_cast<LONG>(start), static_cast<LONG>(start + n)};
        k = border[n - 1];
    }
    return {};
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
    const bool wholeWord = (flags & FR_WHOLEWORD) != 0;
    const Fold fold = (flags & FR_MATCHCASE) ? Fold::None : Fold::Case;
    const std::u16string_view range = text.substr(lo, hi - lo);
    if (flags & FR_DOWN)
        return Scan(text, lo, hi, n, what.begin(), range.begin(), range.end(), true, wholeWord, fold);
    // Backwards: the last occurrence in the range first, by searching the reversed range for
    // the reversed text.
    return Scan(text, lo, hi, n, what.rbegin(), range.rbegin(), range.rend(), false, wholeWord, fold);
}
} // namespace richedit
