// Code pages: lead bytes, conversions with their documented sizes and errors, invalid input,
// round trips of Korean text between 949, UTF-16 and UTF-8.
#include "platform/win/codepage.h"

#include "platform/win/TestSupport.h"
#include "platform/win/winerror.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Checks the conversions between ANSI code pages, UTF-16 and UTF-8, both through the Windows calls
// and through the platform's string helpers. The same Korean text in three encodings serves as the
// reference for round trips and buffer sizes. Tables of valid and broken bytes are run once
// leniently, where U+FFFD stands in for bad input, and once strictly, where the call must fail
// with an error code. The fixture's root gives each test the default code page 949 again, so a
// test may change it freely.
class CodePages : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
};

// Six syllables and a space: 7 units in UTF-16 and 13 bytes in 949, where a syllable takes two
// bytes and the space one. The sizes expected below follow from these counts.
const std::string kHangulUtf8 = "한글 똠방각하";
// "한글 똠방각하" in code page 949; 똠 (8C 63) lies in the extension beyond EUC-KR.
const std::string kHangul949 = "\xC7\xD1\xB1\xDB \x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF";
const std::u16string kHangulUtf16 = u"한글 똠방각하";
} // namespace

TEST_F(CodePages, LeadBytesFollowTheCodePage)
{
    // The rows probe both sides of each range edge. In 949 lead bytes run from 0x81 to 0xFE; 932
    // has two ranges with single-byte katakana between them, which is why 0xA1 is no lead byte
    // there. 1252 and UTF-8 have no lead bytes in this sense.
    struct Case
    {
        UINT cp;
        unsigned char byte;
        bool lead;
    } cases[] = {
        {949, 0x41, false}, {949, 0x80, false},   {949, 0x81, true},   {949, 0xB0, true},
        {949, 0xFE, true},  {949, 0xFF, false},   {1252, 0x81, false}, {1252, 0xE9, false},
        {932, 0x81, true},  {932, 0x9F, true},    {932, 0xA1, false},  {932, 0xE0, true},
        {932, 0xFD, false}, {65001, 0xC3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDBCSLeadByteEx(c.cp, c.byte) != FALSE, c.lead)
            << "cp " << c.cp << " byte " << int(c.byte);
    EXPECT_TRUE(IsDBCSLeadByte(0xB0)); // the default ANSI code page is 949
    // The call without a code page argument follows the current ANSI code page, so the answer for
    // the same byte 0xB0 turns around.
    ASSERT_TRUE(platform::test::SetAnsiCodePage(1252));
    EXPECT_FALSE(IsDBCSLeadByte(0xB0));
    EXPECT_EQ(GetACP(), 1252u);
}

TEST_F(CodePages, KoreanRoundTripsBetween949Utf16AndUtf8)
{
    EXPECT_EQ(platform::ToUtf16(kHangul949, 949), kHangulUtf16);
    EXPECT_EQ(platform::ToUtf16(kHangul949), kHangulUtf16); // CP_ACP is 949
    EXPECT_EQ(platform::FromUtf16(kHangulUtf16, 949), kHangul949);
    EXPECT_EQ(platform::ToUtf16(kHangulUtf8, CP_UTF8), kHangulUtf16);
    EXPECT_EQ(platform::FromUtf16(kHangulUtf16, CP_UTF8), kHangulUtf8);
    EXPECT_EQ(platform::Utf8ToAnsi(kHangulUtf8), kHangul949);
    EXPECT_EQ(platform::AnsiToUtf8(kHangul949), kHangulUtf8);
}

TEST_F(CodePages, MultiByteToWideCharSizesAndBuffers)
{
    const char* text = kHangul949.c_str();
    // -1 counts the terminating NUL; an explicit length does not add one.
    EXPECT_EQ(MultiByteToWideChar(949, 0, text, -1, nullptr, 0), 8);
    EXPECT_EQ(MultiByteToWideChar(949, 0, text, static_cast<int>(kHangul949.size()), nullptr, 0),
              7);
    WCHAR out[16];
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text, -1, out, 16), 8);
    EXPECT_EQ(std::u16string(out), kHangulUtf16);
    // Room for 7 units holds the text but not its NUL. The call fails with 0 instead of returning
    // a text without an end.
    EXPECT_EQ(MultiByteToWideChar(949, 0, text, -1, out, 7), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // A length of 0 is a wrong argument, not an empty text. Callers with an empty string must
    // handle it before the call.
    EXPECT_EQ(MultiByteToWideChar(949, 0, text, 0, out, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, out, 16), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CodePages, InvalidBytesBecomeReplacementsOrErrors)
{
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xC9A"
    // would be read as one escape, not as a byte and the letter A.
    struct Case
    {
        UINT cp;
        std::string bytes;
        std::u16string wide;
        const char* what;
    } cases[] = {
        {949,
         "\xC9"
         "A",
         u"\uFFFD"
         "A",
         "lead byte with an invalid trail keeps the trail"},
        {949, "ab\xB0", u"ab\uFFFD", "lead byte at the end"},
        {949, "\x80x", u"\uFFFDx", "0x80 is no character"},
        {949, "\xFF", u"\uFFFD", "0xFF is no character"},
        {CP_UTF8, "\xC3(", u"\uFFFD(", "truncated sequence"},
        {CP_UTF8, "\xC0\xAF", u"\uFFFD\uFFFD", "overlong form"},
        {CP_UTF8, "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", "encoded surrogate"},
        {CP_UTF8, "\xF0\x9F\x98\x80", u"\U0001F600", "four bytes make a surrogate pair"},
        {1252, "\x80\x81\xE9", u"\u20AC\u0081\u00E9", "1252 maps its holes to C1 controls"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(platform::ToUtf16(c.bytes, c.cp), c.wide) << c.what;
        WCHAR out[16];
        // The expected text also tells whether strict mode must succeed: a row with U+FFFD in it
        // has invalid input. Byte 0x81 in 1252 becomes U+0081, so that row counts as valid.
        bool valid = c.wide.find(u'\uFFFD') == std::u16string::npos;
        int n = MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(),
                                    static_cast<int>(c.bytes.size()), out, 16);
        EXPECT_EQ(n != 0, valid) << c.what;
        if (!valid)
        {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.what;
        }
    }
}

TEST_F(CodePages, WideCharToMultiByteDefaultCharacters)
{
    char out[32];
    BOOL usedDefault = FALSE;
    // The Korean syllable has no place in 1252 and becomes the system default "?". The 7 bytes are
    // four letters, a space, the "?" and the NUL.
    int n = WideCharToMultiByte(1252, 0, u"caf\u00E9 \uD55C", -1, out, sizeof out, nullptr,
                                &usedDefault);
    ASSERT_EQ(n, 7);
    EXPECT_STREQ(out, "caf\xE9 ?");
    EXPECT_TRUE(usedDefault);
    n = WideCharToMultiByte(1252, 0, u"\uD55C", 1, out, sizeof out, "*", &usedDefault);
    // With an explicit length no NUL is written, so the string has to be built from the returned
    // count.
    EXPECT_EQ(std::string(out, n), "*");
    // Four units go in, since the emoji is a surrogate pair.
    n = WideCharToMultiByte(949, 0, u"a\U0001F600b", 4, out, sizeof out, nullptr, &usedDefault);
    EXPECT_EQ(std::string(out, n), "a?b"); // one character, one default character
    EXPECT_EQ(WideCharToMultiByte(949, 0, kHangulUtf16.c_str(), -1, nullptr, 0, nullptr, nullptr),
              static_cast<int>(kHangul949.size() + 1));
    // The text needs 14 bytes with its NUL, so a buffer of 5 is refused.
    EXPECT_EQ(WideCharToMultiByte(949, 0, kHangulUtf16.c_str(), -1, out, 5, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(CodePages, Utf8OutputFollowsItsOwnRules)
{
    char out[16];
    BOOL used = FALSE;
    // For UTF-8 the pointer that reports a used default character must be null, otherwise the call
    // fails whatever the text is.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, sizeof out, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A high surrogate followed by a letter and not by its low half, so it stands for no
    // character.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    int n = WideCharToMultiByte(CP_UTF8, 0, lone, 3, out, sizeof out, nullptr, nullptr);
    // The lone surrogate comes out as U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(std::string(out, n), "a\xEF\xBF\xBD"
                                   "b");
    // With the strict flag the same input is an error instead of a replacement.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 3, out, sizeof out, nullptr,
                                  nullptr),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST_F(CodePages, EveryDoubleByteCharacterOf949RoundTrips)
{
    // Counted so that the test cannot pass by skipping every pair as unmapped.
    int mapped = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x41; trail <= 0xFE; ++trail)
        {
            std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            std::u16string wide;
            // Strict conversion sorts out the pairs that 949 leaves unassigned; a lenient one
            // would give U+FFFD, which cannot return to the original bytes.
            if (!platform::TryToUtf16(bytes, 949, wide, platform::InvalidInput::Fail))
                continue;
            ++mapped;
            ASSERT_EQ(wide.size(), 1u);
            ASSERT_EQ(platform::FromUtf16(wide, 949), bytes) << std::hex << lead << trail;
        }
    // 949 (Unified Hangul Code) holds all 11172 syllables and the KS X 1001 symbols and Hanja.
    EXPECT_GT(mapped, 17000);
}
