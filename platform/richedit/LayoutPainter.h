// Drawing laid-out lines of the rich edit engine's document onto a device context: each run in
// its font and colours at the widths the layout measured, standing on its line's baseline,
// with highlight, selection, links, table cell borders and pictures. The window's WM_PAINT
// draws the lines in view with it; a printed page draws the lines of its own layout.
#pragma once

#include "platform/richedit/DeviceTextMeasurer.h"
#include "platform/richedit/LineLayout.h"
#include "platform/richedit/TextDocument.h"
#include "platform/richedit/richedit.h"

namespace richedit
{
class PictureCache;

struct LinePaint
{
    HDC dc = nullptr;
    // Where the layout's left edge and the top of line `first` go, in the DC's coordinates.
    POINT origin{0, 0};
    // Lines [first, end) are drawn, those that reach into `clip` (empty: all of them).
    LONG first = 0;
    LONG end = 0;
    RECT clip{};
    // Drawn in the highlight colours when not empty.
    CHARRANGE selection{0, 0};
    COLORREF highlight = 0;     // selection background
    COLORREF highlightText = 0; // selection text
    COLORREF windowText = 0;    // text in the automatic colour
    COLORREF link = 0;          // link text
    // Decoded pictures (null: pictures are drawn as frames).
    PictureCache* pictures = nullptr;
};

// Draws the lines; answers the y below the last line drawn.
int PaintLines(const TextDocument& document, LineLayout& layout, DeviceTextMeasurer& fonts,
               const LinePaint& paint);

// The colours of the system for a LinePaint (GetSysColor).
void UseSystemColors(LinePaint& paint);
} // namespace richedit
