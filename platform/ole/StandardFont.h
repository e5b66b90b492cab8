// The standard font object's creation (OleCreateFontIndirect), for containers that offer a font
// as an ambient property. The class library's stock font is the object it makes.
#pragma once

#include "platform/com/OleControlInterfaces.h"
#include "platform/com/ole2.h"

typedef struct tagFONTDESC
{
    UINT cbSizeofstruct;
    LPOLESTR lpstrName;
    CY cySize;
    SHORT sWeight;
    SHORT sCharset;
    BOOL fItalic;
    BOOL fUnderline;
    BOOL fStrikethrough;
} FONTDESC, *LPFONTDESC;

extern "C"
{
    // A new font object with the description's properties, as the interface riid (IID_IFontDisp,
    // IID_IDispatch or IID_IUnknown; E_NOINTERFACE otherwise). The caller owns the reference.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE OleCreateFontIndirect(LPFONTDESC lpFontDesc, REFIID riid,
                                                 LPVOID* lplpvObj);
}
