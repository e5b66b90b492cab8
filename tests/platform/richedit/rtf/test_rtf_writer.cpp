// Tests of the RTF writer: what it writes for Korean text, formats, links and objects, and that
// the reader reads its output back to the same document.
#include "RtfTestText.h"

#include "platform/richedit/RtfWriter.h"
#include "platform/win/PlatformSettings.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

namespace richedit
{
namespace
{
using test::Read;
using test::U;
using test::Utf8;

// Checks the writer from two sides: by the exact bytes WriteRtf produces, and by passing those
// bytes to Read and comparing the result with the document that went in. The documents are built
// by hand or read from RTF source. CodePage fixes the writer's code page, so that only the test of
// the platform default depends on a setting. Read is passed 1252 even where the writer was given
// 949, so Korean text has to survive on what the output itself declares.
RtfWriteOptions CodePage(UINT codePage)
{
    RtfWriteOptions options;
    options.codePage = codePage;
    return options;
}

// Compares everything the reader fills.
void ExpectSameDocument(const RichText& a, const RichText& b)
{
    EXPECT_EQ(Utf8(a.text), Utf8(b.text));
    ASSERT_EQ(a.runs.size(), b.runs.size());
    for (size_t i = 0; i < a.runs.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.runs[i].start, b.runs[i].start);
        EXPECT_EQ(Utf8(a.RunFormat(i).face), Utf8(b.RunFormat(i).face));
        EXPECT_TRUE(a.RunFormat(i) == b.RunFormat(i));
    }
    ASSERT_EQ(a.paragraphs.size(), b.paragraphs.size());
    for (size_t i = 0; i < a.paragraphs.size(); ++i)
    {
        EXPECT_EQ(a.paragraphs[i].start, b.paragraphs[i].start);
        EXPECT_TRUE(a.paragraphs[i].format == b.paragraphs[i].format);
    }
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (auto ia = a.objects.begin(), ib = b.objects.begin(); ia != a.objects.end(); ++ia, ++ib)
    {
        EXPECT_EQ(ia->first, ib->first);
        EXPECT_EQ(ia->second.kind, ib->second.kind);
        EXPECT_EQ(ia->second.rtf, ib->second.rtf);
        EXPECT_EQ(ia->second.widthTwips, ib->second.widthTwips);
        EXPECT_EQ(ia->second.heightTwips, ib->second.heightTwips);
    }
    EXPECT_TRUE(a.defaultFormat == b.defaultFormat);
}

// Every byte is 7-bit, and the only control byte is LF, so the control's invalid-byte scan
// passes the output as it is.
void ExpectCleanBytes(const std::string& rtf)
{
    // The element type must be unsigned: as a signed char, a byte such as 0xB1 would be negative
    // and pass the 0x80 check.
    for (unsigned char c : rtf)
    {
        ASSERT_LT(c, 0x80) << rtf;
        ASSERT_TRUE(c >= 0x20 || c == '\n') << static_cast<int>(c);
    }
}

CharFormat Format(const char* faceUtf8, int charset)
{
    CharFormat format;
    format.face = U(faceUtf8);
    format.charset = static_cast<BYTE>(charset);
    return format;
}

TEST(Writer, KoreanTextInAHangulFontIsWrittenAsCodePageBytes)
{
    RichText text;
    text.text = U("안녕 Hi\r");
    text.defaultFormat = Format("굴림", 129);
    text.AddRun(0, text.defaultFormat);
    text.paragraphs.push_back({0, ParaFormat{}});
    std::string rtf = WriteRtf(text, {}, CodePage(949));
    ExpectCleanBytes(rtf);
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg949\\deff0", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}"), std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("\\'be\\'c8\\'b3\\'e7 Hi\\par"), std::string::npos) << rtf;
    ExpectSameDocument(Read(rtf, 1252), text);
}

// The control sets its default face without a charset: a Korean face in an ANSI font. Its
// name is written in the document's code page under that page's charset, not as "??".
TEST(Writer, AKoreanFaceInAnAnsiFontKeepsItsName)
{
    RichText text;
    text.text = U("안녕\r");
    text.defaultFormat = Format("굴림", 0);
    text.AddRun(0, text.defaultFormat);
    text.paragraphs.push_back({0, ParaFormat{}});
    std::string rtf = WriteRtf(text, {}, CodePage(949));
    ExpectCleanBytes(rtf);
    EXPECT_NE(rtf.find("{\\f0\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}"), std::string::npos)
        << rtf;
    RichText back = Read(rtf, 1252);
    EXPECT_EQ(back.text, text.text);
    EXPECT_EQ(Utf8(back.RunFormat(0).face), "굴림");
}

