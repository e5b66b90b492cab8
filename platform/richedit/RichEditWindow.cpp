// The "RichEdit50W" window class: a window procedure around the rich edit engine, registered
// when "MSFTEDIT.DLL" is loaded. The window measures on a memory DC of the screen's device and
// paints the lines in view with the layout painter on the same device, so lines wrap where
// they are drawn; its caret stands at the insertion point while it has the focus.
#include "platform/richedit/RichEditWindow.h"

#include "platform/richedit/DeviceTextMeasurer.h"
#include "platform/richedit/LayoutPainter.h"
#include "platform/richedit/PictureCache.h"
#include "platform/richedit/RichEditEngine.h"
#include "platform/richedit/RichEditPrint.h"
#include "platform/richedit/richedit.h"
#include "platform/user/wingdi.h"
#include "platform/user/winuser.h"
#include "platform/user/Desktop.h"
#include "platform/win/codepage.h"
#include "platform/win/libloader.h"
#include "platform/win/winmem.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace richedit
{
namespace
{
// Window messages enter through the window procedure, which answers painting, font, cursor and
// printing messages itself and hands the rest to the engine; the engine reaches back to the
// window, its parent, the clipboard and the keyboard through the host object. Engine, measurer,
// host and caret record live in one heap state per window, created at WM_NCCREATE, found through
// GWLP_USERDATA and deleted at WM_NCDESTROY. Painting reads the engine's document and layout and
// then places the caret.
UINT RtfFormat()
{
    static const UINT format = RegisterClipboardFormatA(CF_RTF);
    return format;
}

// Copies the bytes into a new movable block, the kind SetClipboardData requires. The caller owns
// the result; null means that allocation or locking failed, and nothing is left allocated then.
HGLOBAL MakeGlobal(const void* data, size_t bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block)
        return nullptr;
    void* p = GlobalLock(block);
    if (!p)
    {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p, data, bytes);
    GlobalUnlock(block);
    return block;
}

// Any format other than Rtf and Unicode falls to CF_TEXT.
UINT FormatNumber(ClipFormat format)
{
    switch (format)
    {
    case ClipFormat::Rtf:
        return RtfFormat();
    case ClipFormat::Unicode:
        return CF_UNICODETEXT;
    default:
        return CF_TEXT;
    }
}

// The engine's view of its window.
class WindowHost : public RichEditHost
{
public:
    explicit WindowHost(HWND hwnd) : m_hwnd(hwnd) {}

    void NotifyCommand(WORD code) override
    {
        HWND parent = GetParent(m_hwnd);
        if (parent)
            SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(m_hwnd), code),
                         reinterpret_cast<LPARAM>(m_hwnd));
    }
    // The header must begin with an NMHDR, since only those three fields are filled here and any
    // fields after it are the caller's. The parent's answer is returned, or 0 when there is no
    // parent to ask.
    LRESULT NotifyParent(void* header, UINT code) override
    {
        HWND parent = GetParent(m_hwnd);
        if (!parent || !header)
            return 0;
        auto* nmhdr = static_cast<NMHDR*>(header);
        nmhdr->hwndFrom = m_hwnd;
        nmhdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hwnd));
        nmhdr->code = code;
        return SendMessageA(parent, WM_NOTIFY, nmhdr->idFrom, reinterpret_cast<LPARAM>(nmhdr));
    }
    bool SetClipboard(const std::string& rtf, const std::u16string& unicode,
                      const std::string& ansi) override
    {
        if (!OpenClipboard(m_hwnd))
            return false;
        // Emptying makes this window the clipboard's owner and has to come before the formats are
        // set, or it would discard them.
        EmptyClipboard();
        // The extra unit carries the terminating NUL: "abc" takes 4 bytes here and (3 + 1) * 2 = 8
        // bytes as UTF-16 below.
        if (HGLOBAL text = MakeGlobal(ansi.c_str(), ansi.size() + 1))
            SetClipboardData(CF_TEXT, text);
        if (HGLOBAL wide = MakeGlobal(unicode.c_str(), (unicode.size() + 1) * sizeof(char16_t)))
            SetClipboardData(CF_UNICODETEXT, wide);
        if (!rtf.empty())
            if (HGLOBAL data = MakeGlobal(rtf.c_str(), rtf.size() + 1))
                SetClipboardData(RtfFormat(), data);
        CloseClipboard();
        return true;
    }
    bool ClipboardHas(ClipFormat format) override
    {
        return IsClipboardFormatAvailable(FormatNumber(format)) != FALSE;
    }
    UINT RtfClipboardFormat() override { return RtfFormat(); }
    // Returns raw bytes, so Unicode text comes back as two bytes per unit. No value means the
    // clipboard could not be opened or the format could not be fetched or locked; an empty string
    // means the data was there but held no text.
    std::optional<std::string> GetClipboard(ClipFormat format) override
    {
        if (!OpenClipboard(m_hwnd))
            return std::nullopt;
        std::optional<std::string> out;
        if (HANDLE data = GetClipboardData(FormatNumber(format)))
        {
            HGLOBAL block = static_cast<HGLOBAL>(data);
            const SIZE_T size = GlobalSize(block);
            if (const void* p = GlobalLock(block))
            {
                std::string bytes(static_cast<const char*>(p), size);
                GlobalUnlock(block);
                // The text ends at its NUL; the block may be larger.
                if (format == ClipFormat::Unicode)
                {
                    size_t units = 0;
                    // A unit ends the text only when both its bytes are zero, as Latin letters
                    // have one zero byte anyway. Bytes 41 00 42 00 00 00 stop at units = 2, which
                    // keeps 4 bytes; an odd last byte is never read as half a unit.
                    while (units * 2 + 1 < bytes.size() && (bytes[units * 2] || bytes[units * 2 + 1]))
                        ++units;
                    bytes.resize(units * 2);
                }
                else
                    bytes.resize(strnlen(bytes.c_str(), bytes.size()));
                out = std::move(bytes);
            }
        }
        CloseClipboard();
        return out;
    }
    bool IsKeyDown(int key) override { return (GetKeyState(key) & 0x8000) != 0; }
    bool MessageIsUnicode() override { return platform::MessageIsUnicode(); }
    void TakeFocus() override
    {
        if (GetFocus() != m_hwnd)
            SetFocus(m_hwnd);
    }
    // No erase is asked for, because Paint fills the whole client area itself.
    void Invalidate() override { InvalidateRect(m_hwnd, nullptr, FALSE); }
    DWORD Style() override { return static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_STYLE)); }
    void SetStyle(DWORD style) override
    {
        SetWindowLongA(m_hwnd, GWL_STYLE, static_cast<LONG>(style));
    }

