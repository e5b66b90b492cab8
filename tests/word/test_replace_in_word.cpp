// Replacing text in the Word document of the working copy: one whole-word, case-sensitive,
// literal occurrence per call from the start of the document, Find.Execute's arguments, the
// saved range, a control without a document, Word errors, and host texts that must not reach
// Word (empty, or cut inside a double-byte character).
#include "tests/support/InProcessControl.h"

#include "tests/platform/word/WordFixture.h"
#include "word/WordErrorLog.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// ReplaceText ends its log with one of these two lines. The failure line also closes a call that
// Word refused, a call without a document and a call whose text was turned down, so it tells the
// result and not the cause. The cause, if there is one, stands in the line before it.
const char* const kReplaced = "ReplaceText - out / 텍스트 변경 성공";
const char* const kNotReplaced = "ReplaceText - out / 텍스트 변경 실패";

// Each test goes the same way: Load puts a text into a working copy and opens it in Word, Replace
// enters where the host does, and WordText reads the outcome back from disk. The control is shared
// by the calls of a test, so the saved range and the changed document carry over from one call to
// the next.
class ReplaceInWord : public InProcessControl
{
protected:
    // A working copy holding the text (UTF-8) opened in the control's Word.
    void Load(const std::string& textUtf8)
    {
        // The text goes into the RTF as raw bytes of code page 949, which the header announces so
        // that Korean is decoded correctly. Nothing is escaped, so a test text must hold no
        // backslash or brace.
        ctrl->m_strRtf = CString("{\\rtf1\\ansi\\ansicpg949 ") + Ansi(textUtf8.c_str()).c_str() +
                         CString("\\par}");
        // OpenWord takes the file name from the control, so the working copy has to be made first.
        // A failed ASSERT in this helper ends Load alone; the test that called it goes on.
        ASSERT_TRUE(ctrl->CreateBackupDoc(ctrl->m_strRtf));
        ctrl->OpenWord(ctrl->m_strFileName);
        ASSERT_NE(ctrl->m_wordFind.m_lpDispatch, nullptr);
        // Drops what the loading logged and called, so that a test can compare complete lists for
        // its own calls.
        Forget();
    }
    // The Word document's text (UTF-8, paragraph ends as CR), as Word saves it.
    std::string WordText()
    {
        // The text is read from the file, so changes that exist only in Word must be written
        // first. This clears the unsaved state: a test about that state has to check it before
        // asking for the text.
        ctrl->m_wordDoc.Save();
        return platform::AnsiToUtf8(platform::FromUtf16(
            wordtest::RawEngineText(ReadFile(ctrl->m_strFileName.GetString()))));
    }
    // Goes through ReplaceRtfCode, which logs its own lines and hands the texts on to ReplaceText.
    // Tests that call ReplaceText directly therefore expect a shorter log.
    BOOL Replace(const char* sourceUtf8, const char* targetUtf8)
    {
        return ctrl->ReplaceRtfCode(Ansi(sourceUtf8).c_str(), Ansi(targetUtf8).c_str());
    }
};

