// The editor window through the real message path: creation and its callback, Enter with the
// line cap and with indentation, the wheel, focus, the cursor and the change notification.
#include "editor/DocEditOleCallback.h"
#include "editor/EditorLibrary.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/RecordingStorage.h"

#include "platform/mfc/COleException.h"
#include "platform/richedit/RichEditWindow.h"

#include "platform/win/codepage.h"
#include "platform/win/fileapi.h"
#include "platform/win/libloader.h"
#include "platform/win/paths.h"

#include <algorithm>
#include <filesystem>

namespace editortest
{
namespace
{
// Creates editors in the fixture's parent, feeds them injected keys, text, clicks and wheel turns,
// and then checks window, text and OLE callback. The creation tests also provoke failures, by
// unregistering the library, blocking the temporary folder or refusing the callback, and look at
// what is left behind. Where destruction is part of the check, a test clears m_editors itself
// instead of waiting for TearDown. TempFolderEmpty looks in the host folder behind the Windows
// temp path for leftover compound files and counts a missing folder as empty.
bool TempFolderEmpty()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::filesystem::path folder = platform::MapPath(temp);
    return !std::filesystem::exists(folder) || std::filesystem::is_empty(folder);
}

using DocEditCreate = EditorWindowTest;

TEST_F(DocEditCreate, MakesARichEditChildWithItsCallbackAndChangeNotifications)
{
    ProbeEdit* edit = MakeEditor();
    ASSERT_NE(edit->m_hWnd, nullptr);
    char className[64] = {};
    GetClassNameA(edit->m_hWnd, className, sizeof className);
    EXPECT_STREQ(className, "RichEdit50W");
    EXPECT_EQ(GetParent(edit->m_hWnd), m_parent);
    EXPECT_EQ(GetDlgCtrlID(edit->m_hWnd), 1);
    // Without this bit in the mask a rich edit sends no EN_CHANGE. Only the one bit is tested, so
    // others may be set too.
    EXPECT_TRUE(SendMessageA(edit->m_hWnd, EM_GETEVENTMASK, 0, 0) & ENM_CHANGE);
    // In RTF mode the callback is installed, at the latest by the retry in OnCreate (the rich
    // edit cannot take it yet while the window is being attached).
    ASSERT_NE(edit->m_pOleCallback, nullptr);
    EXPECT_EQ(edit->m_pOleCallback->m_nRefs, 2u); // the editor's and the rich edit's
}

TEST_F(DocEditCreate, LoadsTheLibraryOnceForTwoEditors)
{
    m_editors.clear();
    // TearDown does not free the library, so an earlier test may have left it loaded. The test has
    // to start unloaded for the last check to mean anything.
    FreeEditorLibrary();
    ASSERT_EQ(GetModuleHandleA("MSFTEDIT.DLL"), nullptr);
    MakeEditor();
    MakeEditor(TRUE, 0, TRUE, {0, 300, 400, 400});
    EXPECT_NE(GetModuleHandleA("MSFTEDIT.DLL"), nullptr);
    m_editors.clear();
    // One reference was taken: one FreeLibrary unloads it.
    FreeEditorLibrary();
    EXPECT_EQ(GetModuleHandleA("MSFTEDIT.DLL"), nullptr);
}

TEST_F(DocEditCreate, NoWindowWhileTheLibraryCannotBeLoadedAndTriesAgainLater)
{
    m_editors.clear();
    FreeEditorLibrary();
    // The library was freed first, so Create cannot use a copy that is still loaded and has to
    // fail.
    ASSERT_TRUE(platform::UnregisterBuiltinModule("MSFTEDIT.DLL"));
    ProbeEdit edit(nullptr);
    RECT rect = {0, 0, 100, 100};
    EXPECT_FALSE(edit.Create(WS_CHILD | ES_MULTILINE, rect, &m_parentWnd, 1));
    EXPECT_EQ(edit.m_hWnd, nullptr);
    // The failed attempt must not leave a child window behind in the parent either.
    EXPECT_EQ(GetWindow(m_parent, GW_CHILD), nullptr);
    // Puts the module back for the second attempt on the same object, and for later tests in the
    // process.
    platform::RegisterBuiltinModule("MSFTEDIT.DLL",
                                    [] { return richedit::RegisterRichEditClass(); }, {}, {});
    EXPECT_TRUE(edit.Create(WS_CHILD | ES_MULTILINE, rect, &m_parentWnd, 1));
    EXPECT_NE(GetModuleHandleA("MSFTEDIT.DLL"), nullptr);
}

TEST_F(DocEditCreate, GivesUpTheCallbackOnceWhenTheWindowGoesOrTheObjectIsDeleted)
{
    ProbeEdit* destroyed = MakeEditor();
    ::DestroyWindow(destroyed->m_hWnd);
    // The object outlives its window here. Its pointer has to be cleared with the window, or the
    // destructor would give up the same callback again.
    EXPECT_EQ(destroyed->m_pOleCallback, nullptr);
    MakeEditor(TRUE, 0, TRUE, {0, 300, 400, 400});
    // Deleting the editors (one with its window) frees both callbacks and their compound files.
    m_editors.clear();
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DocEditCreate, NoWindowWhenTheCallbackStorageCannotBeMade)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = platform::MapPath(temp);
    // With a trailing slash the path would name a directory, and fopen could not create a file
    // there.
    while (!folder.empty() && folder.back() == '/')
    {
        folder.pop_back();
    }
    std::filesystem::remove_all(folder);
    std::FILE* blocker = std::fopen(folder.c_str(), "w"); // a file where the folder should be
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);

    // No file can be created below a path that is itself a plain file, so the callback gets no
    // storage. Create then has to fail as a whole, with neither window nor callback left.
    ProbeEdit edit(nullptr);
    RECT rect = {0, 0, 100, 100};
    EXPECT_FALSE(edit.Create(WS_CHILD | ES_MULTILINE, rect, &m_parentWnd, 1));
    EXPECT_EQ(edit.m_hWnd, nullptr);
    EXPECT_EQ(edit.m_pOleCallback, nullptr);
    EXPECT_EQ(GetWindow(m_parent, GW_CHILD), nullptr);
}

