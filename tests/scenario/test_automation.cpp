// The control's automation surface as a script host uses it: every member by name and DISPID,
// bad calls, members not built yet, the safety declaration, the About box, the Properties verb,
// the text members and the control's log line.
#include "tests/scenario/QuillaretHost.h"

#include "platform/win/clock.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

#include <fstream>
#include <sstream>

namespace
{
class AutomationTest : public QuillaretHost
{
};

struct NamedMember
{
    const char16_t* name;
    DISPID dispid;
};

// The members from 1 to 28 are the control's own. The negative numbers are the standard DISPIDs
// that OLE reserves for Font, Refresh and AboutBox. Clients may store the number instead of the
// name, so an existing entry must not be renumbered.
const NamedMember kMembers[] = {
    {u"FontSize", 1},
    {u"ScrollEnabled", 2},
    {u"FrameStyle", 3},
    {u"FontColor", 4},
    {u"RtfMode", 5},
    {u"FontName", 6},
    {u"TextRtf", 7},
    {u"ReadOnly", 8},
    {u"OpenRtfFile", 9},
    {u"Print", 10},
    {u"Clear", 11},
    {u"SetString", 12},
    {u"Copy", 13},
    {u"Paste", 14},
    {u"Cut", 15},
    {u"SaveRtfFile", 16},
    {u"GetString", 17},
    {u"GetLineString", 18},
    {u"GetLineCount", 19},
    {u"SetFocus", 20},
    {u"Replace", 21},
    {u"ReplaceRtfCode", 22},
    {u"ModifyWithWord", 23},
    {u"GetFileName", 24},
    {u"SaveRtfFileAs", 25},
    {u"Reload", 26},
    {u"OpenProgressBar", 27},
    {u"CloseProgressBar", 28},
    {u"Font", -512},
    {u"Refresh", -550},
    {u"AboutBox", -552},
};

TEST_F(AutomationTest, EveryMemberHasItsDispid)
{
    // Looking up names needs no window, so the control is created but not activated.
    ControlSite* site = Create(OleContainer::Activation::None);
    for (const NamedMember& m : kMembers)
    {
        DISPID id = 0;
        EXPECT_EQ(site->GetIDOfName(m.name, &id), S_OK);
        EXPECT_EQ(id, m.dispid);
    }
    // Parameter names come back as indexes.
    struct
    {
        const char16_t* member;
        const char16_t* param;
        DISPID index;
    } params[] = {{u"OpenRtfFile", u"FileName", 0}, {u"Replace", u"target", 1},
                  {u"GetLineString", u"nLine", 0},  {u"OpenProgressBar", u"nMax", 0},
                  {u"SetString", u"string", 0},     {u"ReplaceRtfCode", u"source", 0}};
    for (const auto& p : params)
    {
        // GetIDsOfNames expects the member first and its parameters after it. The first result is
        // the DISPID and the others are positions counted from 0, so "target", the second
        // parameter of Replace, gives 1. The casts are needed because the interface takes
        // non-const strings.
        LPOLESTR names[2] = {const_cast<LPOLESTR>(p.member), const_cast<LPOLESTR>(p.param)};
        DISPID ids[2] = {};
        ASSERT_EQ(site->GetDispatch()->GetIDsOfNames(IID_NULL, names, 2, 0, ids), S_OK);
        EXPECT_EQ(ids[1], p.index);
    }
    DISPID id = 0;
    EXPECT_EQ(site->GetIDOfName(u"NoSuchMember", &id), DISP_E_UNKNOWNNAME);
}

// Each refused call is checked for its exact error code, since a script host turns that into the
// message its user sees. After a refused property change the old value is read back.
TEST_F(AutomationTest, BadCallsAreRefusedAndChangeNothing)
{
    ControlSite* site = Create();
    EXPECT_EQ(site->Put(u"FontSize", OleVariant::Text(u"huge")), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Get(site, u"FontSize").AsLong(), 9);
    // 70000 does not fit a 16-bit integer. The conversion must report an overflow and not store
    // the low 16 bits, which would be 4464.
    EXPECT_EQ(site->Put(u"FrameStyle", OleVariant::I4(70000)), DISP_E_OVERFLOW);
    EXPECT_EQ(Get(site, u"FrameStyle").AsLong(), 0);
    OleVariant result;
    // One argument too few here and one too many on the next line: both are reported as a wrong
    // count, before any argument is converted.
    EXPECT_EQ(site->Call(u"GetLineString", &result), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(site->Call(u"GetString", &result, OleVariant::I4(1)), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(site->Call(u"GetLineString", &result, OleVariant::Text(u"first")),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(site->Call(u"NoSuchMember", &result), DISP_E_UNKNOWNNAME);
    // C++ has no arrays of length zero, so a one-element array supplies the pointer and the span's
    // length of 0 says that there are no arguments.
    const OleVariant none[1] = {};
    // By number, a member that does not exist gives a different error from an unknown name,
    // because the name lookup is skipped.
    EXPECT_EQ(site->InvokeById(99, DISPATCH_METHOD, std::span<const OleVariant>(none, 0), &result),
              DISP_E_MEMBERNOTFOUND);
    // DISPID 0 stands for an object's default property. The control has none, so a script that
    // uses the object itself as a value gets an error.
    EXPECT_EQ(
        site->InvokeById(0, DISPATCH_PROPERTYGET, std::span<const OleVariant>(none, 0), &result),
        DISP_E_MEMBERNOTFOUND);
    EXPECT_NE(Editor(site), nullptr) << "the control carries on";
}

TEST_F(AutomationTest, TextMembersWorkOnTheEditor)
{
    ControlSite* site = Create();
    HWND editor = Editor(site);
    OleVariant v;
    // No file has been opened yet. The result is an empty string with success, not an error or an
    // empty variant.
    ASSERT_EQ(site->Call(u"GetFileName", &v), S_OK);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(v.AsText(), u"");

    ASSERT_EQ(site->Call(u"SetString", nullptr, OleVariant::Text(u"첫째\n둘째\n셋째")), S_OK);
    ASSERT_EQ(site->Call(u"GetString", &v), S_OK);
    EXPECT_EQ(v.AsText(), u"첫째\r\n둘째\r\n셋째")
        << "paragraphs end with CR LF in the window text";
    // The result is the number of line ends and not of lines: three paragraphs separated by two
    // ends give 2.
    ASSERT_EQ(site->Call(u"GetLineCount", &v), S_OK);
    EXPECT_EQ(v.vt, VT_I2);
    EXPECT_EQ(v.iVal, 2) << "two hard line ends";
    // Lines are counted from 1, so 2 is the second paragraph. Just its first two characters are
    // compared, which leaves open what follows them.
    ASSERT_EQ(site->Call(u"GetLineString", &v, OleVariant::I2(2)), S_OK);
    EXPECT_EQ(v.AsText().substr(0, 2), u"둘째");
    // Zero and negative numbers are no error: the call succeeds with an empty string, so a script
    // loop that starts at 0 does not stop.
    ASSERT_EQ(site->Call(u"GetLineString", &v, OleVariant::I2(0)), S_OK);
    EXPECT_EQ(v.AsText(), u"");
    ASSERT_EQ(site->Call(u"GetLineString", &v, OleVariant::I2(-7)), S_OK);
    EXPECT_EQ(v.AsText(), u"");

    // Copy and Paste go through the clipboard.
    SendMessageA(editor, EM_SETSEL, 0, 2);
    ASSERT_EQ(site->Call(u"Copy", nullptr), S_OK);
    SendMessageA(editor, EM_SETSEL, 10000, 10000); // past the end: the caret goes to the end
    ASSERT_EQ(site->Call(u"Paste", nullptr), S_OK);
    ASSERT_EQ(site->Call(u"GetString", &v), S_OK);
    EXPECT_EQ(v.AsText(), u"첫째\r\n둘째\r\n셋째첫째");
    // Selects the two characters of the first line but not its line end, which is why the text
    // begins with CR LF after the cut.
    SendMessageA(editor, EM_SETSEL, 0, 2);
    ASSERT_EQ(site->Call(u"Cut", nullptr), S_OK);
    ASSERT_EQ(site->Call(u"GetString", &v), S_OK);
    EXPECT_EQ(v.AsText(), u"\r\n둘째\r\n셋째첫째");
}

TEST_F(AutomationTest, ReplaceChangesEveryOccurrenceInTheSelectionOrTheWholeText)
{
    ControlSite* site = Create();
    HWND editor = Editor(site);
    struct
    {
        const char16_t* text;
        // Equal values mean no selection, and Replace then works on the whole text. Otherwise it
        // stays between the two positions: 2 to 7 in "a b a b a" covers just the middle a.
        LONG selStart, selEnd;
        const char16_t* source;
        const char16_t* target;
        const char16_t* result;
    } cases[] = {
        {u"a b a b a", 0, 0, u"a", u"X", u"X b X b X"},
        {u"a b a b a", 0, 0, u"A", u"X", u"a b a b a"}, // case-sensitive
        {u"a b a b a", 0, 0, u"zz", u"X", u"a b a b a"},
        {u"a b a b a", 2, 7, u"a", u"X", u"a b X b a"}, // the selection only
        {u"a b a b a", 1, 5, u"b", u"bbb", u"a bbb a b a"},
        {u"aa aa", 0, 0, u"a", u"aa", u"aaaa aaaa"}, // the target holds the source: it ends
        {u"aa aa", 0, 0, u"aa", u"", u" "},
        {u"한글 한글", 0, 0, u"글", u"국", u"한국 한국"},
        {u"abc", 0, 0, u"", u"X", u"abc"},
        // An occurrence that a replacement makes is replaced too.
        {u"aab", 0, 0, u"ab", u"b", u"b"},
        {u"aaaa", 0, 0, u"aa", u"a", u"a"},
        {u"한한글", 0, 0, u"한글", u"글", u"글"},
        {u"aabb", 0, 0, u"ab", u"ba", u"bbaa"},
        {u"ab aab ab", 3, 6, u"ab", u"b", u"ab b ab"}, // made inside the selection only
        // Targets that would make occurrences for ever: one replacement per occurrence there was,
        // and for a growing text one per character it had at the start.
        {u"a", 0, 0, u"a", u"aa", u"aa"},
        {u"ab", 0, 0, u"ab", u"xaby", u"xaby"},
        {u"aab", 0, 0, u"ab", u"bbaa", u"bbbbaabaaaa"},
    };
    // The search goes on into text that a replacement has made. "aabb" with ab to ba runs through
    // abab, baab and baba to bbaa. The limit stops endless growth: "aab" with ab to bbaa gives
    // abbaa, bbaabaa, bbabbaaaa and bbbbaabaaaa, four replacements for one original occurrence and
    // three original characters.
    for (const auto& c : cases)
    {
        // Sets the text afresh for each case, so that neither the result nor the selection of the
        // previous one is left over.
        ASSERT_EQ(site->Call(u"SetString", nullptr, OleVariant::Text(c.text)), S_OK);
        SendMessageA(editor, EM_SETSEL, c.selStart, c.selEnd);
        OleVariant result;
        ASSERT_EQ(
            site->Call(u"Replace", &result, OleVariant::Text(c.source), OleVariant::Text(c.target)),
            S_OK);
        EXPECT_EQ(result.vt, VT_BOOL);
        // The result is true whether or not something was replaced; it is the same for a source
        // that does not occur and for an empty one. A script cannot use it to learn if there was a
        // match.
        EXPECT_EQ(result.boolVal, VARIANT_TRUE);
        OleVariant text;
        ASSERT_EQ(site->Call(u"GetString", &text), S_OK);
        EXPECT_EQ(text.AsText(), c.result) << "\"" << platform::FromUtf16(c.text, CP_UTF8) << "\" "
                                           << platform::FromUtf16(c.source, CP_UTF8) << " -> "
                                           << platform::FromUtf16(c.target, CP_UTF8);
    }
}

TEST_F(AutomationTest, ObjectSafetyConfirmsBothOptionsAndNeverSwitchesThemOff)
{
    ControlSite* site = Create(OleContainer::Activation::None);
    IObjectSafety* safety = nullptr;
    ASSERT_EQ(
        site->GetControl()->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(&safety)),
        S_OK);
    // The two values are bit masks in which 1 and 2 are the defined options, so 3 means both.
    DWORD supported = 0, enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 3u);
    // Cleared so that the next call has to fill them in itself; the values of the first call would
    // satisfy the checks.
    supported = enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IClassFactory, &supported, &enabled),
              E_NOINTERFACE);
    EXPECT_EQ(supported, 3u) << "3 and 3 even for an interface the control lacks";
    EXPECT_EQ(enabled, 3u);
    // A null output pointer is rejected with an error code and not written through.
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, nullptr, &enabled), E_POINTER);

    struct
    {
        const IID* iid;
        DWORD mask;
        // The call succeeds if the mask names just the bits 1 and 2 and each bit in it is also set
        // here. Mask 3 with 1 fails because it would switch bit 2 off, and 4 is not supported.
        // Bits outside the mask are ignored, so mask 1 with 3 succeeds. An interface the control
        // lacks is reported first, even if the mask is wrong too.
        DWORD enabledOptions;
        HRESULT hr;
    } cases[] = {
        {&IID_IDispatch, 1, 1, S_OK},
        {&IID_IDispatch, 2, 2, S_OK},
        {&IID_IDispatch, 3, 3, S_OK},
        {&IID_IDispatch, 0, 0, S_OK},
        {&IID_IDispatch, 3, 1, E_FAIL},
        {&IID_IDispatch, 1, 0, E_FAIL},
        {&IID_IDispatch, 4, 4, E_FAIL},
        {&IID_IPersistStreamInit, 1, 3, S_OK},
        {&IID__DQuillaret, 3, 3, S_OK},
        {&IID_IClassFactory, 1, 1, E_NOINTERFACE},
        {&IID_IClassFactory, 4, 0, E_NOINTERFACE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(*c.iid, c.mask, c.enabledOptions), c.hr)
            << "mask " << c.mask << " enabled " << c.enabledOptions;

    // Its IUnknown is the control's.
    IUnknown* viaSafety = nullptr;
    // COM requires that asking for IUnknown gives the same pointer whichever interface is asked,
    // since clients compare those pointers to see if two interfaces belong to one object.
    ASSERT_EQ(safety->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&viaSafety)), S_OK);
    IUnknown* control = nullptr;
    site->GetControl()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&control));
    EXPECT_EQ(viaSafety, control);
    // Each successful QueryInterface added a reference, so the three pointers are released one by
    // one to let the control be destroyed with its container.
    viaSafety->Release();
    control->Release();
    safety->Release();
}

