// The recording "UxTheme.dll": five entry points with the library's signatures that write what
// they are given into the live recorder.
#include "tests/progress/RecordingTheme.h"

#include "progress/ThemeApi.h"

#include "platform/win/libloader.h"

namespace
{
// Stands in for the theme library so that tests can see which drawing calls were made and with
// what. Constructing a RecordingTheme registers a built-in module and reloads g_themeApi, which
// then gets its function pointers from Lookup. The entry points are plain functions without an
// object, so they reach the recorder through this pointer. It holds one recorder, so only one may
// live at a time, and no entry point may be called after its destruction.
RecordingTheme* g_recorder = nullptr;
const char kLibrary[] = "UxTheme.dll";
} // namespace

struct RecordingThemeEntries
{
    // Turns an entry point into the untyped pointer a module lookup returns. The receiver has to
    // cast it back to the exact signature before calling it.
    template <class T> static FARPROC Proc(T pfn)
    {
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(pfn));
    }

    // Shared end of the calls that return an HRESULT. The call is stored even when m_hrDraw is set
    // to a failure, so tests can see attempts that were refused.
    static HRESULT Record(ThemeCall call)
    {
        g_recorder->m_calls.push_back(std::move(call));
        return g_recorder->m_hrDraw;
    }

    // Returns a handle, so m_hrDraw has no effect here. The class name has to match exactly,
    // including case; other names are recorded too but get null.
    static HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR pszClassList)
    {
        ThemeCall call;
        call.function = "OpenThemeData";
        call.target = hwnd;
        call.text = pszClassList;
        g_recorder->m_calls.push_back(call);
        if (call.text == u"BUTTON")
            return RecordingTheme::ButtonTheme();
        if (call.text == u"PROGRESS")
            return RecordingTheme::BarTheme();
        return nullptr;
    }

    static HRESULT WINAPI DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                              const RECT* pRect, const RECT* pClipRect)
    {
        ThemeCall call;
        call.function = "DrawThemeBackground";
        call.target = hTheme;
        call.hdc = hdc;
        call.part = iPartId;
        call.state = iStateId;
        // A null rectangle is stored as all zeros and looks the same as an empty one at the
        // origin.
        call.rect = pRect ? *pRect : RECT{};
        call.clipRect = pClipRect != nullptr;
        return Record(call);
    }

    static HRESULT WINAPI DrawThemeText(HTHEME hTheme, HDC hdc, int iPartId, int iStateId,
                                        LPCWSTR pszText, int cchText, DWORD dwTextFlags,
                                        DWORD dwTextFlags2, const RECT* pRect)
    {
        ThemeCall call;
        call.function = "DrawThemeText";
        call.target = hTheme;
        call.hdc = hdc;
        call.part = iPartId;
        call.state = iStateId;
        // Exactly the characters the length names: a wrong length shows in the record.
        call.text = cchText >= 0 ? std::u16string(pszText, static_cast<size_t>(cchText))
                                 : std::u16string(pszText);
        call.count = cchText;
        call.flags = dwTextFlags;
        call.flags2 = dwTextFlags2;
        call.rect = pRect ? *pRect : RECT{};
        return Record(call);
    }

    static HRESULT WINAPI EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags)
    {
        ThemeCall call;
        call.function = "EnableThemeDialogTexture";
        call.target = hwnd;
        call.flags = dwFlags;
        return Record(call);
    }

    static HRESULT WINAPI DrawThemeParentBackground(HWND hwnd, HDC hdc, const RECT* prc)
    {
        ThemeCall call;
        call.function = "DrawThemeParentBackground";
        call.target = hwnd;
        call.hdc = hdc;
        call.rect = prc ? *prc : RECT{};
        return Record(call);
    }

    // Answers the module's symbol lookup. A name listed in m_missing gives null just as an unknown
    // name does, which lets a test imitate a library that lacks that entry point.
    static FARPROC Lookup(const char* name)
    {
        if (g_recorder == nullptr || g_recorder->m_missing.count(name))
            return nullptr;
        // Assigning to the helper's pointer types checks that the signatures match.
        CThemeApi::PFNOPENTHEMEDATA open = &OpenThemeData;
        CThemeApi::PFNDRAWTHEMEBACKGROUND background = &DrawThemeBackground;
        CThemeApi::PFNDRAWTHEMETEXT text = &DrawThemeText;
        CThemeApi::PFNENABLETHEMEDIALOGTEXTURE texture = &EnableThemeDialogTexture;
        CThemeApi::PFNDRAWTHEMEPARENTBACKGROUND parent = &DrawThemeParentBackground;
        std::string n = name;
        if (n == "OpenThemeData")
            return Proc(open);
        if (n == "DrawThemeBackground")
            return Proc(background);
        if (n == "DrawThemeText")
            return Proc(text);
        if (n == "EnableThemeDialogTexture")
            return Proc(texture);
        if (n == "DrawThemeParentBackground")
            return Proc(parent);
        return nullptr;
    }
};

// The order matters: the recorder and the module have to be in place before Load looks up the
// entry points, and Free first drops whatever g_themeApi held.
RecordingTheme::RecordingTheme(std::set<std::string> missing) : m_missing(std::move(missing))
{
    g_recorder = this;
    platform::RegisterBuiltinModule(kLibrary, nullptr, nullptr, &RecordingThemeEntries::Lookup);
    g_themeApi.Free();
    g_themeApi.Load();
}

// Undoes the constructor: g_themeApi lets go of the module before it is unregistered, then loads
// again without it. The pointer is cleared last, when g_themeApi no longer uses these functions.
RecordingTheme::~RecordingTheme()
{
    g_themeApi.Free();
    platform::UnregisterBuiltinModule(kLibrary);
    g_themeApi.Load();
    g_recorder = nullptr;
}

std::vector<ThemeCall> RecordingTheme::CallsOf(const std::string& function) const
{
    std::vector<ThemeCall> calls;
    for (const ThemeCall& call : m_calls)
        if (call.function == function)
            calls.push_back(call);
    return calls;
}

// The two theme handles are distinct non-null values that point to nothing. They serve only to be
// compared, so a recorded target tells which theme was drawn with.
HTHEME RecordingTheme::ButtonTheme()
{
    return reinterpret_cast<HTHEME>(static_cast<uintptr_t>(0x7E01));
}

HTHEME RecordingTheme::BarTheme()
{
    return reinterpret_cast<HTHEME>(static_cast<uintptr_t>(0x7E02));
}
