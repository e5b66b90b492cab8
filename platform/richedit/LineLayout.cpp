// Line breaking and the line index of the rich edit engine.
#include "platform/richedit/LineLayout.h"

#include "platform/richedit/LargeBuffer.h"

#include <algorithm>
#include <limits>

namespace richedit
{
namespace
{
// Default tab stops every half inch.
constexpr LONG kTabStopTwips = 720;
// Words longer than this are shaped in pieces of this many units, so that a line without a
// blank costs what its length costs and the word cache holds no giant entry.
constexpr size_t kLongestWord = 256;
// The largest side of an object on the screen or a page, in pixels.
constexpr int64_t kMaxObjectPixels = 32767;
// Words kept (of all fonts) before the word caches start afresh.
constexpr size_t kMaxCachedWords = 50000;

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
    return ch == kParagraphEnd || ch == kLineBreak || ch == kPageBreak;
}

// How a line ends at a hard end.
LineEnd EndAt(char16_t hardEnd)
{
    return hardEnd == kParagraphEnd ? LineEnd::Paragraph
           : hardEnd == kPageBreak  ? LineEnd::Page
                                    : LineEnd::Break;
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

void LineLayout::SwapMeasures(Measures& other)
{
    // The fonts' widths stay where they are; only their owner changes.
    ForgetMeasuredFonts();
    std::swap(m_measures, other);
}

size_t LineLayout::CachedFonts() const { return m_measures.fonts.size(); }

size_t LineLayout::CachedWords() const { return m_measures.words; }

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
    auto it = m_measures.fonts.find(m_key);
    if (it != m_measures.fonts.end())
        return it->second;
    Widths& widths = m_measures.fonts[m_key];
    const FontExtents extents = m_measurer.Extents(format);
    widths.ascent = std::max(0, extents.ascent);
    widths.descent = std::max(0, extents.descent);
    if (widths.ascent + widths.descent <= 0)
        widths.ascent = 1;
    return widths;
}

int LineLayout::CharWidth(Widths& widths, char16_t ch, const CharFormat& format)
{
    int& w = widths.At(ch);
    if (w == kUnmeasured)
    {
        int measured = 0;
        m_measurer.MeasureRun(std::u16string_view(&ch, 1), format, &measured);
        // An object's width is its own (ObjectSize), never kept as the character's.
        if (ch == kObject)
            return std::clamp(measured, 0, kUnmeasured - 1);
        w = std::clamp(measured, 0, kUnmeasured - 1);
    }
    return w;
}

void LineLayout::ShapedWidths(Widths& widths, const CharFormat& format, const char16_t* text,
                              size_t n, int* out)
{
    size_t i = 0;
    while (i < n)
    {
        const char16_t c = text[i];
        if (c <= 0x20 || c == kObject)
        {
            // Blanks, control characters and objects one at a time: they end words.
            out[i] = c < 0x20 ? 0 : CharWidth(widths, c, format);
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && j - i < kLongestWord && text[j] > 0x20 && text[j] != kObject)
            ++j;
        // A piece cut at the bound does not split a surrogate pair.
        if (j < n && j - i == kLongestWord && text[j] >= 0xDC00 && text[j] <= 0xDFFF && j - i > 1)
            --j;
        m_key.assign(text + i, j - i);
        auto found = widths.words.find(m_key);
        if (found == widths.words.end())
        {
            // The words of every font together are bounded: past the bound all start afresh.
            if (m_measures.words >= kMaxCachedWords)
            {
                for (auto& [key, font] : m_measures.fonts)
                    font.words.clear();
                m_measures.words = 0;
            }
            ++m_measures.words;
            std::vector<int> measured(j - i, 0);
            m_measurer.MeasureRun(m_key, format, measured.data());
            for (int& w : measured)
                w = std::clamp(w, 0, kUnmeasured - 1);
            found = widths.words.emplace(m_key, std::move(measured)).first;
        }
        std::copy(found->second.begin(), found->second.end(), out + i);
        i = j;
    }
}

SIZE LineLayout::ObjectSize(const EmbeddedObject& object) const
{
    // Without a goal size, a bitmap's pixels at 96 dots per inch.
    const int64_t widthTwips = object.widthTwips > 0 ? object.widthTwips : int64_t{object.pictureWidth} * 15;
    const int64_t heightTwips =
        object.heightTwips > 0 ? object.heightTwips : int64_t{object.pictureHeight} * 15;
    if (widthTwips <= 0 || heightTwips <= 0)
        return SIZE{0, 0};
    // However large a picture says it is, it takes at most kMaxObjectPixels a side.
    const auto scaled = [](int64_t twips, int scale, int dpi) {
        const int64_t pixels = twips * std::max(1, scale) / 100 * dpi / 1440;
        return static_cast<LONG>(std::clamp<int64_t>(pixels, 1, kMaxObjectPixels));
    };
    return SIZE{scaled(widthTwips, object.scaleX, m_measurer.DpiX()),
                scaled(heightTwips, object.scaleY, m_measurer.DpiY())};
}

int LineLayout::TabStop() const { return std::max(1, TwipsToX(kTabStopTwips)); }

int LineLayout::TwipsToX(LONG twips) const
{
    return static_cast<int>(int64_t{twips} * m_measurer.DpiX() / 1440);
}

int LineLayout::TwipsToY(LONG twips) const
{
    return static_cast<int>(int64_t{twips} * m_measurer.DpiY() / 1440);
}

namespace
{
// The placing of the lines of one paragraph: its indents, the width its lines wrap at and its
// alignment, and the line being filled (its indent and how high it stands).
struct ParagraphLines
{
    int wrapWidth = 0; // 0: no wrapping
    int leftIndent = 0;
    int firstIndent = 0; // of the first line, from the layout's edge
    int rightIndent = 0;
    int alignment = 0;
    bool first = true;
    int ascent = 0;
    int descent = 0;
    std::vector<int> cellEdges; // pixels from the layout's edge
    size_t cell = 0;            // the cell the next tab ends
    int tabStop = 1;

