// The Word substitute on real documents: every corpus document opened and saved keeps its
// text, repair drops what the editor cannot take, find and replace, save, and printing.
#include "WordFixture.h"

#include "platform/word/EngineDocument.h"

#include <algorithm>
#include <filesystem>

using namespace wordtest;

namespace
{
// Takes a host path as it is, for corpus files outside the test root; ReadFile maps a Windows path
// instead. A missing file gives an empty string.
std::string Slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WordDocuments : public WordFixture
{
};

TEST_F(WordDocuments, EveryCorpusDocumentKeepsItsTextThroughOpenAndSaveAs)
{
    IDispatch* app = StartWord();
    ASSERT_NE(app, nullptr);
    // Counts the documents that went the whole way; empty files are skipped before the count. The
    // check after the loop keeps the test from passing on a missing or nearly empty corpus.
    size_t documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORPUS_DIR))
    {
        if (entry.path().extension() != ".rtf")
            continue;
        const std::string name = entry.path().filename().string();
        const std::string original = Slurp(entry.path());
        const std::string source = "C:\\corpus\\" + name;
        // From the second document on the folders exist and these calls fail, which does no harm;
        // the results are ignored.
        CreateDirectoryA("C:\\corpus", nullptr);
        CreateDirectoryA("C:\\saved", nullptr);
        WriteFile(source, original);

        IDispatch* docs = Get(app, 0x6);
        Outcome opened = Call(docs, 0x13, DISPATCH_METHOD, OpenArgs(source), Pass::ByReference);
        if (original.empty())
        {
            // An empty file is no document.
            EXPECT_EQ(opened.hr, DISP_E_EXCEPTION) << name;
            EXPECT_EQ(opened.wordError, 5792) << name;
            // The collection was fetched for this round of the loop, so it must be released before
            // going on to the next.
            docs->Release();
            continue;
        }
        ASSERT_EQ(opened.hr, S_OK) << name << ": " << opened.description;
        IDispatch* doc = opened.TakeObject();
        const std::string target = "C:\\saved\\" + name;
        Outcome saved = Call(doc, 0x178, DISPATCH_METHOD, SaveAsArgs(target), Pass::ByReference);
        ASSERT_EQ(saved.hr, S_OK) << name << ": " << saved.description;
        // Opening and saving under another name must not write to the source, even when the text
        // needed repair.
        EXPECT_EQ(ReadFile(source), original) << name << ": the source is untouched";

        std::u16string before = RawEngineText(original);
        // The raw reader shows an invalid byte as U+FFFD, while Word's output leaves it out.
        // Removing the character from the expected text makes the two comparable.
        before.erase(std::remove(before.begin(), before.end(), u'\xFFFD'), before.end());
        const std::string written = ReadFile(target);
        EXPECT_EQ(written.compare(0, 5, "{\\rtf"), 0) << name;
        EXPECT_EQ(RawEngineText(written), before) << name;
        EXPECT_EQ(Call(doc, 0x451, DISPATCH_METHOD, {Arg::I2(0)}).hr, S_OK);
        doc->Release();
        docs->Release();
        ++documents;
    }
    EXPECT_GT(documents, 40u);
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}

