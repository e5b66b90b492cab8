// ControlSite: client site, in-place site, frame, control site, ambient properties and event
// sink of one embedded control.
#include "platform/container/ControlSite.h"

#include "platform/com/ComObject.h"
#include "platform/container/OleContainer.h"
#include "platform/user/winuser.h"

#include <cstring>

namespace
{
// The sink the site advises on the control's event interface: records every call.
class EventSink final : public platform::ComObject<EventSink, IDispatch>
{
public:
    // The site pointer is held without a reference. A counted one would form a cycle, since the
    // site owns the sink, so the site has to call Detach before it lets go.
    EventSink(ControlSite* site, const IID& iid) : m_site(site), m_iid(iid) {}

    // The event interface is a dispinterface, so a request for its IID is answered with the
    // IDispatch pointer. Without this branch a connection point that asks the sink for its own
    // event IID would be refused by the base class.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv && IsEqualIID(riid, m_iid))
        {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return ComObject::QueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override
    {
        if (pctinfo)
            *pctinfo = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp)
            *pp = nullptr;
        // The count above is zero, so no index can be valid.
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT*, EXCEPINFO*, UINT*) override
    {
        // The control may still hold the sink after the site has detached. Late events are then
        // accepted and dropped.
        if (!m_site)
            return S_OK;
        RecordedEvent e{dispid, m_site->EventName(dispid), {}};
        // Automation passes arguments last to first, so counting down restores the declared order:
        // with cArgs 3 the indices are 2, 1, 0. The test happens before the decrement, so cArgs 0
        // skips the loop and the unsigned index doesn't wrap inside it.
        if (params)
            for (UINT i = params->cArgs; i-- > 0;)
                e.args.emplace_back(params->rgvarg[i]);
        m_site->RecordEvent(std::move(e));
        return S_OK;
    }
    void Detach() { m_site = nullptr; }

private:
    ControlSite* m_site;
    IID m_iid;
};

// Clears the variable before calling Release. If the release calls back into the site, that code
// finds null and cannot release the same reference twice.
template <typename T> void ReleaseInto(T*& p)
{
    if (p)
    {
        T* held = p;
        p = nullptr;
        held->Release();
    }
}
} // namespace

ControlSite::ControlSite(OleContainer* container, const RECT& rc) : m_pContainer(container), m_rc(rc)
{
}

// A site whose control was already destroyed, or was never created, passes through Destroy without
// effect because m_pUnknown is null.
ControlSite::~ControlSite()
{
    Destroy();
}

// The count doesn't go below zero. While m_bDestroying is set, reaching zero doesn't delete: the
// control gives up its site references inside Destroy, which may itself be running from the
// destructor, and a delete there would be a second one.
ULONG STDMETHODCALLTYPE ControlSite::Release()
{
    ULONG left = m_ref > 0 ? --m_ref : 0;
    if (left == 0 && !m_bDestroying)
        delete this;
    return left;
}

HRESULT STDMETHODCALLTYPE ControlSite::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Each interface is a separate base with its own method table, so the cast must name the right
    // one. IUnknown maps to the IOleClientSite base on each request, because COM compares IUnknown
    // pointers to decide whether two interfaces belong to one object.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
        *ppv = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
        *ppv = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(riid, IID_IOleInPlaceFrame) || IsEqualIID(riid, IID_IOleInPlaceUIWindow))
        *ppv = static_cast<IOleInPlaceFrame*>(this);
    else if (IsEqualIID(riid, IID_IOleControlSite))
        *ppv = static_cast<IOleControlSite*>(this);
    else if (IsEqualIID(riid, IID_IDispatch))
        *ppv = static_cast<IDispatch*>(this);
    if (!*ppv)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// Builds the control in a fixed order: class factory, object, optional interfaces, client site,
