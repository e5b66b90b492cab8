// The progress window as operations use it: its parts and layout, the remembered position,
// the classic caption, the host batch's steps, the message, cancelling by the button, by Esc
// while pumping and by the mouse, and themed drawing with and without the visual-styles
// library.
#include "tests/progress/LayoutExpectations.h"
#include "tests/progress/RecordingTheme.h"

#include "progress/ProgressLayout.h"
#include "progress/ProgressWnd.h"

#include "platform/mfc/CWinApp.h"
#include "platform/user/Desktop.h"
#include "platform/user/HeadlessDevice.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// The window's insides, for the tests.
struct Probe : CProgressWnd
{
    using CProgressWnd::m_bPressed;
    using CProgressWnd::m_rcBar;
    using CProgressWnd::m_rcButton;
    using CProgressWnd::m_rcButtonHot;
};

// The headless metrics with the message font (height 12) one pixel taller.
class TallerMessageFont : public platform::HeadlessDevice
{
public:
    // Both overrides send the font through Taller, so heights and widths come from the same
    // 13-pixel font. Overriding just one would mix 12-pixel lines with 13-pixel widths and give a
    // layout that matches neither expectation.
    void GetTextMetrics(const LOGFONTA& font, TEXTMETRICA* tm) override
    {
        HeadlessDevice::GetTextMetrics(Taller(font), tm);
    }
    void MeasureText(const LOGFONTA& font, std::u16string_view text, int* widths) override
    {
        HeadlessDevice::MeasureText(Taller(font), text, widths);
    }

private:
    // Works on a copy, since the caller's LOGFONT is const and must keep its own height for later
    // calls.
    static LOGFONTA Taller(const LOGFONTA& font)
    {
        LOGFONTA taller = font;
        // A negative lfHeight gives the character height without internal leading. Just the exact
        // value -12 is changed, so fonts of other sizes keep their normal metrics.
        if (taller.lfHeight == -12)
            taller.lfHeight = -13;
        return taller;
    }
};

// Reads at most 1023 bytes plus the terminating NUL, well above the 511 bytes the longest message
// test expects. The zeroed buffer makes a failed call return an empty string.
std::string WindowText(HWND hwnd)
{
    char buffer[1024] = {};
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// The zeroed buffer turns a null or dead handle into an empty name, which fails the comparison
// instead of reading uninitialised bytes.
std::string ClassName(HWND hwnd)
{
    char buffer[64] = {};
    GetClassNameA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// A child's rectangle in its parent's client coordinates.
CRect ChildRect(HWND child)
{
    // GetWindowRect answers in screen coordinates. A null source window in MapWindowPoints means
    // the screen, and the RECT is passed as two POINTs, so the count of 2 converts both corners.
    CRect r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<LPPOINT>(&r), 2);
    return r;
}

// A theme call in one line: entry point, what it drew on, part, state, rectangle, text.
std::string Describe(const ThemeCall& call)
{
    // The recorder hands out one fixed handle for each of the two themes, so comparing handles
    // tells them apart. Any other target, such as the HWND given to DrawThemeParentBackground, is
    // shown as "window"; tests that care which window it was look at call.target itself.
    std::string target = call.target == RecordingTheme::BarTheme()      ? "bar"
                         : call.target == RecordingTheme::ButtonTheme() ? "button"
                                                                        : "window";
    std::string line = call.function + " " + target;
    // Just these two entry points take a part and a state; for the others the numbers would be
    // noise in the expected lines.
    if (call.function == "DrawThemeBackground" || call.function == "DrawThemeText")
        line += " " + std::to_string(call.part) + "/" + std::to_string(call.state);
    line += " " + RectText(call.rect);
    if (call.function == "DrawThemeText")
    {
        line += " \"" + platform::FromUtf16(call.text) + "\"";
        // The usual centred single-line flags are left out to keep expectations short. Different
        // flags are appended, so a changed alignment still breaks the comparison.
        if (call.flags != static_cast<DWORD>(DT_CENTER | DT_VCENTER | DT_SINGLELINE))
            line += " flags " + std::to_string(call.flags);
    }
    return line;
}

// Comparing the whole list checks the number and the order of the calls as well as their
// arguments, and a failure prints readable lines.
std::vector<std::string> Describe(const std::vector<ThemeCall>& calls)
{
    std::vector<std::string> lines;
    for (const ThemeCall& call : calls)
        lines.push_back(Describe(call));
    return lines;
}

// Keeps an owner window and the handles of the most recently created progress window. Tests make
// their own Probe on the stack, so the progress window is destroyed before the fixture's owner and
// application go away.
class ProgressWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The owner is a visible 600 by 400 popup at 100,100. The centring test computes its
        // expected positions from this rectangle.
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400,
                                   nullptr, nullptr));
    }
    // Some tests point m_pMainWnd at owner. That member is destroyed before app, because it is
    // declared after it, so the pointer is cleared first and cannot dangle while app is being
    // destroyed.
    void TearDown() override { app.m_pMainWnd = nullptr; }

    // Looks the parts up by control id after each creation, because a new window has new child
    // handles. A failed assertion here returns from this helper and not from the calling test,
    // which then goes on with the old handles.
    void Create(Probe& w, BOOL bSmooth = FALSE)
    {
        ASSERT_TRUE(w.Create(&owner, "Printing", bSmooth));
        hwnd = w.GetSafeHwnd();
        text = GetDlgItem(hwnd, 11);
        bar = GetDlgItem(hwnd, 12);
        button = GetDlgItem(hwnd, 10);
    }

    // The default -7 marks a key that was not written; the positions used in these tests do not
    // include it. The cast brings back the sign, since GetProfileInt returns an unsigned value.
    int ProfileInt(const char* key)
    {
        return static_cast<int>(app.GetProfileInt("Settings", key, -7));
    }

    // Members are constructed in declaration order and destroyed in reverse, so the test root
    // exists before the application object and outlives both it and the owner window. Moving it
    // down would let app start before the root is in place.
    platform::ScopedTestRoot root;
    CWinApp app{"QuillaretTest"};
    CWnd owner;
    HWND hwnd = nullptr;
    HWND text = nullptr;
    HWND bar = nullptr;
    HWND button = nullptr;
};

