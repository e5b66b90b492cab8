// The raster device: real pixels. Everything drawn lands on one image of the screen, a surface
// device (SurfaceDevice.h: cairo, and pango text through the project's font configuration), so
// that a window measures its text with the fonts it draws with. The face names Korean documents
// use map to installed fonts there; a face that names nothing falls back to a Korean sans face.
// The screen is 96 dpi with the platform settings' size, as the headless device.
//
// The headless device stays the default; InstallRasterDevice puts this one in its place.
#pragma once

#include "platform/user/SurfaceDevice.h"

#include <memory>
#include <string>

namespace platform
{
class RasterDevice : public SurfaceDevice
{
public:
    // A raster device, or null when the fonts cannot be configured.
    static std::unique_ptr<RasterDevice> Create();
    ~RasterDevice() override;

    // The screen's width and height in pixels.
    int Width() const;
    int Height() const;
    // The colour of a screen pixel (0 outside the screen).
    COLORREF Pixel(int x, int y) const;
    // Fills the whole screen with a colour.
    void Clear(COLORREF color);
    // Writes the part of the screen inside `area` (empty: the whole screen) as a PNG file;
    // false when the area holds no pixel or the file cannot be written.
    bool WritePng(const std::string& path, const RECT& area) const;

protected:
    cairo_surface_t* Target() override;
    SIZE PixelSize() override;

private:
    RasterDevice();
    cairo_surface_t* m_surface = nullptr;
};

// Installs a new raster device as the process's device; null (and the device left as it was)
// when none can be made.
RasterDevice* InstallRasterDevice();
// The installed raster device, or null while another device draws.
RasterDevice* CurrentRaster();
// Paints every visible top-level window again, the bottom one first, and writes the screen
// area they cover as a PNG file. False without a raster device, without a visible window, or
// when the file cannot be written.
bool SnapshotScreen(const std::string& path);
} // namespace platform