// initial state, events. Once the object exists, a failing initialisation is undone through
// Destroy.
HRESULT ControlSite::Create(REFCLSID clsid, InitFrom from, IPropertyBag* bag, IStream* stream)
{
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    hr = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&m_pUnknown));
    factory->Release();
    if (FAILED(hr))
        return hr;
    // Both results are ignored on purpose of optional support: a missing interface leaves its
    // pointer null, and DoVerb, InvokeById and the steps below test for that.
    m_pUnknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_pOleObject));
    m_pUnknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_pDispatch));

    DWORD misc = 0;
    if (m_pOleObject)
        m_pOleObject->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // Such a control reads ambient properties while it loads, so it needs its site before the
    // state is set. The others get it after loading; misc stays 0 when no status could be read,
    // which selects the later moment.
    if (m_pOleObject && (misc & OLEMISC_SETCLIENTSITEFIRST))
        m_pOleObject->SetClientSite(this);

    switch (from)
    {
    case InitFrom::Bag:
        // A missing bag gives E_POINTER, and a control without the interface gives E_NOINTERFACE.
        // Both end the creation, unlike the New case.
        hr = WithControl<IPersistPropertyBag>(IID_IPersistPropertyBag, [&](IPersistPropertyBag* p) {
            return bag ? p->Load(bag, nullptr) : E_POINTER;
        });
        break;
    case InitFrom::Stream:
        hr = WithControl<IPersistStreamInit>(IID_IPersistStreamInit, [&](IPersistStreamInit* p) {
            return stream ? p->Load(stream) : E_POINTER;
        });
        break;
    case InitFrom::New:
        hr = WithControl<IPersistStreamInit>(IID_IPersistStreamInit,
                                             [](IPersistStreamInit* p) { return p->InitNew(); });
        // The comparison is with this one code, so an InitNew that exists and fails, for example
        // with E_FAIL, still makes Create fail.
        if (hr == E_NOINTERFACE)
            hr = S_OK; // a control without persistence starts as it is
        break;
    }
    if (FAILED(hr))
    {
        Destroy();
        return hr;
    }
    // The exact complement of the earlier test, so the site is set once whichever order applies.
    if (m_pOleObject && !(misc & OLEMISC_SETCLIENTSITEFIRST))
        m_pOleObject->SetClientSite(this);
    // Names are loaded before the sink is connected, so that an event fired as soon as Advise
    // returns, or during it, can already be recorded with its name.
    LoadEventNames();
    AdviseEvents();
    return S_OK;
}

// Fills m_eventNames from the control's type information: coclass, then its source interfaces,
// then their functions. It gives up quietly when a step is unsupported; events are then recorded
// with an empty name.
void ControlSite::LoadEventNames()
{
    IProvideClassInfo* info = nullptr;
    if (FAILED(m_pUnknown->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&info))))
        return;
    ITypeInfo* coclass = nullptr;
    if (SUCCEEDED(info->GetClassInfo(&coclass)))
    {
        TYPEATTR* attr = nullptr;
        coclass->GetTypeAttr(&attr);
        // attr is tested because the result of GetTypeAttr is not: after a failure it is still
        // null and the loop doesn't start.
        for (UINT i = 0; attr && i < attr->cImplTypes; ++i)
        {
            INT flags = 0;
            HREFTYPE href = 0;
            ITypeInfo* events = nullptr;
            // The order matters, since each call needs the one before it. Flags of 0x1 (default,
            // incoming) are skipped and 0x3 (default source) goes on. Leaving here is free of
            // cleanup because events has not been obtained.
            if (FAILED(coclass->GetImplTypeFlags(i, &flags)) ||
                !(flags & IMPLTYPEFLAG_FSOURCE) || FAILED(coclass->GetRefTypeOfImplType(i, &href)) ||
                FAILED(coclass->GetRefTypeInfo(href, &events)))
                continue;
            TYPEATTR* ea = nullptr;
            events->GetTypeAttr(&ea);
            for (UINT f = 0; ea && f < ea->cFuncs; ++f)
            {
                FUNCDESC* fd = nullptr;
                if (FAILED(events->GetFuncDesc(f, &fd)))
                    continue;
                BSTR name = nullptr;
                UINT got = 0;
                // A limit of one name leaves out the parameter names. The key is the memid, which
                // for a dispinterface is the DISPID that the sink's Invoke receives; an id
                // repeated in a later source interface replaces the earlier name.
                if (SUCCEEDED(events->GetNames(fd->memid, &name, 1, &got)) && got == 1)
                    m_eventNames[fd->memid] = std::u16string(name, SysStringLen(name));
                // Frees the string on both paths; SysFreeString accepts the null left by a failed
                // GetNames.
                SysFreeString(name);
                events->ReleaseFuncDesc(fd);
            }
            if (ea)
                events->ReleaseTypeAttr(ea);
            events->Release();
        }
        if (attr)
            coclass->ReleaseTypeAttr(attr);
        coclass->Release();
    }
    info->Release();
}

