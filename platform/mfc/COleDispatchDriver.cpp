// The automation connection: holding an IDispatch and making late-bound calls on it.
#include "platform/mfc/COleDispatchDriver.h"

#include "platform/mfc/DispatchArgs.h"

#include <cstring>
#include <exception>
#include <vector>

// Holds one IDispatch pointer and turns C-style variable argument lists into late-bound Invoke
// calls on it. The pointer arrives by creation, attachment or copying, and m_bAutoRelease decides
// whether letting go of it also releases a reference. InvokeHelper and SetProperty both end in
// InvokeHelperV, which packs the arguments into VARIANTs, calls the object, and converts the
// answer to the caller's type. Failed calls surface as OLE exceptions, while a call on an empty
// connection quietly yields a zero result.
COleDispatchDriver::COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease)
    : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease)
{
}

// The copy takes a reference of its own, so it must release it even when the source was attached
// without auto-release.
COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& other)
    : m_lpDispatch(other.m_lpDispatch), m_bAutoRelease(TRUE)
{
    if (m_lpDispatch)
        m_lpDispatch->AddRef();
}

COleDispatchDriver::~COleDispatchDriver()
{
    ReleaseDispatch();
}

const COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& other)
{
    if (this != &other)
    {
        LPDISPATCH held = other.m_lpDispatch;
        if (held)
            held->AddRef(); // before releasing ours: both may hold the same object
        ReleaseDispatch();
        m_lpDispatch = held;
        m_bAutoRelease = TRUE;
    }
    return *this;
}

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid, COleException* pError)
{
    // The old connection goes first, so a failed creation leaves the driver empty rather than
    // still bound to the previous object.
    ReleaseDispatch();
    IUnknown* unknown = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                  reinterpret_cast<void**>(&unknown));
    if (SUCCEEDED(hr))
    {
        LPDISPATCH dispatch = nullptr;
        hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        // The IUnknown reference is dropped whether or not the query succeeded; on success the
        // IDispatch pointer carries its own reference.
        unknown->Release();
        if (SUCCEEDED(hr))
        {
            m_lpDispatch = dispatch;
            m_bAutoRelease = TRUE;
            return TRUE;
        }
    }
    if (pError)
        pError->m_sc = hr;
    return FALSE;
}

BOOL COleDispatchDriver::CreateDispatch(const char* lpszProgID, COleException* pError)
{
    CLSID clsid;
    BSTR progId = AfxBstrFromText(lpszProgID ? lpszProgID : "");
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    SysFreeString(progId);
    if (FAILED(hr))
    {
        // An unknown ProgID also empties the connection, matching how the CLSID overload fails.
        ReleaseDispatch();
        if (pError)
            pError->m_sc = hr;
        return FALSE;
    }
    return CreateDispatch(clsid, pError);
}

// Adds no reference. With bAutoRelease the caller's reference passes to the driver; without it,
// the caller must keep the object alive for as long as it is attached.
void COleDispatchDriver::AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease)
{
    ReleaseDispatch();
    m_lpDispatch = lpDispatch;
    m_bAutoRelease = bAutoRelease;
}

// Gives up the pointer without releasing it, so any reference the driver held becomes the caller's
// to release.
LPDISPATCH COleDispatchDriver::DetachDispatch()
{
    LPDISPATCH held = m_lpDispatch;
    m_lpDispatch = nullptr;
    return held;
}

void COleDispatchDriver::ReleaseDispatch()
{
    if (m_lpDispatch)
    {
        if (m_bAutoRelease)
            m_lpDispatch->Release();
        // Cleared even when no reference was owned, which makes a second call, such as the one
        // from the destructor, harmless.
        m_lpDispatch = nullptr;
    }
}

