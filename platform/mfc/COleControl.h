// COleControl: the base of an ActiveX control. Its COM face (dispatch from the member table,
// events through a connection point, OLE embedding and in-place activation, persistence,
// property pages) and the framework operations a control builds on.
//
// A control is one class and its tables:
//   class CMyCtrl : public COleControl {
//       DECLARE_DISPATCH_MAP() DECLARE_EVENT_MAP() DECLARE_MESSAGE_MAP()
//       DECLARE_OLECREATE_EX(CMyCtrl) DECLARE_OLETYPELIB(CMyCtrl) DECLARE_OLECTLTYPE(CMyCtrl)
//       DECLARE_PROPPAGEIDS(CMyCtrl) DECLARE_INTERFACE_MAP()  // the last for extra interfaces
//       void DoPropExchange(CPropExchange* pPX) override; ... };
//   CMyCtrl::CMyCtrl() { InitializeIIDs(&IID_DMy, &IID_DMyEvents); }
//   BEGIN_DISPATCH_MAP(CMyCtrl) DispNotify<...>(...), DispMethod<...>(...), DispStockFont(),
//   END_DISPATCH_MAP()
//   BEGIN_EVENT_MAP(CMyCtrl) {1, "Focused", {}}, END_EVENT_MAP()
// The module describes its type library once (platform/com/TypeLibrary.h: a TypeLibraryInfo
// naming CMyCtrl::ClassDispatchMap and CMyCtrl::ClassEventMap, declared with a static
// platform::TypeLibraryRegistration), and its exports call AfxOleRegisterTypeLib,
// COleObjectFactory::UpdateRegistryAll, AfxDllGetClassObject and AfxDllCanUnloadNow.
// OLEIVERB_PROPERTIES (the Properties verb) calls OnProperties.
#pragma once

#include "platform/com/ole2.h"
#include "platform/mfc/COleException.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/DispatchTable.h"
#include "platform/com/OleControlInterfaces.h"
#include "platform/com/OleObjectRoot.h"
#include "platform/mfc/PropExchange.h"

#include <span>
#include <utility>
#include <vector>

class CStockFont;
class CDC;
class CRect;

typedef DWORD OLE_COLOR;
typedef IFontDisp* LPFONTDISP;

// Ambient or persisted colour values with the high byte 0x80 name a system colour (low byte =
// COLOR_* index).
#define OLE_COLOR_SYSTEM_FLAG 0x80000000u

class WINAPI_EXPORT COleControl : public CWnd, public OleObjectRoot
{
    DECLARE_MESSAGE_MAP()

public:
    COleControl();
    ~COleControl() override;

    // ---- The class's tables (a control overrides them through the map macros) ------------
    virtual const DispatchTable* GetDispatchMap() const;
    virtual const EventTable* GetEventMap() const;
    virtual std::span<const InterfaceMapEntry> GetInterfaceMap() const;

