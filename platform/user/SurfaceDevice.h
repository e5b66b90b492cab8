// A device that draws on a cairo surface at a given resolution: text shaped and drawn by pango
// with the fonts fontconfig finds through the project's font configuration (fonts.conf beside
// this file, built in), shapes and pictures with cairo. The screen's raster device is one
// (RasterDevice.h); a printed page is another, over a PDF surface.
//
// Sizes are device pixels: a LOGFONT's height, every coordinate and GetDeviceCaps' HORZRES and
// VERTRES are pixels at LOGPIXELSX x LOGPIXELSY; one device pixel is `unitsPerPixel` units of
// the surface (1 for an image surface, 72.0 / dpi for a PDF surface, whose units are points).
//
// Text metrics: the font's ascent and descent as pango reports them, rounded up to pixels; a
// negative lfHeight asks for that character (em) height, a positive one for that cell height,
// 0 for a cell of 16 pixels at 96 dpi (scaled to the device's resolution). Heights are kept to
// 1..4096 pixels at 96 dpi. Tabs are drawn and measured as a space, other control characters
// as nothing.
#pragma once

#include "platform/user/Device.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// cairo's surface, as cairo.h declares it (kept out of this header for the devices' users).
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace platform
{
// Text as glyphs placed on the device, for a device that writes glyphs itself (a PDF page):
// each glyph at its origin in device pixels and with the UTF-16 units of the text its cluster
// stands for (`units` 0 for a cluster's further glyphs), in runs of glyphs of one font.
struct PlacedGlyph
{
    unsigned long index = 0;
    double x = 0;
    double y = 0;
    uint32_t unit = 0;
    uint32_t units = 0;
};
struct PlacedRun
{
    // Referenced by the run, or (`referenced` false) held by the device's kept words while the
    // text is used (SurfaceDevice::UsePlacedText).
    cairo_scaled_font_t* font = nullptr;
    size_t first = 0; // of the text's glyphs
    size_t count = 0;
    bool referenced = true;
    PlacedRun() = default;
    PlacedRun(cairo_scaled_font_t* f, size_t firstGlyph, bool reference = true);
    PlacedRun(PlacedRun&& other) noexcept;
    PlacedRun& operator=(PlacedRun&& other) noexcept;
    ~PlacedRun();
};
struct PlacedText
{
    double width = 0;  // the advances added up
    double height = 0; // the font's cell
    std::vector<PlacedGlyph> glyphs;
    std::vector<PlacedRun> runs;
    // The lines under and through the text, as filled rectangles: left, top, width, height.
    std::vector<std::array<double, 4>> bars;

    // Empties the text, keeping its room for the next one placed.
    void Clear();
};

class WINAPI_EXPORT SurfaceDevice : public Device
{
public:
    // A device drawing on `surface` (referenced while the device lives), `width` x `height`
    // device pixels at `dpiX` x `dpiY`; null when the fonts cannot be configured or the
    // arguments make no device.
    static std::unique_ptr<SurfaceDevice> Create(cairo_surface_t* surface, int dpiX, int dpiY,
                                                 int width, int height, double unitsPerPixel = 1.0);
    ~SurfaceDevice() override;

    void GetTextMetrics(const LOGFONTA& font, TEXTMETRICA* tm) override;
    void MeasureText(const LOGFONTA& font, std::u16string_view text, int* widths) override;
    int Caps(int index) override;
    bool ShapesText() const override { return true; }
    bool HasPixels() const override { return true; }
    bool Blit(const RECT& dest, Device& source, POINT from, const RECT& clip) override;
    void DrawText(const TextDraw& draw) override;
    void DrawShape(const ShapeDraw& draw) override;
    void DrawImage(const ImageDraw& draw) override;

    // The glyphs that DrawText would draw for `draw`, placed as it would place them.
    void PlaceText(const TextDraw& draw, PlacedText& placed);
    // PlaceText, the glyphs given to `use` at once: their runs reference no font while the
    // device's kept words hold them (no other text is measured or placed meanwhile), so that
    // text written out as it is drawn costs no font reference per run.
    void UsePlacedText(const TextDraw& draw, PlacedText& placed,
                       const std::function<void(const PlacedText&)>& use);
    // A copy of `width` x `height` pixels of this device's surface from `from` on, as
    // premultiplied ARGB rows; empty when the surface keeps no pixels or the part is outside it.
    std::vector<uint32_t> CopyPixels(POINT from, int width, int height);

    // The family of the installed font that draws the first character of `text` in `font`.
    std::string FaceDrawn(const LOGFONTA& font, std::u16string_view text);

    int DpiX() const;
    int DpiY() const;

protected:
    SurfaceDevice(int dpiX, int dpiY, double unitsPerPixel);
    // Whether the process's fonts could be configured (a device is of no use without them).
    bool HasFonts() const;
    // The surface drawn on now, and its size in device pixels.
    virtual cairo_surface_t* Target() = 0;
    virtual SIZE PixelSize() = 0;

private:
    struct Impl;
    // PlaceText with the kept words' lock held, the runs referencing their fonts or not.
    void Place(const TextDraw& draw, PlacedText& placed, bool reference);
    // GetTextMetrics with the kept words' lock held.
    void Metrics(const LOGFONTA& font, TEXTMETRICA* tm);
    // A drawing context on the target, scaled to device pixels and clipped.
    cairo_t* Begin(const RECT& clip);
    std::unique_ptr<Impl> m_impl;
};

// The device of a bitmap of `width` x `height` pixels compatible with `like` (its resolution),
// white at first, holding its own image; null when `like` keeps no pixels (the headless
// model) or the size makes no bitmap.
WINAPI_EXPORT std::shared_ptr<Device> CreateBitmapDevice(Device& like, int width, int height);

// Creates the device of a PDF page or any other surface; see SurfaceDevice::Create.
inline std::unique_ptr<SurfaceDevice> CreateSurfaceDevice(cairo_surface_t* surface, int dpiX,
                                                          int dpiY, int width, int height,
                                                          double unitsPerPixel = 1.0)
{
    return SurfaceDevice::Create(surface, dpiX, dpiY, width, height, unitsPerPixel);
}
} // namespace platform
