// The window system's Win32 surface (user32): messages, styles, windows, queues, input, focus,
// cursors, timers, menus, clipboard, system metrics; includes the drawing surface (wingdi.h).
#pragma once

#include "platform/win/wintypes.h"
#include "platform/user/wingdi.h"

// ---------------------------------------------------------------------------------------------
// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
// Not delivered to a window procedure: it makes GetMessageA return 0, which ends the message loop,
// with the exit code in wParam.
#define WM_QUIT 0x0012
// A nonzero answer says the background is done; zero leaves fErase set in the PAINTSTRUCT that
// BeginPaint fills.
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_SETTINGCHANGE 0x001A
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
// Comes before WM_CREATE, and answering FALSE makes CreateWindowExA fail. WM_NCDESTROY is its
// counterpart at the end of the window's life, the place to release per-window data.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_UNICHAR 0x0109
// Closes the range that starts at WM_KEYFIRST, for use as a queue filter. It takes in WM_UNICHAR
// (0x0109) but not the composition messages, which start at 0x010D.
#define WM_KEYLAST 0x0109
#define WM_IME_STARTCOMPOSITION 0x010D
#define WM_IME_ENDCOMPOSITION 0x010E
#define WM_IME_COMPOSITION 0x010F
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHWHEEL 0x020E
// Equals WM_MOUSEHWHEEL, so the range from WM_MOUSEFIRST includes both wheels. WM_MOUSEHOVER,
// WM_MOUSELEAVE and the WM_NC mouse messages lie outside it and need their own tests.
#define WM_MOUSELAST 0x020E
#define WM_PARENTNOTIFY 0x0210
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_CAPTURECHANGED 0x0215
#define WM_IME_SETCONTEXT 0x0281
#define WM_IME_NOTIFY 0x0282
#define WM_IME_CHAR 0x0286
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_PRINT 0x0317
#define WM_PRINTCLIENT 0x0318
#define WM_THEMECHANGED 0x031A
#define WM_APP 0x8000
// Start of the numbers private to a window class, up to 0x7FFF. The same number can mean different
// things to different classes: WM_USER + 2 is PBM_SETPOS only when it is sent to a progress bar.
// Messages that an application sends among its own windows belong from WM_APP up.
#define WM_USER 0x0400

// WM_ACTIVATE states.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_MOUSEACTIVATE answers.
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

// WM_SIZE types.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define SIZE_MAXSHOW 3
#define SIZE_MAXHIDE 4

// WM_NCHITTEST answers.
#define HTERROR (-2)
// Passes the point on to a window beneath in the same thread; DeepestChildAt honours this answer.
// It is negative, so compare it as a signed result.
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTVSCROLL 7
#define HTHSCROLL 6
#define HTBORDER 18

// WM_CTLCOLOR* kinds (the class library's nCtlColor argument).
#define CTLCOLOR_MSGBOX 0
// These kinds run in step with the messages: subtract WM_CTLCOLORMSGBOX from the message to get
// the kind. WM_CTLCOLOREDIT gives 0x0133 - 0x0132 = 1.
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// WM_SYSCOMMAND values.
#define SC_SIZE 0xF000
// The system uses the low four bits of the WM_SYSCOMMAND wParam itself, so mask before comparing:
// 0xF012 & 0xFFF0 is 0xF010, SC_MOVE.
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// Mouse key flags (wParam of mouse messages).
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
// One notch of a wheel. Finer wheels report smaller amounts, so add them up until they reach 120
// rather than dividing each message, which would lose the remainders.
#define WHEEL_DELTA 120
// The cast to short keeps the sign: a high word of 0xFF88 is -120, a turn toward the user, where
// the bare word would read as 65416.
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))

