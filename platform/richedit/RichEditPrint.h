// Printing the rich edit engine's document a page at a time: EM_FORMATRANGE lays the text out
// for a target device at the width of the page's text box and draws the lines that fit on the
// rendering DC; EM_DISPLAYBAND draws the lines last formatted into one band of the page.
//
// - The layout is made once for the target DC and the box's width and kept between calls
//   (until EM_FORMATRANGE with a null lParam, a change of the text, the target or the width),
//   so that printing a document costs one layout and the drawing of its pages.
// - A page takes whole lines, never part of one: as many as fit in the height of rc, and always
//   at least one, so that a line taller than the page still comes out (cut at the page's edge).
//   A page break (\page) ends the page after the line it ends; the answer is the first
//   character of the next page's first line (the range's end once everything fit).
// - Twips of rc become pixels of each DC by its own LOGPIXELSX/Y. The lines are laid out on
//   hdcTarget (hdc when it is null) when its resolution is hdc's, else on hdc, since the lines
//   are drawn at the pixels they were measured in.
// - A range starting inside a line starts with that whole line. A DC that is no DC lays out
//   nothing: the answer is chrg.cpMin.
#pragma once

#include "platform/richedit/RichEditEngine.h"

namespace richedit
{
// Answers EM_FORMATRANGE (wParam: draw or only measure; lParam: FORMATRANGE*, or null to free
// the kept layout) and EM_DISPLAYBAND (lParam: the band's RECT in hdc's pixels; TRUE when
// something had been formatted to draw).
LRESULT PrintMessage(RichEditEngine& engine, UINT message, WPARAM wParam, LPARAM lParam);
// Frees what EM_FORMATRANGE kept for an engine that goes away.
void ForgetPrintLayout(const RichEditEngine& engine);
} // namespace richedit
