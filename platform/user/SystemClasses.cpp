// The system window classes, kept minimal: "Button" (push buttons and check boxes with
// BN_CLICKED), "Static" (text), "Edit" (single-line text typing), "#32770" (dialogs) and the
// progress bar "msctls_progress32" (range, position, step, colours). ControlPainting.cpp draws
// them.
#include "platform/user/ControlDrawing.h"
#include "platform/user/WindowSystem.h"

#include <algorithm>
#include <optional>

namespace platform::user
{
namespace
{
// Window extra layout shared by the classes: the font at 0, class-specific values after it.
const int kFont = 0;
const int kSlot1 = sizeof(LONG_PTR);
const int kSlot2 = 2 * sizeof(LONG_PTR);
const int kSlot3 = 3 * sizeof(LONG_PTR);
const int kSlot4 = 4 * sizeof(LONG_PTR);
const int kSlot5 = 5 * sizeof(LONG_PTR);
const int kSlot6 = 6 * sizeof(LONG_PTR);
const int kExtra = 7 * sizeof(LONG_PTR);

LONG_PTR Get(HWND h, int slot)
{
    return GetWindowLongPtrA(h, slot);
}

void Set(HWND h, int slot, LONG_PTR v)
{
    SetWindowLongPtrA(h, slot, v);
}

// Tells the parent synchronously with the control id and code packed into wParam. The parent's
// handler may do anything, including destroying this control, so callers send the notification as
// their last action on the window.
void Notify(HWND hwnd, WORD code)
{
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

HFONT FontOf(HWND hwnd)
{
    return reinterpret_cast<HFONT>(Get(hwnd, kFont));
}

// The messages every class here answers alike; nothing for the others.
std::optional<LRESULT> CommonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_SETFONT:
        Set(hwnd, kFont, static_cast<LONG_PTR>(wParam));
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return Get(hwnd, kFont);
    case WM_SETTEXT:
    {
        LRESULT r = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle or the caret comes or goes.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        return std::nullopt;
    }
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (std::optional<LRESULT> r = CommonMessage(hwnd, msg, wParam, lParam))
        return *r;
    DWORD kind = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & 0x0F;
    auto click = [hwnd, kind]()
    {
        if (kind == BS_AUTOCHECKBOX)
            Set(hwnd, kSlot1, Get(hwnd, kSlot1) ? BST_UNCHECKED : BST_CHECKED);
        else if (kind == BS_AUTORADIOBUTTON)
            Set(hwnd, kSlot1, BST_CHECKED);
        Notify(hwnd, BN_CLICKED);
    };
    switch (msg)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        Set(hwnd, kSlot2, 1); // pressed
        SetCapture(hwnd);
        SetFocus(hwnd);
        return 0;
    case WM_LBUTTONUP:
    {
        bool pressed = Get(hwnd, kSlot2) != 0;
        Set(hwnd, kSlot2, 0);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        RECT c;
        GetClientRect(hwnd, &c);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (pressed && PtInRect(&c, p))
            click();
        return 0;
    }
    case WM_KEYUP:
        if (wParam == VK_SPACE)
            click();
        return 0;
    case BM_CLICK:
        click();
        return 0;
    case BM_GETCHECK:
        return Get(hwnd, kSlot1);
    case BM_SETCHECK:
        Set(hwnd, kSlot1, static_cast<LONG_PTR>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_GETSTATE:
        return Get(hwnd, kSlot1) | (Get(hwnd, kSlot2) ? BST_PUSHED : 0) |
               (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        Set(hwnd, kSlot2, wParam ? 1 : 0);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return kind == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_BUTTON;
    case WM_PAINT:
        PaintButton(hwnd, FontOf(hwnd), static_cast<UINT>(Get(hwnd, kSlot1)), Get(hwnd, kSlot2) != 0);
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (std::optional<LRESULT> r = CommonMessage(hwnd, msg, wParam, lParam))
        return *r;
    DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    switch (msg)
    {
    case STM_SETICON:
    {
        LRESULT previous = Get(hwnd, kSlot1);
        Set(hwnd, kSlot1, static_cast<LONG_PTR>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case STM_GETICON:
        return Get(hwnd, kSlot1);
    case WM_NCHITTEST:
        // A static lets clicks through to its parent unless it asks for notifications.
        return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_PAINT:
    {
        UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
        switch (style & 0x1F)
        {
        case SS_CENTER:
            format |= DT_CENTER | DT_WORDBREAK;
            break;
        case SS_RIGHT:
            format |= DT_RIGHT | DT_WORDBREAK;
            break;
        case SS_LEFTNOWORDWRAP:
            format |= DT_EXPANDTABS;
            break;
        case SS_SIMPLE:
            format |= DT_SINGLELINE;
            break;
        default:
            format |= DT_WORDBREAK | DT_EXPANDTABS;
            break;
        }
        PaintStatic(hwnd, FontOf(hwnd), format, reinterpret_cast<HICON>(Get(hwnd, kSlot1)));
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// A plain single-line edit: characters typed are appended, Backspace removes the last one.
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (std::optional<LRESULT> r = CommonMessage(hwnd, msg, wParam, lParam))
    {
        if (msg == WM_SETTEXT)
            Notify(hwnd, EN_CHANGE);
        return *r;
    }
    switch (msg)
    {
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_CHAR:
    {
        if (GetWindowLongPtrA(hwnd, GWL_STYLE) & ES_READONLY)
            return 0;
        Window* w = Find(hwnd);
        if (!w)
            return 0;
        if (wParam == 8)
        {
            if (w->text.empty())
                return 0;
            w->text.pop_back();
        }
        else if (wParam >= 0x20 && wParam <= 0xFF)
        {
            size_t limit = static_cast<size_t>(Get(hwnd, kSlot1));
            if (limit && w->text.size() >= limit)
                return 0;
            w->text += static_cast<char>(wParam);
        }
        else
        {
            return 0;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_CHANGE);
        return 0;
    }
    case EM_LIMITTEXT:
        Set(hwnd, kSlot1, static_cast<LONG_PTR>(wParam));
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_PAINT:
        PaintEdit(hwnd, FontOf(hwnd));
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (std::optional<LRESULT> r = CommonMessage(hwnd, msg, wParam, lParam))
        return *r;
    switch (msg)
    {
    // Nothing is destroyed here: whether the dialog closes depends on how the WM_COMMAND is
    // answered.
    case WM_CLOSE:
        // Closing a dialog is its Cancel button, as the dialog manager does it.
        SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0);
        return 0;
    case WM_INITDIALOG:
        return TRUE;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Progress bar state: lower in slot 1, upper in slot 2, position in slot 3, step in slot 4, the
// bar's colour in slot 5 and the background's in slot 6 (CLR_DEFAULT: the system's).
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LONG lower = static_cast<LONG>(Get(hwnd, kSlot1));
    LONG upper = static_cast<LONG>(Get(hwnd, kSlot2));
    LONG pos = static_cast<LONG>(Get(hwnd, kSlot3));
    LONG step = static_cast<LONG>(Get(hwnd, kSlot4));
    auto setPos = [&](LONG p)
    {
        LONG lo = std::min(lower, upper);
        LONG hi = std::max(lower, upper);
        Set(hwnd, kSlot3, std::clamp(p, lo, hi));
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyWindowChanged(hwnd, platform::WindowChange::Updated);
        return static_cast<LRESULT>(pos);
    };
    switch (msg)
    {
    case WM_NCCREATE:
        Set(hwnd, kSlot1, 0);
        Set(hwnd, kSlot2, 100);
        Set(hwnd, kSlot3, 0);
        Set(hwnd, kSlot4, 10);
        Set(hwnd, kSlot5, static_cast<LONG_PTR>(CLR_DEFAULT));
        Set(hwnd, kSlot6, static_cast<LONG_PTR>(CLR_DEFAULT));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    case PBM_SETBARCOLOR:
    case PBM_SETBKCOLOR:
    {
        // Both answer the colour they replace.
        int slot = msg == PBM_SETBARCOLOR ? kSlot5 : kSlot6;
        auto previous = static_cast<COLORREF>(Get(hwnd, slot));
        Set(hwnd, slot, static_cast<LONG_PTR>(static_cast<COLORREF>(lParam)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(previous);
    }
    case PBM_SETRANGE:
        // The 16-bit bounds are unsigned: 0 to 65535.
        Set(hwnd, kSlot1, LOWORD(lParam));
        Set(hwnd, kSlot2, HIWORD(lParam));
        setPos(pos);
        return MAKELONG(lower, upper);
    case PBM_SETRANGE32:
        Set(hwnd, kSlot1, static_cast<LONG>(wParam));
        Set(hwnd, kSlot2, static_cast<LONG>(lParam));
        setPos(pos);
        return MAKELONG(lower, upper);
    case PBM_GETRANGE:
        if (lParam)
        {
            auto* range = reinterpret_cast<int*>(lParam); // PBRANGE: iLow, iHigh
            range[0] = lower;
            range[1] = upper;
        }
        return wParam ? lower : upper;
    case PBM_SETPOS:
        return setPos(static_cast<LONG>(static_cast<int>(wParam)));
    case PBM_DELTAPOS:
        return setPos(pos + static_cast<LONG>(static_cast<int>(wParam)));
    case PBM_GETPOS:
        return pos;
    case PBM_SETSTEP:
        Set(hwnd, kSlot4, static_cast<LONG>(static_cast<int>(wParam)));
        return step;
    case PBM_STEPIT:
    {
        // Past the end the bar starts again from the beginning, as documented.
        LONG next = pos + step;
        if (next > std::max(lower, upper))
            next = std::min(lower, upper) + (next - std::max(lower, upper));
        return setPos(next);
    }
    case WM_PAINT:
    {
        ProgressLook look;
        look.lower = lower;
        look.upper = upper;
        look.pos = pos;
        look.bar = static_cast<COLORREF>(Get(hwnd, kSlot5));
        look.background = static_cast<COLORREF>(Get(hwnd, kSlot6));
        look.smooth = (GetWindowLongPtrA(hwnd, GWL_STYLE) & PBS_SMOOTH) != 0;
        PaintProgress(hwnd, look);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// One row of the built-in class table, holding just what differs between the classes;
// RegisterSystemClasses supplies the rest.
struct SystemClass
{
    const char* name;
    WNDPROC proc;
    UINT style;
    LPCSTR cursor;
    int background; // system colour + 1, 0 for none
};

const SystemClass kClasses[] = {
    {"Button", ButtonProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, 0},
    {"Static", StaticProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, 0},
    {"Edit", EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM, 0},
    {"#32770", DialogProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW, COLOR_BTNFACE + 1},
    {PROGRESS_CLASSA, ProgressProc, CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
};
} // namespace

void RegisterSystemClasses()
{
    State& s = Ws();
    // One key stands for the whole table, since the classes are registered together. An
    // application class that replaced "Button" uses the same key, so it also satisfies this test
    // and is left in place.
    if (s.classes.count("button"))
        return;
    for (const SystemClass& c : kClasses)
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof(wc);
        // CS_GLOBALCLASS is added to each row here, so the table lists just the class's own
        // styles.
        wc.style = c.style | CS_GLOBALCLASS;
        wc.lpfnWndProc = c.proc;
        wc.cbWndExtra = kExtra;
        wc.hCursor = LoadCursorA(nullptr, c.cursor);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(c.background));
        wc.lpszClassName = c.name;
        // Registering as a system class cannot displace an existing entry: RegisterClassImpl
        // refuses the name instead. A repeat run therefore fills gaps and keeps application
        // classes.
        RegisterClassImpl(wc, true);
    }
}
} // namespace platform::user