// The repair: what the editor cannot take is dropped, the rest stays.
TEST_F(WordDocuments, OpeningAndSavingDropsTheBytesTheEditorCannotTake)
{
    // The sample holds two control bytes (01 and 1F), a real tab, two Korean characters of two
    // bytes each (C7 D1 and B1 DB), and the bytes 80 and FF, which form no character in code page
    // 949.
    const std::string dirty = "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\fcharset129 Gulim;}}\r\n"
                              "\\f0 first\x01 line\\par\r\n"
                              "tab\there\x1F\\par\r\n"
                              "\xC7\xD1\xB1\xDB and \x80 alone\xFF\\par\r\n"
                              "}\r\n";
    WriteFile("C:\\dirty.rtf", dirty);
    IDispatch* app = StartWord();
    IDispatch* doc = Open(app, "C:\\dirty.rtf");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(Call(doc, 0x178, DISPATCH_METHOD, SaveAsArgs("C:\\clean.rtf"), Pass::ByReference).hr,
              S_OK);
    const std::string clean = ReadFile("C:\\clean.rtf");
    // The tab and the Korean pairs stay. Byte 80 stood between two blanks, so dropping it leaves
    // both of them after "and".
    EXPECT_EQ(RawEngineText(clean), u"first line\rtab\there\r\uD55C\uAE00 and  alone\r");
    // What the control's scan accepts: read in text mode (CR LF as LF), no control byte but
    // LF, and no byte of 0x80 or more.
    std::string textMode;
    // Only a CR followed by LF is dropped. A lone CR stays in and fails the check below, as it
    // would be a control byte.
    for (size_t i = 0; i < clean.size(); ++i)
        if (!(clean[i] == '\r' && i + 1 < clean.size() && clean[i + 1] == '\n'))
            textMode += clean[i];
    // The bytes are taken as unsigned, since those from 0x80 on could be negative as plain char.
    // Korean text passes only if written as escapes, and the tab only if written as a control
    // word.
    for (unsigned char c : textMode)
    {
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x80)) << "byte " << int(c);
    }
    EXPECT_EQ(ReadFile("C:\\dirty.rtf"), dirty);
    doc->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}

