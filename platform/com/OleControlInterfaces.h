// The OLE document and control interfaces between a control and its container (client site,
// in-place activation, connection points, persistence, property pages, fonts, safety), with
// COM's method order, published IIDs, structures and constants.
#pragma once

#include "platform/com/ole2.h"

// Interfaces that only travel as pointers here.
struct IMoniker;
struct IDataObject;
struct IEnumOLEVERB;
struct IEnumSTATDATA;
struct IOleContainer;
struct FORMATETC;
struct STGMEDIUM;
struct LOGPALETTE;

// Inline constexpr lets several sources include the header and still share one object per
// identifier. The first three arguments are numbers; the last eight are bytes, stored in the order
// written.
#define QUILLARET_OLE_IID(name, l, w1, w2, b0, b1, b2, b3, b4, b5, b6, b7)                         \
    inline constexpr GUID name = {l, w1, w2, {b0, b1, b2, b3, b4, b5, b6, b7}}

// The identifiers of this group end alike, so the first number alone tells these interfaces apart.
QUILLARET_OLE_IID(IID_IOleObject, 0x00000112, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QUILLARET_OLE_IID(IID_IOleClientSite, 0x00000118, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QUILLARET_OLE_IID(IID_IOleWindow, 0x00000114, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QUILLARET_OLE_IID(IID_IOleInPlaceObject, 0x00000113, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QUILLARET_OLE_IID(IID_IOleInPlaceActiveObject, 0x00000117, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QUILLARET_OLE_IID(IID_IOleInPlaceUIWindow, 0x00000115, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QUILLARET_OLE_IID(IID_IOleInPlaceFrame, 0x00000116, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QUILLARET_OLE_IID(IID_IOleInPlaceSite, 0x00000119, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
QUILLARET_OLE_IID(IID_IAdviseSink, 0x0000010F, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
// In registry notation this reads B196B288-BAB4-101A-B69C-00AA00341D07. Its relatives below differ
// in the last byte of the first number, so a wrong digit still compiles but asks for another
// interface.
QUILLARET_OLE_IID(IID_IOleControl, 0xB196B288, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
                  0x1D, 0x07);
QUILLARET_OLE_IID(IID_IOleControlSite, 0xB196B289, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
                  0x34, 0x1D, 0x07);
QUILLARET_OLE_IID(IID_IConnectionPointContainer, 0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00,
                  0xAA, 0x00, 0x34, 0x1D, 0x07);
QUILLARET_OLE_IID(IID_IEnumConnectionPoints, 0xB196B285, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA,
                  0x00, 0x34, 0x1D, 0x07);
QUILLARET_OLE_IID(IID_IConnectionPoint, 0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
                  0x34, 0x1D, 0x07);
QUILLARET_OLE_IID(IID_IEnumConnections, 0xB196B287, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
                  0x34, 0x1D, 0x07);
QUILLARET_OLE_IID(IID_IProvideClassInfo, 0xB196B283, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
                  0x34, 0x1D, 0x07);
QUILLARET_OLE_IID(IID_IProvideClassInfo2, 0xA6BC3AC0, 0xDBAA, 0x11CE, 0x9D, 0xE3, 0x00, 0xAA, 0x00,
                  0x4B, 0xB8, 0x51);
QUILLARET_OLE_IID(IID_ISpecifyPropertyPages, 0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA,
                  0x00, 0x34, 0x1D, 0x07);
QUILLARET_OLE_IID(IID_IPropertyPageSite, 0xB196B28C, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
                  0x34, 0x1D, 0x07);
QUILLARET_OLE_IID(IID_IPropertyPage, 0xB196B28D, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00,
                  0x34, 0x1D, 0x07);
QUILLARET_OLE_IID(IID_IPersistPropertyBag, 0x37D84F60, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00,
                  0x4B, 0xB8, 0x51);
QUILLARET_OLE_IID(IID_IPropertyBag, 0x55272A00, 0x42CB, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B,
                  0xB8, 0x51);
QUILLARET_OLE_IID(IID_IErrorLog, 0x3127CA40, 0x446E, 0x11CE, 0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B,
                  0xB8, 0x51);
// One digit separates this from IID_IFontDisp: E002 asks a font for its vtable interface, E003 for
// its dispatch interface.
QUILLARET_OLE_IID(IID_IFont, 0xBEF6E002, 0xA874, 0x101A, 0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C,
                  0xAB);
QUILLARET_OLE_IID(IID_IFontDisp, 0xBEF6E003, 0xA874, 0x101A, 0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30,
                  0x0C, 0xAB);
// A class identifier: it names the object to create, while the two identifiers above ask an
// existing font for an interface.
QUILLARET_OLE_IID(CLSID_StdFont, 0x0BE35203, 0x8F91, 0x11CE, 0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B,
                  0xB8, 0x51);
QUILLARET_OLE_IID(IID_IObjectSafety, 0xCB5BDC81, 0x93C1, 0x11CF, 0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C,
                  0xD0, 0x64);

// Verbs.
#define OLEIVERB_PRIMARY (0L)
// The standard verbs are negative, which keeps them clear of an object's own verbs, numbered
// upwards from the primary verb at 0.
#define OLEIVERB_SHOW (-1L)
#define OLEIVERB_OPEN (-2L)
#define OLEIVERB_HIDE (-3L)
// UI activation also claims menus and border space for the object; OLEIVERB_INPLACEACTIVATE only
// opens it in place.
#define OLEIVERB_UIACTIVATE (-4L)
#define OLEIVERB_INPLACEACTIVATE (-5L)
#define OLEIVERB_DISCARDUNDOSTATE (-6L)
#define OLEIVERB_PROPERTIES (-7L)

// Miscellaneous status bits.
#define OLEMISC_RECOMPOSEONRESIZE 0x1
// Each status is a single bit, and GetMiscStatus returns them combined: INSIDEOUT,
// ACTIVATEWHENVISIBLE and SETCLIENTSITEFIRST give 0x80 | 0x100 | 0x20000 = 0x20180.
#define OLEMISC_ONLYICONIC 0x2
#define OLEMISC_INSERTNOTREPLACE 0x4
#define OLEMISC_STATIC 0x8
#define OLEMISC_CANTLINKINSIDE 0x10
#define OLEMISC_CANLINKBYOLE1 0x20
#define OLEMISC_ISLINKOBJECT 0x40
#define OLEMISC_INSIDEOUT 0x80
#define OLEMISC_ACTIVATEWHENVISIBLE 0x100
#define OLEMISC_RENDERINGISDEVICEINDEPENDENT 0x200
#define OLEMISC_INVISIBLEATRUNTIME 0x400
#define OLEMISC_ALWAYSRUN 0x800
#define OLEMISC_ACTSLIKEBUTTON 0x1000
#define OLEMISC_ACTSLIKELABEL 0x2000
#define OLEMISC_NOUIACTIVATE 0x4000
#define OLEMISC_ALIGNABLE 0x8000
#define OLEMISC_SIMPLEFRAME 0x10000
// Asks the container to call SetClientSite before it loads or initialises the control, so that
// ambient properties can be read while the state is being set up.
#define OLEMISC_SETCLIENTSITEFIRST 0x20000
#define OLEMISC_IMEMODE 0x40000

#define DVASPECT_CONTENT 1
// The first close option is 0, so the three are values to compare, not bits to test.
#define OLECLOSE_SAVEIFDIRTY 0
#define OLECLOSE_NOSAVE 1
#define OLECLOSE_PROMPTSAVE 2
#define USERCLASSTYPE_FULL 1
#define USERCLASSTYPE_SHORT 2
#define USERCLASSTYPE_APPNAME 3
// Passed to IProvideClassInfo2::GetGUID to learn the default event interface, whose identifier can
// then go to FindConnectionPoint.
#define GUIDKIND_DEFAULT_SOURCE_DISP_IID 1
// These two are bits and may be combined, giving 3 for both. One concerns callers such as scripts,
// the other the data used to initialise the object.
#define INTERFACESAFE_FOR_UNTRUSTED_CALLER 0x00000001
#define INTERFACESAFE_FOR_UNTRUSTED_DATA 0x00000002
// IPropertyPageSite::OnStatusChange flags.
#define PROPPAGESTATUS_DIRTY 0x1
#define PROPPAGESTATUS_VALIDATE 0x2
#define PROPPAGESTATUS_CLEAN 0x4

// Status codes of these interfaces.
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003L)
// Belongs to the advise methods of IOleObject. Connection points report an unknown cookie with
// CONNECT_E_NOCONNECTION, a different value.
#define OLE_E_NOCONNECTION ((HRESULT)0x80040004L)
#define OLEOBJ_E_NOVERBS ((HRESULT)0x80040180L)
// A success code: its top bit is clear, so SUCCEEDED accepts 0x00040180 while 0x80040180, with the
// same low word, is a failure. Code that must notice an unknown verb has to compare for this
// value.
#define OLEOBJ_S_INVALIDVERB ((HRESULT)0x00040180L)
#define OLEOBJ_E_INVALIDVERB ((HRESULT)0x80040181L)
#define CONNECT_E_NOCONNECTION ((HRESULT)0x80040200L)
#define CONNECT_E_ADVISELIMIT ((HRESULT)0x80040201L)
#define CONNECT_E_CANNOTCONNECT ((HRESULT)0x80040202L)
#define DV_E_DVASPECT ((HRESULT)0x8004006BL)
#define INPLACE_E_NOTOOLSPACE ((HRESULT)0x800401A1L)
#define CTL_E_SETNOTSUPPORTED ((HRESULT)0x800A017EL)
#define CTL_E_GETNOTSUPPORTED ((HRESULT)0x800A018AL)

// Just another name for SIZE, so the compiler cannot catch pixels passed where SetExtent expects
// HIMETRIC units.
typedef SIZE SIZEL;
typedef SIZEL* LPSIZEL;
typedef struct tagPOINTL
{
    LONG x;
    LONG y;
} POINTL;
// Container coordinates are floating point because a container's own unit may need fractions;
// POINTL carries whole HIMETRIC units.
typedef struct tagPOINTF
{
    FLOAT x;
    FLOAT y;
} POINTF;
// The fields are widths measured in from each side, not corners: {0, 30, 0, 0} means a strip 30
// pixels high along the top.
typedef RECT BORDERWIDTHS;
typedef const RECT* LPCBORDERWIDTHS;
typedef HANDLE HOLEMENU;
// Declared at global scope so that the methods below can take message pointers without needing the
// structure's layout.
struct tagMSG;

typedef struct tagCONTROLINFO
{
    // Size of the structure in bytes, by which the two sides can tell that they mean the same
    // layout.
    ULONG cb;
    // The table holds the control's mnemonics, with cAccel giving its number of entries. When it
    // changes, the control calls OnControlInfoChanged so that the container asks again.
    HACCEL hAccel;
    USHORT cAccel;
    DWORD dwFlags;
} CONTROLINFO, *LPCONTROLINFO;

typedef struct tagOIFI
{
    // The object sets this before calling GetWindowContext; the container fills in the rest.
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    HACCEL haccel;
    UINT cAccelEntries;
} OLEINPLACEFRAMEINFO, *LPOLEINPLACEFRAMEINFO;

typedef struct tagOleMenuGroupWidths
{
    // Counts of menus per group, alternating between container (0, 2, 4) and object (1, 3, 5).
    // With {1, 2, 1, 3, 1, 1} the object's group 3 starts at menu position 1 + 2 + 1 = 4.
    LONG width[6];
} OLEMENUGROUPWIDTHS, *LPOLEMENUGROUPWIDTHS;

typedef struct tagCONNECTDATA
{
    // An enumerator hands out this pointer with a reference that the receiver must release.
    IUnknown* pUnk;
    DWORD dwCookie;
} CONNECTDATA, *LPCONNECTDATA;

typedef struct tagCAUUID
{
    ULONG cElems;
    // The callee allocates the array with the COM task allocator, and the caller frees it with
    // CoTaskMemFree.
    GUID* pElems;
} CAUUID;

typedef struct tagPROPPAGEINFO
{
    ULONG cb;
    // The strings of this structure come from the task allocator and pass to the caller, who frees
    // them.
    LPOLESTR pszTitle;
    SIZE size;
    LPOLESTR pszDocString;
    LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
} PROPPAGEINFO;

// The notifications return void, so a sink has no way to report failure to the object that calls
// it.
struct IAdviseSink : public IUnknown
{
    virtual void STDMETHODCALLTYPE OnDataChange(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) = 0;
    virtual void STDMETHODCALLTYPE OnViewChange(DWORD dwAspect, LONG lindex) = 0;
    virtual void STDMETHODCALLTYPE OnRename(IMoniker* pmk) = 0;
    virtual void STDMETHODCALLTYPE OnSave() = 0;
    virtual void STDMETHODCALLTYPE OnClose() = 0;
};

struct IOleClientSite : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SaveObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker,
                                                 IMoniker** ppmk) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL fShow) = 0;
    // A control calls this when it wants another size; the container decides, and may leave the
    // control as it is.
    virtual HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() = 0;
};

struct IOleObject : public IUnknown
{
    // The object keeps a reference to its site, so the container passes null at shutdown to break
    // the cycle between them.
    virtual HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** ppClientSite) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR szContainerApp,
                                                   LPCOLESTR szContainerObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker,
                                                 IMoniker** ppmk) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* pDataObject, BOOL fCreation,
                                                   DWORD dwReserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD dwReserved,
                                                       IDataObject** ppDataObject) = 0;
    // The position rectangle is in client coordinates of hwndParent. The message may be null when
    // no window message caused the verb.
    virtual HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, tagMSG* lpmsg, IOleClientSite* pActiveSite,
                                             LONG lindex, HWND hwndParent, LPCRECT lprcPosRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) = 0;
    virtual HRESULT STDMETHODCALLTYPE Update() = 0;
    // Answers S_OK or S_FALSE, and both pass SUCCEEDED, so callers must compare with S_OK.
    virtual HRESULT STDMETHODCALLTYPE IsUpToDate() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) = 0;
    // Extents are in HIMETRIC, 2540 to the inch: 96 pixels at 96 dpi are 2540 units.
    virtual HRESULT STDMETHODCALLTYPE SetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    // The returned connection number is what Unadvise needs later; IConnectionPoint below is a
    // separate mechanism with cookies of its own.
    virtual HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* pLogpal) = 0;
};

