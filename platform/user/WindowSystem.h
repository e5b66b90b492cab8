// The window system's state inside the platform: classes, the window table, the message queue,
// timers, focus, capture and cursor. Not for module code; the Win32 functions read and write it.
// The window system belongs to the user-interface thread: it takes no locks.
#pragma once

#include "platform/user/Desktop.h"
#include "platform/user/winuser.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::user
{
struct WindowClass
{
    std::string name; // as registered
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<BYTE> extra;
    ATOM atom = 0;
    bool system = false;
};

struct Window
{
    HWND hwnd = nullptr;
    std::shared_ptr<WindowClass> cls;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{}; // window rectangle in the parent's client coordinates (screen for top level)
    HWND parent = nullptr;      // child windows only
    HWND owner = nullptr;       // popups and top-level windows
    std::vector<HWND> children; // z-order, topmost first
    UINT_PTR id = 0;
    HMENU menu = nullptr;
    std::string text;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    std::map<std::string, HANDLE> props;
    RECT invalid{}; // client coordinates; empty when nothing needs painting
    bool eraseNeeded = false;
    bool frameNeeded = false;   // the non-client area waits for WM_NCPAINT
    bool captionActive = false; // as the last WM_NCACTIVATE drew it
    bool quiet = false;         // a message box or menu window: the desktop is asked, not told
    bool destroying = false;
    DWORD thread = 0;
};

struct QueuedMessage
{
    MSG msg{};
    bool unicode = false; // WM_CHAR carries a UTF-16 code unit
};

struct Timer
{
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    ULONGLONG due = 0;
    TIMERPROC proc = nullptr;
};

struct ThreadQueue
{
    std::deque<QueuedMessage> posted; // PostMessage and TranslateMessage
    std::deque<QueuedMessage> input;  // injected keys and mouse, read after the posted ones
    std::vector<Timer> timers;
    bool quit = false;
    int quitCode = 0;
    DWORD lastTime = 0;
    POINT lastPos{};
};

struct State
{
    std::map<std::string, std::shared_ptr<WindowClass>> classes; // key: lower-case name
    ATOM nextAtom = 0xC000;
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel; // z-order, topmost first
    uintptr_t nextHandle = 0x10010;
    std::map<DWORD, ThreadQueue> queues;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND foreground = nullptr;
    HWND capture = nullptr;
    HCURSOR cursor = nullptr;
    int cursorShowCount = 0;
    POINT cursorPos{};
    UINT_PTR nextTimerId = 0x7FFF0000;   // ids made for timers set without a window
    BYTE keyState[256]{};                // bit 0x80 down, bit 0x01 toggled
    BYTE asyncKeyState[256]{};           // as injected, before the messages are read
    std::map<BYTE, WCHAR> injectedChars; // scan-code slot -> character for TranslateMessage
    BYTE nextInjectSlot = 1;
    int sendDepth = 0;
    bool messageUnicode = false;   // the message being handled was sent or posted as UTF-16
    MSG retrieved{};               // the last message taken off the queue ...
    bool retrievedUnicode = false; // ... and whether it was queued as UTF-16
    bool tellingDesktop = false;   // inside Desktop::WindowChanged
};

State& Ws();
void ResetWindowSystem();

// Looks a window up; nullptr for a handle that is not (or no longer) a window.
Window* Find(HWND hwnd);
// The same, setting ERROR_INVALID_WINDOW_HANDLE when there is no such window.
Window* FindOrFail(HWND hwnd);
ThreadQueue& Queue(DWORD thread);
ThreadQueue& MyQueue();

// Lower-case ASCII copy, for case-insensitive class and property names.
std::string Lower(const std::string& s);
// How many bytes of `text` fit in `room` bytes without splitting a double-byte character of
// the ANSI code page (a cut never leaves a lone lead byte).
size_t FitBytes(const std::string& text, size_t room);

// Registers a class; system classes may be replaced by an application class of the same name.
ATOM RegisterClassImpl(const WNDCLASSEXA& wc, bool system);

// Registers the system classes ("Button", "Static", "Edit", "#32770", the progress bar) if the
// table does not have them.
void RegisterSystemClasses();

// The non-client insets a window of this style has: left, top, right, bottom.
RECT NonClientInsets(DWORD style, DWORD exStyle);
// Client rectangle in the window's own client coordinates (left and top 0).
RECT ClientRect(const Window& w);
// The offset of the window's client origin from the screen origin.
POINT ClientOrigin(HWND hwnd);

// Calls a window procedure with the message-unicode flag set for the call.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode);

// Marks the whole client area of a window to be painted.
void InvalidateAll(HWND hwnd, bool erase);

// Removes every queued message and timer of a window that is being destroyed.
void ForgetWindowMessages(HWND hwnd);
// Posts an entry with its flags.
bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode);
// Queues an input message (key or mouse) for the window's thread.
bool PostInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode);
// Key state as seen by GetKeyState: updated when a key or button message is taken off the queue.
void TrackKeyState(const MSG& msg);
// The due timer (earliest first) whose window passes the filter; WM_TIMER is made from it when
// nothing else waits, as the lowest-priority message.
Timer* DueTimer(ThreadQueue& q, HWND filter);
// Milliseconds until the next timer of the queue is due; -1 without timers.
long long NextTimerWait(const ThreadQueue& q);

// Tells the desktop of a change a person would see. A top-level window is told as it is shown,
// hidden or destroyed; any other change, and any change of a child, as an update of its
// top-level window, and only while that one is visible. What the desktop does while it is told
// tells it nothing more.
void NotifyWindowChanged(HWND hwnd, platform::WindowChange change);

// Focus and capture bookkeeping when a window is destroyed.
void ReleaseFocusAndCapture(HWND hwnd);
} // namespace platform::user
