// The control shown in a host: its editor window, the style for every FrameStyle and scroll
// case, the default character format, the line cap, run-time re-creation, Tab, resizing,
// the Focused event and destruction.
#include "tests/scenario/QuillaretHost.h"

#include "platform/richedit/RichEditWindow.h"

#include <cstring>

namespace
{
// Most tests here create a control, take the editor's window handle and compare its style bits,
// default format or text after property puts. A FrameStyle or RtfMode put replaces the editor
// window, so the handle has to be fetched again afterwards. FontName, FontSize and FontColor leave
// the window in place, and a handle kept across those puts stays usable.
class ControlWindowTest : public QuillaretHost
{
protected:
    // Sets just these two keys. The other properties are missing from the bag and load with the
    // control's defaults, so a style difference can come from nothing but frame and scroll.
    static MemoryPropertyBag Bag(short frameStyle, bool scroll)
    {
        MemoryPropertyBag bag;
        bag.Set(u"FrameStyle", OleVariant::I2(frameStyle));
        bag.Set(u"ScrollEnabled", OleVariant::Bool(scroll));
        return bag;
    }
    // Enter typed n times into the editor; the editor's line count afterwards.
    static int LinesAfterEnters(HWND editor, int n)
    {
        // An empty editor already has one line, so n Enters give n + 1 lines unless a cap stops
        // them. SendMessage returns after the key is handled, so the count below is final.
        for (int i = 0; i < n; ++i)
            SendMessageA(editor, WM_CHAR, '\r', 0);
        return static_cast<int>(SendMessageA(editor, EM_GETLINECOUNT, 0, 0));
    }
};

TEST_F(ControlWindowTest, ShowingTheControlMakesItsEditorFillTheClientArea)
{
    ControlSite* site = Create();
    HWND editor = Editor(site);
    ASSERT_NE(editor, nullptr) << "a RichEdit50W child of the control window";
    EXPECT_EQ(GetDlgCtrlID(editor), 1);
    // 0x50210044 is WS_CHILD and WS_VISIBLE (0x50000000), WS_VSCROLL (0x200000), WS_TABSTOP
    // (0x10000), ES_AUTOVSCROLL (0x40) and ES_MULTILINE (0x4). No frame bit is set, because
    // FrameStyle starts as 0.
    EXPECT_EQ(Style(editor), 0x50210044u);
    RECT client{}, rc{};
    GetClientRect(site->GetControlWindow(), &client);
    GetWindowRect(editor, &rc);
    // GetWindowRect answers in screen coordinates. Both corners (2 points) are mapped into the
    // control's client coordinates, otherwise the comparison would depend on where the host window
    // stands.
    MapWindowPoints(nullptr, site->GetControlWindow(), reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(rc.left, client.left);
    EXPECT_EQ(rc.top, client.top);
    EXPECT_EQ(rc.right, client.right);
    EXPECT_EQ(rc.bottom, client.bottom);
    EXPECT_TRUE(site->IsUIActive()) << "UI-activated once its editor exists";
    // Setting up the new editor must leave nothing in its undo buffer, or the user's first Undo
    // would take back the set-up.
    EXPECT_EQ(SendMessageA(editor, EM_CANUNDO, 0, 0), 0);
}

// One row of the first-creation table: the two properties loaded from a bag and the exact window
// style they must produce.
struct FirstStyleCase
{
    short frameStyle;
    bool scroll;
    DWORD style;
};

// Compared with row {0, true}, the frame adds WS_BORDER (0x800000) for 1, WS_THICKFRAME (0x40000)
// for 2, WS_DLGFRAME (0x400000) for 3 and ES_SUNKEN (0x4000) for 4. The values 7 and -1, outside
// that range, get the border of 1. With scroll false WS_VSCROLL goes but ES_AUTOVSCROLL stays:
// 0x50210044 becomes 0x50010044.
const FirstStyleCase kFirstStyles[] = {
    {0, true, 0x50210044},  {1, true, 0x50A10044},   {2, true, 0x50250044},  {3, true, 0x50610044},
    {4, true, 0x50214044},  {7, true, 0x50A10044},   {-1, true, 0x50A10044}, {0, false, 0x50010044},
    {1, false, 0x50810044}, {2, false, 0x50050044},  {3, false, 0x50410044}, {4, false, 0x50014044},
    {7, false, 0x50810044}, {-1, false, 0x50810044},
};

TEST_F(ControlWindowTest, EditorStyleAtFirstCreationForEveryFrameAndScrollCase)
{
    for (const FirstStyleCase& c : kFirstStyles)
    {
        // The values come from a bag rather than from puts, so that the window is made with them
        // the first time; a put on a shown control would test a re-creation, which can give
        // another style.
        MemoryPropertyBag bag = Bag(c.frameStyle, c.scroll);
        ControlSite* site = CreateFromBag(bag);
        ASSERT_NE(site, nullptr);
        HWND editor = Editor(site);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Style(editor), c.style)
            << "FrameStyle " << c.frameStyle << " scroll " << c.scroll;
        host->DestroyControl(site);
    }
}

TEST_F(ControlWindowTest, ChangingFrameStyleMakesANewEmptyEditorWithoutTheFirstSetUp)
{
    ControlSite* site = Create();
    HWND first = Editor(site);
    // Gives the first editor a text that would show up below if the re-creation carried the
    // document over.
    SetWindowTextA(first, "before");
    ASSERT_EQ(site->Put(u"FrameStyle", OleVariant::I2(2)), S_OK);
    HWND second = Editor(site);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(first)) << "the old editor window is destroyed";
    EXPECT_EQ(Style(second), 0x50250044u);
    EXPECT_EQ(Text(second), "") << "the document shown before is gone";
    EXPECT_EQ(GetDlgCtrlID(second), 1);
    EXPECT_EQ(Get(site, u"FrameStyle").AsLong(), 2);