// Connects a sink to the control's default event interface alone, although LoadEventNames collects
// names from each source interface. A control that lacks any of the needed interfaces stays usable
// without recorded events.
void ControlSite::AdviseEvents()
{
    IProvideClassInfo2* info = nullptr;
    GUID source{};
    bool haveSource = false;
    if (SUCCEEDED(m_pUnknown->QueryInterface(IID_IProvideClassInfo2,
                                             reinterpret_cast<void**>(&info))))
    {
        haveSource = SUCCEEDED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source));
        info->Release();
    }
    IConnectionPointContainer* points = nullptr;
    // The test of haveSource comes first, so without a source IID no container is requested and
    // nothing is left to release.
    if (!haveSource || FAILED(m_pUnknown->QueryInterface(IID_IConnectionPointContainer,
                                                         reinterpret_cast<void**>(&points))))
        return;
    if (SUCCEEDED(points->FindConnectionPoint(source, &m_pEventPoint)))
    {
        // The sink is given the same IID as the connection point, which lets it answer when Advise
        // queries for that interface.
        m_pSink = new EventSink(this, source);
        if (FAILED(m_pEventPoint->Advise(m_pSink, &m_dwEventCookie)))
        {
            // Detach precedes the release because the control may have kept a reference despite
            // the failure. Clearing the connection point as well keeps Destroy from calling
            // Unadvise with a cookie that was not issued.
            static_cast<EventSink*>(m_pSink)->Detach();
            ReleaseInto(m_pSink);
            ReleaseInto(m_pEventPoint);
        }
    }
    points->Release();
}

// An unknown id gives an empty string, and find is used so that the lookup doesn't add an entry.
std::u16string ControlSite::EventName(DISPID dispid) const
{
    auto it = m_eventNames.find(dispid);
    return it == m_eventNames.end() ? std::u16string() : it->second;
}

// Takes the control down in stages: deactivate, disconnect events, close, drop the site, then
// release the interfaces. A second or nested call returns at once, through the null m_pUnknown or
// the flag.
void ControlSite::Destroy()
{
    if (!m_pUnknown || m_bDestroying)
        return;
    m_bDestroying = true; // the control's releases of the site must not end it here
    // The control normally answers with OnInPlaceDeactivate, which already clears
    // m_pInPlaceObject. The later ReleaseInto copes with either outcome.
    if (m_pInPlaceObject)
        m_pInPlaceObject->InPlaceDeactivate();
    if (m_pEventPoint)
    {
        // Disconnecting comes before Close, so events that closing might fire are not recorded.
        m_pEventPoint->Unadvise(m_dwEventCookie);
        ReleaseInto(m_pEventPoint);
    }
    if (m_pSink)
    {
        static_cast<EventSink*>(m_pSink)->Detach();
        ReleaseInto(m_pSink);
    }
    if (m_pOleObject)
    {
        m_pOleObject->Close(OLECLOSE_NOSAVE);
        // Makes the control give up its reference to this site, which breaks the cycle between the
        // two.
        m_pOleObject->SetClientSite(nullptr);
    }
    ReleaseInto(m_pActiveObject);
    ReleaseInto(m_pInPlaceObject);
    ReleaseInto(m_pDispatch);
    ReleaseInto(m_pOleObject);
    // Released after the other interface pointers and then null, which is the mark by which
    // Destroy, WithControl and SetAmbient recognise that there is no control.
    ReleaseInto(m_pUnknown);
    m_bInPlaceActive = m_bUIActive = false;
    // Other sites may be active, so the container's pointer is cleared only if it refers to this
    // one.
    if (m_pContainer && m_pContainer->GetActiveSite() == this)
        m_pContainer->SetActiveSite(nullptr);
    m_bDestroying = false;
}

