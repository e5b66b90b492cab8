// Print as pages a person can open: the control's Print makes Word print the working copy, and
// the PDF beside the job, read back with poppler's tools, holds the document's text (Korean
// included) on A4 pages, inside the document's margins or Word's, with a new page where the
// text fills one or a page break asks for it.
#include "tests/support/InProcessControl.h"

#include "tests/support/PdfReading.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// A4 in points.
constexpr double kPageWidth = 595.28;
constexpr double kPageHeight = 841.89;

// Text in UTF-8 as RTF: ASCII as it is, control words (\page) too, { } and other backslashes
// escaped, everything else as \uN?.
std::string RtfText(const std::string& utf8)
{
    std::string out;
    const std::u16string wide = platform::ToUtf16(utf8, CP_UTF8);
    for (size_t i = 0; i < wide.size(); ++i)
    {
        const char16_t c = wide[i];
        const bool controlWord = c == u'\\' && i + 1 < wide.size() && wide[i + 1] >= u'a' &&
                                 wide[i + 1] <= u'z';
        if ((c == u'\\' && !controlWord) || c == u'{' || c == u'}')
            out += '\\';
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
    }
    return out;
}

// A document of paragraphs in a Korean face at 12 points, with more of the header given.
std::string Document(const std::vector<std::string>& paragraphs, const std::string& header = "")
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fcharset129 Gulim;}}" +
                      header + "\n\\pard\\plain\\f0\\fs24 ";
    for (const std::string& p : paragraphs)
        rtf += RtfText(p) + "\\par\n";
    return rtf + "}";
}

std::vector<std::string> NumberedLines(int count)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(std::to_string(i) + "번째 줄: 한국어 문서를 인쇄합니다 line " +
                        std::to_string(i));
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return pdftest::Words(all);
}

// The lines of a page: words grouped by their top, top to bottom.
struct PageLine
{
    double top = 0;
    double bottom = 0;
    double left = 1e9;
    double right = 0;
};
std::vector<PageLine> LinesOf(const pdftest::Layout& layout, int page)
{
    std::map<long, PageLine> lines;
    for (const pdftest::Word& w : layout.words)
    {
        if (w.page != page)
            continue;
        PageLine& line = lines[std::lround(w.yMin * 4)];
        line.top = w.yMin;
        line.bottom = std::max(line.bottom, w.yMax);
        line.left = std::min(line.left, w.xMin);
        line.right = std::max(line.right, w.xMax);
    }
    std::vector<PageLine> out;
    for (const auto& [key, line] : lines)
        out.push_back(line);
    return out;
}

class PrintedPages : public InProcessControl
{
protected:
    // Loads the document into the control as its working copy in Word, prints it with the
    // control's Print and answers the PDF of the job.
    std::string Print(const std::string& rtf)
    {
        ctrl->m_strRtf = rtf.c_str();
        EXPECT_TRUE(ctrl->CreateBackupDoc(ctrl->m_strRtf));
        ctrl->OpenWord(ctrl->m_strFileName);
        EXPECT_NE(ctrl->m_wordDoc.m_lpDispatch, nullptr);
        ctrl->Print();
        int n = 0;
        while (Exists(Spool(n + 1, ".rtf")))
            ++n;
        EXPECT_GT(n, 0) << "a job was spooled";
        return platform::MapPath(Spool(n, ".pdf"));
    }
    static std::string Spool(int n, const char* ext)
    {
        return platform::word::test::SpoolFolder() + "/job-" + std::to_string(n) + ext;
    }
};

TEST_F(PrintedPages, AThreePageDocumentPrintsAsThreePagesOfItsText)
{
    const std::vector<std::string> lines = NumberedLines(120);
    const std::string pdf = Print(Document(lines));

    EXPECT_EQ(pdftest::Pages(pdf), 3);
    EXPECT_THAT(pdftest::Info(pdf, "Page size"), ::testing::HasSubstr("(A4)"));
    EXPECT_EQ(pdftest::Words(pdftest::Text(pdf)), Joined(lines));
    // Each page holds the lines that follow those of the page before it, whole.
    const std::vector<std::string> pages = pdftest::PageTexts(pdf);
    ASSERT_EQ(pages.size(), 3u);
    size_t line = 0;
    for (size_t page = 0; page < pages.size(); ++page)
    {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::string words = pdftest::Words(pages[page]);
        size_t count = 0;
        while (line + count < lines.size() &&
               words.find(pdftest::Words(lines[line + count])) != std::string::npos)
            ++count;
        EXPECT_GT(count, 0u);
        std::vector<std::string> expected(lines.begin() + line, lines.begin() + line + count);
        EXPECT_EQ(words, Joined(expected));
        line += count;
    }
    EXPECT_EQ(line, lines.size());
}

