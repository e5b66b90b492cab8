// The desktop: the person at the screen. It answers message boxes, popup menus, file dialogs and
// modal dialogs, keeps a journal of what was shown, and injects keys, text, clicks and the wheel
// through the real message path.
#pragma once

#include "platform/win/wintypes.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

struct tagMSG; // MSG of platform/user/winuser.h

namespace platform
{
// One item of a popup menu as it was shown.
struct MenuItemRecord
{
    UINT id = 0;      // command id; 0 for separators and submenus
    std::string text; // code-page text as appended
    UINT state = 0;   // MF_GRAYED, MF_DISABLED, MF_CHECKED bits
    bool separator = false;
    bool popup = false;
    bool Grayed() const { return (state & 0x3) != 0; } // MF_GRAYED or MF_DISABLED
};

struct MenuRequest
{
    HWND owner = nullptr;
    UINT flags = 0; // TPM_ flags
    int x = 0;      // screen position
    int y = 0;
    std::vector<MenuItemRecord> items;
    HWND window = nullptr; // the menu's window while it is shown
};

struct FileDialogRequest
{
    HWND owner = nullptr;
    bool open = true;   // Open, or Save As
    std::string title;  // empty: the system's title
    std::string filter; // "rtf files(*.rtf)|*.rtf|" form, '|' separated
    std::string defaultExt;
    std::string fileName; // initial file name
    std::string initialDir;
    DWORD flags = 0; // OFN_ flags
};

// A control of a modal dialog's template, as shown.
struct DialogControl
{
    std::string className;
    std::string text;
    int id = 0;
    DWORD style = 0;
    RECT rect{};
};

// What happened to a top-level window that a person would see.
enum class WindowChange
{
    Shown,     // it became visible
    Hidden,    // it stopped being visible
    Updated,   // while it is visible: its text, a child's text or visibility, or a progress
               // bar's range or position changed
    Destroyed, // it is being destroyed; the handle stays valid during the call
};

struct DialogRequest
{
    HWND owner = nullptr;
    HWND dialog = nullptr; // the dialog window while it is shown
    std::string caption;
    UINT templateId = 0;
    std::vector<DialogControl> controls;
};

class WINAPI_EXPORT Desktop
{
public:
    virtual ~Desktop() = default;
    // Shows a message box (texts in the ANSI code page) and returns the button pressed (IDOK...).
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                           UINT type) = 0;
    // Shows a popup menu; returns the command id chosen, 0 when the menu is dismissed.
    virtual UINT TrackPopupMenu(const MenuRequest& request) { return 0; }
    // Shows a file dialog; returns the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> FileDialog(const FileDialogRequest& request)
    {
        return std::nullopt;
    }
    // A modal dialog is up: returns the id of the button (control) the person presses; IDCANCEL
    // (2) closes it as the Esc key would.
    virtual int Dialog(const DialogRequest& request) { return 2; }
    // GetMessage found nothing to deliver: wait for input and return true once some was
    // queued, or false when none will come.
    virtual bool WaitForInput() { return false; }
    // PeekMessage or GetMessage found nothing to deliver: input that came meanwhile (a key
    // typed at a terminal) may be queued now, without waiting. True when some was queued.
    virtual bool PollInput() { return false; }
    // A top-level window changed. The desktop may read the window and its children (texts,
    // a bar's position) to show them; it changes nothing of them here.
    virtual void WindowChanged(HWND window, WindowChange change) {}
};

// One entry of the scripted desktop's journal.
struct DesktopEvent
{
    std::string kind; // "MessageBox", "Menu", "FileDialog", "Dialog"
    std::string text; // message box text; file dialog's initial name
    std::string caption;
    UINT type = 0; // message box MB_ style; TPM_ flags; OFN_ flags
    HWND owner = nullptr;
    std::vector<MenuItemRecord> items;   // menus
    std::vector<DialogControl> controls; // dialogs
    std::string filter;                  // file dialogs
    int answer = 0;                      // button, command id (0 dismissed), IDOK/IDCANCEL
    std::string path;                    // file dialog's answer
};

// A change of a top-level window, as the scripted desktop records it.
struct WindowNotice
{
    HWND window = nullptr;
    WindowChange change = WindowChange::Updated;
    std::string text; // the window's text at the time
};

// Answers from queues of scripted replies and records everything shown. With an empty queue a
// message box is answered with its default button (IDOK for MB_OK, the first button otherwise),
// a menu is dismissed, a file dialog cancelled and a modal dialog closed with IDCANCEL. A menu
// answer naming a command that is not in the menu or is greyed is refused like a click on a
// grey item: the menu is dismissed (the journal keeps the refused answer as negative).
class WINAPI_EXPORT ScriptedDesktop : public Desktop
{
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    UINT TrackPopupMenu(const MenuRequest& request) override;
    std::optional<std::string> FileDialog(const FileDialogRequest& request) override;
    int Dialog(const DialogRequest& request) override;
    void WindowChanged(HWND window, WindowChange change) override;

