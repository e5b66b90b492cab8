// Line breaking and the line index of the rich edit engine.
#include "platform/richedit/LineLayout.h"

#include "platform/richedit/LargeBuffer.h"

#include <algorithm>
#include <limits>

namespace richedit
{
namespace
{
// Default tab stops every half inch: 720 twips, 48 pixels at 96 dots per inch.
constexpr int kTabStop = 48;

// From p on, adds to x the widths of the characters other than control characters that are
// measured and keep x within limit (below kUnmeasured); returns where it stopped. pages are the
// widths by UTF-16 unit in pages of 256, kUnmeasured where not measured. A space may end a line
// after it: breakAt and xAtBreak follow the last one (spaces hang past the edge, so they
// always go on). The inner loop of a layout, kept to locals and free of branches that words
// would mispredict: one comparison lets through every character that is measured and fits
// (kUnmeasured is more than any room left), and only those that fail it are looked at again.
const char16_t* FitMeasured(const char16_t* p, const char16_t* stop, const int* const* pages,
                            int& x, int limit, const char16_t*& breakAt, int& xAtBreak)
{
    int w = x;
    const char16_t* lastBreak = breakAt;
    int atBreak = xAtBreak;
    for (; p < stop; ++p)
    {
        const unsigned c = *p;
        if (c < 0x20)
            break;
        const int cw = pages[c >> 8][c & 0xFF];
        const bool space = c == 0x20;
        if (cw > limit - w && (!space || cw >= LineLayout::kUnmeasured))
            break;
        w += cw;
        lastBreak = space ? p + 1 : lastBreak;
        atBreak = space ? w : atBreak;
    }
    x = w;
    breakAt = lastBreak;
    xAtBreak = atBreak;
    return p;
}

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

LineLayout::Widths& LineLayout::MakeWidthsOf(const TextDocument& document, FormatIndex index)
{
    if (m_generation != document.FormatGeneration())
    {
        m_byIndex.clear();
        m_generation = document.FormatGeneration();
    }
    if (index >= m_byIndex.size())
        m_byIndex.resize(index + 1, nullptr);
    Widths*& widths = m_byIndex[index];
    if (!widths)
        widths = &WidthsFor(document.Format(index));
    return *widths;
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
    if (w == kUnmeasured)
        w = std::clamp(m_measurer.CharWidth(ch, format), 0, kUnmeasured - 1);
    return w;
}

void LineLayout::LayoutRange(const TextDocument& document, LONG start, LONG end, LONG top,
                             std::vector<LayoutLine>& out)
{
    const LONG length = document.Length();
    const bool wrap = m_width > 0;
    // Fitting widths stay below kUnmeasured, so no unmeasured character ever fits.
    const int limit = wrap ? std::min(m_width, kUnmeasured - 1) : kUnmeasured - 1;
    // The paragraphs as one array: text[pos - start] is the character at pos.
    const char16_t* const text = document.Range(start, end).data();
    const size_t runCount = document.RunCount();

    size_t run = document.RunIndexAt(start);
    LONG nextRunStart = run + 1 < runCount ? document.RunStart(run + 1) : length + 1;
    Widths* widths = &WidthsOf(document, document.RunFormat(run));
    FormatIndex format = document.RunFormat(run); // its CharFormat only to measure a character

    LONG lineStart = start;
    int x = 0;
    LONG lastBreak = -1; // a line may end before this position (after a space)
    int xAtBreak = 0;
    int height = widths->lineHeight;
    auto endLine = [&](LONG lineEnd, LineEnd kind) {
        out.push_back({lineStart, lineEnd - lineStart, top, height, kind});
        top += height;
    };
    for (LONG pos = start; pos < end;)
    {
        if (pos >= nextRunStart)
        {
            while (pos >= nextRunStart)
            {
                ++run;
                nextRunStart = run + 1 < runCount ? document.RunStart(run + 1) : length + 1;
            }
            format = document.RunFormat(run);
            widths = &WidthsOf(document, format);
            height = std::max(height, widths->lineHeight);
        }
        // The characters of one run: one widths table.
        for (const LONG stop = std::min(end, nextRunStart); pos < stop; ++pos)
        {
            // Characters already measured that fit: only their width counts.
            const char16_t* const from = text + (pos - start);
            const char16_t* breakAt = lastBreak > lineStart ? text + (lastBreak - start) : nullptr;
            pos += static_cast<LONG>(
                FitMeasured(from, text + (stop - start), widths->view.data(), x, limit, breakAt,
                            xAtBreak) - from);
            if (breakAt)
                lastBreak = start + static_cast<LONG>(breakAt - text);
            if (pos == stop)
                break;
            const char16_t ch = text[pos - start];
            if (ch < 0x20 && IsHardEnd(ch))
            {
                endLine(pos + 1, ch == kParagraphEnd ? LineEnd::Paragraph : LineEnd::Break);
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
                w = widths->Read(ch);
                if (w == kUnmeasured)
                    w = CharWidth(*widths, ch, document.Format(format));
            }
            // Spaces hang past the edge; anything else that does not fit starts a new line.
            if (wrap && x + w > m_width && ch != u' ' && pos > lineStart)
            {
                const LONG breakAt = lastBreak > lineStart ? lastBreak : pos;
                endLine(breakAt, LineEnd::Wrapped);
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
        endLine(end, LineEnd::Document);
    else if (lineStart < end)
        endLine(end, LineEnd::Wrapped); // ranges end at hard ends, so this does not happen
}

void LineLayout::DocumentChanged(const TextDocument& document, const DocumentChange& change)
{
    switch (change.kind)
    {
    case DocumentChange::Kind::Whole:
        Build(document);
        return;
    case DocumentChange::Kind::Text:
    case DocumentChange::Kind::Format:
        Update(document, change.start, change.removed, change.inserted);
        return;
    case DocumentChange::Kind::Appearance:
        return;
    }
}

void LineLayout::Build(const TextDocument& document)
{
    if (m_widths.size() > kMaxCachedFonts)
        ClearMeasures();
    std::vector<LayoutLine> lines;
    ReserveLarge(lines, static_cast<size_t>(document.Length()) / 40 + 1);
    LayoutRange(document, 0, document.Length(), 0, lines);
    m_height = lines.empty() ? 0 : lines.back().top + lines.back().height;
    m_lines.Assign(std::move(lines));
}

void LineLayout::Update(const TextDocument& document, LONG start, LONG removed, LONG inserted)
{
    const LONG length = document.Length();
    if (m_lines.empty())
    {
        Build(document);
        return;
    }
    start = std::clamp<LONG>(start, 0, length);
    LONG first = start;
    while (first > 0 && !IsHardEnd(document.CharAt(first - 1)))
        --first;
    LONG last = std::min(start + inserted, length);
    while (last < length && !IsHardEnd(document.CharAt(last)))
        ++last;
    if (last < length)
        ++last; // through the hard end
    const LONG delta = inserted - removed;
    const LONG oldLast = last - delta;

    const size_t from = m_lines.LowerBound(first);
    const size_t to = last >= length ? m_lines.size() : m_lines.LowerBound(oldLast);
    const LONG top = from < m_lines.size() ? m_lines.Key<1>(from) : m_height;
    const LONG oldBottom = to < m_lines.size() ? m_lines.Key<1>(to) : m_height;
    std::vector<LayoutLine> fresh;
    LayoutRange(document, first, last, top, fresh);
    const LONG newBottom = fresh.empty() ? top : fresh.back().top + fresh.back().height;
    m_lines.Erase(from, to - from);
    m_lines.Shift(from, {delta, newBottom - oldBottom});
    m_lines.Insert(from, fresh.data(), fresh.size());
    m_height += newBottom - oldBottom;
}

LONG LineLayout::LineFromChar(LONG pos) const
{
    const size_t after = m_lines.UpperBound(pos);
    return after == 0 ? 0 : static_cast<LONG>(after - 1);
}

int LineLayout::LineTop(LONG index) const
{
    if (index >= LineCount())
        return m_height;
    return m_lines.Key<1>(static_cast<size_t>(std::max<LONG>(index, 0)));
}

LONG LineLayout::LineFromY(int y) const
{
    const size_t after = m_lines.UpperBound<1>(y);
    if (after == 0)
        return 0;
    return std::min<LONG>(static_cast<LONG>(after - 1), LineCount() - 1);
}

int LineLayout::Measure(const TextDocument& document, LONG start, LONG end)
{
    int x = 0;
    end = std::min(end, document.Length());
    for (LONG pos = start; pos < end; ++pos)
    {
        const char16_t ch = document.CharAt(pos);
        if (IsHardEnd(ch))
            break;
        const FormatIndex format = document.FormatIndexAt(pos);
        x += ch == kTab ? kTabStop - x % kTabStop
                        : CharWidth(WidthsOf(document, format), ch, document.Format(format));
    }
    return x;
}

LONG LineLayout::CharFromX(const TextDocument& document, LONG index, int x)
{
    const LayoutLine line = Line(std::clamp<LONG>(index, 0, LineCount() - 1));
    int left = 0;
    const LONG end = line.start + line.TextLength();
    for (LONG pos = line.start; pos < end; ++pos)
    {
        const char16_t ch = document.CharAt(pos);
        const FormatIndex format = document.FormatIndexAt(pos);
        const int w = ch == kTab ? kTabStop - left % kTabStop
                                 : CharWidth(WidthsOf(document, format), ch, document.Format(format));
        if (x < left + (w + 1) / 2)
            return pos;
        left += w;
    }
    return end;
}
} // namespace richedit