TEST_F(WordDocuments, SavedFollowsReplacementsAndSaves)
{
    // Offsets in the text "Hello world, hello World world": the first "world" is at 6, "World" at
    // 19 and the last "world" at 25.
    WriteFile("C:\\doc.rtf", "{\\rtf1\\ansi {\\b Hello} world, hello World world\\par}");
    IDispatch* app = StartWord();
    IDispatch* doc = Open(app, "C:\\doc.rtf");
    ASSERT_NE(doc, nullptr);
    Outcome saved = Call(doc, 0x28, DISPATCH_PROPERTYGET);
    EXPECT_EQ(saved.result.vt, VT_BOOL);
    // A document just opened counts as saved.
    EXPECT_EQ(saved.result.boolVal, VARIANT_TRUE);

    IDispatch* selection = Get(app, 0x5);
    IDispatch* find = Get(selection, 0x106);
    // Searches from the start of the document and replaces one match. It returns whether there was
    // one, and leaves the selection on the replaced text.
    auto execute = [&](const std::string& what, const std::string& with)
    {
        std::vector<Arg> args(15, Arg::Missing());
        args[0] = Arg::Text(what);
        // Positions 1 and 2 ask for matching case and whole words, and position 6 for a forward
        // search.
        args[1] = args[2] = args[6] = Arg::I2(1);
        args[3] = args[4] = args[5] = args[8] = Arg::I2(0);
        args[7] = Arg::I2(0);
        args[9] = Arg::Text(with);
        args[10] = Arg::I2(1);
        // The selection is set back to the start first; otherwise each search would go on from the
        // match before it.
        EXPECT_EQ(Call(selection, 0x64, DISPATCH_METHOD, {Arg::I4(0), Arg::I4(0)}).hr, S_OK);
        Outcome o = Call(find, 0x1BC, DISPATCH_METHOD, args, Pass::ByReference);
        EXPECT_EQ(o.hr, S_OK);
        EXPECT_EQ(o.result.vt, VT_BOOL);
        return o.result.boolVal != VARIANT_FALSE;
    };
    // Whole words, case-sensitive, first occurrence after the start each time.
    EXPECT_TRUE(execute("world", "Earth"));
    auto selStart = [&] { return Call(selection, 0x3, DISPATCH_PROPERTYGET).result.lVal; };
    auto selEnd = [&] { return Call(selection, 0x4, DISPATCH_PROPERTYGET).result.lVal; };
    // "Earth" is as long as "world", so the selection covers 6 to 11 and later offsets do not
    // move.
    EXPECT_EQ(selStart(), 6);
    EXPECT_EQ(selEnd(), 11) << "the selection is on the replaced text";
    EXPECT_EQ(Call(doc, 0x28, DISPATCH_PROPERTYGET).result.boolVal, VARIANT_FALSE);
    // The first "world" is gone, so the same search now passes over "World" and finds the one at
    // 25.
    EXPECT_TRUE(execute("world", "Earth"));
    EXPECT_FALSE(execute("world", "Earth")) << "\"World\" differs in case";
    EXPECT_FALSE(execute("ello", "x")) << "only inside a word";
    EXPECT_FALSE(execute("w.*d", "x")) << "no wildcards";

    // This call takes no path: the document is written back to the file it was opened from, and
    // Saved turns true again.
    ASSERT_EQ(Call(doc, 0x6C, DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(Call(doc, 0x28, DISPATCH_PROPERTYGET).result.boolVal, VARIANT_TRUE);
    const std::string written = ReadFile("C:\\doc.rtf");
    EXPECT_EQ(RawEngineText(written), u"Hello Earth, hello World Earth\r");
    // The bold word was not part of any replacement and must still carry its formatting in the
    // file.
    EXPECT_NE(written.find("\\b Hello"), std::string::npos) << written;
    find->Release();
    selection->Release();
    doc->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}

TEST_F(WordDocuments, ReplacementKeepsTheFormattingAroundIt)
{
    WriteFile("C:\\f.rtf", "{\\rtf1\\ansi plain {\\b bold target here} plain\\par}");
    IDispatch* app = StartWord();
    IDispatch* doc = Open(app, "C:\\f.rtf");
    IDispatch* selection = Get(app, 0x5);
    IDispatch* find = Get(selection, 0x106);
    // Unlike the search in the test before, only the text, the replacement and the single-replace
    // flag are given. The rest are left out, so the defaults must find the word too.
    std::vector<Arg> args(15, Arg::Missing());
    args[0] = Arg::Text("target");
    args[9] = Arg::Text("changed");
    args[10] = Arg::I2(1);
    ASSERT_EQ(Call(find, 0x1BC, DISPATCH_METHOD, args).result.boolVal, VARIANT_TRUE);
    // The arguments go by value here, as a script passes them; the other tests save with arguments
    // by reference.
    ASSERT_EQ(Call(doc, 0x178, DISPATCH_METHOD, SaveAsArgs("C:\\g.doc")).hr, S_OK);
    const std::string written = ReadFile("C:\\g.doc");
    EXPECT_EQ(written.compare(0, 5, "{\\rtf"), 0) << "RTF whatever the extension";
    // Reading the file back with the engine proves that it is valid and that the new word can be
    // found in it.
    platform::word::EngineDocument reread;
    reread.Load(written);
    CHARRANGE found{};
    ASSERT_TRUE(reread.Find(u"changed", CHARRANGE{0, -1}, true, true, true, found));
    // The replaced word is bold like its neighbours.
    EXPECT_NE(written.find("bold changed here"), std::string::npos) << written;
    find->Release();
    selection->Release();
    doc->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}

TEST_F(WordDocuments, PrintOutWritesOneJobPerCall)
{
    WriteFile("C:\\p.rtf", "{\\rtf1\\ansi printed\\par}");
    IDispatch* app = StartWord();
    IDispatch* doc = Open(app, "C:\\p.rtf");
    // Position 0 is the background flag and position 7 the number of copies; both appear in the
    // job's text file below.
    std::vector<Arg> args(18, Arg::Missing());
    args[0] = Arg::I2(0);
    args[7] = Arg::I4(1);
    ASSERT_EQ(Call(doc, 0x1BE, DISPATCH_METHOD, args, Pass::ByReference).hr, S_OK);
    // The same arguments again must make a second job and not overwrite the first.
    ASSERT_EQ(Call(doc, 0x1BE, DISPATCH_METHOD, args, Pass::ByReference).hr, S_OK);
    const std::string spool = platform::word::test::SpoolFolder();
    EXPECT_EQ(RawEngineText(ReadFile(spool + "/job-1.rtf")), u"printed\r");
    EXPECT_EQ(ReadFile(spool + "/job-1.txt"), "Document=C:\\p.rtf\nBackground=0\nCopies=1\n");
    // The jobs are looked up by number, so numbering has to start at 1 in this test whatever ran
    // before it.
    EXPECT_TRUE(Exists(spool + "/job-2.rtf"));
    EXPECT_FALSE(Exists(spool + "/job-3.rtf"));
    doc->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}
} // namespace

namespace
{
TEST_F(WordDocuments, FindGoesBackwardsAndWrapsAsAsked)
{
    // Offsets in the text: "one" is at 0 and 8, "two" at 4 and 12, and the paragraph mark at 15.
    WriteFile("C:\\w.rtf", "{\\rtf1\\ansi one two one two\\par}");
    IDispatch* app = StartWord();
    IDispatch* doc = Open(app, "C:\\w.rtf");
    IDispatch* selection = Get(app, 0x5);
    IDispatch* find = Get(selection, 0x106);
    // Puts an empty selection at the given offset, searches for "one", and returns where the match
    // starts, or -1 for none. No real start is negative, so -1 cannot be mistaken for a match.
    auto findFrom = [&](LONG at, bool forward, LONG wrap)
    {
        Call(selection, 0x64, DISPATCH_METHOD, {Arg::I4(at), Arg::I4(at)});
        std::vector<Arg> args(15, Arg::Missing());
        args[0] = Arg::Text("one");
        args[6] = Arg::I2(forward ? 1 : 0);
        args[7] = Arg::I4(wrap);
        if (Call(find, 0x1BC, DISPATCH_METHOD, args).result.boolVal == VARIANT_FALSE)
            return LONG(-1);
        return Call(selection, 0x3, DISPATCH_PROPERTYGET).result.lVal;
    };
    // The match at 0 begins before the offset 1, so the next one is at 8.
    EXPECT_EQ(findFrom(1, true, 0), 8);
    EXPECT_EQ(findFrom(9, true, 0), -1) << "wdFindStop";
    EXPECT_EQ(findFrom(9, true, 1), 0) << "wdFindContinue goes on at the start";
    EXPECT_EQ(findFrom(15, false, 0), 8) << "backwards: the nearest before";
    // The only "one" before this offset covers 0 to 3 and so reaches past 2; it does not count as
    // lying before it.
    EXPECT_EQ(findFrom(2, false, 0), -1);
    find->Release();
    selection->Release();
    doc->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}
// A document is what its file held when it was opened: a file changed or deleted afterwards
// changes nothing in it until Revert reads the file again. The selection is kept inside the
// document from the first call on.
TEST_F(WordDocuments, AnOpenedDocumentIsTheFileAsItWasAtOpen)
{
    WriteFile("C:\\snap.rtf", "{\\rtf1\\ansi first text\\par}");
    IDispatch* app = StartWord();
    IDispatch* docs = nullptr;
    IDispatch* doc = Open(app, "C:\\snap.rtf", &docs);
    ASSERT_NE(doc, nullptr);
    // The file is rewritten before anything has asked for the document's content, so the document
    // must already hold the bytes read at opening.
    WriteFile("C:\\snap.rtf", "{\\rtf1\\ansi second version\\par}");
    IDispatch* selection = Get(app, 0x5);
    // "first text" and its paragraph mark make 11 characters, so both ends, 100 and 200, are
    // brought down to 11.
    Call(selection, 0x64, DISPATCH_METHOD, {Arg::I4(100), Arg::I4(200)});
    EXPECT_EQ(Call(selection, 0x3, DISPATCH_PROPERTYGET).result.lVal, 11)
        << "clamped to the length of the text opened";
    EXPECT_EQ(Call(selection, 0x4, DISPATCH_PROPERTYGET).result.lVal, 11);
    // Negative ends are brought up to 0 in the same way.
    Call(selection, 0x64, DISPATCH_METHOD, {Arg::I4(-5), Arg::I4(-1)});
    EXPECT_EQ(Call(selection, 0x3, DISPATCH_PROPERTYGET).result.lVal, 0);
    EXPECT_EQ(Call(selection, 0x4, DISPATCH_PROPERTYGET).result.lVal, 0);

    ASSERT_EQ(Call(doc, 0x178, DISPATCH_METHOD, SaveAsArgs("C:\\snap1.rtf"), Pass::ByReference).hr,
              S_OK);
    EXPECT_EQ(RawEngineText(ReadFile("C:\\snap1.rtf")), u"first text\r");

    // Opened again with Revert: the file as it is now.
    std::vector<Arg> revert = OpenArgs("C:\\snap1.rtf");
    // The file that the first document was just saved to is replaced, so the text shows which
    // content the next opening takes.
    WriteFile("C:\\snap1.rtf", "{\\rtf1\\ansi third\\par}");
    // Sets Revert, which OpenArgs leaves at 0; -1 is the Automation value for true, passed here as
    // an integer.
    revert[6] = Arg::I2(-1);
    Outcome again = Call(docs, 0x13, DISPATCH_METHOD, revert, Pass::ByReference);
    ASSERT_EQ(again.hr, S_OK) << again.description;
    IDispatch* reverted = again.TakeObject();
    // The file is gone before the save, so the text written can come only from what the document
    // holds.
    DeleteFileA("C:\\snap1.rtf");
    ASSERT_EQ(Call(reverted, 0x178, DISPATCH_METHOD, SaveAsArgs("C:\\snap2.rtf"),
                   Pass::ByReference)
                  .hr,
              S_OK);
    EXPECT_EQ(RawEngineText(ReadFile("C:\\snap2.rtf")), u"third\r");

    reverted->Release();
    selection->Release();
    doc->Release();
    docs->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}
// What the engine writes is a fixed point: read and written again, it is the same bytes. A
// document opened from such a file and saved unchanged is written without being parsed.
TEST_F(WordDocuments, WhatTheEngineWritesReadsBackToTheSameBytes)
{
    size_t documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CORPUS_DIR))
    {
        if (entry.path().extension() != ".rtf")
            continue;
        // Each corpus file goes through two separate documents: the first turns it into the
        // engine's own RTF, the second reads that RTF and writes it again.
        platform::word::EngineDocument first;
        first.Load(Slurp(entry.path()));
        const std::string written = first.SaveRtf();
        platform::word::EngineDocument second;
        EXPECT_EQ(second.Load(written), 0u) << entry.path().filename();
        // The bytes are compared, not just the text, so formatting and line ends have to be stable
        // as well.
        EXPECT_EQ(second.SaveRtf(), written) << entry.path().filename();
        ++documents;
    }
    EXPECT_GT(documents, 40u);
}

