// A raster screen for the tests that look at pixels: the raster device installed over a black
// screen (COLOR_BACKGROUND, so that anything left undrawn shows), and questions about the pixels
// of a rectangle.
#pragma once

#include "platform/user/RasterDevice.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace rastertest
{
inline int Distance(COLORREF a, COLORREF b)
{
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

inline bool IsRed(COLORREF c)
{
    return GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110;
}
inline int Darkness(COLORREF c)
{
    return 3 * 255 - GetRValue(c) - GetGValue(c) - GetBValue(c);
}

// What is drawn in a rectangle of the screen: how many pixels are ink (not the paper's
// colour), how many of them red, how dark they are together, and their bounding box (empty
// without ink).
struct Ink
{
    int pixels = 0;
    int red = 0;
    long long darkness = 0;
    RECT box{};
};
inline Ink InkIn(const platform::RasterDevice& raster, const RECT& area, COLORREF paper)
{
    Ink ink;
    ink.box = RECT{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            const COLORREF c = raster.Pixel(x, y);
            if (c == paper)
                continue;
            ++ink.pixels;
            ink.red += IsRed(c);
            ink.darkness += Darkness(c);
            ink.box.left = std::min<LONG>(ink.box.left, x);
            ink.box.top = std::min<LONG>(ink.box.top, y);
            ink.box.right = std::max<LONG>(ink.box.right, x + 1);
            ink.box.bottom = std::max<LONG>(ink.box.bottom, y + 1);
        }
    if (!ink.pixels)
        ink.box = RECT{};
    return ink;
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
