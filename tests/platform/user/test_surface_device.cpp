// A device context on a device of its own: a surface device at its own resolution draws on its
// surface and nowhere else, measures at its resolution, shares its device with the memory DCs
// made compatible with it, and places each character where ExtTextOut's advances say.
#include "platform/user/Gdi.h"
#include "platform/user/RasterDevice.h"
#include "platform/user/SurfaceDevice.h"
#include "platform/user/winuser.h"

#include "platform/win/TestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);

class SurfaceDc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400, 300);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    void TearDown() override
    {
        if (dc)
            DeleteDC(dc);
        cairo_surface_destroy(image);
        platform::SetDevice(nullptr);
    }
    HDC Make(int dpi)
    {
        std::shared_ptr<platform::Device> device =
            platform::CreateSurfaceDevice(image, dpi, dpi, 400, 300);
        return device ? platform::CreateDeviceDc(device) : nullptr;
    }
    COLORREF Pixel(int x, int y)
    {
        cairo_surface_flush(image);
        const unsigned char* row =
            cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
        uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // The columns [left, right) that hold ink in rows [top, bottom).
    std::vector<int> InkColumns(int top, int bottom)
    {
        std::vector<int> columns;
        for (int x = 0; x < 400; ++x)
            for (int y = top; y < bottom; ++y)
                if (Pixel(x, y) != kWhite)
                {
                    columns.push_back(x);
                    break;
                }
        return columns;
    }
    HFONT Font(int pointsTimes10, HDC on)
    {
        LOGFONTA lf{};
        lf.lfHeight = -MulDiv(pointsTimes10, GetDeviceCaps(on, LOGPIXELSY), 720);
        std::strcpy(lf.lfFaceName, "Arial");
        return CreateFontIndirectA(&lf);
    }

    platform::ScopedTestRoot root;
    cairo_surface_t* image = nullptr;
    HDC dc = nullptr;
};

TEST_F(SurfaceDc, TheDcAnswersWithItsDevicesResolutionAndSize)
{
    dc = Make(192);
    ASSERT_NE(dc, nullptr);
    struct Case
    {
        int index;
        int expected;
    } cases[] = {{LOGPIXELSX, 192}, {LOGPIXELSY, 192}, {HORZRES, 400}, {VERTRES, 300},
                 {HORZSIZE, 53},    {BITSPIXEL, 32}};
    HDC compatible = CreateCompatibleDC(dc);
    HDC screen = GetDC(nullptr);
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetDeviceCaps(dc, c.index), c.expected) << c.index;
        EXPECT_EQ(GetDeviceCaps(compatible, c.index), c.expected) << "compatible " << c.index;
    }
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96) << "the screen keeps its own";
    ReleaseDC(nullptr, screen);
    DeleteDC(compatible);
    EXPECT_EQ(platform::CreateSurfaceDevice(nullptr, 96, 96, 10, 10), nullptr);
    EXPECT_EQ(platform::CreateSurfaceDevice(image, 0, 96, 10, 10), nullptr);
    EXPECT_EQ(platform::CreateSurfaceDevice(image, 96, 96, 0, 10), nullptr);
    EXPECT_EQ(platform::CreateDeviceDc(nullptr), nullptr);
}

TEST_F(SurfaceDc, TextOfOnePointSizeIsTwiceAsLargeAtTwiceTheResolution)
{
    platform::RasterDevice* raster = platform::InstallRasterDevice();
    ASSERT_NE(raster, nullptr);
    raster->Clear(kWhite);
    dc = Make(192);
    HDC screen = GetDC(nullptr);
    HFONT pageFont = Font(120, dc);
    HFONT screenFont = Font(120, screen);
    SelectObject(dc, pageFont);
    SelectObject(screen, screenFont);
    SIZE page{}, shown{};
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(u"Quillaret"), 9, &page);
    GetTextExtentPoint32W(screen, reinterpret_cast<LPCWSTR>(u"Quillaret"), 9, &shown);
    EXPECT_NEAR(page.cx, 2 * shown.cx, 3);
    EXPECT_NEAR(page.cy, 2 * shown.cy, 2);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 10, 10, reinterpret_cast<LPCWSTR>(u"Quillaret"), 9);
    EXPECT_FALSE(InkColumns(10, 10 + page.cy).empty()) << "drawn on the surface";
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(raster->Pixel(x, y), kWhite) << "and not on the screen";
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(screen, GetStockObject(SYSTEM_FONT));
    DeleteObject(pageFont);
    DeleteObject(screenFont);
    ReleaseDC(nullptr, screen);
}

