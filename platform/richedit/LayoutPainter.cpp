// Painting laid-out lines onto a device context.
#include "platform/richedit/LayoutPainter.h"

#include "platform/richedit/PictureCache.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <vector>

namespace richedit
{
namespace
{
// Fills (FillRect) or frames (FrameRect) a rectangle in a colour.
void Brushed(int(WINAPI* draw)(HDC, const RECT*, HBRUSH), HDC dc, RECT r, COLORREF color)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    HBRUSH brush = CreateSolidBrush(color);
    draw(dc, &r, brush);
    DeleteObject(brush);
}

void Fill(HDC dc, RECT r, COLORREF color) { Brushed(FillRect, dc, r, color); }
void Frame(HDC dc, RECT r, COLORREF color) { Brushed(FrameRect, dc, r, color); }

// Where a piece of a line ends: at `stop` (the end of its run or of the line's text), at a
// selection edge, and around tabs and objects, which are drawn on their own; `width` gets the
// widths of its characters added up. text[0] and widths[0] are those of the character at
// lineStart.
LONG PieceEnd(const char16_t* text, const int* widths, LONG lineStart, LONG pos, LONG stop,
              const CHARRANGE& sel, int& width)
{
    const char16_t first = text[pos - lineStart];
    width = widths[pos - lineStart];
    if (first == kTab || first == kObject)
        return pos + 1;
    if (sel.cpMin < sel.cpMax)
    {
        if (pos < sel.cpMin)
            stop = std::min(stop, sel.cpMin);
        else if (pos < sel.cpMax)
            stop = std::min(stop, sel.cpMax);
    }
    for (LONG p = pos + 1; p < stop; ++p)
    {
        const char16_t ch = text[p - lineStart];
        if (ch == kTab || ch == kObject)
            return p;
        width += widths[p - lineStart];
    }
    return stop;
}

// True when the n characters are all spaces.
bool Blank(const char16_t* text, LONG n)
{
    return std::all_of(text, text + n, [](char16_t c) { return c == u' '; });
}

void DrawObject(HDC dc, const TextDocument& document, LONG pos, RECT box, PictureCache* pictures)
{
    const EmbeddedObject* object = document.ObjectAt(pos);
    if (object && pictures)
        if (const Picture* picture = pictures->Find(*object))
        {
            DrawPicture(dc, *picture, box);
            return;
        }
    // A picture that cannot be drawn: its frame, with a cross, where it stands.
    Frame(dc, box, RGB(128, 128, 128));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, box.left, box.top, nullptr);
    LineTo(dc, box.right - 1, box.bottom - 1);
    MoveToEx(dc, box.right - 1, box.top, nullptr);
    LineTo(dc, box.left, box.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(pen);
}
} // namespace

void UseSystemColors(LinePaint& paint)
{
    paint.highlight = GetSysColor(COLOR_HIGHLIGHT);
    paint.highlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    paint.windowText = GetSysColor(COLOR_WINDOWTEXT);
    paint.link = GetSysColor(COLOR_HOTLIGHT);
}

