// ControlSite: the container's side of one embedded control. It creates the control from its
// class, gives it a client site (in-place site, frame, control site, ambient properties),
// activates and deactivates it, calls its members by name, records the events it fires and
// saves and loads its properties.
#pragma once

#include "platform/container/MemoryPropertyBag.h"
#include "platform/container/OleVariant.h"
#include "platform/com/OleControlInterfaces.h"

#include <map>
#include <span>
#include <string>
#include <vector>

class OleContainer;

// One event the control fired, as the site's sink received it.
struct WINAPI_EXPORT RecordedEvent
{
    DISPID dispid;
    std::u16string name; // from the control's type information; empty when it gives none
    std::vector<OleVariant> args; // in declaration order
};

// How a new control gets its properties.
enum class InitFrom
{
    New,    // IPersistStreamInit::InitNew (or IPersistPropertyBag::InitNew)
    Bag,    // IPersistPropertyBag::Load from the given bag
    Stream, // IPersistStreamInit::Load from the given stream
};

class WINAPI_EXPORT ControlSite : public IOleClientSite,
                    public IOleInPlaceSite,
                    public IOleInPlaceFrame,
                    public IOleControlSite,
                    public IDispatch
{
public:
    ControlSite(OleContainer* container, const RECT& rc);
    virtual ~ControlSite();

    // Creates the control through its class factory (CoGetClassObject) and sites it. The
    // properties come as `from` says (bag or stream given for those).
    HRESULT Create(REFCLSID clsid, InitFrom from, IPropertyBag* bag, IStream* stream);
    // In-place deactivation, event unadvise, Close, SetClientSite(NULL) and release.
    void Destroy();

    HRESULT DoVerb(LONG verb);
    HRESULT Activate() { return DoVerb(OLEIVERB_INPLACEACTIVATE); }
    HRESULT UIActivate() { return DoVerb(OLEIVERB_UIACTIVATE); }
    HRESULT Deactivate();
    HRESULT SetRect(const RECT& rc);

    IUnknown* GetControl() const { return m_pUnknown; }
    IDispatch* GetDispatch() const { return m_pDispatch; }
    IOleObject* GetOleObject() const { return m_pOleObject; }
    HWND GetControlWindow() const;
    IOleInPlaceActiveObject* GetActiveObject() const { return m_pActiveObject; }
    bool IsInPlaceActive() const { return m_bInPlaceActive; }
    bool IsUIActive() const { return m_bUIActive; }
    OleContainer* GetContainer() const { return m_pContainer; }

    // Members by name (GetIDsOfNames, then Invoke). Failures come back as the HRESULT; for
    // DISP_E_EXCEPTION the EXCEPINFO is kept in LastException(), for a bad argument the index
    // in LastArgError().
    HRESULT GetIDOfName(const char16_t* name, DISPID* dispid);
    HRESULT Get(const char16_t* name, OleVariant* result);
    HRESULT Put(const char16_t* name, const OleVariant& value);
    HRESULT CallV(const char16_t* name, std::span<const OleVariant> args, OleVariant* result);
    template <typename... A> HRESULT Call(const char16_t* name, OleVariant* result, A&&... args)
    {
        const OleVariant list[sizeof...(A) + 1] = {OleVariant(std::forward<A>(args))...};
        return CallV(name, std::span<const OleVariant>(list, sizeof...(A)), result);
    }
    HRESULT InvokeById(DISPID dispid, WORD wFlags, std::span<const OleVariant> args,
                       OleVariant* result);
    // The last DISP_E_EXCEPTION's description, source and status.
    const std::u16string& LastExceptionDescription() const { return m_lastDescription; }
    const std::u16string& LastExceptionSource() const { return m_lastSource; }
    SCODE LastExceptionCode() const { return m_lastScode; }
    WORD LastExceptionWCode() const { return m_lastWCode; }
    UINT LastArgError() const { return m_lastArgErr; }

    // Events received since creation (or the last ClearEvents).
    const std::vector<RecordedEvent>& Events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }
    void RecordEvent(RecordedEvent e) { m_events.push_back(std::move(e)); }
    std::u16string EventName(DISPID dispid) const;

    // Persistence through the control's IPersistPropertyBag / IPersistStreamInit.
    HRESULT SaveToBag(MemoryPropertyBag& bag, bool clearDirty = true);
    HRESULT LoadFromBag(MemoryPropertyBag& bag);
    HRESULT SaveToStream(IStream* stream, bool clearDirty = true);
    HRESULT LoadFromStream(IStream* stream);
    HRESULT IsDirty(); // S_OK dirty, S_FALSE clean

    // Ambient properties the site answers (UserMode TRUE, LocaleID, DisplayName, Font, colours,
    // ...); setting one tells the control (IOleControl::OnAmbientPropertyChange).
    void SetAmbient(DISPID dispid, const OleVariant& value);
    int FocusNotifications() const { return m_nFocus; }

    // IUnknown (one identity for all the site's interfaces)
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_ref; }
    ULONG STDMETHODCALLTYPE Release() override;

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** ppmk) override;
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) override;
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow (shared by the in-place site and the frame)
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return S_OK; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
    HRESULT STDMETHODCALLTYPE OnUIActivate() override;
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** ppFrame,
                                               IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                               LPRECT lprcClipRect,
                                               LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override;
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT lprcPosRect) override;

    // IOleInPlaceUIWindow / IOleInPlaceFrame
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT lprectBorder) override;
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override
    {
        return INPLACE_E_NOTOOLSPACE;
    }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* pActiveObject,
                                              LPCOLESTR) override;
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(tagMSG*, WORD) override { return S_FALSE; }

    // IOleControlSite
    HRESULT STDMETHODCALLTYPE OnControlInfoChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** ppDisp) override;
    HRESULT STDMETHODCALLTYPE TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(tagMSG*, DWORD) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnFocus(BOOL fGotFocus) override;
    HRESULT STDMETHODCALLTYPE ShowPropertyFrame() override;

    // IDispatch: the ambient properties
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                            LCID lcid, DISPID* rgDispId) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                     EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

private:
    void AdviseEvents();
    void LoadEventNames();
    // Queries the control for I, runs call on it and releases it.
    template <typename I, typename F> HRESULT WithControl(REFIID iid, F&& call);

    OleContainer* m_pContainer;
    RECT m_rc;
    ULONG m_ref = 1;
    IUnknown* m_pUnknown = nullptr;
    IOleObject* m_pOleObject = nullptr;
    IDispatch* m_pDispatch = nullptr;
    IOleInPlaceObject* m_pInPlaceObject = nullptr;
    IOleInPlaceActiveObject* m_pActiveObject = nullptr;
    IConnectionPoint* m_pEventPoint = nullptr;
    IDispatch* m_pSink = nullptr;
    DWORD m_dwEventCookie = 0;
    bool m_bDestroying = false;
    bool m_bInPlaceActive = false;
    bool m_bUIActive = false;
    int m_nFocus = 0;
    std::map<DISPID, OleVariant> m_ambients;
    std::map<DISPID, std::u16string> m_eventNames;
    std::vector<RecordedEvent> m_events;
    std::u16string m_lastDescription;
    std::u16string m_lastSource;
    SCODE m_lastScode = 0;
    WORD m_lastWCode = 0;
    UINT m_lastArgErr = 0;
};