    // A new paragraph in format f, its lengths at the layout's resolution.
    void Start(const ParaFormat& f, const LineLayout& layout)
    {
        leftIndent = std::max(0, layout.TwipsToX(f.leftIndentTwips));
        firstIndent = std::max(0, layout.TwipsToX(f.leftIndentTwips + f.firstIndentTwips));
        rightIndent = std::max(0, layout.TwipsToX(f.rightIndentTwips));
        alignment = f.alignment;
        first = true;
        cellEdges.clear();
        for (LONG edge : f.cellEdgesTwips)
            cellEdges.push_back(layout.TwipsToX(edge));
        cell = 0;
        tabStop = layout.TabStop();
    }
    // The width of a tab x pixels after the line's indent: in a table row the next cell's
    // edge, else the next default stop.
    int TabWidth(int x)
    {
        const int at = Indent() + x;
        if (cell < cellEdges.size())
            return std::max(0, cellEdges[cell++] - at);
        return tabStop - at % tabStop;
    }
    // The next paragraph of the same format.
    void Restart()
    {
        first = true;
        cell = 0;
    }
    int Indent() const { return first ? firstIndent : leftIndent; }
    // Where the current line wraps: at least one pixel, so a narrow window still advances.
    int Limit() const
    {
        return wrapWidth > 0 ? std::max(1, wrapWidth - Indent() - rightIndent) : 0;
    }
    // The line's left edge for a line of `width` pixels.
    int Left(int width) const
    {
        const int indent = Indent();
        const int room = Limit() - width;
        if (wrapWidth <= 0 || room <= 0)
            return indent;
        if (alignment == 1)
            return indent + room / 2;
        if (alignment == 2)
            return indent + room;
        return indent;
    }
    void Stand(int a, int d)
    {
        ascent = std::max(ascent, a);
        descent = std::max(descent, d);
    }
    // The line [lineStart, lineEnd) of `width` pixels, at top (which moves below it); the next
    // line starts standing as high as `next` does.
    template <class Font>
    LayoutLine Finish(LONG lineStart, LONG lineEnd, LineEnd kind, int width, LONG& top, const Font& next)
    {
        const int height = ascent + descent;
        const LayoutLine line{lineStart, lineEnd - lineStart, top, height, ascent, Left(width), kind};
        top += height;
        first = false;
        ascent = next.ascent;
        descent = next.descent;
        return line;
    }
};
} // namespace

int LineLayout::UnitWidth(const TextDocument& document, LONG pos)
{
    const char16_t ch = document.CharAt(pos);
    if (IsHardEnd(ch))
        return 0;
    if (ch == kObject)
        if (const EmbeddedObject* object = document.ObjectAt(pos))
        {
            const SIZE size = ObjectSize(*object);
            if (size.cx > 0)
                return size.cx;
        }
    const FormatIndex format = document.FormatIndexAt(pos);
    return CharWidth(WidthsOf(document, format), ch, document.Format(format));
}

void LineLayout::LayoutRange(const TextDocument& document, LONG start, LONG end, LONG top,
                             std::vector<LayoutLine>& out)
{
    if (m_measurer.ShapesRuns())
    {
        LayoutShaped(document, start, end, top, out);
        return;
    }
    const LONG length = document.Length();
    const bool wrap = m_width > 0;
    // The paragraphs as one array: text[pos - start] is the character at pos.
    const char16_t* const text = document.Range(start, end).data();
    const size_t runCount = document.RunCount();

    size_t run = document.RunIndexAt(start);
    LONG nextRunStart = run + 1 < runCount ? document.RunStart(run + 1) : length + 1;
    Widths* widths = &WidthsOf(document, document.RunFormat(run));
    FormatIndex format = document.RunFormat(run); // its CharFormat only to measure a character

    ParagraphLines para;
    para.wrapWidth = wrap ? m_width : 0;
    para.Start(document.ParagraphFormatAt(start), *this);
    // Paragraphs up to the next paragraph entry share its format: only the first line and the
    // cells start again.
    LONG formatEnd = document.ParagraphFormatEnd(start);
    // Fitting widths stay below kUnmeasured, so no unmeasured character ever fits.
    int limit = wrap ? std::min(para.Limit(), kUnmeasured - 1) : kUnmeasured - 1;

    LONG lineStart = start;
    int x = 0;
    LONG lastBreak = -1; // a line may end before this position (after a space)
    int xAtBreak = 0;
    para.ascent = widths->ascent;
    para.descent = widths->descent;
    auto endLine = [&](LONG lineEnd, LineEnd kind, int width) {
        out.push_back(para.Finish(lineStart, lineEnd, kind, width, top, *widths));
        lastBreak = -1;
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
            para.Stand(widths->ascent, widths->descent);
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
                endLine(pos + 1, EndAt(ch), x);
                if (ch == kParagraphEnd && pos + 1 >= formatEnd)
                {
                    para.Start(document.ParagraphFormatAt(pos + 1), *this);
                    formatEnd = document.ParagraphFormatEnd(pos + 1);
                }
                else if (ch == kParagraphEnd)
                    para.Restart();
                limit = wrap ? std::min(para.Limit(), kUnmeasured - 1) : kUnmeasured - 1;
                lineStart = pos + 1;
                x = 0;
                continue;
            }
            int w;
            int standing = 0; // a picture's height
            if (ch == kTab)
                w = para.TabWidth(x);
            else if (ch == kObject)
            {
                const EmbeddedObject* object = document.ObjectAt(pos);
                const SIZE size = object ? ObjectSize(*object) : SIZE{0, 0};
                w = size.cx > 0 ? size.cx : CharWidth(*widths, ch, document.Format(format));
                standing = size.cy;
            }
            else
            {
                w = widths->Read(ch);
                if (w == kUnmeasured)
                    w = CharWidth(*widths, ch, document.Format(format));
            }
            // Spaces hang past the edge; anything else that does not fit starts a new line.
            if (wrap && x + w > limit && ch != u' ' && pos > lineStart)
            {
                const LONG breakAt = lastBreak > lineStart ? lastBreak : pos;
                const int before = breakAt == pos ? x : xAtBreak;
                endLine(breakAt, LineEnd::Wrapped, before);
                // What stays on the new line counts again for its height.
                para.Stand(widths->ascent, widths->descent);
                limit = std::min(para.Limit(), kUnmeasured - 1);
                x = breakAt == pos ? 0 : x - xAtBreak;
                lineStart = breakAt;
            }
            if (standing > 0)
                para.Stand(standing, 0);
            x += w;
            if (ch == u' ' || ch == kTab)
            {
                lastBreak = pos + 1;
                xAtBreak = x;
            }
        }
    }
    if (end >= length)
        endLine(end, LineEnd::Document, x);
    else if (lineStart < end)
        endLine(end, LineEnd::Wrapped, x); // ranges end at hard ends, so this does not happen
}

