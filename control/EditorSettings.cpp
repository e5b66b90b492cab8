// Window style, default-format and line-cap rules of the control's editor window.
#include "control/EditorSettings.h"

#include "platform/user/winuser.h"
#include "platform/win/codepage.h"

#include <algorithm>

namespace
{
struct FrameBits
{
    short nFrameStyle;
    DWORD dwBits;
};

const FrameBits kFrames[] = {
    {0, 0}, {1, WS_BORDER}, {2, WS_THICKFRAME}, {3, WS_DLGFRAME}, {4, ES_SUNKEN},
};

// A frame style outside the table gets a thin border.
const DWORD kUnknownFrame = WS_BORDER;

const LONG kMinPoints = 1;
const LONG kMaxPoints = 1638;

// 1 / 1.78: the lines of one pixel height per 1.78 points of font size.
const double kLinesPerPixelPoint = 0.5617977528089888;
} // namespace

DWORD EditStyleFor(BOOL bScrollEnabled, short nFrameStyle, EditCreation creation)
{
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE;
    if (bScrollEnabled)
        style |= WS_VSCROLL | ES_AUTOVSCROLL;
    else if (creation == EditCreation::First)
        style |= ES_AUTOVSCROLL;

    DWORD frame = kUnknownFrame;
    for (const FrameBits& row : kFrames)
    {
        if (row.nFrameStyle == nFrameStyle)
        {
            frame = row.dwBits;
            break;
        }
    }
    return style | frame;
}

void FaceNameFor(const char* pszName, char (&szFace)[LF_FACESIZE])
{
    const size_t limit = LF_FACESIZE - 1;
    size_t n = 0;
    if (pszName != nullptr)
    {
        while (pszName[n] != '\0')
        {
            size_t width = 1;
            if (IsDBCSLeadByte(static_cast<BYTE>(pszName[n])))
            {
                if (pszName[n + 1] == '\0')
                    break; // a lead byte without its trail byte is not a character
                width = 2;
            }
            if (n + width > limit)
                break;
            n += width;
        }
    }
    std::fill(std::begin(szFace), std::end(szFace), '\0');
    std::copy(pszName, pszName + n, szFace);
}

LONG EffectivePointSize(LONG nFontSize)
{
    return std::clamp(nFontSize, kMinPoints, kMaxPoints);
}

LONG CharHeightFor(LONG nFontSize)
{
    return EffectivePointSize(nFontSize) * 20;
}

int LineCapFor(LONG nBottom, LONG nFontSize)
{
    double lines =
        static_cast<double>(nBottom) / EffectivePointSize(nFontSize) * kLinesPerPixelPoint;
    return lines <= 0 ? 0 : static_cast<int>(lines);
}