TEST_F(ProgressWindow, CreateMakesATopMostPopupWithItsThreeParts)
{
    Probe w;
    Create(w);
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner.m_hWnd);
    DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    // WS_SYSMENU is in the mask but not in the expected value, so the check fails if the bit is
    // set. Bits outside the mask are not compared.
    EXPECT_EQ(style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE),
              static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_VISIBLE))
        << "no system menu, so no close box";
    DWORD exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    EXPECT_EQ(exStyle & (WS_EX_DLGMODALFRAME | WS_EX_TOPMOST),
              static_cast<DWORD>(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST));
    EXPECT_EQ(WindowText(hwnd), "Printing");
    EXPECT_NE(GetActiveWindow(), hwnd) << "shown without being activated";
    UINT classStyle = static_cast<UINT>(GetClassLongPtrA(hwnd, GCL_STYLE));
    EXPECT_EQ(classStyle & (CS_VREDRAW | CS_HREDRAW | CS_OWNDC),
              static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_OWNDC));
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(hwnd, GCLP_HCURSOR)),
              LoadCursorA(nullptr, IDC_APPSTARTING));

    // One row for each child: the style bits that must be present, and whether the control must
    // have been given a font.
    struct Part
    {
        HWND hwnd;
        const char* cls;
        const char* text;
        DWORD style;
        bool font;
    };
    // Built after Create because the rows copy the handles that it has just filled in.
    const Part parts[] = {
        {text, "Static", "", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, true},
        {bar, PROGRESS_CLASSA, "", WS_VISIBLE, false},
        {button, "Button", " Cancel ", WS_VISIBLE | WS_TABSTOP, true},
    };
    for (const Part& p : parts)
    {
        ASSERT_NE(p.hwnd, nullptr) << p.cls;
        EXPECT_EQ(ClassName(p.hwnd), p.cls);
        EXPECT_EQ(WindowText(p.hwnd), p.text) << p.cls;
        DWORD childStyle = static_cast<DWORD>(GetWindowLongA(p.hwnd, GWL_STYLE));
        // Tests that the required bits are present and ignores extra ones, so the window may add
        // styles of its own to a child.
        EXPECT_EQ(childStyle & (p.style | WS_CHILD), p.style | WS_CHILD) << p.cls;
        // WM_GETFONT returns null for a control that was not given a font. That is expected for
        // the bar, which has no text of its own to draw, and would be an error for the message and
        // the button.
        auto font = reinterpret_cast<HFONT>(SendMessageA(p.hwnd, WM_GETFONT, 0, 0));
        EXPECT_EQ(font != nullptr, p.font) << p.cls;
        if (font)
        {
            LOGFONTA lf{};
            GetObjectA(font, sizeof lf, &lf);
            EXPECT_EQ(lf.lfHeight, -12) << "the system's message font";
            EXPECT_STREQ(lf.lfFaceName, "Segoe UI");
        }
    }
    EXPECT_EQ(GetWindowLongA(bar, GWL_STYLE) & PBS_SMOOTH, 0);

    // Calls Create directly instead of the fixture's helper, so hwnd, text, bar and button keep
    // pointing at the first window.
    Probe smooth;
    ASSERT_TRUE(smooth.Create(&owner, "Progress", TRUE));
    EXPECT_NE(GetWindowLongA(GetDlgItem(smooth.GetSafeHwnd(), 12), GWL_STYLE) & PBS_SMOOTH, 0);

    // Without a parent the application's main window, if any, owns the window.
    Probe unowned;
    // app.m_pMainWnd is still null here, so neither a parent nor a main window can serve as owner.
    ASSERT_TRUE(unowned.Create(nullptr, "Progress"));
    EXPECT_EQ(GetWindow(unowned.GetSafeHwnd(), GW_OWNER), nullptr);
    app.m_pMainWnd = &owner;
    // The owner is settled at creation, so the main-window case needs a new object and not a
    // second look at the unowned one.
    Probe mainOwned;
    ASSERT_TRUE(mainOwned.Create(nullptr, "Progress"));
    EXPECT_EQ(GetWindow(mainOwned.GetSafeHwnd(), GW_OWNER), owner.m_hWnd);
}

