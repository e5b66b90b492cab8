// The control framework seen from outside, the way a host meets it: a test control created
// through the registry, driven through IDispatch, read through its type information, heard
// through its connection point and saved and loaded through its persistence interfaces.
#include "tests/platform/mfc-control/ControlFixture.h"
#include "tests/platform/mfc-control/TestControl.h"
#include "tests/support/TestDispatch.h"

#include "platform/com/TypeLibrary.h"
#include "platform/container/MemoryPropertyBag.h"
#include "platform/mfc/OleRegistration.h"
#include "platform/user/Desktop.h"
#include "platform/win/codepage.h"

#include <cstring>

namespace
{
// Exercises the test control from the outside and compares what a host would observe. Most tests
// obtain an IDispatch from the fixture, query further interfaces from it, and release each one
// before they end, since the module's live count and unload answer depend on it. The registry keys
// below are spelled out as text and must match the GUIDs in the control's header. Calls go through
// the fixture's Get, Put and Invoke helpers, except where a test needs a parameter block the
// helpers would not build.
const std::string kClsidKey = "CLSID\\{6D1E0C11-7A42-4C55-9E4B-3F1A2B7C8D04}";
const std::string kPageKey = "CLSID\\{6D1E0C11-7A42-4C55-9E4B-3F1A2B7C8D05}";
const std::string kLibKey = "TypeLib\\{6D1E0C11-7A42-4C55-9E4B-3F1A2B7C8D01}";
const std::string kIfaceKey = "Interface\\{6D1E0C11-7A42-4C55-9E4B-3F1A2B7C8D02}";

// An event sink that records what it hears.
class Sink : public TestDispatch
{
public:
    // The sink answers for the event interface's IID, which is what Advise looks for before it
    // accepts a connection.
    Sink() : TestDispatch(IID_DTestCtrlEvents) {}
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT*,
                                     EXCEPINFO*, UINT*) override
    {
        // The DISPID is recorded for each event, but a value only when the event has exactly one
        // VT_I4 argument. The two lists can therefore differ in length.
        heard.push_back(id);
        if (p->cArgs == 1 && p->rgvarg[0].vt == VT_I4)
            values.push_back(p->rgvarg[0].lVal);
        return S_OK;
    }
    std::vector<DISPID> heard;
    std::vector<LONG> values;
};

class ControlTest : public ControlFixture
{
};
} // namespace