// A document saved before anything needed its content is converted without the engine's
// window: it writes what the window would have written after reading it, invalid characters
// left out the same way, and afterwards holds the same text.
TEST_F(WordDocuments, ConvertingWithoutTheWindowWritesWhatTheWindowWould)
{
    std::vector<std::pair<std::string, std::string>> documents = {
        {"CR LF line ends", "{\\rtf1\\ansi one\\par\r\ntwo\\par\r\n}"},
        {"a tab and control bytes", "{\\rtf1\\ansi a\tb\x01 c\x1F\\par}"},
        {"bytes of no character", "{\\rtf1\\ansi\\ansicpg949 x\x80y\xFFz {\\b b\x80}\\par}"},
        {"only invalid text", "{\\rtf1\\ansi \x01\x02\\par}"},
        {"a replacement character in the text", "{\\rtf1\\ansi a\\u65533?b\\par}"},
        {"Korean in a font of charset 129",
         "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\fcharset129 Gulim;}}\\f0 "
         "\\'c7\\'d1\\'b1\\'db\r\n\\par}"},
        {"no text", "{\\rtf1\\ansi}"},
    };
    // The corpus files join the small cases, so both pass through the same comparison.
    for (const auto& entry : std::filesystem::directory_iterator(CORPUS_DIR))
        if (entry.path().extension() == ".rtf")
            documents.emplace_back(entry.path().filename().string(), Slurp(entry.path()));
    for (const auto& [name, rtf] : documents)
    {
        platform::word::EngineDocument converted;
        converted.LoadWhenNeeded(rtf);
        // Must be the first call after loading. Asking for the text or the length before it would
        // read the document into the window, and the test would compare the window with itself.
        const std::string withoutWindow = converted.SaveRtf();
        platform::word::EngineDocument read;
        read.LoadWhenNeeded(rtf);
        read.Length(); // reads it into the window
        EXPECT_EQ(withoutWindow, read.SaveRtf()) << name;
        // Only now is the converted document asked for its text, after the save, to show that
        // saving without the window did not lose or change it.
        EXPECT_EQ(converted.Text(), read.Text()) << name;
    }
}

