// The person at the screen using a visible Word: what they see of it and what they do there,
// seen by the automation client that holds the same Word.
#include "WordFixture.h"

#include "platform/word/WordDesktop.h"

#include <filesystem>

using namespace wordtest;
namespace person = platform::word::person;

namespace
{
// The character format of a run of the RTF (UTF-8 text); the test fails when it is absent.
CHARFORMAT2W FormatOf(const std::string& rtf, const std::string& run)
{
    // Google Test's ASSERT macros work only in functions returning void, so the check is an EXPECT
    // and the function goes on. For an absent run the caller then compares whatever format holds,
    // which starts zeroed.
    CHARFORMAT2W format{};
    EXPECT_TRUE(RawEngine(rtf).FormatOf(run, format)) << run;
    return format;
}

std::string Slurp(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are. This takes a real path, as the corpus lies outside
    // the C: drive that the tests write to. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The literals in this source are UTF-8, while the person functions take and return text in the
// ANSI code page, so Korean text passes through here on its way in and before captions are
// compared.
std::string Ansi(const char* utf8)
{
    return platform::Utf8ToAnsi(utf8);
}

// The tests reach the same Word from two sides: through the person functions, which name a Word by
// its number, and through IDispatch pointers, as an automation client does. An action on one side
// is then checked from the other.
class WordPerson : public WordFixture
{
protected:
    // Both documents are written anew for each test, so a test may save over them.
    void SetUp() override
    {
        WordFixture::SetUp();
        CreateDirectoryA("C:\\docs", nullptr);
        WriteFile(kKorean, Slurp(std::filesystem::path(CORPUS_DIR) / "ko-basic.rtf"));
        WriteFile(kPlain, "{\\rtf1\\ansi plain {\\b bold} end\\par}");
    }

    // A Word the user sees, as ModifyWithWord starts one.
    IDispatch* StartVisibleWord()
    {
        IDispatch* app = StartWord();
        EXPECT_EQ(Call(app, 0x17, DISPATCH_PROPERTYPUT, {Arg::Bool(true)}).hr, S_OK);
        return app;
    }
    // A COM true is -1, not 1, so the value is compared with VARIANT_FALSE.
    bool Saved(IDispatch* doc)
    {
        Outcome o = Call(doc, 0x28, DISPATCH_PROPERTYGET);
        EXPECT_EQ(o.hr, S_OK);
        return o.result.boolVal != VARIANT_FALSE;
    }
    // This works only while Word runs. After a quit the call itself fails, so the tests look at
    // its HRESULT instead.
    LONG Count(IDispatch* docs) { return Call(docs, 0x2, DISPATCH_PROPERTYGET).result.lVal; }

    static constexpr const char* kKorean = "C:\\docs\\ko-basic.rtf";
    static constexpr const char* kPlain = "C:\\docs\\plain.rtf";
};

TEST_F(WordPerson, OnlyRunningVisibleWordsAreListedWithTheirDocuments)
{
    EXPECT_TRUE(person::VisibleWords().empty());
    IDispatch* hidden = StartWord(); // Word 1, as the control's own Word
    IDispatch* shown = StartVisibleWord(); // Word 2
    IDispatch* hiddenDoc = Open(hidden, kPlain);
    IDispatch* first = Open(shown, kKorean);
    IDispatch* second = Open(shown, kPlain);
    ASSERT_EQ(Call(shown, 0x50, DISPATCH_PROPERTYPUT, {Arg::Text("편집 중")}).hr, S_OK);
    // Setting the flag to false makes the second document count as changed without any edit, so
    // the list has one saved and one unsaved document to tell apart.
    ASSERT_EQ(Call(second, 0x28, DISPATCH_PROPERTYPUT, {Arg::Bool(false)}).hr, S_OK);

    std::vector<person::WordWindow> words = person::VisibleWords();
    ASSERT_EQ(words.size(), 1u);
    // Numbers follow the order in which Words were started, hidden ones included. The only visible
    // Word is therefore 2, not 1.
    EXPECT_EQ(words[0].index, 2);
    EXPECT_EQ(words[0].caption, Ansi("편집 중"));
    ASSERT_EQ(words[0].documents.size(), 2u);
    EXPECT_EQ(words[0].documents[0].name, "ko-basic.rtf");
    EXPECT_EQ(words[0].documents[0].path, kKorean);
    EXPECT_TRUE(words[0].documents[0].saved);
    EXPECT_FALSE(words[0].documents[0].active);
    EXPECT_EQ(words[0].documents[1].name, "plain.rtf");
    EXPECT_FALSE(words[0].documents[1].saved);
    EXPECT_TRUE(words[0].documents[1].active) << "the document opened last";
    // The failure is NoSuchWord because another Word is visible. With none visible it would be
    // NoVisibleWord, as the test of refused actions shows.
    EXPECT_EQ(person::Save(1).failure, person::Failure::NoSuchWord) << "hidden Words are not seen";

    // Hidden again, or quit, a Word is not seen.
    ASSERT_EQ(Call(shown, 0x17, DISPATCH_PROPERTYPUT, {Arg::Bool(false)}).hr, S_OK);
    EXPECT_TRUE(person::VisibleWords().empty());
    // The first Word is made visible before it quits, so the empty list that follows comes from
    // the quit and not from its having been hidden.
    ASSERT_EQ(Call(hidden, 0x17, DISPATCH_PROPERTYPUT, {Arg::Bool(true)}).hr, S_OK);
    ASSERT_EQ(Call(hidden, 0x451, DISPATCH_METHOD, {Arg::I2(0)}).hr, S_OK);
    EXPECT_TRUE(person::VisibleWords().empty());
    Call(shown, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    for (IDispatch* p : {hiddenDoc, first, second, shown, hidden})
        p->Release();
}

TEST_F(WordPerson, WhatThePersonDoesTheAutomationClientSees)
{
    const std::string original = ReadFile(kKorean);
    IDispatch* docs = nullptr;
    IDispatch* app = StartVisibleWord();
    IDispatch* doc = Open(app, kKorean, &docs);
    IDispatch* selection = Get(app, 0x5);
    // Start and end of the selection as a pair; equal values mean a bare insertion point.
    auto selectionAt = [&]
    {
        return std::make_pair(Call(selection, 0x3, DISPATCH_PROPERTYGET).result.lVal,
                              Call(selection, 0x4, DISPATCH_PROPERTYGET).result.lVal);
    };

    // Typing at the insertion point (the start after opening), which then follows the text.
    person::Outcome typed = person::Type(1, Ansi("메모: "));
    ASSERT_TRUE(typed) << typed.message;
    EXPECT_FALSE(Saved(doc));
    // The text typed has 4 characters, so the insertion point moves from 0 to 4. In code page 949
    // it takes 6 bytes: positions count characters, not bytes.
    EXPECT_EQ(selectionAt(), std::make_pair(4, 4));
    // These two characters land at 4, which puts the document's first word, 안녕, at 6 to 8. The
    // selection made below covers just that word, and the two characters typed over it leave the
    // insertion point at 8.
    ASSERT_TRUE(person::Type(1, Ansi("첫 ")));
    ASSERT_TRUE(person::Type(1, Ansi(" 끝"), person::TypeAt::End));
    // Typing replaces a selection the client made.
    ASSERT_EQ(Call(selection, 0x64, DISPATCH_METHOD, {Arg::I4(6), Arg::I4(8)}).hr, S_OK);
    ASSERT_TRUE(person::Type(1, Ansi("인사")));
    EXPECT_EQ(selectionAt(), std::make_pair(8, 8));

    person::Outcome replaced = person::Replace(1, Ansi("요청서"), Ansi("보고서"));
    ASSERT_TRUE(replaced) << replaced.message;
    // The 6 characters typed at the start push the word along by 6. The later exchange of 안녕 for
    // 인사 swaps two characters for two and shifts nothing.
    const LONG at = static_cast<LONG>(RawEngineText(original).find(u"요청서")) + 6;
    EXPECT_EQ(selectionAt(), std::make_pair(at, at + 3)) << "the selection is on the new text";
    EXPECT_EQ(ReadFile(kKorean), original) << "nothing is written before a save";

    person::Outcome saved = person::Save(1);
    ASSERT_TRUE(saved) << saved.message;
    EXPECT_TRUE(Saved(doc));
    const std::string written = ReadFile(kKorean);
    // The expected text is built from the original by the same edits: the first 2 characters
    // become 8, one word is exchanged, and the ending goes in at size() - 1 so that the closing
    // paragraph mark stays last.
    std::u16string expected = RawEngineText(original);
    expected.replace(0, 2, u"메모: 첫 인사"); // "안녕" was selected
    expected.replace(expected.find(u"요청서"), 3, u"보고서");
    expected.insert(expected.size() - 1, u" 끝");
    EXPECT_EQ(RawEngineText(written), expected);

    // The replaced words keep the bold run's format; typed text takes the format where it goes.
    const CHARFORMAT2W before = FormatOf(original, "요청서");
    const CHARFORMAT2W after = FormatOf(written, "보고서");
    EXPECT_TRUE(before.dwEffects & CFE_BOLD);
    // Only bold, italic and underline are compared. The mask leaves the other effect bits out of
    // the check.
    EXPECT_EQ(after.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE),
              before.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE));
    EXPECT_EQ(after.yHeight, before.yHeight);
    EXPECT_EQ(after.crTextColor, before.crTextColor);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(after.szFaceName)),
              std::u16string(reinterpret_cast<const char16_t*>(before.szFaceName)));
    // The text typed at the start takes its height from the run it was put in front of.
    EXPECT_EQ(FormatOf(written, "메모").yHeight, FormatOf(original, "안녕").yHeight);
    EXPECT_TRUE(FormatOf(written, " 끝").dwEffects & CFE_BOLD) << "as the last run";

    // No choice about unsaved changes is needed here, since the save above left the document
    // unchanged.
    person::Outcome closed = person::Close(1);
    ASSERT_TRUE(closed) << closed.message;
    EXPECT_EQ(Count(docs), 0);
    EXPECT_EQ(Call(doc, 0x28, DISPATCH_PROPERTYGET).wordError, 5825);
    // The Word is still visible, so the refusal is about the missing document and not about the
    // Word.
    EXPECT_EQ(person::Type(1, "x").failure, person::Failure::NoDocument);

    person::Outcome quit = person::Quit(1);
    ASSERT_TRUE(quit) << quit.message;
    EXPECT_EQ(Call(app, 0x17, DISPATCH_PROPERTYGET).hr, RPC_E_DISCONNECTED);
    EXPECT_EQ(Call(docs, 0x2, DISPATCH_PROPERTYGET).hr, RPC_E_DISCONNECTED);
    EXPECT_TRUE(person::VisibleWords().empty());
    // Quitting must also take Word out of the running object table, or another client could still
    // fetch it from there.
    IUnknown* active = nullptr;
    EXPECT_EQ(GetActiveObject(platform::word::CLSID_WordApplication, nullptr, &active),
              MK_E_UNAVAILABLE);
    // The record of the Word outlives it and is only marked as no longer running.
    EXPECT_FALSE(platform::word::test::Instances()[0].running);
    for (IDispatch* p : {selection, doc, docs, app})
        p->Release();
}

