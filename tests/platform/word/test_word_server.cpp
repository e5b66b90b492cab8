// The Word substitute as a server: installing and removing it with quillaret-word, one
// instance per creation in the running-object table until Quit, the journal of calls as
// they arrive (by value and by reference), fault injection and hooks.
#include "WordFixture.h"

#include <cstdlib>

using namespace wordtest;
using platform::word::test::JournalEntry;

namespace
{
// Drives the Word substitute through COM: the tests create instances, send calls by dispatch id,
// and check both the results and what the substitute's test interface reports. Registration and
// the running-object table come first, then the journal, faults, hooks and preset answers, and
// last a direct Invoke with a named argument. An instance outlives its callers' references, so
// each test ends the ones it starts with Quit (0x451 on the application) before it releases its
// own pointer.
class WordServer : public WordFixture
{
};

// Runs the installer as a separate process through the shell. The variable assignment in front of
// the program points that process at the test's root, so both work on the same registry. Paths
// stand in single quotes, so spaces are fine but a quote character in one would end it early.
// Callers compare the result with 0 only, because the encoding of other values depends on the
// platform.
int RunInstaller(const std::string& root, const char* option)
{
    const std::string command =
        "QUILLARET_ROOT='" + root + "' '" + QUILLARET_WORD_PROGRAM + "' " + option;
    return std::system(command.c_str());
}

TEST_F(WordServer, InstallerWritesAndRemovesTheRegistryEntries)
{
    // Start without entries: the failed lookup below proves that the later success comes from the
    // installer and not from an earlier registration.
    ASSERT_EQ(platform::word::UnregisterWordServer(), 0);
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"Word.Application", &clsid), CO_E_CLASSSTRING);

    ASSERT_EQ(RunInstaller(m_root.Path(), "/regserver"), 0);
    ASSERT_EQ(CLSIDFromProgID(u"Word.Application", &clsid), S_OK);
    EXPECT_EQ(clsid, platform::word::CLSID_WordApplication);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(clsid, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Word.Application.11");
    // ProgIDFromCLSID hands over a string from the COM task allocator, which the caller has to
    // free.
    CoTaskMemFree(progId);
    IDispatch* app = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch,
                               reinterpret_cast<void**>(&app)),
              S_OK);
    Outcome caption = Call(app, 0x50, DISPATCH_PROPERTYGET);
    ASSERT_EQ(caption.result.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(caption.result.bstrVal), u"Microsoft Word");
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();

    ASSERT_EQ(RunInstaller(m_root.Path(), "/unregserver"), 0);
    EXPECT_EQ(CLSIDFromProgID(u"Word.Application", &clsid), CO_E_CLASSSTRING);
    // The class id is passed directly here, since the ProgID no longer resolves: removal has to
    // take away the class entry as well as the name.
    EXPECT_EQ(CoCreateInstance(platform::word::CLSID_WordApplication, nullptr, CLSCTX_ALL,
                               IID_IDispatch, reinterpret_cast<void**>(&app)),
              REGDB_E_CLASSNOTREG);
    EXPECT_NE(RunInstaller(m_root.Path(), "/bogus"), 0);
}

TEST_F(WordServer, EachInstanceRunsUntilQuitWhoeverHoldsIt)
{
    IUnknown* active = nullptr;
    EXPECT_EQ(GetActiveObject(platform::word::CLSID_WordApplication, nullptr, &active),
              MK_E_UNAVAILABLE);
    IDispatch* first = StartWord();
    IDispatch* second = StartWord();
    ASSERT_NE(first, second);
    // Each has its own state.
    ASSERT_EQ(Call(first, 0x50, DISPATCH_PROPERTYPUT, {Arg::Text("LoadRtf")}).hr, S_OK);
    EXPECT_EQ(std::u16string(Call(second, 0x50, DISPATCH_PROPERTYGET).result.bstrVal),
              u"Microsoft Word");

    // The running-object table finds the first started, also after its caller let go.
    first->Release();
    ASSERT_EQ(GetActiveObject(platform::word::CLSID_WordApplication, nullptr, &active), S_OK);
    IDispatch* found = nullptr;
    // GetActiveObject gives an IUnknown, so IDispatch has to be asked for. Both pointers count as
    // references and are released separately.
    ASSERT_EQ(active->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&found)), S_OK);
    active->Release();
    EXPECT_EQ(std::u16string(Call(found, 0x50, DISPATCH_PROPERTYGET).result.bstrVal), u"LoadRtf");
    // Quit through the found pointer ends the first instance, although it was started through
    // another pointer. That frees the table's place for the second.
    ASSERT_EQ(Call(found, 0x451, DISPATCH_METHOD, {Arg::I2(0)}).hr, S_OK);
    found->Release();

    // Then the second one is the active Word.
    ASSERT_EQ(GetActiveObject(platform::word::CLSID_WordApplication, nullptr, &active), S_OK);
    EXPECT_EQ(active, static_cast<IUnknown*>(second));
    active->Release();
    // The list keeps instances that have quit, in order of creation, so the first is still at
    // index 0 with running false.
    const auto instances = platform::word::test::Instances();
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_FALSE(instances[0].running);
    EXPECT_TRUE(instances[1].running);
    Call(second, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    second->Release();
    EXPECT_EQ(GetActiveObject(platform::word::CLSID_WordApplication, nullptr, &active),
              MK_E_UNAVAILABLE);
}

