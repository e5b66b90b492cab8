// The typed Word operations against the Word substitute: each operation's DISPID, call kind
// and argument list as Word receives them (read from the substitute's journal), the empty
// connection, BOOL results, object results replacing held ones, and the two error kinds.
#include "word/WordArgument.h"
#include "word/WordOperations.h"

#include "platform/mfc/COleException.h"
#include "platform/win/TestSupport.h"
#include "platform/win/paths.h"
#include "platform/word/WordServer.h"
#include "platform/word/WordTestInterface.h"
#include "tests/support/TestDispatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

using platform::word::test::JournalArgument;
using platform::word::test::JournalEntry;

namespace
{
// How Word's optional parameters travel: the argument is a reference to a VARIANT, and the value
// sits inside that. Plain parameters and property values are passed directly with their own type.
constexpr VARTYPE kRef = VT_BYREF | VT_VARIANT;

// An expected argument: the VARTYPE passed, the type of the value it carries, the value.
struct Expected
{
    VARTYPE type;
    // Differs from the first type only for referenced arguments. A direct one repeats it, as in
    // {VT_BOOL, VT_BOOL, "-1"}.
    VARTYPE valueType;
    std::string value;
};
// True is a 16-bit integer 1 here, not a VT_BOOL, whose true is -1. The constants also stand for
// enumeration values of the same type and number: wdReplaceOne equals kTrue, while wdFindStop and
// wdDoNotSaveChanges equal kFalse.
const Expected kTrue{kRef, VT_I2, "1"};
const Expected kFalse{kRef, VT_I2, "0"};
// An omitted optional argument is still passed, as a VT_ERROR holding DISP_E_PARAMNOTFOUND. Word
// then applies its default, and the arguments after it keep their places.
const Expected kMissing{kRef, VT_ERROR, "0x80020004"};
Expected Text(const std::string& text)
{
    return {kRef, VT_BSTR, text};
}

// Each test gets its own test root, a registered Word substitute and a running Word in app, from
// which the other connections are taken. Locals of a test release their objects when its body
// ends, which is before TearDown quits Word and closes COM.
class WordOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order counts: COM must be initialised and the server registered before
        // CreateDispatch can find and start "Word.Application". The document is written in
        // between, so that the tests can open it.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(platform::word::RegisterWordServer(), 0);
        std::ofstream(platform::MapPath("C:\\doc.rtf"), std::ios::binary)
            << "{\\rtf1\\ansi Hello world\\par}";
        ASSERT_TRUE(app.CreateDispatch("Word.Application"));
    }
    void TearDown() override
    {
        // A test that has already quit Word releases app itself, and a failed start leaves it
        // empty. In both cases there is nothing to quit.
        if (app.m_lpDispatch)
        {
            WordArgument save = WordArgument::Short(wdDoNotSaveChanges), missing =
                                                                              WordArgument::Missing();
            app.Quit(&save, &missing, &missing);
        }
        // The interface pointer has to be given up while COM is still initialised, hence before
        // CoUninitialize.
        app.ReleaseDispatch();
        CoUninitialize();
    }

    // Documents.Open as the control calls it.
    LPDISPATCH OpenDocument(Documents& docs, const char* path)
    {
        // The arguments are passed by address and must live until Open returns. One object can
        // serve several parameters, so a single False, True and Missing are enough. The caller
        // owns the returned pointer and has to attach or release it.
        WordArgument name = WordArgument::Text(path), f = WordArgument::False(),
                     t = WordArgument::True(), m = WordArgument::Missing();
        return docs.Open(&name, &f, &f, &f, &m, &m, &f, &m, &m, &m, &m, &t, &m, &m, &m, &m);
    }

    // Being a member, it exists before SetUp writes the document, and it is destroyed after app,
    // which is declared below it.
    platform::ScopedTestRoot m_root;
    Application app;
};

