// Automation functions: BSTR allocation, VARIANT handling and coercion, safe arrays and the
// thread's error information.
#pragma once

#include "platform/com/oaidl.h"

#include <string>
#include <string_view>

// VariantChangeType(Ex) flags.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_CALENDAR_HIJRI 0x08
#define VARIANT_LOCALBOOL 0x10

extern "C"
{
    // A BSTR points at its first character; the 4-byte length in bytes sits just before it
    // and a NUL character follows the text. Null is the empty string.
    BSTR STDAPICALLTYPE SysAllocString(const OLECHAR* psz);
    BSTR STDAPICALLTYPE SysAllocStringLen(const OLECHAR* strIn, UINT ui);
    BSTR STDAPICALLTYPE SysAllocStringByteLen(LPCSTR psz, UINT len);
    INT STDAPICALLTYPE SysReAllocString(BSTR* pbstr, const OLECHAR* psz);
    INT STDAPICALLTYPE SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len);
    void STDAPICALLTYPE SysFreeString(BSTR bstrString);
    UINT STDAPICALLTYPE SysStringLen(BSTR pbstr);
    UINT STDAPICALLTYPE SysStringByteLen(BSTR bstr);

    void STDAPICALLTYPE VariantInit(VARIANTARG* pvarg);
    HRESULT STDAPICALLTYPE VariantClear(VARIANTARG* pvarg);
    HRESULT STDAPICALLTYPE VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
    HRESULT STDAPICALLTYPE VariantCopyInd(VARIANT* pvarDest, const VARIANTARG* pvargSrc);
    HRESULT STDAPICALLTYPE VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc,
                                             USHORT wFlags, VARTYPE vt);
    HRESULT STDAPICALLTYPE VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc,
                                               LCID lcid, USHORT wFlags, VARTYPE vt);

    SAFEARRAY* STDAPICALLTYPE SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound);
    SAFEARRAY* STDAPICALLTYPE SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements);
    HRESULT STDAPICALLTYPE SafeArrayDestroy(SAFEARRAY* psa);
    HRESULT STDAPICALLTYPE SafeArrayAccessData(SAFEARRAY* psa, void** ppvData);
    HRESULT STDAPICALLTYPE SafeArrayUnaccessData(SAFEARRAY* psa);
    HRESULT STDAPICALLTYPE SafeArrayLock(SAFEARRAY* psa);
    HRESULT STDAPICALLTYPE SafeArrayUnlock(SAFEARRAY* psa);
    UINT STDAPICALLTYPE SafeArrayGetDim(SAFEARRAY* psa);
    UINT STDAPICALLTYPE SafeArrayGetElemsize(SAFEARRAY* psa);
    HRESULT STDAPICALLTYPE SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound);
    HRESULT STDAPICALLTYPE SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound);
    HRESULT STDAPICALLTYPE SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt);
    HRESULT STDAPICALLTYPE SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
    HRESULT STDAPICALLTYPE SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv);
    HRESULT STDAPICALLTYPE SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut);

    // The calling thread's error information; GetErrorInfo hands it over and clears it
    // (S_FALSE with null when there is none).
    HRESULT STDAPICALLTYPE SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
    HRESULT STDAPICALLTYPE GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
    HRESULT STDAPICALLTYPE CreateErrorInfo(ICreateErrorInfo** pperrinfo);
}

namespace platform
{
// BSTR <-> code-page text through the platform's code pages (CP_ACP: the ANSI code page).
WINAPI_EXPORT BSTR BstrFromText(std::string_view text, UINT codePage = 0);
WINAPI_EXPORT std::string TextFromBstr(BSTR bstr, UINT codePage = 0);
// The characters of a BSTR (embedded NULs kept).
std::u16string_view BstrView(BSTR bstr);
} // namespace platform
