// The invalid-byte scan: which bytes keep an RTF text from the editor, in code pages 949 and
// 1252, what is logged, and that the wide scan finds the first invalid byte wherever it is.
#include "document/InvalidByteScan.h"
#include "tests/document/DocumentTest.h"

namespace documenttest
{
namespace
{
const char* const kIn = "IsValidRtfDoc - in";
const char* const kOutTrue = "IsValidRtfDoc - out  /  return TRUE(유효하지 않은 문자 찾지 못함.)";
const char* const kOutFalse = "IsValidRtfDoc - out  /  return FALSE(유효하지 않은 문자 검색됨.)";

std::string InvalidLine(int value)
{
    return Ansi("IsValidRtfDoc - 유효하지 않은 문자(10진수): ") + std::to_string(value);
}

struct ScanCase
{
    const char* name;
    UINT codePage;
    std::string text; // code-page bytes
    bool valid;
    int loggedValue = 0; // the value logged for an invalid text
};

// Korean syllables as code page 949 text ("한국어 문서": lead bytes 0xC7, 0xB1, 0xBE, 0xB9, ...).
std::string Korean949()
{
    return "{\\rtf1\\ansi " + std::string("\xC7\xD1\xB1\xB9\xBE\xEE \xB9\xAE\xBC\xAD") + "\n}";
}

std::vector<ScanCase> ScanCases()
{
    return {
        {"printable ASCII and line feeds", 949, "{\\rtf1\\ansi\n{\\b bold} text\n}\n", true},
        {"CR LF at the end", 949, "{\\rtf1 text}\r\n", false, 13},
        {"tab", 949, "{\\rtf1 a\tb}", false, 9},
        {"0x1A", 949,
         std::string("{\\rtf1 a\x1A"
                     "b}"),
         false, 26},
        {"0x01", 949, std::string("\x01"), false, 1},
        {"0x1F", 949, std::string("{\\rtf1 \x1F}"), false, 31},
        {"zero byte", 949, std::string("{\\rtf1 a\0b}", 10), true},
        {"Korean in 949", 949, Korean949(), true},
        {"0x80 in 949", 949, "{\\rtf1 \x80}", false, -128},
        {"0xFF in 949", 949, "{\\rtf1 \xFF}", false, -1},
        {"lead byte at the very end", 949, "{\\rtf1 a}\xB0", true},
        // The byte after a lead byte is judged on its own.
        {"lead byte then CR", 949, "{\\rtf1 \xB0\r}", false, 13},
        {"lead byte then 0xFF", 949, "{\\rtf1 \xB0\xFF}", false, -1},
        {"lead byte then 0x80", 949, "{\\rtf1 \xB0\x80}", false, -128},
        {"e acute in 1252", 1252, "{\\rtf1 caf\xE9}", false, -23},
        {"Korean bytes in 1252", 1252, Korean949(), false, -57},
        {"printable ASCII in 1252", 1252, "{\\rtf1 plain}\n", true},
        // The scan stops at the first invalid byte.
        {"tab before 0x80", 949, "{\\rtf1 \t\x80}", false, 9},
        {"0xFF before a tab", 949, "{\\rtf1 \xFF\t}", false, -1},
    };
}

class InvalidByteScanTest : public DocumentTest
{
};

TEST_F(InvalidByteScanTest, JudgesTheTextAndLogsTheFirstInvalidByte)
{
    for (const ScanCase& c : ScanCases())
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::test::SetAnsiCodePage(c.codePage));
        ClearLog();
        CString text(c.text.data(), static_cast<int>(c.text.size()));
        EXPECT_EQ(m_ctrl->IsValidRtfDoc(text), c.valid ? TRUE : FALSE);
        std::vector<std::string> expected = {kIn};
        if (c.valid)
            expected.push_back(Ansi(kOutTrue));
        else
        {
            expected.push_back(InvalidLine(c.loggedValue));
            expected.push_back(Ansi(kOutFalse));
        }
        EXPECT_EQ(Logged(), expected);
    }
}

// Every kernel of the wide scan that this processor runs.
std::vector<document::ScanKernel> Kernels()
{
    std::vector<document::ScanKernel> kernels;
    for (document::ScanKernel k :
         {document::ScanKernel::Baseline, document::ScanKernel::Avx2, document::ScanKernel::Avx512})
        if (document::KernelAvailable(k))
            kernels.push_back(k);
    return kernels;
}

