// Message maps: the table of messages, commands and notifications a class handles, built by the
// BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP macros and searched from the most derived class to its
// bases. Each entry holds a small adapter that unpacks the message into the handler's typed
// arguments (the class library's handler signatures) and packs the result back.
#pragma once

#include "platform/mfc/CPoint.h"
#include "platform/user/winuser.h"

// Declarations are enough here because the adapters are macro text. The source file that expands a
// map needs the complete CWnd or CDC wherever an entry calls FromHandle, and the complete handler
// class for the cast from CCmdTarget.
class CCmdTarget;
class CWnd;
class CDC;

// Reflected messages: a parent hands a child control's notification back to the control's own
// map under this offset (ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT).
#define WM_REFLECT_BASE 0xBC00

// Adapter of an entry: calls the handler for the message on `target`; false lets the search go
// on (ON_CONTROL_REFLECT_EX and ON_NOTIFY_REFLECT_EX handlers may decline).
using AfxMsgAdapter = bool (*)(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam,
                               LRESULT* result);

// One row of a map. The macros fill the fields by position, so their order must stay in step with
// every braces list below. Rows for plain window messages leave code and ids at 0.
struct WINAPI_EXPORT AFX_MSGMAP_ENTRY
{
    UINT nMessage; // WM_ message; WM_COMMAND or WM_NOTIFY for commands and notifications
    // ON_COMMAND stores 0 here, the same value as BN_CLICKED, so a menu command and a button click
    // with one id fit the same row.
    UINT nCode;    // notification code of commands and notifications
    // Reflected entries store 0, because the control's own map needs no id to tell which control
    // is meant.
    UINT nID;      // first control or command id
    // Inclusive: ON_COMMAND_RANGE(100, 109, fn) stores 100 and 109.
    UINT nLastID;  // last id (same as nID for one)
    // A plain function pointer, which works because the adapter lambdas capture nothing. It is
    // null in the closing row that END_MESSAGE_MAP adds.
    AfxMsgAdapter pfn;
};

// One class's link in the chain of maps. Both members point to static data or functions, so a map
// lives until the program ends and nobody frees it.
struct WINAPI_EXPORT AFX_MSGMAP
{
    // A function instead of a map pointer, so a base map is fetched when needed and does not
    // depend on the order in which source files initialise their statics. The macros fill in the
    // base's function, so the class at the root needs a map of its own that ends the chain.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // Points to the first row. No count is stored, so the zero row at the end is the only mark of
    // where the rows stop.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Finds the first entry for a message (and code and id for commands) in a map and its bases.
WINAPI_EXPORT const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code,
                                            UINT id);
// Runs the entries that match, most derived first, until one handles it; true when one did.
WINAPI_EXPORT bool AfxDispatchMessageMap(CCmdTarget* target, const AFX_MSGMAP* map, UINT message, UINT code,
                           UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);

#define afx_msg

// The static function names this class's own map and lets derived maps link to it; the virtual one
// gives the map of the object's actual class. The macro leaves the access at protected, so members
// declared after it need their own access specifier.
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function body and a table that only END_MESSAGE_MAP closes, so nothing but entry macros
// may stand between them. The adapters cast to ThisClass, and the closing macro links to
// TheBaseClass. If baseClass names a class further up than the direct base, the maps in between
// are left out of the search.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                              \
    {                                                                                              \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        typedef theClass ThisClass;                                                                \
        typedef baseClass TheBaseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the closing zero row, then builds the map and returns its address. Both statics are local
// to the function, so they are set up once and every later call returns the same map.
#define END_MESSAGE_MAP()                                                                          \
    {                                                                                              \
        0, 0, 0, 0, nullptr                                                                        \
    }                                                                                              \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

// The adapter of one entry: a captureless lambda with the handler call as its body. `self` is
// the target as ThisClass; w and l are the message's parameters; `r` the result.
#define AFX_MSG_ADAPTER(body)                                                                      \
    [](CCmdTarget* t, UINT, WPARAM w, LPARAM l, LRESULT* r) -> bool                                \
    {                                                                                              \
        ThisClass* self = static_cast<ThisClass*>(t);                                              \
        (void)self;                                                                                \
        (void)w;                                                                                   \
        (void)l;                                                                                   \
        (void)r;                                                                                   \
        body;                                                                                      \
        return true;                                                                               \
    }

// The comma after the row is part of the macro, which is why map lines are written without one.
// The body either assigns to *r or just calls the handler; in the second case the result keeps the
// value the caller gave it.
#define AFX_MSG_ENTRY(msg, body) {msg, 0, 0, 0, AFX_MSG_ADAPTER(body)},

// Window messages, with the class library's handler signatures.
#define ON_WM_CREATE()                                                                             \
    AFX_MSG_ENTRY(WM_CREATE, *r = self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(l)))
