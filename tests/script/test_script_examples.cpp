// The examples run as their users run them: word.js on a corpus document, mail-merge.js on a
// Korean letter and a CSV file.
#include "tests/script/ScriptRun.h"

#include "platform/win/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace scripttest
{
namespace
{
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Gives each test a fresh root that the scripts, the Word substitute and the print spool work in.
// A test writes its input files there, runs an example script and checks the exit code and the
// echoed lines, then opens the saved letters in a second script through WordFinds to see what
// really went into them.
class ScriptExamples : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
};

// Whether Word finds `text` in the RTF file, asked through a script.
bool WordFinds(const std::string& root, const std::string& path, const std::string& text)
{
    // Path and text travel as script arguments, so quotes, backslashes and Korean in them need no
    // escaping in the source. The selection is first collapsed to the start of the document, so
    // the forward, case-sensitive search begins there.
    ScriptRun run = RunScript(root, R"(
var w = new ActiveXObject("Word.Application");
var d = w.Documents.Open(WScript.Arguments.Item(0));
w.Selection.SetRange(0, 0);
WScript.Echo(w.Selection.Find.Execute(WScript.Arguments.Item(1), true, false, false, false,
                                      false, true, 1));
w.Quit();
)",
                              {path, text});
    // An ASSERT cannot stand here, because it returns without a value and this function returns
    // bool.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // The emptiness check comes first because back() on an empty vector is undefined. A script
    // that failed before its echo yields false, which an EXPECT_FALSE caller would accept, but the
    // exit code check above has by then failed the test.
    return !run.lines.empty() && run.lines.back() == "true";
}

