// CWnd and message maps: attachment during creation, dispatch with base-class fallthrough,
// Default() reaching the window's own procedure, reflection, commands, the pre-translation
// walk, object lifetime, and the wait cursor.
#include "platform/mfc/CWnd.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CFont.h"
#include "platform/user/Desktop.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// What reached the window class's own procedure (the one a CWnd subclasses).
std::vector<UINT>& Original()
{
    // One log serves every window of the class, the fixture's parent included. A test clears it
    // just before the step it wants to observe, or earlier messages would count as hits.
    static std::vector<UINT> seen;
    return seen;
}

// Logs the message before handling it, so even messages passed to DefWindowProcA leave a trace.
// The reply of 1234 is one DefWindowProcA does not give for a WM_USER message, so getting it back
// proves that this procedure was reached.
LRESULT CALLBACK OriginalProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    Original().push_back(m);
    if (m == WM_USER + 1)
        return 1234;
    return DefWindowProcA(h, m, w, l);
}

const char* kOriginalClass = "OriginalClass";

// The result is not looked at, so registering a name that already exists does not by itself stop a
// test's set-up.
void RegisterOriginal()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = OriginalProc;
    wc.lpszClassName = kOriginalClass;
    RegisterClassA(&wc);
}

// Searches everything logged since the last clear, without telling which window received it.
bool Saw(UINT message)
{
    for (UINT m : Original())
        if (m == message)
            return true;
    return false;
}

// Records which hooks ran and in what order. It holds the map entries that CDerivedWnd lacks, so a
// message sent to a derived object can show the lookup moving on to the base.
class CBaseWnd : public CWnd
{
public:
    std::vector<std::string> calls;
    UINT lastChar = 0;
    HWND createdHwnd = nullptr;
    bool preSubclassBeforeCreate = false;

