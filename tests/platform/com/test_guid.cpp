// GUID strings: formatting, parsing in both directions, bad input, new GUIDs, DEFINE_GUID.
#define INITGUID
#include "platform/com/ole2.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// Defined here, because this file defines INITGUID.
DEFINE_GUID(CLSID_DefinedSample, 0x0123ABCD, 0x4567, 0x89EF, 0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54,
            0x32, 0x10);

namespace
{
// Each hex digit occurs once in the first three fields and once in Data4, so a swapped byte or
// digit changes the text.
const GUID kSample = {0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
const char16_t kSampleText[] = u"{0123ABCD-4567-89EF-FEDC-BA9876543210}";

TEST(GuidStrings, FormatsUpperCaseInBracesAndRoundTrips)
{
    // 32 digits, 4 dashes and 2 braces make 38 characters, and the NUL makes 39. The returned
    // count includes that NUL.
    OLECHAR text[CHARS_IN_GUID];
    ASSERT_EQ(StringFromGUID2(kSample, text, CHARS_IN_GUID), CHARS_IN_GUID);
    EXPECT_EQ(std::u16string(text), kSampleText);

    GUID back{};
    ASSERT_EQ(CLSIDFromString(text, &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(back, kSample));
    // Parsing takes lower-case digits although formatting writes upper case.
    ASSERT_EQ(IIDFromString(u"{0123abcd-4567-89ef-fedc-ba9876543210}", &back), S_OK);
    EXPECT_EQ(back, kSample);
}

TEST(GuidStrings, DefineGuidMakesTheSameValue)
{
    // Tests the helper and the operator separately, since callers use both forms of comparison.
    EXPECT_TRUE(IsEqualCLSID(CLSID_DefinedSample, kSample));
    EXPECT_FALSE(CLSID_DefinedSample != kSample);
}

TEST(GuidStrings, ShortBufferGivesZero)
{
    OLECHAR text[CHARS_IN_GUID] = {u'x'};
    // One character too few leaves no room for the NUL, so the call reports 0 instead of a cut-off
    // string. A null buffer gives the same result.
    EXPECT_EQ(StringFromGUID2(kSample, text, CHARS_IN_GUID - 1), 0);
    EXPECT_EQ(StringFromGUID2(kSample, nullptr, CHARS_IN_GUID), 0);
}

TEST(GuidStrings, StringFromClsidAllocatesWithTaskMemory)
{
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), kSampleText);
    // The function allocates the string itself, and the caller has to free it with the matching
    // task allocator.
    CoTaskMemFree(text);
}

TEST(GuidStrings, MalformedStringsAreRefused)
{
    const char16_t* bad[] = {
        u"",
        u"0123ABCD-4567-89EF-FEDC-BA9876543210",    // no braces
        u"{0123ABCD-4567-89EF-FEDC-BA9876543210",   // no closing brace
        u"{0123ABCD-4567-89EF-FEDC-BA987654321G}",  // not hex
        u"{0123ABCD-4567-89EF-FEDCBA-9876543210}",  // dash misplaced
        u"{0123ABCD-4567-89EF-FEDC-BA9876543210}x", // trailing text
        u"{0123ABC}",
    };
    for (const char16_t* text : bad)
    {
        // Starts as a valid GUID, so GUID_NULL afterwards proves that a failed parse overwrites
        // the result.
        GUID g = kSample;
        EXPECT_EQ(IIDFromString(text, &g), E_INVALIDARG) << std::string(text, text + 1);
        EXPECT_EQ(g, GUID_NULL);
        // The two parsers refuse the same text with different codes, so callers cannot share one
        // error check for both.
        EXPECT_EQ(CLSIDFromString(text, &g), CO_E_CLASSSTRING);
    }
}

TEST(GuidStrings, NullStringIsTheNullGuid)
{
    // A null pointer is accepted and gives the null GUID, unlike the empty string in the test
    // above, which is an error.
    GUID g = kSample;
    EXPECT_EQ(CLSIDFromString(nullptr, &g), S_OK);
    EXPECT_EQ(g, GUID_NULL);
}

TEST(GuidStrings, NewGuidsAreRandomVersionFour)
{
    std::set<std::u16string> seen;
    for (int i = 0; i < 64; ++i)
    {
        GUID g{};
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        // The version is the top four bits of Data3: 0x4A1B >> 12 is 4.
        EXPECT_EQ(g.Data3 >> 12, 4);
        // The variant is the top two bits of this byte, which must be 10, so its value lies from
        // 0x80 to 0xBF.
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        OLECHAR text[CHARS_IN_GUID];
        StringFromGUID2(g, text, CHARS_IN_GUID);
        seen.insert(text);
    }
    // The set drops duplicates, so 64 entries mean that no GUID was repeated.
    EXPECT_EQ(seen.size(), 64u);
}
} // namespace