TEST_F(ScriptExamples, WordOpensReplacesSavesAsAndQuits)
{
    std::string source = root.Path() + "/ko-basic.rtf";
    // The script gets a copy, so the corpus document itself stays out of its reach.
    WriteFile(source, ReadFile(std::filesystem::path(CORPUS_DIR) / "ko-basic.rtf"));
    std::string target = root.Path() + "/changed.rtf";
    ScriptRun run = RunScriptFile(EXAMPLES_DIR "/word.js", {source, target, "회의", "모임"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.lines,
                ElementsAre("opened " + source + " (1 document)",
                            "replaced \"회의\" by \"모임\"", "saved: false", "saved as " + target,
                            "Word has quit"));
    // One replacement, the first occurrence.
    EXPECT_TRUE(WordFinds(root.Path(), target, "다음 주 모임는"));
    // 대회의실 contains 회의 too and would read 대모임실 had every occurrence been replaced.
    EXPECT_TRUE(WordFinds(root.Path(), target, "본사 3층 대회의실"));
    EXPECT_FALSE(WordFinds(root.Path(), target, "다음 주 회의는"));
    EXPECT_TRUE(WordFinds(root.Path(), source, "다음 주 회의는")); // the source is kept

    // A text that is absent is an ordinary outcome with exit code 0, while a call without
    // arguments, further down, ends with 2.
    run = RunScriptFile(EXAMPLES_DIR "/word.js", {source, target, "없는 낱말"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.lines, testing::Contains("\"없는 낱말\" is not in the document"));
    run = RunScriptFile(EXAMPLES_DIR "/word.js", {});
    EXPECT_EQ(run.exitCode, 2);
}

// RTF for UTF-8 text: every character beyond ASCII as \uN?, braces and backslashes escaped.
std::string RtfOf(const std::string& utf8)
{
    // The space at the end closes \fs20. Without it a text beginning with 1 would be read as
    // \fs201.
    std::string rtf = "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0 Gulim;}}\\f0\\fs20 ";
    for (size_t i = 0; i < utf8.size();)
    {
        // Where char is signed, a byte from 0x80 up is negative and would pass the ASCII test
        // below, hence the cast.
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80)
        {
            // RTF readers skip a bare line break, so a new line must become \par. The break
            // written after it ends the control word.
            if (utf8[i] == '\n')
                rtf += "\\par\n";
            else if (utf8[i] == '{' || utf8[i] == '}' || utf8[i] == '\\')
                rtf += std::string("\\") + utf8[i];
            else
                rtf += utf8[i];
            ++i;
            continue;
        }
        int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        // Keeps the payload bits of the lead byte; the loop adds six bits per following byte, so
        // the input must be whole UTF-8. For 성 (EC 84 B1) the length is 3 and the mask 0x0F: 0x0C,
        // then 0x304, then 0xC131.
        unsigned code = b & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        rtf += "\\u" + std::to_string(static_cast<int>(static_cast<short>(code))) + "?";
        i += length;
    }
    return rtf + "}";
}

TEST_F(ScriptExamples, MailMergeWritesAndPrintsOneLetterPerRow)
{
    // The members the merge needs may still be under construction: asked at run time.
    ScriptRun probe = RunScript(root.Path(), R"(
var c = new ActiveXObject("QUILLARET.QuillaretCtrl.1");
var calls = { OpenRtfFile: function () { c.OpenRtfFile("C:\\none.rtf"); },
              ReplaceRtfCode: function () { c.ReplaceRtfCode("a", "b"); },
              Refresh: function () { c.Refresh(); },
              SaveRtfFileAs: function () { c.SaveRtfFileAs(); },
              Print: function () { c.Print(); } };
for (var name in calls) {
  try { calls[name](); } catch (e) { if ((e.number >>> 0) === 0x80004001) WScript.Echo("unbuilt " + name); }
}
)");
    // Gathers the names from lines such as "unbuilt Print"; the prefix is 8 characters long, so
    // substr(8) leaves "Print". The probe stays silent about other errors, since its calls are
    // expected to fail in ordinary ways.
    std::string unbuilt;
    for (const std::string& line : probe.lines)
        if (line.rfind("unbuilt ", 0) == 0)
            unbuilt += line.substr(8) + " ";
    if (!unbuilt.empty())
        GTEST_SKIP() << "these control members still answer E_NOTIMPL: " << unbuilt;

    // The folder drive_c under the root is what the script sees as C:\, so this one is C:\merge to
    // it.
    std::filesystem::create_directories(root.Path() + "/drive_c/merge");
    WriteFile(root.Path() + "/drive_c/merge/letter.rtf",
              RtfOf("{{성명}} 님께\n주소: {{주소}}\n{{성명}} 님의 방문을 기다립니다."));
    // The header row carries the names used between the double braces in the letter. The second
    // row tests CSV quoting: a comma inside a quoted field, and doubled quotes that must come out
    // as single ones.
    WriteFile(root.Path() + "/drive_c/merge/rows.csv",
              "성명,주소\n홍길동,서울시 종로구 1\n\"김, 영희\",\"부산시 \"\"해운대\"\" 2\"\n");
    // One line per save dialog, in the order of the rows, because each letter is saved under the
    // name its dialog is answered with.
    std::string answers;
    for (int i = 1; i <= 2; ++i)
        answers += "C:\\merge\\out\\letter-" + std::to_string(i) + ".rtf\n";
    WriteFile(root.Path() + "/answers.txt", answers);
    ScriptRun run = RunScriptFile(EXAMPLES_DIR "/mail-merge.js",
                                  {"C:\\merge\\letter.rtf", "C:\\merge\\rows.csv", "C:\\merge\\out"},
                                  "", {"--answers", root.Path() + "/answers.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.errors << ::testing::PrintToString(run.lines);
    EXPECT_THAT(run.lines, testing::Contains("letter 1: 홍길동"));
    EXPECT_THAT(run.lines, testing::Contains("letter 2: 김, 영희"));
    EXPECT_THAT(run.lines, testing::Contains("2 of 2 letters saved and printed"));
    EXPECT_THAT(run.lines, testing::Contains(HasSubstr("[progress]")));
    std::string out = root.Path() + "/drive_c/merge/out/";
    EXPECT_TRUE(WordFinds(root.Path(), out + "letter-1.rtf", "홍길동 님의 방문"));
    EXPECT_TRUE(WordFinds(root.Path(), out + "letter-1.rtf", "서울시 종로구 1"));
    EXPECT_FALSE(WordFinds(root.Path(), out + "letter-1.rtf", "{{"));
    EXPECT_TRUE(WordFinds(root.Path(), out + "letter-2.rtf", "부산시 \"해운대\" 2"));
    // One print job (its document and its description) per letter.
    size_t jobs = 0;
    // Adds 1 for each .rtf file, so the description lying beside each document is not counted as a
    // second job.
    for (const auto& entry : std::filesystem::directory_iterator(root.Path() + "/spool"))
        jobs += entry.path().extension() == ".rtf";
    EXPECT_EQ(jobs, 2u);
}
// Run without arguments, as a new user first runs it: the sample letter and its three rows
// beside the script, the save dialogs answered by the sample's answers file.
TEST_F(ScriptExamples, MailMergeWithoutArgumentsMergesTheSampleOfThreeRows)
{
    ScriptRun run = RunScriptFile(EXAMPLES_DIR "/mail-merge.js", {}, "",
                                  {"--answers", EXAMPLES_DIR "/mail-merge/answers.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.errors << ::testing::PrintToString(run.lines);
    EXPECT_THAT(run.lines, testing::Contains("3 of 3 letters saved and printed"));
    std::string out = root.Path() + "/drive_c/merge/out/";
    // In the order of the sample's rows: index 0 belongs to letter-1.rtf.
    const char* names[] = {"홍길동", "김, 영희", "이순신"};
    for (int i = 0; i < 3; ++i)
    {
        std::string letter = out + "letter-" + std::to_string(i + 1) + ".rtf";
        EXPECT_TRUE(WordFinds(root.Path(), letter, std::string(names[i]) + " 님께")) << letter;
        EXPECT_FALSE(WordFinds(root.Path(), letter, "{{")) << letter;
    }
    EXPECT_TRUE(WordFinds(root.Path(), out + "letter-2.rtf", "부산시 \"해운대구\" 2"));
    // The root is new for this test, so the spool holds no jobs of the other merge.
    size_t jobs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(root.Path() + "/spool"))
        jobs += entry.path().extension() == ".rtf";
    EXPECT_EQ(jobs, 3u);
}
} // namespace
} // namespace scripttest
