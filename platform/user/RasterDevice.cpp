// The raster device: one cairo image of the screen, drawn on as a surface device.
#include "platform/user/RasterDevice.h"

#include "platform/user/HeadlessDevice.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/winuser.h"
#include "platform/win/PlatformSettings.h"
#include "platform/win/codepage.h"

#include "platform/user/CairoColor.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace platform
{
// Keeps one cairo image as large as the screen and gives it to the inherited surface-device
// drawing through Target. Reads, clears and PNG output ask Target for the image too, so whichever
// call comes first creates it, and a changed screen size replaces it and loses what was drawn. A
// snapshot first makes the visible windows repaint themselves, then copies the area they cover
// from the image to a file.
RasterDevice::RasterDevice() : SurfaceDevice(96, 96, 1.0) {}

RasterDevice::~RasterDevice()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::unique_ptr<RasterDevice> RasterDevice::Create()
{
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<RasterDevice> device(new RasterDevice());
    if (!device->HasFonts())
        return nullptr;
    return device;
}

// At least 1 by 1, so that the image always has a pixel.
SIZE RasterDevice::PixelSize() { return SIZE{std::max(1, ScreenWidth()), std::max(1, ScreenHeight())}; }

// The screen image, made again when the screen's size changed.
cairo_surface_t* RasterDevice::Target()
{
    SIZE size = PixelSize();
    if (m_surface && cairo_image_surface_get_width(m_surface) == size.cx &&
        cairo_image_surface_get_height(m_surface) == size.cy)
        return m_surface;
    // A pointer from an earlier call must not be used past this point; callers fetch the surface
    // anew each time.
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size.cx, size.cy);
    cairo_t* cr = cairo_create(m_surface);
    SetColor(cr, GetSysColor(COLOR_BACKGROUND));
    cairo_paint(cr);
    cairo_destroy(cr);
    return m_surface;
}

// The cast is needed because even a size query may create or replace the image.
int RasterDevice::Width() const { return cairo_image_surface_get_width(const_cast<RasterDevice*>(this)->Target()); }

int RasterDevice::Height() const { return cairo_image_surface_get_height(const_cast<RasterDevice*>(this)->Target()); }

COLORREF RasterDevice::Pixel(int x, int y) const
{
    cairo_surface_t* s = const_cast<RasterDevice*>(this)->Target();
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) ||
        y >= cairo_image_surface_get_height(s))
        return 0;
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(s);
    const unsigned char* row =
        cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(s);
    uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
    // An RGB24 pixel has red in its high colour byte, a COLORREF in its lowest: 0xFF8000 becomes
    // RGB(255, 128, 0).
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

void RasterDevice::Clear(COLORREF color)
{
    cairo_t* cr = cairo_create(const_cast<RasterDevice*>(this)->Target());
    SetColor(cr, color);
    cairo_paint(cr);
    cairo_destroy(cr);
}

bool RasterDevice::WritePng(const std::string& path, const RECT& area) const
{
    cairo_surface_t* s = const_cast<RasterDevice*>(this)->Target();
    RECT screen{0, 0, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
    RECT part = screen;
    // On a screen 800 wide, an area from 700 to 900 is cut to 700 to 800.
    if (!IsRectEmpty(&area) && !IntersectRect(&part, &area, &screen))
        return false;
    cairo_surface_t* out =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, part.right - part.left, part.bottom - part.top);
    cairo_t* cr = cairo_create(out);
    // The negative offset brings the part's top left corner to (0, 0) of the new image.
    cairo_set_source_surface(cr, s, -part.left, -part.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    return ok;
}

RasterDevice* InstallRasterDevice()
{
    std::unique_ptr<RasterDevice> device = RasterDevice::Create();
    // Taken before the move, after which `device` can no longer be relied on to hold it.
    RasterDevice* raw = device.get();
    if (device)
        SetDevice(std::move(device));
    return raw;
}

RasterDevice* CurrentRaster() { return dynamic_cast<RasterDevice*>(&CurrentDevice()); }

bool SnapshotScreen(const std::string& path)
{
    RasterDevice* raster = CurrentRaster();
    if (!raster)
        return false;
    // The top-level list runs from the top of the z-order down.
    std::vector<HWND> windows;
    for (HWND h : user::Ws().topLevel)
        if (IsWindowVisible(h))
            windows.push_back(h);
    if (windows.empty())
        return false;
    RECT area{};
    // Reversed, so that upper windows paint over the lower ones they overlap.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    {
        // RDW_UPDATENOW has the painting done before the call returns, so the pixels are there for
        // WritePng.
        RedrawWindow(*it, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        RECT r;
        if (GetWindowRect(*it, &r))
            UnionRect(&area, &area, &r);
    }
    // WritePng would take an empty area for the whole screen.
    if (IsRectEmpty(&area))
        return false;
    return raster->WritePng(path, area);
}
} // namespace platform