    // The primary dispatch and event interfaces (called from the control's constructor).
    void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);
    const IID* GetPrimaryIID() const { return m_piidPrimary; }
    const IID* GetEventsIID() const { return m_piidEvents; }

    // ---- Identity and type information (IMPLEMENT_OLECREATE_EX / IMPLEMENT_OLETYPELIB /
    // IMPLEMENT_OLECTLTYPE provide them) ------------------------------------------------------
    virtual HRESULT GetClassID(LPCLSID pclsid);
    virtual UINT GetUserTypeNameID();
    virtual DWORD GetMiscStatus();
    virtual UINT GetTypeInfoCount() { return 1; }
    // The control's type library; the default loads the registered library named by
    // GetTypeLibID.
    virtual HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib);
    virtual const GUID* GetTypeLibID() const { return nullptr; }
    virtual WORD GetTypeLibMajor() const { return 1; }
    virtual WORD GetTypeLibMinor() const { return 0; }
    // The property pages the control lists; the default lists none.
    virtual LPCLSID GetPropPageIDs(ULONG& cPropPages);

    // ---- Persistence --------------------------------------------------------------------------
    virtual void DoPropExchange(CPropExchange* pPX);
    // Every persistent property back to its default, without notifications; repaints.
    virtual void OnResetState();
    BOOL ExchangeVersion(CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert = TRUE);
    BOOL ExchangeExtent(CPropExchange* pPX);
    void ExchangeStockProps(CPropExchange* pPX);
    void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
    BOOL IsModified() const { return m_bModified; }
    // The property-set version read by the last load (the default when nothing was read).
    DWORD GetVersion() const { return m_dwVersionLoaded; }

    // ---- Drawing and window --------------------------------------------------------------
    virtual void OnDraw(CDC* pdc, const CRect& rcBounds, const CRect& rcInvalid);
    void InvalidateControl(LPCRECT lpRect = nullptr, BOOL bErase = TRUE);
    COLORREF TranslateColor(OLE_COLOR clrColor, HPALETTE hpal = nullptr);
    // The control's client rectangle: its window's, or its position rectangle's size when it
    // has no window yet.
    void GetClientRect(LPRECT lpRect) const;
    // Activates the control in place (creating its window in the site's window) and, with
    // bUIActivate, makes it UI-active.
    virtual HRESULT OnActivateInPlace(BOOL bUIActivate, tagMSG* pMsg);
    // Shows the property frame with the listed pages; OLEIVERB_PROPERTIES lands here.
    virtual BOOL OnProperties(tagMSG* lpMsg, HWND hWndParent, LPCRECT lpRect);
    BOOL IsInPlaceActive() const { return m_bInPlaceActive; }
    BOOL IsUIActive() const { return m_bUIActive; }

    // Message handlers a control's message map forwards to (ON_WM_CREATE, ...). The
    // framework's own map sends WM_SETFOCUS (the site hears of the focus) and WM_PAINT (OnDraw
    // with the client rectangle and the invalid area) here.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSetFocus(CWnd* pOldWnd);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    void OnPaint();

    // ---- Events ------------------------------------------------------------------------------
    // Calls every sink's Invoke with the arguments in declaration order.
    void FireEventV(DISPID dispid, std::span<VARIANT> args);
    template <typename... A> void FireEvent(DISPID dispid, A&&... args)
    {
        VARIANT v[sizeof...(A) + 1];
        size_t i = 0;
        ((VariantInit(&v[i]), ResultToVariant(std::forward<A>(args), &v[i]), ++i), ...);
        FireEventV(dispid, std::span<VARIANT>(v, sizeof...(A)));
        for (size_t k = 0; k < sizeof...(A); ++k)
            VariantClear(&v[k]);
    }
    size_t GetEventSinkCount() const { return m_sinks.size(); }
    // While frozen (IOleControl::FreezeEvents) events are dropped.
    BOOL AreEventsFrozen() const { return m_nFreezeEvents > 0; }

    // ---- Container and ambient properties --------------------------------------------------
    IOleClientSite* GetClientSite() const { return m_pClientSite; }
    BOOL GetAmbientProperty(DISPID dispid, VARTYPE vtProp, void* pvProp);
    BOOL AmbientUserMode();
    LCID AmbientLocaleID();
    OLE_COLOR AmbientBackColor();
    OLE_COLOR AmbientForeColor();
    CString AmbientDisplayName();
    virtual void OnAmbientPropertyChange(DISPID dispid) {}

    // ---- Stock members ------------------------------------------------------------------------
    LPFONTDISP GetFont();
    void SetFont(LPFONTDISP pFontDisp);
    CStockFont& InternalGetFont();
    void Refresh();
    virtual void OnFontChanged();

    void* GetInterface(REFIID iid) override;
    // The control's IDispatch (no reference added).
    IDispatch* GetIDispatch();

    // The extent in HIMETRIC units (host's size of the control).
    SIZEL GetExtentHimetric() const { return m_sizeExtent; }

