// The built-in visual-styles library: theme handles for the "BUTTON" and "PROGRESS" classes and
// the drawing of their parts, with the documented signatures of the library's entry points.
//
// The look: a progress bar's frame (PP_BAR) is a light trough with a grey line around it and its
// chunk (PP_CHUNK) a solid green; a push button (BP_PUSHBUTTON) is a light face framed in grey,
// in blue when hot, pressed or the default button, its face darker while pressed. Check boxes and
// radio buttons are drawn as the classic frame controls. Text goes through DrawTextW with the
// flags given, in the class's text colour.
#include "platform/user/ThemeLibrary.h"

#include "platform/user/ControlDrawing.h"
#include "platform/user/uxtheme.h"
#include "platform/win/libloader.h"

#include <cstring>
#include <string>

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

HRESULT WINAPI DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                   const RECT* pRect, const RECT* pClipRect)
{
    const Theme* theme = FindTheme(hTheme);
    if (!theme)
        return E_HANDLE;
    if (!pRect || !hdc)
        return E_INVALIDARG;
    if (pRect->right <= pRect->left || pRect->bottom <= pRect->top)
        return S_OK; // an empty part, such as the chunk at 0 %
    ClipTo clip(hdc, pClipRect);
    RECT r = *pRect;
    if (theme->cls == ThemeClass::Progress)
    {
        switch (iPartId)
        {
        case PP_BAR:
        case PP_BARVERT:
            Framed(hdc, r, kTrough, kTroughLine);
            return S_OK;
        case PP_CHUNK:
        case PP_CHUNKVERT:
            platform::user::FillSolid(hdc, r, kChunk);
            return S_OK;
        default:
            return E_INVALIDARG;
        }
    }
    switch (iPartId)
    {
    case BP_PUSHBUTTON:
        PushButton(hdc, r, iStateId);
        return S_OK;
    case BP_CHECKBOX:
    case BP_RADIOBUTTON:
    {
        // States 1-4 unchecked, 5-8 checked (normal, hot, pressed, disabled each).
        UINT state = (iPartId == BP_RADIOBUTTON ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) |
                     (iStateId >= 5 ? DFCS_CHECKED : 0) |
                     ((iStateId - 1) % 4 == 2 ? DFCS_PUSHED : 0) |
                     ((iStateId - 1) % 4 == 3 ? DFCS_INACTIVE : 0);
        DrawFrameControl(hdc, &r, DFC_BUTTON, state);
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
}

HRESULT WINAPI DrawThemeText(HTHEME hTheme, HDC hdc, int, int iStateId, LPCWSTR pszText,
                             int cchText, DWORD dwTextFlags, DWORD, const RECT* pRect)
{
    const Theme* theme = FindTheme(hTheme);
    if (!theme)
        return E_HANDLE;
    if (!hdc || !pRect || !pszText)
        return E_INVALIDARG;
    RECT r = *pRect;
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    bool disabled = theme->cls == ThemeClass::Button && iStateId == PBS_DISABLED;
    COLORREF oldColor = SetTextColor(hdc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextW(hdc, pszText, cchText, &r, dwTextFlags & ~DT_CALCRECT);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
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
