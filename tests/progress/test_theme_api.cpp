// The visual-styles helper: the fall-backs without the library (as on this platform) or
// without an entry point, and the calls as a recording library receives them.
#include "tests/progress/RecordingTheme.h"

#include "progress/ThemeApi.h"

#include "platform/win/TestSupport.h"
#include "platform/win/libloader.h"

#include <gtest/gtest.h>

namespace
{
// The three handles are made-up values. The helper just passes them along and the recorder stores
// them for comparison. The four edges of rect differ, so a mix-up between them would show.
class ThemeApi : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
    HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242));
    HDC hdc = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x4343));
    HTHEME theme = reinterpret_cast<HTHEME>(static_cast<uintptr_t>(0x4444));
    RECT rect{1, 2, 30, 40};
};

// Each fall-back is a value the caller can test in the usual way: a null theme, E_FAIL for the
// calls that return an HRESULT, and false for the text.
TEST_F(ThemeApi, WithoutTheLibraryEveryCallFallsBack)
{
    EXPECT_EQ(g_themeApi.m_hUxTheme, nullptr) << "the module starts without UxTheme.dll here";
    // The constructor tries to load the library itself. Failing to find it leaves a null handle
    // and an object whose methods can still be called.
    CThemeApi api;
    EXPECT_EQ(api.m_hUxTheme, nullptr);
    EXPECT_EQ(api.OpenThemeData(hwnd, "BUTTON"), nullptr);
    EXPECT_EQ(api.DrawThemeBackground(theme, hdc, PP_BAR, 0, &rect, nullptr), E_FAIL);
    EXPECT_FALSE(api.DrawThemeText(theme, hdc, PP_CHUNK, 0, "0%", -1, DT_CENTER, 0, &rect));
    EXPECT_EQ(api.EnableThemeDialogTexture(hwnd, ETDT_ENABLETAB), E_FAIL);
    EXPECT_EQ(api.DrawThemeParentBackground(hwnd, hdc, &rect), E_FAIL);
}

TEST_F(ThemeApi, CallsReachTheLibraryWithTheirArgumentsAndWideStrings)
{
    // Has to exist before api is constructed, because the constructor looks for the library and
    // its entry points at that moment.
    RecordingTheme library;
    CThemeApi api;
    ASSERT_NE(api.m_hUxTheme, nullptr);
    EXPECT_EQ(api.OpenThemeData(hwnd, "BUTTON"), RecordingTheme::ButtonTheme());
    RECT clip{0, 0, 5, 5};
    EXPECT_EQ(api.DrawThemeBackground(theme, hdc, BP_PUSHBUTTON, PBS_PRESSED, &rect, &clip), S_OK);
    EXPECT_EQ(api.EnableThemeDialogTexture(hwnd, ETDT_ENABLETAB), S_OK);
    EXPECT_EQ(api.DrawThemeParentBackground(hwnd, hdc, &rect), S_OK);

    const std::vector<ThemeCall>& calls = library.Calls();
    // Guards the indexing below and shows that each method made exactly one call.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].function, "OpenThemeData");
    EXPECT_EQ(calls[0].target, hwnd);
    EXPECT_EQ(calls[0].text, u"BUTTON");
    EXPECT_EQ(calls[1].function, "DrawThemeBackground");
    EXPECT_EQ(calls[1].target, theme);
    EXPECT_EQ(calls[1].hdc, hdc);
    EXPECT_EQ(calls[1].part, BP_PUSHBUTTON);
    EXPECT_EQ(calls[1].state, PBS_PRESSED);
    EXPECT_TRUE(EqualRect(&calls[1].rect, &rect));
    EXPECT_TRUE(calls[1].clipRect);
    EXPECT_EQ(calls[2].function, "EnableThemeDialogTexture");
    EXPECT_EQ(calls[2].target, hwnd);
    // ETDT_ENABLETAB is the combination of two flags, 2 and 4, so the plain number checks that
    // both bits arrive.
    EXPECT_EQ(calls[2].flags, 6u);
    EXPECT_EQ(calls[3].function, "DrawThemeParentBackground");
    EXPECT_EQ(calls[3].target, hwnd);
    EXPECT_TRUE(EqualRect(&calls[3].rect, &rect));
}