    void PreSubclassWindow() override
    {
        calls.push_back("PreSubclassWindow");
        // True when no WM_NCCREATE has been logged yet. This depends on an empty log, since
        // creating the fixture's parent has already put a WM_NCCREATE there.
        preSubclassBeforeCreate = !Saw(WM_NCCREATE);
    }

    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        calls.push_back("OnCreate");
        // Copied during WM_CREATE, while Create is still running, to show that the handle is set
        // before Create returns.
        createdHwnd = m_hWnd;
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnChar(UINT nChar, UINT, UINT)
    {
        calls.push_back("Base::OnChar");
        lastChar = nChar;
        // Hands the message now being handled to the procedure the window had before. Without this
        // call OriginalProc would not log WM_CHAR.
        Default();
    }
    // The sum shows that both parameters arrived and that the handler's value is the message's
    // result: 40 and 2 must give 42.
    afx_msg LRESULT OnUserTwo(WPARAM w, LPARAM l) { return static_cast<LRESULT>(w + l); }

    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CHAR()
    ON_MESSAGE(WM_USER + 2, OnUserTwo)
END_MESSAGE_MAP()
// clang-format on

class CDerivedWnd : public CBaseWnd
{
public:
    // What OnMouseWheel answers, so a test can choose the result of the message.
    BOOL wheelResult = TRUE;
    UINT wheelFlags = 0;
    short wheelDelta = 0;
    CPoint wheelPoint;
    UINT_PTR timerId = 0;
    CSize size;

    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
    {
        wheelFlags = nFlags;
        wheelDelta = zDelta;
        wheelPoint = pt;
        return wheelResult;
    }
    afx_msg void OnTimer(UINT_PTR id) { timerId = id; }
    // Keeps the client size that WM_SIZE carries. The handler is reached during creation, so the
    // object must be fully constructed before Create is called.
    afx_msg void OnSize(UINT, int cx, int cy) { size = CSize(cx, cy); }

    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
    ON_WM_MOUSEWHEEL()
    ON_WM_TIMER()
    ON_WM_SIZE()
END_MESSAGE_MAP()
// clang-format on

class CWndTest : public ::testing::Test
{
protected:
    // The log is cleared before the parent is made, so when the test body starts it holds the
    // parent's creation messages.
    void SetUp() override
    {
        RegisterOriginal();
        Original().clear();
        parent = CreateWindowExA(0, kOriginalClass, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        // A test may have destroyed the parent itself, so the handle is checked first.
        if (IsWindow(parent))
            DestroyWindow(parent);
    }

    // As a member the root lasts until after TearDown, so it still exists while the parent is
    // being destroyed.
    platform::ScopedTestRoot root;
    HWND parent = nullptr;
};

TEST_F(CWndTest, CreateAttachesBeforeNcCreateAndSubclassesTheClassProcedure)
{
    // Removes the parent's own WM_NCCREATE and WM_CREATE; otherwise preSubclassBeforeCreate would
    // be false and the later WM_CREATE check would pass without the child.
    Original().clear();
    CDerivedWnd w;
    ASSERT_TRUE(w.Create(kOriginalClass, "w", WS_VISIBLE, CRect(0, 0, 100, 50),
                         CWnd::FromHandle(parent), 5));
    // PreSubclassWindow must come first: the object is attached to the window before the window
    // sees its first creation message.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"PreSubclassWindow", "OnCreate"}));
    EXPECT_TRUE(w.preSubclassBeforeCreate);
    EXPECT_EQ(w.createdHwnd, w.m_hWnd);
    EXPECT_EQ(CWnd::FromHandlePermanent(w.m_hWnd), &w);
    // Subclassing replaces the window's procedure with AfxWndProc and keeps the replaced one in
    // m_pfnSuper, which is where Default() ends up.
    EXPECT_EQ(GetWindowLongPtrA(w.m_hWnd, GWLP_WNDPROC),
              reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc));
    EXPECT_EQ(w.m_pfnSuper, &OriginalProc);
    EXPECT_TRUE(Saw(WM_CREATE)) << "OnCreate passed WM_CREATE on with Default()";
    EXPECT_EQ(w.GetDlgCtrlID(), 5);
    EXPECT_EQ(w.GetParent()->m_hWnd, parent);
    // The rectangle is 100 by 50 and no border style is given, so the client size in WM_SIZE
    // equals the window's size.
    EXPECT_EQ(w.size, CSize(100, 50)) << "WM_SIZE after creation reached the map";
}

// CDerivedWnd has entries for the wheel, the timer and the size. WM_CHAR and WM_USER + 2 are found
// in CBaseWnd's map, and WM_USER + 1 is in neither.
TEST_F(CWndTest, MapLookupFallsThroughToBaseClassesAndDefaultReachesTheOriginal)
{
    CDerivedWnd w;
    ASSERT_TRUE(w.Create(kOriginalClass, "w", WS_VISIBLE, CRect(0, 0, 100, 50),
                         CWnd::FromHandle(parent), 5));
    Original().clear();
    w.SendMessage(WM_CHAR, 'x', 1);
    EXPECT_EQ(w.lastChar, static_cast<UINT>('x')) << "the base class's entry handled it";
    EXPECT_TRUE(Saw(WM_CHAR)) << "its Default() went on to the window's own procedure";

    Original().clear();
    EXPECT_EQ(w.SendMessage(WM_USER + 1, 0, 0), 1234) << "no entry: the original procedure answers";
    EXPECT_EQ(w.SendMessage(WM_USER + 2, 40, 2), 42) << "ON_MESSAGE of the base";
    EXPECT_FALSE(Saw(WM_USER + 2));

    w.wheelResult = TRUE;
    Original().clear();
    // The flags travel in the low word and the distance in the high word. -120 is stored as 65416
    // and must reach the handler as a signed short again, so a missing sign conversion would show
    // here.
    EXPECT_EQ(w.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)),
                            MAKELPARAM(7, 8)),
              TRUE);
    EXPECT_EQ(w.wheelFlags, static_cast<UINT>(MK_CONTROL));
    EXPECT_EQ(w.wheelDelta, -120);
    EXPECT_EQ(w.wheelPoint, CPoint(7, 8));
    EXPECT_FALSE(Saw(WM_MOUSEWHEEL)) << "handled without Default()";
}

// The clock is set by hand. A 50 ms timer started at 1000 is due at 1050, which the advance
// reaches exactly; the handler runs when the pump delivers the message.
TEST_F(CWndTest, TimersReachOnTimerThroughThePump)
{
    platform::test::SetClock(1000);
    CDerivedWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "timer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(w.SetTimer(9, 50), 9u);
    platform::test::AdvanceClock(50);
    platform::PumpMessages();
    EXPECT_EQ(w.timerId, 9u);
    EXPECT_TRUE(w.KillTimer(9));
}

