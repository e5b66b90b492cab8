// The test control, its property page, type library and module exports (a shared object that
// the tests load the COM way).
#include "tests/platform/mfc-control/TestControl.h"

#include "platform/com/TypeLibrary.h"
#include "platform/mfc/COlePropertyPage.h"
#include "platform/mfc/OleRegistration.h"
#include "platform/user/winuser.h"
#include "platform/win/codepage.h"

#include <stdexcept>

int CTestCtrl::s_live = 0;
BSTR CTestCtrl::s_measured = nullptr;

namespace
{
// The string table of the test module.
LPCSTR TestStrings(UINT id)
{
    // Strings 1 and 2 name the control and the page at registration, and 200 is the page's
    // caption. An unknown id yields null.
    switch (id)
    {
    case 1:
        return "Test Control";
    case 2:
        return "Test Property Page";
    case 200:
        return "General";
    default:
        return nullptr;
    }
}
} // namespace

// clang-format off
BEGIN_DISPATCH_MAP(CTestCtrl)
    DispNotify<&CTestCtrl::m_size, &CTestCtrl::OnSizeChanged>(
        DISPID_TEST_SIZE, "Size", VT_I4, nullptr, "OnSizeChanged"),
    DispGetPut<&CTestCtrl::GetCaption, &CTestCtrl::SetCaption>(
        DISPID_TEST_CAPTION, "Caption", VT_BSTR),
    DispMethod<&CTestCtrl::Add>(DISPID_TEST_ADD, "Add", VT_I4, {{"a", VT_I4}, {"b", VT_I2}}),
    DispMethod<&CTestCtrl::Fail>(DISPID_TEST_FAIL, "Fail", VT_EMPTY, {{"how", VT_I4}}),
    DispMethod<&CTestCtrl::Ping>(DISPID_TEST_PING, "Ping", VT_EMPTY),
    DispNotify<&CTestCtrl::m_color, nullptr>(DISPID_TEST_COLOR, "Color", VT_I4, "OLE_COLOR"),
    DispNotify<&CTestCtrl::m_enabled, nullptr>(DISPID_TEST_ENABLED, "Enabled", VT_BOOL),
    DispGetPut<&CTestCtrl::GetCount, nullptr>(DISPID_TEST_COUNT, "Count", VT_I4),
    DispGetPut<&CTestCtrl::GetTabs, nullptr>(DISPID_TEST_TABS, "Tabs", VT_I4),
    DispGetPut<&CTestCtrl::GetUserMode, nullptr>(DISPID_TEST_USERMODE, "UserMode", VT_BOOL),
    DispGetPut<&CTestCtrl::GetLastAmbient, nullptr>(DISPID_TEST_AMBIENT, "LastAmbient", VT_I4),
    DispGetPut<&CTestCtrl::GetPaints, nullptr>(DISPID_TEST_PAINTS, "Paints", VT_I4),
    DispMethod<&CTestCtrl::Measure>(DISPID_TEST_MEASURE, "Measure", VT_I4, {{"text", VT_BSTR}}),
    DispStockFont(),
END_DISPATCH_MAP()
// clang-format on

// clang-format off
BEGIN_EVENT_MAP(CTestCtrl)
    {DISPID_EVENT_PINGED, "Pinged", {{"count", VT_I4}}},
END_EVENT_MAP()
// clang-format on

IMPLEMENT_OLECREATE_EX(CTestCtrl, TEST_CTRL_PROGID, 0x6D1E0C11, 0x7A42, 0x4C55, 0x9E, 0x4B, 0x3F,
                       0x1A, 0x2B, 0x7C, 0x8D, 0x04)
IMPLEMENT_OLETYPELIB(CTestCtrl, LIBID_TestCtrlLib, 1, 0)
constexpr DWORD kTestMiscStatus = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST |
                                  OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
                                  OLEMISC_RECOMPOSEONRESIZE;
IMPLEMENT_OLECTLTYPE(CTestCtrl, 1, kTestMiscStatus)
// clang-format off
BEGIN_PROPPAGEIDS(CTestCtrl, 1)
    PROPPAGEID(CLSID_TestPropPage)
END_PROPPAGEIDS(CTestCtrl)
// clang-format on

BOOL CTestCtrl::CTestCtrlFactory::UpdateRegistry(BOOL bRegister)
{
    // The two 1s are the name string and the toolbox bitmap id; the latter is written after the
    // module path as ", 1".
    if (bRegister)
        return AfxOleRegisterControlClass(GetModule(), CLSID_TestCtrl, TEST_CTRL_PROGID, 1, 1,
                                          afxRegApartmentThreading, kTestMiscStatus,
                                          LIBID_TestCtrlLib, 1, 0);
    return AfxOleUnregisterClass(CLSID_TestCtrl, TEST_CTRL_PROGID);
}

CTestCtrl::CTestCtrl() : m_caption(platform::Utf8ToAnsi("기본").c_str())
{
    InitializeIIDs(&IID_DTestCtrl, &IID_DTestCtrlEvents);
    ++s_live;
}

CTestCtrl::~CTestCtrl()
{
    --s_live;
}

void CTestCtrl::DoPropExchange(CPropExchange* pPX)
{
    // The version goes first because a stream is read back in the order it was written. 0x00010000
    // stands for version 1.0. The defaults below repeat the member initialisers, so a load that
    // finds nothing leaves the same values as a new control.
    ExchangeVersion(pPX, 0x00010000);
    COleControl::DoPropExchange(pPX);
    PX_Long(pPX, "Size", m_size, 5);
    PX_String(pPX, "Caption", m_caption, platform::Utf8ToAnsi("기본").c_str());
    PX_Color(pPX, "Color", m_color, 0xFF0000);
    PX_Bool(pPX, "Enabled", m_enabled, TRUE);
}