void LineLayout::LayoutShaped(const TextDocument& document, LONG start, LONG end, LONG top,
                              std::vector<LayoutLine>& out)
{
    const LONG length = document.Length();
    const bool wrap = m_width > 0;
    const char16_t* const text = document.Range(start, end).data();
    std::vector<int> widths;
    std::vector<const Widths*> fonts; // per character of the paragraph
    ParagraphLines para;
    para.wrapWidth = wrap ? m_width : 0;
    const Widths* lastFont = &WidthsOf(document, document.FormatIndexAt(start));
    const bool keep = !m_keptWidths.empty();

    for (LONG paraStart = start; paraStart < end || (paraStart == end && end >= length && out.empty());)
    {
        LONG paraEnd = paraStart;
        while (paraEnd < end && text[paraEnd - start] != kParagraphEnd)
            ++paraEnd;
        if (paraEnd < end)
            ++paraEnd; // through the paragraph end
        para.Start(document.ParagraphFormatAt(paraStart), *this);

        // The widths of the paragraph's characters, run by run and word by word (tabs later,
        // where the line puts them).
        const size_t n = static_cast<size_t>(paraEnd - paraStart);
        widths.assign(n, 0);
        fonts.assign(n, lastFont);
        for (LONG pos = paraStart; pos < paraEnd;)
        {
            const size_t run = document.RunIndexAt(pos);
            const LONG runEnd = std::min<LONG>(
                paraEnd, run + 1 < document.RunCount() ? document.RunStart(run + 1) : paraEnd);
            const FormatIndex index = document.RunFormat(run);
            Widths& font = WidthsOf(document, index);
            const size_t at = static_cast<size_t>(pos - paraStart);
            ShapedWidths(font, document.Format(index), text + (pos - start),
                         static_cast<size_t>(runEnd - pos), widths.data() + at);
            std::fill(fonts.begin() + static_cast<ptrdiff_t>(at),
                      fonts.begin() + static_cast<ptrdiff_t>(runEnd - paraStart), &font);
            lastFont = &font;
            pos = runEnd;
        }
        if (keep)
            std::transform(widths.begin(), widths.end(),
                           m_keptWidths.begin() + static_cast<ptrdiff_t>(paraStart), [](int w) {
                               return static_cast<uint16_t>(std::min<int>(w, kKeptTooWide));
                           });

        LONG lineStart = paraStart;
        int x = 0;
        LONG lastBreak = -1;
        int xAtBreak = 0;
        para.ascent = fonts.empty() ? lastFont->ascent : fonts[0]->ascent;
        para.descent = fonts.empty() ? lastFont->descent : fonts[0]->descent;
        auto endLine = [&](LONG lineEnd, LineEnd kind, int width, const Widths* next) {
            out.push_back(para.Finish(lineStart, lineEnd, kind, width, top, *next));
            lastBreak = -1;
        };
        for (LONG pos = paraStart; pos < paraEnd; ++pos)
        {
            const size_t i = static_cast<size_t>(pos - paraStart);
            const char16_t ch = text[pos - start];
            const Widths* font = fonts[i];
            if (IsHardEnd(ch))
            {
                para.Stand(font->ascent, font->descent);
                endLine(pos + 1, EndAt(ch), x, font);
                lineStart = pos + 1;
                x = 0;
                continue;
            }
            int w = widths[i];
            int standing = 0;
            if (ch == kTab)
                w = para.TabWidth(x);
            else if (ch == kObject)
                if (const EmbeddedObject* object = document.ObjectAt(pos))
                {
                    const SIZE size = ObjectSize(*object);
                    if (size.cx > 0)
                    {
                        w = size.cx;
                        standing = size.cy;
                    }
                }
            if (wrap && x + w > para.Limit() && ch != u' ' && pos > lineStart && w > 0)
            {
                const LONG breakAt = lastBreak > lineStart ? lastBreak : pos;
                const int before = breakAt == pos ? x : xAtBreak;
                endLine(breakAt, LineEnd::Wrapped, before, fonts[static_cast<size_t>(breakAt - paraStart)]);
                // What moved to the new line counts for its height.
                for (LONG q = breakAt; q < pos; ++q)
                    para.Stand(fonts[static_cast<size_t>(q - paraStart)]->ascent,
                               fonts[static_cast<size_t>(q - paraStart)]->descent);
                x = breakAt == pos ? 0 : x - xAtBreak;
                lineStart = breakAt;
            }
            para.Stand(font->ascent, font->descent);
            if (standing > 0)
                para.Stand(standing, 0);
            x += w;
            if (ch == u' ' || ch == kTab)
            {
                lastBreak = pos + 1;
                xAtBreak = x;
            }
        }
        if (paraEnd >= length && (lineStart < paraEnd || paraEnd == paraStart ||
                                   IsHardEnd(text[paraEnd - 1 - start])))
        {
            endLine(paraEnd, LineEnd::Document, x, lastFont);
        }
        else if (lineStart < paraEnd)
            endLine(paraEnd, LineEnd::Wrapped, x, lastFont); // ranges end at hard ends
        if (paraEnd == paraStart)
            break;
        paraStart = paraEnd;
    }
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
    if (m_measures.fonts.size() > kMaxCachedFonts)
        ClearMeasures();
    m_keptWidths.clear();
    if (m_keepWidths && m_measurer.ShapesRuns() && static_cast<size_t>(document.Length()) <= kMaxKeptWidths)
        m_keptWidths.resize(static_cast<size_t>(document.Length()));
    std::vector<LayoutLine> lines;
    ReserveLarge(lines, static_cast<size_t>(document.Length()) / 40 + 1);
    LayoutRange(document, 0, document.Length(), 0, lines);
    m_height = lines.empty() ? 0 : lines.back().top + lines.back().height;
    m_lines.Assign(std::move(lines));
}