TEST_F(ControlTest, RegistrationWritesTheClassPageAndTypeLibraryEntriesAndRemovesThem)
{
    const std::string path = RegValue(kClsidKey + "\\InprocServer32");
    EXPECT_NE(path.find("quillaret_test_control"), std::string::npos) << path;
    const struct
    {
        std::string key;
        const char* name;
        std::string value;
    } entries[] = {
        {kClsidKey, nullptr, "Test Control"},
        {kClsidKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {kClsidKey + "\\ProgID", nullptr, "QuillaretTest.TestCtrl.1"},
        {kClsidKey + "\\ToolboxBitmap32", nullptr, path + ", 1"},
        {kClsidKey + "\\MiscStatus", nullptr, "0"},
        {kClsidKey + "\\MiscStatus\\1", nullptr, "131473"},
        {kClsidKey + "\\TypeLib", nullptr, "{6D1E0C11-7A42-4C55-9E4B-3F1A2B7C8D01}"},
        {kClsidKey + "\\Version", nullptr, "1.0"},
        {"QuillaretTest.TestCtrl.1", nullptr, "Test Control"},
        {"QuillaretTest.TestCtrl.1\\CLSID", nullptr, "{6D1E0C11-7A42-4C55-9E4B-3F1A2B7C8D04}"},
        {kPageKey, nullptr, "Test Property Page"},
        {kPageKey + "\\InprocServer32", nullptr, path},
        {kLibKey + "\\1.0", nullptr, "Test control module"},
        {kLibKey + "\\1.0\\409\\win32", nullptr, path},
        {kLibKey + "\\1.0\\FLAGS", nullptr, "2"},
        {kIfaceKey, nullptr, "_DTestCtrl"},
        {kIfaceKey + "\\ProxyStubClsid32", nullptr, "{00020420-0000-0000-C000-000000000046}"},
        {kIfaceKey + "\\TypeLib", nullptr, "{6D1E0C11-7A42-4C55-9E4B-3F1A2B7C8D01}"},
        {kIfaceKey + "\\TypeLib", "Version", "1.0"},
    };
    for (const auto& e : entries)
        EXPECT_EQ(RegValue(e.key, e.name), e.value) << e.key;
    EXPECT_TRUE(RegKeyExists(kClsidKey + "\\Control"));
    EXPECT_FALSE(RegKeyExists(kClsidKey + "\\Insertable"));

    ASSERT_EQ(unregisterServer(), S_OK);
    for (const std::string& key : {kClsidKey, kPageKey, std::string("QuillaretTest.TestCtrl.1"),
                                   kLibKey, kIfaceKey})
        EXPECT_FALSE(RegKeyExists(key)) << key;
}

TEST_F(ControlTest, FailingTypeLibraryRegistrationRegistersNoClass)
{
    // Starts from an empty registry, so a class key found after the failed registration could only
    // have come from that attempt.
    ASSERT_EQ(unregisterServer(), S_OK);
    platform::test::FailTypeLibRegistration(true);
    EXPECT_EQ(registerServer(), SELFREG_E_TYPELIB);
    EXPECT_FALSE(RegKeyExists(kClsidKey));
    EXPECT_FALSE(RegKeyExists("QuillaretTest.TestCtrl.1"));
    // The forced failure stays in force until it is switched off, so this must come before the
    // second registration and before other tests run.
    platform::test::FailTypeLibRegistration(false);
    EXPECT_EQ(registerServer(), S_OK);
    EXPECT_TRUE(RegKeyExists(kClsidKey));
}

TEST_F(ControlTest, ClassFactoryComesThroughTheRegistryAndCountsObjectsAndLocks)
{
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_TestCtrl, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    // Holding a factory does not by itself keep the module loaded; only live objects and
    // LockServer do, as the checks below show.
    EXPECT_EQ(canUnload(), S_OK);

    // Only a non-null outer unknown is needed to provoke the refusal, and the factory is one at
    // hand.
    IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
    void* p = nullptr;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    // Here the control is created first and then asked for an interface it lacks, so the factory
    // has to destroy it again before returning.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IStream, &p), E_NOINTERFACE);
    EXPECT_EQ(alive(), 0) << "a refused interface must not leave the object behind";

    IOleObject* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOleObject, reinterpret_cast<void**>(&object)),
              S_OK);
    EXPECT_EQ(alive(), 1);
    EXPECT_EQ(canUnload(), S_FALSE);
    object->Release();
    EXPECT_EQ(alive(), 0);
    EXPECT_EQ(canUnload(), S_OK);

    // A lock holds the module without any object alive, and the matching unlock lets it go.
    factory->LockServer(TRUE);
    EXPECT_EQ(canUnload(), S_FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(canUnload(), S_OK);
    factory->Release();

    // Calls the export directly with an interface ID in place of a class ID, so no factory in the
    // module can match.
    auto getClassObject = Proc<HRESULT (*)(REFCLSID, REFIID, void**)>("DllGetClassObject");
    ASSERT_TRUE(getClassObject);
    EXPECT_EQ(getClassObject(IID_DTestCtrl, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(ControlTest, MembersByNameAndByDispid)
{
    IDispatch* d = NewControl();
    ASSERT_TRUE(d);
    // The odd spellings are deliberate: "CAPTION" and "add" must find Caption and Add, because
    // dispatch names are matched without regard to case. Font comes from the stock row and keeps
    // its standard DISPID.
    const struct
    {
        const char16_t* name;
        DISPID id;
    } names[] = {{u"Size", DISPID_TEST_SIZE}, {u"CAPTION", DISPID_TEST_CAPTION},
                 {u"add", DISPID_TEST_ADD},   {u"Font", DISPID_FONT},
                 {u"Ping", DISPID_TEST_PING}};
    for (const auto& n : names)
    {
        LPOLESTR name = const_cast<LPOLESTR>(n.name);
        DISPID id = 0;
        EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        EXPECT_EQ(id, n.id);
    }
    // The name after the member are parameters, and their ids are positions in the declaration,
    // not in the request. Asking for B before a gives 1 and then 0.
    LPOLESTR withParams[3] = {const_cast<LPOLESTR>(u"Add"), const_cast<LPOLESTR>(u"B"),
                              const_cast<LPOLESTR>(u"a")};
    DISPID ids[3] = {};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, withParams, 3, 0, ids), S_OK);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 0);

    EXPECT_EQ(Get(d, DISPID_TEST_SIZE).lVal, 5);
    EXPECT_EQ(Put(d, DISPID_TEST_SIZE, OleVariant::I4(8)), S_OK);
    EXPECT_EQ(Get(d, DISPID_TEST_SIZE).lVal, 8);
    EXPECT_EQ(Get(d, DISPID_TEST_CAPTION).AsText(), u"기본");
    EXPECT_EQ(Put(d, DISPID_TEST_CAPTION, OleVariant::Text(u"문서")), S_OK);
    EXPECT_EQ(Get(d, DISPID_TEST_CAPTION).AsText(), u"문서");
    OleVariant sum;
    // The helper takes arguments in declared order, so 40 goes to a and 2 to b. The variant types
    // already match the declaration here; conversion has its own test.
    EXPECT_EQ(Invoke(d, DISPID_TEST_ADD, DISPATCH_METHOD, {OleVariant::I4(40), OleVariant::I2(2)},
                     &sum),
              S_OK);
    EXPECT_EQ(sum.vt, VT_I4);
    EXPECT_EQ(sum.lVal, 42);
    OleVariant enabled = Get(d, DISPID_TEST_ENABLED);
    EXPECT_EQ(enabled.vt, VT_BOOL);
    // VARIANT_TRUE is -1 while the field holds TRUE, which is 1, so this also checks that the map
    // converts between the two forms.
    EXPECT_EQ(enabled.boolVal, VARIANT_TRUE);
    d->Release();
}

TEST_F(ControlTest, ArgumentsAreCoercedToTheDeclaredTypes)
{
    IDispatch* d = NewControl();
    // Values are converted to the type in the member's row before they are stored: the text "12"
    // becomes the number 12, and below the number 7 becomes the text "7".
    EXPECT_EQ(Put(d, DISPID_TEST_SIZE, OleVariant::Text(u"12")), S_OK);
    OleVariant size = Get(d, DISPID_TEST_SIZE);
    EXPECT_EQ(size.vt, VT_I4);
    EXPECT_EQ(size.lVal, 12);
    EXPECT_EQ(Put(d, DISPID_TEST_CAPTION, OleVariant::I4(7)), S_OK);
    EXPECT_EQ(Get(d, DISPID_TEST_CAPTION).AsText(), u"7");
    OleVariant sum;
    // Both arguments need conversion: the text "3" to a LONG and the double 4 to a short, giving
    // 7.
    EXPECT_EQ(Invoke(d, DISPID_TEST_ADD, DISPATCH_METHOD, {OleVariant::Text(u"3"), OleVariant::R8(4)},
                     &sum),
              S_OK);
    EXPECT_EQ(sum.lVal, 7);
    // A by-reference argument is read through its reference.
    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_I4;
    inner.lVal = 30;
    OleVariant byRef;
    // A variant that points to another variant is how scripts pass variables by reference. Here 30
    // is fetched through the pointer and added to 1.
    byRef.vt = VT_BYREF | VT_VARIANT;
    byRef.pvarVal = &inner;
    EXPECT_EQ(Invoke(d, DISPID_TEST_ADD, DISPATCH_METHOD, {byRef, OleVariant::I2(1)}, &sum), S_OK);
    byRef.vt = VT_EMPTY; // it does not own `inner`
    EXPECT_EQ(sum.lVal, 31);
    d->Release();
}