// Through Word: a file the engine wrote, opened and saved unchanged, is the same bytes again;
// a file rewritten by someone else in its place (of the same size) is read and repaired, and
// so is a document changed after opening.
TEST_F(WordDocuments, SavingAnUnchangedDocumentTheEngineWroteKeepsItsBytes)
{
    // Two control bytes make the first save a real repair, so the bytes written are the engine's
    // and not a copy of the input.
    const std::string dirty = "{\\rtf1\\ansi one\x01 two\x1F three\\par}";
    WriteFile("C:\\dirty.rtf", dirty);
    IDispatch* app = StartWord();
    IDispatch* docs = nullptr;
    IDispatch* doc = Open(app, "C:\\dirty.rtf", &docs);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(Call(doc, 0x178, DISPATCH_METHOD, SaveAsArgs("C:\\w1.rtf"), Pass::ByReference).hr,
              S_OK);
    // The first document is finished with before its file is opened again, so that the next
    // opening starts from the file.
    Call(doc, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    doc->Release();
    const std::string written = ReadFile("C:\\w1.rtf");
    EXPECT_EQ(RawEngineText(written), u"one two three\r");

    // Opens a file, replaces "two" by "2" if asked, saves under another name and returns the bytes
    // written. The document is released each time, while the application stays the same across the
    // calls.
    auto saveAgain = [&](const std::string& from, const std::string& to, bool change)
    {
        IDispatch* again = Open(app, from);
        if (change)
        {
            IDispatch* selection = Get(app, 0x5);
            IDispatch* find = Get(selection, 0x106);
            std::vector<Arg> args(15, Arg::Missing());
            args[0] = Arg::Text("two");
            args[9] = Arg::Text("2");
            // The flag is a 32-bit integer here and a 16-bit one in the other tests; both must be
            // accepted.
            args[10] = Arg::I4(1);
            EXPECT_EQ(Call(find, 0x1BC, DISPATCH_METHOD, args).result.boolVal, VARIANT_TRUE);
            find->Release();
            selection->Release();
        }
        EXPECT_EQ(Call(again, 0x178, DISPATCH_METHOD, SaveAsArgs(to), Pass::ByReference).hr, S_OK);
        Call(again, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
        again->Release();
        return ReadFile(to);
    };
    EXPECT_EQ(saveAgain("C:\\w1.rtf", "C:\\w2.rtf", false), written);
    // The file is one the engine wrote, but the document has changed since, so its bytes cannot
    // simply be written out again.
    EXPECT_EQ(RawEngineText(saveAgain("C:\\w2.rtf", "C:\\w3.rtf", true)), u"one 2 three\r");

    // Someone else's bytes under the name the engine wrote, as long as what it wrote.
    std::string other = "{\\rtf1\\ansi four\x01 five\\par}";
    // The padding below is the difference of two unsigned sizes, which would wrap to a huge number
    // if the new text were the longer one.
    ASSERT_LT(other.size(), written.size());
    // The blanks go in before the closing brace, so the file stays one complete group. They become
    // text after the paragraph, which is why only the first 10 characters are compared below.
    other.insert(other.size() - 1, written.size() - other.size(), ' ');
    WriteFile("C:\\w1.rtf", other);
    // Name and size are those of the file the engine wrote; only the content tells that this one
    // must be read and repaired.
    const std::string repaired = saveAgain("C:\\w1.rtf", "C:\\w4.rtf", false);
    EXPECT_EQ(RawEngineText(repaired).substr(0, 10), u"four five\r");
    // The control byte must be gone from the bytes, not only from the text that the reader shows.
    EXPECT_EQ(repaired.find('\x01'), std::string::npos);

    docs->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}
} // namespace
