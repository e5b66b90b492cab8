// EM_FORMATRANGE and EM_DISPLAYBAND of a "RichEdit50W" window on the printer's DC: pages of
// whole lines laid out at the page's width, measuring without drawing, the range's end, the
// layout kept between calls and made again when the text or the width change, a band of a
// page, and a DC that is none.
#include "platform/richedit/richedit.h"
#include "platform/user/HeadlessDevice.h"
#include "platform/user/printing.h"
#include "platform/user/winuser.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/libloader.h"
#include "tests/support/PdfReading.h"

#include <gmock/gmock.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

using ::testing::ElementsAreArray;

namespace
{
// An inch in twips.
constexpr LONG kInch = 1440;

class FormatRange : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = LoadLibraryA("MSFTEDIT.DLL");
        ASSERT_NE(module, nullptr);
        edit = CreateWindowExA(0, MSFTEDIT_CLASS, "", WS_POPUP | ES_MULTILINE, 0, 0, 300, 200,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        SendMessageA(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
        printer = CreateDCA(nullptr, QUILLARET_PRINTER_NAME, nullptr, nullptr);
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override
    {
        if (edit)
            DestroyWindow(edit);
        if (printer)
            DeleteDC(printer);
        if (module)
            FreeLibrary(module);
    }

    void SetText(const std::u16string& text)
    {
        SETTEXTEX info{ST_DEFAULT, 1200};
        SendMessageA(edit, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&info),
                     reinterpret_cast<LPARAM>(text.c_str()));
    }
    std::u16string Text()
    {
        GETTEXTLENGTHEX length{GTL_NUMCHARS, 1200};
        const LRESULT n = SendMessageA(edit, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0);
        std::u16string text(static_cast<size_t>(n) + 1, u'\0');
        GETTEXTEX info{static_cast<DWORD>(text.size() * 2), GT_DEFAULT, 1200, nullptr, nullptr};
        text.resize(static_cast<size_t>(SendMessageA(edit, EM_GETTEXTEX,
                                                     reinterpret_cast<WPARAM>(&info),
                                                     reinterpret_cast<LPARAM>(text.data()))));
        return text;
    }
    // A page with its text box an inch in from every edge of the sheet, or of the given box.
    FORMATRANGE Page(LONG from, LONG to = -1, RECT box = {kInch, kInch, 0, 0})
    {
        FORMATRANGE range{};
        range.hdc = range.hdcTarget = printer;
        range.rcPage = RECT{0, 0, MulDiv(GetDeviceCaps(printer, PHYSICALWIDTH), kInch, 600),
                            MulDiv(GetDeviceCaps(printer, PHYSICALHEIGHT), kInch, 600)};
        range.rc = box;
        if (box.right == 0)
            range.rc = RECT{kInch, kInch, range.rcPage.right - kInch, range.rcPage.bottom - kInch};
        range.chrg = CHARRANGE{from, to};
        return range;
    }
    LONG Format(bool render, FORMATRANGE range)
    {
        return static_cast<LONG>(SendMessageA(edit, EM_FORMATRANGE, render ? TRUE : FALSE,
                                              reinterpret_cast<LPARAM>(&range)));
    }
    void Free() { SendMessageA(edit, EM_FORMATRANGE, 0, 0); }
    // Prints pages, one for each range of characters given by the page loop, into a PDF;
    // answers the starts of the pages (and the end).
    std::vector<LONG> PrintPages(const std::string& pdf, RECT box = {kInch, kInch, 0, 0})
    {
        DOCINFOA info{static_cast<int>(sizeof(DOCINFOA)), "pages", pdf.c_str(), nullptr, 0};
        EXPECT_GT(StartDocA(printer, &info), 0);
        const LONG length = static_cast<LONG>(Text().size());
        std::vector<LONG> starts{0};
        do
        {
            StartPage(printer);
            const LONG next = Format(true, Page(starts.back(), -1, box));
            EndPage(printer);
            if (next <= starts.back())
                break;
            starts.push_back(next);
        } while (starts.back() < length && starts.size() < 1000);
        Free();
        EXPECT_GT(EndDoc(printer), 0);
        return starts;
    }
    std::string Output(const std::string& name) { return root.Path() + "/" + name; }
    // Words of a piece of the text, as pdftext gives them back.
    std::string WordsOf(const std::u16string& text, LONG from, LONG to)
    {
        std::u16string piece = text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
        for (char16_t& c : piece)
            if (c == u'\r' || c == u'\v' || c == u'\f' || c == u'\t')
                c = u' ';
        return pdftest::Words(platform::FromUtf16(piece, CP_UTF8));
    }

    platform::ScopedTestRoot root;
    HMODULE module = nullptr;
    HWND edit = nullptr;
    HDC printer = nullptr;
};

std::u16string Paragraphs(int count, const std::u16string& words)
{
    std::u16string text;
    for (int i = 1; i <= count; ++i)
    {
        for (char c : std::to_string(i))
            text += static_cast<char16_t>(c);
        text += u" " + words + u"\r";
    }
    return text;
}

TEST_F(FormatRange, EveryPageHoldsWholeLinesAndThePagesHoldTheWholeText)
{
    // Paragraphs long enough to wrap, so that pages end inside paragraphs too.
    const std::u16string words =
        u"한국어 문서의 인쇄 시험입니다 and the words wrap at the width of the page's text box, "
        u"never inside a word";
    SetText(Paragraphs(90, words));
    const std::u16string text = Text();
    const std::string pdf = Output("pages.pdf");
    const std::vector<LONG> starts = PrintPages(pdf);

    ASSERT_GE(starts.size(), 3u) << "more than one page";
    EXPECT_EQ(starts.back(), static_cast<LONG>(text.size()));
    const std::vector<std::string> pages = pdftest::PageTexts(pdf);
    ASSERT_EQ(pages.size(), starts.size() - 1);
    for (size_t page = 0; page + 1 < starts.size(); ++page)
    {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const LONG start = starts[page];
        // A page starts where a line starts: after a blank or a paragraph's end.
        if (start > 0)
            EXPECT_TRUE(text[start - 1] == u' ' || text[start - 1] == u'\r')
                << "a page starts inside a word";
        EXPECT_EQ(pdftest::Words(pages[page]), WordsOf(text, start, starts[page + 1]));
    }
}

// Each job lays its document out again (on the words the jobs before it measured): a job of
// another text pages that text, the first text again gives its pages again, and two windows
// laid out for the printer at once page alike.
TEST_F(FormatRange, EachJobPagesItsOwnTextWhateverTheJobsBeforeIt)
{
    const std::u16string first = Paragraphs(120, u"넓은 WWW MMM words, 한국어 and more words");
    const std::u16string second = Paragraphs(120, u"좁은 iii lll words, and a few more narrow ones");
    std::vector<std::vector<LONG>> starts;
    for (const std::u16string* text : {&first, &second, &first})
    {
        SetText(*text);
        const std::string pdf = Output("job" + std::to_string(starts.size()) + ".pdf");
        starts.push_back(PrintPages(pdf));
        const std::vector<std::string> pages = pdftest::PageTexts(pdf);
        ASSERT_EQ(pages.size(), starts.back().size() - 1);
        for (size_t page = 0; page < pages.size(); ++page)
            EXPECT_EQ(pdftest::Words(pages[page]),
                      WordsOf(*text, starts.back()[page], starts.back()[page + 1]))
                << "job " << starts.size() << ", page " << page + 1;
    }
    EXPECT_EQ(starts[2], starts[0]);
    EXPECT_NE(starts[1], starts[0]) << "narrower words fill pages further";

    // A second window with the same text, laid out while the first keeps its layout.
    HWND other = CreateWindowExA(0, MSFTEDIT_CLASS, "", WS_POPUP | ES_MULTILINE, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SendMessageA(other, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    SETTEXTEX info{ST_DEFAULT, 1200};
    SendMessageA(other, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&info),
                 reinterpret_cast<LPARAM>(first.c_str()));
    for (size_t page = 0; page + 1 < starts[0].size(); ++page)
    {
        FORMATRANGE range = Page(starts[0][page]);
        EXPECT_EQ(Format(false, range), starts[0][page + 1]);
        EXPECT_EQ(SendMessageA(other, EM_FORMATRANGE, FALSE, reinterpret_cast<LPARAM>(&range)),
                  starts[0][page + 1])
            << "page " << page + 1;
    }
    SendMessageA(other, EM_FORMATRANGE, 0, 0);
    Free();
    DestroyWindow(other);
}

// Words of runs of their own with blanks between them (blanks drawn as nothing but room) come
// out of the PDF as words apart, Korean and Latin.
TEST_F(FormatRange, WordsOfRunsOfTheirOwnStayApartInThePages)
{
    const std::u16string text = u"한국어 bold 문서 italic 인쇄 plain 끝\r";
    std::u16string many;
    for (int i = 0; i < 40; ++i)
        many += text;
    SetText(many);
    // Every word bold or italic by turns; the blanks between them stay plain.
    size_t word = 0;
    for (size_t start = 0; start < many.size();)
    {
        size_t end = start;
        while (end < many.size() && many[end] != u' ' && many[end] != u'\r')
            ++end;
        SendMessageA(edit, EM_SETSEL, start, end);
        CHARFORMATA cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = word % 2 ? CFM_ITALIC : CFM_BOLD;
        cf.dwEffects = word % 2 ? CFE_ITALIC : CFE_BOLD;
        SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        ++word;
        start = end + 1;
    }
    const std::string pdf = Output("runs.pdf");
    const std::vector<LONG> starts = PrintPages(pdf);
    const std::vector<std::string> pages = pdftest::PageTexts(pdf);
    ASSERT_EQ(pages.size(), starts.size() - 1);
    for (size_t page = 0; page < pages.size(); ++page)
        EXPECT_EQ(pdftest::Words(pages[page]), WordsOf(many, starts[page], starts[page + 1]))
            << "page " << page + 1;
}

TEST_F(FormatRange, MeasuringDrawsNothingAndAnswersAsDrawingDoes)
{
    SetText(Paragraphs(200, u"줄 line"));
    const LONG measured = Format(false, Page(0));
    EXPECT_GT(measured, 0);
    EXPECT_LT(measured, static_cast<LONG>(Text().size())) << "200 lines do not fit on a page";
    EXPECT_EQ(Format(false, Page(0)), measured) << "the same question, the same answer";

    const std::string pdf = Output("measure.pdf");
    DOCINFOA info{static_cast<int>(sizeof(DOCINFOA)), "measure", pdf.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(printer, &info), 0);
    StartPage(printer);
    EXPECT_EQ(Format(false, Page(0)), measured);
    EndPage(printer);
    StartPage(printer);
    EXPECT_EQ(Format(true, Page(0)), measured);
    EndPage(printer);
    EndDoc(printer);
    const std::vector<std::string> pages = pdftest::PageTexts(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pdftest::Words(pages[0]), "") << "measuring drew nothing";
    EXPECT_EQ(pdftest::Words(pages[1]), WordsOf(Text(), 0, measured));
}

TEST_F(FormatRange, TheAnswerFollowsTheRangeTheBoxAndTheText)
{
    const std::u16string text = Paragraphs(200, u"줄 line");
    SetText(text);
    const LONG full = Format(false, Page(0));
    const LONG paragraph = static_cast<LONG>(text.find(u'\r')) + 1;
    struct Case
    {
        const char* name;
        FORMATRANGE range;
        LONG answer; // -1: less than a full page's answer, more than 0
    } cases[] = {
        {"the range's end before the page's", Page(0, paragraph), paragraph},
        {"an empty range", Page(paragraph, paragraph), paragraph},
        {"a start past the text", Page(100000), static_cast<LONG>(text.size())},
        {"a box half as high", Page(0, -1, RECT{kInch, kInch, 7 * kInch, kInch + 4 * kInch}), -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const LONG answer = Format(false, c.range);
        if (c.answer >= 0)
            EXPECT_EQ(answer, c.answer);
        else
        {
            EXPECT_GT(answer, 0);
            EXPECT_LT(answer, full);
        }
    }
    EXPECT_EQ(Format(false, Page(0)), full) << "the page's box again, the answer again";

    // Narrower lines: the long paragraph takes more of them, so less of it fits.
    std::u16string longText;
    for (int i = 0; i < 1000; ++i)
        longText += u"낱말 word ";
    SetText(longText);
    const LONG wide = Format(false, Page(0));
    EXPECT_LT(wide, static_cast<LONG>(longText.size()));
    Free();
    EXPECT_EQ(Format(false, Page(0)), wide) << "the changed text was laid out again";
    const LONG narrow = Format(false, Page(0, -1, RECT{kInch, kInch, 3 * kInch, 10 * kInch}));
    EXPECT_LT(narrow, wide);
    EXPECT_EQ(Format(false, Page(0)), wide);
    EXPECT_EQ(SendMessageA(edit, EM_FORMATRANGE, 0, 0), 0);
}

TEST_F(FormatRange, ALineTallerThanThePageStillGetsAPageOfItsOwn)
{
    CHARFORMAT2A huge{};
    huge.cbSize = sizeof huge;
    huge.dwMask = CFM_SIZE;
    huge.yHeight = 200 * 20; // 200 points: taller than a two-inch box
    SetText(u"ab\rcd\ref");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&huge));
    const RECT box{kInch, kInch, 7 * kInch, 3 * kInch};
    const std::vector<LONG> starts = PrintPages(Output("tall.pdf"), box);
    EXPECT_THAT(starts, ElementsAreArray({0, 3, 6, 8}));
    EXPECT_EQ(pdftest::Pages(Output("tall.pdf")), 3);
}

TEST_F(FormatRange, DisplayBandDrawsTheLinesLastFormattedThatReachIntoTheBand)
{
    std::u16string text;
    for (int i = 1; i <= 10; ++i)
        text += u"줄" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u" line\r";
    SetText(text);
    // The box holds all ten lines; measured only, then drawn band by band.
    FORMATRANGE range = Page(0);
    ASSERT_EQ(Format(false, range), static_cast<LONG>(Text().size()));
    const RECT box{600, 600, 600 + 6 * 600, 600 + 9 * 600}; // rc in the printer's pixels
    RECT top{0, 0, 4961, box.top + 40};                       // the first line's top only
    RECT below{0, 3000, 4961, 7016};                          // far below the ten lines

    const std::string pdf = Output("band.pdf");
    DOCINFOA info{static_cast<int>(sizeof(DOCINFOA)), "band", pdf.c_str(), nullptr, 0};
    ASSERT_GT(StartDocA(printer, &info), 0);
    StartPage(printer);
    EXPECT_TRUE(SendMessageA(edit, EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&top)));
    EndPage(printer);
    StartPage(printer);
    EXPECT_TRUE(SendMessageA(edit, EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&below)));
    EndPage(printer);
    StartPage(printer);
    EXPECT_TRUE(SendMessageA(edit, EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&box)));
    EndPage(printer);
    EndDoc(printer);
    const std::vector<std::string> pages = pdftest::PageTexts(pdf);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pdftest::Words(pages[0]), "줄1 line");
    EXPECT_EQ(pdftest::Words(pages[1]), "");
    EXPECT_EQ(pdftest::Words(pages[2]), WordsOf(Text(), 0, static_cast<LONG>(Text().size())));

    // A page formatted and then edited away is not drawn from lines that are no longer there.
    ASSERT_EQ(Format(false, range), static_cast<LONG>(Text().size()));
    SetText(u"short");
    EXPECT_FALSE(SendMessageA(edit, EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&box)));

    // After the layout is freed there is nothing to draw.
    Free();
    EXPECT_FALSE(SendMessageA(edit, EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&box)));
    EXPECT_FALSE(SendMessageA(edit, EM_DISPLAYBAND, 0, 0));
}