namespace
{
// The zero value of a result type, for calls on an empty connection.
void ZeroResult(VARTYPE vtRet, void* pvRet)
{
    if (!pvRet)
        return;
    switch (vtRet)
    {
    case VT_I2:
        *static_cast<short*>(pvRet) = 0;
        break;
    case VT_I4:
    case VT_BOOL:
    case VT_ERROR:
        *static_cast<LONG*>(pvRet) = 0;
        break;
    case VT_R4:
        *static_cast<float*>(pvRet) = 0;
        break;
    case VT_R8:
    case VT_DATE:
        *static_cast<double*>(pvRet) = 0;
        break;
    case VT_BSTR:
        static_cast<CString*>(pvRet)->Empty();
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        *static_cast<void**>(pvRet) = nullptr;
        break;
    case VT_VARIANT:
        // The caller's VARIANT must already be initialised, because its old content is freed here.
        VariantClear(static_cast<VARIANT*>(pvRet));
        break;
    default:
        break;
    }
}

// Builds one argument from the variable list.
void TakeArgument(BYTE type, va_list& args, VARIANT& v)
{
    if (type & VT_MFCBYREF)
    {
        // By-reference arguments keep their base type and swap the one-byte flag for the real
        // VT_BYREF: VT_I4 | VT_MFCBYREF becomes VT_I4 | VT_BYREF. The server then writes straight
        // into the caller's variable.
        v.vt = static_cast<VARTYPE>((type & ~VT_MFCBYREF) | VT_BYREF);
        v.byref = va_arg(args, void*);
        return;
    }
    switch (type)
    {
    case VT_I2:
        v.vt = VT_I2;
        // Variable arguments promote short to int, so it has to be read as int and narrowed. The
        // same holds for float, read as double, and BYTE, read as int.
        v.iVal = static_cast<SHORT>(va_arg(args, int));
        break;
    case VT_I4:
        v.vt = VT_I4;
        v.lVal = va_arg(args, LONG);
        break;
    case VT_R4:
        v.vt = VT_R4;
        v.fltVal = static_cast<float>(va_arg(args, double));
        break;
    case VT_R8:
        v.vt = VT_R8;
        v.dblVal = va_arg(args, double);
        break;
    case VT_DATE:
        v.vt = VT_DATE;
        v.date = va_arg(args, double);
        break;
    case VT_CY:
        v.vt = VT_CY;
        v.cyVal = *va_arg(args, CY*);
        break;
    case VT_BSTR:
        v.vt = VT_BSTR;
        v.bstrVal = AfxBstrFromText(va_arg(args, const char*));
        break;
    case VT_WBSTR:
    {
        const OLECHAR* text = va_arg(args, const OLECHAR*);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(text ? text : u"");
        break;
    }
    case VT_DISPATCH:
        v.vt = VT_DISPATCH;
        v.pdispVal = va_arg(args, LPDISPATCH);
        if (v.pdispVal)
            v.pdispVal->AddRef(); // released with the argument after the call
        break;
    case VT_UNKNOWN:
        v.vt = VT_UNKNOWN;
        v.punkVal = va_arg(args, LPUNKNOWN);
        if (v.punkVal)
            v.punkVal->AddRef();
        break;
    case VT_ERROR:
        v.vt = VT_ERROR;
        v.scode = va_arg(args, SCODE);
        break;
    case VT_BOOL:
        v.vt = VT_BOOL;
        // Automation's true is -1, not 1, so a BOOL of 1 is mapped rather than copied.
        v.boolVal = va_arg(args, BOOL) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_VARIANT:
    {
        const VARIANT* source = va_arg(args, const VARIANT*);
        // A null source leaves the argument as VT_EMPTY, set by the caller's VariantInit.
        if (source)
            VariantCopy(&v, source);
        break;
    }
    case VT_UI1:
        v.vt = VT_UI1;
        v.bVal = static_cast<BYTE>(va_arg(args, int));
        break;
    default:
        AfxThrowOleException(E_INVALIDARG); // a parameter type this layer does not know
    }
}

void StoreResult(VARIANT& result, VARTYPE vtRet, void* pvRet)
{
    // Servers may answer in another type: a VT_I2 holding 7 requested as VT_I4 is converted in
    // place, so lVal reads 7 below. VT_VARIANT callers get the value unconverted.
    if (vtRet != VT_VARIANT && result.vt != vtRet)
    {
        HRESULT hr = VariantChangeType(&result, &result, 0, vtRet);
        if (FAILED(hr))
        {
            VariantClear(&result);
            AfxThrowOleException(hr);
        }
    }
    if (!pvRet)
    {
        // The caller named a type but wants no value, so a returned string or interface is freed
        // here.
        VariantClear(&result);
        return;
    }
    switch (vtRet)
    {
    case VT_I2:
        *static_cast<short*>(pvRet) = result.iVal;
        break;
    case VT_I4:
        *static_cast<LONG*>(pvRet) = result.lVal;
        break;
    case VT_ERROR:
        *static_cast<SCODE*>(pvRet) = result.scode;
        break;
    case VT_BOOL:
        *static_cast<BOOL*>(pvRet) = result.boolVal != VARIANT_FALSE ? TRUE : FALSE;
        break;
    case VT_R4:
        *static_cast<float*>(pvRet) = result.fltVal;
        break;
    case VT_R8:
        *static_cast<double*>(pvRet) = result.dblVal;
        break;
    case VT_DATE:
        *static_cast<double*>(pvRet) = result.date;
        break;
    case VT_BSTR:
        *static_cast<CString*>(pvRet) = CString(AfxTextFromBstr(result.bstrVal).c_str());
        // The text was copied into the CString, so the BSTR is freed. The interface cases below
        // hand over their reference instead and must not clear.
        VariantClear(&result);
        break;
    case VT_DISPATCH:
        *static_cast<LPDISPATCH*>(pvRet) = result.pdispVal; // the caller owns it now
        break;
    case VT_UNKNOWN:
        *static_cast<LPUNKNOWN*>(pvRet) = result.punkVal;
        break;
    case VT_VARIANT:
        // Frees the caller's previous value, then moves the result over bitwise; ownership goes
        // with it, so result isn't cleared.
        VariantClear(static_cast<VARIANT*>(pvRet));
        *static_cast<VARIANT*>(pvRet) = result;
        break;
    default:
        VariantClear(&result);
        break;
    }
}

// Runs `work` and hands back what it threw, so that a variable argument list can be ended
// (va_end belongs in the function that started it) before the exception goes on.
template <typename Work> std::exception_ptr Caught(Work&& work)
{
    try
    {
        work();
        return nullptr;
    }
    catch (...)
    {
        return std::current_exception();
    }
}

struct ArgumentList
{
    std::vector<VARIANT> values; // in reverse order, as DISPPARAMS wants them
    ~ArgumentList()
    {
        // By-reference entries point at the caller's storage and are left alone; the others own
        // their string or interface reference.
        for (VARIANT& v : values)
            if (!(v.vt & VT_BYREF))
                VariantClear(&v);
    }
};
} // namespace

