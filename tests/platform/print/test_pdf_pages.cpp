// What a printer DC's page holds once written as PDF: text in each face read back where it was
// drawn (combining accents, Hangul, lines under and through), every font embedded once per
// file as a TrueType font of glyph ids, and shapes and pictures in their colours at their place,
// read back with poppler's tools (pdftotext -bbox, pdffonts, pdfimages, pdftoppm).
#include "platform/user/Gdi.h"
#include "platform/user/printing.h"
#include "platform/user/winuser.h"

#include "platform/win/TestSupport.h"
#include "tests/support/PdfReading.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// 600 dpi device pixels in PDF points.
constexpr double kPointsPerPixel = 72.0 / 600;

class PdfPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(root.Path() + "/out");
        dc = CreateDCA("WINSPOOL", QUILLARET_PRINTER_NAME, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override
    {
        if (dc)
            DeleteDC(dc);
    }
    std::string Output(const std::string& name) { return root.Path() + "/out/" + name; }
    void Start(const std::string& output)
    {
        DOCINFOA info{};
        info.cbSize = sizeof info;
        info.lpszDocName = "test";
        info.lpszOutput = output.c_str();
        ASSERT_GT(StartDocA(dc, &info), 0);
        ASSERT_GT(StartPage(dc), 0);
    }
    void End()
    {
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
    }
    // Text drawn at (x, y) in a face, 12 points high, on the page begun.
    void Draw(int x, int y, const char* face, const std::u16string& text, bool underline = false,
              bool strike = false)
    {
        HFONT font = CreateFontA(-100, 0, 0, 0, FW_NORMAL, FALSE, underline, strike,
                                 DEFAULT_CHARSET, 0, 0, 0, 0, face);
        HGDIOBJ old = SelectObject(dc, font);
        TextOutW(dc, x, y, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()));
        SelectObject(dc, old);
        DeleteObject(font);
    }

    platform::ScopedTestRoot root;
    HDC dc = nullptr;
};

// The pixels of a page rendered at `dpi`, as rows of RGB (pdftoppm's PPM).
struct Rendered
{
    int width = 0, height = 0;
    std::string rgb;
    std::array<int, 3> At(double xPixel600, double yPixel600, int dpi) const
    {
        const int x = static_cast<int>(xPixel600 * dpi / 600);
        const int y = static_cast<int>(yPixel600 * dpi / 600);
        const size_t at = (size_t(y) * width + x) * 3;
        if (x < 0 || y < 0 || x >= width || y >= height || at + 2 >= rgb.size())
            return {-1, -1, -1};
        return {static_cast<unsigned char>(rgb[at]), static_cast<unsigned char>(rgb[at + 1]),
                static_cast<unsigned char>(rgb[at + 2])};
    }
};

Rendered Render(const std::string& pdf, int dpi)
{
    Rendered r;
    const std::string ppm =
        pdftest::Run("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 " + pdftest::Quoted(pdf));
    int maxval = 0, used = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &maxval, &used) != 3)
        return r;
    r.rgb = ppm.substr(static_cast<size_t>(used) + 1);
    return r;
}

// What is wrong with the page contents of a PDF file whose content streams are not compressed:
// an operator a text object may not hold (paths, saved states, pictures), a text object not
// ended, a state restored that was not saved or not restored by the page's end.
std::vector<std::string> ContentProblems(const std::string& path)
{
    std::vector<std::string> problems;
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const char* const notInText[] = {"re", "f", "S", "m", "l", "q", "Q", "W", "n", "cm", "Do", "BT"};
    size_t at = 0;
    int contents = 0;
    while ((at = file.find("stream\n", at)) != std::string::npos)
    {
        at += 7;
        const size_t end = file.find("\nendstream", at);
        if (end == std::string::npos)
            break;
        const std::string content = file.substr(at, end - at);
        at = end;
        if (content.find(" cm\n") == std::string::npos || content.find("BT") == std::string::npos)
            continue; // not a page's content
        ++contents;
        int saved = 0;
        bool inText = false;
        size_t from = 0;
        while (from < content.size())
        {
            const size_t space = content.find_first_of(" \n", from);
            const std::string token =
                content.substr(from, (space == std::string::npos ? content.size() : space) - from);
            from = space == std::string::npos ? content.size() : space + 1;
            if (token.empty())
                continue;
            if (inText && std::find(std::begin(notInText), std::end(notInText), token) !=
                              std::end(notInText))
                problems.push_back(token + " in a text object");
            if (token == "BT")
                inText = true;
            else if (token == "ET")
                inText = false;
            else if (token == "q")
                ++saved;
            else if (token == "Q" && --saved < 0)
                problems.push_back("Q without q");
        }
        if (inText)
            problems.push_back("a text object not ended");
        if (saved != 0)
            problems.push_back("a saved state not restored");
    }
    if (contents == 0)
        problems.push_back("no page content read");
    return problems;
}