    // The control stands at FrameStyle 2 here, and each row differs from the one before it, so
    // each put is a real change. With scrolling on, a re-creation gives the same styles as the
    // first creation.
    struct
    {
        short frameStyle;
        DWORD style;
    } changes[] = {{0, 0x50210044}, {1, 0x50A10044}, {3, 0x50610044},
                   {4, 0x50214044}, {7, 0x50A10044}, {-1, 0x50A10044}};
    for (const auto& c : changes)
    {
        ASSERT_EQ(site->Put(u"FrameStyle", OleVariant::I2(c.frameStyle)), S_OK);
        ASSERT_NE(Editor(site), nullptr);
        EXPECT_EQ(Style(Editor(site)), c.style) << c.frameStyle;
    }
}

TEST_F(ControlWindowTest, TurningScrollingOffAtRunTimeDropsAutoScrollAndSetsNoLineCap)
{
    ControlSite* site = Create();
    ASSERT_EQ(site->Put(u"ScrollEnabled", OleVariant::Bool(false)), S_OK);
    HWND editor = Editor(site);
    ASSERT_NE(editor, nullptr);
    // A first creation without scrolling has 0x50010044. The re-creation also loses ES_AUTOVSCROLL
    // (0x40), which leaves 0x50010004.
    EXPECT_EQ(Style(editor), 0x50010004u);
    EXPECT_FALSE(Get(site, u"ScrollEnabled").AsBool());
    // Scrolling was turned off by a put here, so a further re-creation keeps it off and just adds
    // ES_SUNKEN (0x4000). A value loaded from a bag behaves differently, as the next test shows.
    ASSERT_EQ(site->Put(u"FrameStyle", OleVariant::I2(4)), S_OK);
    EXPECT_EQ(Style(Editor(site)), 0x50014004u);
    EXPECT_FALSE(Get(site, u"ScrollEnabled").AsBool());
}

TEST_F(ControlWindowTest, AFrameStyleChangeBringsBackTheAppliedScrollSetting)
{
    MemoryPropertyBag bag = Bag(0, false);
    ControlSite* site = CreateFromBag(bag);
    EXPECT_FALSE(Get(site, u"ScrollEnabled").AsBool());
    // The false from the bag shaped the first window but does not count as applied. The FrameStyle
    // put goes back to the applied value, still true, and the new style has WS_VSCROLL and
    // ES_AUTOVSCROLL: 0x50A10044, not 0x50810044.
    ASSERT_EQ(site->Put(u"FrameStyle", OleVariant::I2(1)), S_OK);
    EXPECT_TRUE(Get(site, u"ScrollEnabled").AsBool()) << "ScrollEnabled as last applied";
    EXPECT_EQ(Style(Editor(site)), 0x50A10044u);
}