// A string of the declared type reaches the member as the caller's own BSTR (DISPPARAMS are
// the caller's for the whole call), by value or by reference; the caller's string is whole
// afterwards and is not freed. A string made by coercion is the dispatcher's, and freed by it.
TEST_F(ControlTest, StringArgumentsAreLentNotCopied)
{
    IDispatch* d = NewControl();
    auto measuredText = Proc<BSTR (*)()>("TestControlMeasuredText");
    ASSERT_NE(measuredText, nullptr);
    // Straight through IDispatch::Invoke: the fixture's helper passes copies.
    OleVariant byValue = OleVariant::Text(u"문서의 본문");
    DISPPARAMS params = {&byValue, nullptr, 1, 0};
    OleVariant length;
    ASSERT_EQ(d->Invoke(DISPID_TEST_MEASURE, IID_NULL, 0, DISPATCH_METHOD, &params, &length,
                        nullptr, nullptr),
              S_OK);
    EXPECT_EQ(length.lVal, 6);
    EXPECT_EQ(measuredText(), byValue.bstrVal);
    EXPECT_EQ(byValue.AsText(), u"문서의 본문");

    BSTR held = SysAllocString(u"by reference");
    OleVariant byRef;
    byRef.vt = VT_BYREF | VT_BSTR;
    byRef.pbstrVal = &held;
    ASSERT_EQ(Invoke(d, DISPID_TEST_MEASURE, DISPATCH_METHOD, {byRef}, &length), S_OK);
    byRef.vt = VT_EMPTY; // it does not own `held`
    EXPECT_EQ(length.lVal, 12);
    EXPECT_EQ(measuredText(), held);
    EXPECT_EQ(std::u16string(held, SysStringLen(held)), u"by reference");
    SysFreeString(held);

    ASSERT_EQ(Invoke(d, DISPID_TEST_MEASURE, DISPATCH_METHOD, {OleVariant::I4(12345)}, &length),
              S_OK);
    EXPECT_EQ(length.lVal, 5) << "a number is made a string for the member";
    d->Release();
}

TEST_F(ControlTest, StandardErrorsOfInvoke)
{
    IDispatch* d = NewControl();
    // argErr is an index into rgvarg, which holds the last argument first. In a two-argument call
    // the bad text in a is therefore reported as 1, and the 70000 that does not fit the short b as
    // 0.
    const struct
    {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<OleVariant> args;
        HRESULT expected;
        UINT argErr;
    } cases[] = {
        {"unknown DISPID", 77, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 0},
        {"too few arguments", DISPID_TEST_ADD, DISPATCH_METHOD, {OleVariant::I4(1)},
         DISP_E_BADPARAMCOUNT, 0},
        {"too many arguments", DISPID_TEST_PING, DISPATCH_METHOD, {OleVariant::I4(1)},
         DISP_E_BADPARAMCOUNT, 0},
        {"text that is no number", DISPID_TEST_ADD, DISPATCH_METHOD,
         {OleVariant::Text(u"abc"), OleVariant::I2(1)}, DISP_E_TYPEMISMATCH, 1},
        {"value too big for a short", DISPID_TEST_ADD, DISPATCH_METHOD,
         {OleVariant::I4(1), OleVariant::I4(70000)}, DISP_E_OVERFLOW, 0},
        {"missing argument", DISPID_TEST_ADD, DISPATCH_METHOD,
         {OleVariant::I4(1), OleVariant::Missing()}, DISP_E_PARAMNOTOPTIONAL, 0},
        {"put of a read-only property", DISPID_TEST_COUNT, DISPATCH_PROPERTYPUT,
         {OleVariant::I4(1)}, DISP_E_MEMBERNOTFOUND, 0},
        {"put of a method", DISPID_TEST_PING, DISPATCH_PROPERTYPUT, {OleVariant::I4(1)},
         DISP_E_MEMBERNOTFOUND, 0},
        {"get with an argument", DISPID_TEST_SIZE, DISPATCH_PROPERTYGET, {OleVariant::I4(1)},
         DISP_E_BADPARAMCOUNT, 0},
    };
    for (const auto& c : cases)
    {
        // Starts at a value that no case expects, so an index that was never written shows up as a
        // mismatch.
        UINT argErr = 99;
        EXPECT_EQ(Invoke(d, c.id, c.flags, c.args, nullptr, nullptr, &argErr), c.expected)
            << c.what;
        // The index is compared only for failures that belong to one particular argument. A wrong
        // count or an unknown member has no such argument.
        if (c.expected == DISP_E_TYPEMISMATCH || c.expected == DISP_E_OVERFLOW ||
            c.expected == DISP_E_PARAMNOTOPTIONAL)
        {
            EXPECT_EQ(argErr, c.argErr) << c.what;
        }
    }
    // Malformed parameter blocks are refused, not followed.
    OleVariant value = OleVariant::I4(1);
    // The three blocks contradict themselves in different ways: two arguments with no array, one
    // named argument with no name array, and two names for a single argument. Each has to be
    // refused before the arrays are read.
    DISPPARAMS noArgs = {nullptr, nullptr, 2, 0};
    DISPPARAMS noNames = {&value, nullptr, 1, 1};
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS moreNamesThanArgs = {&value, &named, 1, 2};
    for (DISPPARAMS* bad : {&noArgs, &noNames, &moreNamesThanArgs})
        EXPECT_EQ(d->Invoke(DISPID_TEST_SIZE, IID_NULL, 0, DISPATCH_PROPERTYPUT, bad, nullptr,
                            nullptr, nullptr),
                  E_INVALIDARG);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // Invoke's interface parameter is reserved and must be IID_NULL, so any other IID is an error
    // even though Ping itself could run.
    EXPECT_EQ(d->Invoke(DISPID_TEST_PING, IID_IDispatch, 0, DISPATCH_METHOD, &none, nullptr,
                        nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);

    LPOLESTR name = const_cast<LPOLESTR>(u"NoSuchMember");
    DISPID id = 0;
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // A name that fails does not spoil the rest: Add still gets its DISPID, while the parameter it
    // does not have gets DISPID_UNKNOWN.
    LPOLESTR badParam[2] = {const_cast<LPOLESTR>(u"Add"), const_cast<LPOLESTR>(u"c")};
    DISPID ids[2] = {};
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, badParam, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_TEST_ADD);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    // The size is still the constructor's 5, so none of the refused puts reached the field.
    EXPECT_EQ(Get(d, DISPID_TEST_SIZE).lVal, 5) << "failed calls changed nothing";
    d->Release();
}