// Runs the same checks with two fonts, so coordinates that were fixed for one font height instead
// of measured would fail in the second case.
TEST_F(ProgressWindow, LayoutFollowsTheMeasuredMessageFont)
{
    struct Case
    {
        const char* name;
        bool taller;
        ExpectedLayout expected;
    };
    const Case cases[] = {
        {"12-pixel lines", false, kLayout12},
        {"13-pixel lines", true, kLayout13},
    };
    for (const Case& c : cases)
    {
        // The device has to be replaced before Create, because the window is laid out from the
        // font measured then.
        if (c.taller)
            platform::SetDevice(std::make_unique<TallerMessageFont>());
        Probe w;
        Create(w);
        EXPECT_EQ(RectText(ChildRect(text)), c.expected.text) << c.name;
        EXPECT_EQ(RectText(ChildRect(button)), c.expected.button) << c.name;
        EXPECT_EQ(RectText(ChildRect(bar)), c.expected.bar) << c.name;
        // The stored rectangles are used for hit tests and themed drawing. The one for the button
        // must equal the child's place, while the hot area and the themed bar have expected values
        // of their own.
        EXPECT_EQ(RectText(w.m_rcButton), c.expected.button) << c.name;
        EXPECT_EQ(RectText(w.m_rcButtonHot), c.expected.hot) << c.name;
        EXPECT_EQ(RectText(w.m_rcBar), c.expected.themedBar) << c.name;
        CRect client;
        w.GetClientRect(&client);
        EXPECT_EQ(client.Size(), c.expected.client) << c.name;
        // Destroys the window while the device it was measured with is still set; left to the
        // destructor, this would happen after the device change. The position saved here is read
        // by the next Create, which is harmless because the comparisons are in client coordinates.
        w.DestroyWindow();
        platform::SetDevice(nullptr);
    }
}

// A position counts when 0 <= x < screen width and 0 <= y < screen height. One bad coordinate
// discards both: 10,-1 is centred although 10 alone would do. The last pixel, cx-1 and cy-1, is
// still accepted even though almost the whole window then lies off the screen.
TEST_F(ProgressWindow, ARememberedPositionInsideTheScreenPlacesTheWindowElseItIsCentred)
{
    int cx = GetSystemMetrics(SM_CXSCREEN);
    int cy = GetSystemMetrics(SM_CYSCREEN);
    struct Case
    {
        int x, y;
        bool placed;
    };
    const Case cases[] = {
        {-1, -1, false}, {cx, 10, false}, {10, cy, false},        {10, -1, false},
        {120, 80, true}, {0, 0, true},    {cx - 1, cy - 1, true},
    };
    CRect rcOwner;
    owner.GetWindowRect(&rcOwner);
    for (const Case& c : cases)
    {
        // Both keys are written again for each case. The previous Probe saved its own position
        // when it was destroyed at the end of the loop body, and that would otherwise be read
        // here.
        app.WriteProfileInt("Settings", "X", c.x);
        app.WriteProfileInt("Settings", "Y", c.y);
        Probe w;
        Create(w);
        CRect r;
        w.GetWindowRect(&r);
        if (c.placed)
        {
            EXPECT_EQ(r.TopLeft(), CPoint(c.x, c.y)) << c.x << "," << c.y;
        }
        else
        {
            // Centred on the owner and not on the screen: with the owner spanning 100 to 700, a
            // window 400 wide would start at 100 + (600 - 400) / 2 = 200.
            EXPECT_EQ(r.left, rcOwner.left + (rcOwner.Width() - r.Width()) / 2)
                << c.x << "," << c.y;
            EXPECT_EQ(r.top, rcOwner.top + (rcOwner.Height() - r.Height()) / 2)
                << c.x << "," << c.y;
        }
    }
}

