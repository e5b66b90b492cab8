// Lines of the rich edit engine's document: paragraphs broken at manual line breaks and wrapped
// at word boundaries to the width of the formatting rectangle less the paragraph's indents, and
// placed by its alignment. Lines keep their first character and their top in a StepVector, so
// line questions cost O(log n); as an observer of the document the layout lays out again only
// the paragraphs an edit touched and shifts the lines after them.
//
// Widths come from the measurer: kept one per character and font when the measurer's widths do
// not depend on their neighbours, else measured a word at a time (shaped, kerned) and kept per
// word and font. A line's height is the largest ascent plus the largest descent of what it
// holds; its runs stand on one baseline. A picture stands on the baseline at its size.
#pragma once

#include "platform/richedit/StepVector.h"
#include "platform/richedit/TextDocument.h"
#include "platform/richedit/TextMeasurer.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace richedit
{
class TextDocument;

// How a line ends.
enum class LineEnd : BYTE
{
    Wrapped,   // the text goes on in the next line
    Paragraph, // a paragraph end (CR)
    Break,     // a manual line break (\line, vertical tab)
    Page,      // a page break (\page): the line ends, and a printed page ends with it
    Document,  // the last line, with no line end
};

struct LayoutLine
{
    LONG start = 0;  // first character
    LONG length = 0; // characters, the line-end character included
    LONG top = 0;    // pixels from the top of the document
    int height = 0;  // pixels
    int ascent = 0;  // pixels from the top to the baseline
    int left = 0;    // pixels from the layout's left edge to the first character (indent, alignment)
    LineEnd end = LineEnd::Document;

    // Characters without the line-end character.
    LONG TextLength() const
    {
        return end == LineEnd::Paragraph || end == LineEnd::Break || end == LineEnd::Page
                   ? length - 1
                   : length;
    }
};

class WINAPI_EXPORT LineLayout : public DocumentObserver
{
public:
    explicit LineLayout(TextMeasurer& measurer);

    // Follows the document's edits (Update for text and measured formats, Build for a whole
    // new content).
    void DocumentChanged(const TextDocument& document, const DocumentChange& change) override;

    // Width in pixels at which lines wrap; 0 or less: no wrapping.
    void SetWidth(int width) { m_width = width; }
    int Width() const { return m_width; }

    // Lays out the whole document.
    void Build(const TextDocument& document);
    // After document.Replace(start, start + removed, insert of inserted characters): lays out
    // again the paragraphs from the one holding start to the one holding the insert's end.
    void Update(const TextDocument& document, LONG start, LONG removed, LONG inserted);
    // Forgets cached widths (after the device or the formats' meaning changed).
    void ClearMeasures()
    {
        ForgetMeasuredFonts();
        m_measures = Measures();
    }

    // What a layout has measured on its device: the widths of each font and of its words.
    // Opaque to everyone but layouts; see SwapMeasures.
    struct Measures;
    // Exchanges what this layout has measured with `other`: a layout measuring on another
    // device of the same kind and resolution goes on with the widths a layout before it
    // measured (the printer's jobs do), and gives them back when it is done.
    void SwapMeasures(Measures& other);

    // Fonts whose widths are cached; a whole-document layout starts afresh past a bound, so
    // an editor that loads document after document does not keep every font it ever saw.
    size_t CachedFonts() const;
    // Words whose shaped widths are kept (for a measurer that shapes), bounded the same way.
    size_t CachedWords() const;
    static constexpr size_t kMaxCachedFonts = 512;

    // With keep set, Build keeps the shaped width of each character it measured (two bytes a
    // character, documents up to kMaxKeptWidths characters), and LineWidths reads them instead
    // of measuring each word of the line again: for a layout whose lines are all drawn once
    // (a printed document), not for one that follows edits. Any edit forgets them.
    void KeepLineWidths(bool keep)
    {
        m_keepWidths = keep;
        if (!keep)
            m_keptWidths.clear();
    }
    static constexpr size_t kMaxKeptWidths = size_t{1} << 24;

    LONG LineCount() const { return static_cast<LONG>(m_lines.size()); }
    LayoutLine Line(LONG index) const { return m_lines.Get(static_cast<size_t>(index)); }
    // The line holding character pos (a position at the end of the text is in the last line).
    LONG LineFromChar(LONG pos) const;
    // Top of the line in pixels from the top of the document; LineTop(LineCount()) is the
    // height of the whole document.
    int LineTop(LONG index) const;
    // The line at y pixels from the top of the document.
    LONG LineFromY(int y) const;
    // The first line whose top is at y pixels or below (LineCount() when none).
    LONG FirstLineFrom(int y) const { return static_cast<LONG>(m_lines.LowerBound<1>(y)); }

    // Width in pixels of characters [start, end) of a line, from its start; used for caret
    // and hit positions.
    int Measure(const TextDocument& document, LONG start, LONG end);
    // Pixels from the layout's left edge to the character at pos, in its line.
    int XOf(const TextDocument& document, LONG pos);
    // The character position in line index nearest to x pixels from the layout's left edge.
    LONG CharFromX(const TextDocument& document, LONG index, int x);
    // The advance in pixels of each character of line index, as the layout measured them (a
    // tab to its stop or cell edge, a picture at its size, the line end 0, the blanks of a
    // justified line widened to fill it): what painting, the caret and hit-testing use.
    void LineWidths(const TextDocument& document, LONG index, std::vector<int>& widths);

    // Pixels of a picture (its goal size scaled, at the measurer's resolution); {0, 0} when the
    // object has no size of its own and is measured as a character.
    SIZE ObjectSize(const EmbeddedObject& object) const;
    // Pixels from one default tab stop to the next.
    int TabStop() const;
    // Pixels of a length in twips across and down.
    int TwipsToX(LONG twips) const;
    int TwipsToY(LONG twips) const;

    // The width of a character not measured yet; measured widths are below it.
    static constexpr int kUnmeasured = std::numeric_limits<int>::max() / 2;

private:
    struct Widths
    {
        Widths() { view.fill(Unmeasured()); }
        // Widths by UTF-16 unit in pages of 256, made when a character of the page is first
        // measured, so a document with many fonts stays small; kUnmeasured until measured.
        std::array<std::unique_ptr<int[]>, 256> pages;
        // Every page for reading: the page made, or else a shared page of kUnmeasured, so
        // reading a width needs no test.
        std::array<const int*, 256> view;
        int& At(char16_t ch)
        {
            auto& page = pages[ch >> 8];
            if (!page)
            {
                page = std::make_unique<int[]>(256);
                std::fill_n(page.get(), 256, kUnmeasured);
                view[ch >> 8] = page.get();
            }
            return page[ch & 0xFF];
        }
        int Read(char16_t ch) const { return view[ch >> 8][ch & 0xFF]; }
        // Shaped widths of words, for measurers whose widths depend on their neighbours.
        std::unordered_map<std::u16string, std::vector<int>> words;
        static const int* Unmeasured()
        {
            static const std::array<int, 256> page = [] {
                std::array<int, 256> all;
                all.fill(kUnmeasured);
                return all;
            }();
            return page.data();
        }
        int ascent = 0;
        int descent = 0;
    };

public:
    struct Measures
    {
        std::unordered_map<std::u16string, Widths> fonts;
        size_t words = 0; // in the word caches of all fonts
    };

private:
    // Forgets the pointers into the fonts' widths (before they go or move).
    void ForgetMeasuredFonts()
    {
        for (auto& recent : m_recent)
            recent = Recent();
        m_byIndex.clear();
    }
    Widths& WidthsFor(const CharFormat& format);
    // The widths of the document's format index (cached per index).
    Widths& WidthsOf(const TextDocument& document, FormatIndex index)
    {
        if (m_generation == document.FormatGeneration() && index < m_byIndex.size() &&
            m_byIndex[index])
            return *m_byIndex[index];
        return MakeWidthsOf(document, index);
    }
    Widths& MakeWidthsOf(const TextDocument& document, FormatIndex index);
    Widths& Lookup(const CharFormat& format);
    int CharWidth(Widths& widths, char16_t ch, const CharFormat& format);
    // Shaped widths of text[0, n) in a format, a word at a time (through the word cache).
    void ShapedWidths(Widths& widths, const CharFormat& format, const char16_t* text, size_t n,
                      int* out);
    // The width of the character at pos other than a tab (pictures are their size).
    int UnitWidth(const TextDocument& document, LONG pos);
    // Lays out [start, end) (whole paragraphs) into out, the first line's top at top.
    void LayoutRange(const TextDocument& document, LONG start, LONG end, LONG top,
                     std::vector<LayoutLine>& out);
    // The same for a measurer that shapes: widths of each paragraph measured word by word.
    void LayoutShaped(const TextDocument& document, LONG start, LONG end, LONG top,
                      std::vector<LayoutLine>& out);

    TextMeasurer& m_measurer;
    int m_width = 0;
    StepVector<LayoutLine, &LayoutLine::start, &LayoutLine::top> m_lines;
    LONG m_height = 0; // of all lines
    std::vector<Widths*> m_byIndex; // widths by format index, for m_generation
    uint64_t m_generation = ~uint64_t{0};
    Measures m_measures;
    std::u16string m_key; // reused for lookups, so measuring allocates nothing
    // The shaped width of each character as Build measured it (kKeptTooWide where it does not
    // fit), when keeping them; empty otherwise.
    bool m_keepWidths = false;
    std::vector<uint16_t> m_keptWidths;
    static constexpr uint16_t kKeptTooWide = 0xFFFF;
    struct Recent
    {
        std::u16string face;
        LONG sizeTwips = 0;
        bool bold = false;
        bool italic = false;
        BYTE charset = 0;
        Widths* widths = nullptr; // map nodes stay put, so the pointer stays good
    };
    // Documents switch between a handful of fonts all the time: the widths last looked up for
    // each, in slots chosen by a cheap hash of the measuring fields.
    Recent m_recent[16];
};
} // namespace richedit
