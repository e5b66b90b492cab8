// COleControl: the control's COM interfaces (as nested objects delegating to the control) and
// the framework operations behind them.
#include "platform/mfc/COleControl.h"

#include "platform/com/ComObject.h"
#include "platform/com/SnapshotEnum.h"
#include "platform/com/TypeLibrary.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/COleException.h"
#include "platform/mfc/CStockFont.h"
#include "platform/ole/PropertyFrame.h"
#include "platform/user/winuser.h"

#include "platform/win/codepage.h"

#include <cstring>

// Lets a container host a window-based control through COM. GetInterface picks one of the nested
// objects bundled in Interfaces, and each of these turns its calls into changes to the control's
// fields or calls of its methods. Reset, load and save all run through DoPropExchange, with a
// different exchange object for each. A client site must be set before activation:
// OnActivateInPlace then gets the in-place site, makes the window and, if asked, takes the UI, and
// InPlaceDeactivateControl undoes this. Events go out through m_sinks, view and close notices
// through m_adviseSinks.
template <> struct platform::InterfaceIds<IEnumConnections>
{
    static constexpr const IID* ids[] = {&IID_IEnumConnections};
};
template <> struct platform::InterfaceIds<IEnumConnectionPoints>
{
    static constexpr const IID* ids[] = {&IID_IEnumConnectionPoints};
};

namespace
{
// The window class of controls' own windows.
const char kControlClass[] = "AfxOleControl42";

// Empty tables for the base GetDispatchMap and GetEventMap, so that code such as InvokeMember can
// dereference the result even in a control that overrides neither.
const DispatchTable kEmptyDispatch{};
const EventTable kEmptyEvents{};

// Clears the pointer before releasing. Release can run foreign code that calls back into the
// control, and that code then finds null instead of a pointer whose reference is already being
// given up.
template <typename T> void ReleaseInto(T*& p)
{
    if (p)
    {
        T* held = p;
        p = nullptr;
        held->Release();
    }
}

// Connections and connection points are enumerated with a reference on each item while the
// enumerator lives, and handed out with one more.
template <typename Item> struct HeldInterfacePolicy
{
    using Out = Item;
    // The two overloads let one policy serve both item types: a connection is a struct with its
    // interface in pUnk, a connection point is itself the interface.
    static IUnknown* UnknownOf(const CONNECTDATA& c) { return c.pUnk; }
    static IUnknown* UnknownOf(IConnectionPoint* p) { return p; }
    static void Hold(const Item& item) { UnknownOf(item)->AddRef(); }
    static void Drop(const Item& item) { UnknownOf(item)->Release(); }
    // Assigning the item copies just the pointer, so the added reference is what the receiver
    // later releases, independently of the enumerator's own.
    static void HandOut(const Item& item, Item* out)
    {
        *out = item;
        UnknownOf(item)->AddRef();
    }
    static constexpr HRESULT kInvalidPointer = E_POINTER;
    static constexpr bool kCountNeedsFetched = false;
};
using ConnectionEnum =
    platform::SnapshotEnum<IEnumConnections, CONNECTDATA, HeldInterfacePolicy<CONNECTDATA>>;
using PointEnum = platform::SnapshotEnum<IEnumConnectionPoints, IConnectionPoint*,
                                         HeldInterfacePolicy<IConnectionPoint*>>;

// A plain function that can be stored as a callback. The context is the control, registered with
// the font in the constructor and unregistered in the destructor.
void FontChanged(void* context)
{
    static_cast<COleControl*>(context)->OnFontChanged();
}
} // namespace

// ---- The nested interface objects ------------------------------------------------------------

class COleControl::XDispatch : public NestedInterface<IDispatch>
{
public:
    XDispatch(COleControl* c) : NestedInterface(c), m_c(c) {}
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = m_c->GetTypeInfoCount();
        return S_OK;
    }
    // Offers one type info, index 0, describing the primary dispatch interface. It is looked up in
    // the type library by m_piidPrimary, so a control that has not called InitializeIIDs with a
    // primary IID gets TYPE_E_ELEMENTNOTFOUND.
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo)
            return E_POINTER;
        *ppTInfo = nullptr;
        if (iTInfo != 0 || m_c->GetTypeInfoCount() == 0)
            return DISP_E_BADINDEX;
        ITypeLib* lib = nullptr;
        HRESULT hr = m_c->GetTypeLib(lcid, &lib);
        if (FAILED(hr))
            return hr;
        hr = m_c->m_piidPrimary ? lib->GetTypeInfoOfGuid(*m_c->m_piidPrimary, ppTInfo)
                                : TYPE_E_ELEMENTNOTFOUND;
        // Gives back the reference GetTypeLib added for this call, whether or not the lookup
        // succeeded; the control keeps its own cached one.
        lib->Release();
        return hr;
    }
    // Names are resolved in the control's dispatch table, so late-bound callers need no type
    // library.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                            DISPID* rgDispId) override
    {
        if (!IsEqualIID(riid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        return AfxDispatchGetIDsOfNames(*m_c->GetDispatchMap(), rgszNames, cNames, rgDispId);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                     EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        if (!IsEqualIID(riid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        return m_c->InvokeMember(dispIdMember, lcid, wFlags, pDispParams, pVarResult, pExcepInfo,
                                 puArgErr);
    }
    COleControl* m_c;
};

// Describes the control's class and its default event interface. GetClassInfo needs both the class
// ID and the type library, and passes on the error of whichever is missing; with the base
// GetClassID that is E_NOTIMPL.
class COleControl::XProvideClassInfo : public NestedInterface<IProvideClassInfo2>
{
public:
    XProvideClassInfo(COleControl* c) : NestedInterface(c), m_c(c) {}
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** ppTI) override
    {
        if (!ppTI)
            return E_POINTER;
        *ppTI = nullptr;
        CLSID clsid;
        HRESULT hr = m_c->GetClassID(&clsid);
        if (FAILED(hr))
            return hr;
        ITypeLib* lib = nullptr;
        hr = m_c->GetTypeLib(0, &lib);
        if (FAILED(hr))
            return hr;
        hr = lib->GetTypeInfoOfGuid(clsid, ppTI);
        lib->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD dwGuidKind, GUID* pGUID) override
    {
        if (!pGUID)
            return E_POINTER;
        if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
            return E_INVALIDARG;
        // A control without events still writes the output, as a null GUID, so a caller that
        // ignores the error does not read an uninitialised value.
        if (!m_c->m_piidEvents)
        {
            *pGUID = GUID_NULL;
            return E_UNEXPECTED;
        }
        *pGUID = *m_c->m_piidEvents;
        return S_OK;
    }
    COleControl* m_c;
};

// The control's single connection point for events. Sinks are stored in m_sinks as pairs of cookie
// and IDispatch pointer, each pair owning one reference, and FireEventV calls them from there.
class COleControl::XEventConnPt : public NestedInterface<IConnectionPoint>
{
public:
    XEventConnPt(COleControl* c) : NestedInterface(c), m_c(c) {}
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) override
    {
        if (!pIID)
            return E_POINTER;
        if (!m_c->m_piidEvents)
            return E_UNEXPECTED;
        *pIID = *m_c->m_piidEvents;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** pp) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override
    {
        if (!pUnkSink || !pdwCookie)
            return E_POINTER;
        *pdwCookie = 0;
        IDispatch* sink = nullptr;
        // Asks for the exact event interface first and falls back to plain IDispatch, which is
        // enough because events are sent through Invoke. The reference that the successful
        // QueryInterface returns is kept in m_sinks until Unadvise or the destructor releases it.
        if (!m_c->m_piidEvents ||
            FAILED(pUnkSink->QueryInterface(*m_c->m_piidEvents, reinterpret_cast<void**>(&sink))))
            if (FAILED(pUnkSink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&sink))))
                return CONNECT_E_CANNOTCONNECT;
        // The counter is shared with the advise sinks of the OLE object, so the two lists draw
        // from one number sequence, but a cookie is looked up just in the list it was issued for.
        DWORD cookie = m_c->m_dwNextCookie++;
        m_c->m_sinks.emplace_back(cookie, sink);
        *pdwCookie = cookie;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) override
    {
        auto& sinks = m_c->m_sinks;
        for (auto it = sinks.begin(); it != sinks.end(); ++it)
            if (it->first == dwCookie)
            {
                // Taken out of the list before the release: the sink's last Release may run code
                // that changes m_sinks, which would invalidate the iterator.
                IDispatch* sink = it->second;
                sinks.erase(it);
                sink->Release();
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** ppEnum) override
    {
        if (!ppEnum)
            return E_POINTER;
        std::vector<CONNECTDATA> items;
        // The stored pair is cookie first, while CONNECTDATA has the interface first, hence the
        // swapped order.
        for (auto& [cookie, sink] : m_c->m_sinks)
            items.push_back({sink, cookie});
        *ppEnum = new ConnectionEnum(std::move(items));
        return S_OK;
    }
    COleControl* m_c;
};

