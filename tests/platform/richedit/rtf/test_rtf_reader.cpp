// Tests of the RTF reader: text and symbols, code pages, \uN skipping, formats, destinations,
// fields, objects, tables and bad input.
#include "RtfTestText.h"

#include "platform/richedit/RtfCodePage.h"
#include "platform/richedit/RtfControlWords.h"
#include "platform/win/PlatformSettings.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>

namespace richedit
{
namespace
{
using test::Read;
using test::RunText;
using test::U;
using test::Utf8;

// Feeds short RTF snippets to the reader and compares what comes out with values written beside
// them. Snippets judged by their text alone share one parameterized test, while formats,
// paragraphs, tables, fields, objects, bad input and limits have tests that look into the runs,
// paragraph entries, objects and result counts. The lookups for code pages and control words are
// also tested directly. In the resulting text a paragraph ends in \r, cells are parted by tabs,
// and an embedded object is the single character U+FFFC.
struct TextCase
{
    const char* name;
    std::string_view rtf;
    const char* expectedUtf8;
    UINT codePage = 1252;
};

class ReaderText : public testing::TestWithParam<TextCase>
{
};

// Turns a description into a name gtest accepts, so "uc is group scoped" becomes
// uc_is_group_scoped. Within one table, two descriptions may not differ in punctuation alone,
// because gtest needs unique names.
std::string CaseName(const testing::TestParamInfo<TextCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

TEST_P(ReaderText, ReadsExpectedText)
{
    const TextCase& c = GetParam();
    RichText text = Read(c.rtf, c.codePage);
    EXPECT_EQ(Utf8(text.text), c.expectedUtf8) << c.rtf;
}

// Control symbols, special characters and the structural marks.
INSTANTIATE_TEST_SUITE_P(
    Symbols, ReaderText,
    testing::Values(
        TextCase{"escapes", R"({\rtf1 a\~b\-c\_d\{\}\\e})", "a\u00A0b\u00ADc\u2011d{}\\e"},
        TextCase{"quotes", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
                 "\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
        TextCase{"breaks", R"({\rtf1 a\line b\tab c\page d\sect e\par f})", "a\vb\tc\fd\re\rf"},
        TextCase{"backslash newline is par", "{\\rtf1 a\\\nb\\\r\nc}", "a\rb\rc"},
        TextCase{"newlines in text are ignored", "{\\rtf1 a\r\nb\nc}", "abc"},
        TextCase{"delimiting space is eaten, the second kept", R"({\rtf1\b  x})", " x"},
        TextCase{"unknown words are ignored, their text kept", R"({\rtf1 a{\foo b}\bar c})", "abc"},
        TextCase{"unknown ignorable destination skipped", R"({\rtf1 a{\*\foo b{c}d}e})", "ae"},
        TextCase{"known destination behind \\* is read", R"({\rtf1 a{\*\shppict b}c})", "abc"},
        TextCase{"info, style sheet, headers and footnotes skipped",
                 R"({\rtf1{\info{\title T}}{\stylesheet{\s0 Normal;}}{\header H}{\footerr F})"
                 R"(a{\footnote N}b{\*\generator G;}})",
                 "ab"},
        TextCase{"pntext kept, pn skipped",
                 R"({\rtf1{\pntext 1.\tab}{\*\pn\pnlvlbody{\pntxta .}}x})", "1.\tx"},
        TextCase{"hidden text dropped", R"({\rtf1 a{\v hidden}b\v c\v0 d})", "abd"},
        TextCase{"upr keeps the unicode half", R"({\rtf1 {\upr{ansi}{\*\ud{uni}}}x})", "unix"},
        TextCase{"binary data skipped", "{\\rtf1 a\\bin3 {}\\b}", "ab"},
        TextCase{"shprslt read, shpinst and nonshppict skipped",
                 R"({\rtf1{\shp{\*\shpinst{\sp{\sn x}{\sv y}}}{\shprslt r}}{\nonshppict n}z})",
                 "rz"}),
    CaseName);

// \uN with \ucN skip counting.
INSTANTIATE_TEST_SUITE_P(
    Unicode, ReaderText,
    testing::Values(
        TextCase{"negative value", R"({\rtf1 \u-15032?x})", "\uC548x"},
        TextCase{"uc2 skips two hex bytes", R"({\rtf1\uc2 \u50504\'be\'c8x})", "\uC548x"},
        TextCase{"uc0 skips nothing", R"({\rtf1\uc0 \u50504 x})", "\uC548x"},
        TextCase{"uc is group scoped", R"({\rtf1 {\uc2 a}\u50504 xy})", "a\uC548y"},
        TextCase{"control word counts as one", R"({\rtf1\uc2 \u50504\'be\par z})", "\uC548z"},
        TextCase{"brace ends the skip", R"({\rtf1\uc3 \u50504{}ab})", "\uC548ab"},
        TextCase{"bin with its data counts as one", "{\\rtf1\\uc1 \\u50504\\bin3 xyzab}",
                 "\uC548ab"},
        TextCase{"surrogate pair from two \\u", R"({\rtf1 \u-10179?\u-9047?})", "\U0001F4A9"},
        TextCase{"unpaired surrogates replaced", R"({\rtf1\uc0 a\u-10240 b\u-9216 c})",
                 "a\uFFFDb\uFFFDc"},
        TextCase{"doubling: fallback bytes of a DBCS font skipped",
                 R"({\rtf1\ansicpg1252{\fonttbl{\f0\fcharset128 G;}}\f0\uc2\u24180\'94\'4e abc})",
                 "\u5E74 abc"}),
    CaseName);

// \'hh and literal bytes in the code page of the font, \ansicpg or the default.
INSTANTIATE_TEST_SUITE_P(
    CodePages, ReaderText,
    testing::Values(
        TextCase{"ansicpg949 pair", R"({\rtf1\ansi\ansicpg949 \'be\'c8})", "\uC548"},
        TextCase{"default code page when no ansicpg", R"({\rtf1 \'be\'c8})", "\uC548", 949},
        TextCase{"literal double-byte bytes", "{\\rtf1\\ansicpg949 \xbe\xc8 \xb0\xa1}",
                 "\uC548 \uAC00"},
        TextCase{"lead byte then literal ASCII trail", "{\\rtf1\\ansicpg949 \\'8cc}", "\uB620"},
        TextCase{"font charset over ansicpg",
                 R"({\rtf1\ansicpg1252{\fonttbl{\f0\fcharset129 X;}}\f0 \'be\'c8})", "\uC548"},
        TextCase{"charset 0 font in a Korean document",
                 R"({\rtf1\ansicpg949{\fonttbl{\f0\fcharset0 Arial;}}\f0 \'e9})", "\u00E9"},
        TextCase{"deff font decodes text without \\f",
                 R"({\rtf1\ansicpg1252\deff1{\fonttbl{\f1\fcharset204 C;}}\'c0})", "\u0410"},
        TextCase{"UTF-8 as ansicpg", "{\\rtf1\\ansicpg65001 \\'ec\\'95\\'88 \xec\x95\x88\\'ec}",
                 "\uC548 \uC548\uFFFD"},
        TextCase{"cpg of a font", R"({\rtf1{\fonttbl{\f0\cpg1251 X;}}\f0 \'c0})", "\u0410"},
        TextCase{"charset 1 follows ansicpg",
                 R"({\rtf1\ansicpg1250{\fonttbl{\f0\fcharset1 X;}}\f0 \'b9})", "\u0105"},
        TextCase{"group end restores the font's code page",
                 R"({\rtf1{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset129 B;}}\f0{\f1 \'be\'c8}\'e9})",
                 "\uC548\u00E9"}),
    CaseName);

struct CharsetCase
{
    int charset;
    std::string_view bytes; // as \'hh escapes
    const char* expectedUtf8;
};

// Each charset number is put on a font while \ansicpg stays at 1252, so a wrong or missing entry
// shows up as the 1252 reading. Byte C0, for instance, is U+00C0 in 1252 but U+0410 under charset
// 204.
TEST(ReaderCharsets, EveryCharsetOfTheTableDecodesItsCodePage)
{
    // Charset 2 has no letters to map to: its bytes move into the private use area at F000, so B7
    // becomes U+F0B7.
    const CharsetCase cases[] = {
        {0, R"(\'e9)", "\u00E9"},       {2, R"(\'b7)", "\uF0B7"},
        {77, R"(\'8a)", "\u00E4"},      {128, R"(\'82\'a0)", "\u3042"},
        {129, R"(\'b0\'a1)", "\uAC00"}, {130, R"(\'88\'61)", "\uAC00"},
        {134, R"(\'c4\'e3)", "\u4F60"}, {136, R"(\'a4\'40)", "\u4E00"},
        {161, R"(\'c1)", "\u0391"},     {162, R"(\'fd)", "\u0131"},
        {163, R"(\'c3)", "\u0102"},     {177, R"(\'e0)", "\u05D0"},
        {178, R"(\'c7)", "\u0627"},     {186, R"(\'e0)", "\u0105"},
        {204, R"(\'c0)", "\u0410"},     {222, R"(\'a1)", "\u0E01"},
        {238, R"(\'b9)", "\u0105"},     {255, R"(\'82)", "\u00E9"},
    };
    for (const CharsetCase& c : cases)
    {
        // For charset 204 this builds {\rtf1\ansicpg1252{\fonttbl{\f0\fcharset204 X;}}\f0 \'c0}.
        // The space after the last \f0 ends the control word and is not text.
        std::string rtf = "{\\rtf1\\ansicpg1252{\\fonttbl{\\f0\\fcharset" +
                          std::to_string(c.charset) + " X;}}\\f0 " + std::string(c.bytes) + "}";
        RichText text = Read(rtf);
        EXPECT_EQ(Utf8(text.text), c.expectedUtf8) << "charset " << c.charset;
        ASSERT_FALSE(text.runs.empty());
        // The run keeps the charset number itself, not just the code page it led to.
        EXPECT_EQ(text.RunFormat(0).charset, c.charset);
    }
}

// Calls ReadRtf with untouched options because the Read helper hands over a code page of its own,
// which would hide the platform default.
TEST(ReaderCodePage, PlatformAnsiCodePageIsTheDefault)
{
    platform::ScopedTestRoot root;
    // If this failed, the text below would depend on the code page of the machine.
    ASSERT_TRUE(platform::test::SetAnsiCodePage(949));
    RichText text;
    ReadRtf(R"({\rtf1 \'be\'c8})", RtfReadOptions{}, text);
    EXPECT_EQ(text.text, u"\uC548");
}

TEST(ReaderCodePage, DoubleByteTableMatchesTheCodePage)
{
    const RtfCodePage* page = RtfCodePage::Get(949);
    ASSERT_NE(page, nullptr);
    // 81 and FE are the two ends of the lead byte range of 949; 80 lies just below it and stands
    // alone.
    EXPECT_EQ(page->SequenceLength(0x81), 2);
    EXPECT_EQ(page->SequenceLength(0xFE), 2);
    EXPECT_EQ(page->SequenceLength(0x80), 1);
    EXPECT_EQ(page->SequenceLength(0x41), 1);
    const BYTE ga[] = {0xB0, 0xA1};
    EXPECT_EQ(page->Decode(ga, 2), U'\uAC00');
    const BYTE bad[] = {0x80};
    // Length and validity are separate answers: 80 is a sequence of one byte, yet no character
    // belongs to it.
    EXPECT_EQ(page->Decode(bad, 1), RtfCodePage::kInvalid);
    std::string bytes;
    ASSERT_TRUE(page->Encode(u'\uAC00', bytes));
    EXPECT_EQ(bytes, "\xB0\xA1");
    EXPECT_FALSE(page->Encode(u'\u0E01', bytes)); // Thai is not in 949
    // An unknown code page gives null, so a caller has to check before using the page.
    EXPECT_EQ(RtfCodePage::Get(12345), nullptr);
}

TEST(ReaderControlWords, TableFindsKeywordsAndSymbols)
{
    const RtfControlWord* par = FindRtfControlWord("par");
    ASSERT_NE(par, nullptr);
    EXPECT_EQ(par->kind, RtfKind::Symbol);
    EXPECT_EQ(par->id, RtfWord::Par);
    const RtfControlWord* fs = FindRtfControlWord("fs");
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs->kind, RtfKind::Value);
    // The size in half points for an \fs without a number, which is 12 points.
    EXPECT_EQ(fs->defaultValue, 24);
    ASSERT_NE(FindRtfControlWord("~"), nullptr);
    // For a symbol that stands for one character the value is that character, here the no-break
    // space.
    EXPECT_EQ(FindRtfControlWord("~")->defaultValue, 0xA0);
    // A shorter and a longer neighbour of "par" must both miss, which catches a lookup that
    // compares only the common part.
    EXPECT_EQ(FindRtfControlWord("pa"), nullptr);
    EXPECT_EQ(FindRtfControlWord("parx"), nullptr);
    EXPECT_EQ(FindRtfControlWord(""), nullptr);
}

// Character formats: each snippet gives the runs listed.
struct RunExpect
{
    const char* textUtf8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // In half points like \fs; 24 is what text has when no \fs came before it.
    int halfPoints = 24;
    const char* faceUtf8 = "Arial";
    // Colours are COLORREF values with red in the low byte: \red255 alone is 0x0000FF and \blue255
    // alone is 0xFF0000. Black is 0 and a real colour, so "none" needs a negative value.
    long color = -1; // -1: auto
    long highlight = -1;
};

// The runs listed must be the complete sequence for the snippet, since their number is compared
// too.
struct FormatCase
{
    const char* name;
    std::string_view rtf;
    std::vector<RunExpect> runs;
};

TEST(ReaderFormats, RunsCarryTheirFormats)
{
    // An entry with nothing but text, such as {"a"}, expects 12 point Arial with no effects and
    // automatic colour. In the colour cases the index decides: an empty first table entry makes
    // \cf0 automatic, a filled one makes it an explicit colour, and \cf9 past the end of the table
    // is automatic again.
    const FormatCase cases[] = {
        {"bold group", R"({\rtf1 a{\b b}c})", {{"a"}, {"b", true}, {"c"}}},
        {"toggle off by 0", R"({\rtf1 \b a\b0 b})", {{"a", true}, {"b"}}},
        {"italic underline ulnone plain",
         R"({\rtf1 \i\ul a\ulnone b\plain c})",
         {{"a", false, true, true}, {"b", false, true}, {"c"}}},
        {"underline variants",
         R"({\rtf1 \uldb a\ul0 b\ulwave c})",
         {{"a", false, false, true}, {"b"}, {"c", false, false, true}}},
        {"strike and striked",
         R"({\rtf1 \strike a\strike0 b\striked c})",
         {{"a", false, false, false, true}, {"b"}, {"c", false, false, false, true}}},
        {"font size and faces",
         R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset129 \'b1\'bc\'b8\'b2;}}\f1\fs18 a\f0 b})",
         {{"a", false, false, false, false, 18, "\uAD74\uB9BC"},
          {"b", false, false, false, false, 18, "Arial"}}},
        {"plain resets size",
         R"({\rtf1 \fs40 a\plain b})",
         {{"a", false, false, false, false, 40}, {"b"}}},
        {"colours and auto",
         R"({\rtf1{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;}\cf1 a\cf0 b\cf2 c\cf9 d})",
         {{"a", false, false, false, false, 24, "Arial", 0x0000FF},
          {"b"},
          {"c", false, false, false, false, 24, "Arial", 0xFF0000},
          {"d"}}},
        {"colour table without auto entry",
         R"({\rtf1{\colortbl\red0\green0\blue0;}\cf0 a})",
         {{"a", false, false, false, false, 24, "Arial", 0}}},
        {"highlight and cb",
         R"({\rtf1{\colortbl ;\red255\green255\blue0;}\highlight1 a\highlight0 b\cb1 c})",
         {{"a", false, false, false, false, 24, "Arial", -1, 0x00FFFF},
          {"b"},
          {"c", false, false, false, false, 24, "Arial", -1, 0x00FFFF}}},
        {"equal neighbours merge", R"({\rtf1 {\b a}{\b b}\b c})", {{"abc", true}}},
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RichText text = Read(c.rtf);
        // The count also proves merging: in the last case three stretches of bold text from
        // different groups must end up as one run. It has to stop the test, because the loop reads
        // a run for each expected entry.
        ASSERT_EQ(text.runs.size(), c.runs.size());
        for (size_t i = 0; i < c.runs.size(); ++i)
        {
            const RunExpect& e = c.runs[i];
            const CharFormat& f = text.RunFormat(i);
            SCOPED_TRACE(e.textUtf8);
            EXPECT_EQ(Utf8(RunText(text, i)), e.textUtf8);
            EXPECT_EQ(f.bold, e.bold);
            EXPECT_EQ(f.italic, e.italic);
            EXPECT_EQ(f.underline, e.underline);
            EXPECT_EQ(f.strike, e.strike);
            // A half point is 10 twips, so \fs18 gives 180.
            EXPECT_EQ(f.sizeTwips, e.halfPoints * 10);
            EXPECT_EQ(Utf8(f.face), e.faceUtf8);
            EXPECT_EQ(f.autoColor, e.color < 0);
            if (e.color >= 0)
            {
                EXPECT_EQ(f.color, static_cast<COLORREF>(e.color));
            }
            EXPECT_EQ(f.hasHighlight, e.highlight >= 0);
            if (e.highlight >= 0)
            {
                EXPECT_EQ(f.highlight, static_cast<COLORREF>(e.highlight));
            }
        }
    }
}

// The default takes its face and charset from the \deff font and its size from the first text.
// Bold is also set on that text but must stay out of the default.
TEST(ReaderFormats, DefaultFormatIsTheDeffFontAtTheFirstTextSize)
{
    RichText text = Read(R"({\rtf1\deff1{\fonttbl{\f0 A;}{\f1\fcharset129 B;}}\fs18 {\b x}})");
    EXPECT_EQ(text.defaultFormat.face, u"B");
    EXPECT_EQ(text.defaultFormat.charset, 129);
    EXPECT_EQ(text.defaultFormat.sizeTwips, 180);
    EXPECT_FALSE(text.defaultFormat.bold);
}

TEST(ReaderParagraphs, FormatsTakenAtTheParagraphEnd)
{
    // \qj follows \qr without a \pard between them, so the later alignment has to replace the
    // earlier one. In the table row the last \cell leaves no tab, because the end of the row takes
    // its place.
    RichText text = Read(R"({\rtf1 \li720\ri360\fi-360\qc a\par\pard b\par\qr c\par\qj d\par)"
                         R"(\pard\intbl e\cell f\cell\row\pard g})");
    EXPECT_EQ(text.text, u"a\rb\rc\rd\re\tf\rg");
    ASSERT_EQ(text.paragraphs.size(), 6u);
    EXPECT_EQ(text.paragraphs[0].start, 0);
    EXPECT_EQ(text.paragraphs[0].format.leftIndentTwips, 720);
    EXPECT_EQ(text.paragraphs[0].format.rightIndentTwips, 360);
    EXPECT_EQ(text.paragraphs[0].format.firstIndentTwips, -360);
    // Alignment is 0 for left, 1 for centred, 2 for right and 3 for justified.
    EXPECT_EQ(text.paragraphs[0].format.alignment, 1);
    EXPECT_EQ(text.paragraphs[1].start, 2);
    // \pard clears the indents as well as the alignment, so nothing of the first paragraph is
    // left.
    EXPECT_EQ(text.paragraphs[1].format, ParaFormat{});
    EXPECT_EQ(text.paragraphs[2].start, 4);
    EXPECT_EQ(text.paragraphs[2].format.alignment, 2);
    EXPECT_EQ(text.paragraphs[3].format.alignment, 3);
    EXPECT_EQ(text.paragraphs[4].start, 8);
    EXPECT_TRUE(text.paragraphs[4].format.inTable);
    // The row starts at 8 and reads e, tab, f, \r, which takes positions 8 to 11, so g starts at
    // 12.
    EXPECT_EQ(text.paragraphs[5].start, 12);
    EXPECT_FALSE(text.paragraphs[5].format.inTable);
}

TEST(ReaderParagraphs, AlignmentInsideAParagraphAppliesToIt)
{
    RichText text = Read(R"({\rtf1 \pard a\qc b\par\pard c})");
    ASSERT_EQ(text.paragraphs.size(), 2u);
    // \qc comes after the a but counts for the whole paragraph, since the format in force at \par
    // is the one stored.
    EXPECT_EQ(text.paragraphs[0].format.alignment, 1);
    // "ab" and its paragraph end fill positions 0 to 2.
    EXPECT_EQ(text.paragraphs[1].start, 3);
    EXPECT_EQ(text.paragraphs[1].format.alignment, 0);
}

TEST(ReaderParagraphs, AHiddenParagraphEndEndsNoParagraph)
{
    // Each paragraph has one entry, at its start; a hidden \par neither adds an entry at the
    // same place nor one past the text.
    struct
    {
        const char* rtf;
        std::u16string text;
        std::vector<LONG> starts;
        bool lastInTable;
    } cases[] = {
        {R"(\v{\intbl\par}\par)", u"", {0}, false},
        {R"({\rtf1 a\v{\intbl\par}\par b})", u"a", {0}, false},
        {R"({\rtf1 \intbl a{\v\pard\par}b\par\pard c})", u"ab\rc", {0, 3}, false},
        {R"({\rtf1 a\par{\v\intbl\par}\intbl b})", u"a\rb", {0, 2}, true},
    };
    // In the last case "a" and its paragraph end put the next start at 2. The hidden \par also
    // falls at 2 and must not add a second entry there. The hidden groups change \intbl or \pard
    // too, but that ends with their brace, so the last paragraph shows only what was set outside
    // them.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rtf);
        RichText text = Read(c.rtf);
        EXPECT_EQ(text.text, c.text);
        std::vector<LONG> starts;
        for (const RichText::Paragraph& p : text.paragraphs)
            starts.push_back(p.start);
        EXPECT_EQ(starts, c.starts);
        ASSERT_FALSE(text.paragraphs.empty());
        EXPECT_EQ(text.paragraphs.back().format.inTable, c.lastInTable);
    }
}

// Two cells give one tab, because the row end replaces the tab of the last cell. The second row
// has two empty cells and so reads as a tab and \r. \trowd and \cellx describe the row and add no
// text.
TEST(ReaderTables, CellsAreTabsAndRowsParagraphEnds)
{
    RichText text = Read(R"({\rtf1\trowd\cellx1000\cellx2000\pard\intbl a\cell b\cell\row)"
                         R"(\trowd\pard\intbl \cell\cell\row after})");
    EXPECT_EQ(text.text, u"a\tb\r\t\rafter");
}

// The end of a nested row sits inside an ignorable \* group, so skipping that group would run the
// inner row into the outer one. The \nonesttables group repeats the break for readers without
// nested tables and has to vanish together with its \par.
TEST(ReaderTables, NestedRowsEndInsideNestTableProps)
{
    RichText text = Read(R"({\rtf1\pard\intbl\itap2 x\nestcell y\nestcell)"
                         R"({\*\nesttableprops\trowd\cellx10\nestrow}{\nonesttables FALLBACK\par})"
                         R"(outer\cell\row})");
    EXPECT_EQ(text.text, u"x\ty\router\r");
}

TEST(ReaderFields, HyperlinkResultIsMarkedLinkWithItsTarget)
{
    RichText text = Read(R"({\rtf1 a{\field{\*\fldinst{ HYPERLINK "http://example.org/x" }})"
                         R"({\fldrslt{\ul link}}}b})");
    EXPECT_EQ(text.text, u"alinkb");
    // The link splits the text into three runs; the b after the field must not inherit the link or
    // its target.
    ASSERT_EQ(text.runs.size(), 3u);
    EXPECT_FALSE(text.RunFormat(0).link);
    EXPECT_TRUE(text.RunFormat(1).link);
    EXPECT_TRUE(text.RunFormat(1).underline);
    EXPECT_EQ(text.RunFormat(1).linkTarget, u"http://example.org/x");
    EXPECT_FALSE(text.RunFormat(2).link);
    EXPECT_TRUE(text.RunFormat(2).linkTarget.empty());
}

// The doubled backslash in the instruction is an escaped one, so the field sees \l and \o. The
// name after \l becomes a target with # in front, and the \o tip is left out of it. A PAGE field
// keeps its result as plain text.
TEST(ReaderFields, BookmarkLinkAndOtherFields)
{
    RichText text = Read(R"({\rtf1{\field{\*\fldinst HYPERLINK \\l "mark" \\o "tip"}{\fldrslt go}})"
                         R"( {\field{\*\fldinst PAGE}{\fldrslt 7}}})");
    EXPECT_EQ(text.text, u"go 7");
    // The 7 has the same format as the space before it, so both share the second run.
    ASSERT_EQ(text.runs.size(), 2u);
    EXPECT_EQ(text.RunFormat(0).linkTarget, u"#mark");
    EXPECT_FALSE(text.RunFormat(1).link);
}

// The size comes from the goal words, 150 by 300 twips, not from \picw10 and \pich20. The a is at
// 0, so the object mark and its key in the map are 1.
TEST(ReaderObjects, PictureBecomesOneObjectWithItsSource)
{
    const std::string pict = R"({\pict\pngblip\picw10\pich20\picwgoal150\pichgoal300 89504e47})";
    RtfReadResult result;
    RichText text = Read("{\\rtf1 a" + pict + "b}", 1252, &result);
    EXPECT_EQ(text.text, u"a\uFFFCb");
    ASSERT_EQ(text.objects.count(1), 1u);
    const EmbeddedObject& object = text.objects.at(1);
    EXPECT_EQ(object.kind, EmbeddedObject::Kind::Picture);
    EXPECT_EQ(object.rtf, pict);
    EXPECT_EQ(object.widthTwips, 150);
    EXPECT_EQ(object.heightTwips, 300);
    EXPECT_EQ(result.objects, 1u);
}

// The picture shares a group with other text, so its source cannot begin at that group's brace. It
// is cut at \pict and given an opening brace of its own, leaving \b and the x outside.
TEST(ReaderObjects, SourceStartsAtThePictureWord)
{
    RichText text = Read(R"({\rtf1 {\b x\pict\picwgoal7 0102}y})");
    EXPECT_EQ(text.text, u"x\uFFFCy");
    ASSERT_EQ(text.objects.count(1), 1u);
    EXPECT_EQ(text.objects.at(1).rtf, R"({\pict\picwgoal7 0102})");
}

TEST(ReaderObjects, BinaryPictureDataMayHoldBraces)
{
    // The six bytes after \bin6 are }{}\{} and count as data; the next brace closes the picture. A
    // reader that matched braces inside the data would end the source too early.
    const std::string pict = std::string("{\\pict\\wmetafile8\\bin6 ") + "}{}\\{}" + "}";
    RichText text = Read("{\\rtf1 " + pict + "x}");
    EXPECT_EQ(text.text, u"\uFFFCx");
    ASSERT_EQ(text.objects.count(0), 1u);
    EXPECT_EQ(text.objects.at(0).rtf, pict);
}

// The \pict inside \result belongs to the object's source and gets no mark of its own. The picture
// in \shppict gives the second object, and its copy in \nonshppict is dropped, or the same picture
// would show up twice.
TEST(ReaderObjects, ObjectKeepsItsResultInTheSourceAndShppictIsReadOnce)
{
    const std::string object =
        R"({\object\objemb\objw100\objh50{\*\objclass Paint}{\*\objdata 01}{\result{\pict 00}}})";
    RichText text =
        Read("{\\rtf1 " + object + R"({\*\shppict{\pict\picwgoal5 00}}{\nonshppict{\pict 11}}})");
    EXPECT_EQ(text.text, u"\uFFFC\uFFFC");
    ASSERT_EQ(text.objects.size(), 2u);
    EXPECT_EQ(text.objects.at(0).kind, EmbeddedObject::Kind::Object);
    EXPECT_EQ(text.objects.at(0).rtf, object);
    EXPECT_EQ(text.objects.at(0).widthTwips, 100);
    EXPECT_EQ(text.objects.at(0).heightTwips, 50);
    EXPECT_EQ(text.objects.at(1).rtf, R"({\pict\picwgoal5 00})");
}

// Bad input: each snippet is read without a crash and keeps its readable text.
struct BadCase
{
    const char* name;
    std::string_view rtf;
    const char* expectedUtf8;
    // Replace puts U+FFFD where a bad byte stood; Drop leaves nothing there.
    RtfInvalidText invalid = RtfInvalidText::Replace;
};

TEST(ReaderBadInput, ReadableTextIsKept)
{
    using namespace std::string_view_literals;
    const BadCase cases[] = {
        {"unclosed groups", "{\\rtf1 abc{\\b def", "abcdef"},
        {"text after the document's end", "{\\rtf1 abc}}def", "abc"},
        {"missing header", "hello {\\b world} again", "hello world again"},
        {"wrong header", "{\\rtb1 {bogus}}", "bogus"},
        {"missing brace before a font table", "\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info x}text",
         "text"},
        {"huge parameters",
         "{\\rtf1\\fs99999999999999999999 a\\li-99999999999999999 b\\uc99999999999 c}", "abc"},
        {"huge \\u", "{\\rtf1 a\\u99999999999 b}", "a\uFFFD"},
        {"object mark as text", "{\\rtf1 a\\u-4 b\\u65532 c}", "a\uFFFD\uFFFD"},
        {"bin beyond the end", "{\\rtf1 a\\bin999999999 xyz", "a"},
        {"negative bin", "{\\rtf1 a\\bin-5 b}", "ab"},
        {"invalid hex", "{\\rtf1 a\\'zzb}", "a\uFFFDzzb"},
        {"one hex digit", "{\\rtf1 a\\'3}", "a\uFFFD"},
        {"hex at the end", "{\\rtf1 a\\'", "a\uFFFD"},
        {"stray control bytes",
         "{\\rtf1 a\x01\x02"
         "b\x00"
         "c\x7f}"sv,
         "a\uFFFD\uFFFDb\uFFFDc\uFFFD"},
        {"stray control bytes dropped",
         "{\\rtf1 a\x01\x02"
         "b\x00"
         "c}"sv,
         "abc", RtfInvalidText::Drop},
        {"lone backslash at the end", "{\\rtf1 a\\", "a"},
        {"dangling lead byte", "{\\rtf1\\ansicpg949 a\\'b0}", "a\uFFFD"},
        {"lead byte before a control word", "{\\rtf1\\ansicpg949 \\'b0\\par b}", "\uFFFD\rb"},
        {"undefined byte of 949", "{\\rtf1\\ansicpg949 a\\'80b\xff}", "a\uFFFDb\uFFFD"},
        {"invalid trail keeps the ASCII byte", "{\\rtf1\\ansicpg949 \\'b0\\'20x}", "\uFFFD x"},
        {"ignorable marker at the end", "{\\rtf1 a{\\*", "a"},
        {"only braces", "{{{{}}}}", ""},
        {"empty input", "", ""},
        {"very long control word",
         "{\\rtf1 a\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b}", "ab"},
        {"destination in the document group is ignored", "{\\rtf1\\info a}", "a"},
        {"font table left open", "{\\rtf1{\\fonttbl{\\f0 Ari", ""},
        {"skipped group left open", "{\\rtf1 a{\\*\\foo b", "a"},
        {"picture left open", "{\\rtf1 a{\\pict 0102", "a\uFFFC"},
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RtfReadResult result;
        RichText text = Read(c.rtf, 1252, &result, c.invalid);
        EXPECT_EQ(Utf8(text.text), c.expectedUtf8);
        // Even empty input has one paragraph, so code using the document can rely on a first
        // entry. Runs are required only when there is text.
        EXPECT_FALSE(text.paragraphs.empty());
        if (!text.text.empty())
        {
            ASSERT_FALSE(text.runs.empty());
        }
    }
}

TEST(ReaderBadInput, ResultReportsWhatWasWrong)
{
    RtfReadResult result;
    Read("{\\rtf1 abc{\\b def", 1252, &result);
    // Two groups are open at the end, the document's and the one holding \b.
    EXPECT_EQ(result.unclosedGroups, 2u);
    EXPECT_FALSE(result.missingHeader);

    Read("{\\rtf1 abc}}def", 1252, &result);
    EXPECT_TRUE(result.trailingContent);
    // The same result object is passed to every read here, so this zero also needs the two counted
    // by the first read to be gone.
    EXPECT_EQ(result.unclosedGroups, 0u);

    Read("hello", 1252, &result);
    EXPECT_TRUE(result.missingHeader);

    Read("{\\rtf1 a\\bin999 xyz}", 1252, &result);
    EXPECT_EQ(result.truncatedBinary, 1u);

    Read("{\\rtf1\\ansicpg949 \\'80\\'b0}", 1252, &result);
    // 80 has no character in 949, and B0 is a lead byte with nothing after it to pair with; each
    // counts once.
    EXPECT_EQ(result.invalidCharacters, 2u);

    RichText text = Read("{\\rtf1 a\\'80b}", 949, &result, RtfInvalidText::Drop);
    EXPECT_EQ(text.text, u"ab");
    // Dropped characters are still counted, so the caller learns of them even though the text
    // shows no trace.
    EXPECT_EQ(result.invalidCharacters, 1u);
}

// The inner group is balanced and the picture is not, so exactly one brace is added. Left open,
// the source would swallow whatever is written after it.
TEST(ReaderBadInput, BrokenPictureSourceIsClosedForTheWriter)
{
    RichText text = Read("{\\rtf1 {\\pict{\\*\\blipuid 12}0102");
    ASSERT_EQ(text.objects.size(), 1u);
    EXPECT_EQ(text.objects.begin()->second.rtf, "{\\pict{\\*\\blipuid 12}0102}");
}

TEST(ReaderLimits, HundredThousandNestedGroupsFinishWithACappedStack)
{
    const size_t depth = 100000;
    std::string rtf = "{\\rtf1 ";
    rtf.append(depth, '{');
    rtf += "\\b deep";
    rtf.append(depth, '}');
    rtf += " tail}";
    RtfReadResult result;
    RichText text = Read(rtf, 1252, &result);
    EXPECT_EQ(text.text, u"deep tail");
    // The document's own group makes depth + 1 groups, and those past the cap are counted but get
    // no place on the stack. Their closing braces must be matched against that count; otherwise
    // the document would end early and " tail" would be lost.
    EXPECT_EQ(result.groupsBeyondCap, depth + 1 - kRtfMaxGroupDepth);
    EXPECT_EQ(result.unclosedGroups, 0u);

    std::string open(depth, '{');
    text = Read("{\\rtf1 x" + open + "y", 1252, &result);
    EXPECT_EQ(text.text, u"xy");
    // Nothing is closed this time, so the groups beyond the cap have to be included in this count
    // as well.
    EXPECT_EQ(result.unclosedGroups, depth + 1);
}

// The count is the largest 32-bit signed value, so adding it to a position must not overflow. The
// megabyte of braces after it is data to skip; read as RTF it would open a million groups.
TEST(ReaderLimits, HugeBinaryCountStopsAtTheInputEnd)
{
    std::string rtf = "{\\rtf1 a\\bin2147483647 ";
    rtf.append(1 << 20, '{');
    RtfReadResult result;
    RichText text = Read(rtf, 1252, &result);
    EXPECT_EQ(text.text, u"a");
    EXPECT_EQ(result.truncatedBinary, 1u);

    // A count too big for the parameter's type still acts as a huge one and takes the rest of the
    // input, so the b is not read as text.
    text = Read("{\\rtf1 a\\bin99999999999999999999999 b}", 1252, &result);
    EXPECT_EQ(text.text, u"a");
}
} // namespace
} // namespace richedit