TEST_F(DocEditCreate, RetriesARefusedCallbackInRtfModeOnly)
{
    struct Case
    {
        BOOL rtfMode;
        int requests;
        ULONG refs; // 2 when the rich edit holds the callback too
    };
    // One request is refused in both cases. In RTF mode the second request is accepted, which
    // gives 2 requests and 2 references; otherwise the single request fails and only the editor's
    // own reference remains.
    for (const Case& c : {Case{TRUE, 2, 2}, Case{FALSE, 1, 1}})
    {
        auto edit = std::make_unique<ProbeEdit>(nullptr);
        // Set before Create, because the requests are made while the window is being created.
        edit->refuseCallbacks = 1;
        edit->m_bRtfMode = c.rtfMode;
        RECT rect = {0, 0, 200, 100};
        ASSERT_TRUE(edit->Create(WS_CHILD | ES_MULTILINE, rect, &m_parentWnd, 1));
        // The flag is false in both cases, even where the retry succeeded, so it does not tell
        // whether the rich edit holds the callback.
        EXPECT_FALSE(edit->m_bOleCallbackSet);
        EXPECT_EQ(edit->callbackRequests, c.requests) << "rtf mode " << c.rtfMode;
        ASSERT_NE(edit->m_pOleCallback, nullptr);
        EXPECT_EQ(edit->m_pOleCallback->m_nRefs, c.refs) << "rtf mode " << c.rtfMode;
    }
}