// Notification header of WM_NOTIFY.
typedef struct tagNMHDR
{
    // This header comes first in the larger notification records, so a WM_NOTIFY handler reads
    // lParam as NMHDR*, checks hwndFrom and code, and only then casts to the larger type.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

// Button control notifications and styles.
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BS_PUSHBUTTON 0x00000000
#define BS_DEFPUSHBUTTON 0x00000001
#define BS_CHECKBOX 0x00000002
// The button kinds are numbers in the low four bits, not flags: 3 is also BS_DEFPUSHBUTTON |
// BS_CHECKBOX. Test with (style & 0x0F) == BS_AUTOCHECKBOX.
#define BS_AUTOCHECKBOX 0x00000003
#define BS_RADIOBUTTON 0x00000004
#define BS_GROUPBOX 0x00000007
#define BS_AUTORADIOBUTTON 0x00000009
#define BS_OWNERDRAW 0x0000000B
#define BM_GETCHECK 0x00F0
// Sets the state without sending BN_CLICKED, unlike BM_CLICK, which acts as a user's click and
// does notify the parent.
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0
#define BST_CHECKED 1

// Static control styles.
#define SS_LEFT 0x00000000
#define SS_CENTER 0x00000001
#define SS_RIGHT 0x00000002
// Like the button kinds, the values up to 0x0C are a number in the low bits; SS_NOPREFIX and
// SS_NOTIFY are flags that combine with them.
#define SS_ICON 0x00000003
#define SS_SIMPLE 0x0000000B
#define SS_LEFTNOWORDWRAP 0x0000000C
#define SS_NOPREFIX 0x00000080
#define SS_NOTIFY 0x00000100

// Edit control styles, messages and notifications (the rich edit adds its own).
#define EM_LIMITTEXT 0x00C5
#define ES_LEFT 0x0000
#define ES_CENTER 0x0001
#define ES_RIGHT 0x0002
#define ES_MULTILINE 0x0004
#define ES_UPPERCASE 0x0008
#define ES_LOWERCASE 0x0010
#define ES_PASSWORD 0x0020
#define ES_AUTOVSCROLL 0x0040
#define ES_AUTOHSCROLL 0x0080
#define ES_NOHIDESEL 0x0100
#define ES_OEMCONVERT 0x0400
#define ES_READONLY 0x0800
#define ES_WANTRETURN 0x1000
#define ES_NUMBER 0x2000
// Edit notifications come in the high word of the WM_COMMAND wParam, with the control's id in the
// low word: EN_CHANGE from control 5 is 0x03000005.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

// Progress bar control ("msctls_progress32").
#define PROGRESS_CLASSA "msctls_progress32"
// Shares its prefix, but not its meaning, with the push button states of uxtheme.h: PBS_NORMAL
// there is 1 as well. This one is a window style of the progress bar.
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
// Takes the limits in wParam and lParam as full integers. PBM_SETRANGE packs both into lParam as
// 16-bit words, so a range such as 0 to 100000 needs this message.
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)

// Dialog box values.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// The same bit as DLGC_WANTALLKEYS. As an answer to a WM_GETDLGCODE that carries a MSG in lParam,
// it claims that one key.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000
#define DS_MODALFRAME 0x80
#define DS_SETFONT 0x40
#define DS_CENTER 0x0800
#define IDC_STATIC (-1)