TEST_F(ControlTest, ErrorsEscapingAMemberBecomeDispatchExceptions)
{
    IDispatch* d = NewControl();
    // An EXCEPINFO carries its error in either wCode or scode, with the other left at 0. Kind 1
    // fills wCode with 1234, kind 2 passes its HRESULT on in scode, and kind 3, a C++ exception,
    // becomes E_FAIL with its what() text.
    const struct
    {
        LONG how;
        WORD wCode;
        SCODE scode;
        const char16_t* description;
    } cases[] = {
        {1, 1234, 0, u"The test member failed"},
        {2, 0, E_ACCESSDENIED, nullptr},
        {3, 0, E_FAIL, u"std failure"},
    };
    for (const auto& c : cases)
    {
        EXCEPINFO info{};
        EXPECT_EQ(Invoke(d, DISPID_TEST_FAIL, DISPATCH_METHOD, {OleVariant::I4(c.how)}, nullptr,
                         &info),
                  DISP_E_EXCEPTION)
            << c.how;
        EXPECT_EQ(info.wCode, c.wCode) << c.how;
        EXPECT_EQ(info.scode, c.scode) << c.how;
        ASSERT_TRUE(info.bstrDescription) << c.how;
        if (c.description)
        {
            EXPECT_EQ(std::u16string(info.bstrDescription), c.description);
        }
        else
        {
            // The wording for E_ACCESSDENIED comes from the system and may vary, so only its
            // presence is checked.
            EXPECT_GT(SysStringLen(info.bstrDescription), 0u) << "the system's text";
        }
        // The source is the name of the member that failed, not that of the control.
        EXPECT_EQ(std::u16string(info.bstrSource ? info.bstrSource : u""), u"Fail");
        // The caller owns the strings in an EXCEPINFO. SysFreeString accepts null, so strings that
        // were not filled need no test.
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrHelpFile);
    }
    // An argument outside 1 to 3 raises nothing, which shows that the errors above came from the
    // member and not from the call.
    EXPECT_EQ(Invoke(d, DISPID_TEST_FAIL, DISPATCH_METHOD, {OleVariant::I4(0)}), S_OK);
    d->Release();
}

TEST_F(ControlTest, NotifyPropertyRunsItsNotificationAfterEachWrite)
{
    IDispatch* d = NewControl();
    IPersistStreamInit* persist = Query<IPersistStreamInit>(d, IID_IPersistStreamInit);
    // InitNew gives a clean starting point. IsDirty answers S_OK for modified and S_FALSE for
    // unmodified, so a plain success test would misread it.
    persist->InitNew();
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(Put(d, DISPID_TEST_SIZE, OleVariant::I4(1)), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK) << "the notification marked it modified";
    persist->Release();
    d->Release();
}

