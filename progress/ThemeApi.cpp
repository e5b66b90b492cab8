// The visual-styles helper: the library loaded by name, each entry point looked up when it is
// called, code-page strings converted to UTF-16 for the library.
#include "progress/ThemeApi.h"

#include "platform/win/codepage.h"

#include <new>

namespace
{
// A code-page string as UTF-16 in a buffer of its own, two characters larger than the
// conversion asks for; empty (Get() null) when the allocation failed.
class WideText
{
public:
    explicit WideText(LPCSTR pszText)
    {
        int nLength = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, pszText, -1, nullptr, 0);
        if (nLength < 0)
            nLength = 0;
        m_pszText = new (std::nothrow) WCHAR[static_cast<size_t>(nLength) + 2]();
        if (m_pszText != nullptr)
            MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, pszText, -1, m_pszText, nLength + 2);
    }
    ~WideText() { delete[] m_pszText; }
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;

    LPCWSTR Get() const { return m_pszText; }
    // Code units up to the terminating NUL.
    int Length() const
    {
        int n = 0;
        while (m_pszText[n] != 0)
            ++n;
        return n;
    }

private:
    WCHAR* m_pszText = nullptr;
};
// An entry point as the function type it has; through void (*)() as for any looked-up symbol.
template <class T> T EntryAs(FARPROC pfn)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(pfn));
}
} // namespace

CThemeApi g_themeApi;

CThemeApi::CThemeApi()
{
    Load();
}

CThemeApi::~CThemeApi()
{
    Free();
}

BOOL CThemeApi::Load()
{
    if (m_hUxTheme == nullptr)
        m_hUxTheme = LoadLibraryA("UxTheme.dll");
    return m_hUxTheme != nullptr ? TRUE : FALSE;
}

void CThemeApi::Free()
{
    if (m_hUxTheme != nullptr)
        FreeLibrary(m_hUxTheme);
    m_hUxTheme = nullptr;
}

FARPROC CThemeApi::Entry(LPCSTR pszName) const
{
    if (m_hUxTheme == nullptr)
        return nullptr;
    return GetProcAddress(m_hUxTheme, pszName);
}

HTHEME CThemeApi::OpenThemeData(HWND hwnd, LPCSTR pszClassList)
{
    auto pfn = EntryAs<PFNOPENTHEMEDATA>(Entry("OpenThemeData"));
    if (pfn == nullptr || pszClassList == nullptr)
        return nullptr;
    WideText classList(pszClassList);
    if (classList.Get() == nullptr)
        return nullptr;
    return pfn(hwnd, classList.Get());
}

HRESULT CThemeApi::DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                       const RECT* pRect, const RECT* pClipRect)
{
    auto pfn = EntryAs<PFNDRAWTHEMEBACKGROUND>(Entry("DrawThemeBackground"));
    if (pfn == nullptr)
        return E_FAIL;
    return pfn(hTheme, hdc, iPartId, iStateId, pRect, pClipRect);
}

BOOL CThemeApi::DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCSTR pszText,
                              int, DWORD dwTextFlags, DWORD dwTextFlags2, const RECT* pRect)
{
    auto pfn = EntryAs<PFNDRAWTHEMETEXT>(Entry("DrawThemeText"));
    if (pfn == nullptr || pszText == nullptr)
        return FALSE;
    WideText text(pszText);
    if (text.Get() == nullptr)
        return TRUE; // nothing could be converted, so nothing is drawn; not a failure
    HRESULT hr = pfn(hTheme, hdc, iPartId, iStateId, text.Get(), text.Length(), dwTextFlags,
                     dwTextFlags2, pRect);
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

HRESULT CThemeApi::EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags)
{
    auto pfn = EntryAs<PFNENABLETHEMEDIALOGTEXTURE>(Entry("EnableThemeDialogTexture"));
    if (pfn == nullptr)
        return E_FAIL;
    return pfn(hwnd, dwFlags);
}

HRESULT CThemeApi::DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc)
{
    auto pfn = EntryAs<PFNDRAWTHEMEPARENTBACKGROUND>(Entry("DrawThemeParentBackground"));
    if (pfn == nullptr)
        return E_FAIL;
    return pfn(hwnd, hdc, prc);
}
