// COleDispatchDriver: the holder of one automation object, with late-bound calls described by
// VTS_ parameter strings, property get/put, and the two automation errors thrown as pointers.
#pragma once

#include "platform/com/ole2.h"
#include "platform/mfc/COleException.h"

#include <cstdarg>

// Parameter-type strings (static const BYTE params[] = VTS_BSTR VTS_I4;): one byte per argument. By-value types take the class library's
// C types through "...": VTS_I2 short, VTS_I4 LONG, VTS_R4 float, VTS_R8 double, VTS_BSTR
// code-page text (LPCSTR), VTS_WBSTR a UTF-16 text (LPCOLESTR), VTS_DISPATCH / VTS_UNKNOWN
// pointers, VTS_SCODE SCODE, VTS_BOOL BOOL (sent as VARIANT_BOOL, TRUE -> -1), VTS_VARIANT
// const VARIANT* (sent by value), VTS_UI1 BYTE. The VTS_P... types pass a pointer that is sent
// by reference (VT_BYREF); VTS_PVARIANT is VT_BYREF|VT_VARIANT, the form of optional arguments.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_CY "\x06"
#define VTS_DATE "\x07"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_WBSTR "\x0E"
#define VTS_UI1 "\x11"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR4 "\x44"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PDISPATCH "\x49"
#define VTS_PSCODE "\x4A"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"
#define VTS_PUNKNOWN "\x4D"
#define VTS_PUI1 "\x51"
// The by-reference mark inside a VTS_ byte.
#define VT_MFCBYREF 0x40
// VTS_WBSTR's type byte.
#define VT_WBSTR 14

class WINAPI_EXPORT COleDispatchDriver
{
public:
    COleDispatchDriver() = default;
    explicit COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    // Holds the same object with one more reference and auto-release on.
    COleDispatchDriver(const COleDispatchDriver& other);
    ~COleDispatchDriver();
    // Releases what this held, then holds the source's object with one more reference.
    const COleDispatchDriver& operator=(const COleDispatchDriver& other);

    // Starts a new instance of the class (by ProgID or CLSID) and holds its IDispatch. FALSE
    // on failure, with the status in *pError when given; the connection is then empty.
    BOOL CreateDispatch(REFCLSID clsid, COleException* pError = nullptr);
    BOOL CreateDispatch(const char* lpszProgID, COleException* pError = nullptr);
    void AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
    LPDISPATCH DetachDispatch();
    void ReleaseDispatch();

    // One call. vtRet/pvRet: VT_EMPTY (none), VT_I2 short*, VT_I4 LONG*, VT_BOOL BOOL*,
    // VT_BSTR CString*, VT_DISPATCH LPDISPATCH* (a reference the caller owns), VT_UNKNOWN,
    // VT_R4 float*, VT_R8 double*, VT_VARIANT VARIANT*. On an empty connection nothing is
    // called and a result is set to its zero value. Throws COleDispatchException* for
    // DISP_E_EXCEPTION and COleException* for any other failure.
    void InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                      const BYTE* pbParamInfo, ...);
    void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                       const BYTE* pbParamInfo, va_list argList);
    void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;
    void SetProperty(DISPID dwDispID, VARTYPE vtProp, ...);

    operator LPDISPATCH() const { return m_lpDispatch; }

    LPDISPATCH m_lpDispatch = nullptr;
    BOOL m_bAutoRelease = TRUE;
};
