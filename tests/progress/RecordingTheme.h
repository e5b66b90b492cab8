// A substitute "UxTheme.dll" that records every visual-styles call, for the tests of the theme
// helper and of the themed progress window. While one lives, the module's helper g_themeApi
// has it loaded.
#pragma once

#include "platform/user/uxtheme.h"
#include "platform/user/winuser.h"

#include <set>
#include <string>
#include <vector>

struct ThemeCall
{
    std::string function;    // the entry point's name
    HANDLE target = nullptr; // the theme handle, or the window for the window calls
    HDC hdc = nullptr;
    int part = 0;
    int state = 0;
    RECT rect{};
    bool clipRect = false; // DrawThemeBackground got a clip rectangle
    std::u16string text;   // OpenThemeData's class list, DrawThemeText's text
    int count = 0;         // DrawThemeText's length
    DWORD flags = 0;       // text flags; the dialog-texture flags
    DWORD flags2 = 0;
};

class RecordingTheme
{
public:
    // Registers the substitute (without the entry points named in `missing`) and reloads
    // g_themeApi so that it uses it. The destructor frees it again and leaves g_themeApi as the
    // module finds the platform: without the library.
    explicit RecordingTheme(std::set<std::string> missing = {});
    ~RecordingTheme();
    RecordingTheme(const RecordingTheme&) = delete;
    RecordingTheme& operator=(const RecordingTheme&) = delete;

    std::vector<ThemeCall>& Calls() { return m_calls; }
    // The calls of one entry point, in order.
    std::vector<ThemeCall> CallsOf(const std::string& function) const;
    // What the drawing calls answer (S_OK unless set).
    HRESULT m_hrDraw = S_OK;

    // The handles OpenThemeData gives for "BUTTON" and "PROGRESS" (null for other classes).
    static HTHEME ButtonTheme();
    static HTHEME BarTheme();

private:
    std::set<std::string> m_missing;
    std::vector<ThemeCall> m_calls;
    friend struct RecordingThemeEntries;
};