void COleDispatchDriver::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                       const BYTE* pbParamInfo, va_list argList)
{
    if (!m_lpDispatch)
    {
        ZeroResult(vtRet, pvRet);
        return;
    }
    // The parameter list is a zero-terminated string of type bytes, so its length is the argument
    // count; null means no arguments.
    size_t count = pbParamInfo ? std::strlen(reinterpret_cast<const char*>(pbParamInfo)) : 0;
    ArgumentList args;
    args.values.resize(count);
    // Initialised before filling, so if TakeArgument throws midway the destructor finds only
    // VT_EMPTY in the unfilled slots.
    for (VARIANT& v : args.values)
        VariantInit(&v);
    va_list list;
    // Reading from a copy leaves argList itself for the calling function to end.
    va_copy(list, argList);
    std::exception_ptr failure = Caught(
        [&]
        {
            // With three arguments, the first goes to index 2 and the last to index 0.
            for (size_t i = 0; i < count; ++i)
                TakeArgument(pbParamInfo[i], list, args.values[count - 1 - i]);
        });
    va_end(list);
    if (failure)
        std::rethrow_exception(failure);

    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {count ? args.values.data() : nullptr, nullptr, static_cast<UINT>(count),
                         0};
    if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
    {
        // A property put must name its new value DISPID_PROPERTYPUT. Named arguments come first in
        // the array, and the reversal has put the last argument, the value, at index 0.
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO info;
    std::memset(&info, 0, sizeof(info));
    UINT argErr = 0;
    HRESULT hr = m_lpDispatch->Invoke(dwDispID, IID_NULL, 0, wFlags, &params,
                                      vtRet == VT_EMPTY ? nullptr : &result, &info, &argErr);
    if (FAILED(hr))
    {
        VariantClear(&result);
        // Only this code means the server filled in info; other failures are reported by their
        // HRESULT alone.
        if (hr == DISP_E_EXCEPTION)
            AfxThrowOleDispatchException(&info);
        AfxThrowOleException(hr);
    }
    if (vtRet != VT_EMPTY)
        StoreResult(result, vtRet, pvRet);
}

void COleDispatchDriver::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                      const BYTE* pbParamInfo, ...)
{
    va_list list;
    va_start(list, pbParamInfo);
    std::exception_ptr failure =
        Caught([&] { InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, list); });
    va_end(list);
    if (failure)
        std::rethrow_exception(failure);
}

void COleDispatchDriver::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const
{
    // The cast is needed because InvokeHelper isn't const; the held pointer stays unchanged by the
    // call.
    const_cast<COleDispatchDriver*>(this)->InvokeHelper(dwDispID, DISPATCH_PROPERTYGET, vtProp,
                                                        pvProp, nullptr);
}

void COleDispatchDriver::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...)
{
    // A one-entry parameter list built from the type: VT_I4 gives {3, 0}, which InvokeHelperV
    // measures as one argument.
    BYTE params[2] = {static_cast<BYTE>(vtProp), 0};
    va_list list;
    va_start(list, vtProp);
    std::exception_ptr failure = Caught(
        [&] { InvokeHelperV(dwDispID, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, list); });
    va_end(list);
    if (failure)
        std::rethrow_exception(failure);
}