TEST_F(WordOperations, EachOperationReachesWordWithItsArguments)
{
    // The connections are taken before the table runs, so that their own calls are wiped with the
    // journal and each row sees just the operation it makes.
    Documents docs(app.GetDocuments());
    Document doc(OpenDocument(docs, "C:\\doc.rtf"));
    Selection selection(app.GetSelection());
    Find find(selection.GetFind());
    WordArgument t = WordArgument::True(), f = WordArgument::False(), m = WordArgument::Missing(),
                 empty = WordArgument::Text(""), zero = WordArgument::Short(wdDoNotSaveChanges),
                 copies = WordArgument::Long(1), source = WordArgument::Text("world"),
                 target = WordArgument::Text("there"),
                 replace = WordArgument::Short(wdReplaceOne), stop = WordArgument::Short(wdFindStop),
                 saveName = WordArgument::Text("C:\\copy.rtf");

    struct Row
    {
        // Makes the one call of the row. Those that return an object also release it, since the
        // reference belongs to the caller.
        std::function<void()> call;
        const char* member;
        DISPID dispid;
        WORD kind;
        std::vector<Expected> args;
    };
    const std::vector<Expected> open = {Text("C:\\doc.rtf"), kFalse, kFalse, kFalse, kMissing,
                                        kMissing, kFalse, kMissing, kMissing, kMissing, kMissing,
                                        kTrue, kMissing, kMissing, kMissing, kMissing};
    // Starts with False in all sixteen places and then sets the exceptions: the name, the missing
    // format, the two empty passwords and the True at index 4.
    std::vector<Expected> saveAs(16, kFalse);
    saveAs[0] = Text("C:\\copy.rtf");
    saveAs[1] = kMissing;
    saveAs[3] = saveAs[5] = Text("");
    saveAs[4] = kTrue;
    std::vector<Expected> printOut(18, kMissing);
    printOut[0] = kFalse;
    // The number of copies goes as a 32-bit VT_I4, unlike the 16-bit flags, so it needs an entry
    // of its own rather than kTrue.
    printOut[7] = {kRef, VT_I4, "1"};
    std::vector<Expected> execute(15, kMissing);
    execute[0] = Text("world");
    execute[1] = execute[2] = execute[6] = kTrue;
    // Index 7 is the wrap mode wdFindStop, a 16-bit 0 and so equal to False. The four places after
    // index 10 keep the Missing they were filled with.
    execute[3] = execute[4] = execute[5] = execute[7] = execute[8] = kFalse;
    execute[9] = Text("there");
    execute[10] = kTrue; // wdReplaceOne, 16-bit 1
    const std::vector<Expected> closeArgs = {kFalse, kMissing, kMissing};

    // The rows run in order on one live Word and depend on each other: the caption is set before
    // it is read, Saved is asked before the replacement changes the text, and closing and quitting
    // come last because nothing can be called after them.
    const std::vector<Row> rows = {
        {[&] { LPDISPATCH p = app.GetDocuments(); p->Release(); }, "Application.Documents", 0x6,
         DISPATCH_PROPERTYGET, {}},
        {[&] { LPDISPATCH p = app.GetSelection(); p->Release(); }, "Application.Selection", 0x5,
         DISPATCH_PROPERTYGET, {}},
        {[&] { EXPECT_FALSE(app.GetVisible()); }, "Application.Visible", 0x17,
         DISPATCH_PROPERTYGET, {}},
        {[&] { app.SetVisible(FALSE); }, "Application.Visible", 0x17, DISPATCH_PROPERTYPUT,
         {{VT_BOOL, VT_BOOL, "0"}}},
        {[&] { app.SetCaption("LoadRtf"); }, "Application.Caption", 0x50, DISPATCH_PROPERTYPUT,
         {{VT_BSTR, VT_BSTR, "LoadRtf"}}},
        {[&] { EXPECT_EQ(std::string(app.GetCaption()), "LoadRtf"); }, "Application.Caption",
         0x50, DISPATCH_PROPERTYGET, {}},
        {[&] { app.SetDisplayScrollBars(TRUE); }, "Application.DisplayScrollBars", 0x52,
         DISPATCH_PROPERTYPUT, {{VT_BOOL, VT_BOOL, "-1"}}},
        {[&] { EXPECT_EQ(docs.GetCount(), 1); }, "Documents.Count", 0x2, DISPATCH_PROPERTYGET,
         {}},
        {[&] { EXPECT_FALSE(docs.CanCheckOut("C:\\doc.rtf")); }, "Documents.CanCheckOut", 0x11,
         DISPATCH_METHOD, {{VT_BSTR, VT_BSTR, "C:\\doc.rtf"}}},
        {[&] { OpenDocument(docs, "C:\\doc.rtf")->Release(); }, "Documents.Open", 0x13,
         DISPATCH_METHOD, open},
        {[&] { EXPECT_TRUE(doc.GetSaved()); }, "Document.Saved", 0x28, DISPATCH_PROPERTYGET, {}},
        {[&] { EXPECT_FALSE(doc.CanCheckin()); }, "Document.CanCheckin", 0x15F, DISPATCH_METHOD,
         {}},
        {[&] { EXPECT_EQ(selection.GetStart(), 0); }, "Selection.Start", 0x3,
         DISPATCH_PROPERTYGET, {}},
        {[&] { EXPECT_EQ(selection.GetEnd(), 0); }, "Selection.End", 0x4, DISPATCH_PROPERTYGET,
         {}},
        {[&] { selection.SetRange(0, 0); }, "Selection.SetRange", 0x64, DISPATCH_METHOD,
         {{VT_I4, VT_I4, "0"}, {VT_I4, VT_I4, "0"}}},
        {[&] { selection.GetFind()->Release(); }, "Selection.Find", 0x106, DISPATCH_PROPERTYGET,
         {}},
        {[&]
         {
             // The loaded document holds "Hello world", so this search succeeds and the operation
             // must hand on Word's true as its result.
             EXPECT_TRUE(find.Execute(&source, &t, &t, &f, &f, &f, &t, &stop, &f, &target,
                                      &replace, &m, &m, &m, &m));
         },
         "Find.Execute", 0x1BC, DISPATCH_METHOD, execute},
        {[&] { doc.Save(); }, "Document.Save", 0x6C, DISPATCH_METHOD, {}},
        {[&]
         {
             doc.PrintOut(&f, &m, &m, &m, &m, &m, &m, &copies, &m, &m, &m, &m, &m, &m, &m, &m, &m,
                          &m);
         },
         "Document.PrintOut", 0x1BE, DISPATCH_METHOD, printOut},
        {[&]
         {
             doc.SaveAs(&saveName, &m, &f, &empty, &t, &empty, &f, &f, &f, &f, &f, &f, &f, &f, &f,
                        &f);
         },
         "Document.SaveAs", 0x178, DISPATCH_METHOD, saveAs},
        {[&] { doc.Close(&zero, &m, &m); }, "Document.Close", 0x451, DISPATCH_METHOD, closeArgs},
        {[&] { docs.Close(&zero, &m, &m); }, "Documents.Close", 0x451, DISPATCH_METHOD,
         closeArgs},
        {[&] { app.Quit(&zero, &m, &m); }, "Application.Quit", 0x451, DISPATCH_METHOD,
         closeArgs},
    };
    for (const Row& row : rows)
    {
        platform::word::test::ClearJournal();
        row.call();
        const std::vector<JournalEntry> journal = platform::word::test::Journal();
        // Exactly one entry: an operation must not make extra calls. Releasing a returned object
        // leaves no trace in the journal.
        ASSERT_EQ(journal.size(), 1u) << row.member;
        const JournalEntry& e = journal[0];
        EXPECT_EQ(e.member, row.member);
        EXPECT_EQ(e.dispid, row.dispid) << row.member;
        EXPECT_EQ(e.kind, row.kind) << row.member;
        EXPECT_EQ(e.result, S_OK) << row.member;
        // Stops at a differing count, since the loop below reads both lists by the same index.
        ASSERT_EQ(e.arguments.size(), row.args.size()) << row.member;
        for (size_t i = 0; i < row.args.size(); ++i)
        {
            EXPECT_EQ(e.arguments[i].type, row.args[i].type) << row.member << " #" << i;
            EXPECT_EQ(e.arguments[i].valueType, row.args[i].valueType) << row.member << " #" << i;
            EXPECT_EQ(e.arguments[i].value, row.args[i].value) << row.member << " #" << i;
        }
    }
    // The last row has already quit Word. Emptying the connection here keeps TearDown from calling
    // Quit a second time.
    app.ReleaseDispatch();
}