// For "one cat and one dog" the first call gives "two cat and one dog", the second "two cat and
// two dog", and the third finds nothing and returns FALSE. Because the search starts at the
// beginning each time, no position has to be kept between calls.
TEST_F(ReplaceInWord, OneWholeWordOccurrencePerCallFromTheStart)
{
    struct Case
    {
        const char* name;
        const char* document;
        const char* source;
        const char* target;
        // The length of this list also sets how many calls are made. A closing FALSE shows that
        // the replacements before it left no further match.
        std::vector<BOOL> results; // of successive calls
        const char* after;
    } cases[] = {
        {"a word that occurs twice",
         "one cat and one dog",
         "one",
         "two",
         {TRUE, TRUE, FALSE},
         "two cat and two dog"},
        {"only inside a longer word",
         "Worldwide and underworld",
         "world",
         "X",
         {FALSE},
         "Worldwide and underworld"},
        {"only in other capitalisation", "Hello World", "world", "X", {FALSE}, "Hello World"},
        {"wildcard ? taken literally", "abc a?c", "a?c", "X", {TRUE, FALSE}, "abc X"},
        {"wildcard * taken literally", "ab abb a*b", "a*b", "X", {TRUE, FALSE}, "ab abb X"},
        {"wildcard [] taken literally", "a b [ab]", "[ab]", "X", {TRUE, FALSE}, "a b X"},
        {"Korean words",
         "가나 다라 가나다 가나",
         "가나",
         "마바",
         {TRUE, TRUE, FALSE},
         "마바 다라 가나다 마바"},
        {"an empty target deletes", "keep drop keep", "drop", "", {TRUE, FALSE}, "keep  keep"},
        {"a source longer than the document", "short", "short and longer", "X", {FALSE}, "short"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh document for each row, so that the replacements of one row cannot become matches
        // in the next.
        Load(c.document);
        std::vector<BOOL> results;
        for (size_t i = 0; i < c.results.size(); ++i)
            results.push_back(Replace(c.source, c.target));
        EXPECT_THAT(results, ElementsAreArray(c.results));
        // The CR is the end of the one paragraph that Load writes with \par.
        EXPECT_EQ(WordText(), std::string(c.after) + "\r");
    }
}

// The six lines nest: ReplaceRtfCode's in and out enclose the four of ReplaceText. The target
// holds the log's own separator " | " to show that host texts are written as they are, without
// escaping.
TEST_F(ReplaceInWord, TheLogQuotesTheHostsTextsAndTellsTheResult)
{
    Load("이름: 홍길동");
    EXPECT_TRUE(Replace("홍길동", "김철수 | x"));
    EXPECT_THAT(Logged(),
                ElementsAre("ReplaceRtfCode - in",
                            "ReplaceRtfCode - source: 홍길동 | Target: 김철수 | x",
                            "ReplaceText - in", "ReplaceText - source: 홍길동 | Target: 김철수 | x",
                            kReplaced, "ReplaceRtfCode - out"));
    Forget();
    // The first call replaced the only occurrence, so this one reaches the end of the document
    // without a match and its target appears nowhere in the text.
    EXPECT_FALSE(Replace("홍길동", "y"));
    EXPECT_THAT(Logged(),
                ElementsAre("ReplaceRtfCode - in", "ReplaceRtfCode - source: 홍길동 | Target: y",
                            "ReplaceText - in", "ReplaceText - source: 홍길동 | Target: y",
                            kNotReplaced, "ReplaceRtfCode - out"));
    EXPECT_EQ(WordText(), "이름: 김철수 | x\r");
}

// SetRange has to come before Execute because the search belongs to the selection and starts from
// it. After a successful load the saved range is 0, 0, the start of the document.
TEST_F(ReplaceInWord, FindExecuteIsCalledWithItsFifteenArgumentsAfterTheSavedRange)
{
    Load("alpha beta");
    EXPECT_TRUE(Replace("beta", "gamma"));

    EXPECT_THAT(Calls(), ElementsAre("1 call Selection.SetRange", "1 call Find.Execute"));
    // An argument is written as its VARTYPE number and its value: "3=0" is a VT_I4 of 0, and below
    // "8=" is a BSTR, "2=" a VT_I2 and "10=" a VT_ERROR.
    EXPECT_THAT(ArgumentsOfEachCall("Selection.SetRange"), ElementsAre(ElementsAre("3=0", "3=0")));
    // FindText, MatchCase true, MatchWholeWord true, MatchWildcards, MatchSoundsLike and
    // MatchAllWordForms false, Forward true, Wrap wdFindStop, Format false, ReplaceWith,
    // Replace wdReplaceOne; the four last missing. True and false as 16-bit 1 and 0.
    const std::string t = "2=1", f = "2=0", m = "10=0x80020004";
    EXPECT_THAT(ArgumentsOfEachCall("Find.Execute"),
                ElementsAre(ElementsAre("8=beta", t, t, f, f, f, t, "2=0", f, "8=gamma", "2=1", m,
                                        m, m, m)));
    // The texts compared above show the value inside each argument but not how it was passed. This
    // loop checks that Find.Execute gets every argument as a reference to a VARIANT.
    for (const auto& e : platform::word::test::Journal())
    {
        if (e.member != "Find.Execute")
            continue;
        for (const auto& a : e.arguments)
            EXPECT_EQ(a.type, VT_BYREF | VT_VARIANT);
    }
    // Replacing changes the document in Word and leaves the file alone until a save. The question
    // is itself a call to Word, so it comes after the checks of the journal.
    EXPECT_FALSE(ctrl->m_wordDoc.GetSaved()) << "the change is not saved";
}

TEST_F(ReplaceInWord, TheSavedRangeMinusOneIsPassedUnchanged)
{
    Load("one two");
    // Loading a file that Word cannot open leaves the range at -1, -1 and the objects of the
    // document before.
    ctrl->OpenWord("C:\\Temp\\Quillaret\\missing.rtf");
    // The rest of the test depends on the failed load having left -1 in both ends, so it stops
    // here if that does not hold.
    ASSERT_EQ(ctrl->m_nWordSelStart, -1);
    ASSERT_EQ(ctrl->m_nWordSelEnd, -1);
    Forget();

    // Word keeps such a range inside the document.
    EXPECT_TRUE(Replace("two", "three"));
    EXPECT_THAT(ArgumentsOfEachCall("Selection.SetRange"),
                ElementsAre(ElementsAre("3=-1", "3=-1")));

    // A Word that refuses the range: its error is logged and nothing is searched.
    platform::word::test::FailNextCall("Selection.SetRange", 4608, "Value out of range");
    Forget();
    EXPECT_FALSE(Replace("one", "1"));
    EXPECT_THAT(Logged(),
                ElementsAre("ReplaceRtfCode - in", "ReplaceRtfCode - source: one | Target: 1",
                            "ReplaceText - in", "ReplaceText - source: one | Target: 1",
                            "ReplaceText - Run-time error '4608': Value out of range", kNotReplaced,
                            "ReplaceRtfCode - out"));
    // The error leaves ReplaceText before the search, so no Find.Execute follows. Searching from a
    // selection that was not set could replace a different occurrence.
    EXPECT_THAT(Calls(), ElementsAre("1 call Selection.SetRange"));
    EXPECT_EQ(WordText(), "one three\r");
}

TEST_F(ReplaceInWord, WordErrorsWhileSearchingAreLoggedAndGiveFalse)
{
    Load("one two");
    struct Case
    {
        const char* name;
        // Selects the kind of failure: true for an error with Word's number and description, false
        // for a bare COM status, whose log text is the system's message for that status.
        bool dispatchError;
        std::string line;
    } cases[] = {
        {"Word's own error", true,
         "ReplaceText - Run-time error '5560': The Find What text "
         "contains a Pattern Match expression which is not valid."},
        {"Word gone", false,
         "ReplaceText - COM Error: " +
             platform::AnsiToUtf8(SystemMessageText(RPC_E_DISCONNECTED).GetString())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.dispatchError)
            platform::word::test::FailNextCall("Find.Execute", 5560,
                                               "The Find What text contains a Pattern Match "
                                               "expression which is not valid.");
        else
            platform::word::test::FailNextCallWithStatus("Find.Execute", RPC_E_DISCONNECTED);
        // Clears the log and the calls but leaves the queued failure in place, so it may stand
        // between queuing and the call under test.
        Forget();
        EXPECT_FALSE(ctrl->ReplaceText("two", "2"));
        EXPECT_THAT(Logged(),
                    ElementsAre("ReplaceText - in", "ReplaceText - source: two | Target: 2", c.line,
                                kNotReplaced));
    }
    EXPECT_EQ(WordText(), "one two\r");
}

// The control has loaded nothing, so its Word connections are empty. Both texts are still logged,
// and the call ends in the failure line without setting a range.
TEST_F(ReplaceInWord, WithoutADocumentInWordNoWordIsCalled)
{
    EXPECT_FALSE(ctrl->ReplaceText("a", "b"));
    EXPECT_THAT(Logged(), ElementsAre("ReplaceText - in", "ReplaceText - source: a | Target: b",
                                      kNotReplaced));
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(ReplaceInWord, HostTextsThatAreNoWholeTextReplaceNothing)
{
    const std::string ga = Ansi("가나"), da = Ansi("다");
    // The cut below needs a character of two bytes. Under a code page where it took one byte, the
    // first byte would be the whole character and nothing would be broken.
    ASSERT_EQ(da.size(), 2u);
    // Five bytes: four for the two whole characters and one lead byte whose trail byte is missing.
    const std::string cut = ga + da.substr(0, 1); // "가나" and the lead byte of "다"
    struct Case
    {
        const char* name;
        std::string source;
        std::string target;
        const char* line;
    } cases[] = {
        {"an empty source", "", "x",
         "ReplaceText - the source text is empty; nothing is replaced."},
        {"a source cut inside a character", cut, "x",
         "ReplaceText - the source text holds a broken double-byte character; nothing is "
         "replaced."},
        {"a target cut inside a character", ga, cut,
         "ReplaceText - the target text holds a broken double-byte character; nothing is "
         "replaced."},
    };
    // Loaded once for all rows, since a refused text must leave the document as it was; the check
    // after the loop covers them together.
    Load("가나 가나다");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Forget();
        EXPECT_FALSE(ctrl->ReplaceRtfCode(c.source.c_str(), c.target.c_str()));
        const auto lines = Logged();
        // A normal call logs six lines. The refusal adds one at index 4, after the four lines that
        // open the two methods and quote the texts, and before the failure line at index 5.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[4], c.line);
        EXPECT_EQ(lines[5], kNotReplaced);
        EXPECT_EQ(lines[6], "ReplaceRtfCode - out");
        EXPECT_THAT(Calls(), IsEmpty()) << "Word is not asked";
    }
    EXPECT_EQ(WordText(), "가나 가나다\r") << "nothing changed";
    // The whole texts still replace.
    EXPECT_TRUE(ctrl->ReplaceRtfCode(ga.c_str(), da.c_str()));
    // Whole words only: the first "가나" becomes "다", while "가나다", which begins with the same
    // characters, stays.
    EXPECT_EQ(WordText(), "다 가나다\r");
}
} // namespace
