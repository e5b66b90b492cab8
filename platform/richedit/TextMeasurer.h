// How the rich edit engine measures text: the widths of the units of a run of text in one
// character format, measured as a whole (shaped, with kerning), and the ascent and descent of
// the format's font, in pixels of the device measured on. A window implements it on its device
// context (DeviceTextMeasurer); the layout caches answers.
#pragma once

#include "platform/richedit/RichText.h"

#include <string_view>

namespace richedit
{
// How far a font reaches above and below its baseline, in pixels.
struct FontExtents
{
    int ascent = 0;
    int descent = 0;
};

class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    // The advance in pixels of each UTF-16 unit of `text` drawn as one run in the format: a
    // cluster's width on its first unit, 0 on the others (the second half of a pair, a
    // combining mark drawn with its base).
    virtual void MeasureRun(std::u16string_view text, const CharFormat& format, int* widths) = 0;
    virtual FontExtents Extents(const CharFormat& format) = 0;
    // True when a unit's width may depend on its neighbours (shaping, kerning): the layout then
    // measures words as wholes instead of keeping one width per character.
    virtual bool ShapesRuns() const = 0;
    // The resolution of the device measured on (LOGPIXELSX, LOGPIXELSY): twips become pixels
    // by it (tab stops, indents, sizes of pictures and fonts).
    virtual int DpiX() const { return 96; }
    virtual int DpiY() const { return 96; }
};

// A measurer whose widths are one per character, whatever stands beside it: the fixed models
// of tests and benchmarks. The line height stands on the baseline (no descent).
class CharMeasurer : public TextMeasurer
{
public:
    // Advance width in pixels of one UTF-16 unit in the format.
    virtual int CharWidth(char16_t ch, const CharFormat& format) = 0;
    // Height in pixels of a line of text in the format.
    virtual int LineHeight(const CharFormat& format) = 0;

    void MeasureRun(std::u16string_view text, const CharFormat& format, int* widths) override
    {
        for (size_t i = 0; i < text.size(); ++i)
            widths[i] = CharWidth(text[i], format);
    }
    FontExtents Extents(const CharFormat& format) override { return {LineHeight(format), 0}; }
    bool ShapesRuns() const override { return false; }
};
} // namespace richedit