TEST_F(WordServer, JournalKeepsEachCallAsItArrived)
{
    IDispatch* app = StartWord();
    // Drops whatever starting Word recorded, so that the indexes below count from this test's own
    // first call.
    platform::word::test::ClearJournal();
    ASSERT_EQ(Call(app, 0x17, DISPATCH_PROPERTYPUT, {Arg::Bool(false)}).hr, S_OK);
    // Both flags are sent together, and the journal has to keep the combination rather than reduce
    // it to one kind.
    ASSERT_EQ(Call(app, 0x17, DISPATCH_PROPERTYGET | DISPATCH_METHOD).hr, S_OK);
    IDispatch* docs = Get(app, 0x6);
    ASSERT_EQ(Call(docs, 0x11, DISPATCH_METHOD, {Arg::Text("C:\\x.rtf")}).result.boolVal,
              VARIANT_FALSE)
        << "a local file cannot be checked out";
    Call(docs, 0x451, DISPATCH_METHOD, {Arg::I2(0), Arg::Missing()}, Pass::ByReference);

    const std::vector<JournalEntry> journal = platform::word::test::Journal();
    ASSERT_EQ(journal.size(), 5u);
    EXPECT_EQ(journal[0].member, "Application.Visible");
    EXPECT_EQ(journal[0].kind, DISPATCH_PROPERTYPUT);
    ASSERT_EQ(journal[0].arguments.size(), 1u);
    EXPECT_EQ(journal[0].arguments[0].type, VT_BOOL);
    EXPECT_EQ(journal[0].arguments[0].value, "0");
    EXPECT_EQ(journal[1].kind, DISPATCH_PROPERTYGET | DISPATCH_METHOD);
    EXPECT_EQ(journal[2].member, "Application.Documents");
    EXPECT_EQ(journal[3].member, "Documents.CanCheckOut");
    EXPECT_EQ(journal[3].dispid, 0x11);
    EXPECT_EQ(journal[3].arguments[0].type, VT_BSTR);
    EXPECT_EQ(journal[3].arguments[0].value, "C:\\x.rtf");
    EXPECT_EQ(journal[4].member, "Documents.Close");
    ASSERT_EQ(journal[4].arguments.size(), 2u);
    // For an argument by reference, type is the wrapper that arrived and valueType is what it
    // points to: here a VARIANT reference holding the short 0.
    EXPECT_EQ(journal[4].arguments[0].type, VT_BYREF | VT_VARIANT);
    EXPECT_EQ(journal[4].arguments[0].valueType, VT_I2);
    EXPECT_EQ(journal[4].arguments[1].valueType, VT_ERROR);
    // An omitted optional argument travels as a VT_ERROR holding DISP_E_PARAMNOTFOUND, which is
    // 0x80020004. It still takes its place in the argument list.
    EXPECT_EQ(journal[4].arguments[1].value, "0x80020004");
    for (const JournalEntry& e : journal)
        EXPECT_EQ(e.instance, 1);
    docs->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}