TEST_F(ControlWindowTest, ChangingRtfModeReusesTheFirstStyleAndReadsScrollEnabledTrue)
{
    MemoryPropertyBag bag = Bag(1, false);
    ControlSite* site = CreateFromBag(bag);
    HWND first = Editor(site);
    ASSERT_EQ(site->Put(u"RtfMode", OleVariant::Bool(false)), S_OK);
    HWND second = Editor(site);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(first));
    // The RtfMode put reuses the stored first style, so the window still lacks WS_VSCROLL although
    // ScrollEnabled reads true just below. Property and style must therefore be checked
    // separately.
    EXPECT_EQ(Style(second), 0x50810044u) << "the style of the first creation";
    EXPECT_FALSE(Get(site, u"RtfMode").AsBool());
    EXPECT_TRUE(Get(site, u"ScrollEnabled").AsBool());

    // The applied RtfMode is kept through a later FrameStyle change.
    ASSERT_EQ(site->Put(u"FrameStyle", OleVariant::I2(0)), S_OK);
    EXPECT_FALSE(Get(site, u"RtfMode").AsBool());
}

TEST_F(ControlWindowTest, DefaultCharacterFormatFollowsFontNameAndFontSize)
{
    ControlSite* site = Create();
    HWND editor = Editor(site);
    CHARFORMAT2A cf = DefaultFormat(editor);
    EXPECT_EQ(std::string(cf.szFaceName), Ansi("굴림"));
    // yHeight is in twips, 20 to a point: the default FontSize 9 gives 180.
    EXPECT_EQ(cf.yHeight, 180);
    EXPECT_EQ(cf.crTextColor, 0u) << "black, not FontColor";
    // With CFE_AUTOCOLOR set, crTextColor would be ignored and the black checked above would mean
    // nothing.
    EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);

    ASSERT_EQ(site->Put(u"FontName", OleVariant::Text(u"Arial")), S_OK);
    cf = DefaultFormat(editor);
    EXPECT_STREQ(cf.szFaceName, "Arial");
    EXPECT_EQ(cf.yHeight, 180);
    EXPECT_EQ(cf.crTextColor, 0u);

    // The height is FontSize * 20 within limits: 12 gives 240, while 0 and -4 are raised to 1
    // point, 20 twips. 5000 would need 100000 and stops at 32760, which is 1638 points. The
    // property itself is not clamped.
    struct
    {
        LONG fontSize;
        LONG height;
    } sizes[] = {{12, 240}, {9, 180}, {1, 20}, {0, 20}, {-4, 20}, {5000, 32760}};
    for (const auto& s : sizes)
    {
        ASSERT_EQ(site->Put(u"FontSize", OleVariant::I4(s.fontSize)), S_OK);
        EXPECT_EQ(DefaultFormat(editor).yHeight, s.height) << s.fontSize;
        EXPECT_EQ(Get(site, u"FontSize").AsLong(), s.fontSize) << "the property keeps its value";
    }

    ASSERT_EQ(site->Put(u"FontColor", OleVariant::I4(0x0000FF)), S_OK);
    EXPECT_EQ(DefaultFormat(editor).crTextColor, 0u) << "FontColor changes nothing that shows";
    EXPECT_EQ(Get(site, u"FontColor").AsLong(), 0x0000FF);

    // Plain text set afterwards takes the default format.
    ASSERT_EQ(site->Put(u"FontSize", OleVariant::I4(14)), S_OK);
    ASSERT_EQ(site->Call(u"SetString", nullptr, OleVariant::Text(u"plain")), S_OK);
    // Selects the first character, so that SCF_SELECTION reports the format the text really has
    // and not the default format. 14 points give the 280 twips expected below.
    SendMessageA(editor, EM_SETSEL, 0, 1);
    CHARFORMAT2A sel{};
    // The message tells the structure versions apart by cbSize, so it has to be set before the
    // call.
    sel.cbSize = sizeof sel;
    SendMessageA(editor, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&sel));
    EXPECT_EQ(sel.yHeight, 280);
    EXPECT_STREQ(sel.szFaceName, "Arial");
}

