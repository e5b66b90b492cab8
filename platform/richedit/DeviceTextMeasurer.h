// The rich edit engine's measurer on a device context: fonts made from the character formats
// at the device's resolution, runs measured as wholes through the device (shaped where the
// device shapes), ascent and descent from the font's metrics. The window measures on a memory
// DC of the screen; a printed page measures on a DC of its own device.
#pragma once

#include "platform/richedit/TextMeasurer.h"
#include "platform/user/wingdi.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace richedit
{
class TextDocument;

class WINAPI_EXPORT DeviceTextMeasurer : public TextMeasurer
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
    // The font of the document's format `index`, underlined also when `underline`: FontFor of
    // it, kept by index while the document's formats keep their meaning (painting asks for
    // the font of run after run).
    HFONT FontFor(const TextDocument& document, FormatIndex index, bool underline);
    // The DC measured on.
    HDC Dc() const { return m_dc; }

private:
    void Select(const CharFormat& format);

    HDC m_dc;
    std::map<std::u16string, HFONT> m_fonts;
    // FontFor by format index of m_document at m_generation: plain and underlined.
    const TextDocument* m_document = nullptr;
    uint64_t m_generation = 0;
    std::vector<std::array<HFONT, 2>> m_byIndex;
};
} // namespace richedit