// The handler returns nothing, yet the adapter still reports the message as handled, as it does
// for every entry built with AFX_MSG_ADAPTER.
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, self->OnDestroy())
// Windows sends this after WM_DESTROY as the last message to a window, so cleanup that must follow
// everything else belongs in its handler.
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, self->OnNcDestroy())
// Windows' default processing of this message destroys the window, so a handler that only returns
// keeps it open.
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, self->OnClose())
// The client width is in the low word and the height in the high word: 0x00F00140 gives 320 by
// 240. The first argument is the kind of resize, such as minimised or maximised.
#define ON_WM_SIZE()                                                                               \
    AFX_MSG_ENTRY(WM_SIZE, self->OnSize(static_cast<UINT>(w), static_cast<short>(LOWORD(l)),       \
                                        static_cast<short>(HIWORD(l))))
// The casts to short keep the sign. A window left of the primary monitor can send 0xFFF6 as x,
// which must arrive as -10 and not 65526.
#define ON_WM_MOVE()                                                                               \
    AFX_MSG_ENTRY(WM_MOVE,                                                                         \
                  self->OnMove(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))))
// The handle is the window that lost the focus, and Windows may send null when there was none.
#define ON_WM_SETFOCUS()                                                                           \
    AFX_MSG_ENTRY(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))))
// Here the handle is the window that gets the focus, again possibly null.
#define ON_WM_KILLFOCUS()                                                                          \
    AFX_MSG_ENTRY(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(w))))
// wParam carries two values: the activation state in the low word and the minimised flag in the
// high word. The handler takes them as its first and third arguments, with the other window
// between them.
#define ON_WM_ACTIVATE()                                                                           \
    AFX_MSG_ENTRY(                                                                                 \
        WM_ACTIVATE,                                                                               \
        self->OnActivate(LOWORD(w), CWnd::FromHandle(reinterpret_cast<HWND>(l)), HIWORD(w)))
// lParam is the id of a thread in the other application, not a window handle.
#define ON_WM_ACTIVATEAPP()                                                                        \
    AFX_MSG_ENTRY(WM_ACTIVATEAPP, self->OnActivateApp(static_cast<BOOL>(w), static_cast<DWORD>(l)))
// Windows uses the low four bits of the command itself, and the value is passed on whole. A
// handler must mask it with 0xFFF0 before comparing: 0xF063 then matches SC_CLOSE, 0xF060.
#define ON_WM_SYSCOMMAND() AFX_MSG_ENTRY(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(w), l))
// lParam is split into the repeat count and the key flags: 0x001E0001 gives count 1 and flags
// 0x001E. Bit 30 of lParam, set when the key was already down, appears as 0x4000 in the flags.
#define ON_WM_CHAR()                                                                               \
    AFX_MSG_ENTRY(WM_CHAR, self->OnChar(static_cast<UINT>(w), LOWORD(l), HIWORD(l)))
// wParam is a virtual-key code here, not a character as in WM_CHAR; the two words of lParam are
// split in the same way.
#define ON_WM_KEYDOWN()                                                                            \
    AFX_MSG_ENTRY(WM_KEYDOWN, self->OnKeyDown(static_cast<UINT>(w), LOWORD(l), HIWORD(l)))
#define ON_WM_KEYUP()                                                                              \
    AFX_MSG_ENTRY(WM_KEYUP, self->OnKeyUp(static_cast<UINT>(w), LOWORD(l), HIWORD(l)))