TEST_F(ControlWindowTest, ALongKoreanFontNameIsCutOnACharacterBoundary)
{
    ControlSite* site = Create();
    // 20 syllables: 40 bytes in code page 949; 15 whole syllables fit in 31 bytes.
    std::u16string name(20, u'한');
    ASSERT_EQ(site->Put(u"FontName", OleVariant::Text(name.c_str())), S_OK);
    CHARFORMAT2A cf = DefaultFormat(Editor(site));
    std::string face = cf.szFaceName;
    // szFaceName holds 32 bytes with the terminator. A cut at 31 would keep the first byte of the
    // sixteenth syllable alone, so the face ends after 15 * 2 = 30 bytes.
    EXPECT_EQ(face.size(), 30u);
    std::string expected;
    for (int i = 0; i < 15; ++i)
        expected += Ansi("한");
    EXPECT_EQ(face, expected);
    EXPECT_EQ(Get(site, u"FontName").AsText(), name) << "the property keeps the whole name";
}

TEST_F(ControlWindowTest, ScrollingOnHasNoLineCap)
{
    ControlSite* site = Create();
    // 60 Enters in an empty editor make 61 lines, so none was refused.
    EXPECT_EQ(LinesAfterEnters(Editor(site), 60), 61);
}

TEST_F(ControlWindowTest, ScrollingOffCapsTheLinesByTheFormattingRectangle)
{
    // For a given font size and rectangle bottom, cap is the highest line count that typing can
    // reach. FontSize 0 has a row of its own because the property keeps 0 while the font is made 1
    // point high.
    struct
    {
        LONG fontSize;
        LONG bottom;
        int cap;
    } cases[] = {{10, 200, 11}, {9, 300, 18}, {0, 100, 56}};
    for (const auto& c : cases)
    {
        // The formatting rectangle fills the editor's client area, which the control fills.
        RECT rc = {0, 0, 300, c.bottom};
        MemoryPropertyBag bag = Bag(0, false);
        bag.Set(u"FontSize", OleVariant::I4(c.fontSize));
        ControlSite* site = CreateFromBag(bag, OleContainer::Activation::UI, rc);
        HWND editor = Editor(site);
        ASSERT_NE(editor, nullptr);
        RECT format{};
        SendMessageA(editor, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        // The expected caps hold for exactly this bottom, so a different formatting rectangle
        // stops the test here instead of showing up as a wrong cap.
        ASSERT_EQ(format.bottom, c.bottom);
        // Types well past the cap: in the first row 31 Enters would make 32 lines, and the count
        // has to stay at 11.
        EXPECT_EQ(LinesAfterEnters(editor, c.cap + 20), c.cap) << "FontSize " << c.fontSize;
        host->DestroyControl(site);
    }
}

TEST_F(ControlWindowTest, TabTypesATabThatCanBeUndone)
{
    ControlSite* site = Create();
    HWND editor = Editor(site);
    SetWindowTextA(editor, "abcdef");
    // Clears the undo buffer, so that the tab is what the Undo further down takes back.
    SendMessageA(editor, EM_EMPTYUNDOBUFFER, 0, 0);
    // Selects "cd", the characters from 2 up to but not including 4.
    SendMessageA(editor, EM_SETSEL, 2, 4);
    ::SetFocus(editor);
    // Injected as a key press rather than sent to the editor as a message, so the key goes to the
    // focused window; the focus has to be set first.
    ASSERT_TRUE(platform::InjectKey(VK_TAB));
    EXPECT_EQ(Text(editor), "ab\tef") << "the selection is replaced by a tab";
    EXPECT_EQ(GetFocus(), editor) << "the focus stays in the control";
    ASSERT_NE(SendMessageA(editor, EM_CANUNDO, 0, 0), 0);
    SendMessageA(editor, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(editor), "abcdef");
}

TEST_F(ControlWindowTest, ResizingTheControlLeavesTheEditorAtItsSize)
{
    ControlSite* site = Create();
    HWND editor = Editor(site);
    RECT before{};
    GetWindowRect(editor, &before);
    // 600 wide and 450 high. A client rectangle starts at 0,0, so its right edge is expected to be
    // 600, not 610.
    RECT larger = {10, 10, 610, 460};
    ASSERT_EQ(site->SetRect(larger), S_OK);
    RECT control{};
    GetClientRect(site->GetControlWindow(), &control);
    EXPECT_EQ(control.right, 600) << "the control window itself follows";
    RECT after{};
    GetWindowRect(editor, &after);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);

    // A re-creation takes the new client rectangle.
    ASSERT_EQ(site->Put(u"FrameStyle", OleVariant::I2(1)), S_OK);
    GetWindowRect(Editor(site), &after);
    EXPECT_EQ(after.right - after.left, 600);
    EXPECT_EQ(after.bottom - after.top, 450);
}