// Runs a verb with this object as the active site. An activating verb calls back into
// OnInPlaceActivate and GetWindowContext before it returns, so the site's state can change during
// the call.
HRESULT ControlSite::DoVerb(LONG verb)
{
    if (!m_pOleObject)
        return E_UNEXPECTED;
    return m_pOleObject->DoVerb(verb, nullptr, this, 0, m_pContainer->GetWindow(), &m_rc);
}

HRESULT ControlSite::Deactivate()
{
    if (!m_pInPlaceObject)
        return S_OK;
    return m_pInPlaceObject->InPlaceDeactivate();
}

// The rectangle is stored even when the control is inactive, and GetWindowContext hands it over at
// the next activation. Passing it as both position and clip means the site imposes no further
// clipping.
HRESULT ControlSite::SetRect(const RECT& rc)
{
    m_rc = rc;
    if (!m_pInPlaceObject)
        return S_OK;
    return m_pInPlaceObject->SetObjectRects(&m_rc, &m_rc);
}

HWND ControlSite::GetControlWindow() const
{
    HWND hwnd = nullptr;
    if (m_pInPlaceObject)
        m_pInPlaceObject->GetWindow(&hwnd);
    return hwnd;
}

// ---- Members by name --------------------------------------------------------------------------

HRESULT ControlSite::GetIDOfName(const char16_t* name, DISPID* dispid)
{
    if (!m_pDispatch)
        return E_UNEXPECTED;
    LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
    return m_pDispatch->GetIDsOfNames(IID_NULL, names, 1, m_pContainer->m_lcid, dispid);
}

// Calls a member with arguments in natural order and keeps the error details when the control
// raises an exception.
HRESULT ControlSite::InvokeById(DISPID dispid, WORD wFlags, std::span<const OleVariant> args,
                                OleVariant* result)
{
    if (!m_pDispatch)
        return E_UNEXPECTED;
    std::vector<VARIANT> reversed(args.size());
    // Automation expects the last argument first: for three arguments, args[0] goes to index 2 and
    // args[2] to index 0.
    for (size_t i = 0; i < args.size(); ++i)
        reversed[args.size() - 1 - i] = args[i]; // shallow: the caller's values stay owned
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                         static_cast<UINT>(reversed.size()), 0};
    // A property put must label its new value with DISPID_PROPERTYPUT. The label belongs to
    // rgvarg[0], which after the reversal is the last argument: {index, value} arrives as {value,
    // index}, with the value labelled.
    if (wFlags & DISPATCH_PROPERTYPUT)
    {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    // Zeroed because a control may fill in just some fields; the untouched strings must read as
    // null below.
    EXCEPINFO info;
    std::memset(&info, 0, sizeof(info));
    m_lastArgErr = 0;
    OleVariant local;
    // A caller that passes no result still gets a place for the return value, which local then
    // owns. Clearing first frees an old value that Invoke would otherwise overwrite.
    OleVariant* out = result ? result : &local;
    out->Clear();
    HRESULT hr = m_pDispatch->Invoke(dispid, IID_NULL, m_pContainer->m_lcid, wFlags, &params, out,
                                     &info, &m_lastArgErr);
    // The EXCEPINFO has content for this code alone. After other failures the m_last fields still
    // describe an earlier exception, so check the HRESULT before reading them.
    if (hr == DISP_E_EXCEPTION)
    {
        // A control may postpone the texts and supply this function instead, so it has to run
        // before the strings are read.
        if (info.pfnDeferredFillIn)
            info.pfnDeferredFillIn(&info);
        m_lastDescription = info.bstrDescription
                                ? std::u16string(info.bstrDescription,
                                                 SysStringLen(info.bstrDescription))
                                : u"";
        m_lastSource = info.bstrSource
                           ? std::u16string(info.bstrSource, SysStringLen(info.bstrSource))
                           : u"";
        m_lastScode = info.scode;
        m_lastWCode = info.wCode;
        // The strings now belong to the caller of Invoke. They are freed after the copies above
        // are made.
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrHelpFile);
    }
    return hr;
}

