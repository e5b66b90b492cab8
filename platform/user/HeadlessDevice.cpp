// The headless device: the fixed metrics model and the journal of drawing.
#include "platform/user/HeadlessDevice.h"

#include "platform/win/PlatformSettings.h"
#include "platform/win/TestSupport.h"

#include <cmath>
#include <cstdlib>

namespace platform
{
namespace
{
// Answers font, text and device queries from fixed arithmetic and stores drawing calls as records
// instead of putting pixels anywhere. CurrentDevice picks the device held in Installed, or the
// process-wide headless one when that slot is empty, so a device always exists. Measuring goes
// from the font to a height, from there to a narrow and a wide width, and then to one width per
// UTF-16 unit. The three draw methods each build a DrawRecord and pass it to Record, and
// DrawnTexts reads the texts back.
std::unique_ptr<Device>& Installed()
{
    static std::unique_ptr<Device> device;
    return device;
}

// Each test starts on the headless device with an empty journal.
void ResetDevices()
{
    Installed().reset();
    Headless().ClearJournal();
}

const bool g_resetHook = test::AddResetHook(&ResetDevices);

struct Range
{
    char16_t first;
    char16_t last;
};

// Both ends of a range are included. Surrogates are not listed here because IsWide tests them
// first.
const Range kWide[] = {
    {0x1100, 0x11FF}, {0x2E80, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
};
} // namespace

Device& CurrentDevice()
{
    std::unique_ptr<Device>& d = Installed();
    return d ? *d : Headless();
}

// Takes ownership and destroys the device installed before, so a reference from CurrentDevice must
// not be kept across this call. Passing null goes back to the headless device.
void SetDevice(std::unique_ptr<Device> device)
{
    Installed() = std::move(device);
}

HeadlessDevice& Headless()
{
    static HeadlessDevice device;
    return device;
}

std::vector<TextDraw> DrawnTexts(HWND hwnd)
{
    std::vector<TextDraw> out;
    // The kind is tested first because a record has a text member even when it describes a shape
    // or an image.
    for (const DrawRecord& r : Headless().Journal())
        if (r.kind == DrawRecord::Kind::Text && (!hwnd || r.text.hwnd == hwnd))
            out.push_back(r.text);
    return out;
}

// Fills only the fields that do not depend on the model's sizes; the caller sets height, ascent
// and widths and clears the rest.
void FillFontTextMetrics(const LOGFONTA& font, TEXTMETRICA* tm)
{
    tm->tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = font.lfItalic;
    tm->tmUnderlined = font.lfUnderline;
    tm->tmStruckOut = font.lfStrikeOut;
    tm->tmPitchAndFamily = font.lfPitchAndFamily;
    tm->tmCharSet = font.lfCharSet;
}

int HeadlessDevice::FontHeight(const LOGFONTA& font)
{
    int h = std::abs(static_cast<int>(font.lfHeight));
    return h ? h : 16;
}

int HeadlessDevice::NarrowWidth(const LOGFONTA& font)
{
    if (font.lfWidth > 0)
        return static_cast<int>(font.lfWidth);
    // Height 13 gives 6; height 1 would give 0 and is raised to 1.
    int w = FontHeight(font) / 2;
    return w > 0 ? w : 1;
}

int HeadlessDevice::WideWidth(const LOGFONTA& font)
{
    // Without lfWidth this is the full height, so at an odd height it is not twice the narrow
    // width: 13 against 6.
    return font.lfWidth > 0 ? 2 * static_cast<int>(font.lfWidth) : FontHeight(font);
}

bool HeadlessDevice::IsWide(char16_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return true;
    for (const Range& r : kWide)
        if (unit >= r.first && unit <= r.last)
            return true;
    return false;
}

void HeadlessDevice::GetTextMetrics(const LOGFONTA& font, TEXTMETRICA* tm)
{
    *tm = TEXTMETRICA{};
    int h = FontHeight(font);
    tm->tmHeight = h;
    // Height 16 gives 12.8, rounded to 13. The descent is the remainder, 3, so the two always add
    // up to the height.
    tm->tmAscent = static_cast<LONG>(std::lround(0.8 * h));
    tm->tmDescent = h - tm->tmAscent;
    tm->tmAveCharWidth = NarrowWidth(font);
    tm->tmMaxCharWidth = WideWidth(font);
    FillFontTextMetrics(font, tm);
}

// The caller provides room for text.size() entries. Widths are per unit, not running totals: at
// height 16 an 'A' followed by a surrogate pair gives 8, 16, 0. A second half without a first one
// before it counts as wide.
void HeadlessDevice::MeasureText(const LOGFONTA& font, std::u16string_view text, int* widths)
{
    int narrow = NarrowWidth(font);
    int wide = WideWidth(font);
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        if (c >= 0xDC00 && c <= 0xDFFF && i > 0 && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF)
            widths[i] = 0; // second half of a pair: the first carried the width
        else if (c < 0x20 && c != u'\t')
            widths[i] = 0;
        else
            widths[i] = IsWide(c) ? wide : narrow;
    }
}

int DeviceCaps(int index, int dpiX, int dpiY, SIZE size)
{
    switch (index)
    {
    case LOGPIXELSX:
        return dpiX;
    case LOGPIXELSY:
        return dpiY;
    case HORZRES:
    case PHYSICALWIDTH:
        return size.cx;
    case VERTRES:
    case PHYSICALHEIGHT:
        return size.cy;
    case HORZSIZE:
        // 1024 pixels at 96 dpi give 270.9, so 271 millimetres. The dpi must not be zero.
        return static_cast<int>(std::lround(size.cx * 25.4 / dpiX));
    case VERTSIZE:
        return static_cast<int>(std::lround(size.cy * 25.4 / dpiY));
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    default:
        return 0;
    }
}

int HeadlessDevice::Caps(int index)
{
    return DeviceCaps(index, 96, 96, SIZE{ScreenWidth(), ScreenHeight()});
}

// A long-running host paints without end: the journal keeps the newest records only.
const size_t kJournalLimit = 100000;

void HeadlessDevice::Record(DrawRecord record)
{
    // At 100000 records the oldest 50000 go at once, so the cost of moving the rest is not paid on
    // each new record. References into the journal do not survive this.
    if (m_journal.size() >= kJournalLimit)
        m_journal.erase(m_journal.begin(), m_journal.begin() + kJournalLimit / 2);
    m_journal.push_back(std::move(record));
}

void HeadlessDevice::DrawText(const TextDraw& draw)
{
    DrawRecord r;
    r.kind = DrawRecord::Kind::Text;
    r.text = draw;
    Record(std::move(r));
}

void HeadlessDevice::DrawShape(const ShapeDraw& draw)
{
    DrawRecord r;
    r.kind = DrawRecord::Kind::Shape;
    r.shape = draw;
    Record(std::move(r));
}

void HeadlessDevice::DrawImage(const ImageDraw& draw)
{
    DrawRecord r;
    r.kind = DrawRecord::Kind::Image;
    r.image = draw;
    r.image.pixels = nullptr; // they belong to the caller
    Record(std::move(r));
}
} // namespace platform
