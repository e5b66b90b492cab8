// The script's event sink: the source interface from the type information, the handlers by name.
#include "script/EventSink.h"

#include "host/ValueText.h"
#include "platform/com/typeinfo.h"
#include "script/DispatchBridge.h"

namespace script
{
namespace
{
// The default source interface of the object's class, or null.
ITypeInfo* DefaultSource(IDispatch* object)
{
    // Works from the class's type information, not from the live object. The caller owns the
    // returned interface and must release it.
    IProvideClassInfo* provide = nullptr;
    if (FAILED(object->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provide))))
        return nullptr;
    ITypeInfo* coclass = nullptr;
    ITypeInfo* found = nullptr;
    if (SUCCEEDED(provide->GetClassInfo(&coclass)) && coclass != nullptr)
    {
        TYPEATTR* attr = nullptr;
        if (SUCCEEDED(coclass->GetTypeAttr(&attr)) && attr != nullptr)
        {
            for (UINT i = 0; i < attr->cImplTypes && found == nullptr; ++i)
            {
                // Both flags must be set: a source interface that is not the default is passed
                // over, as is the default interface for incoming calls. The loop ends at the first
                // match whose type information could be loaded.
                INT flags = 0;
                HREFTYPE href = 0;
                if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
                    (flags & (IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FDEFAULT)) !=
                        (IMPLTYPEFLAG_FSOURCE | IMPLTYPEFLAG_FDEFAULT) ||
                    FAILED(coclass->GetRefTypeOfImplType(i, &href)))
                    continue;
                coclass->GetRefTypeInfo(href, &found);
            }
            coclass->ReleaseTypeAttr(attr);
        }
        coclass->Release();
    }
    provide->Release();
    return found;
}
} // namespace

// Returns a sink already attached to the object, or null with *hr and *why set. The caller holds
// the result until it calls Disconnect, and the context must stay valid until then.
EventSink* EventSink::Connect(IDispatch* object, duk_context* ctx, const std::string& prefix,
                              ErrorReport report, HRESULT* hr, std::string* why)
{
    ITypeInfo* source = DefaultSource(object);
    if (source == nullptr)
    {
        *hr = E_NOINTERFACE;
        *why = "the object names no default source interface in its type information";
        return nullptr;
    }
    auto* sink = new EventSink();
    sink->m_ctx = ctx;
    sink->m_prefix = prefix;
    sink->m_report = std::move(report);
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(source->GetTypeAttr(&attr)) && attr != nullptr)
    {
        // Needed before Advise: it selects the connection point, and QueryInterface must recognise
        // it when the object asks the sink for its source interface.
        sink->m_iid = attr->guid;
        for (UINT f = 0; f < attr->cFuncs; ++f)
        {
            FUNCDESC* func = nullptr;
            if (FAILED(source->GetFuncDesc(f, &func)) || func == nullptr)
                continue;
            // Events arrive by DISPID only, so the names are collected once here for Invoke to
            // look up. A function whose name cannot be read is left out, and its events are
            // ignored.
            BSTR name = nullptr;
            UINT got = 0;
            if (SUCCEEDED(source->GetNames(func->memid, &name, 1, &got)) && got == 1)
                sink->m_names[func->memid] =
                    host::Utf8(std::u16string_view(name, SysStringLen(name)));
            SysFreeString(name);
            source->ReleaseFuncDesc(func);
        }
        source->ReleaseTypeAttr(attr);
    }
    source->Release();

    IConnectionPointContainer* points = nullptr;
    *hr = object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points));
    if (SUCCEEDED(*hr))
    {
        *hr = points->FindConnectionPoint(sink->m_iid, &sink->m_point);
        points->Release();
    }
    // Advise hands the sink to the object, which may call it from then on, so the context, prefix
    // and names are filled in before this.
    if (SUCCEEDED(*hr))
        *hr = sink->m_point->Advise(sink, &sink->m_cookie);
    if (FAILED(*hr))
    {
        *why = "the object takes no handlers for its source interface";
        // Reached with a point when Advise failed, and without one when an earlier step did.
        if (sink->m_point != nullptr)
            sink->m_point->Release();
        sink->m_point = nullptr;
        sink->Release();
        return nullptr;
    }
    return sink;
}

// Call once, and do not use the pointer afterwards: the last step gives up the reference that
// Connect returned.
void EventSink::Disconnect()
{
    // Cleared before Unadvise, so an event fired while detaching finds no context and is dropped
    // by Invoke.
    m_ctx = nullptr;
    if (m_point != nullptr)
    {
        IConnectionPoint* point = m_point;
        m_point = nullptr;
        point->Unadvise(m_cookie);
        point->Release();
    }
    Release();
}

HRESULT STDMETHODCALLTYPE EventSink::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    // Answers to the source interface's IID with the IDispatch pointer, since its events are
    // delivered through Invoke.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) ||
        IsEqualIID(riid, m_iid))
    {
        *ppv = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE EventSink::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    ULONG left = --m_ref;
    if (left == 0)
        delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE EventSink::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo == nullptr)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo != nullptr)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

// The object calls with DISPIDs from its own source interface, so it has no names to resolve here.
HRESULT STDMETHODCALLTYPE EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE EventSink::Invoke(DISPID dispIdMember, REFIID, LCID, WORD,
                                            DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                            EXCEPINFO*, UINT*)
{
    // Set on each path, so the object reads an empty result. A handler's return value is not
    // passed back.
    if (pVarResult != nullptr)
        VariantInit(pVarResult);
    auto name = m_names.find(dispIdMember);
    if (m_ctx == nullptr || name == m_names.end())
        return S_OK; // an event the script cannot name has no handler
    // A copy, because a handler that disconnects the sink sets m_ctx to null while this call still
    // needs the context.
    duk_context* ctx = m_ctx;
    std::string handler = m_prefix + name->second;
    AddRef(); // the handler may disconnect this sink
    // Looked up at each event, so a handler defined or replaced after Connect is found. With
    // prefix "Box_" and event "Click" this is the global function Box_Click.
    duk_get_global_string(ctx, handler.c_str());
    if (duk_is_function(ctx, -1))
    {
        UINT count = pDispParams != nullptr ? pDispParams->cArgs : 0;
        // rgvarg runs from the last argument, so with two arguments rgvarg[1] is pushed first.
        // By-reference arguments arrive as copies.
        for (UINT i = 0; i < count; ++i)
            PushVariant(ctx, pDispParams->rgvarg[count - 1 - i]);
        // The protected call keeps a script error from unwinding through the object's code. The
        // Error is on top of the stack while m_report runs.
        if (duk_pcall(ctx, static_cast<duk_idx_t>(count)) != DUK_EXEC_SUCCESS && m_report)
            m_report(ctx, handler);
    }
    // One pop fits all cases: duk_pcall replaces the function and its arguments with a single
    // result or Error, and a global that is not a function is itself one value.
    duk_pop(ctx);
    Release();
    return S_OK;
}
} // namespace script