TEST_F(ProgressWindow, DestroyingOrDeletingRemembersThePosition)
{
    {
        // The inner block ends the life of w before the last two checks, so they see what the
        // destructor saved.
        Probe w;
        Create(w);
        w.SetWindowPos(nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // The position is saved while the window still exists, since its rectangle could not be
        // read afterwards.
        EXPECT_TRUE(w.DestroyWindow());
        EXPECT_EQ(ProfileInt("X"), 200);
        EXPECT_EQ(ProfileInt("Y"), 150);
        // The same object can create a window again after DestroyWindow. The fixture's handles are
        // refreshed along with it.
        Create(w);
        CRect r;
        w.GetWindowRect(&r);
        EXPECT_EQ(r.TopLeft(), CPoint(200, 150)) << "read at the next Create";
        // Moved without a call to DestroyWindow, so the new values can reach the profile only
        // through the destructor.
        w.SetWindowPos(nullptr, 250, 160, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    EXPECT_EQ(ProfileInt("X"), 250) << "deleting the object destroys the window the same way";
    EXPECT_EQ(ProfileInt("Y"), 160);
}

// The caption changes from the title given to Create to "Progress" with the percentage, and is
// written only when the percentage differs from the last one.
TEST_F(ProgressWindow, ClassicCaptionShowsTheProgressTitleWithAChangedPercentage)
{
    Probe w;
    Create(w);
    w.SetRange(0, 100, 1);
    EXPECT_EQ(w.SetPos(40), 0) << "the bar's previous position";
    EXPECT_EQ(WindowText(hwnd), "Progress [40%]");
    // A marker caption set behind the object's back. Rewriting the same "Progress [40%]" would
    // otherwise be impossible to tell from leaving the caption alone.
    SetWindowTextA(hwnd, "untouched");
    EXPECT_EQ(w.SetPos(40), 40);
    EXPECT_EQ(WindowText(hwnd), "untouched") << "the same percentage leaves the caption alone";
    w.SetPos(41);
    EXPECT_EQ(WindowText(hwnd), "Progress [41%]");

    // With a range of 1000 the position and the percentage differ: 125 * 100 / 1000 is 12.5, and
    // the fraction is dropped to give 12.
    w.SetRange(0, 1000, 1);
    w.SetPos(125);
    EXPECT_EQ(WindowText(hwnd), "Progress [12%]");
    // With FALSE as wParam, PBM_GETRANGE returns the upper limit, which shows that the real
    // control received the 32-bit range.
    EXPECT_EQ(SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 1000);
}

TEST_F(ProgressWindow, AnEmptyRangeGivesZeroPercentEverywhere)
{
    Probe w;
    Create(w);
    // Here the upper limit, by which the percentage would be divided, is zero. The result has to
    // be 0 for every position below, including negative ones, and since the percentage starts at 0
    // the original caption stays.
    w.SetRange(0, 0, 1);
    for (int pos : {0, 5, -3, 100, 1000})
    {
        w.SetPos(pos);
        EXPECT_EQ(WindowText(hwnd), "Printing") << pos << ": 0 % is no change of the caption";
    }
}

TEST_F(ProgressWindow, FourDocumentsOfAHostBatchStepTheBarToNinetySix)
{
    Probe w;
    Create(w);
    w.SetRange(0, 100, 1);
    // Eight checkpoints, two for each of four documents, end at 96, so the step is 12. The bar
    // therefore stops short of 100 after the last document.
    EXPECT_EQ(w.SetStep(HostProgressStep(4)), 1) << "the previous step";
    // Hidden on purpose, so that finding the window visible after the loop can only be the work of
    // StepIt.
    w.Hide();
    for (int checkpoint = 0; checkpoint < 8; ++checkpoint)
        w.StepIt();
    EXPECT_TRUE(IsWindowVisible(hwnd)) << "StepIt shows the window again";
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 96);
    EXPECT_EQ(WindowText(hwnd), "Progress [96%]");
}

// Callers may use the object before Create, or after a failed one. Each method must then return a
// neutral value and touch neither a window nor the profile.
TEST_F(ProgressWindow, WithoutAWindowNothingHappens)
{
    Probe w;
    EXPECT_EQ(w.SetPos(5), 0);
    EXPECT_EQ(w.StepIt(), 0);
    // The step is kept in the object even without a window. It starts at 1, and each call returns
    // the value it replaces: first 1, then 7.
    EXPECT_EQ(w.SetStep(7), 1);
    EXPECT_EQ(w.SetStep(3), 7) << "the stored step";
    EXPECT_FALSE(w.SetText("%s", "text"));
    EXPECT_FALSE(w.PumpMessages());
    // These calls return nothing that could be compared; the test is that they come back without a
    // window to work on.
    w.SetRange(0, 10, 1);
    w.UseThemedDrawing();
    w.Show();
    w.Hide();
    // Nothing was destroyed, so the result is FALSE and the X key stays unwritten, which the
    // default -7 then shows.
    EXPECT_FALSE(w.DestroyWindow());
    EXPECT_EQ(ProfileInt("X"), -7) << "no position to remember";

    // An owner that is gone: creation fails and leaves no window.
    HWND gone = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    // The wrapper takes the handle while it is still valid. After DestroyWindow it holds a
    // non-null handle to a dead window, which a plain null test in Create would not catch.
    CWnd stale;
    stale.Attach(gone);
    DestroyWindow(gone);
    EXPECT_FALSE(w.Create(&stale, "Progress", FALSE));
    // The object must be back in its windowless state after the failure, or later calls would use
    // a handle that does not exist.
    EXPECT_EQ(w.GetSafeHwnd(), nullptr);
    EXPECT_EQ(w.SetPos(3), 0) << "the stored position, which SetPos does not change here";
    // Lets go of the dead handle before stale goes out of scope, so that its destructor does not
    // try to destroy the window again.
    stale.Detach();
}

// At most 511 bytes of a message are shown, and fewer if the limit would split a two-byte
// character. SetText returns TRUE when the whole message fitted and FALSE when it was cut, though
// the shortened text is displayed either way.
TEST_F(ProgressWindow, TheMessageIsCutOnACharacterBoundary)
{
    struct Case
    {
        const char* name;
        std::string message;
        BOOL whole;
        size_t shown;
    };
    // Three hundred two-byte characters make 600 bytes. Of these 255 fit, which is 510 bytes. With
    // one ASCII byte in front the same 255 characters end exactly at 511, so nothing more is lost.
    std::string korean;
    for (int i = 0; i < 300; ++i)
        korean += "\xB0\xA1";
    const Case cases[] = {
        {"lines", "two\nlines", TRUE, 9},
        {"511 bytes", std::string(511, 'x'), TRUE, 511},
        {"ASCII", std::string(600, 'x'), FALSE, 511},
        {"double-byte", korean, FALSE, 510}, // the 256th character would lose its trail byte
        {"shifted", "a" + korean, FALSE, 511},
    };
    Probe w;
    Create(w);
    for (const Case& c : cases)
    {
        // The message is passed as an argument to "%s" and not as the format, so a percent sign in
        // it would not be interpreted.
        EXPECT_EQ(w.SetText("%s", c.message.c_str()), c.whole) << c.name;
        std::string shown = WindowText(text);
        EXPECT_EQ(shown.size(), c.shown) << c.name;
        // Compares with the start of the message as well as the length, so a cut that dropped
        // bytes from the middle would be noticed.
        EXPECT_EQ(shown, c.message.substr(0, c.shown)) << c.name;
    }
    w.SetText("%d of %d", 3, 4);
    EXPECT_EQ(WindowText(text), "3 of 4");
}

TEST_F(ProgressWindow, EscWhilePumpingCancelsHidesAndBringsTheMainWindowForward)
{
    Probe w;
    Create(w);
    // Set after Create, because cancelling looks for the application's main window when it
    // happens, while the owner was already passed in explicitly.
    app.m_pMainWnd = &owner;
    CWnd other;
    ASSERT_TRUE(
        other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr));
    other.SetForegroundWindow();
    // Key messages go to the window with the focus, here the owner and not the progress window.
    // The pump therefore has to recognise Esc for other windows of the thread too, before
    // dispatching it.
    owner.SetFocus();
    // Queue delivery leaves the keystroke waiting, so it is PumpMessages that takes it out and
    // acts on it.
    ASSERT_TRUE(platform::InjectKey(VK_ESCAPE, 0, platform::Delivery::Queue));
    EXPECT_TRUE(w.PumpMessages());
    EXPECT_TRUE(w.m_bCancelled);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_EQ(GetForegroundWindow(), owner.m_hWnd);

    // Once cancelled the pump answers at once and leaves the queue to the operation's caller.
    PostMessageA(bar, PBM_SETPOS, 30, 0);
    // Returns TRUE from the flag alone. The posted message must still be there, because after a
    // cancel the caller decides what happens to the rest of the queue.
    EXPECT_TRUE(w.PumpMessages());
    MSG msg;
    // PM_NOREMOVE only looks at the next message. The call must succeed before msg may be read.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(PBM_SETPOS));
}

TEST_F(ProgressWindow, PumpingRunsTheQueueAndLeavesTheQuitMessage)
{
    Probe w;
    Create(w);
    // Posted and not sent, so the bar moves only if the pump really dispatches the message.
    PostMessageA(bar, PBM_SETPOS, 30, 0);
    EXPECT_FALSE(w.PumpMessages());
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 30) << "the posted message was dispatched";
    MSG msg;
    // An empty queue shows that the pump ran until nothing was left, not just for one message.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    PostQuitMessage(3);
    // A quit request is not a cancel, so the answer is FALSE. The pump must not swallow WM_QUIT,
    // or the thread's main loop would never end.
    EXPECT_FALSE(w.PumpMessages());
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "for the loop that owns the thread";
    EXPECT_FALSE(w.m_bCancelled);
}