TEST_F(ControlWindowTest, AClickIntoTheEditorFiresFocusedAndTheControlsOwnFocusDoesNot)
{
    ControlSite* site = Create();
    HWND editor = Editor(site);
    ::SetFocus(site->GetControlWindow());
    // Drops what activation and the first focus change logged. The focus then goes to the host and
    // back, so the control window gets a fresh WM_SETFOCUS with an empty log.
    site->ClearEvents();
    ::SetFocus(host->GetWindow());
    ::SetFocus(site->GetControlWindow());
    EXPECT_TRUE(site->Events().empty()) << "the control window's WM_SETFOCUS fires nothing";

    ASSERT_TRUE(platform::InjectClick(editor, POINT{20, 20}));
    EXPECT_EQ(GetFocus(), editor);
    ASSERT_EQ(site->Events().size(), 1u);
    EXPECT_EQ(site->Events()[0].dispid, 1);
    EXPECT_EQ(site->Events()[0].name, u"Focused");
    EXPECT_TRUE(site->Events()[0].args.empty());

    // A second click while it has the focus is no focus change.
    ASSERT_TRUE(platform::InjectClick(editor, POINT{30, 20}));
    EXPECT_EQ(site->Events().size(), 1u);
    // The editor already has the focus, so this call changes nothing and the count stays at 1.
    // Once the host has taken the focus, the same call moves it back and the second event comes.
    ASSERT_EQ(site->Call(u"SetFocus", nullptr), S_OK);
    EXPECT_EQ(site->Events().size(), 1u);
    ::SetFocus(host->GetWindow());
    ASSERT_EQ(site->Call(u"SetFocus", nullptr), S_OK);
    EXPECT_EQ(GetFocus(), editor);
    EXPECT_EQ(site->Events().size(), 2u) << "SetFocus gives the editor the focus";
}

TEST_F(ControlWindowTest, PropertiesSetBeforeTheControlIsShownTakeEffectWhenItIs)
{
    // Without activation there is no window yet, so the puts below can only be stored. They
    // succeed all the same, and UIActivate builds the editor from them.
    ControlSite* site = Create(OleContainer::Activation::None);
    ASSERT_EQ(site->Put(u"FrameStyle", OleVariant::I2(3)), S_OK);
    ASSERT_EQ(site->Put(u"RtfMode", OleVariant::Bool(false)), S_OK);
    ASSERT_EQ(site->Put(u"FontSize", OleVariant::I4(16)), S_OK);
    ASSERT_EQ(site->Put(u"FontName", OleVariant::Text(u"Courier New")), S_OK);
    ASSERT_EQ(site->Call(u"SetString", nullptr, OleVariant::Text(u"lost")), S_OK);
    EXPECT_EQ(site->GetControlWindow(), nullptr);

    ASSERT_EQ(site->UIActivate(), S_OK);
    HWND editor = Editor(site);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Style(editor), 0x50610044u) << "a first creation with FrameStyle 3";
    CHARFORMAT2A cf = DefaultFormat(editor);
    EXPECT_STREQ(cf.szFaceName, "Courier New");
    EXPECT_EQ(cf.yHeight, 320);
    EXPECT_FALSE(Get(site, u"RtfMode").AsBool());
    EXPECT_EQ(Text(editor), "") << "text given to the window-less editor has no window to go to";
}