// The helper converts the text from code page 949 and passes the length of the result. The length
// argument is ignored: " Cancel " with 3 is still drawn whole, and 0 does not suppress "0%".
TEST_F(ThemeApi, TextIsConvertedAndDrawnWholeWhateverTheLengthArgument)
{
    RecordingTheme library;
    CThemeApi api;
    struct Case
    {
        const char* text;
        int length; // what the caller passes; not used
        std::u16string wide;
    };
    const Case cases[] = {
        {"0%", 0, u"0%"},
        {" Cancel ", 3, u" Cancel "},
        {"40%", -1, u"40%"},
        {"\xC3\xEB\xBC\xD2", 4, u"\uCDE8\uC18C"}, // "취소" in code page 949: two characters
        {"", 0, u""},
    };
    for (const Case& c : cases)
    {
        library.Calls().clear();
        EXPECT_TRUE(api.DrawThemeText(theme, hdc, PP_CHUNK, 0, c.text, c.length,
                                      DT_CENTER | DT_VCENTER | DT_SINGLELINE, 7, &rect))
            << c.text;
        ASSERT_EQ(library.Calls().size(), 1u);
        const ThemeCall& call = library.Calls()[0];
        EXPECT_EQ(call.text, c.wide) << c.text;
        // Counted in UTF-16 units, not bytes: the four-byte text gives 2, and the empty text gives
        // 0 but is still passed on.
        EXPECT_EQ(call.count, static_cast<int>(c.wide.size())) << "the length excludes the NUL";
        EXPECT_EQ(call.part, PP_CHUNK);
        EXPECT_EQ(call.flags, static_cast<DWORD>(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
        EXPECT_EQ(call.flags2, 7u);
        EXPECT_TRUE(EqualRect(&call.rect, &rect));
    }
    // From here on the recorder answers a draw call with an error, which the helper must turn into
    // false.
    library.m_hrDraw = E_FAIL;
    EXPECT_FALSE(api.DrawThemeText(theme, hdc, PP_CHUNK, 0, "0%", -1, 0, 0, &rect))
        << "the library's failure is reported as false";
}

TEST_F(ThemeApi, AMissingEntryPointFallsBackAlone)
{
    // The names listed are the entry points this library lacks. Loading must still succeed,
    // because each function is looked up and checked separately.
    RecordingTheme library({"DrawThemeText", "OpenThemeData"});
    CThemeApi api;
    ASSERT_NE(api.m_hUxTheme, nullptr);
    EXPECT_EQ(api.OpenThemeData(hwnd, "PROGRESS"), nullptr);
    EXPECT_FALSE(api.DrawThemeText(theme, hdc, PP_CHUNK, 0, "0%", -1, 0, 0, &rect));
    EXPECT_EQ(api.DrawThemeBackground(theme, hdc, PP_BAR, 0, &rect, nullptr), S_OK);
    // The two missing functions left no record, so the single entry is the background call that
    // had an entry point.
    ASSERT_EQ(library.Calls().size(), 1u);
    EXPECT_EQ(library.Calls()[0].function, "DrawThemeBackground");
}

// A null string is refused before the conversion, with the same results as a missing library. An
// empty string is different and does reach the library.
TEST_F(ThemeApi, NullStringsAreNotPassedOn)
{
    RecordingTheme library;
    CThemeApi api;
    EXPECT_EQ(api.OpenThemeData(hwnd, nullptr), nullptr);
    EXPECT_FALSE(api.DrawThemeText(theme, hdc, 0, 0, nullptr, 0, 0, 0, &rect));
    EXPECT_TRUE(library.Calls().empty());
}

TEST_F(ThemeApi, FreeingReleasesTheLibraryAndClearsTheHandle)
{
    RecordingTheme library;
    {
        // The block limits the life of api. It is loaded again at its end, so its destructor has a
        // reference to give back before the module is looked up.
        CThemeApi api;
        ASSERT_NE(api.m_hUxTheme, nullptr);
        // After Free the entry points must be unusable too. The call below would otherwise jump
        // into a library that may be gone.
        api.Free();
        EXPECT_EQ(api.m_hUxTheme, nullptr);
        EXPECT_EQ(api.DrawThemeParentBackground(hwnd, hdc, &rect), E_FAIL);
        EXPECT_TRUE(api.Load());
    }
    // Only the module's helper still holds it; once that lets go the library is unloaded.
    EXPECT_NE(GetModuleHandleA("UxTheme.dll"), nullptr);
    // GetModuleHandleA adds no reference, so the checks around this line do not keep the library
    // loaded themselves.
    g_themeApi.Free();
    EXPECT_EQ(GetModuleHandleA("UxTheme.dll"), nullptr);
}
} // namespace