TEST_F(PdfPages, TextInEachFaceIsReadBackWhereItWasDrawn)
{
    struct Case
    {
        const char* face;
        std::u16string text;
        std::string read; // pdftotext's words
        bool underline = false;
        bool strike = false;
    } cases[] = {
        {"Gulim", u"한국어 글자", "한국어 글자"},
        {"Batang", u"바탕체 문서", "바탕체 문서"},
        {"Arial", u"office fine flow", "office fine flow"},
        // A letter and its combining accent are one glyph, which stands for both.
        {"Arial", u"cafe\u0301 nai\u0308ve", "cafe\u0301 nai\u0308ve"},
        {"Times New Roman", u"Größe café", "Größe café"},
        {"Courier New", u"mono 123", "mono 123"},
        {"Arial", u"underlined 밑줄", "underlined 밑줄", true},
        {"Times New Roman", u"struck through", "struck through", false, true},
    };
    const std::string pdf = Output("faces.pdf");
    Start(pdf);
    const int left = 600;
    for (size_t i = 0; i < std::size(cases); ++i)
        Draw(left, 600 + static_cast<int>(i) * 400, cases[i].face, cases[i].text,
             cases[i].underline, cases[i].strike);
    End();

    const pdftest::Layout layout = pdftest::Boxes(pdf);
    ASSERT_EQ(layout.pages.size(), 1u);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.face + std::string(" ") + c.read);
        // The words whose box lies on this line.
        const double top = (600 + double(i) * 400) * kPointsPerPixel;
        std::string words;
        double firstLeft = -1;
        for (const pdftest::Word& w : layout.words)
            if (w.yMin > top - 12 && w.yMin < top + 24)
            {
                if (firstLeft < 0)
                    firstLeft = w.xMin;
                words += (words.empty() ? "" : " ") + w.text;
                EXPECT_LT(w.yMin, top + 12) << "the word stands in its cell";
                EXPECT_GT(w.yMax, top + 6);
            }
        EXPECT_EQ(words, c.read);
        EXPECT_NEAR(firstLeft, left * kPointsPerPixel, 1.5) << "the line starts where drawn";
    }
}

