// The class library's self-registration helpers: control and property-page classes and type
// libraries in HKEY_CLASSES_ROOT.
#pragma once

#include "platform/com/ole2.h"

// Registration flags.
#define afxRegDefault 0x0000
#define afxRegInsertable 0x0001
#define afxRegApartmentThreading 0x0002
#define afxRegFreeThreading 0x0004

// Writes CLSID\{clsid} (default: the type name), its InprocServer32 (the module's path,
// ThreadingModel "Apartment" or "Free" by the flags), ProgID, Control, ToolboxBitmap32
// ("<path>, <idBitmap>"), MiscStatus (default "0", "1" = dwMiscStatus in decimal), TypeLib,
// Version "<major>.<minor>", Insertable when asked; and <ProgID> (default: the type name) with
// its CLSID. The type name is the module's string resource idTypeName (CString::LoadString).
WINAPI_EXPORT BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, const char* pszProgID,
                                UINT idTypeName, UINT idBitmap, int nRegFlags, DWORD dwMiscStatus,
                                REFGUID tlid, WORD wVerMajor, WORD wVerMinor);
// Writes CLSID\{clsid} (default: the page's name, string resource idTypeName) and its
// InprocServer32 with the threading model.
WINAPI_EXPORT BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName,
                                     int nRegFlags = afxRegDefault);
// Removes CLSID\{clsid} and, when pszProgID is given, <ProgID>, deepest keys first.
WINAPI_EXPORT BOOL AfxOleUnregisterClass(REFCLSID clsid, const char* pszProgID);

// Registers the type library the module holds (see platform/com/TypeLibrary.h): LoadTypeLib of
// the module's file (or pszFileName), then RegisterTypeLib with that path and pszHelpDir.
WINAPI_EXPORT BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, const char* pszFileName = nullptr,
                           const char* pszHelpDir = nullptr);
WINAPI_EXPORT BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor = 0, WORD wVerMinor = 0, LCID lcid = 0);