// In-place interfaces derive from this one, so its two methods fill the vtable slots right after
// those of IUnknown.
struct IOleWindow : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) = 0;
};

struct IOleInPlaceObject : public IOleWindow
{
    // Ends the whole in-place session, including any UI-active state; UIDeactivate gives up only
    // the menus, tools and focus.
    virtual HRESULT STDMETHODCALLTYPE InPlaceDeactivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE UIDeactivate() = 0;
    // The position rectangle gives the object's full place, the clip rectangle the part that may
    // show, so the object draws in their intersection without rescaling.
    virtual HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReactivateAndUndo() = 0;
};

// Declared early because the two interfaces refer to each other: ResizeBorder takes this type, and
// SetActiveObject takes the active object.
struct IOleInPlaceUIWindow;

struct IOleInPlaceActiveObject : public IOleWindow
{
    // S_OK means the key was used, S_FALSE that the caller should go on processing the message.
    virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(tagMSG* lpmsg) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                                                   BOOL fFrameWindow) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) = 0;
};

struct IOleInPlaceUIWindow : public IOleWindow
{
    virtual HRESULT STDMETHODCALLTYPE GetBorder(LPRECT lprectBorder) = 0;
    // Only asks whether the space could be had; SetBorderSpace then claims it. A refusal is
    // INPLACE_E_NOTOOLSPACE.
    virtual HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS pborderwidths) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS pborderwidths) = 0;
    // A null object tells the window that nothing is active in it any more.
    virtual HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* pActiveObject,
                                                      LPCOLESTR pszObjName) = 0;
};