TEST_F(AutomationTest, AboutBoxShowsDialogOneModallyUntilOk)
{
    ControlSite* site = Create();
    // The answer has to be queued before the call, because AboutBox is modal and does not return
    // until the dialog has ended.
    platform::DefaultScriptedDesktop().QueueDialogAnswer(IDOK);
    ASSERT_EQ(site->Call(u"AboutBox", nullptr), S_OK);
    // A reference to the desktop's list of dialogs, so no copy is made; the size is checked before
    // the first entry is used.
    const auto& journal = platform::DefaultScriptedDesktop().Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].kind, "Dialog");
    EXPECT_EQ(journal[0].caption, "About Quillaret Control");
    EXPECT_EQ(journal[0].answer, IDOK);
    bool version = false, ok = false;
    // The two flags collect matches over the whole list, so the test does not depend on the order
    // of the controls in the dialog.
    for (const auto& c : journal[0].controls)
    {
        version |= c.text == "Quillaret Control, Version 1.0.2.71";
        ok |= c.text == "OK" && c.id == IDOK;
    }
    EXPECT_TRUE(version);
    EXPECT_TRUE(ok);

    // Closing the box (Esc) ends it too.
    ASSERT_EQ(site->Call(u"AboutBox", nullptr), S_OK);
    // No answer was queued for the second box, yet the call returned, and the journal has one more
    // entry.
    EXPECT_EQ(platform::DefaultScriptedDesktop().Journal().size(), 2u);
}