class COleControl::XConnPtContainer : public NestedInterface<IConnectionPointContainer>
{
public:
    XConnPtContainer(COleControl* c) : NestedInterface(c), m_c(c) {}
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
    COleControl* m_c;
};

class COleControl::XOleObject : public NestedInterface<IOleObject>
{
public:
    XOleObject(COleControl* c) : NestedInterface(c), m_c(c) {}
    // Replaces the container's site and everything derived from it. Passing null detaches the
    // control, which first leaves in-place activation while the old site can still be notified.
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) override
    {
        if (!pClientSite && m_c->m_bInPlaceActive)
            m_c->InPlaceDeactivateControl();
        // Referenced before the old site is released, so setting the same site again cannot
        // destroy it in between.
        if (pClientSite)
            pClientSite->AddRef();
        m_c->ReleaseSite();
        m_c->m_pClientSite = pClientSite;
        if (pClientSite)
        {
            // Both interfaces are optional for a container. ReleaseSite has just nulled the two
            // fields, and their users test for null, so the results need no check here.
            pClientSite->QueryInterface(IID_IOleControlSite,
                                        reinterpret_cast<void**>(&m_c->m_pControlSite));
            pClientSite->QueryInterface(IID_IDispatch,
                                        reinterpret_cast<void**>(&m_c->m_pAmbientDispatch));
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** ppClientSite) override
    {
        if (!ppClientSite)
            return E_POINTER;
        *ppClientSite = m_c->m_pClientSite;
        if (*ppClientSite)
            (*ppClientSite)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Shuts the control down in a fixed order: deactivate, save if dirty and wanted, destroy the
    // window, then tell the advise sinks. The site stays set, so the control can be activated
    // again later.
    HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) override
    {
        if (m_c->m_bInPlaceActive)
            m_c->InPlaceDeactivateControl();
        if (dwSaveOption == OLECLOSE_SAVEIFDIRTY && m_c->m_bModified && m_c->m_pClientSite)
            m_c->m_pClientSite->SaveObject();
        // Deactivation has already destroyed the window of an active control; this covers a window
        // that exists without in-place activation.
        if (m_c->m_hWnd && ::IsWindow(m_c->m_hWnd))
            m_c->DestroyWindow();
        std::vector<std::pair<DWORD, IAdviseSink*>> sinks = m_c->m_adviseSinks;
        for (auto& [cookie, sink] : sinks)
            sink->OnClose();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** ppmk) override
    {
        if (ppmk)
            *ppmk = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, tagMSG* lpmsg, IOleClientSite* pActiveSite,
                                     LONG, HWND hwndParent, LPCRECT lprcPosRect) override
    {
        // A site passed with the verb is used just when none is set, so it cannot displace the one
        // the container chose. It has to happen before the switch, because activation fails
        // without a site.
        if (!m_c->m_pClientSite && pActiveSite)
            SetClientSite(pActiveSite);
        // Stored before activating, since the activation code offers m_rcPos as the starting
        // position for the new window.
        if (lprcPosRect)
            m_c->m_rcPos = *lprcPosRect;
        switch (iVerb)
        {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_UIACTIVATE:
            return m_c->OnActivateInPlace(TRUE, lpmsg);
        case OLEIVERB_INPLACEACTIVATE:
            return m_c->OnActivateInPlace(FALSE, lpmsg);
        case OLEIVERB_HIDE:
            m_c->UIDeactivateControl();
            if (m_c->m_hWnd)
                ::ShowWindow(m_c->m_hWnd, SW_HIDE);
            return S_OK;
        case OLEIVERB_PROPERTIES:
            return m_c->OnProperties(lpmsg, hwndParent, lprcPosRect) ? S_OK : E_FAIL;
        case OLEIVERB_DISCARDUNDOSTATE:
            return S_OK;
        case OLEIVERB_OPEN:
            return E_NOTIMPL; // a control is only ever shown in place
        default:
            if (iVerb > 0)
            {
                // An unknown positive verb does the primary action, as documented.
                HRESULT hr = m_c->OnActivateInPlace(TRUE, lpmsg);
                // OLEOBJ_S_INVALIDVERB is a success code, so a failed activation has to be
                // reported ahead of it.
                return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
            }
            return E_NOTIMPL;
        }
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) override
    {
        if (!pClsid)
            return E_POINTER;
        return m_c->GetClassID(pClsid);
    }
    // Returns the user type name as a wide string from the COM task allocator, which the caller
    // frees. The base GetUserTypeNameID returns 0, so a control should supply its own string
    // resource ID.
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR* pszUserType) override
    {
        if (!pszUserType)
            return E_POINTER;
        *pszUserType = nullptr;
        CString name;
        if (!name.LoadString(m_c->GetUserTypeNameID()))
            return E_FAIL;
        BSTR wide = name.AllocSysString();
        UINT n = SysStringLen(wide);
        // SysStringLen does not count the terminator, so one more character is reserved: a name of
        // 5 characters takes 6 * 2 = 12 bytes.
        auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((n + 1) * sizeof(OLECHAR)));
        if (!out)
        {
            SysFreeString(wide);
            return E_OUTOFMEMORY;
        }
        std::memcpy(out, wide, n * sizeof(OLECHAR));
        out[n] = 0;
        SysFreeString(wide);
        *pszUserType = out;
        return S_OK;
    }
    // Stores the natural size and marks the control as changed so that it gets saved. The window
    // is not resized here; that follows the position rectangle from SetObjectRects.
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override
    {
        if (!psizel)
            return E_POINTER;
        if (dwDrawAspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        if (psizel->cx < 0 || psizel->cy < 0)
            return E_INVALIDARG;
        m_c->m_sizeExtent = *psizel;
        m_c->SetModifiedFlag(TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override
    {
        if (!psizel)
            return E_POINTER;
        if (dwDrawAspect != DVASPECT_CONTENT)
            return DV_E_DVASPECT;
        *psizel = m_c->m_sizeExtent;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) override
    {
        if (!pAdvSink || !pdwConnection)
            return E_POINTER;
        // The list owns this reference; Unadvise or the destructor gives it back.
        pAdvSink->AddRef();
        *pdwConnection = m_c->m_dwNextCookie++;
        m_c->m_adviseSinks.emplace_back(*pdwConnection, pAdvSink);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwConnection) override
    {
        auto& sinks = m_c->m_adviseSinks;
        for (auto it = sinks.begin(); it != sinks.end(); ++it)
            if (it->first == dwConnection)
            {
                IAdviseSink* sink = it->second;
                sinks.erase(it);
                sink->Release();
                return S_OK;
            }
        return OLE_E_NOCONNECTION;
    }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** pp) override
    {
        if (pp)
            *pp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* pdwStatus) override
    {
        if (!pdwStatus)
            return E_POINTER;
        *pdwStatus = m_c->GetMiscStatus();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    COleControl* m_c;
};

class COleControl::XOleInPlaceObject : public NestedInterface<IOleInPlaceObject>
{
public:
    XOleInPlaceObject(COleControl* c) : NestedInterface(c), m_c(c) {}
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override
    {
        if (!phwnd)
            return E_POINTER;
        *phwnd = m_c->m_hWnd;
        return *phwnd ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override
    {
        m_c->InPlaceDeactivateControl();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override
    {
        m_c->UIDeactivateControl();
        return S_OK;
    }
    // Remembers the rectangle even without a window, so that a window created later starts there.
    // Right and bottom are edges and not sizes: left 10 and right 110 give a width of 100.
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT lprcPosRect, LPCRECT) override
    {
        if (!lprcPosRect)
            return E_POINTER;
        m_c->m_rcPos = *lprcPosRect;
        if (m_c->m_hWnd)
            ::MoveWindow(m_c->m_hWnd, lprcPosRect->left, lprcPosRect->top,
                       lprcPosRect->right - lprcPosRect->left,
                       lprcPosRect->bottom - lprcPosRect->top, TRUE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
    COleControl* m_c;
};

class COleControl::XOleInPlaceActiveObject : public NestedInterface<IOleInPlaceActiveObject>
{
public:
    XOleInPlaceActiveObject(COleControl* c) : NestedInterface(c), m_c(c) {}
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override
    {
        if (!phwnd)
            return E_POINTER;
        *phwnd = m_c->m_hWnd;
        return *phwnd ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // Offers a key message to the control and then to its container. S_OK means that someone
    // consumed it; S_FALSE tells the caller to go on with normal processing.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(tagMSG* lpmsg) override
    {
        if (!lpmsg)
            return E_POINTER;
        // The class library's pre-translation first: from the message's window up to the
        // control (a child such as an editor sees it before the control), then the
        // container's accelerators.
        HWND self = m_c->m_hWnd;
        bool inside = self && (lpmsg->hwnd == self || ::IsChild(self, lpmsg->hwnd));
        // The walk starts at the message's own window, so it suits just messages for the control
        // or its children. Other messages, or those arriving while there is no window, go straight
        // to the control's PreTranslateMessage.
        if (inside ? CWnd::WalkPreTranslateTree(self, lpmsg) : m_c->PreTranslateMessage(lpmsg))
            return S_OK;
        if (m_c->m_pControlSite)
        {
            // Bit mask for the container: Shift 1, Ctrl 2, Alt 4, so Ctrl+Shift gives 3.
            // GetKeyState returns a negative value while the key is down.
            DWORD modifiers = 0;
            if (::GetKeyState(VK_SHIFT) < 0)
                modifiers |= 1;
            if (::GetKeyState(VK_CONTROL) < 0)
                modifiers |= 2;
            if (::GetKeyState(VK_MENU) < 0)
                modifiers |= 4;
            if (m_c->m_pControlSite->TranslateAccelerator(lpmsg, modifiers) == S_OK)
                return S_OK;
        }
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    COleControl* m_c;
};

class COleControl::XOleControl : public NestedInterface<IOleControl>
{
public:
    XOleControl(COleControl* c) : NestedInterface(c), m_c(c) {}
    // Reports no accelerator table. The caller must set cb beforehand; a different size means a
    // different structure layout and is refused before any field is written.
    HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* pCI) override
    {
        if (!pCI)
            return E_POINTER;
        if (pCI->cb != sizeof(CONTROLINFO))
            return E_INVALIDARG;
        pCI->hAccel = nullptr;
        pCI->cAccel = 0;
        pCI->dwFlags = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnMnemonic(tagMSG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispID) override
    {
        m_c->OnAmbientPropertyChange(dispID);
        return S_OK;
    }
    // Freezes nest: two calls with TRUE need two with FALSE before events flow again. A surplus
    // FALSE is ignored, which keeps the count from going negative and upsetting the next freeze.
    HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL bFreeze) override
    {
        if (bFreeze)
            ++m_c->m_nFreezeEvents;
        else if (m_c->m_nFreezeEvents > 0)
            --m_c->m_nFreezeEvents;
        return S_OK;
    }
    COleControl* m_c;
};

// Persistence as named properties in a container's bag. A container calls InitNew for a fresh
// control or Load for a stored one; either way the control ends up marked as initialized, after a
// failed load with its defaults.
class COleControl::XPersistPropertyBag : public NestedInterface<IPersistPropertyBag>
{
public:
    XPersistPropertyBag(COleControl* c) : NestedInterface(c), m_c(c) {}
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) override
    {
        if (!pClassID)
            return E_POINTER;
        return m_c->GetClassID(pClassID);
    }
    HRESULT STDMETHODCALLTYPE InitNew() override
    {
        m_c->ResetToDefaults();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override
    {
        if (!pPropBag)
            return E_POINTER;
        CPropbagPropExchange px(pPropBag, pErrorLog, TRUE);
        return m_c->LoadFromExchange(px);
    }
    HRESULT STDMETHODCALLTYPE Save(IPropertyBag* pPropBag, BOOL fClearDirty,
                                   BOOL fSaveAllProperties) override
    {
        if (!pPropBag)
            return E_POINTER;
        CPropbagPropExchange px(pPropBag, nullptr, FALSE, fSaveAllProperties);
        HRESULT hr = m_c->SaveToExchange(px);
        // The control stays dirty after a failed save, or when the caller is just making a copy
        // and passes FALSE.
        if (SUCCEEDED(hr) && fClearDirty)
            m_c->m_bModified = FALSE;
        return hr;
    }
    COleControl* m_c;
};

// Persistence in a stream. Loading parses the records into a map first and then exchanges from the
// map; saving gathers the records in memory and writes them with Flush.
class COleControl::XPersistStreamInit : public NestedInterface<IPersistStreamInit>
{
public:
    XPersistStreamInit(COleControl* c) : NestedInterface(c), m_c(c) {}
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) override
    {
        if (!pClassID)
            return E_POINTER;
        return m_c->GetClassID(pClassID);
    }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return m_c->m_bModified ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(IStream* pStm) override
    {
        if (!pStm)
            return E_POINTER;
        // Parsing completes before the first property is exchanged, so a damaged stream is noticed
        // while none of its values has reached the control.
        std::map<std::string, PropValue> records;
        HRESULT hr = CStreamPropExchange::Parse(pStm, records);
        if (FAILED(hr))
        {
            // Nothing of a bad stream is used: the control keeps its defaults.
            m_c->ResetToDefaults();
            return hr;
        }
        CStreamPropExchange px(std::move(records));
        return m_c->LoadFromExchange(px);
    }
    HRESULT STDMETHODCALLTYPE Save(IStream* pStm, BOOL fClearDirty) override
    {
        if (!pStm)
            return E_POINTER;
        CStreamPropExchange px;
        // Gathering comes before writing: if a property fails to save, nothing has gone into the
        // caller's stream yet.
        HRESULT hr = m_c->SaveToExchange(px);
        if (SUCCEEDED(hr))
            hr = px.Flush(pStm);
        if (SUCCEEDED(hr) && fClearDirty)
            m_c->m_bModified = FALSE;
        return hr;
    }
    // Finds the size by really saving into memory and measuring the result, so it costs about as
    // much as a save. The dirty flag is left alone.
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pCbSize) override
    {
        if (!pCbSize)
            return E_POINTER;
        CStreamPropExchange px;
        HRESULT hr = m_c->SaveToExchange(px);
        if (FAILED(hr))
            return hr;
        pCbSize->QuadPart = px.Serialize().size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InitNew() override
    {
        m_c->ResetToDefaults();
        return S_OK;
    }
    COleControl* m_c;
};

class COleControl::XSpecifyPropertyPages : public NestedInterface<ISpecifyPropertyPages>
{
public:
    XSpecifyPropertyPages(COleControl* c) : NestedInterface(c), m_c(c) {}
    // Copies the page IDs into task memory that the caller frees. No pages is a success with an
    // empty list.
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pPages) override
    {
        if (!pPages)
            return E_POINTER;
        ULONG count = 0;
        LPCLSID ids = m_c->GetPropPageIDs(count);
        // The count stays 0 until the copy is complete, so on a failed allocation the caller sees
        // an empty array and not a count with a null pointer.
        pPages->cElems = 0;
        pPages->pElems = nullptr;
        if (count == 0 || !ids)
            return S_OK;
        pPages->pElems = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
        if (!pPages->pElems)
            return E_OUTOFMEMORY;
        std::memcpy(pPages->pElems, ids, count * sizeof(GUID));
        pPages->cElems = count;
        return S_OK;
    }
    COleControl* m_c;
};

// Holds one object per COM interface, created and deleted together with the control. It contains
// the nested classes by value, so it must come after their definitions, and the methods that reach
// through m_pInterfaces to a sibling object must come after it.
struct COleControl::Interfaces
{
    explicit Interfaces(COleControl* c)
        : dispatch(c), classInfo(c), points(c), eventPoint(c), oleObject(c), inPlaceObject(c),
          activeObject(c), oleControl(c), persistBag(c), persistStream(c), pages(c)
    {
    }
    XDispatch dispatch;
    XProvideClassInfo classInfo;
    XConnPtContainer points;
    XEventConnPt eventPoint;
    XOleObject oleObject;
    XOleInPlaceObject inPlaceObject;
    XOleInPlaceActiveObject activeObject;
    XOleControl oleControl;
    XPersistPropertyBag persistBag;
    XPersistStreamInit persistStream;
    XSpecifyPropertyPages pages;
};

// Leads from the event point back to its container, which is a sibling in the same Interfaces
// object. The caller owns the added reference.
HRESULT STDMETHODCALLTYPE
COleControl::XEventConnPt::GetConnectionPointContainer(IConnectionPointContainer** pp)
{
    if (!pp)
        return E_POINTER;
    *pp = &m_c->m_pInterfaces->points;
    (*pp)->AddRef();
    return S_OK;
}

// The enumerator holds the event point, or nothing when the control has no event IID.
HRESULT STDMETHODCALLTYPE
COleControl::XConnPtContainer::EnumConnectionPoints(IEnumConnectionPoints** ppEnum)
{
    if (!ppEnum)
        return E_POINTER;
    std::vector<IConnectionPoint*> points;
    if (m_c->m_piidEvents)
        points.push_back(&m_c->m_pInterfaces->eventPoint);
    *ppEnum = new PointEnum(std::move(points));
    return S_OK;
}

// Matches just the control's own event IID; asking for IDispatch finds no point, although Advise
// accepts an IDispatch sink. The output is null on failure.
HRESULT STDMETHODCALLTYPE COleControl::XConnPtContainer::FindConnectionPoint(REFIID riid,
                                                                             IConnectionPoint** ppCP)
{
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    if (!m_c->m_piidEvents || !IsEqualIID(riid, *m_c->m_piidEvents))
        return CONNECT_E_NOCONNECTION;
    *ppCP = &m_c->m_pInterfaces->eventPoint;
    (*ppCP)->AddRef();
    return S_OK;
}

// ---- COleControl ------------------------------------------------------------------------------

COleControl::COleControl() : m_pInterfaces(new Interfaces(this)), m_pFont(new CStockFont)
{
    m_pFont->SetChangeNotify(&FontChanged, this);
}

// Releases what is still held without notifying the container, since deactivation is expected to
// have happened earlier. The nested interface objects go last.
COleControl::~COleControl()
{
    for (auto& [cookie, sink] : m_sinks)
        sink->Release();
    m_sinks.clear();
    for (auto& [cookie, sink] : m_adviseSinks)
        sink->Release();
    m_adviseSinks.clear();
    ReleaseInto(m_pInPlaceFrame);
    ReleaseInto(m_pInPlaceSite);
    ReleaseSite();
    ReleaseInto(m_pTypeLib);
    // GetFont hands out references, so the font can outlive the control. Without this, a later
    // font change would call FontChanged with a pointer to a destroyed control.
    m_pFont->SetChangeNotify(nullptr, nullptr);
    m_pFont->ExternalRelease();
    delete m_pInterfaces;
}

// Deletes the control, so it must have been created with new, and a caller must not touch it after
// a release that may have been the last.
void COleControl::OnFinalRelease()
{
    // The window goes before the object: its handlers still run on a whole control.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    delete this;
}

// Drops the three interfaces that come from the client site. The in-place site and frame belong to
// activation and are released by InPlaceDeactivateControl.
void COleControl::ReleaseSite()
{
    ReleaseInto(m_pAmbientDispatch);
    ReleaseInto(m_pControlSite);
    ReleaseInto(m_pClientSite);
}

const DispatchTable* COleControl::GetDispatchMap() const
{
    return &kEmptyDispatch;
}

const EventTable* COleControl::GetEventMap() const
{
    return &kEmptyEvents;
}

std::span<const InterfaceMapEntry> COleControl::GetInterfaceMap() const
{
    return {};
}

// Keeps the addresses and not copies, so both IIDs must outlive the control, as static constants
// do. A null events IID means that the control offers no connection point.
void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents)
{
    m_piidPrimary = piidPrimary;
    m_piidEvents = piidEvents;
}

// Maps an interface ID to the matching nested object, or null if there is none. No reference is
// added here. IUnknown resolves to the same object each time, as COM identity requires, and the
// casts make the void pointer refer to exactly the interface asked for.
void* COleControl::GetInterface(REFIID iid)
{
    Interfaces& x = *m_pInterfaces;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        (m_piidPrimary && IsEqualIID(iid, *m_piidPrimary)))
        return static_cast<IDispatch*>(&x.dispatch);
    if (IsEqualIID(iid, IID_IProvideClassInfo) || IsEqualIID(iid, IID_IProvideClassInfo2))
        return static_cast<IProvideClassInfo2*>(&x.classInfo);
    if (IsEqualIID(iid, IID_IConnectionPointContainer))
        return static_cast<IConnectionPointContainer*>(&x.points);
    if (IsEqualIID(iid, IID_IOleObject))
        return static_cast<IOleObject*>(&x.oleObject);
    if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject))
        return static_cast<IOleInPlaceObject*>(&x.inPlaceObject);
    if (IsEqualIID(iid, IID_IOleInPlaceActiveObject))
        return static_cast<IOleInPlaceActiveObject*>(&x.activeObject);
    if (IsEqualIID(iid, IID_IOleControl))
        return static_cast<IOleControl*>(&x.oleControl);
    if (IsEqualIID(iid, IID_IPersistPropertyBag))
        return static_cast<IPersistPropertyBag*>(&x.persistBag);
    if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit))
        return static_cast<IPersistStreamInit*>(&x.persistStream);
    if (IsEqualIID(iid, IID_ISpecifyPropertyPages))
        return static_cast<ISpecifyPropertyPages*>(&x.pages);
    // The control's own map comes last: it can add interfaces but cannot replace one that is
    // answered above.
    for (const InterfaceMapEntry& entry : GetInterfaceMap())
        if (IsEqualIID(iid, *entry.piid))
            return entry.get(this);
    return nullptr;
}