// The area that reacts is larger than the button: a point 3 pixels above it still cancels, one 4
// pixels to the left does not.
TEST_F(ProgressWindow, ClassicClicksOnTheButtonOrWithinThreePixelsOfItCancel)
{
    struct Case
    {
        const char* name;
        bool onButton; // the point is inside the button (its client coordinates)
        int dx, dy;    // from the button's top-left corner
        bool cancels;
    };
    const Case cases[] = {
        {"the button", true, 10, 5, true},
        {"left margin", false, -2, 5, true},
        {"above the top right corner", false, 70, -3, true},
        {"outside the margin", false, -4, 5, false},
    };
    for (const Case& c : cases)
    {
        // A new window for each case, since a cancel both sets m_bCancelled and hides the window,
        // and either would spoil the next case.
        Probe w;
        Create(w);
        // A click on the button goes to the child in its own client coordinates. The margin
        // belongs to the progress window, so there the offset is added to the button's corner in
        // the parent's coordinates.
        HWND target = c.onButton ? button : hwnd;
        POINT p = c.onButton ? POINT{c.dx, c.dy}
                             : POINT{w.m_rcButton.left + c.dx, w.m_rcButton.top + c.dy};
        ASSERT_TRUE(platform::InjectClick(target, p));
        EXPECT_EQ(w.m_bCancelled != FALSE, c.cancels) << c.name;
        // Visibility is the opposite of the flag: cancelling hides the window at once, and a click
        // that misses leaves it on the screen.
        EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, !c.cancels) << c.name;
    }
    Probe w;
    Create(w);
    platform::InjectClick(hwnd, POINT{15, 15});
    EXPECT_FALSE(w.m_bCancelled) << "a click on the message";
}

