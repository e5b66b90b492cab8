// The RTF corpus: every document loads, the documents with known text read to that text, and
// what the writer writes reads back to the same document.
#include "RtfTestText.h"

#include "platform/richedit/RtfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace richedit
{
namespace
{
using test::Read;
using test::U;
using test::Utf8;

namespace fs = std::filesystem;

// Takes the RTF files of a corpus folder through the reader and writer. One parameterized suite
// reads each file, writes it out and reads that back, first intact and then as forty randomly
// damaged copies; the other tests name single documents and compare their text, formats, links and
// pictures with known values. The list of files is made while gtest registers the tests, so a
// missing folder has to become a skipped case instead of an error at start.
const fs::path kCorpus = CORPUS_DIR;

// Binary mode keeps CR LF pairs and control bytes as stored, which matters because \bin counts
// bytes. A file that cannot be opened gives an empty string, not an error.
std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> names;
    // With an error code a missing folder gives an empty range; the throwing constructor would
    // fail before a test could report it.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(kCorpus, error))
        if (entry.path().extension() == ".rtf")
            names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of the cases stable.
    std::sort(names.begin(), names.end());
    if (names.empty())
        names.push_back(""); // one case that reports the missing folder
    return names;
}

class CorpusDocument : public testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        if (GetParam().empty())
            GTEST_SKIP() << "RTF corpus folder missing: " << kCorpus;
    }
};

// The counts are asserted before the loops because those index the second document by the first
// one's size.
TEST_P(CorpusDocument, LoadsAndRoundTrips)
{
    const std::string bytes = FileBytes(kCorpus / GetParam());
    RtfReadResult result;
    RichText first = Read(bytes, 1252, &result);
    EXPECT_FALSE(first.paragraphs.empty());
    EXPECT_LE(first.text.size(), bytes.size());
    for (const auto& [position, object] : first.objects)
    {
        // A negative position becomes a huge size_t, so this one check covers both ends before the
        // text is indexed.
        ASSERT_LT(static_cast<size_t>(position), first.text.size());
        EXPECT_EQ(first.text[position], kObject);
        EXPECT_FALSE(object.rtf.empty());
    }

    // Written for 949 but read back with 1252 as the default, so the output may not rely on the
    // reader's default code page.
    const std::string rtf = WriteRtf(first, {}, RtfWriteOptions{949});
    // 7-bit, LF the only control byte: the invalid-byte scan passes what the writer wrote.
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(),
                            [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\n'; }));
    RichText back = Read(rtf, 1252);
    EXPECT_EQ(Utf8(back.text), Utf8(first.text));
    ASSERT_EQ(back.runs.size(), first.runs.size());
    for (size_t i = 0; i < first.runs.size(); ++i)
    {
        EXPECT_EQ(back.runs[i].start, first.runs[i].start) << i;
        // Compared by value: a run holds an index into its own document's format list, and the two
        // lists need not be in the same order.
        EXPECT_TRUE(back.RunFormat(i) == first.RunFormat(i)) << i;
    }
    ASSERT_EQ(back.paragraphs.size(), first.paragraphs.size());
    for (size_t i = 0; i < first.paragraphs.size(); ++i)
    {
        EXPECT_EQ(back.paragraphs[i].start, first.paragraphs[i].start) << i;
        EXPECT_TRUE(back.paragraphs[i].format == first.paragraphs[i].format) << i;
    }
    ASSERT_EQ(back.objects.size(), first.objects.size());
    for (const auto& [position, object] : first.objects)
    {
        ASSERT_EQ(back.objects.count(position), 1u);
        // The output is 7-bit, so a source with raw high bytes comes back in its 7-bit form, not
        // byte for byte.
        EXPECT_EQ(back.objects.at(position).rtf, RtfSevenBit(object.rtf));
        EXPECT_EQ(back.objects.at(position).widthTwips, object.widthTwips);
        EXPECT_EQ(back.objects.at(position).heightTwips, object.heightTwips);
    }
}

// Damaged copies of each document (bytes cut out, RTF fragments put in, the end lost) read
// without a crash, and what the writer makes of them reads back to the same text.
TEST_P(CorpusDocument, DamagedCopiesReadAndRoundTrip)
{
    const std::string bytes = FileBytes(kCorpus / GetParam());
    static const char* const kFragments[] = {
        "{",         "}",      "\\",     "\\'",       "\\u-1",     "\\uc5",
        "\\bin5 ",   "\\*",    "\\pict", "\\'b0",     "\\fonttbl", "\\field",
        "\\fldrslt", "\\cell", "\\row",  "\\nestrow", "\\upr",     "\\f9999999999",
        "\\par",     "\x80",   "\xff",   "\r",        "\\\r",      "{\\object"};
    // The fixed seed, and % in place of a library distribution, give the same damage on every
    // platform, so a reported copy number can be reproduced.
    std::mt19937 random(20240131);
    for (int copy = 0; copy < 40; ++copy)
    {
        std::string damaged = bytes;
        for (int change = 1 + random() % 6; change > 0; --change)
        {
            // The + 1 lets a change fall at the very end and keeps the modulo from being zero once
            // an earlier change has emptied the copy.
            const size_t at = random() % (damaged.size() + 1);
            switch (random() % 3)
            {
            case 0:
                damaged.insert(at, kFragments[random() % std::size(kFragments)]);
                break;
            case 1:
                // Cuts 1 to 16 bytes; erase clips a count that runs past the end and accepts a
                // position equal to the size.
                damaged.erase(at, 1 + random() % 16);
                break;
            default:
                damaged.resize(at);
                break;
            }
        }
        // In 949 a high byte can start a two-byte character, so a cut may also split a character.
        RichText first = Read(damaged, 949);
        ASSERT_FALSE(first.paragraphs.empty()) << copy;
        const std::string rtf = WriteRtf(first, {}, RtfWriteOptions{949});
        EXPECT_EQ(Utf8(Read(rtf, 949).text), Utf8(first.text)) << "copy " << copy;
    }
}

// gtest needs unique names of letters, digits and underscores. Files that differ only in
// punctuation, such as a-b.rtf and a_b.rtf, would both become a_b_rtf.
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDocument, testing::ValuesIn(CorpusFiles()),
                         [](const testing::TestParamInfo<std::string>& info)
                         {
                             std::string name = info.param.empty() ? "missing" : info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The text of a document as it should read, line ends as paragraph ends.
std::u16string TextOf(const std::string& utf8Lines)
{
    std::u16string text = U(utf8Lines);
    // The text file must use bare LF: the CR of a CR LF pair would stay and count as a second
    // paragraph end.
    std::replace(text.begin(), text.end(), u'\n', kParagraphEnd);
    return text;
}

// Looks for the folder, not for single files: a document missing from an existing folder reads as
// empty input and fails its test.
class CorpusText : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::is_directory(kCorpus))
            GTEST_SKIP() << "RTF corpus folder missing: " << kCorpus;
    }
    RichText ReadDocument(const char* name, RtfReadResult* result = nullptr)
    {
        return Read(FileBytes(kCorpus / name), 1252, result);
    }
};