HRESULT ControlSite::Get(const char16_t* name, OleVariant* result)
{
    DISPID dispid;
    HRESULT hr = GetIDOfName(name, &dispid);
    if (FAILED(hr))
        return hr;
    return InvokeById(dispid, DISPATCH_PROPERTYGET, {}, result);
}

HRESULT ControlSite::Put(const char16_t* name, const OleVariant& value)
{
    DISPID dispid;
    HRESULT hr = GetIDOfName(name, &dispid);
    if (FAILED(hr))
        return hr;
    // A span over the single value gives cArgs 1 and cNamedArgs 1, the form of a plain property
    // assignment.
    return InvokeById(dispid, DISPATCH_PROPERTYPUT, std::span<const OleVariant>(&value, 1),
                      nullptr);
}

HRESULT ControlSite::CallV(const char16_t* name, std::span<const OleVariant> args,
                           OleVariant* result)
{
    DISPID dispid;
    HRESULT hr = GetIDOfName(name, &dispid);
    if (FAILED(hr))
        return hr;
    return InvokeById(dispid, DISPATCH_METHOD, args, result);
}

// ---- Persistence ------------------------------------------------------------------------------

template <typename I, typename F> HRESULT ControlSite::WithControl(REFIID iid, F&& call)
{
    // Lends an interface to the callback for one call and releases it afterwards, so the callback
    // must not keep the pointer. An E_NOINTERFACE from the query is passed on unchanged, and
    // Create relies on that for controls without persistence.
    if (!m_pUnknown)
        return E_UNEXPECTED;
    I* p = nullptr;
    HRESULT hr = m_pUnknown->QueryInterface(iid, reinterpret_cast<void**>(&p));
    if (FAILED(hr))
        return hr;
    hr = call(p);
    p->Release();
    return hr;
}

HRESULT ControlSite::SaveToBag(MemoryPropertyBag& bag, bool clearDirty)
{
    return WithControl<IPersistPropertyBag>(IID_IPersistPropertyBag, [&](IPersistPropertyBag* p) {
        // TRUE asks for all properties, including those that still have their default value.
        return p->Save(&bag, clearDirty, TRUE);
    });
}

HRESULT ControlSite::LoadFromBag(MemoryPropertyBag& bag)
{
    return WithControl<IPersistPropertyBag>(
        IID_IPersistPropertyBag, [&](IPersistPropertyBag* p) { return p->Load(&bag, nullptr); });
}

HRESULT ControlSite::SaveToStream(IStream* stream, bool clearDirty)
{
    return WithControl<IPersistStreamInit>(IID_IPersistStreamInit, [&](IPersistStreamInit* p) {
        return p->Save(stream, clearDirty);
    });
}

HRESULT ControlSite::LoadFromStream(IStream* stream)
{
    return WithControl<IPersistStreamInit>(
        IID_IPersistStreamInit, [&](IPersistStreamInit* p) { return p->Load(stream); });
}

