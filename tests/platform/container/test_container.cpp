// The container hosting the test control as a host does: created by ProgID through the
// registry, sited and activated in place in a real window, called by name, its events and
// ambient properties, keyboard pre-translation, saving and loading, and destruction.
#include "tests/platform/mfc-control/ControlFixture.h"
#include "tests/platform/mfc-control/TestControl.h"

#include "platform/container/OleContainer.h"
#include "platform/user/winuser.h"

namespace
{
// Plays the host against a live control and learns what happened inside the control mostly by
// asking it through its site. The base fixture registers the control module, a test makes an
// OleContainer, and creating a control yields a site that the host lists. Properties such as
// Paints, Tabs and LastAmbient report what reached the control. A test stops using a site once
// DestroyControl has taken it. The controls must be gone before the base's teardown counts the
// live ones, so each host is a local of its test.
const RECT kRect = {10, 20, 310, 220};

class ContainerTest : public ControlFixture
{
protected:
    // Creates the test control with in-place activation unless told otherwise. hr starts as a
    // failure, so S_OK has to come from the call. A failed expectation here does not stop the
    // test, so callers that go on to use the site assert it first.
    ControlSite* Create(OleContainer& host, OleContainer::Activation activation =
                                                 OleContainer::Activation::InPlace)
    {
        HRESULT hr = E_FAIL;
        ControlSite* site = host.CreateControl(u"QuillaretTest.TestCtrl.1", kRect, &hr, activation);
        EXPECT_EQ(hr, S_OK);
        return site;
    }
};
} // namespace

TEST_F(ContainerTest, CreatesActivatesAndDestroysTheControlInItsWindow)
{
    HWND controlWindow = nullptr;
    {
        // The inner scope destroys the host before the final unload check, so nothing it holds can
        // still count against the module.
        OleContainer host;
        ASSERT_TRUE(IsWindow(host.GetWindow()));
        ControlSite* site = Create(host);
        ASSERT_TRUE(site);
        EXPECT_TRUE(site->IsInPlaceActive());
        controlWindow = site->GetControlWindow();
        ASSERT_TRUE(IsWindow(controlWindow));
        EXPECT_EQ(GetParent(controlWindow), host.GetWindow());
        char cls[64] = {};
        GetClassNameA(controlWindow, cls, sizeof(cls));
        EXPECT_STREQ(cls, "AfxOleControl42");
        RECT rc{};
        GetWindowRect(controlWindow, &rc);
        // The window takes its size from kRect: 310 - 10 is 300 wide and 220 - 20 is 200 high.
        EXPECT_EQ(rc.right - rc.left, 300);
        EXPECT_EQ(rc.bottom - rc.top, 200);
        EXPECT_EQ(alive(), 1);
        // UpdateWindow delivers WM_PAINT directly to the window procedure, so the counter can be
        // read at once without pumping messages.
        OleVariant paints;
        ::InvalidateRect(controlWindow, nullptr, TRUE);
        ::UpdateWindow(controlWindow);
        site->Get(u"Paints", &paints);
        EXPECT_GE(paints.lVal, 1) << "WM_PAINT reaches OnDraw";

        // Deactivation takes the window but keeps the control and its site, which is why the same
        // site can be activated again below.
        EXPECT_EQ(site->Deactivate(), S_OK);
        EXPECT_FALSE(IsWindow(controlWindow)) << "in-place deactivation takes the window";
        EXPECT_FALSE(site->IsInPlaceActive());
        EXPECT_EQ(site->UIActivate(), S_OK);
        EXPECT_TRUE(site->IsUIActive());
        EXPECT_EQ(host.GetActiveSite(), site);
        // Reactivation made a new window, so the handle has to be fetched again.
        controlWindow = site->GetControlWindow();
        EXPECT_TRUE(IsWindow(controlWindow));

        host.DestroyControl(site);
        EXPECT_FALSE(IsWindow(controlWindow));
        EXPECT_EQ(alive(), 0);
    }
    // DllCanUnloadNow answers S_OK only when no object or lock keeps the module in use.
    EXPECT_EQ(canUnload(), S_OK);
}

