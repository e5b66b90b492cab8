// System metrics, system parameters (non-client metrics, work area) and system colours, with
// fixed values of a Windows 7 desktop at 96 dpi; the screen size comes from the platform settings.
#include "platform/user/Gdi.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"

#include "platform/win/PlatformSettings.h"

#include <cstring>
#include <map>

namespace
{
// One fixed metric, found by a linear search for its index, so the order of the table does not
// matter.
struct Metric
{
    int index;
    int value;
};

// Values of a Windows 7 desktop at 96 dpi with the classic frame sizes.
const Metric kMetrics[] = {
    {SM_CXVSCROLL, 17},        {SM_CYHSCROLL, 17},     {SM_CYCAPTION, 22},    {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},          {SM_CXDLGFRAME, 3},     {SM_CYDLGFRAME, 3},    {SM_CYVTHUMB, 17},
    {SM_CXHTHUMB, 17},         {SM_CXICON, 32},        {SM_CYICON, 32},       {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},         {SM_CYMENU, 20},        {SM_CYVSCROLL, 17},    {SM_CXHSCROLL, 17},
    {SM_CXMIN, 132},           {SM_CYMIN, 38},         {SM_CXFRAME, 4},       {SM_CYFRAME, 4},
    {SM_CXDOUBLECLK, 4},       {SM_CYDOUBLECLK, 4},    {SM_CXEDGE, 2},        {SM_CYEDGE, 2},
    {SM_CXSMICON, 16},         {SM_CYSMICON, 16},      {SM_CYSMCAPTION, 18},  {SM_CMOUSEBUTTONS, 3},
    {SM_MOUSEWHEELPRESENT, 1}, {SM_CMONITORS, 1},      {SM_DBCSENABLED, 1},   {SM_IMMENABLED, 1},
    {SM_XVIRTUALSCREEN, 0},    {SM_YVIRTUALSCREEN, 0}, {SM_REMOTESESSION, 0},
};

struct SysColor
{
    int index;
    // RGB puts red in the low byte, so the highlight colour RGB(51, 153, 255) is stored as
    // 0x00FF9933.
    COLORREF color;
};

// The Windows 7 basic scheme.
const SysColor kColors[] = {
    {COLOR_SCROLLBAR, RGB(200, 200, 200)},
    {COLOR_BACKGROUND, RGB(0, 0, 0)},
    {COLOR_ACTIVECAPTION, RGB(153, 180, 209)},
    {COLOR_INACTIVECAPTION, RGB(191, 205, 219)},
    {COLOR_MENU, RGB(240, 240, 240)},
    {COLOR_WINDOW, RGB(255, 255, 255)},
    {COLOR_WINDOWFRAME, RGB(100, 100, 100)},
    {COLOR_MENUTEXT, RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
    {COLOR_CAPTIONTEXT, RGB(0, 0, 0)},
    {COLOR_ACTIVEBORDER, RGB(180, 180, 180)},
    {COLOR_INACTIVEBORDER, RGB(244, 247, 252)},
    {COLOR_APPWORKSPACE, RGB(171, 171, 171)},
    {COLOR_HIGHLIGHT, RGB(51, 153, 255)},
    {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
    {COLOR_BTNFACE, RGB(240, 240, 240)},
    {COLOR_BTNSHADOW, RGB(160, 160, 160)},
    {COLOR_GRAYTEXT, RGB(109, 109, 109)},
    {COLOR_BTNTEXT, RGB(0, 0, 0)},
    {COLOR_INACTIVECAPTIONTEXT, RGB(67, 78, 84)},
    {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)},
    {COLOR_3DDKSHADOW, RGB(105, 105, 105)},
    {COLOR_3DLIGHT, RGB(227, 227, 227)},
    {COLOR_INFOTEXT, RGB(0, 0, 0)},
    {COLOR_INFOBK, RGB(255, 255, 225)},
    {COLOR_HOTLIGHT, RGB(0, 102, 204)},
    {COLOR_GRADIENTACTIVECAPTION, RGB(185, 209, 234)},
    {COLOR_GRADIENTINACTIVECAPTION, RGB(215, 228, 242)},
    {COLOR_MENUHILIGHT, RGB(51, 153, 255)},
    {COLOR_MENUBAR, RGB(240, 240, 240)},
};

// The system fonts: "Segoe UI"-like message font of 9 points at 96 dpi (height -12).
LOGFONTA SystemFont(LONG height, LONG weight)
{
    // Fields not set here stay zero, which leaves the width to the font and turns italic and
    // underline off. A negative height means character height: 9 points at 96 dpi is 9 * 96 / 72 =
    // 12, passed as -12.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    // The name takes nine bytes with its terminator; lfFaceName holds 32.
    strcpy(lf.lfFaceName, "Segoe UI");
    return lf;
}
} // namespace

extern "C"
{
    WINAPI_EXPORT int WINAPI GetSystemMetrics(int nIndex)
    {
        // Asked for on every call and not kept here. Metrics that depend on the screen are worked
        // out in the switch, the others come from the table.
        int cx = platform::ScreenWidth();
        int cy = platform::ScreenHeight();
        switch (nIndex)
        {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN:
        case SM_CXMAXIMIZED:
            // A maximized window is 16 pixels wider than the screen: 1936 on a screen of 1920.
            return nIndex == SM_CXMAXIMIZED ? cx + 16 : cx;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN:
            return cy;
        case SM_CYMAXIMIZED:
            // The 40 is the task bar that SPI_GETWORKAREA also takes off: a height of 1080 gives
            // 1056.
            return cy - 40 + 16;
        case SM_CXFULLSCREEN:
            return cx;
        case SM_CYFULLSCREEN:
            // The client height of a maximized window: less the task bar and the caption of 22,
            // the SM_CYCAPTION value, so 1080 gives 1018.
            return cy - 40 - 22;
        default:
            break;
        }
        for (const Metric& m : kMetrics)
            if (m.index == nIndex)
                return m.value;
        // An unknown index gives 0, which a caller cannot tell from a metric that really is 0,
        // such as SM_XVIRTUALSCREEN.
        return 0;
    }

    // Answers a few queries by writing through pvParam, whose type depends on the action. The last
    // parameter is ignored.
    WINAPI_EXPORT BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam,
                                                    UINT)
    {
        switch (uiAction)
        {
        case SPI_GETNONCLIENTMETRICS:
        {
            auto* ncm = static_cast<NONCLIENTMETRICSA*>(pvParam);
            // The record without iPaddedBorderWidth (340 bytes) and the full one are accepted.
            const UINT small = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);
            // cbSize is read from the caller's record, so it must be filled in before the call.
            // uiParam may be 0 or must repeat the same size.
            if (!ncm || (ncm->cbSize != sizeof(NONCLIENTMETRICSA) && ncm->cbSize != small) ||
                (uiParam != 0 && uiParam != ncm->cbSize))
            {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            // The size is put into the new record too, so the copy below leaves the caller's
            // cbSize as it was.
            UINT size = ncm->cbSize;
            NONCLIENTMETRICSA m{};
            m.cbSize = size;
            m.iBorderWidth = 1;
            // Taken from GetSystemMetrics so that both calls report the same scroll bar size, 17.
            m.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
            m.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
            m.iCaptionWidth = 22;
            m.iCaptionHeight = 22;
            m.lfCaptionFont = SystemFont(-12, FW_NORMAL);
            m.iSmCaptionWidth = 22;
            m.iSmCaptionHeight = 18;
            m.lfSmCaptionFont = SystemFont(-12, FW_NORMAL);
            m.iMenuWidth = 19;
            m.iMenuHeight = 19;
            m.lfMenuFont = SystemFont(-12, FW_NORMAL);
            m.lfStatusFont = SystemFont(-12, FW_NORMAL);
            m.lfMessageFont = SystemFont(-12, FW_NORMAL);
            m.iPaddedBorderWidth = 4;
            // The full record is built locally and only the caller's size is copied: with 340
            // bytes the copy stops before iPaddedBorderWidth and does not write past a short
            // record.
            memcpy(ncm, &m, size);
            return TRUE;
        }
        case SPI_GETWORKAREA:
        {
            auto* r = static_cast<RECT*>(pvParam);
            // A null pointer fails here without setting the last error, unlike the non-client
            // metrics case. Otherwise a 1920 by 1080 screen gives a work area of 0, 0, 1920, 1040.
            if (!r)
                return FALSE;
            // A task bar of 40 pixels at the bottom.
            *r = RECT{0, 0, platform::ScreenWidth(), platform::ScreenHeight() - 40};
            return TRUE;
        }
        case SPI_GETICONTITLELOGFONT:
        {
            auto* lf = static_cast<LOGFONTA*>(pvParam);
            // As with the non-client metrics, a size of 0 is accepted, and any other must match
            // exactly.
            if (!lf || (uiParam != 0 && uiParam != sizeof(LOGFONTA)))
                return FALSE;
            *lf = SystemFont(-12, FW_NORMAL);
            return TRUE;
        }
        case SPI_GETWHEELSCROLLLINES:
        case SPI_GETKEYBOARDDELAY:
        case SPI_GETFLATMENU:
        {
            // These three share one path because each result is a single 32-bit value: 3 lines for
            // the wheel, 1 for the keyboard delay and for flat menus.
            auto* v = static_cast<UINT*>(pvParam);
            if (!v)
                return FALSE;
            *v = uiAction == SPI_GETWHEELSCROLLLINES ? 3 : uiAction == SPI_GETKEYBOARDDELAY ? 1 : 1;
            return TRUE;
        }
        default:
            // Every action not listed above, including those that set a value, ends here.
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }

    WINAPI_EXPORT DWORD WINAPI GetSysColor(int nIndex)
    {
        for (const SysColor& c : kColors)
            if (c.index == nIndex)
                return c.color;
        // An unknown index looks the same as black. GetSysColorBrush returns null for one, so it
        // can tell the two apart.
        return 0;
    }

    WINAPI_EXPORT HBRUSH WINAPI GetSysColorBrush(int nIndex)
    {
        // One brush per colour for the life of the process, as the system keeps them.
        static std::map<int, HBRUSH> brushes;
        // Checking the table first keeps unknown indexes out of the map. Brushes are kept by
        // index, so two indexes with the same colour have separate ones.
        for (const SysColor& c : kColors)
            if (c.index == nIndex)
            {
                // A first request adds a null entry, and the reference lets the new brush be
                // stored straight into it.
                HBRUSH& b = brushes[nIndex];
                // The kept handle is tested on each request and replaced if it no longer names a
                // brush, for example after the object was deleted.
                if (!b || GetObjectType(b) != OBJ_BRUSH)
                    b = platform::CreateStockBrush(c.color);
                return b;
            }
        return nullptr;
    }
}
