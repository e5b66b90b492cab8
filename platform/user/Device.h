// The drawing device behind every device context: text metrics, measurement and the drawing
// primitives. The headless device (HeadlessDevice.h) is the default screen; a raster device can be
// installed with SetDevice and nothing above this interface changes. A device context may also
// draw on a device of its own (a page, a surface: SurfaceDevice.h), with its own resolution.
#pragma once

#include "platform/user/wingdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
// What a drawing call asks the device to do, in device terms. Coordinates are screen pixels
// (a window DC's client origin already added); `hwnd` names the window drawn into (null for
// the screen or a memory DC); the text comes as UTF-16 and, for a device that keeps what it is
// asked to draw (KeepsDrawing), also as code-page bytes (those given to an ANSI call).
struct TextDraw
{
    HWND hwnd = nullptr;
    int x = 0; // left of the text's cell
    int y = 0; // top of the text's cell
    std::u16string text;
    std::string bytes;
    LOGFONTA font{};
    COLORREF color = 0;
    COLORREF background = 0;
    bool opaque = false; // background filled behind the text
    RECT clip{};         // where drawing may reach (empty: no clipping)
    // The advance of each UTF-16 unit, as ExtTextOut's lpDx: each cluster is drawn where the
    // advances before it put it (a cluster's width on its first unit). Empty: the font's own.
    std::vector<int> dx;
};

struct ShapeDraw
{
    enum class Kind
    {
        Fill,      // rectangle filled with `fill`
        Frame,     // one-pixel frame in `pen`
        Rectangle, // frame in `pen`, inside filled with `fill` unless hollow
        Line,      // from (rect.left, rect.top) to (rect.right, rect.bottom) in `pen`
    };
    HWND hwnd = nullptr;
    Kind kind = Kind::Fill;
    RECT rect{};
    COLORREF fill = 0;
    COLORREF pen = 0;
    bool hollow = false; // no fill (NULL_BRUSH)
    bool noPen = false;  // no outline (NULL_PEN)
    int penWidth = 1;    // pixels of the outline or the line
    RECT clip{};         // where drawing may reach (empty: no clipping)
};

// A picture drawn scaled into a rectangle: `width` x `height` pixels of premultiplied ARGB, 32
// bits each, rows of `width` pixels one after the other.
struct ImageDraw
{
    HWND hwnd = nullptr;
    RECT dest{};
    int width = 0;
    int height = 0;
    const uint32_t* pixels = nullptr;
    RECT clip{}; // where drawing may reach (empty: no clipping)
};

class WINAPI_EXPORT Device
{
public:
    virtual ~Device() = default;
    // The metrics of a font as the device renders it.
    virtual void GetTextMetrics(const LOGFONTA& font, TEXTMETRICA* tm) = 0;
    // The advance width of each UTF-16 code unit of `text` (0 for the second unit of a pair).
    virtual void MeasureText(const LOGFONTA& font, std::u16string_view text, int* widths) = 0;
    // GetDeviceCaps values (LOGPIXELSY, HORZRES, ...).
    virtual int Caps(int index) = 0;
    // True when the widths MeasureText gives a unit depend on the units beside it (shaping,
    // kerning); false for a model that measures each unit alone.
    virtual bool ShapesText() const { return false; }
    virtual void DrawText(const TextDraw& draw) = 0;
    virtual void DrawShape(const ShapeDraw& draw) = 0;
    // A device without pixels (a measuring model) may leave pictures out.
    virtual void DrawImage(const ImageDraw&) {}
    // True when what is drawn becomes pixels (a surface), false for a model that records.
    virtual bool HasPixels() const { return false; }
    // True for a device that keeps a record of what it is asked to draw (the headless
    // journal): only such a device is given the code-page bytes of a text.
    virtual bool KeepsDrawing() const { return false; }
    // Copies the pixels of `source` from `from` on into `dest` (device coordinates), within
    // `clip` (empty: anywhere); false when the devices cannot exchange pixels.
    virtual bool Blit(const RECT& dest, Device& source, POINT from, const RECT& clip)
    {
        (void)dest, (void)source, (void)from, (void)clip;
        return false;
    }
};

// The TEXTMETRIC fields that come from the font asked for rather than from its rendering
// (weight, italic, underline, strike-out, pitch, charset, the character range, 96 dpi aspect).
void FillFontTextMetrics(const LOGFONTA& font, TEXTMETRICA* tm);

// The GetDeviceCaps answers of a device of `size` pixels at `dpiX` x `dpiY`, 32 bits a pixel.
int DeviceCaps(int index, int dpiX, int dpiY, SIZE size);

// The process's device: the headless one unless another was installed.
Device& CurrentDevice();
// Installs a device (the window system takes ownership); nullptr goes back to the headless one.
WINAPI_EXPORT void SetDevice(std::unique_ptr<Device> device);
} // namespace platform