void LineLayout::Update(const TextDocument& document, LONG start, LONG removed, LONG inserted)
{
    const LONG length = document.Length();
    m_keptWidths.clear();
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

void LineLayout::LineWidths(const TextDocument& document, LONG index, std::vector<int>& widths)
{
    widths.clear();
    if (LineCount() == 0)
        return;
    const LayoutLine line = Line(std::clamp<LONG>(index, 0, LineCount() - 1));
    const LONG lineEnd = line.start + line.length;
    const size_t n = static_cast<size_t>(line.length);
    widths.assign(n, 0);
    const bool shapes = m_measurer.ShapesRuns();
    // The widths Build kept, unless one was too wide to keep.
    bool kept = shapes && m_keptWidths.size() == static_cast<size_t>(document.Length());
    if (kept)
    {
        const uint16_t* const from = m_keptWidths.data() + line.start;
        std::copy(from, from + n, widths.begin());
        kept = std::find(from, from + n, kKeptTooWide) == from + n;
    }
    if (!kept)
    {
        // The words as the layout measured them, run by run; a word the line starts inside
        // (one cut by characters) is measured from its beginning, as the layout did.
        const size_t runCount = document.RunCount();
        std::vector<int> piece;
        for (size_t run = document.RunIndexAt(line.start); run < runCount; ++run)
        {
            const LONG pos = std::max(line.start, document.RunStart(run));
            if (pos >= lineEnd)
                break;
            const LONG runEnd =
                std::min<LONG>(lineEnd, run + 1 < runCount ? document.RunStart(run + 1) : lineEnd);
            const FormatIndex format = document.RunFormat(run);
            Widths& font = WidthsOf(document, format);
            int* const out = widths.data() + (pos - line.start);
            if (!shapes)
            {
                const std::u16string_view units = document.Range(pos, runEnd);
                for (size_t i = 0; i < units.size(); ++i)
                {
                    const char16_t ch = units[i];
                    // Tabs, line ends and objects get their widths below.
                    if (ch == kTab || IsHardEnd(ch) || ch == kObject)
                        continue;
                    const int w = font.Read(ch);
                    out[i] = w != kUnmeasured ? w : CharWidth(font, ch, document.Format(format));
                }
                continue;
            }
            LONG from = pos;
            if (pos == line.start)
                while (from > document.RunStart(run) && document.CharAt(from - 1) > 0x20 &&
                       document.CharAt(from - 1) != kObject)
                    --from;
            if (from == pos)
            {
                ShapedWidths(font, document.Format(format), document.Range(pos, runEnd).data(),
                             static_cast<size_t>(runEnd - pos), out);
                continue;
            }
            piece.assign(static_cast<size_t>(runEnd - from), 0);
            ShapedWidths(font, document.Format(format), document.Range(from, runEnd).data(),
                         piece.size(), piece.data());
            std::copy(piece.begin() + (pos - from), piece.end(), out);
        }
    }
    // The line's characters (taken after the measuring above, which may move the text's gap).
    const char16_t* const text = document.Range(line.start, lineEnd).data();
    // Tabs go to stops counted from the line's indent, as the layout counted them.
    ParagraphLines para;
    para.Start(document.ParagraphFormatAt(line.start), *this);
    para.first = line.start == 0 || document.CharAt(line.start - 1) == kParagraphEnd;
    // The cells that lines before this one in the paragraph ended.
    if (!para.cellEdges.empty())
        for (LONG pos = line.start; pos > 0 && document.CharAt(pos - 1) != kParagraphEnd; --pos)
            para.cell += document.CharAt(pos - 1) == kTab ? 1 : 0;
    int x = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t ch = text[i];
        int& w = widths[i];
        if (IsHardEnd(ch))
            w = 0;
        else if (ch == kTab)
            w = para.TabWidth(x);
        else if (ch == kObject)
        {
            const int shaped = w;
            w = UnitWidth(document, line.start + static_cast<LONG>(i));
            if (shapes && w == 0)
                w = shaped;
        }
        x += w;
    }
    // A justified line that wraps fills its width: the room left goes to its blanks (those
    // before its last word), a pixel more to the first ones where it does not divide evenly.
    para.wrapWidth = m_width > 0 ? m_width : 0;
    if (para.alignment != 3 || line.end != LineEnd::Wrapped || para.wrapWidth <= 0)
        return;
    size_t last = n;
    while (last > 0 && text[last - 1] == u' ')
        --last;
    int used = 0;
    size_t blanks = 0;
    for (size_t i = 0; i < last; ++i)
    {
        used += widths[i];
        blanks += text[i] == u' ' ? 1 : 0;
    }
    const int room = para.Limit() - used;
    if (blanks == 0 || room <= 0)
        return;
    size_t seen = 0;
    for (size_t i = 0; i < last; ++i)
        if (text[i] == u' ')
        {
            widths[i] += room / static_cast<int>(blanks) + (seen < static_cast<size_t>(room) % blanks ? 1 : 0);
            ++seen;
        }
}