TEST_F(PdfPages, GlyphsAtGivenAdvancesStandWhereTheAdvancesPutThem)
{
    // Words along a line at advances wider and narrower than the font's own, each different:
    // every word starts where the advances before it add up to, however far along the line.
    // An em of 80 pixels makes a pixel 12.5 thousandths of it, so that adjustments between
    // glyphs fall on halves too.
    struct Case
    {
        const char* name;
        int base;   // pixels at 600 dpi
        int spread; // added: (unit * 13) % spread
    } cases[] = {
        {"wider", 46, 5},
        {"narrower", 32, 11},
    };
    const std::string pdf = Output("advances.pdf");
    Start(pdf);
    HFONT font = CreateFontA(-80, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                             0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    const int left = 300;
    std::vector<std::vector<double>> starts; // of each word of each case, in points
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        std::u16string text;
        std::vector<INT> dx;
        std::vector<double> wordStarts;
        int x = left;
        for (int unit = 0; x < 4500 || unit % 3 != 0; ++unit)
        {
            const char16_t ch = unit % 3 == 2 ? u' ' : (unit % 3 == 0 ? u'n' : u'o');
            if (ch == u'n')
                wordStarts.push_back(x * kPointsPerPixel);
            text += ch;
            dx.push_back(cases[c].base + (unit * 13) % cases[c].spread);
            x += dx.back();
        }
        ExtTextOutW(dc, left, 600 + static_cast<int>(c) * 400, 0, nullptr,
                    reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<UINT>(text.size()),
                    dx.data());
        starts.push_back(wordStarts);
    }
    SelectObject(dc, old);
    DeleteObject(font);
    End();

    const pdftest::Layout layout = pdftest::Boxes(pdf);
    for (size_t c = 0; c < std::size(cases); ++c)
    {
        SCOPED_TRACE(cases[c].name);
        const double top = (600 + double(c) * 400) * kPointsPerPixel;
        std::vector<double> read;
        for (const pdftest::Word& w : layout.words)
            if (w.yMin > top - 12 && w.yMin < top + 24)
            {
                EXPECT_EQ(w.text, "no");
                read.push_back(w.xMin);
            }
        ASSERT_EQ(read.size(), starts[c].size());
        for (size_t i = 0; i < read.size(); ++i)
            EXPECT_NEAR(read[i], starts[c][i], 0.02) << "word " << i;
    }
}

TEST_F(PdfPages, TextStandsOnTheSideOfItsPointThatTheAlignmentSays)
{
    // Each word drawn at the same height: by its cell's top, its baseline or its cell's bottom.
    struct Case
    {
        UINT align;
        const char* word;
        int above; // pixels of the cell above the point: none, the ascent, the height
    } cases[] = {{TA_TOP, "top", 0}, {TA_BASELINE, "baseline", 1}, {TA_BOTTOM, "bottom", 2}};
    const std::string pdf = Output("align.pdf");
    Start(pdf);
    HFONT font = CreateFontA(-200, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                             0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    const int y = 2000;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SetTextAlign(dc, cases[i].align);
        TextOutA(dc, 600 + static_cast<int>(i) * 1400, y, cases[i].word,
                 static_cast<int>(std::strlen(cases[i].word)));
    }
    SetTextAlign(dc, TA_TOP);
    SelectObject(dc, old);
    DeleteObject(font);
    End();

    const pdftest::Layout layout = pdftest::Boxes(pdf);
    ASSERT_EQ(layout.words.size(), std::size(cases));
    // The box pdftotext reads spans the font's ascent and descent from the baseline.
    double baseline[3] = {0, 0, 0};
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].word);
        const pdftest::Word& w = layout.words[i];
        ASSERT_EQ(w.text, cases[i].word);
        const int cellTop = y - (cases[i].above == 0   ? 0
                                 : cases[i].above == 1 ? tm.tmAscent
                                                       : tm.tmHeight);
        baseline[i] = (cellTop + tm.tmAscent) * kPointsPerPixel;
        EXPECT_GT(w.yMax, baseline[i]) << "the word's box reaches below its baseline";
        EXPECT_LT(w.yMin, baseline[i] - tm.tmAscent * kPointsPerPixel * 0.5);
    }
    EXPECT_NEAR(layout.words[0].yMin - layout.words[1].yMin, tm.tmAscent * kPointsPerPixel, 0.5);
    EXPECT_NEAR(layout.words[0].yMin - layout.words[2].yMin, tm.tmHeight * kPointsPerPixel, 0.5);
}