TEST(Writer, CharactersOutsideTheFontCodePageUseUnicodeWithAnAnsiFallback)
{
    RichText text;
    text.text = U("안\u0E01\U0001F4A9é");
    text.defaultFormat = Format("Arial", 0);
    text.AddRun(0, text.defaultFormat);
    text.paragraphs.push_back({0, ParaFormat{}});
    std::string rtf = WriteRtf(text, {}, CodePage(949));
    ExpectCleanBytes(rtf);
    // 안 is not in 1252: \u with its two 949 bytes; Thai and the emoji fall back to '?'; é is
    // in the Arial font's 1252.
    EXPECT_NE(rtf.find("\\uc2\\u-15032\\'be\\'c8"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\uc1\\u3585 ?"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\u-10179 ?\\u-9047 ?"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\'e9"), std::string::npos) << rtf;
    RichText back = Read(rtf, 1252);
    EXPECT_EQ(back.text, text.text);
}

TEST(Writer, FormatsParagraphsLinksAndObjectsSurviveARoundTrip)
{
    const std::string source =
        R"({\rtf1\ansi\ansicpg949\deff0{\fonttbl{\f0\fnil\fcharset129 \'b1\'bc\'b8\'b2;})"
        R"({\f1\fswiss\fcharset0 Arial;}{\f2\fnil\fcharset2 Symbol;}})"
        R"({\colortbl ;\red0\green0\blue255;\red255\green255\blue0;})"
        R"(\pard\li720\fi-360\qc\f0\fs20 {\b \'c7\'d1}{\i\ul\cf1 x}{\strike\highlight2 y}\par)"
        R"(\pard\qr\f1 a\~b\-c\_d\{e\}f\\g\tab h\line i\par)"
        R"(\pard\intbl {\f2 \'b7}{\field{\*\fldinst HYPERLINK "http://a.b/c?d=1"}{\fldrslt link}})"
        R"({\field{\*\fldinst HYPERLINK \\l "here"}{\fldrslt mark}}\cell\row)"
        R"(\pard {\pict\pngblip\picwgoal10\pichgoal20 0102}\page end\u-3 ?})";
    RichText first = Read(source, 1252);
    // Links are not objects: of the two fields and the picture, only the picture is counted.
    ASSERT_EQ(first.objects.size(), 1u);
    ASSERT_EQ(first.paragraphs.size(), 4u);
    std::string rtf = WriteRtf(first, {}, CodePage(949));
    ExpectCleanBytes(rtf);
    EXPECT_NE(rtf.find("{\\field{\\*\\fldinst HYPERLINK \"http://a.b/c?d=1\"}{\\fldrslt "),
              std::string::npos)
        << rtf;
    // The switch in the instruction is \l. RTF escapes its backslash as two, and the C++ literal
    // doubles those again.
    EXPECT_NE(rtf.find("HYPERLINK \\\\l \"here\""), std::string::npos) << rtf;
    ExpectSameDocument(Read(rtf, 1252), first);
    // And again: the writer's output is stable.
    EXPECT_EQ(WriteRtf(Read(rtf, 1252), {}, CodePage(949)), rtf);
}

// A \uc written inside a link's instruction ends with the instruction's group, so the link's
// text after it is read with the skip count that stands outside.
TEST(Writer, UnicodeSkipCountOfALinkInstructionDoesNotLeakIntoItsText)
{
    const std::string source =
        R"({\rtf1\ansi\ansicpg1252\uc2 \u-12287\'b3\'72)"
        R"({\field{\*\fldinst HYPERLINK "\uc1\u-3 ?"}{\fldrslt \u-3 ??ab}}})";
    RichText first = Read(source, 1252);
    ASSERT_EQ(Utf8(first.text), Utf8(u"\uD001\uFFFDab"));
    std::string rtf = WriteRtf(first, {}, CodePage(949));
    ExpectSameDocument(Read(rtf, 1252), first);
}

TEST(Writer, RangeWritesOnlyThoseCharactersWithTheirFormats)
{
    RichText first = Read(R"({\rtf1 ab{\b cd}\par\qc ef\par})", 1252);
    std::string rtf = WriteRtf(first, {3, 7}, CodePage(1252));
    RichText part = Read(rtf, 1252);
    EXPECT_EQ(part.text, u"d\ref");
    ASSERT_EQ(part.runs.size(), 2u);
    EXPECT_TRUE(part.RunFormat(0).bold);
    EXPECT_FALSE(part.RunFormat(1).bold);
    ASSERT_EQ(part.paragraphs.size(), 2u);
    EXPECT_EQ(part.paragraphs[1].format.alignment, 1);

    EXPECT_EQ(Read(WriteRtf(first, {5, 2}, CodePage(1252)), 1252).text, u"");
    EXPECT_EQ(Read(WriteRtf(first, {-4, 999}, CodePage(1252)), 1252).text, first.text);
}

TEST(Writer, EmptyDocumentAndPlatformCodePage)
{
    platform::ScopedTestRoot root;
    ASSERT_TRUE(platform::test::SetAnsiCodePage(949));
    RichText empty;
    // Without options the writer declares the platform's code page, set to 949 above.
    std::string rtf = WriteRtf(empty);
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg949", 0), 0u) << rtf;
    RichText back = Read(rtf, 1252);
    EXPECT_TRUE(back.text.empty());
}

TEST(Writer, BinaryPictureIsWrittenAsHexAndReadsToTheSamePicture)
{
    // The length 4 is needed because the binary data ends in a zero byte. \bin4 covers exactly 89
    // 50 0D 00; the line break and "0a" after it are ordinary hex text.
    const std::string pict = std::string("{\\pict\\pngblip\\picwgoal30\\bin4 ") +
                             std::string("\x89P\r\x00", 4) + "\r\n0a}";
    RichText first = Read("{\\rtf1 " + pict + "}", 1252);
    ASSERT_EQ(first.objects.size(), 1u);
    EXPECT_EQ(first.objects.at(0).rtf, pict);
    // The \bin4 word goes and its bytes become hex digits. The CR inside the data is therefore
    // kept as 0d, unlike the one in the line break.
    EXPECT_EQ(RtfSevenBit(pict), "{\\pict\\pngblip\\picwgoal30 89500d00\n0a}"); // CR LF: one LF
    std::string rtf = WriteRtf(first, {}, CodePage(1252));
    ExpectCleanBytes(rtf);
    RichText back = Read(rtf, 1252);
    ASSERT_EQ(back.objects.size(), 1u);
    // The picture comes back in its 7-bit form, not with the source bytes, so a full comparison
    // with the first document would fail here.
    EXPECT_EQ(back.objects.at(0).rtf, RtfSevenBit(pict));
    EXPECT_EQ(back.objects.at(0).widthTwips, 30);
    // Converting a form that is already 7-bit changes nothing.
    EXPECT_EQ(RtfSevenBit(back.objects.at(0).rtf), back.objects.at(0).rtf);
}

TEST(Writer, SevenBitFormKeepsEscapesAndEscapesHighBytes)
{
    // The doubled backslash before "bin3" is an escaped backslash, not the start of a \bin word,
    // so no bytes after it are taken as data.
    EXPECT_EQ(RtfSevenBit("{\\object{\\*\\objclass \xb1\xd7}\\\\bin3 \\{x\\}}"),
              "{\\object{\\*\\objclass \\'b1\\'d7}\\\\bin3 \\{x\\}}");
    EXPECT_EQ(RtfSevenBit("{\\pict\\bin99 ab"), "{\\pict 6162"); // short data: what there is
    // A control byte ends a control word; its line feed must too.
    EXPECT_EQ(RtfSevenBit("{\\pict\rab\r\ncd\\\r}"), "{\\pict\nab\ncd\\\n}");
}

TEST(Writer, ObjectWithoutKeptSourceAndStrayControlsAreLeftOut)
{
    RichText text;
    text.text = u"a\uFFFC\x01z";
    text.AddRun(0, CharFormat{});
    std::string rtf = WriteRtf(text, {}, CodePage(1252));
    ExpectCleanBytes(rtf);
    EXPECT_EQ(Read(rtf, 1252).text, u"az");
}
} // namespace
} // namespace richedit