BOOL CTestCtrl::PreTranslateMessage(MSG* pMsg)
{
    // As a text control does: the Tab key stays in the control.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB)
    {
        ++m_tabs;
        return TRUE;
    }
    return COleControl::PreTranslateMessage(pMsg);
}

// Runs once the dispatch map has stored the new m_size, so it only counts the change and marks the
// control dirty.
void CTestCtrl::OnSizeChanged()
{
    ++m_sizeNotifications;
    SetModifiedFlag(TRUE);
}

BSTR CTestCtrl::GetCaption()
{
    return m_caption.AllocSysString();
}

void CTestCtrl::SetCaption(LPCTSTR text)
{
    m_caption = text;
    SetModifiedFlag(TRUE);
}

LONG CTestCtrl::Add(LONG a, short b)
{
    return a + b;
}

void CTestCtrl::Fail(LONG how)
{
    // Cases 1 to 3 leave by exception and so need no break. They cover a dispatch exception, an
    // HRESULT and a plain C++ exception; other values return normally.
    switch (how)
    {
    case 1:
        AfxThrowOleDispatchException(1234, "The test member failed", 7);
    case 2:
        AfxThrowOleException(E_ACCESSDENIED);
    case 3:
        throw std::runtime_error("std failure");
    default:
        break;
    }
}

void CTestCtrl::Ping()
{
    // Counted before firing, so the first event carries 1. The count also grows while events are
    // frozen.
    ++m_pings;
    FireEvent(DISPID_EVENT_PINGED, static_cast<LONG>(m_pings));
}

LONG CTestCtrl::GetCount()
{
    return m_pings;
}

LONG CTestCtrl::Measure(BSTR text)
{
    s_measured = text;
    return static_cast<LONG>(SysStringLen(text));
}

// ---- The property page -------------------------------------------------------------------------

class CTestPropPage : public COlePropertyPage
{
public:
    CTestPropPage() : COlePropertyPage(200, 200) {}
    DECLARE_OLECREATE_EX(CTestPropPage)
    void DoDataExchange(CDataExchange* pDX) override { DDP_PostProcessing(pDX); }
};

IMPLEMENT_OLECREATE_EX(CTestPropPage, TEST_PAGE_PROGID, 0x6D1E0C11, 0x7A42, 0x4C55, 0x9E, 0x4B,
                       0x3F, 0x1A, 0x2B, 0x7C, 0x8D, 0x05)

BOOL CTestPropPage::CTestPropPageFactory::UpdateRegistry(BOOL bRegister)
{
    if (bRegister)
        return AfxOleRegisterPropertyPageClass(GetModule(), CLSID_TestPropPage, 2);
    return AfxOleUnregisterClass(CLSID_TestPropPage, nullptr);
}

// ---- Type library and module exports ----------------------------------------------------------

const TypeLibraryInfo* TestTypeLibrary()
{
    // A function-local static keeps the returned pointer valid while the module is loaded. It
    // refers to the control's own maps, so the type library follows them without a second list of
    // members.
    static const TypeLibraryInfo info = {
        &LIBID_TestCtrlLib,
        "TestCtrlLib",
        "Test control module",
        "TestCtrl.hlp",
        1,
        0,
        0x409,
        LIBFLAG_FCONTROL,
        {
            {&IID_DTestCtrl, "_DTestCtrl", "Dispatch interface for Test Control", TYPEFLAG_FHIDDEN,
             &CTestCtrl::ClassDispatchMap, nullptr},
            {&IID_DTestCtrlEvents, "_DTestCtrlEvents", "Event interface for Test Control", 0,
             nullptr, &CTestCtrl::ClassEventMap},
        },
        {
            {&CLSID_TestCtrl, "TestCtrl", "Test Control", &IID_DTestCtrl, &IID_DTestCtrlEvents,
             TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL},
        },
    };
    return &info;
}

namespace
{
const platform::TypeLibraryRegistration g_typeLibrary(&TestTypeLibrary);
struct StringTable
{
    StringTable() { AfxSetStringResourceLookup(&TestStrings); }
    ~StringTable() { AfxSetStringResourceLookup(nullptr); } // the module may be unloaded
} g_strings;

HINSTANCE ThisModule()
{
    // The address of a function in this module identifies the module, whichever program loaded it.
    return AfxModuleOfAddress(reinterpret_cast<const void*>(&TestTypeLibrary));
}
} // namespace

extern "C" WINAPI_EXPORT HRESULT DllRegisterServer()
{
    // The type library comes first, so its failure returns before a class key is written.
    if (!AfxOleRegisterTypeLib(ThisModule(), LIBID_TestCtrlLib))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE))
        return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" WINAPI_EXPORT HRESULT DllUnregisterServer()
{
    if (!AfxOleUnregisterTypeLib(LIBID_TestCtrlLib, 1, 0))
        return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE))
        return SELFREG_E_CLASS;
    return S_OK;
}

extern "C" WINAPI_EXPORT HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    return AfxDllGetClassObject(rclsid, riid, ppv);
}

extern "C" WINAPI_EXPORT HRESULT DllCanUnloadNow()
{
    return AfxDllCanUnloadNow();
}

// How many test controls live (for the tests' leak checks).
extern "C" WINAPI_EXPORT int TestControlsAlive()
{
    return CTestCtrl::s_live;
}

// The string the last Measure call got (for the tests of how arguments are passed).
extern "C" WINAPI_EXPORT BSTR TestControlMeasuredText()
{
    return CTestCtrl::s_measured;
}