TEST_F(PdfPages, TextIsWrittenWholeWhenTheWordsKeptStartAfreshInsideIt)
{
    // More new words than the devices keep (they start afresh past 50,000), in lines that
    // each begin with a word kept before: the line in which they start afresh has glyphs
    // placed before and after.
    const int kLinesPerPage = 60;
    const int kWordsPerLine = 30;
    const int kLines = 51000 / (kWordsPerLine - 1) + 1;
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = "test";
    const std::string out = Output("afresh.pdf");
    info.lpszOutput = out.c_str();
    ASSERT_GT(StartDocA(dc, &info), 0);
    HFONT font = CreateFontA(-50, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                             0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    std::string expected;
    int word = 0;
    for (int line = 0; line < kLines; ++line)
    {
        if (line % kLinesPerPage == 0)
        {
            ASSERT_GT(StartPage(dc), 0);
        }
        std::u16string text = u"the";
        for (int i = 1; i < kWordsPerLine; ++i)
        {
            // A word of letters of its own: its number in base 26.
            std::u16string name;
            for (int n = ++word; n > 0; n /= 26)
                name += static_cast<char16_t>(u'a' + n % 26);
            text += u' ';
            text += name;
        }
        ASSERT_TRUE(TextOutW(dc, 300, 300 + (line % kLinesPerPage) * 100,
                             reinterpret_cast<LPCWSTR>(text.c_str()),
                             static_cast<int>(text.size())));
        expected += std::string(text.begin(), text.end()) + "\n";
        if (line % kLinesPerPage == kLinesPerPage - 1 || line == kLines - 1)
        {
            ASSERT_GT(EndPage(dc), 0);
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
    ASSERT_GT(EndDoc(dc), 0);
    const std::string read = pdftest::Words(pdftest::Text(out));
    const std::string drawn = pdftest::Words(expected);
    ASSERT_EQ(read.size(), drawn.size());
    EXPECT_TRUE(read == drawn) << "every word drawn, in its place";
}

TEST_F(PdfPages, EachFontIsEmbeddedOnceAsTrueTypeGlyphIds)
{
    const std::string pdf = Output("fonts.pdf");
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszOutput = pdf.c_str();
    ASSERT_GT(StartDocA(dc, &info), 0);
    for (int page = 0; page < 3; ++page)
    {
        ASSERT_GT(StartPage(dc), 0);
        Draw(600, 600, "Gulim", u"한글 page");
        Draw(600, 1200, "Arial", u"Latin 글자 " + std::u16string(1, u'0' + page));
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(pdftest::Pages(pdf), 3);
    EXPECT_EQ(pdftest::Words(pdftest::Text(pdf, 3, 3)), "한글 page Latin 글자 2");
    // pdffonts: "name type encoding emb sub uni object id" a font.
    std::vector<std::string> names;
    for (const std::string& line : pdftest::TableRows("pdffonts " + pdftest::Quoted(pdf)))
    {
        SCOPED_TRACE(line);
        names.push_back(line.substr(0, line.find(' ')));
        EXPECT_THAT(line, ::testing::HasSubstr("CID TrueType"));
        EXPECT_THAT(line, ::testing::HasSubstr("Identity-H"));
        EXPECT_THAT(line, ::testing::ContainsRegex("yes +yes +yes"))
            << "embedded, as a subset, with a ToUnicode map";
    }
    EXPECT_THAT(names, ::testing::UnorderedElementsAre(::testing::HasSubstr("NanumGothic"),
                                                       ::testing::HasSubstr("LiberationSans")));
}

// The dark pixels of a page rendered at `dpi` inside a box of 600 dpi pixels.
int DarkPixels(const Rendered& page, int dpi, RECT box)
{
    int dark = 0;
    for (int y = box.top; y < box.bottom; y += 600 / dpi)
        for (int x = box.left; x < box.right; x += 600 / dpi)
        {
            const std::array<int, 3> p = page.At(x, y, dpi);
            dark += p[0] >= 0 && p[0] + p[1] + p[2] < 300;
        }
    return dark;
}

TEST_F(PdfPages, TheGlyphsDrawnAreEmbeddedAndLittleElse)
{
    // Each line alone in its band: Hangul, letters with accents (composite glyphs, drawn from
    // their parts), and plain Latin, large enough to be seen at a low resolution.
    struct Case
    {
        const char* face;
        std::u16string text;
    } cases[] = {
        {"Gulim", u"한국어"},
        {"Batang", u"바탕"},
        {"Arial", u"éèêëàâ"},
        {"Times New Roman", u"ÅÑõü"},
        {"Courier New", u"mono"},
    };
    const std::string pdf = Output("glyphs.pdf");
    Start(pdf);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        HFONT font = CreateFontA(-400, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0,
                                 0, 0, 0, cases[i].face);
        HGDIOBJ old = SelectObject(dc, font);
        TextOutW(dc, 600, 600 + static_cast<int>(i) * 800,
                 reinterpret_cast<LPCWSTR>(cases[i].text.c_str()),
                 static_cast<int>(cases[i].text.size()));
        SelectObject(dc, old);
        DeleteObject(font);
    }
    End();
    const int dpi = 100;
    const Rendered page = Render(pdf, dpi);
    ASSERT_GT(page.width, 0);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].face);
        const LONG top = 600 + static_cast<LONG>(i) * 800;
        EXPECT_GT(DarkPixels(page, dpi, RECT{600, top, 2400, top + 560}), 40)
            << "the glyphs are drawn from the file's outlines";
    }
    // Whole font files would be megabytes (the Korean ones alone are 4 MB each).
    EXPECT_LT(std::filesystem::file_size(pdf), 1024u * 1024);
}

