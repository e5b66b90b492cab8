// The editor's context menu through the real menu path: items and greying as the desktop saw
// them, each command, dismissal, and the order of command, WM_NULL and default handling.
#include "platform/win/codepage.h"
#include "tests/editor/EditorTestSupport.h"

#include <algorithm>
#include <set>

namespace editortest
{
namespace
{
// Keeps the menu requests (with their screen points) besides the scripted answers.
class MenuDesktop : public platform::ScriptedDesktop
{
public:
    // The request is copied before the base class answers, so a menu that ends up dismissed is
    // recorded as well.
    UINT TrackPopupMenu(const platform::MenuRequest& request) override
    {
        requests.push_back(request);
        return ScriptedDesktop::TrackPopupMenu(request);
    }
    std::vector<platform::MenuRequest> requests;
};

// SetUp puts the recording desktop in place of the current one and TearDown takes it out. The
// desktop is a fixture member, so each test begins with no recorded requests.
class DocEditMenu : public EditorWindowTest
{
protected:
    void SetUp() override
    {
        EditorWindowTest::SetUp();
        platform::SetDesktop(&m_desktop);
    }
    void TearDown() override
    {
        // The platform holds a plain pointer to a fixture member, so it must be taken back before
        // the fixture is destroyed.
        platform::SetDesktop(nullptr);
        EditorWindowTest::TearDown();
    }
    // A right click at a client point, answered with the command (0: dismissed).
    void RightClick(CDocEdit* edit, UINT command, POINT at = {40, 10})
    {
        // With 0 nothing is queued, and the tests count on the scripted desktop to report a
        // dismissed menu in that case.
        if (command != 0)
        {
            m_desktop.QueueMenuChoice(command);
        }
        platform::InjectClick(edit->m_hWnd, at, platform::MouseButton::Right);
    }
    // Collects the greyed ids of the latest menu. At least one menu must have been shown before
    // the call, because back() needs a non-empty vector. As a set, the result ignores the order of
    // the items.
    std::set<UINT> Greyed() const
    {
        std::set<UINT> ids;
        for (const platform::MenuItemRecord& item : m_desktop.requests.back().items)
        {
            if (item.Grayed())
            {
                ids.insert(item.id);
            }
        }
        return ids;
    }

