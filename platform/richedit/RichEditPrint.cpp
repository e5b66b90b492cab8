// EM_FORMATRANGE and EM_DISPLAYBAND: the engine's document laid out for a page's device and
// drawn a page at a time with the layout painter.
#include "platform/richedit/RichEditPrint.h"

#include "platform/richedit/DeviceTextMeasurer.h"
#include "platform/richedit/LayoutPainter.h"
#include "platform/richedit/PictureCache.h"
#include "platform/user/printing.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <map>
#include <memory>

namespace richedit
{
namespace
{
// What EM_FORMATRANGE keeps for one engine: the layout of its document on the target's device,
// and the lines of the last page formatted.
struct PrintLayout
{
    HDC device = nullptr; // laid out on
    int dpiX = 0;
    int dpiY = 0;
    int width = 0;
    ULONG changes = 0;
    const TextDocument* document = nullptr; // the engine's, as laid out at `changes`
    std::unique_ptr<DeviceTextMeasurer> measurer;
    std::unique_ptr<LineLayout> layout;
    bool printer = false; // measuring with the printer's measures of its resolution
    PictureCache pictures; // decoded once for all the pages

    // The page last formatted, for EM_DISPLAYBAND.
    bool formatted = false;
    HDC hdc = nullptr;
    LONG first = 0;
    LONG end = 0;
    POINT origin{};
    RECT box{};
};

std::map<const RichEditEngine*, std::unique_ptr<PrintLayout>>& Layouts()
{
    static std::map<const RichEditEngine*, std::unique_ptr<PrintLayout>> layouts;
    return layouts;
}

// What the layouts for printers have measured, by resolution: a print job's layout goes on with
// the widths of the fonts and words the jobs before it measured (as the printer's device keeps
// the words it shapes), never with their lines. A layout holds its resolution's measures while
// it lives and gives them back when it goes.
using Resolution = std::pair<int, int>;
std::map<Resolution, LineLayout::Measures>& PrinterMeasures()
{
    static std::map<Resolution, LineLayout::Measures> measures;
    return measures;
}
// Resolutions whose measures are kept; past them all start afresh.
constexpr size_t kMaxPrinterResolutions = 4;

void GiveBackMeasures(PrintLayout& p)
{
    if (!p.printer || !p.layout)
        return;
    auto& kept = PrinterMeasures();
    if (kept.size() >= kMaxPrinterResolutions && !kept.count({p.dpiX, p.dpiY}))
        kept.clear();
    LineLayout::Measures& slot = kept[{p.dpiX, p.dpiY}];
    // Another layout of the same resolution gave its measures back first: those stay.
    if (slot.fonts.empty())
        p.layout->SwapMeasures(slot);
    p.printer = false;
}

// The pixels of a DC's resolution for a length in twips.
LONG Pixels(LONG twips, int dpi)
{
    return static_cast<LONG>(static_cast<int64_t>(twips) * dpi / 1440);
}

RECT BoxPixels(const RECT& twips, int dpiX, int dpiY)
{
    return RECT{Pixels(twips.left, dpiX), Pixels(twips.top, dpiY), Pixels(twips.right, dpiX),
                Pixels(twips.bottom, dpiY)};
}

// The layout kept for the engine, made again when what it was made for has changed.
PrintLayout& LayoutFor(RichEditEngine& engine, HDC device, int dpiX, int dpiY, int width)
{
    std::unique_ptr<PrintLayout>& kept = Layouts()[&engine];
    if (kept && kept->device == device && kept->dpiX == dpiX && kept->dpiY == dpiY &&
        kept->width == width && kept->changes == engine.ChangeCount())
        return *kept;
    if (kept)
        GiveBackMeasures(*kept);
    kept = std::make_unique<PrintLayout>();
    kept->device = device;
    kept->dpiX = dpiX;
    kept->dpiY = dpiY;
    kept->width = width;
    kept->changes = engine.ChangeCount();
    kept->document = &engine.Document();
    kept->measurer = std::make_unique<DeviceTextMeasurer>(device);
    kept->layout = std::make_unique<LineLayout>(*kept->measurer);
    if (GetDeviceCaps(device, TECHNOLOGY) == DT_RASPRINTER)
    {
        auto found = PrinterMeasures().find({dpiX, dpiY});
        if (found != PrinterMeasures().end())
            kept->layout->SwapMeasures(found->second);
        kept->printer = true;
    }
    // Each line of a printed document is drawn once: the widths measured while laying it out
    // are kept for drawing it.
    kept->layout->KeepLineWidths(true);
    kept->layout->SetWidth(width);
    kept->layout->Build(*kept->document);
    return *kept;
}

void Draw(PrintLayout& p, HDC hdc, const RECT& band)
{
    if (p.first >= p.end)
        return;
    LinePaint paint;
    UseSystemColors(paint);
    paint.dc = hdc;
    paint.origin = p.origin;
    paint.first = p.first;
    paint.end = p.end;
    paint.clip = band;
    paint.pictures = &p.pictures;
    const int saved = SaveDC(hdc);
    IntersectClipRect(hdc, band.left, band.top, band.right, band.bottom);
    PaintLines(*p.document, *p.layout, *p.measurer, paint);
    RestoreDC(hdc, saved);
}

LRESULT FormatRange(RichEditEngine& engine, bool render, FORMATRANGE* range)
{
    if (!range)
    {
        ForgetPrintLayout(engine);
        return 0;
    }
    const HDC hdc = range->hdc;
    const HDC target = range->hdcTarget ? range->hdcTarget : hdc;
    const int dpiX = GetDeviceCaps(hdc, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(hdc, LOGPIXELSY);
    const bool targetMatches = GetDeviceCaps(target, LOGPIXELSX) == dpiX &&
                               GetDeviceCaps(target, LOGPIXELSY) == dpiY;
    if (dpiX <= 0 || dpiY <= 0)
        return range->chrg.cpMin;
    const RECT box = BoxPixels(range->rc, dpiX, dpiY);
    // A box of no size takes a character a line and a line a page; one of any size, no more
    // than a sheet of a few metres.
    constexpr int64_t kLargest = 1 << 20;
    const int width = static_cast<int>(std::clamp<int64_t>(int64_t{box.right} - box.left, 1, kLargest));
    const int height = static_cast<int>(std::clamp<int64_t>(int64_t{box.bottom} - box.top, 0, kLargest));
    PrintLayout& p = LayoutFor(engine, targetMatches ? target : hdc, dpiX, dpiY, width);

    LineLayout& layout = *p.layout;
    const LONG length = p.document->Length();
    const LONG cpMin = std::clamp<LONG>(range->chrg.cpMin, 0, length);
    const LONG cpMax = range->chrg.cpMax < 0 || range->chrg.cpMax > length
                           ? length
                           : std::max(range->chrg.cpMax, cpMin);
    const LONG lines = layout.LineCount();
    const LONG first = cpMin < length || cpMin == 0 ? layout.LineFromChar(cpMin) : lines;
    const int top = layout.LineTop(first);
    LONG end = first;
    while (end < lines)
    {
        const LayoutLine line = layout.Line(end);
        if (line.start >= cpMax)
            break;
        const bool pageBreak = line.end == LineEnd::Page;
        // A line of nothing but a page break takes no room: it ends this page even when the
        // page is full, rather than the next one, which would come out empty.
        const bool fits = end == first || line.top + line.height - top <= height ||
                          (pageBreak && line.length == 1);
        if (!fits)
            break;
        ++end;
        if (pageBreak)
            break;
    }
    const LONG next = std::min(end < lines ? layout.Line(end).start : length, cpMax);

    p.formatted = true;
    p.hdc = hdc;
    p.first = first;
    p.end = end;
    p.origin = POINT{box.left, box.top};
    p.box = box;
    if (render)
        Draw(p, hdc, box);
    return next;
}

LRESULT DisplayBand(RichEditEngine& engine, const RECT* band)
{
    auto it = Layouts().find(&engine);
    if (!band || it == Layouts().end() || !it->second->formatted)
        return FALSE;
    PrintLayout& p = *it->second;
    // The document changed since the page was formatted: its lines are no longer there.
    if (p.changes != engine.ChangeCount())
        return FALSE;
    RECT area{};
    if (!IntersectRect(&area, band, &p.box))
        return TRUE; // a band beside the page's text: nothing to draw there
    Draw(p, p.hdc, area);
    return TRUE;
}
} // namespace

LRESULT PrintMessage(RichEditEngine& engine, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == EM_DISPLAYBAND)
        return DisplayBand(engine, reinterpret_cast<const RECT*>(lParam));
    return FormatRange(engine, wParam != 0, reinterpret_cast<FORMATRANGE*>(lParam));
}

void ForgetPrintLayout(const RichEditEngine& engine)
{
    auto it = Layouts().find(&engine);
    if (it == Layouts().end())
        return;
    if (it->second)
        GiveBackMeasures(*it->second);
    Layouts().erase(it);
}
} // namespace richedit