TEST_F(PdfPages, ShapesAndPicturesKeepTheirColoursAndPlaces)
{
    const std::string pdf = Output("shapes.pdf");
    Start(pdf);
    // A red rectangle with a blue frame three pixels wide, a green line, and a picture of two
    // colours (its left half yellow, its right half magenta) drawn twice its size.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HPEN blue = CreatePen(PS_SOLID, 30, RGB(0, 0, 255));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    HGDIOBJ oldPen = SelectObject(dc, blue);
    Rectangle(dc, 600, 600, 1800, 1200);
    HPEN green = CreatePen(PS_SOLID, 60, RGB(0, 128, 0));
    SelectObject(dc, green);
    MoveToEx(dc, 600, 2000, nullptr);
    LineTo(dc, 3000, 2000);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(green);
    std::vector<uint32_t> pixels(40 * 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            pixels[size_t(y) * 40 + x] = x < 20 ? 0xFFFFFF00u : 0xFFFF00FFu;
    ASSERT_TRUE(platform::DrawPixels(dc, RECT{600, 3000, 1400, 3600}, 40, 30, pixels.data()));
    End();

    const int dpi = 50;
    const Rendered page = Render(pdf, dpi);
    ASSERT_GT(page.width, 0);
    struct Probe
    {
        const char* what;
        double x, y; // 600 dpi pixels
        std::array<int, 3> rgb;
    } probes[] = {
        {"inside the rectangle", 1200, 900, {255, 0, 0}},
        {"on its frame", 1200, 612, {0, 0, 255}},
        {"outside it", 2400, 900, {255, 255, 255}},
        {"on the line", 1800, 2000, {0, 128, 0}},
        {"beside the line", 1800, 2300, {255, 255, 255}},
        {"the picture's left half", 800, 3300, {255, 255, 0}},
        {"its right half", 1200, 3300, {255, 0, 255}},
        {"below the picture", 1000, 3800, {255, 255, 255}},
    };
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(p.what);
        const std::array<int, 3> got = page.At(p.x, p.y, dpi);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], p.rgb[i], 40);
    }
    const std::vector<pdftest::Image> images = pdftest::Images(pdf);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].width, 40);
    EXPECT_EQ(images[0].height, 30);
    EXPECT_NEAR(images[0].xPpi, 40 / (800.0 / 600), 1.0) << "drawn 800 pixels across";
}

