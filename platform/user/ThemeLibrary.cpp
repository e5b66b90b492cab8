// The built-in visual-styles library: theme handles for the "BUTTON" and "PROGRESS" classes and
// the drawing of their parts, with the documented signatures of the library's entry points.
//
// The look: a progress bar's frame (PP_BAR) is a light trough with a grey line around it and its
// chunk (PP_CHUNK) a solid green; a push button (BP_PUSHBUTTON) is a light face framed in grey,
// in blue when hot, pressed or the default button, its face darker while pressed. Check boxes and
// radio buttons are drawn as the classic frame controls. Text goes through DrawTextW with the
// flags given, in the class's text colour.
//
// Parts drawn into a window's client area stay on its screen as they would on a desktop that
// keeps what was drawn: the library remembers the last part drawn at each place of a window
// (by part and top-left corner), and after the window paints itself again (WM_PAINT, as a
// snapshot makes every window do) it draws the parts that painting did not draw again. A part
// the parent's background covers (DrawThemeParentBackground) is forgotten.
#include "platform/user/ThemeLibrary.h"

#include "platform/user/ControlDrawing.h"
#include "platform/user/uxtheme.h"
#include "platform/win/libloader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
const char kLibrary[] = "UxTheme.dll";

enum class ThemeClass
{
    Button,
    Progress,
};

struct Theme
{
    ThemeClass cls;
};

Theme g_button{ThemeClass::Button};
Theme g_progress{ThemeClass::Progress};

const Theme* FindTheme(HTHEME h)
{
    if (h == reinterpret_cast<HTHEME>(&g_button))
        return &g_button;
    if (h == reinterpret_cast<HTHEME>(&g_progress))
        return &g_progress;
    return nullptr;
}

// A class name of the list, compared without regard to case.
bool SameName(std::u16string_view a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char16_t c = a[i];
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != static_cast<char16_t>(b[i]))
            return false;
    }
    return true;
}

// Clips the DC to a rectangle for the rest of a drawing call, then restores it.
class ClipTo
{
public:
    ClipTo(HDC dc, const RECT* clip) : m_dc(dc)
    {
        m_saved = SaveDC(dc);
        if (clip)
            IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    }
    ~ClipTo()
    {
        if (m_saved)
            RestoreDC(m_dc, m_saved);
    }
    ClipTo(const ClipTo&) = delete;
    ClipTo& operator=(const ClipTo&) = delete;

private:
    HDC m_dc;
    int m_saved = 0;
};

const COLORREF kTrough = RGB(230, 230, 230);
const COLORREF kTroughLine = RGB(188, 188, 188);
const COLORREF kChunk = RGB(6, 176, 37);
const COLORREF kFace = RGB(225, 225, 225);
const COLORREF kFaceHot = RGB(229, 241, 251);
const COLORREF kFacePressed = RGB(204, 228, 247);
const COLORREF kFaceDisabled = RGB(244, 244, 244);
const COLORREF kLine = RGB(173, 173, 173);
const COLORREF kLineBlue = RGB(0, 120, 215);
const COLORREF kLineDisabled = RGB(191, 191, 191);

