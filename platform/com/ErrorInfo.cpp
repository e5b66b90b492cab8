// The thread's error information (SetErrorInfo / GetErrorInfo) and the standard error object.
#include "platform/com/ComObject.h"
#include "platform/com/ole2.h"

namespace
{
// Keeps at most one pending error object per thread and supplies the standard object that callers
// fill in. A caller fills the object from CreateErrorInfo, queries it for IErrorInfo and passes
// that to SetErrorInfo, which holds its own reference in this slot. GetErrorInfo moves that
// reference out and leaves the slot null, so one error is delivered once.
thread_local IErrorInfo* t_errorInfo = nullptr;

// One object serves both faces: ICreateErrorInfo to fill it, IErrorInfo to read it.
class ErrorInfoObject final
    : public platform::ComObject<ErrorInfoObject, ICreateErrorInfo, IErrorInfo>
{
public:
    ~ErrorInfoObject()
    {
        // SysFreeString accepts null, so fields that were not set need no test.
        SysFreeString(m_source);
        SysFreeString(m_description);
        SysFreeString(m_helpFile);
    }

    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID rguid) override
    {
        m_guid = rguid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR text) override { return Set(m_source, text); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR text) override
    {
        return Set(m_description, text);
    }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR text) override { return Set(m_helpFile, text); }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD context) override
    {
        m_helpContext = context;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override
    {
        if (!guid)
            return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* out) override { return Get(m_source, out); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* out) override { return Get(m_description, out); }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* out) override { return Get(m_helpFile, out); }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* context) override
    {
        if (!context)
            return E_INVALIDARG;
        *context = m_helpContext;
        return S_OK;
    }

private:
    static HRESULT Set(BSTR& field, LPOLESTR text)
    {
        // Copying before freeing leaves the field as it was when memory runs out, and still works
        // if text points into the old string. Null text clears the field.
        BSTR copy = text ? SysAllocString(text) : nullptr;
        if (text && !copy)
            return E_OUTOFMEMORY;
        SysFreeString(field);
        field = copy;
        return S_OK;
    }
    static HRESULT Get(BSTR field, BSTR* out)
    {
        // The caller gets a copy of its own to free with SysFreeString; an unset field gives null
        // with S_OK.
        if (!out)
            return E_INVALIDARG;
        *out = field ? SysAllocStringLen(field, SysStringLen(field)) : nullptr;
        return S_OK;
    }

    GUID m_guid = GUID_NULL;
    BSTR m_source = nullptr;
    BSTR m_description = nullptr;
    BSTR m_helpFile = nullptr;
    DWORD m_helpContext = 0;
};
} // namespace

extern "C"
{
    WINAPI_EXPORT HRESULT STDAPICALLTYPE SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo)
    {
        if (dwReserved)
            return E_INVALIDARG;
        // The new reference comes before the old one is dropped, so setting the object already in
        // the slot cannot delete it.
        if (perrinfo)
            perrinfo->AddRef();
        IErrorInfo* old = t_errorInfo;
        t_errorInfo = perrinfo;
        if (old)
            old->Release();
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo)
    {
        if (dwReserved || !pperrinfo)
            return E_INVALIDARG;
        *pperrinfo = t_errorInfo;
        // No AddRef here: the slot's reference becomes the caller's, who must release it. A second
        // call finds null and returns S_FALSE.
        t_errorInfo = nullptr;
        return *pperrinfo ? S_OK : S_FALSE;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE CreateErrorInfo(ICreateErrorInfo** pperrinfo)
    {
        // The new object's initial reference belongs to the caller.
        if (!pperrinfo)
            return E_INVALIDARG;
        *pperrinfo = new ErrorInfoObject();
        return S_OK;
    }
}