struct IOleInPlaceFrame : public IOleInPlaceUIWindow
{
    // The object builds a shared menu in steps: the container inserts its groups here, the object
    // adds its own, and SetMenu shows the result. RemoveMenus takes the container's groups out
    // again before the menu is destroyed.
    virtual HRESULT STDMETHODCALLTYPE InsertMenus(HMENU hmenuShared,
                                                  LPOLEMENUGROUPWIDTHS lpMenuWidths) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMenu(HMENU hmenuShared, HOLEMENU holemenu,
                                              HWND hwndActiveObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU hmenuShared) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR pszStatusText) = 0;
    // An object passes FALSE before showing a modal dialog and TRUE afterwards; a missing second
    // call leaves the frame's modeless windows disabled.
    virtual HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) = 0;
    virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(tagMSG* lpmsg, WORD wID) = 0;
};

struct IOleInPlaceSite : public IOleWindow
{
    // Activation runs downwards from here: this question, OnInPlaceActivate, then OnUIActivate.
    // Deactivation reverses it, with OnUIDeactivate before OnInPlaceDeactivate.
    virtual HRESULT STDMETHODCALLTYPE CanInPlaceActivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnInPlaceActivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnUIActivate() = 0;
    // Both window pointers come back with references for the caller to release. The document
    // pointer is null when the document window is also the frame.
    virtual HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** ppFrame,
                                                       IOleInPlaceUIWindow** ppDoc,
                                                       LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                       LPOLEINPLACEFRAMEINFO lpFrameInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE Scroll(SIZE scrollExtant) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL fUndoable) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE DiscardUndoState() = 0;
    virtual HRESULT STDMETHODCALLTYPE DeactivateAndUndo() = 0;
    // The container answers by calling SetObjectRects on the object, which moves its window then
    // rather than on its own.
    virtual HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT lprcPosRect) = 0;
};