// Sent for keys pressed with Alt held and for F10. Flag bit 0x2000 tells whether Alt was down.
#define ON_WM_SYSKEYDOWN()                                                                         \
    AFX_MSG_ENTRY(WM_SYSKEYDOWN, self->OnSysKeyDown(static_cast<UINT>(w), LOWORD(l), HIWORD(l)))
// Adds no comma of its own, since AFX_MSG_ENTRY already supplies it. wParam holds the button and
// modifier key flags, and the point is in client coordinates for the messages that use this macro.
#define AFX_MOUSE_ENTRY(msg, fn) AFX_MSG_ENTRY(msg, self->fn(static_cast<UINT>(w), CPoint(l)))
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
// Windows sends this only to windows whose class has CS_DBLCLKS, in place of the second
// button-down message.
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
// The high word is signed: 0xFF88 becomes -120, one notch towards the user. Unlike the button and
// move messages, the point is in screen coordinates.
#define ON_WM_MOUSEWHEEL()                                                                         \
    AFX_MSG_ENTRY(WM_MOUSEWHEEL,                                                                   \
                  *r = self->OnMouseWheel(LOWORD(w), static_cast<short>(HIWORD(w)), CPoint(l)))
// Only the timer id reaches the handler; the callback address in lParam is dropped.
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, self->OnTimer(static_cast<UINT_PTR>(w)))
// The handler must validate the update region, normally through BeginPaint, or Windows keeps
// sending the message.
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, self->OnPaint())
// A nonzero result tells Windows that the background has been erased.
#define ON_WM_ERASEBKGND()                                                                         \
    AFX_MSG_ENTRY(WM_ERASEBKGND, *r = self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w))))
// The low word of lParam is the hit-test code and the high word the mouse message that caused
// this. A TRUE result stops further cursor processing.
#define ON_WM_SETCURSOR()                                                                          \
    AFX_MSG_ENTRY(                                                                                 \
        WM_SETCURSOR,                                                                              \
        *r = self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(w)), LOWORD(l), HIWORD(l)))
// The second argument is 0 when the message comes from a ShowWindow call; other values name a
// parent or owner change.
#define ON_WM_SHOWWINDOW()                                                                         \
    AFX_MSG_ENTRY(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(w), static_cast<UINT>(l)))
// The point is in screen coordinates. lParam is -1 when the menu is opened from the keyboard, so a
// handler has to choose its own position in that case.
#define ON_WM_CONTEXTMENU()                                                                        \
    AFX_MSG_ENTRY(WM_CONTEXTMENU,                                                                  \
                  self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(w)), CPoint(l)))
// The window is the top-level parent, followed by the hit-test code and the mouse message. The
// result is an MA_ value that decides on activation and on whether the click is discarded.
#define ON_WM_MOUSEACTIVATE()                                                                      \
    AFX_MSG_ENTRY(WM_MOUSEACTIVATE,                                                                \
                  *r = self->OnMouseActivate(CWnd::FromHandle(reinterpret_cast<HWND>(w)),          \
                                             LOWORD(l), HIWORD(l)))
// The result is a set of DLGC_ flags telling the dialog manager which keys the control wants for
// itself.
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, *r = self->OnGetDlgCode())
// The point is in screen coordinates, so it needs converting before any comparison with client
// positions. The result is an HT code.
#define ON_WM_NCHITTEST() AFX_MSG_ENTRY(WM_NCHITTEST, *r = self->OnNcHitTest(CPoint(l)))
// The handle is the window gaining the capture, taken from lParam. A handler should drop its drag
// state here and not take the capture back.
#define ON_WM_CAPTURECHANGED()                                                                     \
    AFX_MSG_ENTRY(WM_CAPTURECHANGED,                                                               \
                  self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(l))))
// The WM_CTLCOLOR* messages in one handler: HBRUSH OnCtlColor(CDC*, CWnd*, UINT nCtlColor).
#define AFX_CTLCOLOR_ENTRY(msg, kind)                                                              \
    AFX_MSG_ENTRY(msg, *r = reinterpret_cast<LRESULT>(                                             \
                           self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(w)),             \
                                            CWnd::FromHandle(reinterpret_cast<HWND>(l)), kind)))