TEST_F(CWndTest, SubclassWindowAndDetach)
{
    // The window is made without an object, so the hooks that run later come from SubclassWindow
    // and not from creation.
    HWND h = CreateWindowExA(0, kOriginalClass, "", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                             nullptr, nullptr);
    CBaseWnd w;
    ASSERT_TRUE(w.SubclassWindow(h));
    // OnCreate is absent because the window had its WM_CREATE before the object was attached.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"PreSubclassWindow"}));
    // The refused attempt must leave the first object attached, which the WM_CHAR sent next
    // confirms.
    EXPECT_FALSE(CBaseWnd().SubclassWindow(h)) << "a window has one permanent object";
    w.SendMessage(WM_CHAR, 'q', 1);
    EXPECT_EQ(w.lastChar, static_cast<UINT>('q'));
    // Undoes both halves of attaching: the old procedure goes back into the window, and the handle
    // leaves the permanent map.
    EXPECT_EQ(w.UnsubclassWindow(), h);
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&OriginalProc));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
    // With no permanent object left, FromHandle supplies a temporary one. It belongs to the
    // class's own bookkeeping, so the test does not delete it.
    CWnd* temp = CWnd::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, h);
    EXPECT_EQ(CWnd::FromHandle(h), temp) << "the same temporary while the window lives";
    // w no longer holds this window, so its destructor would not destroy it.
    DestroyWindow(h);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
}

TEST_F(CWndTest, DeletingTheObjectDestroysTheWindowAndPostNcDestroyMayDeleteIt)
{
    HWND h;
    {
        CBaseWnd w;
        ASSERT_TRUE(
            w.Create(kOriginalClass, "", 0, CRect(0, 0, 5, 5), CWnd::FromHandle(parent), 1));
        // The handle is copied out because the object is gone when the checks run.
        h = w.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);

    // Static because a member function of a local class cannot use the enclosing function's
    // automatic variables. It is set to zero below, so a repeated run counts afresh.
    static int deleted;
    struct CSelfDeleting : CWnd
    {
        ~CSelfDeleting() override { ++deleted; }
        // Deleting here relies on PostNcDestroy being the last use of the object. A class that
        // does this must be created with new, and its pointer is dead once DestroyWindow returns.
        void PostNcDestroy() override { delete this; }
    };
    deleted = 0;
    auto* self = new CSelfDeleting;
    ASSERT_TRUE(self->CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr));
    // Copied first because self may not be touched after the window is destroyed.
    HWND sh = self->m_hWnd;
    DestroyWindow(sh);
    // Exactly one deletion: the destructor, which runs while the window is going away, must not
    // start a second destruction.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(sh), nullptr);
}

// Answers WM_CREATE with -1, which tells the system to give up the window. PostNcDestroy just
// counts, since the object lives on the stack.
class CRefuseCreate : public CWnd
{
public:
    int ncDestroyed = 0;
    afx_msg int OnCreate(LPCREATESTRUCT) { return -1; }
    void PostNcDestroy() override { ++ncDestroyed; }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CRefuseCreate, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()
// clang-format on

TEST_F(CWndTest, FailedCreationLeavesTheObjectWithoutAWindow)
{
    CRefuseCreate refused;
    EXPECT_FALSE(refused.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    EXPECT_EQ(refused.m_hWnd, nullptr);
    EXPECT_EQ(refused.ncDestroyed, 1) << "the window was made and destroyed again";
    CWnd plain;
    // With an unknown class no window comes into being, so there is nothing to attach to and the
    // handle stays null.
    EXPECT_FALSE(plain.CreateEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    EXPECT_EQ(plain.m_hWnd, nullptr);
}

// Throws from the hook that runs while the object is being attached, before creation has finished.
// The counter shows whether the window was still taken down in the normal way.
class CThrowsWhenAttached : public CWnd
{
public:
    int ncDestroyed = 0;
    void PreSubclassWindow() override { throw std::runtime_error("no storage"); }
    void PostNcDestroy() override { ++ncDestroyed; }
};

TEST_F(CWndTest, AnExceptionWhileAttachingLeavesNoWindowBehind)
{
    CThrowsWhenAttached w;
    // The original exception type has to come out of Create, after passing through the window
    // creation in between.
    EXPECT_THROW(
        w.Create(kOriginalClass, "", WS_VISIBLE, CRect(0, 0, 5, 5), CWnd::FromHandle(parent), 4),
        std::runtime_error);
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(w.ncDestroyed, 1);
    // The fixture gives the parent no children, so any child found here would be the leftover
    // window.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr) << "the half-made child is gone";
    // The next creation is not attached to the object that failed.
    CBaseWnd next;
    ASSERT_TRUE(next.Create(kOriginalClass, "", 0, CRect(0, 0, 5, 5), CWnd::FromHandle(parent), 5));
    EXPECT_EQ(CWnd::FromHandlePermanent(next.m_hWnd), &next);
}

// The parent of a control handles its key before the control sees it (the control's Tab rule).
class CKeyParent : public CWnd
{
public:
    std::vector<UINT> seen;
    // A key is noted before the decision to consume it, so Tab appears in seen as well. Returning
    // TRUE ends the handling: the message is neither translated into WM_CHAR nor dispatched.
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN)
        {
            seen.push_back(static_cast<UINT>(pMsg->wParam));
            if (pMsg->wParam == VK_TAB)
                return TRUE;
        }
        return CWnd::PreTranslateMessage(pMsg);
    }
};

class CKeyChild : public CWnd
{
public:
    std::vector<UINT> chars;
    afx_msg void OnChar(UINT nChar, UINT, UINT) { chars.push_back(nChar); }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CKeyChild, CWnd)
    ON_WM_CHAR()
END_MESSAGE_MAP()
// clang-format on

TEST_F(CWndTest, PreTranslationWalksFromTheChildUpThroughItsParents)
{
    CKeyParent outer;
    ASSERT_TRUE(outer.CreateEx(0, nullptr, "outer", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                               nullptr));
    CKeyChild child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 50, 50), &outer, 3));
    // Injected keys go to the window with the focus, so the child needs it for the walk to start
    // there.
    child.SetFocus();
    platform::InjectKey('A');
    platform::InjectKey(VK_TAB);
    EXPECT_EQ(outer.seen, (std::vector<UINT>{'A', VK_TAB}));
    // InjectKey takes a key code, and 'A' without Shift is translated to the character 'a'.
    EXPECT_EQ(child.chars, (std::vector<UINT>{'a'})) << "Tab was consumed before translation";

    MSG msg{child.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    // Given no stop window, the walk climbs from the child to outer, whose TRUE for Tab becomes
    // the result. With the child as the stop, outer is not asked.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &msg));
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(child.m_hWnd, &msg)) << "the walk stops at hWndStop";
}