struct IOleControl : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* pCI) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnMnemonic(tagMSG* pMsg) = 0;
    // DISPID_UNKNOWN stands for several changed properties, so the control should read again all
    // the ambient values it uses.
    virtual HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispID) = 0;
    // Calls nest: a control counts TRUE and FALSE calls and fires events again when the count
    // returns to zero.
    virtual HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL bFreeze) = 0;
};

struct IOleControlSite : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE OnControlInfoChanged() = 0;
    virtual HRESULT STDMETHODCALLTYPE LockInPlaceActive(BOOL fLock) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** ppDisp) = 0;
    // Converts either way between HIMETRIC and container units; the flags say which of the two
    // points is input and whether it is a position or a size.
    virtual HRESULT STDMETHODCALLTYPE TransformCoords(POINTL* pPtlHimetric, POINTF* pPtfContainer,
                                                      DWORD dwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(tagMSG* pMsg, DWORD grfModifiers) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnFocus(BOOL fGotFocus) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowPropertyFrame() = 0;
};

struct IConnectionPointContainer;

struct IEnumConnections : public IUnknown
{
    // Returning fewer entries than requested gives S_FALSE, which still passes SUCCEEDED, so the
    // fetched count decides how many entries are valid.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG cConnections, CONNECTDATA* rgcd,
                                           ULONG* pcFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG cConnections) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumConnections** ppEnum) = 0;
};