    MenuDesktop m_desktop;
};

TEST_F(DocEditMenu, ShowsTheSixCommandsAtTheClickOnTheScreen)
{
    ProbeEdit* edit = MakeEditor();
    RightClick(edit, 0, {40, 10});
    ASSERT_EQ(m_desktop.requests.size(), 1u);
    const platform::MenuRequest& menu = m_desktop.requests[0];
    // TPM_RETURNCMD makes TrackPopupMenu return the chosen id instead of sending WM_COMMAND, so
    // the editor itself has to run the command.
    EXPECT_EQ(menu.flags, static_cast<UINT>(TPM_RIGHTBUTTON | TPM_RETURNCMD));
    EXPECT_EQ(menu.owner, edit->m_hWnd);
    POINT screen = {40, 10};
    // Converts in place: screen starts as the client point {40, 10} and holds screen coordinates
    // afterwards.
    ClientToScreen(edit->m_hWnd, &screen);
    EXPECT_EQ(menu.x, screen.x);
    EXPECT_EQ(menu.y, screen.y);
    struct Item
    {
        UINT id;
        const char* text; // empty for a separator
    };
    // Eight rows for six commands, since the two separators are items of the menu too. Their id 0
    // is a filler that is not compared.
    const Item expected[] = {
        {IDM_DOC_UNDO, "실행취소"},
        {0, ""},
        {ID_EDIT_CUT, "잘라내기"},
        {ID_EDIT_COPY, "복사"},
        {ID_EDIT_PASTE, "붙여넣기"},
        {IDM_DOC_DELETE, "삭제"},
        {0, ""},
        {ID_EDIT_SELECT_ALL, "모두 선택"},
    };
    // Fatal on a mismatch, because the loop below indexes expected with the menu's item count.
    ASSERT_EQ(menu.items.size(), std::size(expected));
    for (size_t i = 0; i < menu.items.size(); ++i)
    {
        EXPECT_EQ(menu.items[i].separator, *expected[i].text == 0) << i;
        if (!menu.items[i].separator)
        {
            EXPECT_EQ(menu.items[i].id, expected[i].id) << i;
            // The literals here are UTF-8 while the menu carries ANSI text, so the expected text
            // is converted before comparing.
            EXPECT_EQ(menu.items[i].text, platform::Utf8ToAnsi(expected[i].text)) << i;
        }
    }
}

// Each row prepares a new editor, opens a menu that is dismissed and compares the whole set of
// greyed ids, so an item greyed by mistake fails just like one left enabled. Select All is in none
// of the expected sets.
TEST_F(DocEditMenu, GreysItemsBySelectionUndoAndClipboard)
{
    struct Case
    {
        const char* name;
        std::string rtf; // the document; empty for plain text "abc def"
        LONG selStart, selEnd;
        bool typeFirst; // type a character, so that something can be undone
        bool clipboard; // text on the clipboard
        bool readOnly;
        std::set<UINT> greyed;
    };
    // A picture takes one character position: in "a" + picture + "b" the range 1 to 2 is the
    // picture alone, and 0 to 2 is the letter with the picture. The picture alone leaves Cut, Copy
    // and Delete grey; one letter beside it enables them. The read-only row expects the same set
    // as the editable row with the same selection, so read-only does not change the greying.
    const Case cases[] = {
        {"nothing at all",
         "",
         0,
         0,
         false,
         false,
         false,
         {IDM_DOC_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, IDM_DOC_DELETE}},
        {"text selected, clipboard text", "", 0, 3, false, true, false, {IDM_DOC_UNDO}},
        {"caret only, something to undo",
         "",
         7,
         7,
         true,
         false,
         false,
         {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, IDM_DOC_DELETE}},
        {"only an object selected",
         "a" + kPicture + "b",
         1,
         2,
         false,
         true,
         false,
         {IDM_DOC_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, IDM_DOC_DELETE}},
        {"text and an object selected",
         "a" + kPicture + "b",
         0,
         2,
         false,
         false,
         false,
         {IDM_DOC_UNDO, ID_EDIT_PASTE}},
        {"read-only, text selected", "", 0, 3, false, true, true, {IDM_DOC_UNDO}},
    };
    for (const Case& c : cases)
    {
        ProbeEdit* edit = MakeEditor();
        if (c.rtf.empty())
        {
            SetText(edit, "abc def");
        }
        else
        {
            SetRtf(edit, c.rtf);
        }
        ::SetFocus(edit->m_hWnd);
        Select(edit, c.selStart, c.selEnd);
        if (c.typeFirst)
        {
            // The caret stands at 7, the end of "abc def", so the character is appended and gives
            // Undo something to take back.
            platform::InjectText("x");
        }
        if (c.clipboard)
        {
            PutOnClipboard("clip");
        }
        else
        {
            EmptyTheClipboard();
        }
        // Set after the typing, because a read-only rich edit does not accept typed characters.
        SendMessageA(edit->m_hWnd, EM_SETREADONLY, c.readOnly, 0);
        RightClick(edit, 0);
        EXPECT_EQ(Greyed(), c.greyed) << c.name;
        // Lets go of this row's editor before the next row makes its own; edit must not be used
        // after this.
        m_editors.clear();
    }
}

// Delete behaves like a cut: the removed text replaces what the clipboard held.
TEST_F(DocEditMenu, DeleteLeavesTheTextOnTheClipboardWherePasteFindsIt)
{
    ProbeEdit* edit = MakeEditor();
    TypeInto(edit, "abc def", 0, 3);
    RightClick(edit, IDM_DOC_DELETE);
    EXPECT_EQ(Text(edit), " def");
    EXPECT_EQ(ClipboardText(), "abc");
    // " def" has four characters, so 4 is its end and the pasted "abc" lands behind it.
    Select(edit, 4, 4);
    RightClick(edit, ID_EDIT_PASTE);
    EXPECT_EQ(Text(edit), " defabc");
}

// Checks text, clipboard and selection after each command, so a command that does its work but
// also disturbs one of the others fails.
TEST_F(DocEditMenu, EachCommandDoesItsEdit)
{
    struct Case
    {
        const char* name;
        LONG selStart, selEnd; // in "abc def"
        const char* typed;     // typed before the menu opens
        UINT command;
        std::string text; // after the command
        std::string clipboard;
        CHARRANGE selection;
    };
    // In the undo row the typed "x" makes "abc defx", and undoing it returns to "abc def" with the
    // caret at 7. Cut collapses the selection to 0, while copy keeps 0 to 3. The rows that expect
    // "old" show that undo and select all leave the clipboard alone.
    const Case cases[] = {
        {"cut", 0, 3, "", ID_EDIT_CUT, " def", "abc", {0, 0}},
        {"copy", 0, 3, "", ID_EDIT_COPY, "abc def", "abc", {0, 3}},
        {"undo", 7, 7, "x", IDM_DOC_UNDO, "abc def", "old", {7, 7}},
        {"select all", 2, 2, "", ID_EDIT_SELECT_ALL, "abc def", "old", {0, 7}},
    };
    for (const Case& c : cases)
    {
        ProbeEdit* edit = MakeEditor();
        TypeInto(edit, "abc def", c.selStart, c.selEnd);
        if (*c.typed != 0)
        {
            platform::InjectText(c.typed);
        }
        // Known content put there just before the menu opens, so a changed clipboard can only come
        // from the command.
        PutOnClipboard("old");
        RightClick(edit, c.command);
        EXPECT_EQ(Text(edit), c.text) << c.name;
        EXPECT_EQ(ClipboardText(), c.clipboard) << c.name;
        CHARRANGE sel = Selection(edit);
        EXPECT_EQ(sel.cpMin, c.selection.cpMin) << c.name;
        EXPECT_EQ(sel.cpMax, c.selection.cpMax) << c.name;
        m_editors.clear();
    }
}

TEST_F(DocEditMenu, CommandRunsBeforeTheDefaultHandlingThenWmNullArrives)
{
    ProbeEdit* edit = MakeEditor();
    TypeInto(edit, "abc def", 0, 3);
    // Drops the messages logged while the text was typed and selected, so that the positions below
    // belong to the right click alone.
    edit->defaults.clear();
    RightClick(edit, ID_EDIT_CUT);
    // Gives the position of the first such message in the log, or the log's size when it is not
    // there.
    auto at = [&](UINT message)
    {
        return std::find(edit->defaults.begin(), edit->defaults.end(), message) -
               edit->defaults.begin();
    };
    // These three checks must come first: a missing message gets the log's size as its position,
    // so a WM_NULL that never came would still pass as "after" the click.
    ASSERT_LT(at(WM_CUT), static_cast<long>(edit->defaults.size()));
    ASSERT_LT(at(WM_RBUTTONDOWN), static_cast<long>(edit->defaults.size()));
    ASSERT_LT(at(WM_NULL), static_cast<long>(edit->defaults.size()));
    // The cut is carried out inside the right-button handler, before the click itself is handed to
    // the default handling.
    EXPECT_LT(at(WM_CUT), at(WM_RBUTTONDOWN));
    EXPECT_LT(at(WM_RBUTTONDOWN), at(WM_NULL)); // posted, so it comes after the handler
}

TEST_F(DocEditMenu, DismissingRunsNothingButTheDefaultHandling)
{
    ProbeEdit* edit = MakeEditor();
    TypeInto(edit, "abc def", 0, 3);
    PutOnClipboard("old");
    edit->defaults.clear();
    RightClick(edit, 0);
    EXPECT_EQ(Text(edit), "abc def");
    EXPECT_EQ(ClipboardText(), "old");
    CHARRANGE sel = Selection(edit);
    EXPECT_EQ(sel.cpMin, 0);
    EXPECT_EQ(sel.cpMax, 3);
    // EM_EXSETSEL is in the list because even setting the same selection again would count as
    // doing something.
    for (UINT m : {WM_CUT, WM_COPY, WM_PASTE, EM_UNDO, EM_EXSETSEL})
    {
        EXPECT_EQ(std::count(edit->defaults.begin(), edit->defaults.end(), m), 0) << m;
    }
    EXPECT_EQ(std::count(edit->defaults.begin(), edit->defaults.end(), WM_RBUTTONDOWN), 1);
}

// Calls the handlers directly, past the greyed menu items, so the handlers' own checks are what is
// tested. The last paste, with text on the clipboard, shows that the earlier silence was a refusal
// and not a handler that never works.
TEST_F(DocEditMenu, PasteRefusesSilentlyWhenNothingCanBePasted)
{
    ProbeEdit* edit = MakeEditor();
    SetText(edit, "abc");
    EmptyTheClipboard();
    edit->defaults.clear();
    edit->OnEditPaste();
    edit->OnEditUndo(); // nothing to undo either
    EXPECT_EQ(Text(edit), "abc");
    EXPECT_EQ(std::count(edit->defaults.begin(), edit->defaults.end(), WM_PASTE), 0);
    EXPECT_EQ(std::count(edit->defaults.begin(), edit->defaults.end(), EM_UNDO), 0);
    PutOnClipboard("d");
    Select(edit, 3, 3);
    edit->OnEditPaste();
    EXPECT_EQ(Text(edit), "abcd");
}
} // namespace
} // namespace editortest
