// The indexed line operations against their definition, on hand-made and generated layouts.
#include "editor/HardLineIndex.h"
#include "editor/LineText.h"
#include "tests/editor/LineReference.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace
{
// Compares HardLineIndex with LineReference, which works out the same answers from the plain text
// of the lines. IndexOf builds an index by asking for each physical line whether its text ends
// hard, and Logical turns the range an index returns back into text, so that both sides can be
// compared as strings. Hand-made layouts pin the edge cases for both the index and the reference;
// generated ones then run every query through ExpectSameAsDefinition. Queries take line numbers
// that start at 1, while the build callback and the returned ranges count from 0.
HardLineIndex IndexOf(const LineReference& ref)
{
    HardLineIndex index;
    index.Build(ref.L(), [&](int i) { return IsHardLineText(ref.Text(i)); });
    return index;
}

// The document's end is passed with each query and is not part of the built index, so one index
// can answer for both views.
DocumentEnd EndOf(const LineReference& ref)
{
    return ref.endEndsLine ? DocumentEnd::EndsLine : DocumentEnd::Open;
}

// Joins the physical lines first to last, both included. For "abc " and "def\r\n", n = 1 gives the
// range 0 to 1 and the text "abc def\r\n". A line that does not exist gives an empty string.
std::string Logical(const HardLineIndex& index, const LineReference& ref, int n)
{
    int first = 0;
    int last = 0;
    if (!index.LogicalLineRange(n, &first, &last, EndOf(ref)))
    {
        return {};
    }
    std::string text;
    for (int i = first; i <= last; ++i)
    {
        text += ref.Text(i);
    }
    return text;
}

void ExpectSameAsDefinition(const LineReference& ref)
{
    HardLineIndex index = IndexOf(ref);
    // Goes two past each end, so that zero, negative and too large line numbers are compared as
    // well. A failed ASSERT leaves only this helper; the calling test goes on with its next
    // layout.
    for (int n = -2; n <= ref.L() + 2; ++n)
    {
        ASSERT_EQ(index.PhysicalLineSpan(n, EndOf(ref)), ref.Span(n)) << "n=" << n;
        ASSERT_EQ(Logical(index, ref, n), ref.Logical(n)) << "n=" << n;
        ASSERT_EQ(index.CountHardLineEnds(n, EndOf(ref)), ref.CountHard(n)) << "n=" << n;
    }
}

struct LayoutCase
{
    const char* name;
    std::vector<std::string> lines;
    int n;
    std::string logical;
};

TEST(HardLineIndex, DefinedEdgeCases)
{
    // 255 characters and "\r\n" make 257, one more than the 256 that are kept. The cut text ends
    // in "\r" without "\n", so the line counts as wrapped and joins the next one.
    const std::string longEnd = std::string(255, 'x') + "\r\n"; // line end past the cut
    const std::vector<LayoutCase> cases = {
        {"three paragraphs, first", {"ab\r\n", "cd\r\n", "ef\r\n", ""}, 1, "ab\r\n"},
        {"three paragraphs, third", {"ab\r\n", "cd\r\n", "ef\r\n", ""}, 3, "ef\r\n"},
        {"three paragraphs, zero", {"ab\r\n", "cd\r\n", "ef\r\n", ""}, 0, ""},
        {"three paragraphs, past the end", {"ab\r\n", "cd\r\n", "ef\r\n", ""}, 4, ""},
        {"no end after ef", {"ab\r\n", "cd\r\n", "ef"}, 3, ""},
        {"manual break is hard", {"ab\n", "cd\r\n"}, 2, "cd\r\n"},
        {"wrapped first paragraph joined", {"abc ", "def\r\n", "gh\r\n"}, 1, "abc def\r\n"},
        {"paragraph after a wrapped one", {"abc ", "def\r\n", "gh\r\n"}, 2, "gh\r\n"},
        {"wrapped last paragraph without end", {"abc ", "def"}, 1, ""},
        {"line end beyond 256 chars is wrapped",
         {longEnd, "next\r\n", "last\r\n"},
         1,
         longEnd.substr(0, 256) + "next\r\n"},
        {"negative line", {"ab\r\n"}, -1, ""},
        {"huge line number", {"ab\r\n"}, INT_MAX, ""},
    };
    for (const LayoutCase& c : cases)
    {
        LineReference ref = LineReference::FromWholeLines(c.lines);
        HardLineIndex index = IndexOf(ref);
        EXPECT_EQ(Logical(index, ref, c.n), c.logical) << c.name;
        // The reference is held to the same expected text, because the generated layouts have
        // nothing else to be judged by.
        EXPECT_EQ(ref.Logical(c.n), c.logical) << "reference: " << c.name;
    }
}

// Counts the hard ends among the first n physical lines. A negative n counts as none, and an n
// past the end as all lines: 100 on two lines gives 2. The unfinished "ef" adds nothing.
TEST(HardLineIndex, CountsHardLineEnds)
{
    EXPECT_EQ(IndexOf(LineReference::FromWholeLines({"ab\r\n", "cd\r\n", "ef\r\n", ""}))
                  .CountHardLineEnds(3),
              3);
    EXPECT_EQ(
        IndexOf(LineReference::FromWholeLines({"ab\r\n", "cd\r\n", "ef"})).CountHardLineEnds(3), 2);
    EXPECT_EQ(IndexOf(LineReference::FromWholeLines({"ab\r\n"})).CountHardLineEnds(0), 0);
    EXPECT_EQ(IndexOf(LineReference::FromWholeLines({"ab\r\n"})).CountHardLineEnds(-5), 0);
    EXPECT_EQ(IndexOf(LineReference::FromWholeLines({"ab\r\n", "cd\r\n"})).CountHardLineEnds(100),
              2);
}

TEST(HardLineIndex, DocumentEndCanEndTheLastLine)
{
    // The indentation's view: "    abc" alone is a line of its own.
    LineReference ref = LineReference::FromWholeLines({"x\r\n", "    abc"});
    HardLineIndex index = IndexOf(ref);
    int first = -1;
    int last = -1;
    EXPECT_FALSE(index.LogicalLineRange(2, &first, &last));
    ASSERT_TRUE(index.LogicalLineRange(2, &first, &last, DocumentEnd::EndsLine));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
    EXPECT_EQ(index.CountHardLineEnds(2, DocumentEnd::EndsLine), 2);
    // The document's end counts only when the last line is within the first n, so n = 1 still
    // gives 1.
    EXPECT_EQ(index.CountHardLineEnds(1, DocumentEnd::EndsLine), 1);
}

// An index built over zero lines is built, yet has no line to answer for. Clear goes back to the
// unbuilt state, where a count is 0 and not an error.
TEST(HardLineIndex, EmptyAndClearedIndexAnswersNothing)
{
    HardLineIndex index;
    EXPECT_FALSE(index.IsBuilt());
    index.Build(0, [](int) { return true; });
    EXPECT_TRUE(index.IsBuilt());
    EXPECT_EQ(index.PhysicalLineSpan(1), 0);
    index = IndexOf(LineReference::FromWholeLines({"ab\r\n"}));
    index.Clear();
    EXPECT_FALSE(index.IsBuilt());
    EXPECT_EQ(index.CountHardLineEnds(1), 0);
}

// Generated layouts: short and long paragraphs, wrapped over one to five physical lines, some
// physical lines longer than the 256-character buffer, with and without a final line end.
LineReference Generate(std::mt19937& random, int lines, int wrapPercent)
{
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> shortLength(0, 40);
    std::vector<std::string> whole;
    for (int i = 0; i < lines; ++i)
    {
        // About one line in twenty gets 250 to 349 characters, which puts its line end on either
        // side of the 256 limit. The others have 0 to 40, so empty lines occur too.
        int length = percent(random) < 5 ? 250 + percent(random) : shortLength(random);
        // The letter changes from line to line, so a range that is off by one line gives a
        // different text.
        std::string line(length, static_cast<char>('a' + i % 26));
        // percent yields 0 to 99, so a wrapPercent of 0 ends every line hard and 100 ends none.
        if (percent(random) >= wrapPercent)
        {
            line += percent(random) < 10 ? "\n" : "\r\n";
        }
        whole.push_back(line);
    }
    return LineReference::FromWholeLines(whole);
}

TEST(HardLineIndex, GeneratedLayoutsMatchTheDefinition)
{
    // The fixed seed repeats the same layouts on every run with the same library, so a failure can
    // be reproduced.
    std::mt19937 random(20261222);
    for (int wrapPercent : {0, 10, 40, 75, 100})
    {
        for (int round = 0; round < 20; ++round)
        {
            // From 1 line in the first round to 134 in the last (1 + 19 * 7).
            LineReference ref = Generate(random, 1 + round * 7, wrapPercent);
            ExpectSameAsDefinition(ref);
            // The same layout again, now with the document's end ending the last line.
            ref.endEndsLine = true;
            ExpectSameAsDefinition(ref);
        }
    }
}
} // namespace