TEST_F(ControlTest, TypeInformationReadsBackTheTable)
{
    IDispatch* d = NewControl();
    UINT count = 0;
    d->GetTypeInfoCount(&count);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(d->GetTypeInfo(0, 0, &info), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID_DTestCtrl));
    EXPECT_EQ(attr->cFuncs, 4); // Add, Fail, Ping, Measure
    EXPECT_EQ(attr->cVars, 10); // Size, Caption, Color, Enabled, Count, Tabs, UserMode, ...
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FHIDDEN);
    info->ReleaseTypeAttr(attr);

    // Add: its DISPID, parameter names and types, and its result.
    bool sawAdd = false;
    for (UINT i = 0; i < 4; ++i)
    {
        FUNCDESC* f = nullptr;
        ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
        if (f->memid == DISPID_TEST_ADD)
        {
            sawAdd = true;
            EXPECT_EQ(f->invkind, INVOKE_FUNC);
            EXPECT_EQ(f->funckind, FUNC_DISPATCH);
            ASSERT_EQ(f->cParams, 2);
            EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_I4);
            EXPECT_EQ(f->lprgelemdescParam[1].tdesc.vt, VT_I2);
            EXPECT_EQ(f->elemdescFunc.tdesc.vt, VT_I4);
        }
        info->ReleaseFuncDesc(f);
    }
    EXPECT_TRUE(sawAdd);
    BSTR names[4] = {};
    UINT got = 0;
    ASSERT_EQ(info->GetNames(DISPID_TEST_ADD, names, 4, &got), S_OK);
    ASSERT_EQ(got, 3u);
    EXPECT_EQ(std::u16string(names[0]), u"Add");
    EXPECT_EQ(std::u16string(names[1]), u"a");
    EXPECT_EQ(std::u16string(names[2]), u"b");
    for (UINT i = 0; i < got; ++i)
        SysFreeString(names[i]);

    // FontColor-like properties name the standard alias; Font points to IFontDisp.
    for (UINT i = 0; i < 10; ++i)
    {
        VARDESC* v = nullptr;
        ASSERT_EQ(info->GetVarDesc(i, &v), S_OK);
        EXPECT_EQ(v->varkind, VAR_DISPATCH);
        if (v->memid == DISPID_TEST_COLOR || v->memid == DISPID_FONT)
        {
            const TYPEDESC& t = v->memid == DISPID_FONT ? *v->elemdescVar.tdesc.lptdesc
                                                        : v->elemdescVar.tdesc;
            EXPECT_EQ(t.vt, VT_USERDEFINED);
            ITypeInfo* ref = nullptr;
            ASSERT_EQ(info->GetRefTypeInfo(t.hreftype, &ref), S_OK);
            BSTR refName = nullptr;
            ref->GetDocumentation(MEMBERID_NIL, &refName, nullptr, nullptr, nullptr);
            EXPECT_EQ(std::u16string(refName), v->memid == DISPID_FONT ? u"IFontDisp" : u"OLE_COLOR");
            SysFreeString(refName);
            ref->Release();
        }
        if (v->memid == DISPID_TEST_COUNT)
        {
            EXPECT_TRUE(v->wVarFlags & 0x1) << "read-only";
        }
        info->ReleaseVarDesc(v);
    }

    LPOLESTR name = const_cast<LPOLESTR>(u"ping");
    MEMBERID memid = 0;
    EXPECT_EQ(info->GetIDsOfNames(&name, 1, &memid), S_OK);
    EXPECT_EQ(memid, DISPID_TEST_PING);

    // Invoking through the type information reaches the object.
    OleVariant result;
    OleVariant args[2] = {OleVariant::I2(5), OleVariant::I4(6)}; // last argument first
    DISPPARAMS params = {args, nullptr, 2, 0};
    EXPECT_EQ(info->Invoke(d, DISPID_TEST_ADD, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.lVal, 11);

    ITypeLib* lib = nullptr;
    UINT index = 99;
    ASSERT_EQ(info->GetContainingTypeLib(&lib, &index), S_OK);
    EXPECT_EQ(index, 0u);
    TLIBATTR* libAttr = nullptr;
    lib->GetLibAttr(&libAttr);
    EXPECT_TRUE(IsEqualGUID(libAttr->guid, LIBID_TestCtrlLib));
    EXPECT_EQ(libAttr->wMajorVerNum, 1);
    EXPECT_EQ(libAttr->wMinorVerNum, 0);
    EXPECT_EQ(libAttr->lcid, 0x409u);
    lib->ReleaseTLibAttr(libAttr);
    EXPECT_EQ(lib->GetTypeInfoCount(), 3u);
    BSTR libName = nullptr, libHelp = nullptr, helpFile = nullptr;
    lib->GetDocumentation(-1, &libName, &libHelp, nullptr, &helpFile);
    EXPECT_EQ(std::u16string(libName), u"TestCtrlLib");
    EXPECT_EQ(std::u16string(libHelp), u"Test control module");
    EXPECT_EQ(std::u16string(helpFile), u"TestCtrl.hlp");
    SysFreeString(libName);
    SysFreeString(libHelp);
    SysFreeString(helpFile);
    lib->Release();
    info->Release();
    d->Release();
}

TEST_F(ControlTest, ClassInfoNamesTheDefaultInterfaceAndTheEventSource)
{
    IDispatch* d = NewControl();
    IProvideClassInfo2* provide = Query<IProvideClassInfo2>(d, IID_IProvideClassInfo2);
    GUID source{};
    // A host uses this shortcut to learn which interface to sink without walking the class's type
    // information.
    EXPECT_EQ(provide->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_TRUE(IsEqualGUID(source, IID_DTestCtrlEvents));
    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(provide->GetClassInfo(&coclass), S_OK);
    TYPEATTR* attr = nullptr;
    coclass->GetTypeAttr(&attr);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_TRUE(IsEqualGUID(attr->guid, CLSID_TestCtrl));
    ASSERT_EQ(attr->cImplTypes, 2);
    coclass->ReleaseTypeAttr(attr);
    // Both interfaces are defaults, one for calls into the control and one for events out of it;
    // the source flag tells them apart. A null firstMember skips the member check for the incoming
    // interface.
    const struct
    {
        INT flags;
        const GUID* iid;
        const char16_t* firstMember;
    } impl[] = {{IMPLTYPEFLAG_FDEFAULT, &IID_DTestCtrl, nullptr},
                {IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE, &IID_DTestCtrlEvents, u"Pinged"}};
    for (UINT i = 0; i < 2; ++i)
    {
        INT flags = 0;
        HREFTYPE href = 0;
        ITypeInfo* ref = nullptr;
        coclass->GetImplTypeFlags(i, &flags);
        EXPECT_EQ(flags, impl[i].flags);
        // An implemented interface is reached in two steps: its index gives a reference handle,
        // and the handle gives the type information.
        coclass->GetRefTypeOfImplType(i, &href);
        ASSERT_EQ(coclass->GetRefTypeInfo(href, &ref), S_OK);
        TYPEATTR* ra = nullptr;
        ref->GetTypeAttr(&ra);
        EXPECT_TRUE(IsEqualGUID(ra->guid, *impl[i].iid));
        if (impl[i].firstMember)
        {
            ASSERT_EQ(ra->cFuncs, 1);
            BSTR n[2] = {};
            UINT got = 0;
            // The event's names follow the same rule as a method's: "Pinged" first, then its
            // parameter "count".
            ref->GetNames(DISPID_EVENT_PINGED, n, 2, &got);
            ASSERT_EQ(got, 2u);
            EXPECT_EQ(std::u16string(n[0]), impl[i].firstMember);
            EXPECT_EQ(std::u16string(n[1]), u"count");
            SysFreeString(n[0]);
            SysFreeString(n[1]);
        }
        ref->ReleaseTypeAttr(ra);
        ref->Release();
    }
    coclass->Release();
    provide->Release();
    d->Release();
}

TEST_F(ControlTest, RegisteredLibraryIsFoundAndAnUnregisteredOneIsNot)
{
    ITypeLib* lib = nullptr;
    // The library is registered as language-neutral, under subkey 0, and a request for locale
    // 0x412 still finds it.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestCtrlLib, 1, 0, 0x412, &lib), S_OK);
    ASSERT_TRUE(lib);
    lib->Release();
    // A different major version is a different library, so asking for 2.0 does not fall back to
    // 1.0.
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestCtrlLib, 2, 0, 0, &lib), TYPE_E_LIBNOTREGISTERED);
    EXPECT_EQ(LoadTypeLib(u"C:\\no\\such.ocx", &lib), TYPE_E_CANTLOADLIBRARY);
    // Without a version, unregistration finds the registered one.
    EXPECT_TRUE(AfxOleUnregisterTypeLib(LIBID_TestCtrlLib));
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestCtrlLib, 1, 0, 0, &lib), TYPE_E_LIBNOTREGISTERED);
    EXPECT_FALSE(RegKeyExists(kLibKey));
    EXPECT_FALSE(RegKeyExists(kIfaceKey));
    // The second call returns FALSE since the version search finds no registered entry any more.
    EXPECT_FALSE(AfxOleUnregisterTypeLib(LIBID_TestCtrlLib)) << "nothing left to remove";
}

