// The raster device: real pixels. Everything drawn lands on one image of the screen (cairo), text
// is shaped and drawn by pango with the fonts fontconfig finds through the project's font
// configuration (fonts.conf beside this file, built in), so that a window measures its text with
// the fonts it draws with. The face names Korean documents use map to installed fonts there; a
// face that names nothing falls back to a Korean sans face.
//
// Text metrics: the font's ascent and descent as pango reports them, rounded up to pixels; a
// negative lfHeight asks for that character (em) height, a positive one for that cell height,
// 0 for a 16-pixel cell, as the headless device. Heights are kept to 1..4096 pixels. Tabs are
// drawn and measured as a space, other control characters as nothing.
//
// The headless device stays the default; InstallRasterDevice puts this one in its place.
#pragma once

#include "platform/user/Device.h"

#include <memory>
#include <string>

namespace platform
{
class WINAPI_EXPORT RasterDevice : public Device
{
public:
    // A raster device, or null when the fonts cannot be configured.
    static std::unique_ptr<RasterDevice> Create();
    ~RasterDevice() override;

    void GetTextMetrics(const LOGFONTA& font, TEXTMETRICA* tm) override;
    void MeasureText(const LOGFONTA& font, std::u16string_view text, int* widths) override;
    int Caps(int index) override;
    void DrawText(const TextDraw& draw) override;
    void DrawShape(const ShapeDraw& draw) override;

    // The family of the installed font that draws the first character of `text` in `font`.
    std::string FaceDrawn(const LOGFONTA& font, std::u16string_view text);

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

private:
    struct Impl;
    // The metrics of a font, measured with pango (GetTextMetrics keeps them).
    void Measure(const LOGFONTA& font, TEXTMETRICA* tm);
    explicit RasterDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Installs a new raster device as the process's device; null (and the device left as it was)
// when none can be made.
WINAPI_EXPORT RasterDevice* InstallRasterDevice();
// The installed raster device, or null while another device draws.
WINAPI_EXPORT RasterDevice* CurrentRaster();
// Paints every visible top-level window again, the bottom one first, and writes the screen
// area they cover as a PNG file. False without a raster device, without a visible window, or
// when the file cannot be written.
WINAPI_EXPORT bool SnapshotScreen(const std::string& path);
} // namespace platform