// A control that handles its own EN_CHANGE; its parent must not see it.
class CReflecting : public CWnd
{
public:
    int changes = 0;
    afx_msg void OnChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CReflecting, CWnd)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()
// clang-format on

class CCommandParent : public CWnd
{
public:
    // Shared by the entries for controls 8 and 9. Because 8 has an entry too, a count of zero
    // after its EN_CHANGE means the reflection held it back, not that the map lacked it.
    int changes = 0;
    int clicks = 0;
    int menu = 0;
    afx_msg void OnChildChange() { ++changes; }
    afx_msg void OnButton() { ++clicks; }
    afx_msg void OnMenu() { ++menu; }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CCommandParent, CWnd)
    ON_EN_CHANGE(8, OnChildChange)
    ON_EN_CHANGE(9, OnChildChange)
    ON_BN_CLICKED(10, OnButton)
    ON_COMMAND(500, OnMenu)
END_MESSAGE_MAP()
// clang-format on

TEST_F(CWndTest, NotificationsAreReflectedCommandsRoutedByIdAndCode)
{
    CCommandParent p;
    ASSERT_TRUE(
        p.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    CReflecting reflecting;
    ASSERT_TRUE(reflecting.Create(nullptr, "", WS_VISIBLE, CRect(0, 0, 10, 10), &p, 8));
    // For a child window the menu argument carries the control ID, here 9. Made through the plain
    // API, this control has no CWnd object that could take a reflected notification.
    HWND plain = CreateWindowExA(0, kOriginalClass, "", WS_CHILD, 0, 0, 5, 5, p.m_hWnd,
                                 reinterpret_cast<HMENU>(9), nullptr, nullptr);
    // The ID sits in the low word and the notification code in the high word. lParam names the
    // control, which is how the reflecting object is found.
    p.SendMessage(WM_COMMAND, MAKEWPARAM(8, EN_CHANGE),
                  reinterpret_cast<LPARAM>(reflecting.m_hWnd));
    EXPECT_EQ(reflecting.changes, 1);
    EXPECT_EQ(p.changes, 0) << "the control took its own notification";
    p.SendMessage(WM_COMMAND, MAKEWPARAM(9, EN_CHANGE), reinterpret_cast<LPARAM>(plain));
    EXPECT_EQ(p.changes, 1) << "no object for that control: the parent's map";

    HWND button = CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE, 50, 50, 40, 20,
                                  p.m_hWnd, reinterpret_cast<HMENU>(10), nullptr, nullptr);
    ASSERT_TRUE(button);
    // The button covers 50 to 90 across and 50 to 70 down, so the point (60, 60) lies inside it.
    platform::InjectClick(p.m_hWnd, POINT{60, 60});
    EXPECT_EQ(p.clicks, 1);
    EXPECT_EQ(GetFocus(), button) << "a push button takes the focus when clicked";
    // Code 0 with no control handle is the form of a menu command. The same ID with EN_CHANGE as
    // its code must find no entry.
    p.SendMessage(WM_COMMAND, MAKEWPARAM(500, 0), 0);
    EXPECT_EQ(p.menu, 1);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(500, EN_CHANGE), 0);
    EXPECT_EQ(p.menu, 1) << "ON_COMMAND takes menu and accelerator codes only";
}

