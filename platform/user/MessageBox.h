// MessageBoxA with its style flags and button results, answered by the desktop.
//
// There is deliberately no MessageBox macro: Desktop and the window classes have members of
// that name, which a macro would rename in some translation units and not in others.
#pragma once

#include "platform/win/wintypes.h"

// Buttons.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
// Icons.
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_USERICON 0x00000080L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONSTOP MB_ICONHAND
// Default button.
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
// Modality and other options.
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_HELP 0x00004000L
#define MB_NOFOCUS 0x00008000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000L
#define MB_TOPMOST 0x00040000L
#define MB_RIGHT 0x00080000L
#define MB_RTLREADING 0x00100000L
#define MB_SERVICE_NOTIFICATION 0x00200000L
// Masks.
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L
#define MB_MODEMASK 0x00003000L
#define MB_MISCMASK 0x0000C000L

// Results: the button pressed.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

#ifndef ERROR_INVALID_MSGBOX_STYLE
#define ERROR_INVALID_MSGBOX_STYLE 1158L
#endif

#ifdef __cplusplus
#include <vector>

namespace platform
{
// One button of a message box: its result and its label.
struct MessageBoxButton
{
    int id;
    const char* label;
};
// The buttons of a style's MB_ button group, in their order from the left (MB_HELP adds Help at
// the end); empty for an unknown group.
WINAPI_EXPORT std::vector<MessageBoxButton> MessageBoxButtons(UINT type);
// The index of the default button (MB_DEFBUTTON1..4; the first when the group has fewer).
WINAPI_EXPORT size_t MessageBoxDefaultButton(UINT type);
} // namespace platform
#endif

extern "C"
{
    // While the desktop answers, the box is a window on the screen: a "#32770" popup with the
    // caption, the icon of MB_ICONMASK, the text wrapped to at most 5/8 of the screen's width
    // and the buttons centred under it, the default one marked. It is shown without taking the
    // activation from the owner (the desktop stands for the person who answers) and destroyed
    // before MessageBoxA returns.
    // Shows the box on the current desktop and returns the button pressed. A null text shows
    // as empty, a null caption as "Error". An unknown button group fails: 0 with
    // ERROR_INVALID_MSGBOX_STYLE, and nothing is shown.
    WINAPI_EXPORT int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType);
}
