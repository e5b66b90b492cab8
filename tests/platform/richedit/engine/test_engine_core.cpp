// The engine's document, line layout, find and undo without any window.
#include "EngineFixture.h"

#include "platform/richedit/TextFind.h"
#include "platform/richedit/richedit.h"

#include <gtest/gtest.h>

#include <random>

using namespace richedit;
using richedit::test::FixedMeasurer;

namespace
{
CharFormat Bold()
{
    CharFormat f;
    f.bold = true;
    return f;
}

FormatChange MakeBold()
{
    FormatChange bold;
    bold.mask = CFM_BOLD;
    bold.effects = CFE_BOLD;
    return bold;
}

std::vector<std::pair<LONG, LONG>> Lines(LineLayout& layout)
{
    std::vector<std::pair<LONG, LONG>> out;
    for (LONG i = 0; i < layout.LineCount(); ++i)
        out.push_back({layout.Line(i).start, layout.Line(i).length});
    return out;
}
} // namespace

TEST(TextDocument, ReplaceKeepsFormatsAroundTheEdit)
{
    TextDocument doc;
    doc.Replace(0, 0, u"hello world", CharFormat());
    doc.ApplyFormat(0, 5, MakeBold());
    doc.Replace(5, 6, u"__", CharFormat()); // "hello__world"
    EXPECT_EQ(doc.Text(), u"hello__world");
    EXPECT_TRUE(doc.FormatAt(0).bold);
    EXPECT_TRUE(doc.FormatAt(4).bold);
    EXPECT_FALSE(doc.FormatAt(5).bold);
    EXPECT_FALSE(doc.FormatAt(7).bold);
    // Text typed after a bold character is bold, as editors do.
    EXPECT_TRUE(doc.InsertionFormatAt(5).bold);
    CharFormat first;
    EXPECT_EQ(doc.CommonMask(0, 5, first) & CFM_BOLD, static_cast<DWORD>(CFM_BOLD));
    EXPECT_EQ(doc.CommonMask(3, 8, first) & CFM_BOLD, 0u);
}

TEST(TextDocument, SliceAndReplaceRoundTripObjectsAndRuns)
{
    TextDocument doc;
    RichText rich;
    rich.text = u"a\xFFFC" u"b";
    rich.AddRun(0, CharFormat());
    rich.AddRun(2, Bold());
    EmbeddedObject picture;
    picture.rtf = "{\\pict}";
    rich.objects[1] = picture;
    doc.SetRich(rich);
    const RichText slice = doc.Slice(1, 3);
    EXPECT_EQ(slice.text, u"\xFFFC" u"b");
    ASSERT_EQ(slice.objects.count(0), 1u);
    doc.Replace(0, 3, RichText());
    EXPECT_EQ(doc.ObjectCount(0, doc.Length()), 0);
    doc.Replace(0, 0, slice);
    EXPECT_EQ(doc.Text(), u"\xFFFC" u"b");
    ASSERT_NE(doc.ObjectAt(0), nullptr);
    EXPECT_EQ(doc.ObjectAt(0)->rtf, "{\\pict}");
    EXPECT_TRUE(doc.FormatAt(1).bold);
}

// A scan for URLs covers whole paragraphs; a run that began before the scanned paragraph
// keeps its format for the characters before it.
TEST(TextDocument, MarkedLinksKeepTheRunsBeforeTheScannedRange)
{
    TextDocument doc;
    doc.Replace(0, 0, u"ab cd\rwww.x.kr ef", CharFormat());
    doc.ApplyFormat(2, 9, MakeBold()); // "cd\rwww" bold
    doc.MarkDetectedLinks(6, 17, {{6, 14}});
    for (LONG pos = 0; pos < doc.Length(); ++pos)
    {
        const CharFormat f = doc.FormatAt(pos);
        EXPECT_EQ(f.bold, pos >= 2 && pos < 9) << pos;
        EXPECT_EQ(f.link, pos >= 6 && pos < 14) << pos;
    }
    // Marking again with no URL takes the links off and leaves the rest as it was.
    doc.MarkDetectedLinks(6, 17, {});
    for (LONG pos = 0; pos < doc.Length(); ++pos)
    {
        EXPECT_EQ(doc.FormatAt(pos).bold, pos >= 2 && pos < 9) << pos;
        EXPECT_FALSE(doc.FormatAt(pos).link) << pos;
    }
    EXPECT_EQ(doc.RunCount(), 3u); // plain, bold, plain: the pieces merged again
}

struct WrapCase
{
    const char16_t* text;
    int width;
    std::vector<std::pair<LONG, LONG>> lines; // start, length (line end included)
};