TEST_F(CWndTest, WaitCursorIsCountedAndRestored)
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    SetCursor(arrow);
    CCmdTarget target;
    // The count is shared between BeginWaitCursor and CWaitCursor: this call makes it 1 and the
    // inner object makes it 2.
    target.BeginWaitCursor();
    EXPECT_EQ(GetCursor(), wait);
    {
        CWaitCursor inner;
        EXPECT_EQ(AfxWaitCursorCount(), 2);
        SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
        // Restore shows the wait cursor again after other code has changed it, and does not alter
        // the count.
        inner.Restore();
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), wait) << "one Begin still open";
    // The count drops to zero here, and the cursor in place before the first Begin comes back.
    target.EndWaitCursor();
    EXPECT_EQ(GetCursor(), arrow);
    target.EndWaitCursor();
    EXPECT_EQ(AfxWaitCursorCount(), 0) << "an unmatched End does not go below zero";
    EXPECT_EQ(platform::SystemCursorId(wait), 32514u);
}

TEST_F(CWndTest, CenterWindowCentresOnTheOwnerOrTheWorkArea)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                               nullptr, nullptr));
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(WS_EX_DLGMODALFRAME, nullptr, "Progress", WS_POPUP | WS_CAPTION, 0,
                               0, 200, 100, owner.m_hWnd, nullptr));
    popup.CenterWindow();
    CRect r;
    popup.GetWindowRect(&r);
    // The owner's centre is (100 + 400 / 2, 100 + 300 / 2) = (300, 250). Half of 200 by 100 taken
    // from it gives the corner (200, 200).
    EXPECT_EQ(r, CRect(200, 200, 400, 300));
    owner.ShowWindow(SW_HIDE);
    popup.CenterWindow();
    popup.GetWindowRect(&r);
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // The formula takes the work area to start at x = 0; with another left edge the expected value
    // would need that offset.
    EXPECT_EQ(r.left, (work.right - 200) / 2) << "a hidden owner: the work area";
    // The caption and the modal frame are non-client: the client area is smaller by them.
    CRect client;
    popup.GetClientRect(&client);
    // The frame is counted on both sides, while the caption is taken from the height alone.
    EXPECT_EQ(client.Width(), 200 - 2 * GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(client.Height(),
              100 - 2 * GetSystemMetrics(SM_CYDLGFRAME) - GetSystemMetrics(SM_CYCAPTION));
}

TEST_F(CWndTest, TextFontAndDcWrappers)
{
    CWnd w;
    ASSERT_TRUE(w.CreateEx(0, "Static", "label", WS_POPUP, 10, 10, 100, 30, nullptr, nullptr));
    CString text;
    w.GetWindowText(text);
    EXPECT_STREQ(text, "label");
    // One Korean character in two bytes. The length expected below is 2 because the text is
    // counted in bytes.
    w.SetWindowText("\xC7\xD1");
    EXPECT_EQ(w.GetWindowTextLength(), 2);

    CFont font;
    // The size is given in tenths of a point. 90 means 9 points, and 9 * 96 / 72 = 12 pixels; the
    // negative sign marks a character height.
    ASSERT_TRUE(font.CreatePointFont(90, "Gulim"));
    LOGFONT lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -12) << "9 points at 96 dpi";
    EXPECT_STREQ(lf.lfFaceName, "Gulim");
    w.SetFont(&font);
    // Compares the GDI handles, as GetFont may return a different wrapper object for the same
    // font.
    EXPECT_EQ(w.GetFont()->m_hObject, font.m_hObject);

    CClientDC dc(&w);
    CFont* old = dc.SelectObject(&font);
    EXPECT_EQ(dc.GetTextExtent("abcd", 4), CSize(24, 12));
    // The font is taken out of the DC here and out of the window below. It is declared after w, so
    // it is destroyed first and must not still be in use.
    dc.SelectObject(old);
    w.SetFont(nullptr, FALSE);
}
} // namespace
