// CRichEditCtrl over a "RichEdit50W" window: creation through the class library and each
// wrapper member reaching its message.
#include "platform/mfc/CRichEditCtrl.h"
#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Creates a real rich edit child window under a plain parent and checks that calls on the
// CRichEditCtrl wrapper take effect in it. SetUp registers a window class, creates the parent and
// attaches it to parentWnd, which the tests pass to Create; TearDown undoes these steps in
// reverse. One long test runs the members in sequence on a single control, so its later checks
// depend on the text, selection and clipboard left by earlier ones. The last test follows the
// reference count of an OLE callback that is offered once during creation and again afterwards.
class RichEditCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "RichEditCtrlTestParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "RichEditCtrlTestParent", "parent", WS_OVERLAPPED, 0, 0, 400,
                                 300, nullptr, nullptr, nullptr, nullptr);
        // A fatal failure here keeps the test body from running without a parent.
        ASSERT_NE(parent, nullptr);
        parentWnd.Attach(parent);
    }
    void TearDown() override
    {
        // Detached first, so that parentWnd no longer holds the handle when the window is
        // destroyed. The class can be unregistered only once its window is gone.
        parentWnd.Detach();
        DestroyWindow(parent);
        UnregisterClassA("RichEditCtrlTestParent", nullptr);
    }

    // Declared first, so it is set up before parentWnd and outlives it.
    platform::ScopedTestRoot root;
    HWND parent = nullptr;
    CWnd parentWnd;
};
} // namespace

TEST_F(RichEditCtrlTest, CreateMakesARichEditChild)
{
    CRichEditCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(WS_CHILD | ES_MULTILINE, RECT{0, 0, 200, 100}, &parentWnd, 5));
    char name[32] = {};
    GetClassNameA(ctrl.m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, MSFTEDIT_CLASS);
    EXPECT_EQ(GetParent(ctrl.m_hWnd), parent);
    EXPECT_EQ(GetDlgCtrlID(ctrl.m_hWnd), 5);
    RECT rect{};
    ctrl.GetRect(&rect);
    EXPECT_EQ(rect.right, 200);
    ctrl.DestroyWindow();
}

TEST_F(RichEditCtrlTest, MembersSendTheirMessages)
{
    CRichEditCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(WS_CHILD | ES_MULTILINE, RECT{0, 0, 200, 100}, &parentWnd, 6));
    // The paragraph end counts as one character: "one" is 0 to 2, the end is 3 and "two" starts at
    // 4. The positions expected below follow from this.
    ctrl.ReplaceSel("one\ntwo");
    EXPECT_EQ(ctrl.GetLineCount(), 2);
    EXPECT_EQ(ctrl.LineIndex(1), 4);
    EXPECT_EQ(ctrl.LineFromChar(5), 1);
    // The argument is a character position, not a line number. Position 1 lies in "one", whose
    // length leaves out the paragraph end.
    EXPECT_EQ(ctrl.LineLength(1), 3);
    char line[16] = {};
    // Here the line end is included as CR LF: 3 + 2 = 5 bytes.
    EXPECT_EQ(ctrl.GetLine(0, line, sizeof line), 5);
    EXPECT_EQ(std::string(line, 5), "one\r\n");
    ctrl.SetSel(0, 3);
    LONG start = 0, end = 0;
    ctrl.GetSel(start, end);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(ctrl.GetSelectionType(), SEL_TEXT | SEL_MULTICHAR);
    EXPECT_TRUE(ctrl.GetModify());
    ctrl.SetModify(FALSE);
    EXPECT_FALSE(ctrl.GetModify());
    // The call returns the mask it replaces, which is 0 on a new control.
    EXPECT_EQ(ctrl.SetEventMask(ENM_CHANGE), 0u);
    EXPECT_EQ(ctrl.GetEventMask(), static_cast<DWORD>(ENM_CHANGE));
    // An upper bound of -1 searches to the end of the text.
    FINDTEXTEXA find{{0, -1}, "two", {}};
    EXPECT_EQ(ctrl.FindText(FR_DOWN, &find), 4);
    ctrl.SetReadOnly(TRUE);
    EXPECT_TRUE(GetWindowLongA(ctrl.m_hWnd, GWL_STYLE) & ES_READONLY);
    ctrl.SetReadOnly(FALSE);
    // Selects everything, so the cut empties the control and the paste below has the whole text to
    // bring back.
    ctrl.SetSel(0, -1);
    ctrl.Cut();
    EXPECT_EQ(ctrl.GetTextLength(), 0);
    EXPECT_TRUE(ctrl.CanPaste());
    ctrl.Paste();
    EXPECT_EQ(ctrl.GetTextLength(), 8); // "one\r\ntwo" in CR LF form
    EXPECT_TRUE(ctrl.CanUndo());
    ctrl.EmptyUndoBuffer();
    EXPECT_FALSE(ctrl.CanUndo());
    CHARFORMAT2 cf{};
    cf.dwMask = CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    ctrl.SetSel(0, 3);
    EXPECT_TRUE(ctrl.SetSelectionCharFormat(cf));
    CHARFORMAT2 back{};
    ctrl.GetSelectionCharFormat(back);
    EXPECT_TRUE(back.dwEffects & CFE_BOLD);
    ctrl.DestroyWindow();
}

namespace
{
// A callback that only counts its references.
struct CountingCallback : IRichEditOleCallback
{
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Counts from 0 and deletes nothing at 0, because the callback is a member of the control
    // object.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetNewStorage(IStorage**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetInPlaceContext(LPOLEINPLACEFRAME*, LPOLEINPLACEUIWINDOW*,
                                                LPOLEINPLACEFRAMEINFO) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ShowContainerUI(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE QueryInsertObject(CLSID*, IStorage*, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeleteObject(LPOLEOBJECT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE QueryAcceptData(LPDATAOBJECT, CLIPFORMAT*, DWORD, BOOL, HGLOBAL) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(CHARRANGE*, DWORD, LPDATAOBJECT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDragDropEffect(BOOL, DWORD, LPDWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetContextMenu(WORD, LPOLEOBJECT, CHARRANGE*, HMENU*) override
    {
        return S_OK;
    }
    ULONG refs = 0;
};

// Installs the callback as the editor does: at subclassing, then again after creation.
class SubclassingCtrl : public CRichEditCtrl
{
public:
    CountingCallback callback;
    // Starts as TRUE, so a FALSE can only have come from the call in PreSubclassWindow.
    BOOL atSubclass = TRUE;

protected:
    void PreSubclassWindow() override
    {
        CRichEditCtrl::PreSubclassWindow();
        // Runs while Create is still in progress, before the window can take the message.
        atSubclass = SetOLECallback(&callback);
    }
};
} // namespace

TEST_F(RichEditCtrlTest, CallbackSentDuringCreationWaitsForTheWindow)
{
    SubclassingCtrl ctrl;
    ASSERT_TRUE(ctrl.Create(WS_CHILD | ES_MULTILINE, RECT{0, 0, 200, 100}, &parentWnd, 8));
    // The early call fails and takes no reference, so the caller has to install the callback again
    // once Create has returned.
    EXPECT_FALSE(ctrl.atSubclass);
    EXPECT_EQ(ctrl.callback.refs, 0u);
    EXPECT_TRUE(ctrl.SetOLECallback(&ctrl.callback));
    EXPECT_EQ(ctrl.callback.refs, 1u);
    ctrl.DestroyWindow(); // the window gives its reference back
    EXPECT_EQ(ctrl.callback.refs, 0u);
}