// Returns a borrowed pointer; a caller that keeps it must add its own reference.
IDispatch* COleControl::GetIDispatch()
{
    return &m_pInterfaces->dispatch;
}

HRESULT COleControl::InvokeMember(DISPID dispid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                  VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    // The control stays alive through the call even if the member drops the last reference.
    ExternalAddRef();
    HRESULT hr = AfxDispatchInvoke(this, *GetDispatchMap(), dispid, wFlags, pDispParams,
                                   pVarResult, pExcepInfo, puArgErr);
    // May destroy the control, so after this line just the local result is used.
    ExternalRelease();
    return hr;
}

// The base has no class ID: it writes a null GUID and fails. A concrete control overrides this,
// and the persistence, class info and OLE object interfaces all answer through it.
HRESULT COleControl::GetClassID(LPCLSID pclsid)
{
    if (pclsid)
        *pclsid = GUID_NULL;
    return E_NOTIMPL;
}

UINT COleControl::GetUserTypeNameID()
{
    return 0;
}

DWORD COleControl::GetMiscStatus()
{
    return 0;
}

// Loads the registered type library on first use and caches it. The locale counts just for that
// first load; later calls get the same library whatever lcid they pass.
HRESULT COleControl::GetTypeLib(LCID lcid, ITypeLib** ppTypeLib)
{
    if (!ppTypeLib)
        return E_POINTER;
    *ppTypeLib = nullptr;
    if (!m_pTypeLib)
    {
        const GUID* libid = GetTypeLibID();
        if (!libid)
            return TYPE_E_LIBNOTREGISTERED;
        HRESULT hr = LoadRegTypeLib(*libid, GetTypeLibMajor(), GetTypeLibMinor(), lcid, &m_pTypeLib);
        if (FAILED(hr))
            return hr;
    }
    *ppTypeLib = m_pTypeLib;
    // One reference for the caller, on top of the one the cache keeps until the destructor.
    m_pTypeLib->AddRef();
    return S_OK;
}