TEST_F(PrintedPages, APageEndsWhereItsTextFillsItAndNoLineCrossesTheBottomMargin)
{
    const std::string pdf = Print(Document(NumberedLines(120)));
    const pdftest::Layout layout = pdftest::Boxes(pdf);
    ASSERT_EQ(layout.pages.size(), 3u);
    const double bottom = kPageHeight - 72.0; // Word's bottom margin: an inch
    for (int page = 1; page <= 2; ++page)
    {
        SCOPED_TRACE("page " + std::to_string(page));
        const std::vector<PageLine> lines = LinesOf(layout, page);
        ASSERT_GE(lines.size(), 3u);
        const double pitch = (lines.back().top - lines.front().top) / (lines.size() - 1);
        EXPECT_LE(lines.back().bottom, bottom + 1.0) << "inside the bottom margin";
        EXPECT_GT(lines.back().top + 2 * pitch, bottom) << "another line would not have fit";
    }
    const std::vector<PageLine> last = LinesOf(layout, 3);
    ASSERT_FALSE(last.empty());
    EXPECT_LT(last.back().bottom, bottom - 72.0) << "the last page holds only what is left";
}

TEST_F(PrintedPages, TheTextStaysInsideTheDocumentsMarginsOrWordsDefaults)
{
    struct Case
    {
        const char* name;
        const char* header;
        double left, right, top, bottom; // points
    } cases[] = {
        {"Word's default margins", "", 90, 90, 72, 72},
        {"the document's margins", "\\margl2880\\margr1440\\margt2160\\margb1440", 144, 72, 108,
         72},
        {"a section's margins", "\\sectd\\marglsxn720\\margrsxn2160\\margtsxn720\\margbsxn2880", 36,
         108, 36, 144},
    };
    std::string longParagraph;
    for (int i = 0; i < 40; ++i)
        longParagraph += "여백 margin 시험 ";
    std::vector<std::string> paragraphs = NumberedLines(70);
    paragraphs.insert(paragraphs.begin(), longParagraph);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string pdf = Print(Document(paragraphs, c.header));
        const pdftest::Layout layout = pdftest::Boxes(pdf);
        ASSERT_GE(layout.pages.size(), 2u);
        double left = 1e9, right = 0, top = 1e9, bottom = 0;
        for (const pdftest::Word& w : layout.words)
        {
            left = std::min(left, w.xMin);
            right = std::max(right, w.xMax);
            top = std::min(top, w.yMin);
            bottom = std::max(bottom, w.yMax);
        }
        const double tolerance = 1.5;
        EXPECT_NEAR(left, c.left, tolerance) << "lines start at the left margin";
        EXPECT_LE(right, kPageWidth - c.right + tolerance) << "and end inside the right one";
        EXPECT_GT(right, kPageWidth - c.right - 40) << "a wrapped line reaches near it";
        EXPECT_NEAR(top, c.top, 4.0) << "the first line starts at the top margin";
        EXPECT_LE(bottom, kPageHeight - c.bottom + tolerance);
    }
}

TEST_F(PrintedPages, APageBreakStartsANewPage)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> paragraphs;
        std::vector<std::string> pages;
    } cases[] = {
        {"between paragraphs", {"first page", "\\page second page"}, {"first page", "second page"}},
        {"inside a paragraph", {"\\page alpha\\page beta\\page gamma 감마"}, {"", "alpha", "beta",
                                                                          "gamma 감마"}},
        {"two in a row", {"one", "\\page\\page three"}, {"one", "", "three"}},
        {"at the end", {"last\\page"}, {"last", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string pdf = Print(Document(c.paragraphs));
        std::vector<std::string> pages;
        for (const std::string& page : pdftest::PageTexts(pdf))
            pages.push_back(pdftest::Words(page));
        EXPECT_THAT(pages, ElementsAreArray(c.pages));
    }
}

TEST_F(PrintedPages, APageBreakRightAfterAFullPageMakesNoEmptyPage)
{
    // As many lines as fill a page, then a page break and one more line.
    const std::vector<std::string> lines = NumberedLines(120);
    const size_t perPage = LinesOf(pdftest::Boxes(Print(Document(lines))), 1).size();
    ASSERT_GT(perPage, 10u);
    std::vector<std::string> full(lines.begin(), lines.begin() + perPage);
    std::vector<std::string> paragraphs = full;
    paragraphs.push_back("\\page after the break");

    const std::string pdf = Print(Document(paragraphs));
    std::vector<std::string> pages;
    for (const std::string& page : pdftest::PageTexts(pdf))
        pages.push_back(pdftest::Words(page));
    EXPECT_THAT(pages, ElementsAre(Joined(full), "after the break"));
}

TEST_F(PrintedPages, AnEmptyDocumentPrintsOneEmptyPage)
{
    const std::string pdf = Print("{\\rtf1\\ansi}");
    EXPECT_EQ(pdftest::Pages(pdf), 1);
    EXPECT_EQ(pdftest::Words(pdftest::Text(pdf)), "");
}
} // namespace