private:
    HWND m_hwnd;
};

struct WindowState
{
    // Members are built in declaration order, and the engine is constructed from measurer and
    // host, so both must stay declared above it.
    explicit WindowState(HWND hwnd) : host(hwnd), engine(measurer, host) {}
    DeviceTextMeasurer measurer;
    WindowHost host;
    RichEditEngine engine;
    PictureCache pictures;
    HFONT font = nullptr; // the last WM_SETFONT
    // True while the caret that exists is one this window created; DestroyCaret is called only
    // then.
    bool caretShown = false;
    int caretHeight = 0;
};

// WM_SETFONT: the font becomes the default character format (its pixels become twips at the
// resolution of the device measured on).
void SetFont(WindowState& state, HFONT font)
{
    // A null handle, or one that does not describe a font, leaves both the kept font and the
    // engine's format as they were.
    LOGFONTA lf{};
    if (!font || GetObjectA(font, sizeof lf, &lf) != static_cast<int>(sizeof lf))
        return;
    state.font = font;
    CHARFORMAT2A cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET;
    // Cell heights (positive) and character heights (negative) are treated alike by magnitude.
    // With lfHeight -16 at 96 DPI this gives 16 * 1440 / 96 = 240 twips, or 12 points; the 64-bit
    // product cannot overflow.
    cf.yHeight = static_cast<LONG>(int64_t{lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight} * 1440 /
                                   state.measurer.DpiY());
    // A height of 0 asks for a default size, here 200 twips, or 10 points.
    if (cf.yHeight == 0)
        cf.yHeight = 200;
    cf.dwEffects = (lf.lfWeight >= FW_BOLD ? CFE_BOLD : 0) | (lf.lfItalic ? CFE_ITALIC : 0) |
                   (lf.lfUnderline ? CFE_UNDERLINE : 0) | (lf.lfStrikeOut ? CFE_STRIKEOUT : 0);
    cf.bCharSet = lf.lfCharSet;
    std::memcpy(cf.szFaceName, lf.lfFaceName, LF_FACESIZE);
    cf.szFaceName[LF_FACESIZE - 1] = 0;
    state.engine.HandleMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
}

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it, so callers
// must check.
WindowState* StateOf(HWND hwnd)
{
    return reinterpret_cast<WindowState*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

// The caret stands where the layout puts the insertion point, as high as its line, while the
// window has the focus and nothing is selected; otherwise the window has none.
void PlaceCaret(HWND hwnd, WindowState& state)
{
    // Called only at the end of Paint, so a moved insertion point shows once the window is
    // repainted.
    RichEditEngine& engine = state.engine;
    const CHARRANGE sel = engine.Selection();
    if (!engine.HasFocus() || sel.cpMin != sel.cpMax)
    {
        if (state.caretShown)
            DestroyCaret();
        state.caretShown = false;
        return;
    }
    const LineLayout& layout = engine.Layout();
    const LONG line = layout.LineFromChar(engine.Caret());
    // At least 1, since CreateCaret takes a height of 0 to mean the system's border height.
    const int height = std::max(1, layout.Line(line).height);
    const POINT at = engine.PointFromChar(engine.Caret());
    // A caret's size is fixed when it is created, so a line of another height needs a new one. A
    // new caret starts hidden and must be shown; with the height unchanged, moving it is enough.
    if (!state.caretShown || state.caretHeight != height)
    {
        CreateCaret(hwnd, nullptr, std::max(1, GetSystemMetrics(SM_CXBORDER)), height);
        SetCaretPos(at.x, at.y);
        ShowCaret(hwnd);
        state.caretShown = true;
        state.caretHeight = height;
        return;
    }
    SetCaretPos(at.x, at.y);
}

void Paint(HWND hwnd, WindowState& state)
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    RichEditEngine& engine = state.engine;
    const RECT rect = engine.FormatRect();

    RECT client{};
    GetClientRect(hwnd, &client);
    HBRUSH background = CreateSolidBrush(engine.Background().value_or(GetSysColor(COLOR_WINDOW)));
    FillRect(dc, &client, background);
    ::DeleteObject(background);

    // The lines in view, from the first visible one down to the bottom of the formatting
    // rectangle, and nothing outside it.
    SaveDC(dc);
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    LinePaint paint;
    paint.dc = dc;
    paint.origin = POINT{rect.left, rect.top};
    paint.first = engine.FirstVisibleLine();
    // The range runs to the document's last line; what lies below the rectangle is cut by the
    // clipping.
    paint.end = engine.Layout().LineCount();
    paint.clip = rect;
    // An empty range stands for no selection to highlight.
    paint.selection = engine.SelectionShown() ? engine.Selection() : CHARRANGE{0, 0};
    UseSystemColors(paint);
    paint.pictures = &state.pictures;
    PaintLines(engine.Document(), engine.Layout(), state.measurer, paint);
    // Undoes the clipping by returning to the state saved last.
    RestoreDC(dc, -1);
    PlaceCaret(hwnd, state);
    EndPaint(hwnd, &ps);
}