// A person closing or quitting loses changes only when they say so.
TEST_F(WordPerson, UnsavedChangesAreRefusedSavedOrDiscardedAsThePersonSays)
{
    const std::string original = ReadFile(kPlain);
    // A refusal neither finishes the action nor writes the file, a save does both, and a discard
    // finishes without writing. The same three rows are run for closing and for quitting.
    struct
    {
        bool quit;
        person::Unsaved unsaved;
        bool done;
        bool written;
    } cases[] = {
        {false, person::Unsaved::Refuse, false, false},
        {false, person::Unsaved::Save, true, true},
        {false, person::Unsaved::Discard, true, false},
        {true, person::Unsaved::Refuse, false, false},
        {true, person::Unsaved::Save, true, true},
        {true, person::Unsaved::Discard, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.quit ? "quit " : "close ") +
                     std::to_string(static_cast<int>(c.unsaved)));
        // The file is put back in each round, because the rounds that save leave the typed text in
        // it.
        WriteFile(kPlain, original);
        IDispatch* docs = nullptr;
        IDispatch* app = StartVisibleWord();
        IDispatch* doc = Open(app, kPlain, &docs);
        // Each round starts another Word, so its number is looked up and not assumed. The one just
        // started is the last in the list.
        const int word = person::VisibleWords().back().index;
        ASSERT_TRUE(person::Type(word, "typed "));
        person::Outcome o = c.quit ? person::Quit(word, c.unsaved) : person::Close(word, c.unsaved);
        EXPECT_EQ(bool(o), c.done) << o.message;
        // A refusal names the document at stake and leaves it open with its changes.
        if (!c.done)
        {
            EXPECT_EQ(o.failure, person::Failure::NotSaved);
            EXPECT_NE(o.message.find("plain.rtf"), std::string::npos) << o.message;
            EXPECT_EQ(Count(docs), 1);
            EXPECT_FALSE(Saved(doc)) << "nothing was lost";
        }
        else if (c.quit)
            EXPECT_EQ(Call(docs, 0x2, DISPATCH_PROPERTYGET).hr, RPC_E_DISCONNECTED);
        else
            EXPECT_EQ(Count(docs), 0);
        // The text is typed at the start, so a written file must begin with it. rfind with
        // position 0 looks only there, which makes this a test for a prefix.
        EXPECT_EQ(RawEngineText(ReadFile(kPlain)).rfind(u"typed ", 0) == 0, c.written);
        // This ends the Word of the refused and the closed rounds. In the quit rounds it has
        // already gone, so the result is not checked.
        Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
        for (IDispatch* p : {doc, docs, app})
            p->Release();
    }
}