struct IConnectionPoint : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(
        IConnectionPointContainer** ppCPC) = 0;
    // The connection point queries the sink for its own event interface and keeps that reference
    // until Unadvise receives the cookie. A sink without the interface gets
    // CONNECT_E_CANNOTCONNECT.
    virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** ppEnum) = 0;
};

struct IEnumConnectionPoints : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG cConnections, IConnectionPoint** ppCP,
                                           ULONG* pcFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG cConnections) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** ppEnum) = 0;
};

struct IConnectionPointContainer : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
    // The usual way to connect events: find the point by the event interface's identifier, call
    // Advise on it, then release the point.
    virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;
};

struct IProvideClassInfo : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** ppTI) = 0;
};

// Extends the older interface, so one vtable can serve both, but QueryInterface must answer for
// both identifiers.
struct IProvideClassInfo2 : public IProvideClassInfo
{
    virtual HRESULT STDMETHODCALLTYPE GetGUID(DWORD dwGuidKind, GUID* pGUID) = 0;
};

struct IErrorLog : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE AddError(LPCOLESTR pszPropName, EXCEPINFO* pExcepInfo) = 0;
};

struct IPropertyBag : public IUnknown
{
    // On entry the variant's type tells the bag which type is wanted, and VT_EMPTY accepts
    // whatever is stored. The caller clears the variant afterwards.
    virtual HRESULT STDMETHODCALLTYPE Read(LPCOLESTR pszPropName, VARIANT* pVar,
                                           IErrorLog* pErrorLog) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(LPCOLESTR pszPropName, VARIANT* pVar) = 0;
};