LPCLSID COleControl::GetPropPageIDs(ULONG& cPropPages)
{
    cPropPages = 0;
    return nullptr;
}

// ---- Persistence ------------------------------------------------------------------------------

void COleControl::DoPropExchange(CPropExchange* pPX)
{
    // The same calls serve reset, load and save; the exchange object decides the direction. That
    // keeps the set of properties identical in all three.
    ExchangeExtent(pPX);
    ExchangeStockProps(pPX);
}

// Resets by running the ordinary exchange with an object that supplies defaults, so a property
// added to DoPropExchange is reset too, without code here.
void COleControl::OnResetState()
{
    CResetPropExchange px;
    DoPropExchange(&px);
    InvalidateControl();
}

void COleControl::ResetToDefaults()
{
    OnResetState();
    // Follows the reset because that may change the font, and a reported font change sets the
    // modified flag through OnFontChanged.
    m_dwVersionLoaded = 0;
    m_bModified = FALSE;
    m_bInitialized = TRUE;
}

// Common path for loading from a bag or a stream. Exceptions are turned into E_FAIL because they
// must not cross a COM interface, and a load that throws halfway leaves defaults and not a mixture
// of old and new values.
HRESULT COleControl::LoadFromExchange(CPropExchange& px)
{
    // A value the medium lacks keeps its default: the exchange starts from a reset control.
    OnResetState();
    try
    {
        DoPropExchange(&px);
    }
    catch (CException* e)
    {
        // Exceptions of this class library are thrown as pointers, so the handler has to dispose
        // of them itself.
        e->Delete();
        ResetToDefaults();
        return E_FAIL;
    }
    catch (const std::exception&)
    {
        ResetToDefaults();
        return E_FAIL;
    }
    // Cleared after the exchange, since loading a font can mark the control as modified although
    // it now matches what was stored.
    m_bModified = FALSE;
    m_bInitialized = TRUE;
    InvalidateControl();
    return S_OK;
}