void Framed(HDC dc, const RECT& r, COLORREF face, COLORREF line)
{
    platform::user::FillSolid(dc, r, face);
    HBRUSH brush = CreateSolidBrush(line);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

void PushButton(HDC dc, const RECT& r, int state)
{
    switch (state)
    {
    case PBS_HOT:
        Framed(dc, r, kFaceHot, kLineBlue);
        break;
    case PBS_PRESSED:
        Framed(dc, r, kFacePressed, kLineBlue);
        break;
    case PBS_DISABLED:
        Framed(dc, r, kFaceDisabled, kLineDisabled);
        break;
    case PBS_DEFAULTED:
    {
        // The default button: a blue line with a second one just inside it.
        Framed(dc, r, kFace, kLineBlue);
        RECT inner = r;
        InflateRect(&inner, -1, -1);
        HBRUSH brush = CreateSolidBrush(kLineBlue);
        FrameRect(dc, &inner, brush);
        DeleteObject(brush);
        break;
    }
    default:
        Framed(dc, r, kFace, kLine);
        break;
    }
}

// One part drawn into a window, as it is drawn again.
struct Retained
{
    bool text = false;
    HTHEME theme = nullptr;
    int part = 0;
    int state = 0;
    RECT rect{};
    std::u16string chars;
    DWORD flags = 0;
    LOGFONTA font{};
    unsigned paint = 0; // the painting it was drawn in (0: outside painting)
};

struct WindowParts
{
    WNDPROC previous = nullptr;
    std::vector<Retained> parts;
    unsigned painting = 0; // the painting under way, 0 outside WM_PAINT
};

std::map<HWND, WindowParts>& Windows()
{
    static std::map<HWND, WindowParts> windows;
    return windows;
}

unsigned g_paintSerial = 0;

void DrawBackground(HDC dc, const Theme& theme, int part, int state, const RECT& r);
void DrawText(HDC dc, const Theme& theme, int state, std::u16string_view text, DWORD flags, RECT r);

LRESULT CALLBACK RetainingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto found = Windows().find(hwnd);
    if (found == Windows().end())
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    WNDPROC previous = found->second.previous;
    if (msg == WM_NCDESTROY)
    {
        Windows().erase(found);
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
    }
    if (msg != WM_PAINT)
        return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
    unsigned serial = ++g_paintSerial;
    found->second.painting = serial;
    LRESULT result = CallWindowProcA(previous, hwnd, msg, wParam, lParam);
    found = Windows().find(hwnd);
    if (found == Windows().end())
        return result;
    found->second.painting = 0;
    std::vector<Retained> parts = found->second.parts;
    HDC dc = GetDC(hwnd);
    for (const Retained& r : parts)
    {
        const Theme* theme = FindTheme(r.theme);
        if (!theme || r.paint == serial)
            continue;
        if (!r.text)
        {
            DrawBackground(dc, *theme, r.part, r.state, r.rect);
            continue;
        }
        HFONT font = CreateFontIndirectA(&r.font);
        HGDIOBJ old = SelectObject(dc, font);
        DrawText(dc, *theme, r.state, r.chars, r.flags, r.rect);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ReleaseDC(hwnd, dc);
    return result;
}

// Remembers a part drawn into a window's client area, in place of the one drawn at the same
// place before.
void Retain(HDC dc, Retained part)
{
    HWND hwnd = WindowFromDC(dc);
    if (!hwnd || !IsWindow(hwnd))
        return;
    auto found = Windows().find(hwnd);
    if (found == Windows().end())
    {
        WindowParts w;
        w.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
        found = Windows().emplace(hwnd, std::move(w)).first;
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RetainingProc));
    }
    part.paint = found->second.painting;
    // The newest drawing goes last, so that parts are drawn again in the order they were drawn.
    auto& parts = found->second.parts;
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [&part](const Retained& r) {
                                   return r.text == part.text && r.part == part.part &&
                                          r.rect.left == part.rect.left &&
                                          r.rect.top == part.rect.top;
                               }),
                parts.end());
    parts.push_back(std::move(part));
}

// Forgets the parts of a window that a rectangle of its client area covers.
void Forget(HWND hwnd, const RECT& covered)
{
    auto found = Windows().find(hwnd);
    if (found == Windows().end())
        return;
    auto& parts = found->second.parts;
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [&covered](const Retained& r) {
                                   RECT common;
                                   return IntersectRect(&common, &r.rect, &covered) != FALSE;
                               }),
                parts.end());
}

HTHEME WINAPI OpenThemeData(HWND, LPCWSTR pszClassList)
{
    if (!pszClassList)
        return nullptr;
    // A list of class names separated by semicolons: the first one known.
    std::u16string_view list(pszClassList);
    size_t start = 0;
    while (start <= list.size())
    {
        size_t end = list.find(u';', start);
        if (end == std::u16string_view::npos)
            end = list.size();
        std::u16string_view name = list.substr(start, end - start);
        if (SameName(name, "BUTTON"))
            return reinterpret_cast<HTHEME>(&g_button);
        if (SameName(name, "PROGRESS"))
            return reinterpret_cast<HTHEME>(&g_progress);
        start = end + 1;
    }
    return nullptr;
}

HRESULT WINAPI CloseThemeData(HTHEME hTheme)
{
    return FindTheme(hTheme) ? S_OK : E_HANDLE;
}

void DrawBackground(HDC hdc, const Theme& theme, int iPartId, int iStateId, const RECT& r)
{
    if (theme.cls == ThemeClass::Progress)
    {
        if (iPartId == PP_BAR || iPartId == PP_BARVERT)
            Framed(hdc, r, kTrough, kTroughLine);
        else
            platform::user::FillSolid(hdc, r, kChunk);
        return;
    }
    if (iPartId == BP_PUSHBUTTON)
    {
        PushButton(hdc, r, iStateId);
        return;
    }
    // States 1-4 unchecked, 5-8 checked (normal, hot, pressed, disabled each).
    UINT state = (iPartId == BP_RADIOBUTTON ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) |
                 (iStateId >= 5 ? DFCS_CHECKED : 0) | ((iStateId - 1) % 4 == 2 ? DFCS_PUSHED : 0) |
                 ((iStateId - 1) % 4 == 3 ? DFCS_INACTIVE : 0);
    RECT box = r;
    DrawFrameControl(hdc, &box, DFC_BUTTON, state);
}