// ---------------------------------------------------------------------------------------------
// Window styles.
#define WS_OVERLAPPED 0x00000000
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_MINIMIZE 0x20000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_MAXIMIZE 0x01000000
// Two bits, WS_BORDER | WS_DLGFRAME. A plain & test also succeeds for a window with just a border,
// so compare (style & WS_CAPTION) == WS_CAPTION.
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_VSCROLL 0x00200000
#define WS_HSCROLL 0x00100000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
// Shares its bit with WS_MINIMIZEBOX, as WS_TABSTOP does with WS_MAXIMIZEBOX. The group and tab
// meanings belong to controls in a dialog, the box meanings to windows with a caption.
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
#define WS_MINIMIZEBOX 0x00020000
#define WS_MAXIMIZEBOX 0x00010000
#define WS_TILED WS_OVERLAPPED
#define WS_ICONIC WS_MINIMIZE
#define WS_SIZEBOX WS_THICKFRAME
// Comes to 0x00CF0000. WS_OVERLAPPED adds nothing, being 0, so an overlapped window is recognised
// by the absence of WS_POPUP and WS_CHILD.
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001
#define WS_EX_NOPARENTNOTIFY 0x00000004
#define WS_EX_TOPMOST 0x00000008
#define WS_EX_ACCEPTFILES 0x00000010
#define WS_EX_TRANSPARENT 0x00000020
#define WS_EX_MDICHILD 0x00000040
#define WS_EX_TOOLWINDOW 0x00000080
#define WS_EX_WINDOWEDGE 0x00000100
#define WS_EX_CLIENTEDGE 0x00000200
#define WS_EX_CONTEXTHELP 0x00000400
#define WS_EX_RIGHT 0x00001000
#define WS_EX_LEFT 0x00000000
#define WS_EX_RTLREADING 0x00002000
#define WS_EX_LTRREADING 0x00000000
#define WS_EX_LEFTSCROLLBAR 0x00004000
#define WS_EX_CONTROLPARENT 0x00010000
#define WS_EX_STATICEDGE 0x00020000
#define WS_EX_APPWINDOW 0x00040000
#define WS_EX_LAYERED 0x00080000
#define WS_EX_NOACTIVATE 0x08000000
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)

// Class styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
// The window keeps one device context for its life, so fonts, colours and origin set on it persist
// from one GetDC to the next.
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

// The lowest int, so it does not collide with a usable coordinate. For overlapped windows it asks
// the system to choose the position when given as X, or the size when given as nWidth.
#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_DESKTOP ((HWND)0)
#define HWND_TOP ((HWND)0)
// This and its neighbours are small constants cast to handles, not windows. They have meaning as
// the insert-after argument of SetWindowPos; HWND_MESSAGE serves instead as a parent, for a window
// that only receives messages.
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_MESSAGE ((HWND)-3)

// ---------------------------------------------------------------------------------------------
// Window classes and creation.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSA
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Holds a brush or a system colour number plus one, cast to HBRUSH: COLOR_WINDOW (5) is passed
    // as 6. The added one keeps COLOR_SCROLLBAR (0) apart from a null brush, which means that the
    // window erases its own background.
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;
typedef WNDCLASSA WNDCLASS;