class ThemedProgressWindow : public ProgressWindow
{
protected:
    // Constructed with the fixture, so the library is in place before a test creates its window,
    // and still there when the window is destroyed at the end of the test body.
    RecordingTheme library;
};

TEST_F(ThemedProgressWindow, ThemedDrawingHidesTheControlsAndOpensTheirThemes)
{
    Probe w;
    Create(w);
    // Drops whatever was recorded up to here, so the three calls counted below come from
    // UseThemedDrawing alone.
    library.Calls().clear();
    w.UseThemedDrawing();
    // The two controls are hidden, not destroyed: their handles are still used to open the themes,
    // and the bar keeps the position. The message stays an ordinary visible control.
    EXPECT_FALSE(IsWindowVisible(bar));
    EXPECT_FALSE(IsWindowVisible(button));
    EXPECT_TRUE(IsWindowVisible(text));
    const std::vector<ThemeCall>& calls = library.Calls();
    // Must hold before the entries are indexed. The order is fixed by the test: the button's
    // theme, the bar's theme, then the dialog texture for the whole window.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, "OpenThemeData");
    EXPECT_EQ(calls[0].target, button);
    EXPECT_EQ(calls[0].text, u"BUTTON");
    EXPECT_EQ(calls[1].function, "OpenThemeData");
    EXPECT_EQ(calls[1].target, bar);
    EXPECT_EQ(calls[1].text, u"PROGRESS");
    EXPECT_EQ(calls[2].function, "EnableThemeDialogTexture");
    EXPECT_EQ(calls[2].target, hwnd);
    EXPECT_EQ(calls[2].flags, static_cast<DWORD>(ETDT_ENABLETAB));
}