// Drawing under one clip shares its state on the page: a clip, a colour or a font set for one
// drawing must still hold for each drawing after it that asks for it, and none for those that
// ask for another clip or none.
TEST_F(PdfPages, EachDrawingKeepsItsOwnClipAndColour)
{
    const std::string pdf = Output("clips.pdf");
    Start(pdf);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    struct Band
    {
        int top;
        bool clipped; // to the left half of the band, x 600..1200
        HBRUSH brush;
    } bands[] = {
        {600, true, red},
        {1400, false, red},  // the same colour, without the clip before
        {2200, true, red},   // the same clip again after none
        {3000, true, blue},  // the same clip, another colour
        {3800, false, blue}, // the colour again, unclipped
    };
    for (const Band& b : bands)
    {
        const int saved = SaveDC(dc);
        if (b.clipped)
            IntersectClipRect(dc, 600, b.top, 1200, b.top + 600);
        const RECT r{600, b.top, 1800, b.top + 600};
        FillRect(dc, &r, b.brush);
        RestoreDC(dc, saved);
    }
    // Text in one colour and font: the first cut by its own clip, the second whole.
    HFONT font = CreateFontA(-300, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                             0, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(0, 128, 0));
    SetBkMode(dc, TRANSPARENT);
    const RECT cut{600, 4600, 900, 5000};
    ExtTextOutW(dc, 600, 4600, ETO_CLIPPED, &cut, reinterpret_cast<LPCWSTR>(u"MMMM"), 4, nullptr);
    ExtTextOutW(dc, 600, 5200, 0, nullptr, reinterpret_cast<LPCWSTR>(u"MMMM"), 4, nullptr);
    // A shape after the text, and text after the shape.
    const RECT after{600, 5800, 1800, 6200};
    FillRect(dc, &after, blue);
    ExtTextOutW(dc, 600, 6400, 0, nullptr, reinterpret_cast<LPCWSTR>(u"MMMM"), 4, nullptr);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    // Past what is probed: text with a line under it, a line and a picture after text.
    Draw(2400, 600, "Arial", u"under", true);
    MoveToEx(dc, 2400, 1000, nullptr);
    LineTo(dc, 3000, 1000);
    Draw(2400, 1200, "Arial", u"text");
    const uint32_t pixel = 0xFF00FF00u;
    ASSERT_TRUE(platform::DrawPixels(dc, RECT{2400, 1600, 2500, 1700}, 1, 1, &pixel));
    Draw(2400, 1800, "Arial", u"text");
    DeleteObject(red);
    DeleteObject(blue);
    End();

    const int dpi = 50;
    const Rendered page = Render(pdf, dpi);
    ASSERT_GT(page.width, 0);
    const std::array<int, 3> white{255, 255, 255}, r{255, 0, 0}, b{0, 0, 255};
    for (const Band& band : bands)
    {
        SCOPED_TRACE("band at " + std::to_string(band.top));
        const std::array<int, 3> colour = band.brush == red ? r : b;
        const std::array<int, 3> left = page.At(900, band.top + 300, dpi);
        const std::array<int, 3> right = page.At(1500, band.top + 300, dpi);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(left[i], colour[i], 40);
            EXPECT_NEAR(right[i], band.clipped ? white[i] : colour[i], 40);
        }
    }
    // Green pixels of the text: the cut one only left of its clip, the whole one beyond it.
    auto greenIn = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y += 12)
            for (int x = x0; x < x1; x += 12)
            {
                const std::array<int, 3> p = page.At(x, y, dpi);
                n += p[1] > p[0] + 60 && p[1] > p[2] + 60;
            }
        return n;
    };
    EXPECT_GT(greenIn(600, 900, 4600, 4900), 0) << "the cut text inside its clip";
    EXPECT_EQ(greenIn(960, 1800, 4550, 5000), 0) << "nothing of it beyond its clip";
    EXPECT_GT(greenIn(960, 1800, 5200, 5500), 0) << "the whole text, in its colour";
    EXPECT_GT(greenIn(600, 1800, 6400, 6700), 0) << "the text after the shape";
    const std::array<int, 3> shape = page.At(1500, 6000, dpi);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(shape[i], b[i], 40) << "the shape after the text";
    const pdftest::Layout layout = pdftest::Boxes(pdf);
    int whole = 0;
    for (const pdftest::Word& w : layout.words)
        whole += w.text == "MMMM";
    EXPECT_EQ(whole, 3) << "each text is there to be read";
    EXPECT_THAT(ContentProblems(pdf), ::testing::IsEmpty());
}
} // namespace
