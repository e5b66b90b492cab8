// DrawTextA/W: line breaking, word wrapping, tab expansion, prefixes, alignment, ellipsis and
// DT_CALCRECT, measured with the DC's font through the current device.
//
// Choices where the documentation leaves room: a line break at the very end of the text does not
// start another line; DT_WORDBREAK breaks at blanks only and lets a word longer than the
// rectangle overflow it; an empty text measures and draws nothing (height 0, right = left,
// bottom = top with DT_CALCRECT).
#include "platform/user/Gdi.h"

#include "platform/user/winuser.h"
#include "platform/win/codepage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace platform::gdi;

namespace
{
// Bundles what measuring needs, so wrapping, ellipsis and alignment all reckon tabs and widths
// alike.
struct Layout
{
    const Dc& dc;
    UINT format;
    // Pixels between tab stops; at 0 a tab counts with its own advance, which also keeps the
    // division below from dividing by zero.
    int tabWidth;

    int Width(std::u16string_view line) const
    {
        // The line is measured in one call because a shaping device gives a unit a width that
        // depends on its neighbours.
        std::vector<int> w = Measure(dc, line);
        int x = 0;
        for (size_t i = 0; i < line.size(); ++i)
        {
            // A tab moves to the next stop strictly beyond x: with tabWidth 40, x = 35 goes to 40
            // and x = 40 goes to 80.
            if (line[i] == u'\t' && (format & DT_EXPANDTABS) && tabWidth > 0)
                x = (x / tabWidth + 1) * tabWidth;
            else
                x += w[i];
        }
        return x;
    }
};

// Drops each prefix mark and keeps the character after it: "S&ave && E&xit&" becomes "Save &
// Exit", the lone mark at the end vanishing.
std::u16string StripPrefixes(std::u16string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'&')
        {
            if (i + 1 < text.size())
                out += text[++i];
            continue;
        }
        out += text[i];
    }
    return out;
}

