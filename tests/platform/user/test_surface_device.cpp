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
} // namespace
