// The drawing layer's state inside the platform: GDI objects and device contexts. Not for
// module code; the gdi32 functions read and write it.
#pragma once

#include "platform/user/Device.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::gdi
{
struct Object
{
    DWORD type = 0; // OBJ_FONT, OBJ_BRUSH, OBJ_PEN, OBJ_BITMAP
    bool stock = false;
    LOGFONTA font{};
    COLORREF color = 0;
    UINT brushStyle = BS_SOLID;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    // A bitmap: its size and the device of its pixels (none where the screen keeps none).
    SIZE bitmapSize{0, 0};
    std::shared_ptr<Device> pixels;
};

struct DcState
{
    HGDIOBJ font = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ bitmap = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT viewportOrg{0, 0};
    POINT current{0, 0};
    RECT clip{}; // client coordinates; empty: the whole client area
    bool clipped = false;
};

struct Dc
{
    HWND hwnd = nullptr;
    bool memory = false;
    bool windowDc = false; // GetWindowDC: origin at the window's corner
    // The device drawn on; null: the screen's (whichever device the process has installed).
    std::shared_ptr<Device> device;
    DcState state;
    std::vector<DcState> saved;
};

Object* FindObject(HGDIOBJ h);
Dc* FindDc(HDC h);
// The device a DC draws on and measures with (a memory DC: that of the bitmap selected into
// it, when the bitmap has pixels).
Device& DcDevice(const Dc& dc);
// True for a memory DC that has no bitmap of pixels to draw on while the device keeps pixels:
// what it is asked to draw goes nowhere (the headless model records it still).
bool DrawsNowhere(const Dc& dc);
// The font selected into a DC, as a LOGFONTA.
LOGFONTA DcFont(const Dc& dc);
// Logical (client) to screen offset of a DC.
POINT DcOrigin(const Dc& dc);
// The clip rectangle of a DC in screen coordinates (empty when the DC draws anywhere).
RECT DcClip(const Dc& dc);
// Widths of each code unit of `text` in the DC's font.
std::vector<int> Measure(const Dc& dc, std::u16string_view text);
// Draws a text line at logical x, y (top of the cell) through the device: at the advances of
// `dx` when given (one per unit), within `clip` (logical) as well as the DC's clip when given.
// `bytes` are the text's code-page bytes as an ANSI call gave them (null: converted from the
// text), for a device that keeps them.
void DrawLine(const Dc& dc, int x, int y, std::u16string_view text,
              const std::string* bytes = nullptr, std::span<const int> dx = {},
              const RECT* clip = nullptr);
} // namespace platform::gdi

namespace platform
{
// A brush the system keeps (GetSysColorBrush): DeleteObject leaves it alone.
HBRUSH CreateStockBrush(COLORREF color);
// A device context on a device of its own (a printed page, a surface): like a memory DC, with
// no window; its resolution, size and drawing are the device's. The DC keeps the device alive
// until DeleteDC; CreateCompatibleDC of it makes another DC on the same device.
WINAPI_EXPORT HDC CreateDeviceDc(std::shared_ptr<Device> device);
// Draws the caret on a DC of a window being painted, when that window owns the shown caret.
void DrawCaretAfterPaint(HWND hwnd, HDC dc);
// Draws `width` x `height` pixels of premultiplied ARGB scaled into `dest` (logical
// coordinates of the DC), within the DC's clip.
WINAPI_EXPORT BOOL DrawPixels(HDC dc, const RECT& dest, int width, int height, const uint32_t* pixels);
} // namespace platform