// What is kept of a font (its metrics, its words) is kept at each device's resolution: one
// LOGFONT asked for on two devices by turns, and the same font with other bytes after the end
// of its face name, are measured alike each time.
TEST_F(SurfaceDc, OneFontIsMeasuredAtEachDevicesResolutionByTurns)
{
    dc = Make(96);
    HDC fine = Make(192);
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(fine, nullptr);
    LOGFONTA lf{}; // height 0: a cell of 16 pixels at 96 dpi, scaled to the device's
    std::strcpy(lf.lfFaceName, "Arial");
    LOGFONTA untidy = lf;
    std::memset(untidy.lfFaceName + 6, 'x', sizeof untidy.lfFaceName - 7);
    HFONT tidyFont = CreateFontIndirectA(&lf);
    HFONT untidyFont = CreateFontIndirectA(&untidy);
    TEXTMETRICA first[2]{};
    SIZE firstExtent[2]{};
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        SelectObject(dc, round % 2 ? untidyFont : tidyFont);
        SelectObject(fine, round % 2 ? tidyFont : untidyFont);
        TEXTMETRICA tm[2]{};
        SIZE extent[2]{};
        const HDC dcs[2] = {dc, fine};
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE(GetTextMetricsA(dcs[i], &tm[i]));
            ASSERT_TRUE(GetTextExtentPoint32W(dcs[i], reinterpret_cast<LPCWSTR>(u"Quillaret"), 9,
                                              &extent[i]));
        }
        EXPECT_EQ(tm[0].tmDigitizedAspectY, 96);
        EXPECT_EQ(tm[1].tmDigitizedAspectY, 192);
        // Twice the pixels (hinting at the small size puts the widths a little off that).
        EXPECT_NEAR(tm[1].tmHeight, 2 * tm[0].tmHeight, 2);
        EXPECT_NEAR(extent[1].cx, 2 * extent[0].cx, extent[0].cx / 5);
        if (round == 0)
        {
            std::copy(tm, tm + 2, first);
            std::copy(extent, extent + 2, firstExtent);
        }
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(tm[i].tmHeight, first[i].tmHeight);
            EXPECT_EQ(tm[i].tmAscent, first[i].tmAscent);
            EXPECT_EQ(extent[i].cx, firstExtent[i].cx);
        }
    }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(fine, GetStockObject(SYSTEM_FONT));
    DeleteObject(tidyFont);
    DeleteObject(untidyFont);
    DeleteDC(fine);
}

TEST_F(SurfaceDc, ExtTextOutPlacesEachCharacterAtItsAdvance)
{
    dc = Make(96);
    HFONT font = Font(120, dc);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // Two narrow letters 60 pixels apart, then 5: the ink comes in two groups.
    const INT dx[] = {60, 5, 5};
    ExtTextOutW(dc, 20, 20, 0, nullptr, reinterpret_cast<LPCWSTR>(u"lll"), 3, dx);
    std::vector<int> columns = InkColumns(20, 60);
    ASSERT_FALSE(columns.empty());
    EXPECT_NEAR(columns.front(), 20, 3);
    int widest = 0;
    for (size_t i = 1; i < columns.size(); ++i)
        widest = std::max(widest, columns[i] - columns[i - 1]);
    EXPECT_GE(widest, 50) << "the second letter 60 pixels after the first";
    EXPECT_LE(columns.back(), 20 + 60 + 5 + 8);
    // ETO_CLIPPED keeps the text inside the rectangle.
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    RECT clip{0, 0, 50, 300};
    ExtTextOutW(dc, 20, 20, ETO_CLIPPED, &clip, reinterpret_cast<LPCWSTR>(u"lll"), 3, dx);
    columns = InkColumns(20, 60);
    ASSERT_FALSE(columns.empty());
    EXPECT_LT(columns.back(), 50);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}