TEST_F(WordServer, FaultsAndHooks)
{
    platform::word::test::SetCreationFailure(CO_E_SERVER_EXEC_FAILURE);
    IDispatch* app = nullptr;
    EXPECT_EQ(CoCreateInstance(platform::word::CLSID_WordApplication, nullptr, CLSCTX_ALL,
                               IID_IDispatch, reinterpret_cast<void**>(&app)),
              CO_E_SERVER_EXEC_FAILURE);
    // S_OK lifts the failure; StartWord below needs a creation that succeeds.
    platform::word::test::SetCreationFailure(S_OK);
    app = StartWord();
    ASSERT_NE(app, nullptr);

    // This kind of fault is Word's own error: the call returns DISP_E_EXCEPTION, and the number
    // and text arrive in the exception information.
    platform::word::test::FailNextCall("Application.Caption", 5097, "Out of memory");
    Outcome failed = Call(app, 0x50, DISPATCH_PROPERTYGET);
    EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(failed.wordError, 5097);
    EXPECT_EQ(failed.description, "Out of memory");
    EXPECT_EQ(Call(app, 0x50, DISPATCH_PROPERTYGET).hr, S_OK) << "one call fails";

    // This kind fails the call itself: the given status comes back as the HRESULT in place of
    // DISP_E_EXCEPTION.
    platform::word::test::FailNextCallWithStatus("Application.Documents", RPC_E_CALL_REJECTED);
    EXPECT_EQ(Call(app, 0x6, DISPATCH_PROPERTYGET).hr, RPC_E_CALL_REJECTED);

    // A hook runs inside the call, before it acts, and may call Word itself.
    int ran = 0;
    platform::word::test::SetCallHook("Application.Visible",
                                      [&]
                                      {
                                          ++ran;
                                          // The hook sets Caption and not Visible, so it does not
                                          // set itself off again.
                                          Call(app, 0x50, DISPATCH_PROPERTYPUT,
                                               {Arg::Text("from hook")});
                                      });
    platform::word::test::ClearJournal();
    Call(app, 0x17, DISPATCH_PROPERTYPUT, {Arg::Bool(true)});
    EXPECT_EQ(ran, 1);
    const auto journal = platform::word::test::Journal();
    // Visible stands before Caption although the hook's call finished first: a call is journaled
    // on arrival, before its hook runs.
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].member, "Application.Visible");
    EXPECT_EQ(journal[1].member, "Application.Caption");
    // The hook holds references to this test's local variables, so it is removed before they go
    // out of scope.
    platform::word::test::SetCallHook("Application.Visible", nullptr);
    EXPECT_EQ(platform::word::test::Instances()[0].caption, "from hook");
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}

TEST_F(WordServer, ATestCanMakeADocumentServerAnswer)
{
    IDispatch* app = StartWord();
    ASSERT_NE(app, nullptr);
    IDispatch* docs = Get(app, 0x6);
    platform::word::test::AnswerCallsWith("Documents.CanCheckOut", true);
    platform::word::test::ClearJournal();
    // Two rounds show that the preset answer stays in force, unlike FailNextCall, which is used up
    // by one call.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Call(docs, 0x11, DISPATCH_METHOD, {Arg::Text("C:\\x.rtf")}).result.boolVal,
                  VARIANT_TRUE);
    ASSERT_EQ(platform::word::test::Journal().size(), 2u) << "answered calls are journaled";
    platform::word::test::FailNextCall("Documents.CanCheckOut", 4198, "Command failed");
    EXPECT_EQ(Call(docs, 0x11, DISPATCH_METHOD, {Arg::Text("C:\\x.rtf")}).hr, DISP_E_EXCEPTION)
        << "a fault comes first";
    // An empty optional takes the preset answer away, and the member gives its own result again:
    // false for a local file.
    platform::word::test::AnswerCallsWith("Documents.CanCheckOut", std::nullopt);
    EXPECT_EQ(Call(docs, 0x11, DISPATCH_METHOD, {Arg::Text("C:\\x.rtf")}).result.boolVal,
              VARIANT_FALSE);
    docs->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}

TEST_F(WordServer, ScriptsCallByNameWithNamedArguments)
{
    IDispatch* app = StartWord();
    WriteFile("C:\\named.rtf", "{\\rtf1 named\\par}");
    IDispatch* docs = Get(app, 0x6);
    // The first name is the member and the others are its parameters. The lower-case "open" shows
    // that case does not matter. Parameter ids are positions counted from 0, so FileName gives 0
    // and ReadOnly gives 2.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"open"), const_cast<LPOLESTR>(u"FileName"),
                        const_cast<LPOLESTR>(u"ReadOnly")};
    DISPID ids[3] = {};
    ASSERT_EQ(docs->GetIDsOfNames(IID_NULL, names, 3, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 0x13);
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(ids[2], 2);
    Arg path = Arg::Text("C:\\named.rtf");
    // The copy shares the string held by path, so path has to outlive the Invoke and args is not
    // cleared separately.
    VARIANT args[1] = {path.v};
    DISPID named[1] = {0};
    // One argument in total and one of them named: the value goes to parameter 0, FileName, and
    // the other parameters are left out.
    DISPPARAMS params{args, named, 1, 1};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(docs->Invoke(0x13, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    // Clearing the result releases the returned document object. The document stays open all the
    // same, as the count of 1 below shows.
    VariantClear(&result);
    EXPECT_EQ(Call(docs, 0x2, DISPATCH_PROPERTYGET).result.lVal, 1);
    docs->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}
} // namespace
