// The progress window's arithmetic on its own: the layout from measured text, the percentage,
// the themed bar's rectangles, the host batch's step and the cut of an over-long message.
#include "tests/progress/LayoutExpectations.h"

#include "progress/ProgressLayout.h"

#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
TEST(ProgressLayout, RectanglesFromTheMeasuredTextAndEdges)
{
    struct Case
    {
        const char* name;
        ProgressMetrics metrics;
        ExpectedLayout expected;
    };
    const Case cases[] = {
        {"13-pixel font", {52, CSize(60, 13), 2, 2, 390}, kLayout13},
        {"12-pixel font", {48, CSize(60, 12), 2, 2, 390}, kLayout12},
        // Edges widen the button by 4 and heighten it by 3 each; the bar keeps 20 from it.
        {"wide edges",
         {52, CSize(60, 13), 3, 1, 390},
         {"10,10,400,62", "328,72,400,88", "10,73,308,87", "325,69,403,91", "10,73,308,82",
          CSize(410, 98)}},
    };
    for (const Case& c : cases)
    {
        ProgressLayout layout = LayOutProgress(c.metrics);
        EXPECT_EQ(RectText(layout.rcText), c.expected.text) << c.name;
        EXPECT_EQ(RectText(layout.rcButton), c.expected.button) << c.name;
        EXPECT_EQ(RectText(layout.rcBar), c.expected.bar) << c.name;
        EXPECT_EQ(RectText(layout.rcButtonHot), c.expected.hot) << c.name;
        EXPECT_EQ(RectText(layout.rcThemedBar), c.expected.themedBar) << c.name;
        EXPECT_EQ(layout.sizeClient, c.expected.client) << c.name;
    }
}

TEST(ProgressLayout, PercentageTruncatesAndNeverDividesByZero)
{
    struct Case
    {
        int pos, lower, upper, percent;
    };
    const Case cases[] = {
        {40, 0, 100, 40},
        {0, 0, 100, 0},
        {1, 0, 3, 33},
        {999, 0, 1000, 99},
        {125, 0, 1000, 12},
        {-1, 0, 3, -33}, // toward zero
        {5, 0, 0, 0},
        {7, 10, 5, 0},                   // an empty or reversed range: 0
        {100, 50, 100, 200},             // the position is not reduced by the lower bound
        {INT_MAX, 0, 1, INT_MAX},        // no overflow: held at the end
        {INT_MAX, INT_MIN, INT_MAX, 49}, // the range's width does not overflow either
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.pos, c.lower, c.upper), c.percent)
            << c.pos << " in " << c.lower << ".." << c.upper;
}

TEST(ProgressLayout, ThemedBarFrameAndFill)
{
    EXPECT_EQ(RectText(ThemedBarFrame(CRect(10, 74, 312, 84))), "6,70,306,88");
    struct Case
    {
        int width, percent, fill;
    };
    const Case cases[] = {{302, 0, 0}, {302, 33, 99}, {302, 40, 120}, {302, 100, 302}, {7, 50, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(ThemedFillWidth(c.width, c.percent), c.fill) << c.width << " at " << c.percent;
}

TEST(ProgressLayout, HostStepIsHalfOfAHundredByTheCount)
{
    struct Case
    {
        int nMax, step;
        bool valid;
    };
    const Case cases[] = {
        {1, 50, true},
        {3, 16, true},
        {4, 12, true},
        {5, 10, true},
        {30, 1, true},
        {60, 0, true},
        {32767, 0, true},
        // No count: taken as one document.
        {0, 50, false},
        {-1, 50, false},
        {-32768, 50, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(HostProgressStep(c.nMax), c.step) << c.nMax;
        EXPECT_EQ(IsHostProgressCount(c.nMax), c.valid) << c.nMax;
    }
    // Each document passes two checkpoints: four documents fill the bar to 96.
    EXPECT_EQ(8 * HostProgressStep(4), 96);
}

TEST(ProgressLayout, MessageCutNeverSplitsADoubleByteCharacter)
{
    platform::ScopedTestRoot root; // the ANSI code page 949
    struct Case
    {
        std::string text;
        size_t room;
        size_t fits;
    };
    const Case cases[] = {
        {"abc", 5, 3},
        {"abc", 2, 2},
        {"\xB0\xA1\xB0\xA1", 3, 2}, // the second character would lose its trail byte
        {"\xB0\xA1\xB0\xA1", 4, 4},
        {"a\xB0\xA1", 2, 1},
        // A trail byte in the lead-byte range is still a trail byte: the character is whole.
        {"\xB0\xB0x", 2, 2},
        {"a\xB0\xB0\xB0\xB0", 4, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitCodePageText(c.text.data(), c.text.size(), c.room), c.fits)
            << c.text << " in " << c.room;
}
} // namespace
