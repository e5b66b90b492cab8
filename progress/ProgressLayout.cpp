// The progress window's arithmetic: layout, percentage, themed bar, host step, message cut.
#include "progress/ProgressLayout.h"

#include "platform/win/codepage.h"

#include <climits>

namespace
{
const int kMargin = 10;
const int kBarToButton = 20;
const int kHotMargin = 3;
const int kThemedBarRaise = 5;
} // namespace

ProgressLayout LayOutProgress(const ProgressMetrics& metrics)
{
    ProgressLayout layout;
    CRect& t = layout.rcText;
    t = CRect(kMargin, kMargin, kMargin + metrics.nWidth, kMargin + metrics.nTextHeight);

    int nButtonWidth = metrics.sizeButtonText.cx + 4 * metrics.cxEdge;
    int nButtonHeight = metrics.sizeButtonText.cy + 3 * metrics.cyEdge;
    int nRowTop = t.bottom + kMargin;
    layout.rcButton = CRect(t.right - nButtonWidth, nRowTop, t.right, nRowTop + nButtonHeight);
    layout.rcBar = CRect(t.left, nRowTop + metrics.cyEdge, t.right - nButtonWidth - kBarToButton,
                         nRowTop + nButtonHeight - metrics.cyEdge);

    layout.rcButtonHot = layout.rcButton;
    layout.rcButtonHot.InflateRect(kHotMargin, kHotMargin);
    layout.rcThemedBar = layout.rcBar;
    layout.rcThemedBar.bottom -= kThemedBarRaise;
    layout.sizeClient = CSize(t.Width() + 2 * kMargin, t.Height() + nButtonHeight + 3 * kMargin);
    return layout;
}

int ProgressPercent(int nPos, int nLower, int nUpper)
{
    if (nUpper <= nLower)
        return 0;
    long long percent = static_cast<long long>(nPos) * 100 /
                        (static_cast<long long>(nUpper) - static_cast<long long>(nLower));
    if (percent > INT_MAX)
        return INT_MAX;
    if (percent < INT_MIN)
        return INT_MIN;
    return static_cast<int>(percent);
}

int ThemedFillWidth(int nBarWidth, int nPercent)
{
    return static_cast<int>(static_cast<double>(nBarWidth) * nPercent * 0.01);
}

CRect ThemedBarFrame(const CRect& rcBar)
{
    return CRect(rcBar.left - 4, rcBar.top - 4, rcBar.right - 6, rcBar.bottom + 4);
}

bool IsHostProgressCount(int nMax)
{
    return nMax >= 1;
}

int HostProgressStep(int nMax)
{
    if (!IsHostProgressCount(nMax))
        nMax = 1;
    return (100 / nMax) / 2;
}

size_t FitCodePageText(const char* pszText, size_t nLength, size_t nRoom)
{
    if (nLength <= nRoom)
        return nLength;
    size_t n = 0;
    while (n < nRoom)
    {
        size_t width = IsDBCSLeadByte(static_cast<BYTE>(pszText[n])) ? 2 : 1;
        if (n + width > nRoom)
            break;
        n += width;
    }
    return n;
}
