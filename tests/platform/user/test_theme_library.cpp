// The platform's visual-styles library, reached as a module reaches it (LoadLibrary and the
// entry points by name): theme handles by class list, the parts drawn in pixels, the answers to
// bad arguments, and the parts a window keeps after it paints again.
#include "tests/support/RasterScreen.h"

#include "platform/user/ThemeLibrary.h"
#include "platform/user/uxtheme.h"
#include "platform/win/libloader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using OpenThemeDataFn = HTHEME(WINAPI*)(HWND, LPCWSTR);
using DrawThemeBackgroundFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
using DrawThemeTextFn = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD,
                                         const RECT*);
using DrawThemeParentBackgroundFn = HRESULT(WINAPI*)(HWND, HDC, const RECT*);

// The screen is filled with this colour before drawing, so a pixel that still has it was not
// touched.
const COLORREF kUndrawn = RGB(255, 0, 255);
const COLORREF kChunk = RGB(6, 176, 37);

// Looks up an entry point and casts it to the signature the caller names. Nothing checks that
// signature, so T must match the real function. The step through void (*)() keeps compilers from
// warning about a cast between unrelated function types. A name the module lacks gives null.
template <class T> T Entry(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Passes the UTF-16 units of the string on as LPCWSTR. The pointer belongs to s: a literal written
// in the call lives until that call ends, but a pointer kept from such a temporary would dangle.
LPCWSTR W(const std::u16string& s)
{
    return reinterpret_cast<LPCWSTR>(s.c_str());
}

// Loads the library anew for each test and looks up the four entry points by name, so the tests
// call it through pointers and not by linking to it.
class ThemeLibrary : public rastertest::RasterScreen
{
protected:
    void SetUp() override
    {
        RasterScreen::SetUp();
        raster->Clear(kUndrawn);
        // Registration comes before LoadLibraryA, which is to find the library under its module
        // name.
        platform::RegisterThemeLibrary();
        module = LoadLibraryA("UxTheme.dll");
        ASSERT_NE(module, nullptr);
        open = Entry<OpenThemeDataFn>(module, "OpenThemeData");
        background = Entry<DrawThemeBackgroundFn>(module, "DrawThemeBackground");
        text = Entry<DrawThemeTextFn>(module, "DrawThemeText");
        parentBackground = Entry<DrawThemeParentBackgroundFn>(module, "DrawThemeParentBackground");
        ASSERT_TRUE(open && background && text && parentBackground);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the module is released while the library is still registered,
        // and the screen goes last.
        FreeLibrary(module);
        platform::UnregisterThemeLibrary();
        RasterScreen::TearDown();
    }

    HMODULE module = nullptr;
    OpenThemeDataFn open = nullptr;
    DrawThemeBackgroundFn background = nullptr;
    DrawThemeTextFn text = nullptr;
    DrawThemeParentBackgroundFn parentBackground = nullptr;
};

TEST_F(ThemeLibrary, ThemesOpenByTheFirstKnownClassOfTheList)
{
    // No window is needed to open a theme. The cases below compare handles by value, so opening
    // the same class again must answer the same handle.
    HTHEME button = open(nullptr, W(u"BUTTON"));
    HTHEME bar = open(nullptr, W(u"PROGRESS"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(button, bar);
    // Class names match whatever their case, and the list is read from left to right.
    // "TREEVIEW;PROGRESS" skips the unknown class and gives the bar, while "BUTTON;PROGRESS" stops
    // at the button. A list without a known class, even an empty one or a lone separator, gives
    // null.
    struct
    {
        std::u16string list;
        HTHEME expected;
    } cases[] = {
        {u"button", button},          {u"Progress", bar},  {u"TREEVIEW;PROGRESS", bar},
        {u"BUTTON;PROGRESS", button}, {u"TREEVIEW", nullptr}, {u"", nullptr}, {u";", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(open(nullptr, W(c.list)), c.expected);
    EXPECT_EQ(open(nullptr, nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(module, "NoSuchEntry"), nullptr);
}

TEST_F(ThemeLibrary, BadArgumentsAreRefusedAndDrawNothing)
{
    HDC dc = GetDC(nullptr);
    HTHEME bar = open(nullptr, W(u"PROGRESS"));
    RECT r{10, 10, 110, 30};
    // Each row has a single thing wrong, so its error code can be put down to that. The device
    // context serves as a handle that is not null and yet is no theme, and BP_PUSHBUTTON + 10 is a
    // part number the progress class does not have.
    struct
    {
        const char* name;
        HTHEME theme;
        int part;
        const RECT* rect;
        HRESULT expected;
    } cases[] = {
        {"no theme", nullptr, PP_BAR, &r, E_HANDLE},
        {"a handle that is no theme", reinterpret_cast<HTHEME>(dc), PP_BAR, &r, E_HANDLE},
        {"a part of another class", bar, BP_PUSHBUTTON + 10, &r, E_INVALIDARG},
        {"no rectangle", bar, PP_CHUNK, nullptr, E_INVALIDARG},
    };
    for (const auto& c : cases)
        EXPECT_EQ(background(c.theme, dc, c.part, 0, c.rect, nullptr), c.expected) << c.name;
    // The length -1 means the text ends at its terminator. A missing theme answers E_HANDLE and a
    // missing text E_INVALIDARG, matching the background calls.
    EXPECT_EQ(text(nullptr, dc, 0, 0, W(u"x"), -1, 0, 0, &r), E_HANDLE);
    EXPECT_EQ(text(bar, dc, 0, 0, nullptr, -1, 0, 0, &r), E_INVALIDARG);
    // One count after all the refused calls covers them together: the rectangle is 100 by 20, so
    // 2000 pixels must still have the fill colour.
    EXPECT_EQ(Count(r, kUndrawn), Area(r)) << "nothing drawn";
    // An empty chunk (0 %) is drawn as nothing, and that is no failure.
    RECT empty{10, 10, 10, 30};
    EXPECT_EQ(background(bar, dc, PP_CHUNK, 0, &empty, nullptr), S_OK);
    ReleaseDC(nullptr, dc);
}

TEST_F(ThemeLibrary, PartsAreDrawnInTheirColoursAndTextInTheRectangle)
{
    HDC dc = GetDC(nullptr);
    HTHEME bar = open(nullptr, W(u"PROGRESS"));
    HTHEME button = open(nullptr, W(u"BUTTON"));
    RECT frame{10, 10, 210, 30};
    RECT chunk{12, 12, 62, 28};
    // The frame has to be drawn before the chunk, which lies inside it and would be painted over
    // otherwise. The chunk is 50 by 16, so 800 of the frame's 4000 pixels end up in its colour.
    EXPECT_EQ(background(bar, dc, PP_BAR, 0, &frame, nullptr), S_OK);
    EXPECT_EQ(background(bar, dc, PP_CHUNK, 0, &chunk, nullptr), S_OK);
    EXPECT_EQ(Count(chunk, kChunk), Area(chunk));
    EXPECT_EQ(Count(frame, kUndrawn), 0);
    EXPECT_EQ(Count(frame, kChunk), Area(chunk)) << "the chunk only where it was asked for";

    // The hot, pressed and defaulted states share one line colour, so this table tells only the
    // normal state from the other three.
    struct
    {
        int state;
        COLORREF line;
    } states[] = {{PBS_NORMAL, RGB(173, 173, 173)},
                  {PBS_HOT, RGB(0, 120, 215)},
                  {PBS_PRESSED, RGB(0, 120, 215)},
                  {PBS_DEFAULTED, RGB(0, 120, 215)}};
    int y = 80;
    for (const auto& s : states)
    {
        // Buttons are 80 by 24 and start 30 pixels apart, which leaves each state its own strip of
        // untouched screen.
        RECT r{10, y, 90, y + 24};
        y += 30;
        EXPECT_EQ(background(button, dc, BP_PUSHBUTTON, s.state, &r, nullptr), S_OK);
        // Ten pixels below the top is well away from the corners, so this reads the plain left
        // edge.
        EXPECT_EQ(At(r.left, r.top + 10), s.line) << "state " << s.state;
        EXPECT_EQ(Count(r, kUndrawn), 0) << "state " << s.state;
        // The text, centred: ink in the middle third, none at the ends.
        EXPECT_EQ(text(button, dc, 0, 0, W(u"Cancel"), -1, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                       0, &r),
                  S_OK);
        RECT middle{r.left + 20, r.top + 2, r.right - 20, r.bottom - 2};
        RECT end{r.right - 8, r.top + 2, r.right - 2, r.bottom - 2};
        // Pixels near the text colour are counted, not only exact matches, so that the softened
        // edges of glyphs count as ink too.
        EXPECT_GT(CountNear(middle, GetSysColor(COLOR_BTNTEXT), 200), 15) << "state " << s.state;
        EXPECT_EQ(CountNear(end, GetSysColor(COLOR_BTNTEXT), 200), 0) << "state " << s.state;
    }
    ReleaseDC(nullptr, dc);
}

// The parent's background painted into a child's place, and the parts of a window drawn again
// after it paints, in the order they were drawn and at their newest state.
TEST_F(ThemeLibrary, AWindowKeepsItsPartsWhenItPaintsAgain)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    // The window procedure paints nothing of its own and the class brush only erases. Bar colours
    // that show up after a repaint must therefore come from the parts the library kept.
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = "ThemeTestWindow";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    HWND parent = CreateWindowExA(0, "ThemeTestWindow", "", WS_POPUP | WS_VISIBLE, 50, 50, 300,
                                  200, nullptr, nullptr, nullptr, nullptr);
    // The child is created without WS_VISIBLE, so it never paints over the parts. It serves to
    // name the window whose parent's background is wanted.
    HWND child = CreateWindowExA(0, "Static", "", WS_CHILD, 20, 20, 200, 30, parent, nullptr,
                                 nullptr, nullptr);
    Repaint(parent);
    HTHEME bar = open(child, W(u"PROGRESS"));
    HDC dc = GetDC(parent);
    RECT frame{20, 20, 220, 40};
    RECT fill{22, 22, 72, 38};
    background(bar, dc, PP_BAR, 0, &frame, nullptr);
    background(bar, dc, PP_CHUNK, 0, &fill, nullptr);
    fill.right = 172; // the bar moves on: the chunk drawn again, longer
    // Painting the parent's background over the frame drops the parts drawn there so far. The two
    // calls after it draw the bar afresh, with a chunk 150 pixels wide where the first had 50.
    parentBackground(child, dc, &frame);
    background(bar, dc, PP_BAR, 0, &frame, nullptr);
    background(bar, dc, PP_CHUNK, 0, &fill, nullptr);
    ReleaseDC(parent, dc);

    // The parent stands at 50, 50 and has no border, so adding 50 turns its client coordinates
    // into screen ones: the chunk's corner 22, 22 becomes 72, 72.
    RECT onScreen = fill;
    OffsetRect(&onScreen, 50, 50);
    EXPECT_EQ(Count(onScreen, kChunk), Area(onScreen));
    // With the screen wiped, whatever is found after the repaint was drawn by that repaint and is
    // not left over from the calls above.
    raster->Clear(kUndrawn);
    Repaint(parent);
    EXPECT_EQ(Count(onScreen, kChunk), Area(onScreen)) << "the chunk is drawn over the frame";
    RECT frameOnScreen = frame;
    OffsetRect(&frameOnScreen, 50, 50);
    EXPECT_EQ(Count(frameOnScreen, kChunk), Area(onScreen)) << "at its newest length only";

    // The parent's background covers the parts: they are not drawn again.
    dc = GetDC(parent);
    EXPECT_EQ(parentBackground(child, dc, &frame), S_OK);
    ReleaseDC(parent, dc);
    EXPECT_EQ(Count(frameOnScreen, GetSysColor(COLOR_WINDOW)), Area(frameOnScreen))
        << "the parent's own background";
    // The pixels were already covered. This repaint shows that the parts were forgotten as well,
    // since they would come back here otherwise.
    Repaint(parent);
    EXPECT_EQ(Count(frameOnScreen, kChunk), 0);
    DestroyWindow(parent);
}
} // namespace