TEST_F(InvalidByteScanTest, EveryByteValueIsJudgedByTheCodePagesLeadBytes)
{
    // In 949 the lead bytes are 0x81-0xFE: besides 1-9 and 11-31 only 0x80 and 0xFF are
    // invalid. In 932 they are two runs, 0x81-0x9F and 0xE0-0xFC. In 1252 there are none, so
    // every byte of 0x80 or more is invalid.
    struct CodePageCase
    {
        UINT codePage;
        bool (*invalid)(int value);
    };
    const CodePageCase cases[] = {
        {949, [](int v)
         { return (v >= 1 && v <= 9) || (v >= 11 && v <= 31) || v == 0x80 || v == 0xFF; }},
        {932,
         [](int v)
         {
             return (v >= 1 && v <= 9) || (v >= 11 && v <= 31) || v == 0x80 ||
                    (v >= 0xA0 && v <= 0xDF) || v >= 0xFD;
         }},
        {1252, [](int v) { return (v >= 1 && v <= 9) || (v >= 11 && v <= 31) || v >= 0x80; }},
    };
    for (document::ScanKernel kernel : Kernels())
    {
        for (const CodePageCase& c : cases)
        {
            ASSERT_TRUE(platform::test::SetAnsiCodePage(c.codePage));
            const document::LeadByteTable lead = document::AnsiLeadBytes();
            for (int value = 0; value < 256; ++value)
            {
                // Inside the wide blocks, in the tail after them, and as the only byte.
                for (size_t length : {size_t(1), size_t(300), size_t(1000)})
                {
                    for (size_t at : {size_t(0), length / 2, length - 1})
                    {
                        std::string text(length, 'a');
                        text[at] = static_cast<char>(value);
                        std::optional<size_t> found =
                            document::FindInvalidRtfByte(text, lead, kernel);
                        SCOPED_TRACE("kernel " + std::to_string(static_cast<int>(kernel)) +
                                     ", code page " + std::to_string(c.codePage) + ", byte " +
                                     std::to_string(value) + " at " + std::to_string(at) + " of " +
                                     std::to_string(length));
                        if (c.invalid(value))
                        {
                            ASSERT_TRUE(found.has_value());
                            EXPECT_EQ(*found, at);
                        }
                        else
                            EXPECT_FALSE(found.has_value());
                    }
                }
            }
        }
    }
}

TEST_F(InvalidByteScanTest, FindsTheFirstInvalidByteAtEveryPosition)
{
    const document::LeadByteTable lead = document::AnsiLeadBytes();
    // A clean text of Korean syllables, line feeds and ASCII, long enough for several wide
    // blocks and a tail, with one invalid byte (and a later second one) put at each position.
    std::string clean;
    while (clean.size() < 1100)
        clean += "{\\rtf1 \xC7\xD1\xB1\xB9\xBE\xEE}\n";
    for (document::ScanKernel kernel : Kernels())
    {
        SCOPED_TRACE("kernel " + std::to_string(static_cast<int>(kernel)));
        ASSERT_FALSE(document::FindInvalidRtfByte(clean, lead, kernel).has_value());
        for (size_t at = 0; at < clean.size(); ++at)
        {
            std::string text = clean;
            text[at] = '\r';
            if (at + 37 < text.size())
                text[at + 37] = '\x80';
            std::optional<size_t> found = document::FindInvalidRtfByte(text, lead, kernel);
            ASSERT_TRUE(found.has_value()) << at;
            EXPECT_EQ(*found, at);
        }
    }
}

TEST_F(InvalidByteScanTest, ReadsTheLeadBytesOfTheCodePageSetNow)
{
    // The same control judges the same bytes by the code page in force at each call.
    CString korean(Korean949().c_str());
    ASSERT_TRUE(platform::test::SetAnsiCodePage(949));
    EXPECT_TRUE(m_ctrl->IsValidRtfDoc(korean));
    ASSERT_TRUE(platform::test::SetAnsiCodePage(1252));
    EXPECT_FALSE(m_ctrl->IsValidRtfDoc(korean));
    ASSERT_TRUE(platform::test::SetAnsiCodePage(949));
    EXPECT_TRUE(m_ctrl->IsValidRtfDoc(korean));
}
} // namespace
} // namespace documenttest
