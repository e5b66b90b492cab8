// EventSink: the script's handlers of one object's events, as WScript.ConnectObject binds them.
// The sink implements the object's default source interface (found through IProvideClassInfo
// and its type information) as an IDispatch; an event calls the global function
// prefix + event name when the script defines one.
#pragma once

#include "platform/com/OleControlInterfaces.h"

#include <duktape.h>
#include <functional>
#include <map>
#include <string>

namespace script
{
class EventSink : public IDispatch
{
public:
    // Called with the handler's error on the top of the stack.
    using ErrorReport = std::function<void(duk_context* ctx, const std::string& handler)>;

    // Advises a new sink on `object`'s default source interface. Null with *why when the
    // object has no type information naming one, or no connection point for it.
    static EventSink* Connect(IDispatch* object, duk_context* ctx, const std::string& prefix,
                              ErrorReport report, HRESULT* hr, std::string* why);
    // Unadvises (once) and lets the sink go (it is released when the object releases it).
    void Disconnect();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_ref; }
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                            LCID lcid, DISPID* rgDispId) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                     EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

private:
    EventSink() = default;
    virtual ~EventSink() = default;

    ULONG m_ref = 1;
    IID m_iid{};
    std::map<DISPID, std::string> m_names; // event names, UTF-8
    duk_context* m_ctx = nullptr;
    std::string m_prefix;
    ErrorReport m_report;
    IConnectionPoint* m_point = nullptr;
    DWORD m_cookie = 0;
};
} // namespace script