// Gives at least one line, and keeps empty lines between breaks: "a\n\nb" yields "a", "" and "b".
std::vector<std::u16string> SplitLines(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    std::u16string cur;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        if (c == u'\r' || c == u'\n')
        {
            // CR LF counts as one break; without the skip the LF would add an empty line.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.empty() || lines.empty())
        lines.push_back(cur);
    return lines;
}

// Fills each line greedily and cuts at the last blank that was reached. With 10-pixel characters
// and width 50, "ab cd efg" runs to the "e", goes back to the second blank and gives "ab cd" and
// "efg".
std::vector<std::u16string> Wrap(const Layout& layout, const std::u16string& line, int width)
{
    std::vector<std::u16string> out;
    // Indexed by position in the whole line, not in the piece being filled.
    std::vector<int> w = Measure(layout.dc, line);
    bool expand = (layout.format & DT_EXPANDTABS) && layout.tabWidth > 0;
    auto blank = [&line](size_t i) { return line[i] == u' ' || line[i] == u'\t'; };
    size_t start = 0;
    while (start < line.size())
    {
        int x = 0;
        size_t lastBreak = std::u16string::npos;
        size_t end = start;
        for (; end < line.size(); ++end)
        {
            if (blank(end))
                lastBreak = end;
            int next = (line[end] == u'\t' && expand) ? (x / layout.tabWidth + 1) * layout.tabWidth
                                                      : x + w[end];
            // A blank may hang past the edge, so a word that just fits is not pushed down by the
            // blank after it.
            if (next > width && !blank(end))
                break;
            x = next;
        }
        if (end >= line.size())
        {
            out.push_back(line.substr(start));
            break;
        }
        size_t cut = lastBreak;
        if (cut == std::u16string::npos)
        {
            // A word wider than the rectangle stays whole up to the next blank.
            while (end < line.size() && !blank(end))
                ++end;
            cut = end;
        }
        out.push_back(line.substr(start, cut - start));
        // The blanks from the cut on belong to neither line. Skipping them also guarantees
        // progress when the cut falls at the start of the piece.
        start = cut;
        while (start < line.size() && blank(start))
            ++start;
    }
    // An empty line still comes back as one line, so it keeps its height in the layout.
    if (out.empty())
        out.emplace_back();
    return out;
}

// Shortens from the end until the text and its dots fit: at 10 pixels a character and width 50,
// "abcdefgh" becomes "ab...". When even the dots are too wide they are returned alone.
std::u16string Ellipsize(const Layout& layout, const std::u16string& line, int width)
{
    if (layout.Width(line) <= width)
        return line;
    std::u16string cut = line;
    while (!cut.empty() && layout.Width(cut + u"...") > width)
    {
        // If the unit removed was the second of a surrogate pair, the first must go too, or half a
        // character would remain.
        cut.pop_back();
        if (!cut.empty() && cut.back() >= 0xD800 && cut.back() <= 0xDBFF)
            cut.pop_back();
    }
    return cut + u"...";
}

int DrawTextCore(HDC hdc, std::u16string_view input, LPRECT rc, UINT format)
{
    Dc* dc = FindDc(hdc);
    if (!dc || !rc)
        return 0;
    if (input.empty())
    {
        if (format & DT_CALCRECT)
        {
            rc->right = rc->left;
            rc->bottom = rc->top;
        }
        return 0;
    }
    TEXTMETRICA tm;
    DcDevice(*dc).GetTextMetrics(DcFont(*dc), &tm);
    int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    // With DT_TABSTOP the tab size in characters sits in bits 8 to 15: 0x0480 gives 4.
    int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
    Layout layout{*dc, format, tabChars * tm.tmAveCharWidth};

    std::u16string text = (format & DT_NOPREFIX) ? std::u16string(input) : StripPrefixes(input);
    int width = rc->right - rc->left;
    std::vector<std::u16string> lines;
    if (format & DT_SINGLELINE)
        lines.push_back(text);
    else
        for (const std::u16string& l : SplitLines(text))
        {
            if (format & DT_WORDBREAK)
                for (std::u16string& w : Wrap(layout, l, width))
                    lines.push_back(std::move(w));
            else
                lines.push_back(l);
        }
    // Done before the DT_CALCRECT measurement, so the rectangle reported is that of the shortened
    // lines.
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))
        for (std::u16string& l : lines)
            l = Ellipsize(layout, l, width);

    int total = static_cast<int>(lines.size()) * lineHeight;
    if (format & DT_CALCRECT)
    {
        int widest = 0;
        for (const std::u16string& l : lines)
            widest = std::max(widest, layout.Width(l));
        rc->right = rc->left + widest;
        rc->bottom = rc->top + total;
        return total;
    }
    if (format & DT_PREFIXONLY)
        return total;

    // The clip and the alignment are changed below; a return added between here and the restore
    // would leave them changed for the caller.
    DcState saved = dc->state;
    if (!(format & DT_NOCLIP))
        IntersectClipRect(hdc, rc->left, rc->top, rc->right, rc->bottom);
    int top = rc->top;
    if (format & DT_SINGLELINE)
    {
        // Only a single line is placed vertically: in a rectangle 40 high a 16-pixel line starts
        // 12 below the top.
        if (format & DT_VCENTER)
            top = rc->top + (rc->bottom - rc->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rc->bottom - lineHeight;
    }
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // Tabs are drawn as the gap they make, so the journal shows each piece at its place.
        const std::u16string& l = lines[i];
        int lw = layout.Width(l);
        int x = rc->left;
        if (format & DT_CENTER)
            x = rc->left + (width - lw) / 2;
        else if (format & DT_RIGHT)
            x = rc->right - lw;
        int y = top + static_cast<int>(i) * lineHeight;
        dc->state.textAlign = TA_LEFT | TA_TOP;
        DrawLine(*dc, x, y, l);
    }
    dc->state = saved;
    // The distance from the rectangle's top to the text's bottom: 12 + 16 = 28 in the centred case
    // above.
    if (format & DT_SINGLELINE)
        return (top - rc->top) + lineHeight;
    return total;
}
} // namespace

extern "C"
{
    WINAPI_EXPORT int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc,
                                       UINT format)
    {
        if (!lpchText)
            return 0;
        // A negative count means the text ends at its NUL; otherwise exactly that many units are
        // taken.
        size_t n = cchText < 0 ? std::char_traits<char16_t>::length(lpchText)
                               : static_cast<size_t>(cchText);
        return DrawTextCore(hdc, std::u16string_view(lpchText, n), lprc, format);
    }

    WINAPI_EXPORT int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc,
                                       UINT format)
    {
        if (!lpchText)
            return 0;
        size_t n = cchText < 0 ? strlen(lpchText) : static_cast<size_t>(cchText);
        std::u16string w = platform::ToUtf16(std::string_view(lpchText, n));
        return DrawTextCore(hdc, w, lprc, format);
    }
}
