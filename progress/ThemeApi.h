// CThemeApi: the five visual-styles calls the progress window draws with, reached through
// "UxTheme.dll" loaded at run time, with harmless answers where the library or an entry point
// is missing.
#pragma once

#include "platform/user/uxtheme.h"
#include "platform/user/winuser.h"
#include "platform/win/libloader.h"

class CThemeApi
{
public:
    // The library's entry points, in its own argument order.
    typedef HTHEME(WINAPI* PFNOPENTHEMEDATA)(HWND hwnd, LPCWSTR pszClassList);
    typedef HRESULT(WINAPI* PFNDRAWTHEMEBACKGROUND)(HTHEME hTheme, HDC hdc, int iPartId,
                                                    int iStateId, const RECT* pRect,
                                                    const RECT* pClipRect);
    typedef HRESULT(WINAPI* PFNDRAWTHEMETEXT)(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                              LPCWSTR pszText, int cchText, DWORD dwTextFlags,
                                              DWORD dwTextFlags2, const RECT* pRect);
    typedef HRESULT(WINAPI* PFNENABLETHEMEDIALOGTEXTURE)(HWND hwnd, DWORD dwFlags);
    typedef HRESULT(WINAPI* PFNDRAWTHEMEPARENTBACKGROUND)(HWND hwnd, HDC hdc, const RECT* prc);

    // Loads the library; the destructor frees it.
    CThemeApi();
    ~CThemeApi();
    CThemeApi(const CThemeApi&) = delete;
    CThemeApi& operator=(const CThemeApi&) = delete;

    // Loads "UxTheme.dll" unless it is loaded already; TRUE when the library is there.
    BOOL Load();
    // Frees the library if it was loaded and clears the handle.
    void Free();

    // Null when the theme cannot be opened (no library, no entry point, a null class list).
    HTHEME OpenThemeData(HWND hwnd, LPCSTR pszClassList);
    // E_FAIL without the library or the entry point.
    HRESULT DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                const RECT* pRect, const RECT* pClipRect);
    // TRUE when the library reported success. The text is drawn whole: nCount is not used,
    // the library gets the converted text's own length.
    BOOL DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, LPCSTR pszText,
                       int nCount, DWORD dwTextFlags, DWORD dwTextFlags2, const RECT* pRect);
    HRESULT EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags);
    HRESULT DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc);

    // The library's handle, null when loading failed.
    HMODULE m_hUxTheme = nullptr;

private:
    // The entry point by name, looked up at every call; null without the library.
    FARPROC Entry(LPCSTR pszName) const;
};

// The module's one helper, loaded with the module and freed when it is unloaded.
extern CThemeApi g_themeApi;