bool KnownPart(const Theme& theme, int part)
{
    if (theme.cls == ThemeClass::Progress)
        return part == PP_BAR || part == PP_BARVERT || part == PP_CHUNK || part == PP_CHUNKVERT;
    return part == BP_PUSHBUTTON || part == BP_CHECKBOX || part == BP_RADIOBUTTON;
}

HRESULT WINAPI DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                   const RECT* pRect, const RECT* pClipRect)
{
    const Theme* theme = FindTheme(hTheme);
    if (!theme)
        return E_HANDLE;
    if (!pRect || !hdc || !KnownPart(*theme, iPartId))
        return E_INVALIDARG;
    Retained kept;
    kept.theme = hTheme;
    kept.part = iPartId;
    kept.state = iStateId;
    kept.rect = *pRect;
    if (!pClipRect)
        Retain(hdc, kept);
    if (pRect->right <= pRect->left || pRect->bottom <= pRect->top)
        return S_OK; // an empty part, such as the chunk at 0 %
    ClipTo clip(hdc, pClipRect);
    DrawBackground(hdc, *theme, iPartId, iStateId, *pRect);
    return S_OK;
}

void DrawText(HDC hdc, const Theme& theme, int iStateId, std::u16string_view text, DWORD flags,
              RECT r)
{
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    bool disabled = theme.cls == ThemeClass::Button && iStateId == PBS_DISABLED;
    COLORREF oldColor = SetTextColor(hdc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextW(hdc, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()), &r,
              flags & ~DT_CALCRECT);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
}

HRESULT WINAPI DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCWSTR pszText,
                             int cchText, DWORD dwTextFlags, DWORD, const RECT* pRect)
{
    const Theme* theme = FindTheme(hTheme);
    if (!theme)
        return E_HANDLE;
    if (!hdc || !pRect || !pszText)
        return E_INVALIDARG;
    std::u16string_view text = cchText < 0 ? std::u16string_view(pszText)
                                           : std::u16string_view(pszText, static_cast<size_t>(cchText));
    Retained kept;
    kept.text = true;
    kept.theme = hTheme;
    kept.part = iPartId;
    kept.state = iStateId;
    kept.rect = *pRect;
    kept.chars = std::u16string(text);
    kept.flags = dwTextFlags;
    GetObjectA(GetCurrentObject(hdc, OBJ_FONT), sizeof(kept.font), &kept.font);
    Retain(hdc, kept);
    DrawText(hdc, *theme, iStateId, text, dwTextFlags, *pRect);
    return S_OK;
}

HRESULT WINAPI EnableThemeDialogTexture(HWND hwnd, DWORD)
{
    // The dialog texture is the face colour the window already erases with.
    return IsWindow(hwnd) ? S_OK : E_HANDLE;
}

// The parent paints its background into the rectangle (in the child's coordinates of the DC
// given): the DC's origin is moved to the parent's client origin for its WM_ERASEBKGND.
HRESULT WINAPI DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc)
{
    HWND parent = GetParent(hwnd);
    if (!parent || !hdc)
        return E_INVALIDARG;
    POINT offset{0, 0};
    MapWindowPoints(hwnd, parent, &offset, 1);
    int saved = SaveDC(hdc);
    OffsetViewportOrgEx(hdc, -offset.x, -offset.y, nullptr);
    if (prc)
        IntersectClipRect(hdc, prc->left + offset.x, prc->top + offset.y, prc->right + offset.x,
                          prc->bottom + offset.y);
    SendMessageA(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    RestoreDC(hdc, saved);
    if (prc)
        Forget(WindowFromDC(hdc), *prc);
    return S_OK;
}

template <class T> FARPROC Proc(T pfn)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(pfn));
}

FARPROC Lookup(const char* name)
{
    std::string n = name ? name : "";
    if (n == "OpenThemeData")
        return Proc(&OpenThemeData);
    if (n == "CloseThemeData")
        return Proc(&CloseThemeData);
    if (n == "DrawThemeBackground")
        return Proc(&DrawThemeBackground);
    if (n == "DrawThemeText")
        return Proc(&DrawThemeText);
    if (n == "EnableThemeDialogTexture")
        return Proc(&EnableThemeDialogTexture);
    if (n == "DrawThemeParentBackground")
        return Proc(&DrawThemeParentBackground);
    return nullptr;
}
} // namespace

namespace platform
{
void RegisterThemeLibrary()
{
    RegisterBuiltinModule(kLibrary, nullptr, nullptr, &Lookup);
}

void UnregisterThemeLibrary()
{
    UnregisterBuiltinModule(kLibrary);
}
} // namespace platform
