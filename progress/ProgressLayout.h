// The progress window's arithmetic as plain functions: the layout of the message, bar and
// button, the percentage, the themed bar's rectangles, the host batch's step and the cut of an
// over-long message.
#pragma once

#include "platform/mfc/CRect.h"
#include "platform/mfc/CSize.h"

#include <cstddef>

// What the layout is computed from, all in pixels.
struct ProgressMetrics
{
    int nTextHeight = 0;  // height of the message's lines, as DT_CALCRECT measured them
    CSize sizeButtonText; // extent of the button label followed by two blanks
    int cxEdge = 0;       // SM_CXEDGE
    int cyEdge = 0;       // SM_CYEDGE
    int nWidth = 0;       // width of the message area
};

// The window's parts in client coordinates, and the client size that holds them with a margin
// of 10 all round.
struct ProgressLayout
{
    CRect rcText;
    CRect rcButton;
    CRect rcBar;
    CRect rcButtonHot; // the button grown by 3 on every side: reacts to the mouse, drawn themed
    CRect rcThemedBar; // the bar with its bottom raised by 5: drawn themed, with its percentage
    CSize sizeClient;
};

// The message on top from 10, 10; under it, 10 pixels lower, the button at the right and the
// bar on the left, ending 20 pixels before the button and inset by cyEdge from its top and
// bottom. The button is the label's extent plus 4 cxEdge wide and plus 3 cyEdge high.
ProgressLayout LayOutProgress(const ProgressMetrics& metrics);

// pos x 100 / (upper - lower), truncated toward zero, when upper > lower; otherwise 0. The
// position is not reduced by the lower bound. Computed without overflow; a result beyond the
// int range is held at its end.
int ProgressPercent(int nPos, int nLower, int nUpper);

// The width of the themed bar's filled part: bar width x percentage x 0.01, truncated.
int ThemedFillWidth(int nBarWidth, int nPercent);

// The frame the themed bar is drawn in: the bar with left - 4, top - 4, right - 6, bottom + 4.
CRect ThemedBarFrame(const CRect& rcBar);

// The step of a host's batch of nMax documents, each passing two checkpoints:
// (100 / nMax) / 2 in integer arithmetic (1 -> 50, 3 -> 16, 4 -> 12, 5 -> 10, 30 -> 1, 60 -> 0).
// A count below 1 is no batch size and is taken as 1 (step 50), so nothing divides by zero and
// the step is never negative; IsHostProgressCount tells the caller to report it.
int HostProgressStep(int nMax);
bool IsHostProgressCount(int nMax);

// How many bytes of a code-page text of nLength bytes fit in nRoom bytes without cutting a
// double-byte character of the ANSI code page: a lead byte whose trail byte would not fit is
// left out with it.
size_t FitCodePageText(const char* pszText, size_t nLength, size_t nRoom);