TEST_F(ContainerTest, UnknownProgIdCreatesNothing)
{
    OleContainer host;
    // Starts as success, so the failure code has to be written by CreateControl. The empty site
    // list then shows that no half-made site stays behind.
    HRESULT hr = S_OK;
    EXPECT_EQ(host.CreateControl(u"No.Such.Control", kRect, &hr), nullptr);
    EXPECT_TRUE(FAILED(hr));
    EXPECT_TRUE(host.Sites().empty());
}

TEST_F(ContainerTest, CallsMembersByNameAndHearsNamedEvents)
{
    OleContainer host;
    ControlSite* site = Create(host);
    ASSERT_TRUE(site);
    OleVariant v;
    ASSERT_EQ(site->Get(u"Size", &v), S_OK);
    EXPECT_EQ(v.lVal, 5);
    // The value is sent as text and read back as the number 12, so it is converted on the way. The
    // next read spells the name in lower case and must reach the same member.
    EXPECT_EQ(site->Put(u"Size", OleVariant::Text(u"12")), S_OK);
    site->Get(u"size", &v);
    EXPECT_EQ(v.lVal, 12);
    EXPECT_EQ(site->Call(u"Add", &v, OleVariant::I4(2), OleVariant::I2(3)), S_OK);
    EXPECT_EQ(v.lVal, 5);
    // An unknown name fails at the lookup, while Fail is found and called and then raises an
    // exception whose code and description the site keeps.
    EXPECT_EQ(site->Call(u"Nope", &v), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(site->Call(u"Fail", nullptr, OleVariant::I4(1)), DISP_E_EXCEPTION);
    EXPECT_EQ(site->LastExceptionWCode(), 1234);
    EXPECT_EQ(site->LastExceptionDescription(), u"The test member failed");

    // The event argument is a running count: the second Ping yields an event whose first argument
    // is 2.
    site->Call(u"Ping", nullptr);
    site->Call(u"Ping", nullptr);
    ASSERT_EQ(site->Events().size(), 2u);
    EXPECT_EQ(site->Events()[0].dispid, DISPID_EVENT_PINGED);
    EXPECT_EQ(site->Events()[0].name, u"Pinged");
    ASSERT_EQ(site->Events()[1].args.size(), 1u);
    EXPECT_EQ(site->Events()[1].args[0].lVal, 2);
}

TEST_F(ContainerTest, AmbientPropertiesReachTheControl)
{
    OleContainer host;
    ControlSite* site = Create(host);
    OleVariant v;
    site->Get(u"UserMode", &v);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    // Changing an ambient value has two effects: the control reads the new value, and it is told
    // which DISPID changed.
    site->SetAmbient(DISPID_AMBIENT_USERMODE, OleVariant::Bool(false));
    site->Get(u"UserMode", &v);
    EXPECT_EQ(v.boolVal, VARIANT_FALSE);
    site->Get(u"LastAmbient", &v);
    EXPECT_EQ(v.lVal, DISPID_AMBIENT_USERMODE);

    // The ambient dispatch answers as a container's does.
    IDispatch* ambient = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)), S_OK);
    OleVariant lcid = Get(ambient, DISPID_AMBIENT_LOCALEID);
    EXPECT_EQ(lcid.lVal, 0x0412);
    OleVariant font = Get(ambient, DISPID_AMBIENT_FONT);
    // Asserted because the next line follows pdispVal, which is meaningful only for a VT_DISPATCH
    // value.
    ASSERT_EQ(font.vt, VT_DISPATCH);
    EXPECT_EQ(Get(font.pdispVal, DISPID_FONT_NAME).AsText(), u"굴림");
    OleVariant none;
    EXPECT_EQ(Invoke(ambient, 12345, DISPATCH_PROPERTYGET, {}, &none), DISP_E_MEMBERNOTFOUND);
    // QueryInterface handed out a reference, and it has to go back before the host is destroyed.
    ambient->Release();
}

