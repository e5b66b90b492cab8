// BSTRs: the length prefix, embedded NULs, odd byte lengths, re-allocation from the string
// itself, and conversion to and from the ANSI code page.
#include "platform/com/ole2.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(Bstr, KeepsLengthPrefixAndTerminator)
{
    BSTR s = SysAllocString(u"abc");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    uint32_t prefix;
    // The four bytes before the text hold its length in bytes without the terminator: 3 characters
    // of 2 bytes give 6.
    std::memcpy(&prefix, reinterpret_cast<char*>(s) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(s[3], 0);
    SysFreeString(s);
}

TEST(Bstr, EmbeddedNulsCountInTheLength)
{
    const OLECHAR text[] = {u'a', 0, u'b', 0, u'c'};
    BSTR s = SysAllocStringLen(text, 5);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 5u);
    // The length is passed explicitly because a string built from the pointer alone would stop
    // after "a".
    EXPECT_EQ(std::u16string(s, 5), std::u16string(text, 5));
    EXPECT_EQ(s[5], 0);
    SysFreeString(s);
}

TEST(Bstr, ByteLengthMayBeOddAndStillEndsInNul)
{
    BSTR s = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringByteLen(s), 3u);
    // Three bytes hold one whole 2-byte character, so the character length rounds down to 1.
    EXPECT_EQ(SysStringLen(s), 1u);
    const char* bytes = reinterpret_cast<const char*>(s);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_EQ(bytes[3], 0);
    // The terminator is a full two bytes wide, even after an odd length.
    EXPECT_EQ(bytes[4], 0);
    SysFreeString(s);
}

TEST(Bstr, NullIsTheEmptyString)
{
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    BSTR zeroed = SysAllocStringLen(nullptr, 4);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(SysStringLen(zeroed), 4u);
    // The loop runs through index 4 to include the terminator after the four zeroed characters.
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(zeroed[i], 0);
    SysFreeString(zeroed);
}

TEST(Bstr, ReallocationMayTakeItsTextFromTheOldString)
{
    BSTR s = SysAllocString(u"hello world");
    // The source points into the string being replaced, so the new copy must be made before the
    // old one is freed.
    ASSERT_TRUE(SysReAllocString(&s, s + 6));
    EXPECT_EQ(std::u16string(s, SysStringLen(s)), u"world");
    ASSERT_TRUE(SysReAllocStringLen(&s, s, 3));
    EXPECT_EQ(std::u16string(s, SysStringLen(s)), u"wor");
    SysFreeString(s);
}

TEST(Bstr, ImpossibleLengthIsRefused)
{
    EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFF0u), nullptr);
    // Doubled to bytes this is 0xFFFFFFFE, and adding the 4-byte prefix would wrap around in 32
    // bits.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x7FFFFFFFu), nullptr);
}

TEST(BstrText, KoreanRoundTripThroughCodePage949)
{
    platform::ScopedTestRoot root;
    const std::string korean = "\xC7\xD1\xB1\xDB"; // "한글" in code page 949
    BSTR s = platform::BstrFromText(korean);
    ASSERT_NE(s, nullptr);
    // Each two-byte pair of the code page becomes one UTF-16 unit, so four bytes give two
    // characters.
    EXPECT_EQ(std::u16string(s, SysStringLen(s)), u"\uD55C\uAE00");
    EXPECT_EQ(platform::TextFromBstr(s), korean);
    SysFreeString(s);
    EXPECT_EQ(platform::TextFromBstr(nullptr), "");
}
} // namespace
