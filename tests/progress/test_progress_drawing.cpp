// The progress window as a person sees it, read back as pixels of the raster device: classic
// (the standard bar and button) and themed (drawn through the platform's visual-styles library),
// each with its Korean message, its bar and its Cancel button.
#include "tests/support/RasterScreen.h"

#include "progress/ProgressWnd.h"
#include "progress/ThemeApi.h"

#include "platform/mfc/CWinApp.h"
#include "platform/user/ThemeLibrary.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <gtest/gtest.h>

namespace
{
struct Probe : CProgressWnd
{
    using CProgressWnd::m_rcBar;
    using CProgressWnd::m_rcButtonHot;
};

const COLORREF kUndrawn = RGB(255, 0, 255);
const COLORREF kThemeChunk = RGB(6, 176, 37);
const COLORREF kThemeDefaultLine = RGB(0, 120, 215);

enum class Mode
{
    Classic,
    Themed,
};

class ProgressDrawing : public rastertest::RasterScreen, public ::testing::WithParamInterface<Mode>
{
protected:
    void SetUp() override
    {
        RasterScreen::SetUp();
        raster->Clear(kUndrawn);
        if (GetParam() == Mode::Themed)
        {
            platform::RegisterThemeLibrary();
            g_themeApi.Free();
            g_themeApi.Load();
            ASSERT_NE(g_themeApi.m_hUxTheme, nullptr);
        }
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400,
                                   nullptr, nullptr));
    }
    void TearDown() override
    {
        if (GetParam() == Mode::Themed)
        {
            g_themeApi.Free();
            platform::UnregisterThemeLibrary();
            g_themeApi.Load();
        }
        app.m_pMainWnd = nullptr;
        RasterScreen::TearDown();
    }
    RECT OnScreen(HWND hwnd, const CRect& r) const
    {
        RECT s = r;
        MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&s), 2);
        return s;
    }

    platform::ScopedTestRoot root;
    CWinApp app{"QuillaretTest"};
    CWnd owner;
};

TEST_P(ProgressDrawing, TheMessageTheBarAndTheCancelButtonAreDrawn)
{
    bool themed = GetParam() == Mode::Themed;
    Probe w;
    std::string title = platform::ConvertCodePage("인쇄", CP_UTF8, 949);
    ASSERT_TRUE(w.Create(&owner, title.c_str(), FALSE));
    HWND hwnd = w.GetSafeHwnd();
    if (themed)
        w.UseThemedDrawing();
    w.SetRange(0, 100, 1);
    std::string message = platform::ConvertCodePage(
        "문서를 출력하고 있습니다.\n\n취소를 원하시면 취소버튼을 눌러주세요", CP_UTF8, 949);
    w.SetText("%s", message.c_str());
    w.SetPos(50);

    // The themed bar's columns that hold the chunk's colour (the percentage is drawn over it).
    RECT themedBar = OnScreen(hwnd, w.m_rcBar);
    auto chunkColumns = [&] {
        int columns = 0;
        for (int x = themedBar.left; x < themedBar.right; ++x)
            columns += Count(RECT{x, themedBar.top, x + 1, themedBar.bottom}, kThemeChunk) > 0;
        return columns;
    };
    int barWidth = themedBar.right - themedBar.left;
    if (themed)
    {
        // The bar is drawn by SetPos itself: half of it in the chunk colour.
        EXPECT_NEAR(chunkColumns(), barWidth / 2, 1);
        EXPECT_GT(CountNear(themedBar, RGB(0, 0, 0), 200), 10) << "the percentage";
    }
    else
    {
        // The standard bar at 50 %, in the highlight colour.
        RECT bar = ClientOnScreen(GetDlgItem(hwnd, 12));
        int row = (bar.top + bar.bottom) / 2;
        RECT middle{bar.left + 2, row, bar.right - 2, row + 1};
        Repaint(hwnd);
        EXPECT_NEAR(Count(middle, GetSysColor(COLOR_HIGHLIGHT)), (middle.right - middle.left) / 2,
                    (middle.right - middle.left) / 8);
    }

    // A snapshot paints everything again: the message and the button stay.
    raster->Clear(kUndrawn);
    Repaint(hwnd);
    RECT window = WindowOnScreen(hwnd);
    EXPECT_EQ(Count(window, kUndrawn), 0) << "every pixel of the window drawn";
    RECT text = ClientOnScreen(GetDlgItem(hwnd, 11));
    EXPECT_GT(CountNear(text, GetSysColor(COLOR_WINDOWTEXT), 200), 300)
        << "the two lines of Korean glyphs";
    // The lines are apart: the empty second line has no ink.
    TEXTMETRICA tm{};
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(GetDlgItem(hwnd, 11), WM_GETFONT, 0, 0)));
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    RECT second{text.left, text.top + tm.tmHeight + 2, text.right, text.top + 2 * tm.tmHeight - 2};
    EXPECT_EQ(CountNear(second, GetSysColor(COLOR_WINDOWTEXT), 200), 0);

    if (themed)
    {
        // The screen keeps what SetPos drew: the bar is there after the window painted again,
        // at its newest position.
        EXPECT_NEAR(chunkColumns(), barWidth / 2, 1);
        w.SetPos(80);
        raster->Clear(kUndrawn);
        Repaint(hwnd);
        EXPECT_NEAR(chunkColumns(), barWidth * 8 / 10, 1);
        EXPECT_EQ(Count(window, kUndrawn), 0);
        RECT button = OnScreen(hwnd, w.m_rcButtonHot);
        EXPECT_EQ(At(button.left, (button.top + button.bottom) / 2), kThemeDefaultLine)
            << "the drawn button, defaulted";
        EXPECT_GT(CountNear(button, GetSysColor(COLOR_BTNTEXT), 200), 15) << "its label";
    }
    else
    {
        RECT button = ClientOnScreen(GetDlgItem(hwnd, 10));
        EXPECT_EQ(At(button.left, (button.top + button.bottom) / 2), GetSysColor(COLOR_3DLIGHT));
        EXPECT_GT(Count(button, GetSysColor(COLOR_3DFACE)), Area(button) / 2);
        EXPECT_GT(CountNear(button, GetSysColor(COLOR_BTNTEXT), 200), 15) << "its label";
        // The caption carries the percentage.
        RECT caption{window.left + 4, window.top + 4, window.right - 4, text.top - 12};
        EXPECT_GT(CountNear(caption, GetSysColor(COLOR_INACTIVECAPTIONTEXT), 120), 30);
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, ProgressDrawing, ::testing::Values(Mode::Classic, Mode::Themed),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                             return info.param == Mode::Classic ? "Classic" : "Themed";
                         });
} // namespace