// Expands to seven rows that share one handler, each passing its own kind. The returned brush is
// stored as the result; Windows does not destroy it, so it must outlive the call and stays the
// handler's to free.
#define ON_WM_CTLCOLOR()                                                                           \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX)                                         \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT, CTLCOLOR_EDIT)                                             \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX)                                       \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORBTN, CTLCOLOR_BTN)                                               \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORDLG, CTLCOLOR_DLG)                                               \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSCROLLBAR, CTLCOLOR_SCROLLBAR)                                   \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)
// wParam is the control's id, or 0 when a menu item is to be drawn.
#define ON_WM_DRAWITEM()                                                                           \
    AFX_MSG_ENTRY(WM_DRAWITEM,                                                                     \
                  self->OnDrawItem(static_cast<int>(w), reinterpret_cast<LPDRAWITEMSTRUCT>(l)))

// Any message: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) AFX_MSG_ENTRY(message, *r = self->memberFxn(w, l))
// A registered message number kept in a variable.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                         \
    {static_cast<UINT>(-1), 0, 0, 0,                                                               \
     [](CCmdTarget* t, UINT m, WPARAM w, LPARAM l, LRESULT* r) -> bool                             \
     {                                                                                             \
         if (m != nMessageVariable)                                                                \
             return false;                                                                         \
         *r = static_cast<ThisClass*>(t)->memberFxn(w, l);                                         \
         return true;                                                                              \
     }},

// Commands (menus, accelerators, BN_CLICKED, which is 0) and control notifications.
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id),                                  \
     AFX_MSG_ADAPTER(self->memberFxn())},
// The handler gets the id that was chosen: with a range of 100 to 109, picking 103 passes 103, and
// subtracting the first id gives the position 3.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                    \
    {WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(idLast),                              \
     AFX_MSG_ADAPTER(self->memberFxn(LOWORD(w)))},
// The handler takes no arguments, so it learns neither the id nor the code; each control needs its
// own row.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                     \
    {WM_COMMAND, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id),     \
     AFX_MSG_ADAPTER(self->memberFxn())},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
// The handler receives r and sets the result itself. Notification codes count down from 0 as
// unsigned numbers, so NM_CLICK, 0 minus 2, is stored as 0xFFFFFFFE.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                      \
    {WM_NOTIFY, static_cast<UINT>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id),      \
     AFX_MSG_ADAPTER(self->memberFxn(reinterpret_cast<NMHDR*>(l), r))},

// Notifications a control handles itself when its parent reflects them.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                 \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(wNotifyCode), 0, 0,                           \
     AFX_MSG_ADAPTER(self->memberFxn())},
// Has its own lambda because AFX_MSG_ADAPTER ends by returning true, whereas here the handler's
// BOOL decides. The row's message is 0xBC00 + 0x0111 = 0xBD11, so it cannot be mistaken for a
// WM_COMMAND coming from the control's own children.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                              \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(wNotifyCode), 0, 0,                           \
     [](CCmdTarget* t, UINT, WPARAM, LPARAM, LRESULT*) -> bool                                     \
     { return static_cast<ThisClass*>(t)->memberFxn() != FALSE; }},
// The message is 0xBC00 + 0x004E = 0xBC4E, apart from the plain WM_NOTIFY of ON_NOTIFY. The
// handler has the same form as there and writes its result through r.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                  \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(wNotifyCode), 0, 0,                            \
     AFX_MSG_ADAPTER(self->memberFxn(reinterpret_cast<NMHDR*>(l), r))},
// When the handler returns FALSE, the search goes on with r as it left it, so a handler that
// declines should not write a result.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                               \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(wNotifyCode), 0, 0,                            \
     [](CCmdTarget* t, UINT, WPARAM, LPARAM l, LRESULT* r) -> bool                                 \
     { return static_cast<ThisClass*>(t)->memberFxn(reinterpret_cast<NMHDR*>(l), r) != FALSE; }},