protected:
    // The dispatch engine: Invoke against the member table.
    HRESULT InvokeMember(DISPID dispid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                         VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
    HRESULT LoadFromExchange(CPropExchange& px);
    HRESULT SaveToExchange(CPropExchange& px);
    // Every property to its default (InitNew, a failed load); the control is then clean.
    void ResetToDefaults();
    // The control's own window, a child of the site's window.
    BOOL CreateControlWindow(HWND hWndParent, const RECT& rcPos);
    void UIDeactivateControl();
    void InPlaceDeactivateControl();
    void ReleaseSite();
    void OnFinalRelease() override;

    class XDispatch;
    class XProvideClassInfo;
    class XConnPtContainer;
    class XEventConnPt;
    class XOleObject;
    class XOleInPlaceObject;
    class XOleInPlaceActiveObject;
    class XOleControl;
    class XPersistPropertyBag;
    class XPersistStreamInit;
    class XSpecifyPropertyPages;
    friend class XDispatch;
    friend class XProvideClassInfo;
    friend class XConnPtContainer;
    friend class XEventConnPt;
    friend class XOleObject;
    friend class XOleInPlaceObject;
    friend class XOleInPlaceActiveObject;
    friend class XOleControl;
    friend class XPersistPropertyBag;
    friend class XPersistStreamInit;
    friend class XSpecifyPropertyPages;

    struct Interfaces;
    Interfaces* m_pInterfaces;

    const IID* m_piidPrimary = nullptr;
    const IID* m_piidEvents = nullptr;

    IOleClientSite* m_pClientSite = nullptr;
    IOleInPlaceSite* m_pInPlaceSite = nullptr;
    IOleInPlaceFrame* m_pInPlaceFrame = nullptr;
    ITypeLib* m_pTypeLib = nullptr; // the loaded type library, kept once loaded
    IOleControlSite* m_pControlSite = nullptr;
    IDispatch* m_pAmbientDispatch = nullptr;
    std::vector<std::pair<DWORD, IDispatch*>> m_sinks; // event sinks by cookie
    std::vector<std::pair<DWORD, IAdviseSink*>> m_adviseSinks;
    DWORD m_dwNextCookie = 1;
    int m_nFreezeEvents = 0;

    BOOL m_bModified = FALSE;
    BOOL m_bInitialized = FALSE;
    BOOL m_bInPlaceActive = FALSE;
    BOOL m_bUIActive = FALSE;
    BOOL m_bOpen = FALSE; // shown by OLEIVERB_SHOW without an in-place site
    DWORD m_dwVersionLoaded = 0;
    SIZEL m_sizeExtent = {2540, 2540}; // 1 inch square until the host sets a size
    RECT m_rcPos = {0, 0, 96, 96};
    CStockFont* m_pFont = nullptr;
};

// ---- Declarations a control class uses ---------------------------------------------------

// class CMyCtrl : public COleControl { DECLARE_OLECTLTYPE(CMyCtrl) ... };
// IMPLEMENT_OLECTLTYPE(CMyCtrl, IDS_MYCTRL, OLEMISC_...)
#define DECLARE_OLECTLTYPE(theClass)                                                               \
public:                                                                                            \
    UINT GetUserTypeNameID() override;                                                             \
    DWORD GetMiscStatus() override;

#define IMPLEMENT_OLECTLTYPE(theClass, idsUserTypeName, dwOleMisc)                                 \
    UINT theClass::GetUserTypeNameID() { return idsUserTypeName; }                                 \
    DWORD theClass::GetMiscStatus() { return dwOleMisc; }

// DECLARE_OLETYPELIB(CMyCtrl) / IMPLEMENT_OLETYPELIB(CMyCtrl, LIBID_MYLib, 1, 0)
#define DECLARE_OLETYPELIB(theClass)                                                               \
public:                                                                                            \
    const GUID* GetTypeLibID() const override;                                                     \
    WORD GetTypeLibMajor() const override;                                                         \
    WORD GetTypeLibMinor() const override;

#define IMPLEMENT_OLETYPELIB(theClass, tlid, wVerMajor, wVerMinor)                                 \
    const GUID* theClass::GetTypeLibID() const { return &(tlid); }                                 \
    WORD theClass::GetTypeLibMajor() const { return wVerMajor; }                                   \
    WORD theClass::GetTypeLibMinor() const { return wVerMinor; }

// DECLARE_PROPPAGEIDS(CMyCtrl) / BEGIN_PROPPAGEIDS(CMyCtrl, 1) PROPPAGEID(CLSID_Page)
// END_PROPPAGEIDS(CMyCtrl)
#define DECLARE_PROPPAGEIDS(theClass)                                                              \
public:                                                                                            \
    LPCLSID GetPropPageIDs(ULONG& cPropPages) override;

#define BEGIN_PROPPAGEIDS(theClass, count)                                                         \
    LPCLSID theClass::GetPropPageIDs(ULONG& cPropPages)                                            \
    {                                                                                              \
        static CLSID pages[count] = {
#define PROPPAGEID(clsid) clsid,
#define END_PROPPAGEIDS(theClass)                                                                  \
    }                                                                                              \
    ;                                                                                              \
    cPropPages = sizeof(pages) / sizeof(pages[0]);                                                 \
    return pages;                                                                                  \
    }

// The stock Font property row for a control's dispatch map.
WINAPI_EXPORT DispMember DispStockFont();