// Keys are posted and not sent, because pre-translation happens while PumpMessages takes them from
// the queue. Tabs follows the route of each VK_TAB: 1 for the control's window, 2 after one for
// its child, and still 2 after one for the host's window.
TEST_F(ContainerTest, KeysForTheActiveControlPassItsPreTranslationFirst)
{
    OleContainer host;
    ControlSite* site = Create(host, OleContainer::Activation::UI);
    ASSERT_TRUE(site->GetActiveObject()) << "UI activation names the active object";
    EXPECT_TRUE(site->IsUIActive());
    EXPECT_GE(site->FocusNotifications(), 1) << "the control took the focus and told its site";
    HWND hwnd = site->GetControlWindow();
    PostMessageA(hwnd, WM_KEYDOWN, VK_TAB, 0);
    PostMessageA(hwnd, WM_KEYDOWN, 'A', 0);
    EXPECT_GE(host.PumpMessages(), 2);
    OleVariant tabs;
    site->Get(u"Tabs", &tabs);
    EXPECT_EQ(tabs.lVal, 1);

    // A key for a window inside the control walks up to the control's pre-translation.
    HWND child = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, hwnd,
                                 nullptr, nullptr, nullptr);
    ASSERT_TRUE(child);
    PostMessageA(child, WM_KEYDOWN, VK_TAB, 0);
    host.PumpMessages();
    site->Get(u"Tabs", &tabs);
    EXPECT_EQ(tabs.lVal, 2);
    // One outside the control does not reach it.
    PostMessageA(host.GetWindow(), WM_KEYDOWN, VK_TAB, 0);
    host.PumpMessages();
    site->Get(u"Tabs", &tabs);
    EXPECT_EQ(tabs.lVal, 2);
}

TEST_F(ContainerTest, SavesAndLoadsPropertiesThroughABagAndAStream)
{
    OleContainer host;
    ControlSite* site = Create(host);
    site->Put(u"Size", OleVariant::I4(33));
    site->Put(u"Caption", OleVariant::Text(u"저장"));
    // S_OK means changed and S_FALSE means unchanged. Both are success codes, so they are compared
    // exactly and not through SUCCEEDED.
    EXPECT_EQ(site->IsDirty(), S_OK);
    MemoryPropertyBag bag;
    ASSERT_EQ(site->SaveToBag(bag), S_OK);
    EXPECT_EQ(site->IsDirty(), S_FALSE);
    EXPECT_EQ(bag.Value(u"Size").lVal, 33);
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    ASSERT_EQ(site->SaveToStream(stream), S_OK);
    // The first control goes away before loading begins, so the restored values can come only from
    // the bag and the stream.
    host.DestroyControl(site);

    HRESULT hr = E_FAIL;
    ControlSite* fromBag = host.CreateControl(u"QuillaretTest.TestCtrl.1", kRect, &hr,
                                              OleContainer::Activation::InPlace, InitFrom::Bag,
                                              &bag);
    ASSERT_TRUE(fromBag);
    OleVariant v;
    fromBag->Get(u"Caption", &v);
    EXPECT_EQ(v.AsText(), u"저장");
    LARGE_INTEGER zero{};
    // Saving left the position at the end of the data, so the stream is rewound before a control
    // loads from it.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ControlSite* fromStream = host.CreateControl(u"QuillaretTest.TestCtrl.1", kRect, &hr,
                                                 OleContainer::Activation::None, InitFrom::Stream,
                                                 nullptr, stream);
    ASSERT_TRUE(fromStream);
    fromStream->Get(u"Size", &v);
    EXPECT_EQ(v.lVal, 33);
    stream->Release();

    // A stream with no data makes loading fail. No site may be added for it, so the list still
    // holds just the two restored controls.
    IStream* broken = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &broken);
    EXPECT_EQ(host.CreateControl(u"QuillaretTest.TestCtrl.1", kRect, &hr,
                                 OleContainer::Activation::None, InitFrom::Stream, nullptr, broken),
              nullptr);
    EXPECT_EQ(hr, STG_E_READFAULT);
    broken->Release();
    EXPECT_EQ(host.Sites().size(), 2u);
}