TEST_F(ControlTest, EventsReachEverySinkAdvisedOnTheConnectionPoint)
{
    IDispatch* d = NewControl();
    IConnectionPointContainer* points =
        Query<IConnectionPointContainer>(d, IID_IConnectionPointContainer);
    IEnumConnectionPoints* all = nullptr;
    ASSERT_EQ(points->EnumConnectionPoints(&all), S_OK);
    IConnectionPoint* listed[2] = {};
    ULONG count = 0;
    // Two are asked for and one exists, so Next returns S_FALSE while still delivering that one.
    EXPECT_EQ(all->Next(2, listed, &count), S_FALSE);
    ASSERT_EQ(count, 1u);
    IID listedIid{};
    listed[0]->GetConnectionInterface(&listedIid);
    EXPECT_TRUE(IsEqualIID(listedIid, IID_DTestCtrlEvents));
    listed[0]->Release();
    all->Release();

    IConnectionPoint* point = nullptr;
    // The control's own dispatch interface is incoming, so it has no connection point although the
    // object supports it.
    EXPECT_EQ(points->FindConnectionPoint(IID_DTestCtrl, &point), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(points->FindConnectionPoint(IID_DTestCtrlEvents, &point), S_OK);
    IID iid{};
    point->GetConnectionInterface(&iid);
    EXPECT_TRUE(IsEqualIID(iid, IID_DTestCtrlEvents));

    // A stream is a valid COM object that does not implement the event interface, which makes it a
    // convenient sink to refuse. The cookie starts at 7 to show that a refusal resets it to 0.
    IStream* notASink = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &notASink);
    DWORD refused = 7;
    EXPECT_EQ(point->Advise(notASink, &refused), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(refused, 0u);
    notASink->Release();

    // The sinks live on the stack, so both must be unadvised before the test ends; otherwise the
    // point would hold pointers to dead objects.
    Sink first, second;
    DWORD c1 = 0, c2 = 0;
    ASSERT_EQ(point->Advise(&first, &c1), S_OK);
    ASSERT_EQ(point->Advise(&second, &c2), S_OK);
    EXPECT_NE(c1, c2);
    IEnumConnections* connections = nullptr;
    ASSERT_EQ(point->EnumConnections(&connections), S_OK);
    CONNECTDATA data[3] = {};
    ULONG fetched = 0;
    EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    // Next hands out each sink with a reference of its own. Without these releases the reference
    // counts at the end would not return to 1.
    for (ULONG i = 0; i < fetched; ++i)
        data[i].pUnk->Release();
    // Skip is S_OK when it skips as many as asked, S_FALSE when it runs out first.
    EXPECT_EQ(connections->Reset(), S_OK);
    EXPECT_EQ(connections->Skip(2), S_OK) << "both connections skipped";
    EXPECT_EQ(connections->Skip(1), S_FALSE);
    EXPECT_EQ(connections->Reset(), S_OK);
    EXPECT_EQ(connections->Skip(3), S_FALSE);
    connections->Release();

    EXPECT_EQ(Invoke(d, DISPID_TEST_PING, DISPATCH_METHOD, {}), S_OK);
    EXPECT_EQ(first.heard, std::vector<DISPID>{DISPID_EVENT_PINGED});
    EXPECT_EQ(first.values, std::vector<LONG>{1});
    EXPECT_EQ(second.values, std::vector<LONG>{1});

    IOleControl* control = Query<IOleControl>(d, IID_IOleControl);
    // The ping inside the freeze still raises the control's count to 2, but its event is not
    // queued for later.
    control->FreezeEvents(TRUE);
    Invoke(d, DISPID_TEST_PING, DISPATCH_METHOD, {});
    control->FreezeEvents(FALSE);
    EXPECT_EQ(first.values.size(), 1u) << "frozen events are dropped";
    control->Release();

    EXPECT_EQ(point->Unadvise(c1), S_OK);
    // A cookie is good for one Unadvise; using it again is an error.
    EXPECT_EQ(point->Unadvise(c1), CONNECT_E_NOCONNECTION);
    Invoke(d, DISPID_TEST_PING, DISPATCH_METHOD, {});
    EXPECT_EQ(first.values.size(), 1u);
    // The second sink saw pings 1 and 3. The gap is the frozen ping, and the first sink has missed
    // the third because it was already disconnected.
    EXPECT_EQ(second.values, (std::vector<LONG>{1, 3}));
    EXPECT_EQ(point->Unadvise(c2), S_OK);
    // A count of 1 is the sink's own starting reference, so the connection point has given back
    // all of its own.
    EXPECT_EQ(first.refs, 1u);
    EXPECT_EQ(second.refs, 1u);
    point->Release();
    points->Release();
    d->Release();
}

TEST_F(ControlTest, PropertiesRoundTripThroughABagAndAStream)
{
    IDispatch* d = NewControl();
    IPersistPropertyBag* bagPersist = Query<IPersistPropertyBag>(d, IID_IPersistPropertyBag);
    // Puts the control in its initial state before the changes, as a host does for a new object
    // that has nothing to load.
    bagPersist->InitNew();
    Put(d, DISPID_TEST_SIZE, OleVariant::I4(21));
    Put(d, DISPID_TEST_CAPTION, OleVariant::Text(u"한글 제목"));
    Put(d, DISPID_TEST_COLOR, OleVariant::I4(0x00123456));
    Put(d, DISPID_TEST_ENABLED, OleVariant::Bool(false));
    MemoryPropertyBag bag;
    ASSERT_EQ(bagPersist->Save(&bag, TRUE, TRUE), S_OK);
    EXPECT_EQ(bag.Value(u"Size").lVal, 21);
    EXPECT_EQ(bag.Value(u"Caption").AsText(), u"한글 제목");
    // 0x00010000 is the version that DoPropExchange writes, with 1 in the high word and 0 in the
    // low word.
    EXPECT_EQ(bag.Value(u"_Version").lVal, 0x00010000);
    EXPECT_TRUE(bag.Has(u"_ExtentX"));
    EXPECT_EQ(bag.Value(u"Font.Name").AsText(), u"MS Sans Serif");

    // The stock font is changed through its own dispatch interface and saved with the rest.
    OleVariant font = Get(d, DISPID_FONT);
    ASSERT_EQ(font.vt, VT_DISPATCH);
    EXPECT_EQ(Put(font.pdispVal, DISPID_FONT_NAME, OleVariant::Text(u"Arial")), S_OK);
    EXPECT_EQ(Put(font.pdispVal, DISPID_FONT_BOLD, OleVariant::Bool(true)), S_OK);
    // Saving into the same bag again replaces the earlier values, so "MS Sans Serif" gives way to
    // "Arial".
    ASSERT_EQ(bagPersist->Save(&bag, TRUE, TRUE), S_OK);
    EXPECT_EQ(bag.Value(u"Font.Name").AsText(), u"Arial");

    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    IPersistStreamInit* streamPersist = Query<IPersistStreamInit>(d, IID_IPersistStreamInit);
    ULARGE_INTEGER max{};
    ASSERT_EQ(streamPersist->GetSizeMax(&max), S_OK);
    ASSERT_EQ(streamPersist->Save(stream, TRUE), S_OK);
    ULARGE_INTEGER end{};
    LARGE_INTEGER zero{};
    // Seeking by zero from the current position returns the number of bytes just written.
    // GetSizeMax has to predict it exactly, not just as an upper bound.
    stream->Seek(zero, STREAM_SEEK_CUR, &end);
    EXPECT_EQ(end.QuadPart, max.QuadPart);
    streamPersist->Release();
    bagPersist->Release();
    // The original is released before the copies are made, so the values checked below come from
    // the bag or the stream.
    d->Release();

    // Medium 0 loads from the bag and medium 1 from the stream; the checks after the branch are
    // the same for both, with the medium printed on failure.
    for (int medium = 0; medium < 2; ++medium)
    {
        IDispatch* copy = NewControl();
        if (medium == 0)
        {
            IPersistPropertyBag* p = Query<IPersistPropertyBag>(copy, IID_IPersistPropertyBag);
            ASSERT_EQ(p->Load(&bag, nullptr), S_OK);
            p->Release();
        }
        else
        {
            // Saving left the position at the end, so without this rewind the load would find no
            // data.
            stream->Seek(zero, STREAM_SEEK_SET, nullptr);
            IPersistStreamInit* p = Query<IPersistStreamInit>(copy, IID_IPersistStreamInit);
            ASSERT_EQ(p->Load(stream), S_OK);
            // Loading writes the same fields as a user's changes, yet a freshly loaded control
            // must count as unmodified.
            EXPECT_EQ(p->IsDirty(), S_FALSE);
            p->Release();
        }
        EXPECT_EQ(Get(copy, DISPID_TEST_SIZE).lVal, 21) << medium;
        EXPECT_EQ(Get(copy, DISPID_TEST_CAPTION).AsText(), u"한글 제목") << medium;
        EXPECT_EQ(Get(copy, DISPID_TEST_COLOR).lVal, 0x00123456) << medium;
        EXPECT_EQ(Get(copy, DISPID_TEST_ENABLED).boolVal, VARIANT_FALSE) << medium;
        OleVariant copyFont = Get(copy, DISPID_FONT);
        EXPECT_EQ(Get(copyFont.pdispVal, DISPID_FONT_NAME).AsText(), u"Arial") << medium;
        EXPECT_EQ(Get(copyFont.pdispVal, DISPID_FONT_BOLD).boolVal, VARIANT_TRUE) << medium;
        copy->Release();
    }
    stream->Release();
}

TEST_F(ControlTest, MissingOrCorruptStreamLeavesTheDefaults)
{
    IDispatch* d = NewControl();
    // Any value other than the default will do. It shows that a failed load puts 5 back and does
    // not merely leave the fields alone.
    Put(d, DISPID_TEST_SIZE, OleVariant::I4(99));
    IPersistStreamInit* persist = Query<IPersistStreamInit>(d, IID_IPersistStreamInit);
    IStream* stream = nullptr;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    EXPECT_EQ(persist->Load(stream), STG_E_READFAULT) << "an empty stream";
    EXPECT_EQ(Get(d, DISPID_TEST_SIZE).lVal, 5);
    EXPECT_EQ(Get(d, DISPID_TEST_CAPTION).AsText(), u"기본");
    const BYTE junk[] = "this is not a property stream at all";
    stream->Write(junk, sizeof(junk), nullptr);
    LARGE_INTEGER zero{};
    // The write moved the position past the junk. Without the rewind the load would read nothing
    // and repeat the empty-stream case.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    Put(d, DISPID_TEST_SIZE, OleVariant::I4(99));
    // The bytes can be read but make no valid property stream, so the error differs from the read
    // fault of an empty one. Size goes from 99 back to 5 again.
    EXPECT_EQ(persist->Load(stream), E_FAIL);
    EXPECT_EQ(Get(d, DISPID_TEST_SIZE).lVal, 5);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);

    MemoryPropertyBag empty;
    IPersistPropertyBag* bag = Query<IPersistPropertyBag>(d, IID_IPersistPropertyBag);
    // An empty bag is no error, unlike an empty stream: each missing name simply takes its
    // default.
    EXPECT_EQ(bag->Load(&empty, nullptr), S_OK);
    EXPECT_EQ(Get(d, DISPID_TEST_SIZE).lVal, 5);
    EXPECT_EQ(Get(d, DISPID_TEST_ENABLED).boolVal, VARIANT_TRUE);
    bag->Release();
    stream->Release();
    persist->Release();
    d->Release();
}