struct IPersistPropertyBag : public IPersist
{
    // A new control gets InitNew and a stored one gets Load; the container calls one of the two,
    // not both.
    virtual HRESULT STDMETHODCALLTYPE InitNew() = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) = 0;
    // fClearDirty tells the object whether to count itself as saved afterwards. With
    // fSaveAllProperties false, values equal to their defaults may be left out.
    virtual HRESULT STDMETHODCALLTYPE Save(IPropertyBag* pPropBag, BOOL fClearDirty,
                                           BOOL fSaveAllProperties) = 0;
};

struct ISpecifyPropertyPages : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pPages) = 0;
};

struct IPropertyPageSite : public IUnknown
{
    // The page reports edits here, and the frame then asks IsPageDirty to decide whether Apply is
    // available.
    virtual HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD dwFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLocaleID(LCID* pLocaleID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageContainer(IUnknown** ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(tagMSG* pMsg) = 0;
};

struct IPropertyPage : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* pPageSite) = 0;
    // Creates the page's dialog as a child of hWndParent; Show and Move need that window, so they
    // come after this call and before Deactivate.
    virtual HRESULT STDMETHODCALLTYPE Activate(HWND hWndParent, LPCRECT pRect, BOOL bModal) = 0;
    virtual HRESULT STDMETHODCALLTYPE Deactivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* pPageInfo) = 0;
    // The page takes references to the objects it edits; a count of 0 tells it to release them.
    virtual HRESULT STDMETHODCALLTYPE SetObjects(ULONG cObjects, IUnknown** ppUnk) = 0;
    virtual HRESULT STDMETHODCALLTYPE Show(UINT nCmdShow) = 0;
    virtual HRESULT STDMETHODCALLTYPE Move(LPCRECT pRect) = 0;
    // S_OK means changed and S_FALSE unchanged, so SUCCEEDED cannot tell the two apart.
    virtual HRESULT STDMETHODCALLTYPE IsPageDirty() = 0;
    // Writes the page's values to the objects given to SetObjects, which therefore has to come
    // first.
    virtual HRESULT STDMETHODCALLTYPE Apply() = 0;
    virtual HRESULT STDMETHODCALLTYPE Help(LPCOLESTR pszHelpDir) = 0;
    virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(tagMSG* pMsg) = 0;
};

// The standard font's dispatch interface (its members are the DISPID_FONT_* properties).
struct IFontDisp : public IDispatch
{
};

struct IObjectSafety : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID riid,
                                                                DWORD* pdwSupportedOptions,
                                                                DWORD* pdwEnabledOptions) = 0;
    // The mask selects which options change, and the last argument gives their new state: mask 3
    // with options 1 turns bit 1 on and bit 2 off.
    virtual HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask,
                                                                DWORD dwEnabledOptions) = 0;
};