TEST_F(AutomationTest, ThePropertiesVerbShowsTheGeneralPage)
{
    ControlSite* site = Create();
    ASSERT_EQ(site->DoVerb(OLEIVERB_PROPERTIES), S_OK);
    const auto& journal = platform::DefaultScriptedDesktop().Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].kind, "Dialog");
    EXPECT_EQ(journal[0].caption, "Quillaret Control Properties");
    int tabs = 0;
    // Each match adds 1, so the sum also reveals a second tab with the same caption.
    for (const auto& c : journal[0].controls)
        tabs += c.text == "General";
    EXPECT_EQ(tabs, 1) << "one page, the empty General tab";

    // The page itself: its caption and no fields.
    IPropertyPage* page = nullptr;
    // Created by its class id without going through the control, as a host that builds its own
    // property dialog would do.
    ASSERT_EQ(CoCreateInstance(CLSID_QuillaretPropPage, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IPropertyPage, reinterpret_cast<void**>(&page)),
              S_OK);
    PROPPAGEINFO info{};
    // The caller states the size of the structure before the call, as is usual for OLE structures
    // of this kind.
    info.cb = sizeof info;
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(std::u16string(info.pszTitle), u"General");
    // The strings are allocated by the page and belong to the caller afterwards. CoTaskMemFree
    // accepts null, so absent help strings need no test.
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    // S_FALSE means no unsaved changes. It is a success code, so SUCCEEDED could not tell it from
    // S_OK.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);
    page->Release();
}