TEST_F(ControlTest, PropertiesVerbShowsTheFrameWithTheControlsPages)
{
    IDispatch* d = NewControl();
    ISpecifyPropertyPages* specify = Query<ISpecifyPropertyPages>(d, IID_ISpecifyPropertyPages);
    CAUUID pages{};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 1u);
    EXPECT_TRUE(IsEqualCLSID(pages.pElems[0], CLSID_TestPropPage));
    // GetPages allocates the array with the COM task allocator, and the caller frees it.
    CoTaskMemFree(pages.pElems);
    specify->Release();

    // The journal belongs to a desktop shared by other tests, so it is cleared to make the single
    // entry below this verb's own.
    platform::DefaultScriptedDesktop().ClearJournal();
    IOleObject* object = Query<IOleObject>(d, IID_IOleObject);
    EXPECT_EQ(object->DoVerb(OLEIVERB_PROPERTIES, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
    const auto& journal = platform::DefaultScriptedDesktop().Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].kind, "Dialog");
    // The frame's title is the control's name, string 1, followed by "Properties". The first
    // control's text is the page's caption, string 200.
    EXPECT_EQ(journal[0].caption, "Test Control Properties");
    ASSERT_GE(journal[0].controls.size(), 1u);
    EXPECT_EQ(journal[0].controls[0].text, "General");
    object->Release();
    d->Release();
}