TEST_F(WordPerson, AWordOnlyTheRunningObjectTableHoldsQuitsWithoutLeaking)
{
    IDispatch* app = StartVisibleWord();
    IDispatch* doc = Open(app, kPlain);
    doc->Release();
    app->Release(); // as ModifyWithWord leaves it: nobody but the table holds it
    // With the test's references released, the Word is still listed, so the table's own reference
    // is enough to keep it alive.
    ASSERT_EQ(person::VisibleWords().size(), 1u);
    ASSERT_TRUE(person::Quit(1));
    // The test holds no pointer to ask any more, so the table itself is asked whether the Word has
    // gone.
    IUnknown* active = nullptr;
    EXPECT_EQ(GetActiveObject(platform::word::CLSID_WordApplication, nullptr, &active),
              MK_E_UNAVAILABLE);
}

// Each refusal says why and changes neither the document nor the file.
TEST_F(WordPerson, RefusedActionsSayWhyAndChangeNothing)
{
    using person::Failure;
    EXPECT_EQ(person::Type(1, "x").failure, Failure::NoVisibleWord);
    EXPECT_EQ(person::Quit(1).message, "no Word is visible");

    IDispatch* hidden = StartWord(); // 1
    EXPECT_EQ(person::Save(1).failure, Failure::NoVisibleWord) << "a hidden Word is not seen";
    IDispatch* empty = StartVisibleWord(); // 2, no document
    IDispatch* docs = nullptr;
    IDispatch* app = StartVisibleWord(); // 3
    // The document gets a folder of its own, so that the folder can be removed later without
    // touching C:\docs.
    CreateDirectoryA("C:\\gone", nullptr);
    WriteFile("C:\\gone\\a.rtf", "{\\rtf1 gone\\par}");
    IDispatch* doomed = Open(app, "C:\\gone\\a.rtf", &docs);
    std::vector<Arg> readOnly = OpenArgs(kPlain);
    // The third argument asks for a read-only open. As the document opened last, plain.rtf is then
    // the active one, and the actions on Word 3 below apply to it.
    readOnly[2] = Arg::I2(1);
    IDispatch* locked = Call(docs, 0x13, DISPATCH_METHOD, readOnly).TakeObject();
    ASSERT_NE(locked, nullptr);
    const std::string plain = ReadFile(kPlain);

    // The actions run while the array is being filled, from top to bottom, before the loop checks
    // the first of them. Each row relies on the earlier ones having changed nothing.
    struct
    {
        const char* what;
        person::Outcome outcome;
        Failure failure;
        const char* says;
    } cases[] = {
        {"no such Word", person::Type(7, "x"), Failure::NoSuchWord, "there is no visible Word 7"},
        {"negative", person::Close(-1), Failure::NoSuchWord, "-1"},
        {"no document: type", person::Type(2, "x"), Failure::NoDocument,
         "Word 2 has no document open"},
        {"no document: replace", person::Replace(2, "a", "b"), Failure::NoDocument, "Word 2"},
        {"no document: save", person::Save(2), Failure::NoDocument, "Word 2"},
        {"no document: close", person::Close(2), Failure::NoDocument, "Word 2"},
        {"empty text", person::Type(3, ""), Failure::BadText, "empty"},
        {"not code page text", person::Type(3, "\xFF\xFF"), Failure::BadText, "code page 949"},
        {"empty search", person::Replace(3, "", "x"), Failure::BadText, "empty"},
        {"not found", person::Replace(3, "absent", "x"), Failure::NotFound,
         "\"absent\" is not in plain.rtf"},
        {"case matters", person::Replace(3, "BOLD", "x"), Failure::NotFound, "BOLD"},
        {"read-only", person::Save(3), Failure::ReadOnly, "C:\\docs\\plain.rtf"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.outcome.failure, c.failure) << c.what;
        EXPECT_NE(c.outcome.message.find(c.says), std::string::npos)
            << c.what << ": " << c.outcome.message;
    }
    // These checks come after the whole table, so an edit or a write by any refused action would
    // show here.
    EXPECT_TRUE(Saved(locked));
    EXPECT_EQ(ReadFile(kPlain), plain);

    // A save the system refuses reports Word's message and keeps the changes unsaved.
    ASSERT_EQ(Call(locked, 0x451, DISPATCH_METHOD, {Arg::I2(0)}).hr, S_OK);
    // With plain.rtf closed, a.rtf is the active document and takes this text. Its folder is then
    // removed, so the save has nowhere to write.
    ASSERT_TRUE(person::Type(3, "more "));
    std::filesystem::remove_all(platform::MapPath("C:\\gone"));
    person::Outcome failed = person::Save(3);
    EXPECT_EQ(failed.failure, Failure::WordError);
    EXPECT_EQ(failed.message, "The document name or path is not valid. (C:\\gone\\a.rtf)");
    EXPECT_FALSE(Saved(doomed));
    // The save comes before the closing. As it fails, the quit stops there, and both the document
    // and Word stay open.
    EXPECT_EQ(person::Quit(3, person::Unsaved::Save).failure, Failure::WordError);
    EXPECT_EQ(Count(docs), 1) << "a quit whose save fails closes nothing";

    EXPECT_TRUE(person::Quit(2)) << "a Word without documents quits";
    // The Word without documents has just quit, so only these two are left to end.
    for (IDispatch* a : {hidden, app})
        Call(a, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    for (IDispatch* p : {locked, doomed, docs, app, empty, hidden})
        p->Release();
}
} // namespace
