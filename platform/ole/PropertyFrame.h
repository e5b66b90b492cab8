// The property frame (OleCreatePropertyFrame): a modal frame with one tab per property page of
// the objects, shown through the desktop.
#pragma once

#include "platform/com/ole2.h"
#include "platform/com/OleControlInterfaces.h"

// The frame's own button ids besides IDOK and IDCANCEL.
#define ID_PROPERTYFRAME_APPLY 0x3021

extern "C"
{
    // Creates the pages (CoCreateInstance of each CLSID for IPropertyPage), gives them a page
    // site and the objects, and shows the frame "<lpszCaption> Properties" modally through the
    // desktop (a dialog whose controls are the page tabs, by title, and the OK, Cancel and
    // Apply buttons). OK or Apply applies every page that is dirty. A page that cannot be
    // created is left out; S_OK once the frame was shown.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE OleCreatePropertyFrame(HWND hwndOwner, UINT x, UINT y,
                                                  LPCOLESTR lpszCaption, ULONG cObjects,
                                                  IUnknown** ppUnk, ULONG cPages,
                                                  const CLSID* pPageClsID, LCID lcid,
                                                  DWORD dwReserved, LPVOID pvReserved);
}