int LineLayout::Measure(const TextDocument& document, LONG start, LONG end)
{
    const LONG index = LineFromChar(start);
    const LayoutLine line = Line(index);
    std::vector<int> widths;
    LineWidths(document, index, widths);
    int x = 0;
    end = std::min(end, line.start + line.TextLength());
    for (LONG pos = std::max(start, line.start); pos < end; ++pos)
        x += widths[static_cast<size_t>(pos - line.start)];
    return x;
}

int LineLayout::XOf(const TextDocument& document, LONG pos)
{
    if (LineCount() == 0)
        return 0;
    const LayoutLine line = Line(LineFromChar(pos));
    return line.left + Measure(document, line.start, pos);
}

LONG LineLayout::CharFromX(const TextDocument& document, LONG index, int x)
{
    const LONG lineIndex = std::clamp<LONG>(index, 0, LineCount() - 1);
    const LayoutLine line = Line(lineIndex);
    std::vector<int> widths;
    LineWidths(document, lineIndex, widths);
    int left = line.left;
    const LONG end = line.start + line.TextLength();
    for (LONG pos = line.start; pos < end; ++pos)
    {
        const int w = widths[static_cast<size_t>(pos - line.start)];
        if (x < left + (w + 1) / 2)
            return pos;
        left += w;
    }
    return end;
}
} // namespace richedit