// Without an object the operations do not fail; they return a neutral value: null, FALSE, 0 or an
// empty string. Code that holds no document can therefore call them, but it cannot tell FALSE from
// "not connected" by the result.
TEST_F(WordOperations, AnEmptyConnectionMakesNoCall)
{
    // Starting Word in SetUp may have left entries, and the check at the end wants a journal that
    // is entirely empty.
    platform::word::test::ClearJournal();
    Application none;
    Documents noDocs;
    Document noDoc;
    Selection noSelection;
    Find noFind;
    WordArgument m = WordArgument::Missing();
    EXPECT_EQ(none.GetDocuments(), nullptr);
    EXPECT_FALSE(none.GetVisible());
    EXPECT_TRUE(none.GetCaption().IsEmpty());
    none.SetVisible(TRUE);
    none.Quit(&m, &m, &m);
    EXPECT_EQ(noDocs.GetCount(), 0);
    EXPECT_FALSE(noDocs.CanCheckOut("C:\\doc.rtf"));
    EXPECT_EQ(noDocs.Open(&m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m),
              nullptr);
    EXPECT_FALSE(noDoc.GetSaved());
    noDoc.Save();
    EXPECT_FALSE(noFind.Execute(&m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m, &m));
    EXPECT_EQ(noSelection.GetStart(), 0);
    EXPECT_EQ(noSelection.GetFind(), nullptr);
    noSelection.SetRange(-1, -1);
    EXPECT_TRUE(platform::word::test::Journal().empty());
}