// Counterpart of LoadFromExchange for saving. It leaves m_bModified alone, because just the
// calling interface knows whether the dirty flag should be cleared.
HRESULT COleControl::SaveToExchange(CPropExchange& px)
{
    try
    {
        DoPropExchange(&px);
    }
    catch (CException* e)
    {
        e->Delete();
        return E_FAIL;
    }
    catch (const std::exception&)
    {
        return E_FAIL;
    }
    // A property can fail to write without an exception, so the exchange is also asked whether
    // everything succeeded.
    return px.IsAllOk() ? S_OK : E_FAIL;
}

// Exchanges the version number of the stored data. When saving, it starts from the version that
// was loaded, so a control read from older data passes that version on; 0 means none was loaded,
// and the default is taken instead.
BOOL COleControl::ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert)
{
    DWORD version = pPX->IsLoading() ? dwVersionDefault : m_dwVersionLoaded;
    if (!pPX->IsLoading() && version == 0)
        version = dwVersionDefault;
    BOOL ok = pPX->ExchangeVersion(version, dwVersionDefault, bConvert);
    if (pPX->IsLoading())
        m_dwVersionLoaded = version;
    return ok;
}

// Exchanges the natural size in HIMETRIC units. When saving, the locals merely carry the current
// size out and m_sizeExtent stays unchanged.
BOOL COleControl::ExchangeExtent(CPropExchange* pPX)
{
    LONG cx = m_sizeExtent.cx, cy = m_sizeExtent.cy;
    const LONG def = 2540; // one inch in HIMETRIC
    // The single & is deliberate: && would skip the second value if the first failed.
    BOOL ok = PX_Long(pPX, "_ExtentX", cx, def) & PX_Long(pPX, "_ExtentY", cy, def);
    if (pPX->IsLoading())
    {
        // A negative stored size is replaced: -1 becomes 2540, while 0 is accepted.
        m_sizeExtent.cx = cx < 0 ? def : cx;
        m_sizeExtent.cy = cy < 0 ? def : cy;
    }
    return ok;
}