TEST_F(ControlWindowTest, InPlaceActivationBecomesUIActivationOnceTheEditorExists)
{
    // The test asks for in-place activation only; the step to UI activation comes from the
    // control.
    ControlSite* site = Create(OleContainer::Activation::InPlace);
    ASSERT_NE(Editor(site), nullptr);
    EXPECT_TRUE(site->IsUIActive());
}

TEST_F(ControlWindowTest, WithoutTheRichEditLibraryTheControlIsShownWithoutAnEditor)
{
    // Replaces the loader entry for the RichEdit library. With false the callback stops before the
    // window class is registered, so no editor can be made. It has to run before Create, which
    // shows the control and tries to make the editor.
    auto registerLibrary = [](bool loads)
    {
        platform::RegisterBuiltinModule(
            "MSFTEDIT.DLL", [loads] { return loads && richedit::RegisterRichEditClass(); }, {}, {});
    };
    registerLibrary(false);
    ControlSite* site = Create(OleContainer::Activation::InPlace);
    ASSERT_NE(site, nullptr);
    EXPECT_TRUE(IsWindow(site->GetControlWindow()));
    EXPECT_EQ(Editor(site), nullptr);
    EXPECT_FALSE(site->IsUIActive()) << "not UI-activated without an editor";

    // Members and notifications find no window to act on and do no harm.
    EXPECT_EQ(site->Put(u"FontSize", OleVariant::I4(12)), S_OK);
    EXPECT_EQ(site->Put(u"ReadOnly", OleVariant::Bool(true)), S_OK);
    EXPECT_EQ(site->Put(u"RtfMode", OleVariant::Bool(false)), S_OK);
    EXPECT_EQ(site->Put(u"ScrollEnabled", OleVariant::Bool(false)), S_OK);
    EXPECT_EQ(site->Call(u"SetString", nullptr, OleVariant::Text(u"text")), S_OK);
    OleVariant v;
    EXPECT_EQ(site->Call(u"GetString", &v), S_OK);
    EXPECT_EQ(v.AsText(), u"");
    EXPECT_EQ(site->Call(u"GetLineCount", &v), S_OK);
    EXPECT_EQ(v.iVal, 0);
    EXPECT_EQ(site->Call(u"SetFocus", nullptr), S_OK);
    EXPECT_EQ(Editor(site), nullptr);

    // Once the library loads again, the next re-creation brings the editor.
    registerLibrary(true);
    ASSERT_EQ(site->Put(u"FrameStyle", OleVariant::I2(1)), S_OK);
    HWND editor = Editor(site);
    ASSERT_NE(editor, nullptr);
    // The puts made without an editor were kept. 0x50810004 has the border of FrameStyle 1 and
    // neither WS_VSCROLL nor ES_AUTOVSCROLL, the form of a re-creation with scrolling off.
    EXPECT_EQ(Style(editor), 0x50810004u | ES_READONLY) << "scrolling off, re-created, read-only";
}

TEST_F(ControlWindowTest, LineCountsAboveTheSixteenBitRangeReadAsTheLargest)
{
    ControlSite* site = Create();
    std::u16string text;
    // Makes 33001 lines, counting the empty one after the last break. Cut to a signed 16-bit value
    // that would read as -32535, so the result is held at 32767.
    for (int i = 0; i < 33000; ++i)
        text += u"a\n";
    ASSERT_EQ(site->Call(u"SetString", nullptr, OleVariant::Text(text.c_str())), S_OK);
    OleVariant v;
    ASSERT_EQ(site->Call(u"GetLineCount", &v), S_OK);
    EXPECT_EQ(v.iVal, 32767);
}

TEST_F(ControlWindowTest, DeactivatingAndDestroyingTakeTheEditorWindow)
{
    ControlSite* site = Create();
    HWND editor = Editor(site);
    ASSERT_EQ(site->Deactivate(), S_OK);
    EXPECT_FALSE(IsWindow(editor));
    // Shown again: a new editor with the properties' set-up.
    ASSERT_EQ(site->Put(u"FontSize", OleVariant::I4(11)), S_OK);
    ASSERT_EQ(site->UIActivate(), S_OK);
    HWND again = Editor(site);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DefaultFormat(again).yHeight, 220);
    host->DestroyControl(site);
    EXPECT_FALSE(IsWindow(again));
}
} // namespace