TEST_F(AutomationTest, TheControlReportsItsClassAndStatus)
{
    ControlSite* site = Create(OleContainer::Activation::None);
    DWORD status = 0;
    ASSERT_EQ(site->GetOleObject()->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
    // A set of OLEMISC flags that tells a container how to treat the control. It is compared as a
    // whole, so adding or dropping one flag fails the test.
    EXPECT_EQ(status, 0x20191u);
    IPersistStreamInit* persist = nullptr;
    ASSERT_EQ(site->GetControl()->QueryInterface(IID_IPersistStreamInit,
                                                 reinterpret_cast<void**>(&persist)),
              S_OK);
    CLSID clsid{};
    ASSERT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, CLSID_Quillaret));
    persist->Release();
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(site->GetControl()->QueryInterface(IID_ISpecifyPropertyPages,
                                                 reinterpret_cast<void**>(&pages)),
              S_OK);
    CAUUID uuids{};
    ASSERT_EQ(pages->GetPages(&uuids), S_OK);
    // Must hold before the first element is read. The array is allocated by the control and freed
    // by the caller.
    ASSERT_EQ(uuids.cElems, 1u);
    EXPECT_TRUE(IsEqualGUID(uuids.pElems[0], CLSID_QuillaretPropPage));
    CoTaskMemFree(uuids.pElems);
    pages->Release();
    UINT count = 0;
    ASSERT_EQ(site->GetDispatch()->GetTypeInfoCount(&count), S_OK);
    // 1 says that the object can supply type information, 0 that it cannot.
    EXPECT_EQ(count, 1u);
}