TEST_F(CorpusText, KoreanDocumentsMatchTheirPlainText)
{
    for (const char* name : {"ko-basic", "ko-mixed", "ko-unicode"})
    {
        SCOPED_TRACE(name);
        RtfReadResult result;
        RichText text = ReadDocument((std::string(name) + ".rtf").c_str(), &result);
        EXPECT_EQ(Utf8(text.text), Utf8(TextOf(FileBytes(kCorpus / (std::string(name) + ".txt")))));
        EXPECT_EQ(result.invalidCharacters, 0u);
    }
}

TEST_F(CorpusText, KoreanFormatsAndFaces)
{
    RichText text = ReadDocument("ko-basic.rtf");
    ASSERT_FALSE(text.runs.empty());
    EXPECT_EQ(Utf8(text.RunFormat(0).face), "굴림");
    EXPECT_EQ(text.RunFormat(0).charset, 129);
    EXPECT_EQ(text.RunFormat(0).sizeTwips, 180);
    // The second paragraph is bold in \fs20; the third blue.
    size_t second = text.text.find(kParagraphEnd) + 1;
    // Runs are sorted by start, so the run holding pos is the one before the first that starts
    // after it. With starts 0, 6 and 12, pos 6 finds the run at 12 and steps back to 6. The first
    // run must start at 0, or there is nothing to step back to.
    auto runAt = [&](size_t pos)
    {
        auto it = std::upper_bound(text.runs.begin(), text.runs.end(), static_cast<LONG>(pos),
                                   [](LONG p, const RichText::Run& r) { return p < r.start; });
        return text.formats[std::prev(it)->format];
    };
    EXPECT_TRUE(runAt(second).bold);
    EXPECT_EQ(runAt(second).sizeTwips, 200);
    size_t third = text.text.find(kParagraphEnd, second) + 1;
    EXPECT_FALSE(runAt(third).autoColor);
    EXPECT_EQ(runAt(third).color, RGB(0, 0, 255));

    RichText korean = ReadDocument("testKoreanEncoding.rtf");
    EXPECT_EQ(korean.text, u"MS Project Addin ProjectPlus\r");
    EXPECT_EQ(Utf8(korean.RunFormat(0).face), "맑은 고딕");
}

