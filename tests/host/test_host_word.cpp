// The word commands of the terminal host on a visible Word that an automation client started
// in the same process, as ModifyWithWord leaves one to the user.
#include "host/CommandInterpreter.h"
#include "host/HostSession.h"
#include "tests/platform/word/WordFixture.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace
{
using namespace wordtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Drives Word through two doors at once: the test starts Word and opens a document by automation,
// then gives the host's word commands as a person would and checks the effect through the
// automation objects and the file on disk. Both sides see the same Words because they run in one
// process. The test is one long sequence in which each step relies on the state left by the one
// before, from typing through saving and closing to quitting.
class HostWord : public WordFixture
{
protected:
    // Runs command lines in an interpreter without a control and gives what each printed.
    std::vector<std::string> Run(const std::string& line)
    {
        std::istringstream in;
        std::ostringstream out;
        host::Terminal terminal(in, out, host::Echo::Lines);
        // Session and interpreter are new for each line, so whatever one command leaves for the
        // next lives in Word and not in the host.
        host::HostSession session(terminal); // not started: no control
        host::CommandInterpreter interpreter(session, terminal);
        // True also for commands that print an error, so a caller has to judge success by the
        // lines returned.
        EXPECT_TRUE(interpreter.Execute(line));
        std::vector<std::string> lines;
        std::istringstream printed(out.str());
        for (std::string l; std::getline(printed, l);)
            lines.push_back(l);
        return lines;
    }
};

TEST_F(HostWord, ThePersonEditsSavesClosesAndQuitsAVisibleWord)
{
    CreateDirectoryA("C:\\docs", nullptr);
    const std::string path = "C:\\docs\\ko-basic.rtf";
    std::ifstream corpus(std::filesystem::path(CORPUS_DIR) / "ko-basic.rtf", std::ios::binary);
    const std::string original(std::istreambuf_iterator<char>(corpus), {});
    WriteFile(path, original);
    // Started first so that the visible Word gets number 2; this shows that a hidden Word keeps
    // its number but is neither listed nor accepted by a command.
    IDispatch* hidden = StartWord(); // Word 1 is not shown
    IDispatch* app = StartWord();    // Word 2
    ASSERT_EQ(Call(app, 0x17, DISPATCH_PROPERTYPUT, {Arg::Bool(true)}).hr, S_OK);
    IDispatch* docs = nullptr;
    IDispatch* doc = Open(app, path, &docs);

    EXPECT_THAT(Run("word list"),
                ElementsAre("Word 2 \"Microsoft Word\": 1 document",
                            "  ko-basic.rtf  C:\\docs\\ko-basic.rtf  saved  (active)"));
    EXPECT_THAT(Run("word type 1 x"),
                ElementsAre("error: word type: there is no visible Word 1 ('word list' shows the "
                            "visible Words)"));
    // The blank inside the quotes counts: two syllables, a colon and a blank make 4 characters.
    EXPECT_THAT(Run("word type 2 \"메모: \""),
                ElementsAre("Word 2: typed 4 characters into ko-basic.rtf"));
    EXPECT_EQ(Call(doc, 0x28, DISPATCH_PROPERTYGET).result.boolVal, VARIANT_FALSE);
    EXPECT_THAT(Run("word list")[1], HasSubstr("modified"));
    EXPECT_THAT(Run("word append 2 끝 맺음"),
                ElementsAre("Word 2: typed 4 characters into ko-basic.rtf"));
    EXPECT_THAT(Run("word replace 2 요청서 \"보고 문서\""),
                ElementsAre("Word 2: replaced \"요청서\" by \"보고 문서\" in ko-basic.rtf"));
    EXPECT_THAT(Run("word replace 2 없는말 x"),
                ElementsAre("error: word replace: \"없는말\" is not in ko-basic.rtf"));
    EXPECT_THAT(Run("word close 2"),
                ElementsAre("error: word close: ko-basic.rtf has changes that are not saved "
                            "('word save 2' first, or 'word close 2 save' or 'word close 2 "
                            "discard')"));
    // The edits are in Word's memory only: until the save, the file still has its original bytes.
    EXPECT_EQ(ReadFile(path), original);

    EXPECT_THAT(Run("word save 2"), ElementsAre("Word 2: saved C:\\docs\\ko-basic.rtf"));
    EXPECT_EQ(Call(doc, 0x28, DISPATCH_PROPERTYGET).result.boolVal, VARIANT_TRUE);
    const std::u16string text = RawEngineText(ReadFile(path));
    EXPECT_EQ(text.rfind(u"메모: 안녕하세요.", 0), 0u) << platform::FromUtf16(text, CP_UTF8);
    EXPECT_NE(text.find(u"결재 보고 문서: 2024년"), std::u16string::npos);
    // The last ten units are five of the old text, the four appended and the paragraph mark, so
    // append adds to the last paragraph and opens no new one.
    EXPECT_EQ(text.substr(text.size() - 10), u"적힙니다.끝 맺음\r") << "before the last mark";

    EXPECT_THAT(Run("word close 2"), ElementsAre("Word 2: closed ko-basic.rtf"));
    EXPECT_EQ(Call(docs, 0x2, DISPATCH_PROPERTYGET).result.lVal, 0);
    EXPECT_THAT(Run("word save 2"),
                ElementsAre("error: word save: Word 2 has no document open"));
    EXPECT_THAT(Run("word list"), ElementsAre("Word 2 \"Microsoft Word\": no document"));
    EXPECT_THAT(Run("word quit 2"), ElementsAre("Word 2: Word 2 quit"));
    // The reference is still held, but the application behind it is gone, so calls report a
    // disconnect.
    EXPECT_EQ(Call(app, 0x17, DISPATCH_PROPERTYGET).hr, RPC_E_DISCONNECTED);
    EXPECT_THAT(Run("word list"), ElementsAre("no Word is visible"));

    // Word 1 is still running and no word command reaches it, so the test deals with it by
    // automation before the references are released.
    Call(hidden, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    for (IDispatch* p : {doc, docs, app, hidden})
        p->Release();
}
} // namespace
