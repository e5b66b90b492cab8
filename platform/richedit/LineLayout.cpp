// Line breaking and the line index of the rich edit engine.
#include "platform/richedit/LineLayout.h"

#include "platform/richedit/LargeBuffer.h"
#include "platform/richedit/TextDocument.h"

#include <algorithm>

namespace richedit
{
namespace
{
// Default tab stops every half inch: 720 twips, 48 pixels at 96 dots per inch.
constexpr int kTabStop = 48;

bool IsHardEnd(char16_t ch)
{
    return ch == kParagraphEnd || ch == kLineBreak;
}

void MeasureKey(const CharFormat& format, std::u16string& key)
{
    key.assign(format.face);
    key += u'\x01';
    key += static_cast<char16_t>(format.sizeTwips & 0xFFFF);
    key += static_cast<char16_t>((format.sizeTwips >> 16) & 0xFFFF);
    key += static_cast<char16_t>((format.bold ? 1 : 0) | (format.italic ? 2 : 0));
    key += static_cast<char16_t>(format.charset);
}
} // namespace

LineLayout::LineLayout(TextMeasurer& measurer) : m_measurer(measurer) {}

LineLayout::Widths& LineLayout::WidthsFor(const CharFormat& format)
{
    size_t hash = static_cast<size_t>(format.sizeTwips) * 0x9E37u ^ format.charset * 131u ^
                  (format.bold ? 1u : 0u) ^ (format.italic ? 2u : 0u) ^ format.face.size() * 7919u;
    if (!format.face.empty())
        hash ^= format.face.front() * 31u + format.face.back() * 17u;
    Recent& slot = m_recent[(hash * 0x9E3779B97F4A7C15ull) >> 60];
    if (slot.widths && slot.sizeTwips == format.sizeTwips && slot.bold == format.bold &&
        slot.italic == format.italic && slot.charset == format.charset && slot.face == format.face)
        return *slot.widths;
    Widths& widths = Lookup(format);
    slot = {format.face, format.sizeTwips, format.bold, format.italic, format.charset, &widths};
    return widths;
}

LineLayout::Widths& LineLayout::Lookup(const CharFormat& format)
{
    MeasureKey(format, m_key);
    auto it = m_widths.find(m_key);
    if (it != m_widths.end())
        return it->second;
    Widths& widths = m_widths[m_key];
    widths.lineHeight = m_measurer.LineHeight(format);
    return widths;
}

int LineLayout::CharWidth(Widths& widths, char16_t ch, const CharFormat& format)
{
    int& w = widths.At(ch);
    if (w < 0)
        w = std::max(0, m_measurer.CharWidth(ch, format));
    return w;
}

void LineLayout::LayoutRange(const TextDocument& document, LONG start, LONG end,
                             std::vector<LayoutLine>& out)
{
    const auto& text = document.Text();
    const auto& runs = document.Rich().runs;
    const LONG length = document.Length();
    const bool wrap = m_width > 0;

    size_t run = document.RunIndexAt(start);
    LONG nextRunStart = run + 1 < runs.size() ? runs[run + 1].start : length + 1;
    Widths* widths = &WidthsFor(runs[run].format);
    const CharFormat* format = &runs[run].format;

    LONG lineStart = start;
    int x = 0;
    LONG lastBreak = -1; // a line may end before this position (after a space)
    int xAtBreak = 0;
    int height = widths->lineHeight;
    for (LONG pos = start; pos < end;)
    {
        if (pos >= nextRunStart)
        {
            while (pos >= nextRunStart)
            {
                ++run;
                nextRunStart = run + 1 < runs.size() ? runs[run + 1].start : length + 1;
            }
            widths = &WidthsFor(runs[run].format);
            format = &runs[run].format;
            height = std::max(height, widths->lineHeight);
        }
        // The characters of one run: one widths table, read straight for those below 256.
        const int* first = widths->FirstPage();
        for (const LONG stop = std::min(end, nextRunStart); pos < stop; ++pos)
        {
            // Printable characters below 256 already measured that fit: only their width counts.
            while (pos < stop)
            {
                const char16_t c = text[pos];
                if (c <= u' ' || c >= 256 || first[c] < 0 || (wrap && x + first[c] > m_width && pos > lineStart))
                    break;
                x += first[c];
                ++pos;
            }
            if (pos == stop)
                break;
            const char16_t ch = text[pos];
            if (ch < 0x20 && IsHardEnd(ch))
            {
                out.push_back({lineStart, pos + 1 - lineStart, height,
                               ch == kParagraphEnd ? LineEnd::Paragraph : LineEnd::Break});
                lineStart = pos + 1;
                x = 0;
                height = widths->lineHeight;
                lastBreak = -1;
                continue;
            }
            int w;
            if (ch == kTab)
                w = kTabStop - x % kTabStop;
            else
            {
                w = ch < 256 ? first[ch] : widths->At(ch);
                if (w < 0)
                    w = CharWidth(*widths, ch, *format);
            }
            // Spaces hang past the edge; anything else that does not fit starts a new line.
            if (wrap && x + w > m_width && ch != u' ' && pos > lineStart)
            {
                const LONG breakAt = lastBreak > lineStart ? lastBreak : pos;
                out.push_back({lineStart, breakAt - lineStart, height, LineEnd::Wrapped});
                x = breakAt == pos ? 0 : x - xAtBreak;
                lineStart = breakAt;
                height = widths->lineHeight;
                lastBreak = -1;
            }
            x += w;
            if (ch == u' ' || ch == kTab)
            {
                lastBreak = pos + 1;
                xAtBreak = x;
            }
        }
    }
    if (end >= length)
    {
        out.push_back({lineStart, end - lineStart, height, LineEnd::Document});
    }
    else if (lineStart < end)
    {
        // A range that ends inside a paragraph does not happen: ranges end at hard ends.
        out.push_back({lineStart, end - lineStart, height, LineEnd::Wrapped});
    }
}

void LineLayout::Build(const TextDocument& document)
{
    if (m_widths.size() > kMaxCachedFonts)
        ClearMeasures();
    m_lines.clear();
    ReserveLarge(m_lines, static_cast<size_t>(document.Length()) / 40 + 1);
    LayoutRange(document, 0, document.Length(), m_lines);
    InvalidateTops();
}

void LineLayout::Update(const TextDocument& document, LONG start, LONG removed, LONG inserted)
{
    const auto& text = document.Text();
    const LONG length = document.Length();
    if (m_lines.empty())
    {
        Build(document);
        return;
    }
    start = std::clamp<LONG>(start, 0, length);
    LONG first = start;
    while (first > 0 && !IsHardEnd(text[first - 1]))
        --first;
    LONG last = std::min(start + inserted, length);
    while (last < length && !IsHardEnd(text[last]))
        ++last;
    if (last < length)
        ++last; // through the hard end
    const LONG delta = inserted - removed;
    const LONG oldLast = last - delta;

    auto byStart = [](const LayoutLine& line, LONG pos) { return line.start < pos; };
    auto from = std::lower_bound(m_lines.begin(), m_lines.end(), first, byStart);
    auto to = last >= length ? m_lines.end()
                             : std::lower_bound(from, m_lines.end(), oldLast, byStart);
    std::vector<LayoutLine> fresh;
    LayoutRange(document, first, last, fresh);
    for (auto it = to; it != m_lines.end(); ++it)
        it->start += delta;
    const auto at = from - m_lines.begin();
    m_lines.erase(from, to);
    m_lines.insert(m_lines.begin() + at, fresh.begin(), fresh.end());
    InvalidateTops();
}

LONG LineLayout::LineFromChar(LONG pos) const
{
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), pos,
                               [](LONG p, const LayoutLine& line) { return p < line.start; });
    if (it == m_lines.begin())
        return 0;
    return static_cast<LONG>(it - m_lines.begin() - 1);
}