TEST_F(FormatRange, BoxesAndRangesOfAnyNumbersStillMakeProgress)
{
    SetText(u"abc def\r");
    const LONG length = static_cast<LONG>(Text().size());
    struct Case
    {
        const char* name;
        RECT box;
        CHARRANGE range;
        LONG least, most; // the answer
    } cases[] = {
        {"a box of no size", RECT{kInch, kInch, kInch, kInch}, {0, -1}, 1, 1},
        {"a box turned inside out", RECT{5 * kInch, 5 * kInch, kInch, kInch}, {2, -1}, 3, 4},
        {"a box of every number", RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, -1}, length, length},
        {"a range before the text, to the end", RECT{kInch, kInch, 7 * kInch, 10 * kInch}, {-5, -5},
         length, length},
        {"a range backwards", RECT{kInch, kInch, 7 * kInch, 10 * kInch}, {INT_MAX, INT_MIN}, length,
         length},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FORMATRANGE range = Page(c.range.cpMin, c.range.cpMax, c.box);
        range.rc = c.box;
        const LONG answer = Format(false, range);
        EXPECT_GE(answer, c.least);
        EXPECT_LE(answer, c.most);
    }
}

TEST_F(FormatRange, APageDrawnOnADcOfAnotherResolutionIsPlacedInItsPixels)
{
    // The screen's memory DC (96 dpi, the headless device's journal as the eyes) drawn on for
    // a target that is the printer (600 dpi).
    SetText(u"first line\rsecond line\r");
    HDC screen = CreateCompatibleDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    platform::Headless().ClearJournal();
    FORMATRANGE range = Page(0);
    range.hdc = screen;
    range.rc = RECT{kInch, 2 * kInch, 4 * kInch, 5 * kInch};
    EXPECT_EQ(Format(true, range), static_cast<LONG>(Text().size()));
    const std::vector<platform::TextDraw> drawn = platform::DrawnTexts();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, u"first line");
    EXPECT_EQ(drawn[0].x, 96) << "an inch in the screen's pixels";
    EXPECT_GE(drawn[0].y, 2 * 96);
    EXPECT_LT(drawn[0].y, 2 * 96 + 40);
    EXPECT_EQ(drawn[1].text, u"second line");
    EXPECT_GT(drawn[1].y, drawn[0].y);
    EXPECT_LT(drawn[1].y, drawn[0].y + 40) << "the next line, a screen line lower";
    Free();
    DeleteDC(screen);
}

TEST_F(FormatRange, ADcThatIsNoneLaysOutNothing)
{
    SetText(u"some text\r");
    FORMATRANGE range = Page(3);
    range.hdc = range.hdcTarget = reinterpret_cast<HDC>(0x1234);
    EXPECT_EQ(Format(true, range), 3);
    range.hdc = range.hdcTarget = nullptr;
    EXPECT_EQ(Format(false, range), 3);
    EXPECT_FALSE(SendMessageA(edit, EM_DISPLAYBAND, 0, reinterpret_cast<LPARAM>(&range.rc)));
    // The window goes with a layout kept: nothing is left behind (the sanitizer build checks).
    EXPECT_GT(Format(false, Page(0)), 0);
    DestroyWindow(edit);
    edit = nullptr;
}
} // namespace
