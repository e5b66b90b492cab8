// The editor window's style for every FrameStyle and scroll case, the face-name cut on a
// character boundary, the character height and the line cap.
#include "control/EditorSettings.h"

#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// One row of input for EditStyleFor with the exact style bits expected back.
struct StyleCase
{
    BOOL scroll;
    short frameStyle;
    EditCreation creation;
    DWORD style;
};

// Without scroll the WS_VSCROLL bit 0x00200000 goes. ES_AUTOVSCROLL (0x40) stays on first creation
// but goes on recreation, hence 0x50010044 against 0x50010004. Frame styles outside 0 to 4,
// negative ones and the limits of short included, get the same border as style 1.
const StyleCase kStyles[] = {
    {TRUE, 0, EditCreation::First, 0x50210044},
    {TRUE, 0, EditCreation::Recreation, 0x50210044},
    {FALSE, 0, EditCreation::First, 0x50010044},
    {FALSE, 0, EditCreation::Recreation, 0x50010004},
    {TRUE, 1, EditCreation::First, 0x50210044 | WS_BORDER},
    {TRUE, 2, EditCreation::First, 0x50210044 | WS_THICKFRAME},
    {TRUE, 3, EditCreation::First, 0x50210044 | WS_DLGFRAME},
    {TRUE, 4, EditCreation::First, 0x50214044},
    {FALSE, 4, EditCreation::Recreation, 0x50014004},
    {TRUE, 5, EditCreation::First, 0x50210044 | WS_BORDER},
    {TRUE, 7, EditCreation::First, 0x50210044 | WS_BORDER},
    {TRUE, -1, EditCreation::First, 0x50210044 | WS_BORDER},
    {FALSE, -32768, EditCreation::Recreation, 0x50010004 | WS_BORDER},
    {FALSE, 32767, EditCreation::First, 0x50010044 | WS_BORDER},
};

TEST(EditStyleFor, EveryFrameAndScrollCase)
{
    for (const StyleCase& c : kStyles)
    {
        EXPECT_EQ(EditStyleFor(c.scroll, c.frameStyle, c.creation), c.style)
            << "scroll " << c.scroll << " frame " << c.frameStyle << " recreation "
            << (c.creation == EditCreation::Recreation);
    }
}

// Ties the table's base value 0x50210044 to the named flags, so a wrong constant in the window
// header shows up here.
TEST(EditStyleFor, ComesOutOfTheWindowConstants)
{
    EXPECT_EQ(EditStyleFor(TRUE, 0, EditCreation::First),
              static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | WS_VSCROLL |
                                 ES_AUTOVSCROLL));
}

// The expected byte counts hold only for a double-byte code page, so the tests that convert text
// share this fixture.
class FaceNameTest : public ::testing::Test
{
protected:
    // Filling the field with 'x' first exposes a missing terminator, which leftover zeros in the
    // buffer could hide.
    std::string Face(const std::string& utf8)
    {
        std::string ansi = platform::Utf8ToAnsi(utf8);
        char face[LF_FACESIZE];
        std::memset(face, 'x', sizeof face);
        FaceNameFor(ansi.c_str(), face);
        EXPECT_EQ(face[LF_FACESIZE - 1], '\0') << "the field always ends with a zero";
        return face;
    }
    std::string Ansi(const std::string& utf8) { return platform::Utf8ToAnsi(utf8); }

    // As a member it is built before each test body, so the code page is set before Face or Ansi
    // converts anything.
    platform::ScopedTestRoot root; // code page 949
};

TEST_F(FaceNameTest, ShortNamesAreCopiedWhole)
{
    EXPECT_EQ(Face("Arial"), "Arial");
    EXPECT_EQ(Face("굴림"), Ansi("굴림"));
    EXPECT_EQ(Face(""), "");
    // The longest name that fits whole: 31 bytes and the terminator fill the field.
    EXPECT_EQ(Face(std::string(31, 'a')), std::string(31, 'a'));
}

TEST_F(FaceNameTest, LongNamesAreCutOnACharacterBoundary)
{
    // 16 Korean syllables are 32 bytes in code page 949: 15 whole ones (30 bytes) fit.
    std::string korean16;
    for (int i = 0; i < 16; ++i)
        korean16 += "가";
    std::string cut = Face(korean16);
    EXPECT_EQ(cut.size(), 30u);
    // Checks the bytes as well as the length: the kept part must be an unchanged prefix.
    EXPECT_EQ(cut, Ansi(korean16).substr(0, 30));

    // One ASCII letter first: the 16th syllable would start at byte 31 and end past the field.
    std::string mixed = "A" + korean16;
    cut = Face(mixed);
    // One letter and 15 syllables: 1 + 15 * 2 = 31 bytes, so here the cut uses the whole field.
    EXPECT_EQ(cut.size(), 31u);
    EXPECT_EQ(cut, Ansi(mixed).substr(0, 31));

    EXPECT_EQ(Face(std::string(40, 'b')), std::string(31, 'b'));
}

TEST_F(FaceNameTest, ALeadByteWithoutItsTrailByteIsDropped)
{
    char face[LF_FACESIZE];
    // 0xB0 opens a two-byte character in code page 949, but the text ends there. Copying it would
    // leave half a character in the name.
    FaceNameFor("ab\xB0", face);
    EXPECT_STREQ(face, "ab");
    // The buffer still holds "ab", so this also shows that a null name clears the field.
    FaceNameFor(nullptr, face);
    EXPECT_STREQ(face, "");
}

// The cap is bottom * 50 / (89 * size), rounded down: 200 * 50 / 890 = 11.2 gives 11. Sizes below
// 1 count as 1, so 300 with size 0 or -12 gives 15000 / 89 = 168.
TEST(LineCapFor, FollowsTheFiftyEightyNinthsRule)
{
    struct Case
    {
        LONG bottom;
        LONG fontSize;
        int cap;
    } cases[] = {
        {200, 10, 11}, // 11.2359...
        {300, 9, 18},  // 18.7265...
        {178, 1, 100},   {0, 9, 0},
        {-50, 9, 0},   // a rectangle above its origin caps at no lines, not a negative count
        {300, 0, 168}, // FontSize 0 counts as 1 point: no division by zero
        {300, -12, 168},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineCapFor(c.bottom, c.fontSize), c.cap) << c.bottom << " / " << c.fontSize;
}

// The height is 20 twips per point, with the size held between 1 and 1638: 9 gives 180, -5 gives
// 20, and anything above 1638 stays at 32760. The largest LONG times 20 would not fit 32 bits.
TEST(CharHeightFor, StaysWithinTheEditorsRange)
{
    EXPECT_EQ(CharHeightFor(9), 180);
    EXPECT_EQ(CharHeightFor(12), 240);
    EXPECT_EQ(CharHeightFor(0), 20);
    EXPECT_EQ(CharHeightFor(-5), 20);
    EXPECT_EQ(CharHeightFor(1638), 32760);
    EXPECT_EQ(CharHeightFor(2147483647), 32760) << "no overflow of the twips value";
}
} // namespace