// Text placed at its measured advances is drawn from glyphs kept per word (when the word was
// measured, or the first time it is drawn); what comes out is what pango sets for the text
// at its own advances: each glyph in its font (Hangul in a Latin face from the Korean fallback)
// at its place on the baseline.
TEST_F(SurfaceDc, TextAtItsMeasuredAdvancesIsDrawnAsPangoSetsIt)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        const char* face;
        bool measureWordsFirst; // each word measured on its own before it is drawn
    };
    const Case cases[] = {
        {"latin words", u"Quill and ink", "Arial", false},
        {"latin words measured first", u"Quill and ink", "Arial", true},
        {"hangul in a latin face", u"\uD55C\uAD6D\uC5B4 \uBB38\uC11C", "Arial", false},
        {"hangul measured first", u"\uD55C\uAD6D\uC5B4 \uBB38\uC11C", "Arial", true},
        {"hangul and latin in one word", u"A\uD55Cb\uAE00c x", "Times New Roman", true},
        {"tab and control characters", u"ab\tcd\x01" u"ef", "Courier New", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (dc)
            DeleteDC(dc);
        dc = Make(96);
        ASSERT_NE(dc, nullptr);
        LOGFONTA lf{};
        lf.lfHeight = -24;
        std::strcpy(lf.lfFaceName, c.face);
        HFONT font = CreateFontIndirectA(&lf);
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        const auto* text = reinterpret_cast<LPCWSTR>(c.text.c_str());
        const int n = static_cast<int>(c.text.size());
        if (c.measureWordsFirst)
            for (size_t start = 0; start < c.text.size();)
            {
                size_t end = c.text.find_first_of(u" \t\x01", start);
                if (end == std::u16string::npos)
                    end = c.text.size();
                SIZE ignored{};
                if (end > start)
                    GetTextExtentPoint32W(dc, text + start, static_cast<int>(end - start), &ignored);
                start = end + 1;
            }
        std::vector<INT> extents(c.text.size());
        SIZE size{};
        ASSERT_TRUE(GetTextExtentExPointW(dc, text, n, 0, nullptr, extents.data(), &size));
        std::vector<INT> dx(c.text.size());
        for (size_t i = 0; i < dx.size(); ++i)
            dx[i] = extents[i] - (i ? extents[i - 1] : 0);
        // Twice at the advances (kept glyphs the second time in any case), once as pango sets it.
        ExtTextOutW(dc, 10, 10, 0, nullptr, text, static_cast<UINT>(n), dx.data());
        ExtTextOutW(dc, 10, 110, 0, nullptr, text, static_cast<UINT>(n), dx.data());
        TextOutW(dc, 10, 210, text, n);
        int ink = 0;
        int differ = 0;
        int differAgain = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 400; ++x)
            {
                const COLORREF kept = Pixel(x, 10 + y);
                ink += kept != kWhite;
                differ += kept != Pixel(x, 210 + y);
                differAgain += kept != Pixel(x, 110 + y);
            }
        EXPECT_GT(ink, 100) << "the text is drawn";
        EXPECT_EQ(differ, 0) << "the kept glyphs draw what pango draws";
        EXPECT_EQ(differAgain, 0) << "drawn again from the glyphs kept";
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
}
// The glyphs kept are bounded: with the words kept nearly at their bound, a line of new words
// is drawn whole and as pango sets it (the words looked up first are not let go while the
// line is drawn).
TEST_F(SurfaceDc, ALineOfNewWordsIsDrawnWholeWhenTheKeptWordsAreFull)
{
    dc = Make(96);
    ASSERT_NE(dc, nullptr);
    LOGFONTA lf{};
    lf.lfHeight = -20;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&lf);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < 49990; ++i)
    {
        const std::string word = "w" + std::to_string(i);
        SIZE ignored{};
        GetTextExtentPoint32A(dc, word.c_str(), static_cast<int>(word.size()), &ignored);
    }
    std::u16string line;
    for (int i = 0; i < 20; ++i)
        line += (i ? u" " : u"") + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u"x";
    const auto* text = reinterpret_cast<LPCWSTR>(line.c_str());
    const int n = static_cast<int>(line.size());
    std::vector<INT> extents(line.size());
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPointW(dc, text, n, 0, nullptr, extents.data(), &size));
    std::vector<INT> dx(line.size());
    for (size_t i = 0; i < dx.size(); ++i)
        dx[i] = extents[i] - (i ? extents[i - 1] : 0);
    ExtTextOutW(dc, 5, 10, 0, nullptr, text, static_cast<UINT>(n), dx.data());
    TextOutW(dc, 5, 110, text, n);
    int ink = 0;
    int differ = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x)
        {
            ink += Pixel(x, 10 + y) != kWhite;
            differ += Pixel(x, 10 + y) != Pixel(x, 110 + y);
        }
    EXPECT_GT(ink, 200);
    EXPECT_EQ(differ, 0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}