TEST_F(ThemedProgressWindow, TheBarIsDrawnWithItsPercentageAndZeroClearsTheCancel)
{
    Probe w;
    Create(w);
    w.UseThemedDrawing();
    struct Step
    {
        const char* name;
        int range; // 0: SetPos, otherwise SetRange (0, range, 1)
        int pos;
        // The filled part ends at left + width * percent / 100, rounded down. The bar is 302 wide,
        // so 40 % gives 10 + 120 = 130, 100 % gives 312, and 0 % gives an empty chunk from 10 to
        // 10. The parent's background is painted first for a positive percentage, but not for 0.
        std::vector<std::string> drawn;
    };
    // The bar is 10,70,312,79; its frame 6,66,306,83.
    const Step steps[] = {
        {"SetRange",
         100,
         0,
         {"DrawThemeBackground bar 1/0 6,66,306,83", "DrawThemeBackground bar 3/0 10,70,10,79",
          "DrawThemeText bar 3/0 10,70,312,79 \"0%\""}},
        {"40 %",
         0,
         40,
         {"DrawThemeParentBackground window 10,70,312,79",
          "DrawThemeBackground bar 1/0 6,66,306,83", "DrawThemeBackground bar 3/0 10,70,130,79",
          "DrawThemeText bar 3/0 10,70,312,79 \"40%\""}},
        {"40 % again",
         0,
         40,
         {"DrawThemeParentBackground window 10,70,312,79",
          "DrawThemeBackground bar 1/0 6,66,306,83", "DrawThemeBackground bar 3/0 10,70,130,79",
          "DrawThemeText bar 3/0 10,70,312,79 \"40%\""}},
        {"100 %",
         0,
         100,
         {"DrawThemeParentBackground window 10,70,312,79",
          "DrawThemeBackground bar 1/0 6,66,306,83", "DrawThemeBackground bar 3/0 10,70,312,79",
          "DrawThemeText bar 3/0 10,70,312,79 \"100%\""}},
        {"0 %",
         0,
         0,
         {"DrawThemeBackground bar 1/0 6,66,306,83", "DrawThemeBackground bar 3/0 10,70,10,79",
          "DrawThemeText bar 3/0 10,70,312,79 \"0%\""}},
        {"below 0 %", 0, -5, {}},
    };
    // The steps share one window and run in order. The repeated 40 % is drawn in full again,
    // unlike the classic caption, which skips an unchanged percentage. The last step, below zero,
    // draws nothing.
    for (const Step& s : steps)
    {
        library.Calls().clear();
        // Set before each step to show which calls clear it. SetRange and SetPos(0) start a new
        // operation and reset the flag; other positions, negative ones included, leave a cancel
        // standing.
        w.m_bCancelled = TRUE;
        if (s.range)
            w.SetRange(0, s.range, 1);
        else
            w.SetPos(s.pos);
        EXPECT_EQ(Describe(library.Calls()), s.drawn) << s.name;
        EXPECT_EQ(w.m_bCancelled == FALSE, s.range != 0 || s.pos == 0) << s.name;
    }
    for (const ThemeCall& call : library.CallsOf("DrawThemeParentBackground"))
        EXPECT_EQ(call.target, bar) << "the parent paints through the bar's window";
    EXPECT_EQ(WindowText(hwnd), "Printing") << "no percentage in the caption when themed";
    EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 0) << "the hidden bar follows too";
}