void COleControl::ExchangeStockProps(CPropExchange* pPX)
{
    // Only the stock properties the control lists in its table are persisted.
    if (GetDispatchMap()->FindById(DISPID_FONT))
    {
        // A newly made font serves as the default for the exchange, so the default is the same
        // however the control's own font has been changed.
        CStockFont def;
        PX_Font(pPX, "Font", *m_pFont, &def);
    }
}

// ---- Drawing, window and activation ----------------------------------------------------------

void COleControl::OnDraw(CDC*, const CRect&, const CRect&)
{
}

// Marks the window area for repainting and tells the advise sinks that the view changed. The
// second part also runs without a window, so a container that draws the control itself learns of
// the change. A null rectangle means the whole client area.
void COleControl::InvalidateControl(LPCRECT lpRect, BOOL bErase)
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::InvalidateRect(m_hWnd, lpRect, bErase);
    std::vector<std::pair<DWORD, IAdviseSink*>> sinks = m_adviseSinks;
    for (auto& [cookie, sink] : sinks)
        sink->OnViewChange(DVASPECT_CONTENT, -1);
}

// Turns an OLE colour into a plain RGB value, choosing by the top byte. 0x80000005 has top byte
// 0x80 and gives system colour 5, the window background; 0x00FF8040 comes back unchanged. The
// palette argument is ignored.
COLORREF COleControl::TranslateColor(OLE_COLOR clrColor, HPALETTE)
{
    switch (clrColor >> 24)
    {
    case 0x80: // a system colour: the low byte is its COLOR_ index
        return ::GetSysColor(static_cast<int>(clrColor & 0xFF));
    case 0x00: // RGB
    case 0x01: // palette index
    case 0x02: // palette-relative RGB
        return clrColor & 0x00FFFFFF;
    default:
        return clrColor & 0x00FFFFFF; // not a colour value: its RGB bits, as the nearest reading
    }
}

// Works without a window too: it then takes the size from the position rectangle and moves it to
// the origin. A position of (10, 20, 110, 70) gives (0, 0, 100, 50).
void COleControl::GetClientRect(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    if (m_hWnd && ::IsWindow(m_hWnd))
    {
        ::GetClientRect(m_hWnd, lpRect);
        return;
    }
    lpRect->left = lpRect->top = 0;
    lpRect->right = m_rcPos.right - m_rcPos.left;
    lpRect->bottom = m_rcPos.bottom - m_rcPos.top;
}