// The first switch handles the messages that create and destroy the state; everything in the
// second relies on the state being there.
LRESULT CALLBACK RichEditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowState* state = StateOf(hwnd);
    switch (message)
    {
    case WM_NCCREATE:
    {
        // Owned by the window from here on. It is stored before DefWindowProcA runs, so messages
        // sent during that call already find it.
        auto* created = new WindowState(hwnd);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        created->engine.SetDefaultHandler([hwnd](UINT m, WPARAM w, LPARAM l) {
            return DefWindowProcA(hwnd, m, w, l);
        });
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_NCDESTROY:
    {
        const LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
        // The slot is cleared before the delete, so a message arriving later gets default handling
        // instead of a freed state. The kept print layout is released while the engine still
        // exists, as it is looked up by that engine.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (state)
            ForgetPrintLayout(state->engine);
        delete state;
        return r;
    }
    default:
        break;
    }
    if (!state)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message)
    {
    case WM_CREATE:
    {
        // The engine gets a size before the initial text. These are the whole window's dimensions;
        // WM_SIZE supplies those of the client area.
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs)
            state->engine.HandleMessage(WM_SIZE, 0, MAKELPARAM(cs->cx, cs->cy));
        if (cs && cs->lpszName && *cs->lpszName)
            state->engine.HandleMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(cs->lpszName));
        return 0;
    }
    case WM_SIZE:
    {
        RECT client{};
        GetClientRect(hwnd, &client);
        return state->engine.HandleMessage(WM_SIZE, wParam,
                                           MAKELPARAM(client.right - client.left,
                                                      client.bottom - client.top));
    }
    case WM_PAINT:
        Paint(hwnd, *state);
        return 0;
    case EM_FORMATRANGE:
    case EM_DISPLAYBAND:
        return PrintMessage(state->engine, message, wParam, lParam);
    case WM_ERASEBKGND:
        // Nonzero reports the background as erased; Paint fills it, which avoids a flash between
        // erasing and drawing.
        return 1;
    case WM_SETFONT:
        SetFont(*state, reinterpret_cast<HFONT>(wParam));
        // The low word of lParam says whether to redraw at once.
        if (LOWORD(lParam))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_KILLFOCUS:
        // The caret is shared by the thread's windows, so it is given up with the focus. Clearing
        // the flag makes the next Paint with focus create it anew.
        if (state->caretShown)
            DestroyCaret();
        state->caretShown = false;
        return state->engine.HandleMessage(message, wParam, lParam);
    case WM_SETCURSOR:
        // The low word is the hit-test code; borders and scroll bars keep their default cursors.
        if (LOWORD(lParam) == HTCLIENT)
        {
            SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
            return TRUE;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    default:
        return state->engine.HandleMessage(message, wParam, lParam);
    }
}

// "MSFTEDIT.DLL" as a module of the platform: loading it registers the class.
const bool kModuleRegistered = [] {
    // Runs during static initialization and only records the module; the class itself is
    // registered when the inner function is called.
    platform::RegisterBuiltinModule(
        "MSFTEDIT.DLL", [] { return RegisterRichEditClass(); }, {}, {});
    return true;
}();
} // namespace

bool RegisterRichEditClass()
{
    WNDCLASSA existing{};
    // Registering an existing class name fails, so a repeated call is answered here with true.
    if (GetClassInfoA(nullptr, MSFTEDIT_CLASS, &existing))
        return true;
    WNDCLASSA wc{};
    // Without this style the window would receive no double-click messages.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = RichEditWndProc;
    wc.hCursor = nullptr; // the I-beam is set at WM_SETCURSOR
    wc.lpszClassName = MSFTEDIT_CLASS;
    return RegisterClassA(&wc) != 0;
}
} // namespace richedit
