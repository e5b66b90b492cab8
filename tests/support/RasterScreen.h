// A raster screen for the tests that look at pixels: the raster device installed over a black
// screen (COLOR_BACKGROUND, so that anything left undrawn shows), and questions about the pixels
// of a rectangle.
#pragma once

#include "platform/user/RasterDevice.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace rastertest
{
inline int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

class RasterScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        raster = platform::InstallRasterDevice();
        ASSERT_NE(raster, nullptr) << "the fonts could not be configured";
        raster->Clear(RGB(0, 0, 0));
    }
    void TearDown() override { platform::SetDevice(nullptr); }

    COLORREF At(int x, int y) const { return raster->Pixel(x, y); }

    // Pixels of the rectangle (screen coordinates) that are exactly `color`.
    int Count(const RECT& r, COLORREF color) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += raster->Pixel(x, y) == color ? 1 : 0;
        return n;
    }
    // Pixels within `tolerance` of a colour (text is drawn with anti-aliased edges).
    int CountNear(const RECT& r, COLORREF color, int tolerance) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Distance(raster->Pixel(x, y), color) <= tolerance ? 1 : 0;
        return n;
    }
    int Area(const RECT& r) const { return (r.right - r.left) * (r.bottom - r.top); }

    // A window's rectangle on the screen, and its client rectangle there.
    static RECT WindowOnScreen(HWND hwnd)
    {
        RECT r{};
        GetWindowRect(hwnd, &r);
        return r;
    }
    static RECT ClientOnScreen(HWND hwnd)
    {
        RECT r{};
        GetClientRect(hwnd, &r);
        MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // Paints a window, frame and children included, as a snapshot does.
    static void Repaint(HWND hwnd)
    {
        RedrawWindow(hwnd, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }

    platform::RasterDevice* raster = nullptr;
};
} // namespace rastertest