// Creates the control's child window at rcPos, in the parent's client coordinates, and registers
// the window class first when needed.
BOOL COleControl::CreateControlWindow(HWND hWndParent, const RECT& rcPos)
{
    static bool registered = false;
    WNDCLASSA wc{};
    // The flag alone is not trusted: if the class is no longer registered in this process, it is
    // registered again.
    if (!registered || !::GetClassInfoA(nullptr, kControlClass, &wc))
    {
        // Clears whatever the query above may have left in the structure before the fields are
        // filled in.
        wc = WNDCLASSA{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = kControlClass;
        ::RegisterClassA(&wc);
        registered = true;
    }
    return CreateEx(0, kControlClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                    rcPos.left, rcPos.top, rcPos.right - rcPos.left, rcPos.bottom - rcPos.top,
                    hWndParent, nullptr);
}

// Brings the control to the in-place active state and, if asked, to UI active. The two stages are
// tested separately, so a call on an active control can add just the UI stage, and a repeated call
// changes nothing. Without a client site it fails with E_UNEXPECTED.
HRESULT COleControl::OnActivateInPlace(BOOL bUIActivate, tagMSG*)
{
    if (!m_pClientSite)
        return E_UNEXPECTED;
    if (!m_bInPlaceActive)
    {
        if (!m_pInPlaceSite &&
            FAILED(m_pClientSite->QueryInterface(IID_IOleInPlaceSite,
                                                 reinterpret_cast<void**>(&m_pInPlaceSite))))
            return E_NOINTERFACE;
        // The container may refuse, for instance in a mode where it draws its objects itself. Any
        // answer but S_OK counts as a refusal, and the site is dropped so that the next attempt
        // starts afresh.
        if (m_pInPlaceSite->CanInPlaceActivate() != S_OK)
        {
            ReleaseInto(m_pInPlaceSite);
            return E_FAIL;
        }
        m_pInPlaceSite->OnInPlaceActivate();
        HWND parent = nullptr;
        m_pInPlaceSite->GetWindow(&parent);
        IOleInPlaceUIWindow* doc = nullptr;
        // Filled in beforehand, so the call starts from known rectangles; the container's position
        // replaces m_rcPos just when it succeeds.
        RECT pos = m_rcPos, clip = m_rcPos;
        OLEINPLACEFRAMEINFO info{};
        info.cb = sizeof(info);
        // The pointer is about to be used as an output, which would overwrite and leak a frame
        // that is still held.
        ReleaseInto(m_pInPlaceFrame);
        if (SUCCEEDED(m_pInPlaceSite->GetWindowContext(&m_pInPlaceFrame, &doc, &pos, &clip, &info)))
            m_rcPos = pos;
        // The document window is of no use here, but the call returns it with a reference that has
        // to be given back.
        ReleaseInto(doc);
        // Active before the window exists: its creation handlers may ask for UI activation.
        m_bInPlaceActive = TRUE;
        if (!m_hWnd || !::IsWindow(m_hWnd))
        {
            if (!CreateControlWindow(parent, m_rcPos))
            {
                // Undoes the steps above, including the notice to the container, which has already
                // been told of an activation and would otherwise go on treating the control as
                // active.
                m_bInPlaceActive = FALSE;
                ReleaseInto(m_pInPlaceFrame);
                m_pInPlaceSite->OnInPlaceDeactivate();
                ReleaseInto(m_pInPlaceSite);
                return E_FAIL;
            }
        }
        else
        {
            ::SetParent(m_hWnd, parent);
            ::ShowWindow(m_hWnd, SW_SHOW);
        }
    }
    // The site is tested again because handlers that ran during window creation may have
    // deactivated the control and released it.
    if (bUIActivate && !m_bUIActive && m_pInPlaceSite)
    {
        // Set before the container is called, so that a nested request for UI activation finds it
        // done and does not repeat it.
        m_bUIActive = TRUE;
        m_pInPlaceSite->OnUIActivate();
        if (m_pInPlaceFrame)
            m_pInPlaceFrame->SetActiveObject(&m_pInterfaces->activeObject, nullptr);
        // Focus is taken just when it lies outside the control. Otherwise a child editor that
        // already has it would lose it to the control's own window.
        HWND focus = ::GetFocus();
        if (m_hWnd && ::IsWindow(m_hWnd) && focus != m_hWnd && !::IsChild(m_hWnd, focus))
            ::SetFocus(m_hWnd);
    }
    return S_OK;
}

// Gives up the UI but leaves the control active in place with its window. The flag is cleared
// first, so a container that calls back from either notice returns at the test above.
void COleControl::UIDeactivateControl()
{
    if (!m_bUIActive)
        return;
    m_bUIActive = FALSE;
    if (m_pInPlaceFrame)
        m_pInPlaceFrame->SetActiveObject(nullptr, nullptr);
    if (m_pInPlaceSite)
        m_pInPlaceSite->OnUIDeactivate(FALSE);
}

// Ends in-place activation from the inside out: UI first, then the window, then the frame and
// site. Does nothing when the control is not active, so several callers may use it without
// checking.
void COleControl::InPlaceDeactivateControl()
{
    if (!m_bInPlaceActive)
        return;
    UIDeactivateControl();
    m_bInPlaceActive = FALSE;
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    ReleaseInto(m_pInPlaceFrame);
    if (m_pInPlaceSite)
    {
        // The field is emptied before the notice, so a container that calls back into the control
        // finds no in-place site; the local keeps the reference until the call returns.
        IOleInPlaceSite* site = m_pInPlaceSite;
        m_pInPlaceSite = nullptr;
        site->OnInPlaceDeactivate();
        site->Release();
    }
}

// Shows the property pages from GetPropPageIDs in a standard frame for this one object. The
// caption is the user type name, converted from the ANSI code page to UTF-16. Without a parent
// window the control's own window is the owner.
BOOL COleControl::OnProperties(tagMSG*, HWND hWndParent, LPCRECT)
{
    ULONG count = 0;
    LPCLSID pages = GetPropPageIDs(count);
    CString caption;
    caption.LoadString(GetUserTypeNameID());
    std::u16string wideCaption = platform::ToUtf16(static_cast<LPCSTR>(caption), CP_ACP);
    IUnknown* self = GetControllingUnknown();
    HWND owner = hWndParent ? hWndParent : m_hWnd;
    HRESULT hr = OleCreatePropertyFrame(owner, 0, 0, wideCaption.c_str(), 1, &self, count, pages,
                                        AmbientLocaleID(), 0, nullptr);
    return SUCCEEDED(hr);
}

// clang-format off
BEGIN_MESSAGE_MAP(COleControl, CWnd)
    ON_WM_SETFOCUS()
    ON_WM_PAINT()
END_MESSAGE_MAP()
// clang-format on

void COleControl::OnPaint()
{
    // Its constructor begins painting and its destructor ends it, which validates the area;
    // without that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    OnDraw(&dc, CRect(client), CRect(dc.m_ps.rcPaint));
}

int COleControl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    return CWnd::OnCreate(lpCreateStruct);
}