TEST(LineLayout, WrapsAtWordBoundaries)
{
    const WrapCase cases[] = {
        {u"", 80, {{0, 0}}},
        {u"ab\rcd\ref", 0, {{0, 3}, {3, 3}, {6, 2}}},
        {u"ab\r", 0, {{0, 3}, {3, 0}}},
        {u"ab\vcd", 0, {{0, 3}, {3, 2}}},
        // 8 pixels a character: 40 pixels hold five.
        {u"aaa bbb ccc", 40, {{0, 4}, {4, 4}, {8, 3}}},
        // Spaces hang at the end of a line instead of wrapping.
        {u"aaaa     b", 40, {{0, 9}, {9, 1}}},
        // A word longer than the line breaks inside the word.
        {u"abcdefghij", 40, {{0, 5}, {5, 5}}},
        // Double-width characters: 16 pixels each, two to a 40-pixel line.
        {u"\xAC00\xAC01 \xAC02\xAC03", 40, {{0, 3}, {3, 2}}},
    };
    FixedMeasurer measurer;
    for (const auto& c : cases)
    {
        TextDocument doc;
        doc.Replace(0, 0, c.text, CharFormat());
        LineLayout layout(measurer);
        layout.SetWidth(c.width);
        layout.Build(doc);
        EXPECT_EQ(Lines(layout), c.lines) << "width " << c.width;
    }
}

// Document after document with fonts of their own: the width cache stays bounded, and the
// layout after a fresh start is the same as before it.
TEST(LineLayout, WidthCacheOfManyDocumentsStaysBounded)
{
    FixedMeasurer measurer;
    LineLayout layout(measurer);
    layout.SetWidth(40);
    std::vector<std::pair<LONG, LONG>> first;
    for (int n = 0; n < 3 * static_cast<int>(LineLayout::kMaxCachedFonts); ++n)
    {
        CharFormat format;
        format.face = u"Face" + std::u16string(1, static_cast<char16_t>(u'A' + n % 26)) +
                      std::u16string(1, static_cast<char16_t>(0x100 + n));
        TextDocument doc;
        doc.Replace(0, 0, u"aaa bbb ccc", format);
        layout.Build(doc);
        ASSERT_LE(layout.CachedFonts(), LineLayout::kMaxCachedFonts + 1);
        if (n == 0)
            first = Lines(layout);
        else
            EXPECT_EQ(Lines(layout), first) << n;
    }
}

TEST(LineLayout, IncrementalUpdateMatchesFullLayout)
{
    FixedMeasurer measurer;
    std::mt19937 random(7);
    const std::u16string pieces[] = {u"word ", u"\r", u"\xD55C\xAE00 ", u"x", u"\v", u"longerword "};
    TextDocument doc;
    LineLayout incremental(measurer);
    incremental.SetWidth(64);
    incremental.Build(doc);
    for (int step = 0; step < 400; ++step)
    {
        const LONG length = doc.Length();
        const LONG start = length ? static_cast<LONG>(random() % (length + 1)) : 0;
        const LONG removed = (random() % 3 == 0 && start < length)
                                 ? static_cast<LONG>(random() % std::min<LONG>(length - start, 12) + 1)
                                 : 0;
        const std::u16string& piece = pieces[random() % std::size(pieces)];
        const std::u16string insert = random() % 4 == 0 ? u"" : piece;
        doc.Replace(start, start + removed, insert, CharFormat());
        incremental.Update(doc, start, removed, static_cast<LONG>(insert.size()));
        LineLayout full(measurer);
        full.SetWidth(64);
        full.Build(doc);
        ASSERT_EQ(Lines(incremental), Lines(full)) << "step " << step;
    }
    // Lines found by position agree with the line starts.
    for (LONG i = 0; i < incremental.LineCount(); ++i)
        EXPECT_EQ(incremental.LineFromChar(incremental.Line(i).start), i);
}

struct FindCase
{
    const char16_t* what;
    LONG cpMin;
    LONG cpMax;
    DWORD flags;
    LONG expected;
};