TEST_F(ControlTest, OleObjectAnswersStatusClassAndExtent)
{
    IDispatch* d = NewControl();
    IOleObject* object = Query<IOleObject>(d, IID_IOleObject);
    DWORD misc = 0;
    object->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // The same bits that registration writes in decimal as 131473.
    EXPECT_EQ(misc, 0x20191u);
    CLSID clsid{};
    object->GetUserClassID(&clsid);
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_TestCtrl));
    LPOLESTR type = nullptr;
    ASSERT_EQ(object->GetUserType(USERCLASSTYPE_FULL, &type), S_OK);
    EXPECT_EQ(std::u16string(type), u"Test Control");
    CoTaskMemFree(type);
    // Extents are in HIMETRIC units, hundredths of a millimetre, so this is 50 by 12 mm. They must
    // come back unchanged, with no rounding through pixels.
    SIZEL size = {5000, 1200};
    EXPECT_EQ(object->SetExtent(DVASPECT_CONTENT, &size), S_OK);
    SIZEL back{};
    object->GetExtent(DVASPECT_CONTENT, &back);
    EXPECT_EQ(back.cx, 5000);
    EXPECT_EQ(back.cy, 1200);
    IOleControl* control = Query<IOleControl>(d, IID_IOleControl);
    CONTROLINFO ci{};
    // The caller states the structure's size before the call, as is usual for COM structures of
    // this kind.
    ci.cb = sizeof(ci);
    EXPECT_EQ(control->GetControlInfo(&ci), S_OK);
    EXPECT_EQ(ci.cAccel, 0);
    control->Release();
    // In-place activation needs a site that supplies a window and a position. None was set, so the
    // verb fails, while the properties verb works without one.
    EXPECT_EQ(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr),
              E_UNEXPECTED)
        << "no client site to activate in";
    object->Close(OLECLOSE_NOSAVE);
    object->Release();
    d->Release();
}

namespace
{
// A bare control for the framework operations that need no container.
class ProbeCtrl : public COleControl
{
};
} // namespace

TEST_F(ControlTest, FrameworkOperationsWithoutAContainer)
{
    // Allocated with new because the object is reference-counted and ends through ExternalRelease,
    // not by leaving a scope.
    auto* probe = new ProbeCtrl;
    // The high byte selects the kind of colour. With 0 the value is plain RGB, with 0x80 the low
    // bits index the system colours (5, 8 and 15 here), and with 0x02 the byte is dropped, so
    // 0x02123456 gives 0x00123456.
    const struct
    {
        OLE_COLOR color;
        COLORREF expected;
    } colors[] = {
        {0x00FF0000, 0x00FF0000},
        {0x80000005, GetSysColor(COLOR_WINDOW)},
        {0x80000008, GetSysColor(COLOR_WINDOWTEXT)},
        {0x8000000F, GetSysColor(COLOR_BTNFACE)},
        {0x02123456, 0x00123456},
    };
    for (const auto& c : colors)
        EXPECT_EQ(probe->TranslateColor(c.color), c.expected) << std::hex << c.color;
    RECT rc{};
    probe->GetClientRect(&rc);
    EXPECT_EQ(rc.left, 0);
    EXPECT_GT(rc.right, 0) << "the position rectangle stands in for a window";
    // With no container to ask, the ambient property takes its default, which is user mode and not
    // design mode.
    EXPECT_EQ(probe->AmbientUserMode(), TRUE);
    EXPECT_EQ(probe->IsModified(), FALSE);
    probe->SetModifiedFlag();
    EXPECT_EQ(probe->IsModified(), TRUE);
    // This gives up the creator's reference, the only one, so the count returned is 0 and the
    // probe must not be used afterwards.
    EXPECT_EQ(probe->ExternalRelease(), 0u);
}