// A Word object answering property gets with a scripted VARIANT_BOOL.
class BoolAnswer : public TestDispatch
{
public:
    // Gives the same answer whatever member is asked for. The result pointer may be null when a
    // caller wants no value, so it is tested first.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                     EXCEPINFO*, UINT*) override
    {
        if (result)
        {
            result->vt = VT_BOOL;
            result->boolVal = answer;
        }
        return S_OK;
    }
    VARIANT_BOOL answer = 0;
};

TEST_F(WordOperations, AnyNonZeroBooleanIsTrue)
{
    BoolAnswer word;
    Document doc(&word);
    // The object lives on the stack and the connection holds no reference of its own, so the
    // connection must not release it.
    doc.m_bAutoRelease = FALSE;
    for (VARIANT_BOOL value : {VARIANT_BOOL(-1), VARIANT_BOOL(1), VARIANT_BOOL(2)})
    {
        word.answer = value;
        // Compared with TRUE itself and not just for being non-zero: a raw 2 has to arrive as 1,
        // or callers that compare with TRUE would go wrong.
        EXPECT_EQ(doc.GetSaved(), TRUE) << value;
    }
    word.answer = 0;
    EXPECT_EQ(doc.GetSaved(), FALSE);
    doc.DetachDispatch();
}

TEST_F(WordOperations, AnObjectResultReplacesTheHeldOneReleasingItOnce)
{
    Documents docs(app.GetDocuments());
    Document member;
    // The two ways callers hold a result: attached, or through a temporary connection.
    member.AttachDispatch(OpenDocument(docs, "C:\\doc.rtf"));
    BoolAnswer old;
    // Attaching takes the pointer over without adding a reference and releases the document held
    // before.
    member.AttachDispatch(&old);
    {
        Document temporary(OpenDocument(docs, "C:\\doc.rtf"));
        // Assignment adds a reference to the new document and releases the old object. When
        // temporary ends at the brace it gives up its own reference, which leaves member's as the
        // only one.
        member = temporary;
    }
    EXPECT_EQ(old.refs, 0u) << "released once (the test's own reference was handed over)";
    old.refs = 1;
    EXPECT_TRUE(member.GetSaved()) << "holds the new document";
    // AddRef returns the new count, so 2 means one reference held by member and the one just
    // added. The Release below takes the latter back.
    ULONG refs = member.m_lpDispatch->AddRef();
    EXPECT_EQ(refs, 2u) << "held exactly once";
    member.m_lpDispatch->Release();
}

TEST_F(WordOperations, WordErrorsAndCOMErrorsAreTheTwoExceptions)
{
    Documents docs(app.GetDocuments());
    try
    {
        OpenDocument(docs, "C:\\missing.rtf");
        ADD_FAILURE() << "no error";
    }
    catch (COleDispatchException* e)
    {
        // Word's error number sits in the low 16 bits of the code, so the upper half is masked off
        // before comparing with 5174.
        EXPECT_EQ(e->m_scError & 0xFFFF, 5174);
        EXPECT_EQ(std::string(e->m_strDescription),
                  "This file could not be found.\r\n(C:\\missing.rtf)");
        EXPECT_EQ(std::string(e->m_strSource), "Microsoft Word");
        // MFC throws these exceptions as pointers, so the handler that keeps one has to delete it.
        e->Delete();
    }
    // A bare status carries no description from Word and therefore arrives as COleException, with
    // the status in m_sc, instead of COleDispatchException.
    platform::word::test::FailNextCallWithStatus("Documents.Count", RPC_E_CALL_REJECTED);
    try
    {
        docs.GetCount();
        ADD_FAILURE() << "no error";
    }
    catch (COleException* e)
    {
        EXPECT_EQ(e->m_sc, RPC_E_CALL_REJECTED);
        e->Delete();
    }
}

TEST_F(WordOperations, CreateDispatchReportsWhyWordDidNotStart)
{
    Application other;
    COleException error;
    platform::word::test::SetCreationFailure(CO_E_SERVER_EXEC_FAILURE);
    EXPECT_FALSE(other.CreateDispatch("Word.Application", &error));
    EXPECT_EQ(error.m_sc, CO_E_SERVER_EXEC_FAILURE);
    // The forced failure stays in force until it is reset. Without this line the next attempt
    // could fail for the old reason and not because the server is gone.
    platform::word::test::SetCreationFailure(S_OK);
    // Without the registration the name "Word.Application" leads to no class, which gives a
    // different status from a Word that is installed but does not start. The Word begun in SetUp
    // is not affected and is still quit in TearDown.
    ASSERT_EQ(platform::word::UnregisterWordServer(), 0);
    EXPECT_FALSE(other.CreateDispatch("Word.Application", &error));
    EXPECT_EQ(error.m_sc, CO_E_CLASSSTRING) << "Word is not installed";
    EXPECT_EQ(other.m_lpDispatch, nullptr);
}
} // namespace
