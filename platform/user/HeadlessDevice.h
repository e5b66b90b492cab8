// The headless device: a fixed, documented text-metrics model that makes layout deterministic,
// and a journal of everything drawn, which tests read.
//
// The metrics model, for a font whose height is h pixels (h = |lfHeight|, 16 when lfHeight is 0;
// the cell height and the character height are the same, there is no internal leading):
// - height h, ascent round(0.8 h), descent h - ascent, no internal or external leading;
// - a single-byte (narrow) character is h / 2 pixels wide (rounded down, at least 1), or
//   lfWidth when the font asks for a width;
// - a double-byte (wide) character is h pixels wide (2 lfWidth with a width): code units
// U+1100..U+11FF (Hangul jamo),
//   U+2E80..U+A4CF (CJK, from U+3000 the CJK symbols), U+AC00..U+D7A3 (Hangul syllables),
//   U+F900..U+FAFF, U+FE30..U+FE4F, U+FF00..U+FF60, U+FFE0..U+FFE6 and surrogate pairs;
// - control characters (below U+0020) other than the tab are 0 wide; the tab is narrow;
// - tmAveCharWidth is the narrow width, tmMaxCharWidth the wide one; tmWeight, tmItalic,
//   tmUnderlined, tmStruckOut and tmCharSet come from the font.
// The device is 96 dpi with the screen size of the platform settings and 32 bits per pixel.
// The journal keeps the newest records: past 100000 the older half is dropped.
#pragma once

#include "platform/user/Device.h"

#include <vector>

namespace platform
{
// One entry of the journal: a text, a shape or a picture (its place and size; the pixels are
// not kept).
struct DrawRecord
{
    enum class Kind
    {
        Text,
        Shape,
        Image,
    };
    Kind kind = Kind::Text;
    TextDraw text;
    ShapeDraw shape;
    ImageDraw image;
};

class WINAPI_EXPORT HeadlessDevice : public Device
{
public:
    void GetTextMetrics(const LOGFONTA& font, TEXTMETRICA* tm) override;
    void MeasureText(const LOGFONTA& font, std::u16string_view text, int* widths) override;
    int Caps(int index) override;
    void DrawText(const TextDraw& draw) override;
    void DrawShape(const ShapeDraw& draw) override;
    void DrawImage(const ImageDraw& draw) override;
    bool KeepsDrawing() const override { return true; }

    const std::vector<DrawRecord>& Journal() const { return m_journal; }
    void ClearJournal() { m_journal.clear(); }

    // The model's numbers, for tests and for layouts that want them without a DC.
    static int FontHeight(const LOGFONTA& font);
    static int NarrowWidth(const LOGFONTA& font);
    static int WideWidth(const LOGFONTA& font);
    static bool IsWide(char16_t unit);

private:
    void Record(DrawRecord record);
    std::vector<DrawRecord> m_journal;
};

// The headless device of the process (also while another device is installed).
WINAPI_EXPORT HeadlessDevice& Headless();
// The text records of the headless journal, optionally only those drawn into one window.
WINAPI_EXPORT std::vector<TextDraw> DrawnTexts(HWND hwnd = nullptr);
} // namespace platform