HRESULT ControlSite::IsDirty()
{
    // S_OK means changed and S_FALSE means unchanged. Both count as success, so compare with S_OK
    // and don't use SUCCEEDED.
    return WithControl<IPersistStreamInit>(IID_IPersistStreamInit,
                                           [](IPersistStreamInit* p) { return p->IsDirty(); });
}

// ---- Client site and in-place site ------------------------------------------------------------

HRESULT STDMETHODCALLTYPE ControlSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk)
        *ppmk = nullptr;
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetContainer(IOleContainer** ppContainer)
{
    if (ppContainer)
        *ppContainer = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_POINTER;
    *phwnd = m_pContainer->GetWindow();
    return *phwnd ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE ControlSite::OnInPlaceActivate()
{
    m_bInPlaceActive = true;
    // Queried once per activation and held until OnInPlaceDeactivate. While it is null, SetRect
    // and Deactivate have nothing to call and return S_OK.
    if (!m_pInPlaceObject && m_pUnknown)
        m_pUnknown->QueryInterface(IID_IOleInPlaceObject,
                                   reinterpret_cast<void**>(&m_pInPlaceObject));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::OnUIActivate()
{
    m_bUIActive = true;
    m_pContainer->SetActiveSite(this);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetWindowContext(IOleInPlaceFrame** ppFrame,
                                                        IOleInPlaceUIWindow** ppDoc,
                                                        LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                        LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect)
        return E_POINTER;
    *ppFrame = static_cast<IOleInPlaceFrame*>(this);
    // The frame pointer handed out is this same object, and the caller releases it like any
    // returned interface. The null document window tells the control that frame and document
    // window are the same.
    AddRef();
    *ppDoc = nullptr;
    *lprcPosRect = m_rc;
    *lprcClipRect = m_rc;
    if (lpFrameInfo)
    {
        lpFrameInfo->fMDIApp = FALSE;
        lpFrameInfo->hwndFrame = m_pContainer->GetWindow();
        lpFrameInfo->haccel = nullptr;
        lpFrameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::OnUIDeactivate(BOOL)
{
    m_bUIActive = false;
    // Another site may have become active before this notification arrives; its entry must then
    // stay.
    if (m_pContainer->GetActiveSite() == this)
        m_pContainer->SetActiveSite(nullptr);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::OnInPlaceDeactivate()
{
    m_bInPlaceActive = false;
    m_bUIActive = false;
    // Gives back the reference taken on activation, so the next activation queries again.
    ReleaseInto(m_pInPlaceObject);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::OnPosRectChange(LPCRECT lprcPosRect)
{
    if (!lprcPosRect)
        return E_POINTER;
    // A control's request to move is granted as it stands: the rectangle is stored and sent back
    // through SetObjectRects.
    return SetRect(*lprcPosRect);
}

HRESULT STDMETHODCALLTYPE ControlSite::GetBorder(LPRECT lprectBorder)
{
    if (!lprectBorder)
        return E_POINTER;
    return ::GetClientRect(m_pContainer->GetWindow(), lprectBorder) ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE ControlSite::SetActiveObject(IOleInPlaceActiveObject* pActiveObject,
                                                       LPCOLESTR)
{
    // The new object is referenced before the old one is released. When both are the same object,
    // the opposite order could destroy it in between. Null simply clears the stored object.
    if (pActiveObject)
        pActiveObject->AddRef();
    ReleaseInto(m_pActiveObject);
    m_pActiveObject = pActiveObject;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetExtendedControl(IDispatch** ppDisp)
{
    if (!ppDisp)
        return E_POINTER;
    *ppDisp = m_pDispatch;
    if (!m_pDispatch)
        return E_NOTIMPL;
    m_pDispatch->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::OnFocus(BOOL fGotFocus)
{
    // Counts focus gains; a loss leaves the number unchanged.
    if (fGotFocus)
        ++m_nFocus;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::ShowPropertyFrame()
{
    return E_NOTIMPL; // the control shows its own frame
}

// ---- Ambient properties -----------------------------------------------------------------------

void ControlSite::SetAmbient(DISPID dispid, const OleVariant& value)
{
    // Stored before the control is told, because the control typically reads the new value through
    // Invoke from within the notification. The entry also takes precedence over the built-in value
    // for that id.
    m_ambients[dispid] = value;
    IOleControl* control = nullptr;
    if (m_pUnknown &&
        SUCCEEDED(m_pUnknown->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&control))))
    {
        control->OnAmbientPropertyChange(dispid);
        control->Release();
    }
}

HRESULT STDMETHODCALLTYPE ControlSite::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT STDMETHODCALLTYPE ControlSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT cNames, LCID,
                                                     DISPID* rgDispId)
{
    // Each requested id is set to DISPID_UNKNOWN to match the failure code; ambient properties are
    // found by their fixed ids and not by name.
    for (UINT i = 0; rgDispId && i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// Answers the control's ambient property requests: a value set through SetAmbient first, then the
// container's settings or a fixed value. Anything but a read is refused.
HRESULT STDMETHODCALLTYPE ControlSite::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags,
                                              DISPPARAMS*, VARIANT* pVarResult, EXCEPINFO*,
                                              UINT*)
{
    if (!(wFlags & DISPATCH_PROPERTYGET))
        return DISP_E_MEMBERNOTFOUND;
    OleVariant value;
    auto it = m_ambients.find(dispIdMember);
    if (it != m_ambients.end())
        value = it->second;
    else
        switch (dispIdMember)
        {
        case DISPID_AMBIENT_USERMODE:
            value = OleVariant::Bool(m_pContainer->m_bUserMode != FALSE);
            break;
        case DISPID_AMBIENT_LOCALEID:
            value = OleVariant::I4(static_cast<LONG>(m_pContainer->m_lcid));
            break;
        case DISPID_AMBIENT_DISPLAYNAME:
            value = OleVariant::Text(u"Control");
            break;
        case DISPID_AMBIENT_FONT:
            value = OleVariant::Dispatch(m_pContainer->GetAmbientFont());
            break;
        case DISPID_AMBIENT_BACKCOLOR:
            value = OleVariant::I4(static_cast<LONG>(0x80000000 | COLOR_WINDOW)); // system colour
            break;
        case DISPID_AMBIENT_FORECOLOR:
            // The high bit marks the rest as a system colour index and not an RGB value:
            // COLOR_WINDOWTEXT is 8, so the control receives 0x80000008.
            value = OleVariant::I4(static_cast<LONG>(0x80000000 | COLOR_WINDOWTEXT));
            break;
        case DISPID_AMBIENT_MESSAGEREFLECT:
        case DISPID_AMBIENT_SHOWGRABHANDLES:
        case DISPID_AMBIENT_SHOWHATCHING:
        case DISPID_AMBIENT_UIDEAD:
        case DISPID_AMBIENT_SUPPORTSMNEMONICS:
        case DISPID_AMBIENT_DISPLAYASDEFAULT:
            value = OleVariant::Bool(false);
            break;
        case DISPID_AMBIENT_AUTOCLIP:
            value = OleVariant::Bool(true);
            break;
        case DISPID_AMBIENT_APPEARANCE:
            value = OleVariant::I2(1);
            break;
        default:
            // Reports the ambient as unsupported, so the control can fall back on its own default.
            return DISP_E_MEMBERNOTFOUND;
        }
    if (pVarResult)
    {
        // The result may be uninitialised memory. VariantCopy clears its destination first and
        // would otherwise try to free whatever happened to be there.
        VariantInit(pVarResult);
        VariantCopy(pVarResult, &value);
    }
    return S_OK;
}