int LineLayout::LineTop(LONG index)
{
    if (!m_topsValid)
    {
        m_tops.resize(m_lines.size() + 1);
        int y = 0;
        for (size_t i = 0; i < m_lines.size(); ++i)
        {
            m_tops[i] = y;
            y += m_lines[i].height;
        }
        m_tops[m_lines.size()] = y;
        m_topsValid = true;
    }
    return m_tops[std::clamp<LONG>(index, 0, LineCount())];
}

LONG LineLayout::LineFromY(int y)
{
    LineTop(0);
    auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    if (it == m_tops.begin())
        return 0;
    return std::min<LONG>(static_cast<LONG>(it - m_tops.begin() - 1), LineCount() - 1);
}

int LineLayout::Measure(const TextDocument& document, LONG start, LONG end)
{
    const auto& text = document.Text();
    int x = 0;
    end = std::min(end, document.Length());
    for (LONG pos = start; pos < end; ++pos)
    {
        const char16_t ch = text[pos];
        if (IsHardEnd(ch))
            break;
        const CharFormat format = document.FormatAt(pos);
        x += ch == kTab ? kTabStop - x % kTabStop : CharWidth(WidthsFor(format), ch, format);
    }
    return x;
}

LONG LineLayout::CharFromX(const TextDocument& document, LONG index, int x)
{
    const LayoutLine& line = m_lines[std::clamp<LONG>(index, 0, LineCount() - 1)];
    const auto& text = document.Text();
    int left = 0;
    const LONG end = line.start + line.TextLength();
    for (LONG pos = line.start; pos < end; ++pos)
    {
        const char16_t ch = text[pos];
        const CharFormat format = document.FormatAt(pos);
        const int w =
            ch == kTab ? kTabStop - left % kTabStop : CharWidth(WidthsFor(format), ch, format);
        if (x < left + (w + 1) / 2)
            return pos;
        left += w;
    }
    return end;
}
} // namespace richedit
