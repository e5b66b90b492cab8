// Lines of the layout as the painter and the caret use them: the same wrapping whether widths
// are kept per character or measured a word at a time, kerning measured as a whole, one
// baseline for runs of different sizes, indents, alignment and tab stops at the measurer's
// resolution, and pictures at their size.
#include "EngineFixture.h"

#include "platform/richedit/LineLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace richedit::test
{
namespace
{
// The fixed model, measured a run at a time; "AV" kerns by `kern` pixels (on the V), the way
// a shaping device tells it only when the pair is measured together.
class ShapingMeasurer : public TextMeasurer
{
public:
    explicit ShapingMeasurer(int kern = 0, int dpi = 96) : m_kern(kern), m_dpi(dpi) {}
    void MeasureRun(std::u16string_view text, const CharFormat& format, int* widths) override
    {
        for (size_t i = 0; i < text.size(); ++i)
        {
            widths[i] = m_fixed.CharWidth(text[i], format);
            if (i > 0 && text[i - 1] == u'A' && text[i] == u'V')
                widths[i] += m_kern;
        }
    }
    // Ascent and descent grow with the size: 200 twips stand 12 up and 4 down.
    FontExtents Extents(const CharFormat& format) override
    {
        return {static_cast<int>(format.sizeTwips * 12 / 200), static_cast<int>(format.sizeTwips * 4 / 200)};
    }
    bool ShapesRuns() const override { return true; }
    int DpiX() const override { return m_dpi; }
    int DpiY() const override { return m_dpi; }

private:
    FixedMeasurer m_fixed;
    int m_kern;
    int m_dpi;
};

std::vector<std::pair<LONG, LONG>> LinesOf(const LineLayout& layout)
{
    std::vector<std::pair<LONG, LONG>> out;
    for (LONG i = 0; i < layout.LineCount(); ++i)
        out.emplace_back(layout.Line(i).start, layout.Line(i).length);
    return out;
}

TEST(LayoutLines, WordsMeasuredAsWholesWrapAsCharactersKeptOneByOne)
{
    struct Case
    {
        std::u16string text;
        int width;
    } cases[] = {
        {u"", 80},
        {u"ab\rcd\ref", 0},
        {u"ab\r", 0},
        {u"ab\vcd", 0},
        {u"aaa bbb ccc", 40},
        {u"aaaa     b", 40},
        {u"abcdefghij", 40},
        {u"\xAC00\xAC01 \xAC02\xAC03", 40},
        {u"one two\tthree four five\rsix seven eight nine ten\veleven", 56},
        {std::u16string(1000, u'x') + u" tail", 100},
    };
    FixedMeasurer fixed;
    ShapingMeasurer shaping;
    for (const Case& c : cases)
    {
        TextDocument doc;
        doc.Replace(0, 0, c.text, CharFormat());
        LineLayout one(fixed);
        LineLayout whole(shaping);
        one.SetWidth(c.width);
        whole.SetWidth(c.width);
        one.Build(doc);
        whole.Build(doc);
        EXPECT_EQ(LinesOf(whole), LinesOf(one)) << "width " << c.width;
        for (LONG i = 0; i < one.LineCount(); ++i)
        {
            std::vector<int> a, b;
            one.LineWidths(doc, i, a);
            whole.LineWidths(doc, i, b);
            EXPECT_EQ(a, b) << "line " << i;
        }
    }
}

// Each hard end ends its line and the line says which: a paragraph end, a manual line break,
// a page break (a printed page ends with that line), on both ways of measuring, and an edit
// that types a page break into a line lays it out as a build of the new text would.
TEST(LayoutLines, HardEndsEndTheirLinesAndSayHow)
{
    struct Line
    {
        LONG start;
        LONG length;
        LineEnd end;
        bool operator==(const Line& o) const
        {
            return start == o.start && length == o.length && end == o.end;
        }
    };
    struct Case
    {
        const char* name;
        std::u16string text;
        int width;
        std::vector<Line> lines;
    } cases[] = {
        {"page break inside a line", u"ab\fcd", 0,
         {{0, 3, LineEnd::Page}, {3, 2, LineEnd::Document}}},
        {"page break at the end", u"ab\f", 0, {{0, 3, LineEnd::Page}, {3, 0, LineEnd::Document}}},
        {"page break alone between paragraphs", u"ab\r\fcd\r", 0,
         {{0, 3, LineEnd::Paragraph},
          {3, 1, LineEnd::Page},
          {4, 3, LineEnd::Paragraph},
          {7, 0, LineEnd::Document}}},
        {"every hard end", u"a\vb\fc\rd", 0,
         {{0, 2, LineEnd::Break},
          {2, 2, LineEnd::Page},
          {4, 2, LineEnd::Paragraph},
          {6, 1, LineEnd::Document}}},
        {"page break after wrapped words", u"aaa bbb\fcc", 40,
         {{0, 4, LineEnd::Wrapped}, {4, 4, LineEnd::Page}, {8, 2, LineEnd::Document}}},
    };
    FixedMeasurer fixed;
    ShapingMeasurer shaping;
    TextMeasurer* measurers[] = {&fixed, &shaping};
    for (const Case& c : cases)
        for (TextMeasurer* measurer : measurers)
        {
            SCOPED_TRACE(std::string(c.name) + (measurer == &fixed ? ", fixed" : ", shaping"));
            TextDocument doc;
            doc.Replace(0, 0, c.text, CharFormat());
            LineLayout layout(*measurer);
            layout.SetWidth(c.width);
            layout.Build(doc);
            std::vector<Line> lines;
            for (LONG i = 0; i < layout.LineCount(); ++i)
                lines.push_back({layout.Line(i).start, layout.Line(i).length, layout.Line(i).end});
            ASSERT_EQ(lines.size(), c.lines.size());
            for (size_t i = 0; i < lines.size(); ++i)
                EXPECT_TRUE(lines[i] == c.lines[i])
                    << "line " << i << ": " << lines[i].start << "+" << lines[i].length << " end "
                    << static_cast<int>(lines[i].end);
            // The same text typed as the text without its page breaks, then each page break
            // typed into its place.
            TextDocument typed;
            std::u16string without = c.text;
            without.erase(std::remove(without.begin(), without.end(), u'\f'), without.end());
            typed.Replace(0, 0, without, CharFormat());
            LineLayout edited(*measurer);
            edited.SetWidth(c.width);
            edited.Build(typed);
            for (size_t at = 0; at < c.text.size(); ++at)
                if (c.text[at] == u'\f')
                {
                    typed.Replace(static_cast<LONG>(at), static_cast<LONG>(at), u"\f", CharFormat());
                    edited.Update(typed, static_cast<LONG>(at), 0, 1);
                }
            EXPECT_EQ(LinesOf(edited), LinesOf(layout));
            for (LONG i = 0; i < edited.LineCount() && i < layout.LineCount(); ++i)
                EXPECT_EQ(edited.Line(i).end, layout.Line(i).end) << "line " << i;
        }
}

TEST(LayoutLines, TheWordsKeptAreBoundedAndTheLinesStayTheSame)
{
    std::u16string text;
    for (int i = 0; i < 70000; ++i)
    {
        for (char c : "w" + std::to_string(i))
            text += static_cast<char16_t>(c);
        text += u' ';
    }
    TextDocument doc;
    doc.Replace(0, 0, text, CharFormat());
    FixedMeasurer fixed;
    ShapingMeasurer shaping;
    LineLayout one(fixed);
    LineLayout whole(shaping);
    one.SetWidth(300);
    whole.SetWidth(300);
    one.Build(doc);
    whole.Build(doc);
    EXPECT_LE(whole.CachedWords(), 50000u);
    EXPECT_GT(whole.CachedWords(), 0u);
    EXPECT_EQ(LinesOf(whole), LinesOf(one));
}

TEST(LayoutLines, KerningIsMeasuredOverTheWholeWordAndTheCaretFollowsIt)
{
    TextDocument doc;
    doc.Replace(0, 0, u"AVAV AV", CharFormat());
    ShapingMeasurer kerned(-4);
    LineLayout layout(kerned);
    // "AVAV" is 32 pixels unkerned and 24 kerned: kerned, it fits a 24-pixel line.
    layout.SetWidth(24);
    layout.Build(doc);
    EXPECT_EQ(LinesOf(layout), (std::vector<std::pair<LONG, LONG>>{{0, 5}, {5, 2}}));
    std::vector<int> widths;
    layout.LineWidths(doc, 0, widths);
    EXPECT_EQ(widths, (std::vector<int>{8, 4, 8, 4, 8}));
    EXPECT_EQ(layout.Measure(doc, 0, 4), 24);
    EXPECT_EQ(layout.XOf(doc, 3), 20);
    // A point on the right half of the kerned V is after it.
    EXPECT_EQ(layout.CharFromX(doc, 0, 11), 2);
    EXPECT_EQ(layout.CharFromX(doc, 0, 9), 1);
}

// The shaping model counting the runs it measures; a 'W' is wider than two bytes hold.
class CountingMeasurer : public ShapingMeasurer
{
public:
    using ShapingMeasurer::ShapingMeasurer;
    void MeasureRun(std::u16string_view text, const CharFormat& format, int* widths) override
    {
        ++runs;
        ShapingMeasurer::MeasureRun(text, format, widths);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == u'W')
                widths[i] = 70000;
    }
    int runs = 0;
};

// Runs of three formats with a kerned pair, tabs, a table row with its cell edges, a justified
// paragraph, a word longer than a line and a character too wide for the widths kept.
void MixedDocument(TextDocument& doc)
{
    CharFormat bold;
    bold.bold = true;
    CharFormat large;
    large.sizeTwips = 400;
    doc.Replace(0, 0,
                u"plain AVAV words\tand\ttabs\rcell\tcell two\tlast\r"
                u"justified words fill the line they stand on and wrap\r" +
                    std::u16string(40, u'x') + u" W wide\rlast line",
                CharFormat());
    doc.ApplyFormat(6, 10, FormatChange{CFM_BOLD, CFE_BOLD, bold});
    doc.ApplyFormat(11, 25, FormatChange{CFM_SIZE, 0, large});
    ParaFormat row;
    row.inTable = true;
    row.cellEdgesTwips = {1440, 2160, 2880};
    doc.SetParagraphFormat(26, row);
    ParaFormat justified;
    justified.alignment = 3;
    doc.SetParagraphFormat(45, justified);
}

// A layout that keeps the widths it measured while building gives each line the widths a
// layout measuring them again gives, without measuring, until an edit; a width too large to
// keep is measured again.
TEST(LayoutLines, TheWidthsKeptWhileBuildingAreThoseMeasuredAgain)
{
    TextDocument doc;
    MixedDocument(doc);
    CountingMeasurer keeping(-4);
    CountingMeasurer measuring(-4);
    LineLayout kept(keeping);
    LineLayout again(measuring);
    kept.KeepLineWidths(true);
    for (LineLayout* layout : {&kept, &again})
        layout->SetWidth(200);
    kept.Build(doc);
    again.Build(doc);
    ASSERT_EQ(LinesOf(kept), LinesOf(again));
    const auto compare = [&](const char* when) {
        // Without its word caches the layout has to measure every line it does not keep.
        LineLayout::Measures away;
        kept.SwapMeasures(away);
        bool wide = false;
        for (LONG i = 0; i < kept.LineCount(); ++i)
        {
            const int before = keeping.runs;
            std::vector<int> a, b;
            kept.LineWidths(doc, i, a);
            again.LineWidths(doc, i, b);
            EXPECT_EQ(a, b) << when << ", line " << i;
            const LayoutLine line = kept.Line(i);
            const bool hasWide = doc.Range(line.start, line.start + line.length).find(u'W') !=
                                 std::u16string_view::npos;
            wide = wide || hasWide;
            if (hasWide)
            {
                EXPECT_GT(keeping.runs, before) << when << ", line " << i << " is measured again";
            }
            else
            {
                EXPECT_EQ(keeping.runs, before) << when << ", line " << i << " is kept";
            }
        }
        EXPECT_TRUE(wide) << "the document has a line with a width too large to keep";
    };
    compare("built");
    // Edits that change the widths of the first line and leave the length as it was: the
    // lines between them moved and came back.
    doc.Replace(0, 5, u"AVAVAV", CharFormat());
    kept.Update(doc, 0, 5, 6);
    again.Update(doc, 0, 5, 6);
    doc.Replace(doc.Length() - 1, doc.Length(), u"", CharFormat());
    kept.Update(doc, doc.Length(), 1, 0);
    again.Update(doc, doc.Length(), 1, 0);
    ASSERT_EQ(LinesOf(kept), LinesOf(again));
    for (LONG i = 0; i < kept.LineCount(); ++i)
    {
        std::vector<int> a, b;
        kept.LineWidths(doc, i, a);
        again.LineWidths(doc, i, b);
        EXPECT_EQ(a, b) << "edited, line " << i;
    }
    // Built again, the widths are kept again.
    kept.Build(doc);
    again.Build(doc);
    compare("built again");
}

// The measures of one layout go on in another: it measures nothing the first measured, lays
// out the same lines, and the first goes on measuring afresh with what it got back.
TEST(LayoutLines, ALayoutGoesOnWithTheMeasuresOfAnother)
{
    TextDocument doc;
    MixedDocument(doc);
    CountingMeasurer firstDevice(-4);
    CountingMeasurer secondDevice(-4);
    LineLayout first(firstDevice);
    first.SetWidth(200);
    first.Build(doc);
    std::vector<std::vector<int>> widths(static_cast<size_t>(first.LineCount()));
    for (LONG i = 0; i < first.LineCount(); ++i)
        first.LineWidths(doc, i, widths[static_cast<size_t>(i)]);
    const size_t words = first.CachedWords();
    ASSERT_GT(words, 0u);

    LineLayout::Measures measures;
    first.SwapMeasures(measures);
    EXPECT_EQ(first.CachedWords(), 0u);
    EXPECT_EQ(first.CachedFonts(), 0u);
    LineLayout second(secondDevice);
    second.SwapMeasures(measures);
    EXPECT_EQ(second.CachedWords(), words);
    second.SetWidth(200);
    second.Build(doc);
    EXPECT_EQ(secondDevice.runs, 0);
    EXPECT_EQ(LinesOf(second), LinesOf(first));

    // The first layout's widths of its lines, measured again on its own device.
    const int before = firstDevice.runs;
    for (LONG i = 0; i < first.LineCount(); ++i)
    {
        std::vector<int> again;
        first.LineWidths(doc, i, again);
        EXPECT_EQ(again, widths[static_cast<size_t>(i)]) << "line " << i;
    }
    EXPECT_GT(firstDevice.runs, before);
}

TEST(LayoutLines, RunsOfDifferentSizesStandOnOneBaseline)
{
    TextDocument doc;
    CharFormat small;
    CharFormat large;
    large.sizeTwips = 600;
    doc.Replace(0, 0, u"ab\rcd", small);
    doc.Replace(1, 1, u"X", large);
    ShapingMeasurer measurer;
    LineLayout layout(measurer);
    layout.Build(doc);
    ASSERT_EQ(layout.LineCount(), 2);
    // Small: 12 up, 4 down; large: 36 up, 12 down.
    EXPECT_EQ(layout.Line(0).ascent, 36);
    EXPECT_EQ(layout.Line(0).height, 36 + 12);
    EXPECT_EQ(layout.Line(1).ascent, 12);
    EXPECT_EQ(layout.Line(1).height, 16);
    EXPECT_EQ(layout.LineTop(1), 48);
}

TEST(LayoutLines, IndentsAlignmentAndTabStopsFollowTheResolution)
{
    struct Case
    {
        int dpi;
        ParaFormat format;
        const char16_t* text;
        int left;     // of the first line
        int tabWidth; // of the tab after "a" (0: no tab)
    } cases[] = {
        {96, {1440, 0, 0, 0, false, {}}, u"ab", 96, 0},
        {192, {1440, 0, 0, 0, false, {}}, u"ab", 192, 0},
        {96, {1440, 0, -720, 0, false, {}}, u"ab", 48, 0},
        // 200 pixels wide, "ab" is 16: centred at 92, right at 184; a right indent of 720
        // twips (48 pixels) leaves 152.
        {96, {0, 0, 0, 1, false, {}}, u"ab", 92, 0},
        {96, {0, 0, 0, 2, false, {}}, u"ab", 184, 0},
        {96, {0, 720, 0, 2, false, {}}, u"ab", 136, 0},
        // Tab stops every 720 twips: 48 pixels at 96 dpi, 96 at 192; from the indent.
        {96, {0, 0, 0, 0, false, {}}, u"a\tb", 0, 40},
        {192, {0, 0, 0, 0, false, {}}, u"a\tb", 0, 88},
        {96, {300, 0, 0, 0, false, {}}, u"a\tb", 20, 20},
    };
    for (const Case& c : cases)
    {
        TextDocument doc;
        doc.Replace(0, 0, c.text, CharFormat());
        doc.SetParagraphFormat(0, c.format);
        for (int shapes = 0; shapes < 2; ++shapes)
        {
            ShapingMeasurer shaping(0, c.dpi);
            struct FixedAt : FixedMeasurer
            {
                int dpi = 96;
                int DpiX() const override { return dpi; }
                int DpiY() const override { return dpi; }
            } fixed;
            fixed.dpi = c.dpi;
            TextMeasurer& measurer = shapes ? static_cast<TextMeasurer&>(shaping) : fixed;
            LineLayout layout(measurer);
            layout.SetWidth(200);
            layout.Build(doc);
            SCOPED_TRACE(testing::Message() << "dpi " << c.dpi << " shapes " << shapes << " left "
                                            << c.left);
            EXPECT_EQ(layout.Line(0).left, c.left);
            EXPECT_EQ(layout.XOf(doc, 0), c.left) << "the caret stands where the line starts";
            if (c.tabWidth)
            {
                std::vector<int> widths;
                layout.LineWidths(doc, 0, widths);
                EXPECT_EQ(widths[1], c.tabWidth);
            }
        }
    }
}

TEST(LayoutLines, AJustifiedLineFillsItsWidthAtItsBlanks)
{
    // 8 pixels a character, 100 pixels a line: "aa bb cc dd" (88) fits and wraps before "ee".
    TextDocument doc;
    doc.Replace(0, 0, u"aa bb cc dd ee\rshort line", CharFormat());
    ParaFormat justified;
    justified.alignment = 3;
    doc.SetParagraphFormat(0, justified);
    FixedMeasurer measurer;
    LineLayout layout(measurer);
    layout.SetWidth(100);
    layout.Build(doc);
    ASSERT_EQ(layout.Line(0).length, 12);
    std::vector<int> widths;
    layout.LineWidths(doc, 0, widths);
    // 88 of the last word's end, 12 pixels of room over three blanks; the hanging blank keeps
    // its own width.
    EXPECT_EQ(widths, (std::vector<int>{8, 8, 12, 8, 8, 12, 8, 8, 12, 8, 8, 8}));
    EXPECT_EQ(layout.XOf(doc, 9), 100 - 16) << "the last word ends at the right edge";
    EXPECT_EQ(layout.CharFromX(doc, 0, 33), 4) << "b at 28, the next b at 36";
    // The paragraph's last line and a paragraph of another alignment are not stretched.
    layout.LineWidths(doc, 1, widths);
    EXPECT_EQ(widths, (std::vector<int>{8, 8, 0}));
    layout.LineWidths(doc, 2, widths);
    EXPECT_EQ(widths[5], 8);
}

TEST(LayoutLines, AParagraphsNewFormatPlacesItsLinesAndLeavesTheNextParagraphAlone)
{
    TextDocument doc;
    doc.Replace(0, 0, u"aa\rbb\rcc", CharFormat());
    FixedMeasurer measurer;
    LineLayout layout(measurer);
    layout.SetWidth(100);
    doc.AddObserver(&layout);
    layout.Build(doc);
    ParaFormat centred;
    centred.alignment = 1;
    doc.SetParagraphFormat(3, centred);
    EXPECT_EQ(doc.ParagraphFormatAt(3).alignment, 1);
    EXPECT_EQ(doc.ParagraphFormatAt(6).alignment, 0) << "the next paragraph keeps its format";
    EXPECT_EQ(doc.ParagraphFormatAt(0).alignment, 0);
    // Laid out again at once: the centred line stands in the middle, the others at the edge.
    EXPECT_EQ(layout.Line(1).left, 42);
    EXPECT_EQ(layout.Line(0).left, 0);
    EXPECT_EQ(layout.Line(2).left, 0);
    doc.RemoveObserver(&layout);
}

TEST(LayoutLines, TheCellsOfATableRowStartAtTheirEdges)
{
    TextDocument doc;
    doc.Replace(0, 0, u"one\ttwo\tthree\rafter\tx", CharFormat());
    ParaFormat row;
    row.inTable = true;
    row.cellEdgesTwips = {1500, 3000, 4500}; // 100, 200 and 300 pixels
    doc.SetParagraphFormat(0, row);
    doc.SetParagraphFormat(14, ParaFormat());
    for (int shapes = 0; shapes < 2; ++shapes)
    {
        ShapingMeasurer shaping;
        FixedMeasurer fixed;
        TextMeasurer& measurer = shapes ? static_cast<TextMeasurer&>(shaping) : fixed;
        LineLayout layout(measurer);
        layout.SetWidth(400);
        layout.Build(doc);
        EXPECT_EQ(layout.XOf(doc, 4), 100) << "the second cell";
        EXPECT_EQ(layout.XOf(doc, 8), 200) << "the third cell";
        // A paragraph after the row keeps the default stops.
        EXPECT_EQ(layout.XOf(doc, 20), 48);
    }
}

TEST(LayoutLines, APictureIsAsWideAndTallAsItsScaledGoal)
{
    RichText rich;
    rich.text = u"a\xFFFC" u"b";
    rich.AddRun(0, CharFormat());
    EmbeddedObject picture;
    picture.widthTwips = 1500;  // 100 pixels at 96 dpi
    picture.heightTwips = 900;  // 60
    picture.scaleX = 50;
    picture.scaleY = 200;
    rich.objects[1] = picture;
    TextDocument doc;
    doc.SetRich(rich);
    for (int shapes = 0; shapes < 2; ++shapes)
    {
        ShapingMeasurer shaping;
        FixedMeasurer fixed;
        TextMeasurer& measurer = shapes ? static_cast<TextMeasurer&>(shaping) : fixed;
        LineLayout layout(measurer);
        layout.Build(doc);
        std::vector<int> widths;
        layout.LineWidths(doc, 0, widths);
        EXPECT_EQ(widths, (std::vector<int>{8, 50, 8})) << shapes;
        EXPECT_EQ(layout.Line(0).ascent, 120) << "the picture stands on the baseline";
        EXPECT_GE(layout.Line(0).height, 120);
    }
    // Without a goal, a bitmap's own pixels; however many it says it has, a bounded size.
    FixedMeasurer fixed;
    LineLayout layout(fixed);
    struct Case
    {
        LONG pixels;
        LONG shown;
    } cases[] = {{64, 64}, {100000, 32767}, {0, 0}};
    for (const Case& c : cases)
    {
        EmbeddedObject bitmap;
        bitmap.pictureWidth = c.pixels;
        bitmap.pictureHeight = c.pixels;
        const SIZE size = layout.ObjectSize(bitmap);
        EXPECT_EQ(size.cx, c.shown) << c.pixels;
        EXPECT_EQ(size.cy, c.shown) << c.pixels;
    }
}
} // namespace
} // namespace richedit::test
