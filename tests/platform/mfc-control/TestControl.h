// A small control for the framework's tests: two properties, a method and an event in one
// member table, persistent properties, its own type library, class factory and registration.
#pragma once

#include "platform/mfc/COleControl.h"
#include "platform/mfc/COleObjectFactory.h"

// {6D1E0C11-7A42-4C55-9E4B-3F1A2B7C8D01} and neighbours: the test control's identities.
inline constexpr GUID LIBID_TestCtrlLib = {0x6D1E0C11, 0x7A42, 0x4C55, {0x9E, 0x4B, 0x3F, 0x1A, 0x2B, 0x7C, 0x8D, 0x01}};
inline constexpr GUID IID_DTestCtrl = {0x6D1E0C11, 0x7A42, 0x4C55, {0x9E, 0x4B, 0x3F, 0x1A, 0x2B, 0x7C, 0x8D, 0x02}};
inline constexpr GUID IID_DTestCtrlEvents = {0x6D1E0C11, 0x7A42, 0x4C55, {0x9E, 0x4B, 0x3F, 0x1A, 0x2B, 0x7C, 0x8D, 0x03}};
inline constexpr GUID CLSID_TestCtrl = {0x6D1E0C11, 0x7A42, 0x4C55, {0x9E, 0x4B, 0x3F, 0x1A, 0x2B, 0x7C, 0x8D, 0x04}};
inline constexpr GUID CLSID_TestPropPage = {0x6D1E0C11, 0x7A42, 0x4C55, {0x9E, 0x4B, 0x3F, 0x1A, 0x2B, 0x7C, 0x8D, 0x05}};

#define TEST_CTRL_PROGID "QuillaretTest.TestCtrl.1"
#define TEST_PAGE_PROGID "QuillaretTest.TestPage.1"

// DISPIDs of the test control's members.
enum TestDispid : DISPID
{
    DISPID_TEST_SIZE = 1,    // property, notify: LONG
    DISPID_TEST_CAPTION = 2, // property, get/put: string
    DISPID_TEST_ADD = 3,     // method (a long, b short) -> long
    DISPID_TEST_FAIL = 4,    // method (how long): raises an error of the kind asked for
    DISPID_TEST_PING = 5,    // method (): fires Pinged(count)
    DISPID_TEST_COLOR = 6,   // property, notify: OLE_COLOR
    DISPID_TEST_ENABLED = 7, // property, notify: BOOL
    DISPID_TEST_COUNT = 8,   // property, read-only: LONG
    DISPID_TEST_TABS = 9,    // property, read-only: Tab keys taken in pre-translation
    DISPID_TEST_USERMODE = 10, // property, read-only: the ambient UserMode
    DISPID_TEST_AMBIENT = 11,  // property, read-only: the last ambient change's DISPID
    DISPID_TEST_PAINTS = 12,   // property, read-only: OnDraw calls
    DISPID_TEST_MEASURE = 13,  // method (text string) -> long: its length; keeps the BSTR it got
    DISPID_EVENT_PINGED = 1, // event (count long)
};

class CTestCtrl : public COleControl
{
public:
    CTestCtrl();
    ~CTestCtrl() override;

    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()
    DECLARE_OLECREATE_EX(CTestCtrl)
    DECLARE_OLETYPELIB(CTestCtrl)
    DECLARE_OLECTLTYPE(CTestCtrl)
    DECLARE_PROPPAGEIDS(CTestCtrl)

    void DoPropExchange(CPropExchange* pPX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnAmbientPropertyChange(DISPID dispid) override { m_lastAmbient = dispid; }
    void OnDraw(CDC*, const CRect&, const CRect&) override { ++m_paints; }

    // Members.
    void OnSizeChanged();
    BSTR GetCaption();
    void SetCaption(LPCTSTR text);
    LONG Add(LONG a, short b);
    void Fail(LONG how);
    void Ping();
    LONG GetCount();
    LONG GetTabs() { return m_tabs; }
    BOOL GetUserMode() { return AmbientUserMode(); }
    LONG GetLastAmbient() { return m_lastAmbient; }
    LONG GetPaints() { return m_paints; }
    LONG Measure(BSTR text);

    LONG m_size = 5;
    CString m_caption;
    OLE_COLOR m_color = 0xFF0000;
    BOOL m_enabled = TRUE;
    LONG m_pings = 0;
    int m_sizeNotifications = 0;
    LONG m_tabs = 0;
    LONG m_lastAmbient = 0;
    LONG m_paints = 0;

    // Live test controls, and the string Measure got last, for the tests' eyes.
    static int s_live;
    static BSTR s_measured;
};

// The type library of the test module.
const struct TypeLibraryInfo* TestTypeLibrary();