int PaintLines(const TextDocument& document, LineLayout& layout, DeviceTextMeasurer& fonts,
               const LinePaint& paint)
{
    HDC dc = paint.dc;
    int y = paint.origin.y;
    if (!dc)
        return y;
    const bool clipped = paint.clip.right > paint.clip.left && paint.clip.bottom > paint.clip.top;
    const CHARRANGE sel = paint.selection;
    const UINT oldAlign = SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(dc);
    const COLORREF oldBackground = GetBkColor(dc);
    // What the DC holds now: each piece sets only what differs from the piece before.
    HGDIOBJ oldFont = nullptr;
    HGDIOBJ font = nullptr;
    FormatIndex fontFormat = 0; // the format `font` was made for
    int mode = TRANSPARENT;
    COLORREF color = oldColor;
    COLORREF background = oldBackground;
    // The run of the piece drawn, moving forward with the lines.
    const size_t runCount = document.RunCount();
    size_t run = 0;
    bool runFound = false;
    std::vector<int> widths;
    const LONG end = std::min(paint.end, layout.LineCount());
    for (LONG i = std::max<LONG>(0, paint.first); i < end; ++i)
    {
        const LayoutLine line = layout.Line(i);
        if (clipped && y >= paint.clip.bottom)
            break;
        if (clipped && y + line.height <= paint.clip.top)
        {
            y += line.height;
            continue;
        }
        layout.LineWidths(document, i, widths);
        const int baseline = y + line.ascent;
        const int lineLeft = paint.origin.x + line.left;
        int x = lineLeft;
        const LONG textEnd = line.start + line.TextLength();
        // The line's characters as one array, valid while nothing else asks for a range.
        const char16_t* const text = document.Range(line.start, textEnd).data();
        const ParaFormat paragraph = document.ParagraphFormatAt(line.start);
        const bool inTable = paragraph.inTable;
        const bool rowStart = line.start == 0 || document.CharAt(line.start - 1) == kParagraphEnd;
        size_t cell = 0; // cells of the row ended in this line
        int cellLeft = x;
        if (!runFound && line.start < textEnd)
        {
            run = document.RunIndexAt(line.start);
            runFound = true;
        }
        for (LONG pos = line.start; pos < textEnd;)
        {
            while (run + 1 < runCount && document.RunStart(run + 1) <= pos)
                ++run;
            const LONG runEnd = run + 1 < runCount ? std::min(textEnd, document.RunStart(run + 1)) : textEnd;
            int width = 0;
            const LONG pieceEnd = PieceEnd(text, widths.data(), line.start, pos, runEnd, sel, width);
            const FormatIndex formatIndex = document.RunFormat(run);
            const CharFormat& format = document.Format(formatIndex);
            const bool selected = sel.cpMin < sel.cpMax && pos >= sel.cpMin && pos < sel.cpMax;
            const RECT box{x, y, x + width, y + line.height};
            if (selected)
                Fill(dc, box, paint.highlight);
            else if (format.hasHighlight)
                Fill(dc, box, format.highlight);
            const char16_t first = text[pos - line.start];
            if (first == kObject)
            {
                // An object without a size of its own (an embedded object without its
                // extent) is a frame the width of its character.
                const EmbeddedObject* object = document.ObjectAt(pos);
                const SIZE size = object ? layout.ObjectSize(*object) : SIZE{0, 0};
                if (size.cx > 0)
                    DrawObject(dc, document, pos, RECT{x, baseline - size.cy, x + width, baseline},
                               paint.pictures);
                else
                    Frame(dc, RECT{x, y + 1, x + width, baseline}, RGB(128, 128, 128));
            }
            else if (first == kTab)
            {
                if (inTable)
                {
                    // Cells are separated by tabs: each cell is framed up to its tab's stop
                    // (the cell's edge when the row gives them).
                    Frame(dc, RECT{cellLeft, y, x + width, y + line.height}, RGB(0, 0, 0));
                    cellLeft = x + width;
                    ++cell;
                }
            }
            else if (!selected && !format.underline && !format.strike && !format.link &&
                     Blank(text + (pos - line.start), pieceEnd - pos))
            {
                // Blanks drawn on no background of their own leave nothing to see: their room
                // is all they take.
            }
            else
            {
                if (!font || formatIndex != fontFormat)
                {
                    HGDIOBJ wanted = fonts.FontFor(document, formatIndex, format.link);
                    if (wanted != font)
                    {
                        HGDIOBJ previous = SelectObject(dc, wanted);
                        if (!oldFont)
                            oldFont = previous;
                        font = wanted;
                    }
                    fontFormat = formatIndex;
                }
                COLORREF wantedColor = format.autoColor ? paint.windowText : format.color;
                if (format.link)
                    wantedColor = paint.link;
                if (selected)
                    wantedColor = paint.highlightText;
                if (wantedColor != color)
                {
                    SetTextColor(dc, wantedColor);
                    color = wantedColor;
                }
                // Selected text stands on the highlight (the line's height of it is filled
                // above, the text's cell again here).
                const int wantedMode = selected ? OPAQUE : TRANSPARENT;
                if (wantedMode != mode)
                {
                    SetBkMode(dc, wantedMode);
                    mode = wantedMode;
                }
                if (selected && background != paint.highlight)
                {
                    SetBkColor(dc, paint.highlight);
                    background = paint.highlight;
                }
                ExtTextOutW(dc, x, baseline, 0, nullptr,
                            reinterpret_cast<LPCWSTR>(text + (pos - line.start)),
                            static_cast<UINT>(pieceEnd - pos), widths.data() + (pos - line.start));
            }
            x += width;
            pos = pieceEnd;
        }
        if (inTable)
        {
            // The last cell reaches to its edge, or holds its text.
            int right = x;
            if (rowStart && cell < paragraph.cellEdgesTwips.size())
                right = std::max(right, paint.origin.x + layout.TwipsToX(paragraph.cellEdgesTwips[cell]));
            if (right > cellLeft)
                Frame(dc, RECT{cellLeft, y, right, y + line.height}, RGB(0, 0, 0));
        }
        y += line.height;
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    SetTextColor(dc, oldColor);
    SetBkColor(dc, oldBackground);
    SetBkMode(dc, oldMode);
    SetTextAlign(dc, oldAlign);
    return y;
}
} // namespace richedit