TEST_F(CorpusText, OtherCodePagesReadToTheirText)
{
    struct Case
    {
        const char* file;
        const char* expectedUtf8; // the start of the text
    };
    const Case cases[] = {
        {"ansicpg1250.rtf", "Proszę o zapoznanie się z poniższą klauzulą informacyjną.\r"},
        {"test950Encoding.rtf", "Test Text\rCopyright © 2004-2013 Test Project"},
        {"testRTF-ms932.rtf", "Hello\rこんにちは\rTest\rテスト\r"},
        {"testRTFUnicodeUCNControlWordCharacterDoubling.rtf", "0 年 abc 念"},
        {"rtfjs-pile-of-poo.rtf", "Iñtërnâtiônàlizætiøn☃💩\r"},
        {"bin-skipping.rtf", "text\r"},
        {"unicode.rtf", "“hi”‘hi’\uF0B7αä\r"},
        {"testRTF_nestedHyperlinkPageRef.rtf", "Before 42 after.\r"},
        {"table_nested.rtf",
         "Level two before\rDeep A\tDeep B\rDeep C\tDeep D\rLevel two after\rOuter after\r"
         "Outside table\r"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        RichText text = ReadDocument(c.file);
        std::string actual = Utf8(text.text);
        // Compares just the start of longer documents. The length is in UTF-8 bytes on both sides,
        // and a text that is too short still fails.
        EXPECT_EQ(actual.substr(0, std::string(c.expectedUtf8).size()), c.expectedUtf8);
        // Searched in the whole text, since the comparison above does not see what follows the
        // expected start.
        EXPECT_EQ(actual.find("MUST NOT IMPORT"), std::string::npos);
        EXPECT_EQ(actual.find("FALLBACK"), std::string::npos);
    }
}

TEST_F(CorpusText, HyperlinksAndPicturesOfRealDocuments)
{
    RichText links = ReadDocument("testRTFHyperlink.rtf");
    size_t linked = 0;
    for (const auto& run : links.runs)
        if (links.formats[run.format].link)
        {
            ++linked;
            EXPECT_FALSE(links.formats[run.format].linkTarget.empty());
        }
    // Without this the loop above would pass on a document that lost its links.
    EXPECT_GT(linked, 0u);

    RichText bookmark = ReadDocument("bookmark.rtf");
    ASSERT_GE(bookmark.runs.size(), 2u);
    bool found = false;
    for (const auto& run : bookmark.runs)
        found = found || bookmark.formats[run.format].linkTarget == u"#bookmark_1";
    EXPECT_TRUE(found);

    for (const char* name : {"rtfjs-simplepng.rtf", "simplepngbin.rtf"})
    {
        SCOPED_TRACE(name);
        RichText picture = ReadDocument(name);
        ASSERT_EQ(picture.objects.size(), 1u);
        EXPECT_EQ(picture.objects.begin()->second.kind, EmbeddedObject::Kind::Picture);
        // rfind with position 0 tests for a prefix.
        EXPECT_EQ(picture.objects.begin()->second.rtf.rfind("{\\pict", 0), 0u);
    }
}

TEST_F(CorpusText, DocumentsNeedingRepairStillRead)
{
    RtfReadResult result;
    RichText text = ReadDocument("ko-needs-repair.rtf", &result);
    EXPECT_EQ(result.invalidCharacters, 1u); // the stray 0x80 byte
    EXPECT_EQ(Utf8(text.text).rfind("안녕하세요.", 0), 0u);
}
} // namespace
} // namespace richedit
