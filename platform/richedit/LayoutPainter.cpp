// Painting laid-out lines onto a device context.
#include "platform/richedit/LayoutPainter.h"

#include "platform/richedit/PictureCache.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <string>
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

// Where a piece of a line ends: at the end of its run, at a selection edge, and around tabs
// and objects, which are drawn on their own.
LONG PieceEnd(const TextDocument& document, LONG pos, LONG end, const CHARRANGE& sel)
{
    const char16_t first = document.CharAt(pos);
    if (first == kTab || first == kObject)
        return pos + 1;
    const size_t run = document.RunIndexAt(pos);
    LONG stop = std::min<LONG>(end, run + 1 < document.RunCount() ? document.RunStart(run + 1) : end);
    if (sel.cpMin < sel.cpMax)
    {
        if (pos < sel.cpMin)
            stop = std::min(stop, sel.cpMin);
        else if (pos < sel.cpMax)
            stop = std::min(stop, sel.cpMax);
    }
    for (LONG p = pos + 1; p < stop; ++p)
    {
        const char16_t ch = document.CharAt(p);
        if (ch == kTab || ch == kObject)
            return p;
    }
    return stop;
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
    HGDIOBJ oldFont = nullptr;
    std::vector<int> widths;
    std::u16string piece;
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
        const ParaFormat paragraph = document.ParagraphFormatAt(line.start);
        const bool inTable = paragraph.inTable;
        const bool rowStart = line.start == 0 || document.CharAt(line.start - 1) == kParagraphEnd;
        size_t cell = 0; // cells of the row ended in this line
        int cellLeft = x;
        for (LONG pos = line.start; pos < textEnd;)
        {
            const LONG pieceEnd = PieceEnd(document, pos, textEnd, sel);
            int width = 0;
            for (LONG p = pos; p < pieceEnd; ++p)
                width += widths[static_cast<size_t>(p - line.start)];
            const CharFormat& format = document.FormatAt(pos);
            const bool selected = sel.cpMin < sel.cpMax && pos >= sel.cpMin && pos < sel.cpMax;
            const RECT box{x, y, x + width, y + line.height};
            if (selected)
                Fill(dc, box, paint.highlight);
            else if (format.hasHighlight)
                Fill(dc, box, format.highlight);
            const char16_t first = document.CharAt(pos);
            if (first == kObject)
            {
                const SIZE size = layout.ObjectSize(*document.ObjectAt(pos));
                if (size.cx > 0)
                    DrawObject(dc, document, pos, RECT{x, baseline - size.cy, x + width, baseline},
                               paint.pictures);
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
            else
            {
                CharFormat drawn = format;
                if (format.link)
                    drawn.underline = true;
                HGDIOBJ previous = SelectObject(dc, fonts.FontFor(drawn));
                if (!oldFont)
                    oldFont = previous;
                COLORREF color = format.autoColor ? paint.windowText : format.color;
                if (format.link)
                    color = paint.link;
                if (selected)
                    color = paint.highlightText;
                SetTextColor(dc, color);
                // Selected text stands on the highlight (the line's height of it is filled
                // above, the text's cell again here).
                SetBkMode(dc, selected ? OPAQUE : TRANSPARENT);
                if (selected)
                    SetBkColor(dc, paint.highlight);
                piece.assign(document.Range(pos, pieceEnd));
                ExtTextOutW(dc, x, baseline, 0, nullptr, reinterpret_cast<LPCWSTR>(piece.c_str()),
                            static_cast<UINT>(piece.size()),
                            widths.data() + (pos - line.start));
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