void COleControl::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    // Lets the container know that focus moved into the control, for example by a mouse click that
    // did not pass through the container.
    if (m_pControlSite)
        m_pControlSite->OnFocus(TRUE);
}

void COleControl::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
}

void COleControl::OnDestroy()
{
    CWnd::OnDestroy();
}

// ---- Events ------------------------------------------------------------------------------------

void COleControl::FireEventV(DISPID dispid, std::span<VARIANT> args)
{
    // Events raised while frozen are dropped and not queued for later.
    if (m_nFreezeEvents > 0 || m_sinks.empty())
        return;
    // DISPPARAMS expects the arguments last to first: (a, b, c) is passed as (c, b, a). The copies
    // are shallow and are not cleared here, so strings and objects in args remain the caller's to
    // free.
    std::vector<VARIANT> reversed(args.size());
    for (size_t i = 0; i < args.size(); ++i)
        reversed[args.size() - 1 - i] = args[i];
    // A sink may unadvise while it runs: call a snapshot that holds its own references.
    std::vector<IDispatch*> sinks;
    for (auto& [cookie, sink] : m_sinks)
    {
        sink->AddRef();
        sinks.push_back(sink);
    }
    // A handler may release the last outside reference to the control; this one keeps it alive
    // until the loop is done.
    ExternalAddRef();
    for (IDispatch* sink : sinks)
    {
        DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                             static_cast<UINT>(reversed.size()), 0};
        // An event has no result, and a sink that fails does not keep the others from being
        // called.
        sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
        sink->Release();
    }
    ExternalRelease();
}

// ---- Ambient properties ------------------------------------------------------------------------

BOOL COleControl::GetAmbientProperty(DISPID dispid, VARTYPE vtProp, void* pvProp)
{
    // Reads one property from the container. pvProp must point to the type that goes with vtProp:
    // BOOL, short, LONG, CString or an IDispatch pointer. On FALSE it is left untouched, which
    // lets callers preset their fallback value.
    if (!m_pAmbientDispatch || !pvProp)
        return FALSE;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = m_pAmbientDispatch->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v,
                                            nullptr, nullptr);
    // Containers may answer in a related type, so the value is converted in place: a VT_I2 holding
    // 5 becomes a VT_I4 holding 5.
    if (SUCCEEDED(hr) && v.vt != vtProp)
        hr = VariantChangeType(&v, &v, 0, vtProp);
    if (FAILED(hr))
    {
        VariantClear(&v);
        return FALSE;
    }
    switch (vtProp)
    {
    // An Automation true is -1, whereas BOOL uses 1, so the value is compared and not copied.
    case VT_BOOL:
        *static_cast<BOOL*>(pvProp) = v.boolVal != VARIANT_FALSE;
        break;
    case VT_I2:
        *static_cast<short*>(pvProp) = v.iVal;
        break;
    case VT_I4:
        *static_cast<LONG*>(pvProp) = v.lVal;
        break;
    case VT_BSTR:
        *static_cast<CString*>(pvProp) = CString(static_cast<LPCWSTR>(v.bstrVal ? v.bstrVal : u""));
        break;
    case VT_DISPATCH:
        *static_cast<IDispatch**>(pvProp) = v.pdispVal; // the caller owns the reference
        // Marks the variant as empty so that the VariantClear below does not release the pointer
        // just handed over.
        v.vt = VT_EMPTY;
        break;
    default:
        VariantClear(&v);
        return FALSE;
    }
    VariantClear(&v);
    return TRUE;
}

BOOL COleControl::AmbientUserMode()
{
    BOOL mode = TRUE; // without a container that says otherwise, the control runs
    GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &mode);
    return mode;
}

// Falls back to the user's default locale when there is no container or it does not answer.
LCID COleControl::AmbientLocaleID()
{
    LONG lcid = 0;
    if (!GetAmbientProperty(DISPID_AMBIENT_LOCALEID, VT_I4, &lcid))
        return LOCALE_USER_DEFAULT;
    return static_cast<LCID>(lcid);
}

// The fallback is the system window colour, 0x80000005, in the form that TranslateColor resolves
// to the user's current setting.
OLE_COLOR COleControl::AmbientBackColor()
{
    LONG color = static_cast<LONG>(0x80000000 | COLOR_WINDOW); // a system colour
    GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, VT_I4, &color);
    return static_cast<OLE_COLOR>(color);
}

OLE_COLOR COleControl::AmbientForeColor()
{
    LONG color = static_cast<LONG>(0x80000000 | COLOR_WINDOWTEXT);
    GetAmbientProperty(DISPID_AMBIENT_FORECOLOR, VT_I4, &color);
    return static_cast<OLE_COLOR>(color);
}

// Empty when the container supplies no name.
CString COleControl::AmbientDisplayName()
{
    CString name;
    GetAmbientProperty(DISPID_AMBIENT_DISPLAYNAME, VT_BSTR, &name);
    return name;
}

// ---- Stock members -----------------------------------------------------------------------------

LPFONTDISP COleControl::GetFont()
{
    // The pointer comes back borrowed, and the reference added next belongs to the caller, who
    // must release it.
    IFontDisp* font = m_pFont->GetFontDispatch();
    font->AddRef();
    return font;
}

// Applies the settings of another font object to the control's own. Null and failures are thrown
// as OLE exceptions, since a property setter has no return value to report them with.
void COleControl::SetFont(LPFONTDISP pFontDisp)
{
    if (!pFontDisp)
        AfxThrowOleException(E_POINTER);
    // The control's own font handed back, as after a GetFont, means that there is nothing to
    // change.
    if (pFontDisp == m_pFont->GetFontDispatch())
        return;
    HRESULT hr = m_pFont->SetFromDispatch(pFontDisp);
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

CStockFont& COleControl::InternalGetFont()
{
    return *m_pFont;
}

// A new font affects both the stored state and the appearance, so the control is marked for saving
// and redrawn.
void COleControl::OnFontChanged()
{
    SetModifiedFlag(TRUE);
    InvalidateControl();
}

// Repaints at once: UpdateWindow sends the pending WM_PAINT directly instead of leaving it until
// the message queue is idle.
void COleControl::Refresh()
{
    InvalidateControl();
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::UpdateWindow(m_hWnd);
}

// Builds the table entry for the stock font property. A control that lists it gets Font as a
// readable and writable member, and ExchangeStockProps, which looks for DISPID_FONT in the table,
// then persists the font as well.
DispMember DispStockFont()
{
    DispMember m = DispGetPut<&COleControl::GetFont, &COleControl::SetFont>(
        DISPID_FONT, "Font", VT_DISPATCH, "IFontDisp");
    m.kind = DispKind::StockProperty;
    return m;
}
