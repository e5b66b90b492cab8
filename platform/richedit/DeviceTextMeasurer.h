// The rich edit engine's measurer on a device context: fonts made from the character formats
// at the device's resolution, runs measured as wholes through the device (shaped where the
// device shapes), ascent and descent from the font's metrics. The window measures on a memory
// DC of the screen; a printed page measures on a DC of its own device.
#pragma once

#include "platform/richedit/TextMeasurer.h"
#include "platform/user/wingdi.h"

#include <map>
#include <string>

namespace richedit
{
class DeviceTextMeasurer : public TextMeasurer
{
public:
    // Measures on a memory DC compatible with `reference` (the screen when null).
    explicit DeviceTextMeasurer(HDC reference = nullptr);
    ~DeviceTextMeasurer() override;
    DeviceTextMeasurer(const DeviceTextMeasurer&) = delete;
    DeviceTextMeasurer& operator=(const DeviceTextMeasurer&) = delete;

    void MeasureRun(std::u16string_view text, const CharFormat& format, int* widths) override;
    FontExtents Extents(const CharFormat& format) override;
    bool ShapesRuns() const override;
    int DpiX() const override;
    int DpiY() const override;

    // The font of a format on this device (kept by the measurer; do not delete it).
    HFONT FontFor(const CharFormat& format);
    // The DC measured on.
    HDC Dc() const { return m_dc; }

private:
    void Select(const CharFormat& format);

    HDC m_dc;
    std::map<std::u16string, HFONT> m_fonts;
};
} // namespace richedit