// Prepares a settings file before the base fixture starts the module, so these tests run with
// logging on while the plain AutomationTest cases do not write one.
class TracedAutomationTest : public AutomationTest
{
protected:
    void SetUp() override
    {
        // Logging switched on by the settings file before the module starts.
        ASSERT_TRUE(platform::test::SetLocalTime(platform::test::LocalTime(2013, 3, 4, 9)));
        // CreateDirectoryA makes just one level at a time, so each parent has to come before its
        // child. The results are not checked; a missing folder would show when the settings are
        // written.
        CreateDirectoryA("C:\\tovan", nullptr);
        CreateDirectoryA("C:\\tovan\\components", nullptr);
        CreateDirectoryA("C:\\tovan\\components\\ZOQ", nullptr);
        CreateDirectoryA("C:\\tovan\\components\\ZOQ\\Quillaret", nullptr);
        CreateDirectoryA("C:\\logs", nullptr);
        const char* ini = "C:\\tovan\\components\\ZOQ\\Quillaret\\Quillaret.ini";
        ASSERT_TRUE(WritePrivateProfileStringA("LOG", "LogPath", "C:\\logs", ini));
        ASSERT_TRUE(WritePrivateProfileStringA("LOG", "TRACE", "ON", ini));
        // Must come last: the module reads its settings when it starts, and a file written
        // afterwards would have no effect.
        AutomationTest::SetUp();
    }
    std::string LogText()
    {
        // The file name holds the date set in SetUp, 4 March 2013. MapPath turns the Windows path
        // into the real place under the test root. If the file is missing, the stream yields an
        // empty string.
        std::ifstream in(platform::MapPath("C:\\logs\\Quillaret_20130304.log"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(TracedAutomationTest, EachControlLogsItsConstruction)
{
    // Two controls, one never activated and one taken to the UI-active state.
    Create(OleContainer::Activation::None);
    Create(OleContainer::Activation::UI);
    // The log file is complete once the module has stopped.
    host.reset();
    // Follows the release of the host, so the controls are gone before the module that holds their
    // code is unloaded.
    UnloadModule();
    std::string log = LogText();
    size_t first = log.find(" | CQuillaretCtrl | info    | CQuillaretCtrl constructed");
    // Prints the whole log on failure, since the position alone would not tell what was written
    // instead.
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("CQuillaretCtrl constructed", first + 1), std::string::npos);
}
} // namespace