TEST_F(DocEditCreate, EmbeddedObjectsGetNumberedStoragesRemovedWithTheCallback)
{
    ProbeEdit* edit = MakeEditor();
    // Two pictures streamed in: each asks the callback for a storage.
    SetRtf(edit, "a" + kPicture + "b" + kPicture + "c\\par");
    ASSERT_NE(edit->m_pOleCallback, nullptr);
    EXPECT_EQ(edit->m_pOleCallback->m_nStorages, 2);
    IStorage* root = edit->m_pOleCallback->m_pRootStorage;
    // Keeps the root storage alive after the callback is gone, so that its elements can still be
    // probed.
    root->AddRef();
    m_editors.clear();
    for (const char16_t* name : {u"REOLEStorage1", u"REOLEStorage2"})
    {
        EXPECT_EQ(ProbeSubStorage(root, name), STG_E_FILENOTFOUND);
    }
    // This reference has to go before the folder is checked, as the open storage keeps its
    // temporary file.
    root->Release();
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(DocEditCreate, StorageFailureDuringStreamInReachesTheCallerAsAnOleException)
{
    ProbeEdit* edit = MakeEditor();
    RecordingStorage failing;
    failing.createResult = STG_E_MEDIUMFULL;
    // The real root is kept to be put back below. The double lives on this test's stack, while the
    // editor and its callback last until TearDown.
    IStorage* real = edit->m_pOleCallback->m_pRootStorage;
    edit->m_pOleCallback->m_pRootStorage = &failing;
    // Starts as S_OK, so the check below also fails when no exception arrives at all.
    SCODE thrown = S_OK;
    try
    {
        SetRtf(edit, "a" + kPicture + "b\\par");
    }
    catch (COleException* e)
    {
        thrown = e->m_sc;
        // MFC exceptions are thrown as pointers, and the handler that ends them has to delete
        // them.
        e->Delete();
    }
    // Stands after the catch block so that it runs whether or not the exception came.
    edit->m_pOleCallback->m_pRootStorage = real;
    EXPECT_EQ(thrown, STG_E_MEDIUMFULL);
    // The window goes on working: Enter still indents.
    TypeInto(edit, "    abc", 7, 7);
    platform::InjectKey(VK_RETURN);
    EXPECT_EQ(Text(edit), "    abc\r\n    ");
}

TEST_F(DocEditCreate, ConsumesItsChangeNotification)
{
    struct Parent : CWnd
    {
        int changes = 0;
        BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
        {
            // The base class offers the notification to the child first. Only an EN_CHANGE that
            // the editor did not handle itself is counted.
            BOOL handled = CWnd::OnCommand(wParam, lParam);
            if (HIWORD(wParam) == EN_CHANGE && !handled)
            {
                ++changes;
            }
            return handled;
        }
    };
    Parent parent;
    // A window can be attached to one CWnd at a time, so the fixture's has to let go before this
    // one takes over.
    m_parentWnd.UnsubclassWindow();
    parent.SubclassWindow(m_parent);
    {
        ProbeEdit edit(nullptr);
        RECT rect = {0, 0, 200, 100};
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, rect, &parent, 1));
        ::SetFocus(edit.m_hWnd);
        platform::InjectText("typed");
        // Proves that the text did change, without which a count of zero would say nothing.
        EXPECT_EQ(Text(&edit), "typed");
    }
    EXPECT_EQ(parent.changes, 0);
    parent.UnsubclassWindow();
    // TearDown unsubclasses m_parentWnd, so the window is handed back to it.
    m_parentWnd.SubclassWindow(m_parent);
}

// ---- Enter -----------------------------------------------------------------------------------

struct EnterCase
{
    const char* name;
    BOOL scroll;
    int maxLines;
    const char* text;
    // Counted in rich edit positions, where a paragraph end is one character although the text
    // shows "\r\n". In "x\r\n   y" the caret 6 is the end: 1 for x, 1 for the break, 3 spaces and
    // 1 for y.
    LONG caret;
    const char* after;
};

using DocEditEnter = EditorWindowTest;

TEST_F(DocEditEnter, CapsLinesOrIndentsTheNewLine)
{
    // With scrolling on, Enter repeats the leading spaces of the caret's line and stops at a tab.
    // With scrolling off, the line cap decides: two lines under a cap of 2 or 1 stay as they are,
    // and under a cap of 3 a new line is added without indentation.
    const EnterCase cases[] = {
        {"four spaces kept", TRUE, 0, "    abc", 7, "    abc\r\n    "},
        {"tab gives none", TRUE, 0, "\tabc", 4, "\tabc\r\n"},
        {"spaces up to a tab", TRUE, 0, "  \tabc", 6, "  \tabc\r\n  "},
        {"split inside the line", TRUE, 0, "    abcdef", 6, "    ab\r\n    cdef"},
        {"indentation of the second line", TRUE, 0, "x\r\n   y", 6, "x\r\n   y\r\n   "},
        {"no indentation without spaces", TRUE, 0, "abc", 3, "abc\r\n"},
        {"cap reached", FALSE, 2, "  a\r\n  b", 7, "  a\r\n  b"},
        {"cap passed", FALSE, 1, "  a\r\n  b", 7, "  a\r\n  b"},
        {"one line below the cap", FALSE, 3, "  a\r\n  b", 7, "  a\r\n  b\r\n"},
    };
    for (const EnterCase& c : cases)
    {
        ProbeEdit* edit = MakeEditor(c.scroll, c.maxLines);
        TypeInto(edit, c.text, c.caret, c.caret);
        platform::InjectKey(VK_RETURN);
        EXPECT_EQ(Text(edit), c.after) << c.name;
        m_editors.clear();
    }
}