TEST(TextFind, CaseWordDirectionAndRange)
{
    const std::u16string text = u"Cat cat concat CAT";
    //                             0   4   8      15
    const FindCase cases[] = {
        {u"cat", 0, -1, FR_DOWN, 0},
        {u"cat", 0, -1, FR_DOWN | FR_MATCHCASE, 4},
        {u"cat", 0, -1, FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE, 4},
        {u"cat", 5, -1, FR_DOWN | FR_WHOLEWORD, 15},
        {u"cat", 5, -1, FR_DOWN | FR_MATCHCASE, 11},
        // Without FR_DOWN: the last match in the range, searching back from the upper end.
        {u"cat", 0, -1, 0, 15},
        {u"cat", 0, -1, FR_MATCHCASE, 11},
        {u"cat", 14, 0, FR_MATCHCASE, 11},
        {u"cat", 10, 0, FR_WHOLEWORD, 4},
        // The match must lie wholly inside the range.
        {u"cat", 0, 6, FR_DOWN | FR_MATCHCASE, -1},
        {u"cat", 4, 7, FR_DOWN, 4},
        {u"dog", 0, -1, FR_DOWN, -1},
        {u"", 0, -1, FR_DOWN, -1},
        // Out-of-range positions are clamped.
        {u"CAT", -5, 1000, FR_DOWN | FR_MATCHCASE, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindText(text, c.cpMin, c.cpMax, c.what, c.flags).start, c.expected)
            << "range " << c.cpMin << ".." << c.cpMax << " flags " << c.flags;
    EXPECT_EQ(FindText(u"\xD55C\xAE00 \xD55C", 0, -1, u"\xD55C", FR_DOWN | FR_WHOLEWORD).start, 3);
}

// Patterns that repeat themselves: a partial match must fall back to the right place, and a
// match that is not a whole word must not hide an overlapping one after it.
TEST(TextFind, RepeatingPatternsAndOverlappingMatches)
{
    const std::u16string text = u"aabaabaaab abab ababab";
    //                             0         10   15
    const FindCase cases[] = {
        {u"aaab", 0, -1, FR_DOWN | FR_MATCHCASE, 6},
        {u"baab", 0, -1, FR_DOWN | FR_MATCHCASE, 2},
        {u"abab", 0, -1, FR_DOWN | FR_WHOLEWORD, 11},
        {u"abab", 12, -1, FR_DOWN, 16},
        {u"abab", 0, -1, FR_MATCHCASE, 18},
        {u"ABAB", 0, -1, 0, 18},
        {u"abab", 0, -1, FR_WHOLEWORD | FR_MATCHCASE, 11},
        {u"ababab", 0, -1, FR_DOWN | FR_WHOLEWORD, 16},
        {u"abac", 0, -1, FR_DOWN, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindText(text, c.cpMin, c.cpMax, c.what, c.flags).start, c.expected)
            << "flags " << c.flags << " from " << c.cpMin;
    const std::u16string many = std::u16string(300, u'a') + u"b";
    EXPECT_EQ(FindText(many, 0, -1, std::u16string(40, u'a') + u"b", FR_DOWN).start, 260);
    EXPECT_EQ(FindText(many, 0, -1, u"b" + std::u16string(40, u'a'), FR_DOWN).start, -1);
}

TEST(UndoStack, TypingMergesIntoOneStepAndOtherEditsDoNot)
{
    TextDocument doc;
    UndoStack undo;
    auto type = [&](LONG at, const char16_t* s) {
        const LONG n = static_cast<LONG>(std::u16string(s).size());
        undo.Push(std::make_unique<ReplaceCommand>(at, doc.Slice(at, at), n, EditKind::Typing));
        doc.Replace(at, at, s, CharFormat());
    };
    type(0, u"a");
    type(1, u"b");
    type(2, u"c");
    undo.StopMerging();
    type(3, u"d");
    LONG s = 0, e = 0;
    ASSERT_TRUE(undo.Undo(doc, s, e));
    EXPECT_EQ(doc.Text(), u"abc");
    ASSERT_TRUE(undo.Undo(doc, s, e));
    EXPECT_EQ(doc.Text(), u"");
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.Undo(doc, s, e));
}

TEST(UndoStack, KeepsOnlyTheNewestStepsWithinItsLimit)
{
    TextDocument doc;
    UndoStack undo;
    undo.SetLimit(2);
    for (const char16_t* s : {u"a", u"b", u"c"})
    {
        const LONG at = doc.Length();
        undo.Push(std::make_unique<ReplaceCommand>(at, doc.Slice(at, at), 1, EditKind::Other));
        doc.Replace(at, at, s, CharFormat());
    }
    LONG s = 0, e = 0;
    EXPECT_TRUE(undo.Undo(doc, s, e));
    EXPECT_TRUE(undo.Undo(doc, s, e));
    EXPECT_FALSE(undo.Undo(doc, s, e));
    EXPECT_EQ(doc.Text(), u"a");
    undo.SetLimit(0);
    undo.Push(std::make_unique<ReplaceCommand>(0, doc.Slice(0, 0), 0, EditKind::Other));
    EXPECT_FALSE(undo.CanUndo());
}