TEST_F(ThemedProgressWindow, TheDrawnButtonFollowsTheMouse)
{
    Probe w;
    Create(w);
    w.UseThemedDrawing();
    // The test clock advances only when the code waits, so the exact differences in tick count
    // below measure the pauses made by a message handler.
    platform::test::SetClock(1344500000000);
    // One point just inside and one just outside the left edge of the hot area. The inner one is
    // in the margin, so the drawn button reacts over the same enlarged area as the classic one.
    POINT in{w.m_rcButtonHot.left + 1, w.m_rcButtonHot.top + 1};
    POINT out{w.m_rcButtonHot.left - 1, w.m_rcButtonHot.top + 1};
    struct Step
    {
        const char* name;
        UINT message;
        POINT point;
        // Empty means that the message does not redraw the button. Otherwise there is one entry
        // for each background drawn.
        std::vector<int> states; // the button states drawn
        bool pressed;
        bool cancelled;
        DWORD waited;
    };
    const Step steps[] = {
        {"move in, not pressed", WM_MOUSEMOVE, in, {PBS_DEFAULTED}, false, false, 0},
        {"press outside", WM_LBUTTONDOWN, out, {}, false, false, 0},
        {"press on the button", WM_LBUTTONDOWN, in, {PBS_PRESSED}, true, false, 100},
        {"move on it pressed", WM_MOUSEMOVE, in, {PBS_PRESSED}, true, false, 0},
        {"move off it", WM_MOUSEMOVE, out, {PBS_DEFAULTED}, false, false, 0},
        {"back on it", WM_MOUSEMOVE, in, {PBS_DEFAULTED}, false, false, 0},
        {"release outside", WM_LBUTTONUP, out, {}, false, false, 0},
        {"release on it", WM_LBUTTONUP, in, {PBS_DEFAULTED}, false, true, 0},
    };
    // Each step builds on the state left by the one before. Pressing draws the pressed look and
    // waits 100 ms so that it can be seen. Moving off drops the press, and coming back does not
    // restore it. A release inside the area cancels even so, while one outside does nothing.
    for (const Step& s : steps)
    {
        library.Calls().clear();
        ULONGLONG before = GetTickCount64();
        // Sent straight to the window with the point packed into lParam, so the result does not
        // depend on the real mouse position or on which window lies under it.
        SendMessageA(hwnd, s.message, 0, MAKELPARAM(s.point.x, s.point.y));
        std::vector<int> states;
        // Mouse messages draw the button but not the bar, so the backgrounds recorded here are the
        // button's states.
        for (const ThemeCall& call : library.CallsOf("DrawThemeBackground"))
            states.push_back(call.state);
        EXPECT_EQ(states, s.states) << s.name;
        EXPECT_EQ(w.m_bPressed != FALSE, s.pressed) << s.name;
        EXPECT_EQ(w.m_bCancelled != FALSE, s.cancelled) << s.name;
        EXPECT_EQ(GetTickCount64() - before, s.waited) << s.name;
    }
    // One drawing of the button: the parent's background, the button, its label.
    library.Calls().clear();
    // Works on the window that the last step has cancelled and hidden: the button is still redrawn
    // on a mouse move, and the move does not cancel or show anything.
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(out.x, out.y));
    EXPECT_EQ(Describe(library.Calls()),
              (std::vector<std::string>{"DrawThemeParentBackground window 329,65,403,89",
                                        "DrawThemeBackground button 1/5 329,65,403,89",
                                        "DrawThemeText button 0/0 329,65,403,89 \" Cancel \""}));
    // The parent's background is requested through the button's own window and not through the
    // progress window. The one-line form cannot show this, as it prints both as "window".
    EXPECT_EQ(library.Calls()[0].target, button);
    EXPECT_FALSE(IsWindowVisible(hwnd)) << "cancelling hid the window";
}

TEST_F(ThemedProgressWindow, PaintingGivesTheFocusToTheHiddenButtonAndDrawsIt)
{
    Probe w;
    Create(w);
    w.UseThemedDrawing();
    library.Calls().clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    // Sends WM_PAINT at once instead of waiting for a message loop, so the focus and the recorded
    // calls can be checked right after.
    UpdateWindow(hwnd);
    EXPECT_EQ(GetFocus(), button);
    std::vector<ThemeCall> drawn = library.CallsOf("DrawThemeBackground");
    ASSERT_EQ(drawn.size(), 1u) << "the button only: the bar is not drawn on WM_PAINT";
    EXPECT_EQ(drawn[0].target, RecordingTheme::ButtonTheme());
    EXPECT_EQ(drawn[0].state, PBS_DEFAULTED);
}

// Uses the base fixture, which has no recording library, so the themes cannot be opened. The
// object still switches to themed mode and hides its controls instead of going back to the classic
// look.
TEST_F(ProgressWindow, ThemedWithoutTheLibraryDrawsNothingButStillCancels)
{
    Probe w;
    Create(w);
    w.SetText("%s", "message");
    w.UseThemedDrawing();
    EXPECT_FALSE(IsWindowVisible(bar));
    EXPECT_FALSE(IsWindowVisible(button));
    EXPECT_TRUE(IsWindowVisible(text));
    // Forgets the drawing done by Create, SetText and the hiding of the controls, so an entry
    // found later must come from the calls that follow.
    platform::Headless().ClearJournal();
    w.SetRange(0, 100, 1);
    w.SetPos(40);
    SendMessageA(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(w.m_rcButtonHot.left + 1, w.m_rcButtonHot.top));
    EXPECT_TRUE(platform::Headless().Journal().empty()) << "neither bar nor button is drawn";
    // Themed mode leaves the caption alone even though no percentage can be drawn on the bar
    // either.
    EXPECT_EQ(WindowText(hwnd), "Printing");
    POINT hot{w.m_rcButtonHot.left + 1, w.m_rcButtonHot.top + 1};
    // Both halves of the click are sent, with the point in the hot area. The hit test uses the
    // stored rectangle and needs neither the visible control nor its theme.
    SendMessageA(hwnd, WM_LBUTTONDOWN, 0, MAKELPARAM(hot.x, hot.y));
    SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(hot.x, hot.y));
    EXPECT_TRUE(w.m_bCancelled) << "a click where the button would be still cancels";
}
} // namespace