TEST_F(DocEditEnter, IndentationIsAnUndoableEdit)
{
    ProbeEdit* edit = MakeEditor();
    TypeInto(edit, "    abc", 7, 7);
    platform::InjectKey(VK_RETURN);
    ASSERT_EQ(Text(edit), "    abc\r\n    ");
    ASSERT_TRUE(SendMessageA(edit->m_hWnd, EM_CANUNDO, 0, 0));
    // Takes back the four spaces but not the line break, so the indentation is an undo step of its
    // own.
    SendMessageA(edit->m_hWnd, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(edit), "    abc\r\n");
}

// ---- Wheel, focus, cursor --------------------------------------------------------------------

using DocEditInput = EditorWindowTest;

TEST_F(DocEditInput, CtrlWheelAloneIsSuppressed)
{
    struct Case
    {
        UINT flags;
        bool scrolls;
    };
    std::string text;
    // Far more lines than fit into an editor 300 pixels high, so there is something to scroll.
    for (int i = 0; i < 200; ++i)
    {
        text += "line\r\n";
    }
    // Only Control with no other key or button is held back; adding Shift or the left button lets
    // the wheel through again.
    for (const Case& c : {Case{0, true}, Case{MK_CONTROL, false}, Case{MK_CONTROL | MK_SHIFT, true},
                          Case{MK_CONTROL | MK_LBUTTON, true}, Case{MK_SHIFT, true}})
    {
        ProbeEdit* edit = MakeEditor();
        SetText(edit, text);
        ::SetFocus(edit->m_hWnd);
        // A negative delta scrolls down. From the top of the text, an upward turn would move
        // nothing and hide the difference.
        platform::InjectWheel(edit->m_hWnd, -WHEEL_DELTA, c.flags);
        bool scrolled = SendMessageA(edit->m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0) > 0;
        EXPECT_EQ(scrolled, c.scrolls) << "flags " << c.flags;
        // An unmoved view alone would not prove suppression, so the test also checks whether the
        // message reached the default handling.
        bool reachedDefault = false;
        for (UINT m : edit->defaults)
        {
            reachedDefault = reachedDefault || m == WM_MOUSEWHEEL;
        }
        EXPECT_EQ(reachedDefault, c.scrolls) << "flags " << c.flags;
        m_editors.clear();
    }
}

TEST_F(DocEditInput, FocusedFiresOncePerFocusChangeAfterTheEditorHasTheFocus)
{
    RecordingOwner owner;
    ProbeEdit* edit = MakeEditor(TRUE, 0, TRUE, {0, 0, 400, 300}, owner.Control());
    // Has the rich edit handled WM_SETFOCUS when the event comes?
    owner.Probe = [edit]
    {
        return std::find(edit->defaults.begin(), edit->defaults.end(),
                         static_cast<UINT>(WM_SETFOCUS)) != edit->defaults.end();
    };
    SetText(edit, "text");
    platform::InjectClick(edit->m_hWnd, {20, 10});
    // An ASSERT, because the lines below index the first event.
    ASSERT_EQ(owner.Events().size(), 1u);
    EXPECT_EQ(owner.Events()[0].dispid, 1);
    EXPECT_EQ(owner.Events()[0].focus, edit->m_hWnd);
    EXPECT_TRUE(owner.Events()[0].probed);
    platform::InjectClick(edit->m_hWnd, {30, 10}); // already focused: no change
    EXPECT_EQ(owner.Events().size(), 1u);
    ::SetFocus(m_parent);
    // Losing the focus fires nothing; the count rises again only when the editor regains it.
    EXPECT_EQ(owner.Events().size(), 1u);
    platform::InjectClick(edit->m_hWnd, {20, 10});
    EXPECT_EQ(owner.Events().size(), 2u);
}

TEST_F(DocEditInput, IBeamOverTheClientArea)
{
    ProbeEdit* edit = MakeEditor();
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR ibeam = LoadCursorA(nullptr, IDC_IBEAM);
    ASSERT_NE(arrow, ibeam);
    // Starts from a known cursor, so that the change to the I-beam can be seen.
    SetCursor(arrow);
    SendMessageA(edit->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(500, 10)); // beyond the right edge
    EXPECT_EQ(GetCursor(), arrow);
    // The editor is 400 pixels wide, so x = 50 lies in its client area while 500 above does not.
    SendMessageA(edit->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 10));
    EXPECT_EQ(GetCursor(), ibeam);
    EXPECT_EQ(edit->defaults.back(), static_cast<UINT>(WM_MOUSEMOVE)); // then default handling
}
} // namespace
} // namespace editortest