typedef struct tagWNDCLASSEXA
{
    // Set to sizeof(WNDCLASSEXA) before registering. This field and hIconSm are what the record
    // adds to WNDCLASSA.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;

// What lParam points to in WM_NCCREATE and WM_CREATE. The fields are the CreateWindowExA arguments
// in reverse order, from lpParam back to dwExStyle, so cy comes before cx and y before x; assign
// them by name.
typedef struct tagCREATESTRUCTA
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

typedef struct tagMSG
{
    // Null for a message posted to the thread rather than to a window. DispatchMessageA has no
    // procedure to call for it, so the message loop must handle such a message itself.
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *PMSG, *LPMSG;

// During WM_WINDOWPOSCHANGING the receiver may edit this record to alter the coming change. Look
// at flags first: x and y mean nothing under SWP_NOMOVE, nor cx and cy under SWP_NOSIZE.
typedef struct tagWINDOWPOS
{
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS, *PWINDOWPOS;

typedef struct tagSTYLESTRUCT
{
    DWORD styleOld;
    // May be altered while handling WM_STYLECHANGING; by WM_STYLECHANGED the style is already in
    // place.
    DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagDRAWITEMSTRUCT
{
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    // Lent for the drawing: put back the objects that were selected in it before returning from
    // WM_DRAWITEM.
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// Carries a 16-bit number in a pointer argument. The result is not an address, so code that takes
// such a name must test it with IS_INTRESOURCE before reading it as a string.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// True when nothing is set above the low 16 bits: 32513 is 0x7F01, and shifting it right by 16
// leaves 0. A null pointer passes the test too.
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

// Window long indexes.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_USERDATA (-21)
#define GWLP_ID (-12)
// The GWL_ spellings are the same indexes. The function sets the width: a procedure or instance
// must go through the LongPtr calls, since the LONG of GetWindowLongA cannot hold a 64-bit
// pointer.
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_HINSTANCE GWLP_HINSTANCE
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// Class indexes are a separate set from window indexes: -12 is the cursor for GetClassLongPtrA but
// the control id (GWLP_ID) for GetWindowLongPtrA.
#define GCLP_HCURSOR (-12)
#define GCLP_HBRBACKGROUND (-10)
#define GCLP_WNDPROC (-24)
#define GCL_STYLE (-26)

// GetWindow relations.
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3

// ShowWindow commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001
// The SWP_NO flags work by suppression: without them SetWindowPos uses its position, size and
// order arguments. A call meant just to resize therefore needs SWP_NOMOVE | SWP_NOZORDER.
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
// Makes the frame be worked out again, which a changed GWL_STYLE needs before it shows. With
// SWP_NOMOVE, SWP_NOSIZE and SWP_NOZORDER (0x27 together) nothing else about the placement
// changes.
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define SWP_NOOWNERZORDER 0x0200
#define SWP_NOREPOSITION SWP_NOOWNERZORDER
#define SWP_NOSENDCHANGING 0x0400
#define SWP_DEFERERASE 0x2000
#define SWP_ASYNCWINDOWPOS 0x4000

// RedrawWindow flags.
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_NOINTERNALPAINT 0x0010
#define RDW_NOERASE 0x0020
#define RDW_NOCHILDREN 0x0040
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400
#define RDW_NOFRAME 0x0800

// PeekMessage options; MsgWaitForMultipleObjects-style queue status flags.
#define PM_NOREMOVE 0x0000
// Without this flag the message stays queued and the next peek finds it again. WM_PAINT is not
// removed even so; it goes once the update region has been validated.
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
// Comes to 0x3F: keys and mouse (0x07), posted messages, timers and paint. QS_ALLINPUT adds sent
// messages to make 0x7F.
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)

typedef VOID(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
// Return nonzero to continue the enumeration and FALSE to stop it. The LPARAM is the value given
// to EnumChildWindows, a way to pass a result record to the callback.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);

// ---------------------------------------------------------------------------------------------
// Keyboard: virtual-key codes.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_HANGUL 0x15
#define VK_HANJA 0x19
#define VK_ESCAPE 0x1B
#define VK_PROCESSKEY 0xE5
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// The other keypad digits follow in order, so digit n is VK_NUMPAD0 + n: 7 is 0x67. Letters and
// the top row digits have no names here because their codes are the ASCII characters 'A' to 'Z'
// and '0' to '9'.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The left and right codes are for the key state calls. Key messages carry the general VK_SHIFT,
// VK_CONTROL or VK_MENU in wParam.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF

// ---------------------------------------------------------------------------------------------
// Cursors (LoadCursorA with a null instance and one of these ids).
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)
// The same number as IDC_ARROW. Icons and cursors are numbered separately, so the call, LoadIconA
// or LoadCursorA, decides which one is meant.
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

// ---------------------------------------------------------------------------------------------
// System metrics, parameters and colours.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXSIZEFRAME SM_CXFRAME
#define SM_CYSIZEFRAME SM_CYFRAME
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMAXIMIZED 61
#define SM_CYMAXIMIZED 62
#define SM_CMOUSEBUTTONS 43
#define SM_MOUSEWHEELPRESENT 75
// The virtual screen's left edge. It is negative when a monitor stands to the left of the primary
// one, so screen coordinates must be treated as signed.
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80
#define SM_DBCSENABLED 42
#define SM_IMMENABLED 82
#define SM_REMOTESESSION 0x1000

#define SPI_GETWORKAREA 0x0030
#define SPI_GETNONCLIENTMETRICS 0x0029
#define SPI_GETICONTITLELOGFONT 0x001F
#define SPI_GETWHEELSCROLLLINES 0x0068
#define SPI_GETKEYBOARDDELAY 0x0016
#define SPI_GETFLATMENU 0x1022
#define SPIF_UPDATEINIFILE 0x0001
#define SPIF_SENDCHANGE 0x0002

// The non-client metrics record: 340 bytes (without iPaddedBorderWidth) or 344 bytes, as on
// Windows with LOGFONTA of 60 bytes.
typedef struct tagNONCLIENTMETRICSA
{
    // Tells the callee which form of the record the caller has. The sizes add up as 4 + 20 + 60 +
    // 8 + 60 + 8 + 180 = 340 bytes, and iPaddedBorderWidth brings them to 344.
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
    int iPaddedBorderWidth;
} NONCLIENTMETRICSA, *PNONCLIENTMETRICSA, *LPNONCLIENTMETRICSA;
typedef NONCLIENTMETRICSA NONCLIENTMETRICS;

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

// ---------------------------------------------------------------------------------------------
// Menus.
#define MF_INSERT 0x00000000
// The first MF_ values name operations and reuse bits that describe items: MF_CHANGE is also
// MF_HILITE, MF_APPEND is MF_OWNERDRAW, MF_DELETE is MF_USECHECKBITMAPS and MF_REMOVE is
// MF_DEFAULT. The call that receives the value decides how it is read.
#define MF_CHANGE 0x00000080
#define MF_APPEND 0x00000100
#define MF_DELETE 0x00000200
#define MF_REMOVE 0x00001000
#define MF_BYCOMMAND 0x00000000
#define MF_BYPOSITION 0x00000400
#define MF_SEPARATOR 0x00000800
#define MF_ENABLED 0x00000000
#define MF_GRAYED 0x00000001
#define MF_DISABLED 0x00000002
#define MF_UNCHECKED 0x00000000
#define MF_CHECKED 0x00000008
#define MF_USECHECKBITMAPS 0x00000200
#define MF_STRING 0x00000000
#define MF_BITMAP 0x00000004
#define MF_OWNERDRAW 0x00000100
#define MF_POPUP 0x00000010
#define MF_MENUBARBREAK 0x00000020
#define MF_MENUBREAK 0x00000040
#define MF_UNHILITE 0x00000000
#define MF_HILITE 0x00000080
#define MF_DEFAULT 0x00001000
// MF_GRAYED | MF_DISABLED. To learn whether an item can be chosen, test for either bit; MF_ENABLED
// is 0 and cannot be tested with &.
#define MFS_GRAYED 0x00000003
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_ENABLED MF_ENABLED

#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
// Makes TrackPopupMenu return the chosen item's id instead of a success flag, so 0 means that
// nothing was chosen or the call failed.
#define TPM_RETURNCMD 0x0100

// ---------------------------------------------------------------------------------------------
// Clipboard formats.
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_RIFF 11
#define CF_WAVE 12
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
// Handles stored under formats from here to CF_PRIVATELAST are not freed by the system; the owner
// does that on WM_DESTROYCLIPBOARD. Those in the CF_GDIOBJ range are deleted as GDI objects when
// the clipboard is emptied.
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

// ---------------------------------------------------------------------------------------------
// Standard command and dialog identifiers of the class library's resources.
#define ID_EDIT_CLEAR 0xE120
#define ID_EDIT_CLEAR_ALL 0xE121
#define ID_EDIT_COPY 0xE122
#define ID_EDIT_CUT 0xE123
#define ID_EDIT_FIND 0xE124
#define ID_EDIT_PASTE 0xE125
#define ID_EDIT_REPLACE 0xE129
#define ID_EDIT_SELECT_ALL 0xE12A
#define ID_EDIT_UNDO 0xE12B
#define ID_EDIT_REDO 0xE12C

extern "C"
{
    // Classes.
    ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
    ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass);
    // Fails while a window of the class still exists, so destroy the windows first.
    BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
    BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass);
    BOOL WINAPI GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA lpwcx);
    int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
    ULONG_PTR WINAPI GetClassLongPtrA(HWND hWnd, int nIndex);

    // Windows.
    HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName,
                                DWORD dwStyle, int X, int Y, int nWidth, int nHeight,
                                HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam);
    // Takes the CreateWindowExA arguments without the extended style. For a WS_CHILD window hMenu
    // is not a menu but the control's id, the number GetDlgCtrlID returns and GetDlgItem looks
    // for.
    HWND WINAPI CreateWindowA(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                              int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                              HINSTANCE hInstance, LPVOID lpParam);
    // Must be called on the thread that created the window. The children are destroyed with it,
    // and their handles are invalid afterwards.
    BOOL WINAPI DestroyWindow(HWND hWnd);
    BOOL WINAPI IsWindow(HWND hWnd);
    BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd);
    // For a popup this gives the owner, not a parent. GetAncestor with GA_PARENT gives the real
    // parent and does not return owners.
    HWND WINAPI GetParent(HWND hWnd);
    HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent);
    HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags);
    HWND WINAPI GetWindow(HWND hWnd, UINT uCmd);
    HWND WINAPI GetTopWindow(HWND hWnd);
    HWND WINAPI GetDesktopWindow(void);
    BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam);
    HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
    HWND WINAPI WindowFromPoint(POINT Point);
    HWND WINAPI ChildWindowFromPoint(HWND hWndParent, POINT Point);
    int WINAPI GetDlgCtrlID(HWND hWnd);
    HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem);
    LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex);
    // Returns the previous value, and that may rightly be 0. To tell this from a failure, clear
    // the last error before the call and check it afterwards.
    LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
    LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex);
    LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
    BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
    int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
    // May report more than the exact length but not less, so it is fit for sizing a buffer; add
    // one for the terminator.
    int WINAPI GetWindowTextLengthA(HWND hWnd);
    BOOL WINAPI SetPropA(HWND hWnd, LPCSTR lpString, HANDLE hData);
    HANDLE WINAPI GetPropA(HWND hWnd, LPCSTR lpString);
    HANDLE WINAPI RemovePropA(HWND hWnd, LPCSTR lpString);

    // Window procedures and messages.
    LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam,
                                   LPARAM lParam);
    LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
    // Returns after the window procedure has handled the message, so lParam may point to the
    // caller's locals. PostMessageA returns at once, and data posted by pointer must outlive the
    // call.
    LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
    LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
    BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
    BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
    void WINAPI PostQuitMessage(int nExitCode);
    // Despite BOOL there are three answers: positive for a message, 0 for WM_QUIT and -1 for an
    // error. A loop should test for > 0, since -1 counts as true.
    BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
    BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                             UINT wRemoveMsg);
    // Call it before DispatchMessageA: it posts WM_CHAR for a WM_KEYDOWN that yields a character
    // and leaves the key message as it was.
    BOOL WINAPI TranslateMessage(const MSG* lpMsg);
    LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
    DWORD WINAPI GetQueueStatus(UINT flags);
    BOOL WINAPI WaitMessage(void);
    DWORD WINAPI GetMessageTime(void);
    // Packs screen x in the low word and y in the high word. Extract both as signed shorts, or
    // points on a monitor left of or above the primary come out near 65535.
    DWORD WINAPI GetMessagePos(void);
    BOOL WINAPI InSendMessage(void);
    DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);

    // Position, size and visibility.
    BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
    BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                             UINT uFlags);
    BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
    BOOL WINAPI IsWindowVisible(HWND hWnd);
    BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable);
    BOOL WINAPI IsWindowEnabled(HWND hWnd);
    BOOL WINAPI IsIconic(HWND hWnd);
    BOOL WINAPI IsZoomed(HWND hWnd);
    BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);
    BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect);
    BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint);
    BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint);
    // Converts a RECT as two points with cPoints set to 2. A null window handle stands for the
    // screen.
    int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints);
    // Grows a wanted client rectangle to the window rectangle around it, so left and top may turn
    // negative. Space for scroll bars is not included, even when dwStyle has WS_VSCROLL or
    // WS_HSCROLL.
    BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);

    // Painting.
    // The caret: one per thread, owned by a window, drawn on the screen where SetCaretPos puts
    // it while ShowCaret has undone every HideCaret.
    BOOL WINAPI CreateCaret(HWND hWnd, HBITMAP hBitmap, int nWidth, int nHeight);
    BOOL WINAPI DestroyCaret(void);
    BOOL WINAPI SetCaretPos(int X, int Y);
    BOOL WINAPI GetCaretPos(LPPOINT lpPoint);
    BOOL WINAPI ShowCaret(HWND hWnd);
    BOOL WINAPI HideCaret(HWND hWnd);
    // Adds to the update region and paints nothing itself; a null lpRect means the whole client
    // area. Repeated calls before the next WM_PAINT merge into one repaint.
    BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);
    BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect);
    // Sends WM_PAINT straight to the window procedure, past the queue, and does nothing when the
    // update region is empty.
    BOOL WINAPI UpdateWindow(HWND hWnd);
    BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags);
    BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase);

    // Focus, activation, capture.
    HWND WINAPI SetFocus(HWND hWnd);
    HWND WINAPI GetFocus(void);
    HWND WINAPI SetActiveWindow(HWND hWnd);
    HWND WINAPI GetActiveWindow(void);
    BOOL WINAPI SetForegroundWindow(HWND hWnd);
    HWND WINAPI GetForegroundWindow(void);
    HWND WINAPI SetCapture(HWND hWnd);
    // The window losing the capture receives WM_CAPTURECHANGED during this call, so put drag state
    // in order before making it.
    BOOL WINAPI ReleaseCapture(void);
    HWND WINAPI GetCapture(void);

    // Keyboard and mouse state.
    SHORT WINAPI GetKeyState(int nVirtKey);
    // Reads the key as it is now, while GetKeyState follows the key messages the thread has
    // already taken from its queue. In both, a negative result means the key is down.
    SHORT WINAPI GetAsyncKeyState(int vKey);
    BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
    BOOL WINAPI SetCursorPos(int X, int Y);
    UINT WINAPI GetDoubleClickTime(void);
    BOOL WINAPI MessageBeep(UINT uType);

    // Cursors and icons.
    HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName);
    HCURSOR WINAPI SetCursor(HCURSOR hCursor);
    HCURSOR WINAPI GetCursor(void);
    int WINAPI ShowCursor(BOOL bShow);
    HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName);
    BOOL WINAPI DestroyCursor(HCURSOR hCursor);
    BOOL WINAPI DestroyIcon(HICON hIcon);

    // Timers. WM_TIMER is posted when the platform clock (platform/win/clock.h) has passed a
    // timer's due time at the moment the queue is read.
    UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
    // A WM_TIMER already in the queue is not taken back, so a handler should cope with one that
    // arrives after the timer is gone.
    BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);

    // System metrics, parameters and colours.
    int WINAPI GetSystemMetrics(int nIndex);
    BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);
    DWORD WINAPI GetSysColor(int nIndex);
    // The brush belongs to the system; do not delete it.
    HBRUSH WINAPI GetSysColorBrush(int nIndex);

    // Menus.
    HMENU WINAPI CreatePopupMenu(void);
    HMENU WINAPI CreateMenu(void);
    // With MF_POPUP, uIDNewItem carries a submenu handle, hence its pointer size. The submenu then
    // belongs to this menu and goes with it in DestroyMenu.
    BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
    BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem,
                            LPCSTR lpNewItem);
    BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
    // Detaches a submenu without destroying it, so the caller may reuse it and must destroy it;
    // DeleteMenu destroys it.
    BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
    BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
    DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
    int WINAPI GetMenuItemCount(HMENU hMenu);
    UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
    int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
    UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
    HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
    BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                               const RECT* prcRect);
    BOOL WINAPI DestroyMenu(HMENU hMenu);
    BOOL WINAPI IsMenu(HMENU hMenu);

    // Clipboard. Data handles are global memory blocks (GlobalAlloc) owned by the clipboard
    // once SetClipboardData succeeds.
    BOOL WINAPI OpenClipboard(HWND hWndNewOwner);
    BOOL WINAPI CloseClipboard(void);
    // Needs the clipboard open, and makes the window given to OpenClipboard the owner. Call it
    // before SetClipboardData so that formats from the earlier owner do not remain beside the new
    // ones.
    BOOL WINAPI EmptyClipboard(void);
    HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem);
    // The handle stays the clipboard's: do not free it, and copy the data out before
    // CloseClipboard.
    HANDLE WINAPI GetClipboardData(UINT uFormat);
    BOOL WINAPI IsClipboardFormatAvailable(UINT format);
    UINT WINAPI RegisterClipboardFormatA(LPCSTR lpszFormat);
    int WINAPI GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName, int cchMaxCount);
    // Start with 0 and pass back each result to get the next format; 0 ends the walk.
    UINT WINAPI EnumClipboardFormats(UINT format);
    int WINAPI CountClipboardFormats(void);
    HWND WINAPI GetClipboardOwner(void);
    HWND WINAPI GetOpenClipboardWindow(void);
    DWORD WINAPI GetClipboardSequenceNumber(void);

    // Rectangles and points.
    BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
    BOOL WINAPI SetRectEmpty(LPRECT lprc);
    BOOL WINAPI CopyRect(LPRECT lprcDst, const RECT* lprcSrc);
    BOOL WINAPI InflateRect(LPRECT lprc, int dx, int dy);
    BOOL WINAPI OffsetRect(LPRECT lprc, int dx, int dy);
    BOOL WINAPI IntersectRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
    BOOL WINAPI UnionRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
    // The result must be a rectangle, so a part is cut away only if it spans the source fully in
    // one direction. (0,0,10,10) less (6,0,10,10) is (0,0,6,10), but less (6,0,10,5) it stays
    // whole.
    BOOL WINAPI SubtractRect(LPRECT lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2);
    BOOL WINAPI IsRectEmpty(const RECT* lprc);
    BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2);
    // Left and top edges count as inside, right and bottom as outside: a rectangle from 0 to 10
    // holds 0 through 9, so rectangles that share an edge do not both claim a point.
    BOOL WINAPI PtInRect(const RECT* lprc, POINT pt);
    // Multiplies in 64 bits and rounds to the nearest integer: 10 * 96 / 72 = 13.33 gives 13. A
    // zero denominator or an overflowing result gives -1.
    int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
}

namespace platform
{
// The thread id the window system uses for the calling thread (stable for the thread's life).
DWORD CurrentThreadId();
// The deepest visible, enabled descendant of `parent` under a point in its client coordinates
// (children answering WM_NCHITTEST with HTTRANSPARENT let the point through); `parent` when no
// child is there, nullptr for a handle that is not a window.
HWND DeepestChildAt(HWND parent, POINT clientPoint);
// Called by CreateWindowExA for each new window once it is in the table, before WM_NCCREATE
// (where a computer-based-training hook would see HCBT_CREATEWND): the class library attaches
// its window object there. One hook; nullptr removes it.
using WindowCreateHook = void (*)(HWND hwnd);
// The hook receives just the window handle, with no context argument. An object to be attached
// must therefore be left where the hook can find it before CreateWindowExA is called.
void SetWindowCreateHook(WindowCreateHook hook);
// The IDC_ number of a cursor LoadCursorA gave (32513 for IDC_IBEAM); 0 for other handles.
ULONG_PTR SystemCursorId(HCURSOR cursor);
} // namespace platform
