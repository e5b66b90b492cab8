// MessageBoxA onto the desktop, which stands for the person at the screen.
#include "platform/user/MessageBox.h"

#include "platform/user/Desktop.h"
#include "platform/win/winerror.h"

extern "C" int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    if ((uType & MB_TYPEMASK) > MB_CANCELTRYCONTINUE)
    {
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    return platform::CurrentDesktop().MessageBox(hWnd, lpText ? lpText : "",
                                                 lpCaption ? lpCaption : "Error", uType);
}