    void QueueAnswer(int answer) { m_answers.push_back(answer); }
    void QueueMenuChoice(UINT commandId) { m_menuChoices.push_back(commandId); }
    void QueueFileChoice(std::optional<std::string> path)
    {
        m_fileChoices.push_back(std::move(path));
    }
    void QueueDialogAnswer(int buttonId) { m_dialogAnswers.push_back(buttonId); }
    const std::vector<DesktopEvent>& Journal() const { return m_journal; }
    void ClearJournal() { m_journal.clear(); }
    // The changes of top-level windows, kept apart from the questions' journal.
    const std::vector<WindowNotice>& WindowJournal() const { return m_windowJournal; }
    void ClearWindowJournal() { m_windowJournal.clear(); }
    // Drops every queued answer and both journals.
    void Reset();

protected:
    std::deque<int> m_answers;
    std::deque<UINT> m_menuChoices;
    std::deque<std::optional<std::string>> m_fileChoices;
    std::deque<int> m_dialogAnswers;
    std::vector<DesktopEvent> m_journal;
    std::vector<WindowNotice> m_windowJournal;
};

// The process's desktop. Starts as a scripted desktop; a host program installs its own.
Desktop& CurrentDesktop();
WINAPI_EXPORT ScriptedDesktop& DefaultScriptedDesktop();
WINAPI_EXPORT void SetDesktop(Desktop* desktop); // nullptr restores the scripted one

// Input through the real message path. Keys and characters go to the focus window (the active
// window when nothing has the focus); they are queued as input, behind posted messages, as on
// Windows. With Delivery::Pump the injection then runs PumpMessages().
enum class Delivery
{
    Pump,
    Queue,
};
enum class TextEncoding
{
    CodePage, // each byte of the ANSI code page as one WM_CHAR: a double-byte character of
              // code page 949 arrives as two WM_CHARs, lead byte first
    Utf16,    // each UTF-16 code unit as one WM_CHAR, marked as a Unicode message
              // (MessageIsUnicode() is true while the window procedure handles it)
};
enum class MouseButton
{
    Left,
    Right,
    Middle,
};

// A key press: WM_KEYDOWN then WM_KEYUP (WM_SYSKEYDOWN/UP while Alt is held). TranslateMessage
// turns the key into WM_CHAR by the US layout and the Shift, Ctrl and Caps Lock state, or into
// `ch` when it is given. Returns false when no window can take keys.
WINAPI_EXPORT bool InjectKey(UINT vk, WCHAR ch = 0, Delivery delivery = Delivery::Pump);
// A key held down or let go (modifiers: VK_SHIFT, VK_CONTROL, VK_MENU).
WINAPI_EXPORT bool InjectKeyDown(UINT vk, Delivery delivery = Delivery::Pump);
WINAPI_EXPORT bool InjectKeyUp(UINT vk, Delivery delivery = Delivery::Pump);
// Text typed as an input method commits it: WM_CHAR messages, no key messages. `text` is in
// the ANSI code page.
WINAPI_EXPORT bool InjectText(const std::string& text, TextEncoding encoding = TextEncoding::CodePage,
                Delivery delivery = Delivery::Pump);
// A click at a point in `hwnd`'s client coordinates: the deepest visible, enabled child there
// (or the capture window) gets WM_MOUSEACTIVATE (its top-level window is activated unless the
// answer says not to), WM_SETCURSOR, then the button-down and button-up messages in its own
// client coordinates. `keyFlags` (MK_CONTROL, MK_SHIFT) are held during the click.
WINAPI_EXPORT bool InjectClick(HWND hwnd, POINT clientPoint, MouseButton button = MouseButton::Left,
                 UINT keyFlags = 0, Delivery delivery = Delivery::Pump);
bool InjectDoubleClick(HWND hwnd, POINT clientPoint, MouseButton button = MouseButton::Left,
                       UINT keyFlags = 0, Delivery delivery = Delivery::Pump);
// A button pressed or released alone (for drags).
WINAPI_EXPORT bool InjectButton(HWND hwnd, POINT clientPoint, MouseButton button, bool down, UINT keyFlags = 0,
                  Delivery delivery = Delivery::Pump);
bool InjectMouseMove(HWND hwnd, POINT clientPoint, UINT keyFlags = 0,
                     Delivery delivery = Delivery::Pump);
// The wheel turned by `delta` (120 a notch) over `hwnd`: WM_MOUSEWHEEL to the focus window, or
// to `hwnd` when nothing has the focus; wParam MAKEWPARAM(keyFlags, delta), lParam the screen
// point (the centre of `hwnd`'s client area).
WINAPI_EXPORT bool InjectWheel(HWND hwnd, short delta, UINT keyFlags = 0, Delivery delivery = Delivery::Pump);

// Processes every message waiting in the thread's queue (and due timers): each is offered to
// the pre-translate hook (the class library's pre-translation walk), then translated and
// dispatched. Stops at WM_QUIT, which it leaves for the caller's loop (posted again). Returns
// the number of messages handled. A message loop that never drains stops after 100000.
WINAPI_EXPORT int PumpMessages();
// One message of the queue, the same way; false when the queue is empty or holds WM_QUIT.
bool PumpMessage();
// The class library installs its pre-translation here; true from the hook means "consumed".
using PreTranslateHook = bool (*)(tagMSG* msg);
void SetPreTranslateHook(PreTranslateHook hook);
PreTranslateHook GetPreTranslateHook();

// True while a window procedure handles a message that was sent or injected as UTF-16.
WINAPI_EXPORT bool MessageIsUnicode();
} // namespace platform