// Words shaped on one device are kept for the process, by the font and the resolution: a
// device made afterwards (each print job's is new) measures the same font's words at its own
// resolution, and draws them where it measured them after the first device is gone.
TEST_F(SurfaceDc, WordsKeptFromAnEarlierDeviceAreMeasuredAtTheLaterOnesResolution)
{
    struct Case
    {
        int firstDpi;
        int laterDpi;
        LONG height; // 0: the default cell, which grows with the resolution
        std::u16string word;
    } cases[] = {
        {96, 192, 0, u"Quillaret"},   {192, 96, 0, u"Quillareta"}, {600, 192, 0, u"Quillaretb"},
        {96, 192, -20, u"Quillaretc"}, {96, 96, 0, u"한국어문서"},
    };
    for (const Case& c : cases)
    {
        LOGFONTA lf{};
        lf.lfHeight = c.height;
        std::strcpy(lf.lfFaceName, "Arial");
        const auto* text = reinterpret_cast<LPCWSTR>(c.word.c_str());
        const int n = static_cast<int>(c.word.size());
        SIZE first{};
        {
            HDC earlier = Make(c.firstDpi);
            ASSERT_NE(earlier, nullptr);
            HFONT font = CreateFontIndirectA(&lf);
            SelectObject(earlier, font);
            ASSERT_TRUE(GetTextExtentPoint32W(earlier, text, n, &first));
            DeleteDC(earlier); // its device goes with it
            DeleteObject(font);
        }
        dc = Make(c.laterDpi);
        ASSERT_NE(dc, nullptr);
        HFONT font = CreateFontIndirectA(&lf);
        SelectObject(dc, font);
        std::vector<INT> extents(c.word.size());
        SIZE later{};
        ASSERT_TRUE(GetTextExtentExPointW(dc, text, n, 0, nullptr, extents.data(), &later));
        const double scale = c.height ? 1.0 : double(c.laterDpi) / c.firstDpi;
        EXPECT_NEAR(later.cx, first.cx * scale, 1 + n * scale) << c.laterDpi;
        EXPECT_NEAR(later.cy, first.cy * scale, 2 + scale) << c.laterDpi;
        std::vector<INT> dx(c.word.size());
        for (size_t i = 0; i < dx.size(); ++i)
            dx[i] = extents[i] - (i ? extents[i - 1] : 0);
        SetBkMode(dc, TRANSPARENT);
        ExtTextOutW(dc, 5, 5, 0, nullptr, text, static_cast<UINT>(n), dx.data());
        const std::vector<int> ink = InkColumns(5, 5 + later.cy);
        ASSERT_FALSE(ink.empty()) << c.laterDpi;
        EXPECT_NEAR(ink.back() + 1 - ink.front(), later.cx, later.cx / 8 + 2) << c.laterDpi;
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
        DeleteDC(dc);
        dc = nullptr;
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
}
} // namespace
