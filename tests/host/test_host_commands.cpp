// The host's commands for finding one's way: a script's failures named by line, `help NAME`,
// `show` with the caret and the selection, `show rtf`, the note when a property change makes
// the editor again, and Ctrl+Y in the editor.
#include "tests/host/HostProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace hosttest
{
namespace
{
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Runs the built host on short scripts and checks the text it prints and the status it ends with.
// RunScript hands the host a script file, which makes failed lines count in the exit status; the
// other tests pipe their script through Session, which demands status 0 even when a command
// answers with an error. Answers are looked up by the echoed command line, so the text given to
// AnswerTo must repeat the script's line exactly, and repeated commands are told apart by their
// index.
class HostCommands : public HostSessionTest
{
protected:
    // Leaves the exit code to the caller, since some scripts are meant to fail. Each call
    // overwrites the same file, and standard input is empty, so the commands come from the file
    // alone.
    HostRun RunScript(const std::string& text)
    {
        std::string path = root.Path() + "/script.txt";
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the host opens it.
        std::ofstream(path) << text;
        HostRun run = RunHost("", {"--script", path});
        EXPECT_FALSE(run.timedOut) << run.output;
        return run;
    }
};

TEST_F(HostCommands, AScriptEndsWithAFailureStatusAndNamesEachFailedLine)
{
    struct
    {
        const char* name;
        const char* script;
        int status;
        std::vector<std::string> reported; // on standard error, after "FILE:"
    } cases[] = {
        {"every line works", "# a comment\nput FontSize 10\nget FontSize\n", 0, {}},
        {"an unknown member and an unknown command",
         "get FontSize\n\nget NoSuchMember\nfrobnicate 1\nget FontName\n",
         1,
         {"3: get NoSuchMember: ", "4: unknown command 'frobnicate'"}},
        {"bad arguments", "key Ctrl+Nothing\nput FontSize\n", 1,
         {"1: key: unknown key 'Ctrl+Nothing'", "2: usage: put NAME VALUE"}},
        {"a script's answer that is none of the menu's choices", "click\nrclick\n9\nget FontSize\n",
         1, {"3: '9' is none of the choices"}},
    };
    for (const auto& c : cases)
    {
        HostRun run = RunScript(c.script);
        std::string path = root.Path() + "/script.txt";
        EXPECT_EQ(run.exitCode, c.status) << c.name << "\n" << run.output;
        // Looked for in errors rather than output, so the report has to arrive on standard error.
        for (const std::string& r : c.reported)
            EXPECT_THAT(run.errors, HasSubstr(path + ":" + r)) << c.name;
        // A script without failures must not be named at all; otherwise a summary gives the count,
        // such as "2 lines of FILE failed", or "1 line" in the singular.
        if (c.reported.empty())
            EXPECT_THAT(run.errors, Not(HasSubstr(path + ":"))) << c.name;
        else
            EXPECT_THAT(run.errors, HasSubstr(std::to_string(c.reported.size()) + " line" +
                                              (c.reported.size() == 1 ? "" : "s") + " of " +
                                              path + " failed"))
                << c.name;
        EXPECT_THAT(run.output, HasSubstr("session ended")) << "a failure does not stop the script";
    }
    // The same lines through a pipe keep the status of a session that ended normally.
    HostRun piped = RunHost("get NoSuchMember\n");
    EXPECT_EQ(piped.exitCode, 0);
    EXPECT_THAT(piped.output, HasSubstr("error: get NoSuchMember: "));
}

TEST_F(HostCommands, HelpDescribesOneMemberOrCommand)
{
    std::string out = Session("help FontName\nhelp getlinestring\nhelp Focused\nhelp show\n"
                              "help Nothing\n");
    EXPECT_THAT(AnswerTo(out, "help FontName"),
                ElementsAre("FontName: property of _DQuillaret, DISPID 6", "  type: BSTR",
                            "  use: get FontName; put FontName VALUE"));
    // The lookup uses the spelling typed in the script, while the answer shows the member's own
    // spelling.
    EXPECT_THAT(AnswerTo(out, "help getlinestring"),
                ElementsAre("GetLineString: method of _DQuillaret, DISPID 18",
                            "  arguments: (short nLine)", "  result: BSTR",
                            "  use: call GetLineString nLine"))
        << "names are found regardless of case, as GetIDsOfNames finds them";
    EXPECT_THAT(AnswerTo(out, "help Focused"),
                ElementsAre("Focused: event of _DQuillaretEvents, DISPID 1", "  arguments: none",
                            "  the control fires it; the host prints it as 'event: Focused'"));
    EXPECT_THAT(AnswerTo(out, "help show"), ElementsAre(StartsWith("show [rtf]: ")));
    EXPECT_THAT(AnswerTo(out, "help Nothing"),
                ElementsAre(StartsWith("error: help: 'Nothing' is neither a command nor a member")));
}

TEST_F(HostCommands, ShowMarksTheCaretAndTheSelection)
{
    std::string out = Session("click\ntype 안녕 hello\nkey Enter\ntype 둘째\nkey Home\n"
                              "key Shift+Right\nshow\nkey Up\nkey Right\nshow\nkey Ctrl+A\nshow\n"
                              "key Ctrl+End\nkey Shift+Left 3\nshow\n");
    EXPECT_THAT(AnswerTo(out, "show", 0),
                ElementsAre("lines: 2; selection from line 2 column 1 to line 2 column 2 (1 "
                            "characters)",
                            "1| 안녕 hello", "2| [둘]째"));
    EXPECT_THAT(AnswerTo(out, "show", 1),
                ElementsAre("lines: 2; caret at line 1 column 3", "1| 안녕| hello", "2| 둘째"))
        << "Up leaves the selection from its caret end";
    EXPECT_THAT(AnswerTo(out, "show", 2),
                ElementsAre(StartsWith("lines: 2; selection from line 1 column 1 to line 2 "
                                       "column 3"),
                            "1| [안녕 hello", "2| 둘째]"));
    EXPECT_THAT(AnswerTo(out, "show", 3),
                ElementsAre(StartsWith("lines: 2; selection from line 1 column 9 to line 2 "
                                       "column 3 (3 characters)"),
                            "1| 안녕 hello[", "2| 둘째]"))
        << "a selection over the paragraph end starts at the end of the line";
}

TEST_F(HostCommands, ShowRtfPrintsWhatTheEditorHolds)
{
    std::string out = Session("click\ntype 안녕 hello\nshow rtf\nshow nothing\n");
    std::vector<std::string> rtf = AnswerTo(out, "show rtf");
    ASSERT_FALSE(rtf.empty());
    EXPECT_THAT(rtf[0], StartsWith("{\\rtf"));
    EXPECT_THAT(rtf, Contains(HasSubstr(" hello}"))) << "the typed text, as typed";
    // The character is stored as two bytes, and the RTF escapes each one as \'hh.
    EXPECT_THAT(rtf, Contains(HasSubstr("\\'be\\'c8"))) << "안 in code page 949";
    EXPECT_THAT(AnswerTo(out, "show nothing"), ElementsAre("error: usage: show [rtf]"));
}

TEST_F(HostCommands, APropertyThatMakesTheEditorAgainSaysTheTextIsGone)
{
    const std::string note = "note: setting ";
    struct
    {
        const char* put;
        bool recreates;
    } cases[] = {
        {"put FrameStyle 1", true},     {"put ScrollEnabled false", true},
        {"put RtfMode false", true},    {"put FontSize 12", false},
        {"put FontName 돋움", false},
    };
    // Each case runs in its own host process, so one property change cannot affect the editor of
    // the next case.
    for (const auto& c : cases)
    {
        std::string out = Session(std::string("click\ntype hello\n") + c.put + "\nshow\n");
        std::vector<std::string> answer = AnswerTo(out, c.put);
        // Cuts the property name out of the command: it starts at 4, after "put ", and ends at the
        // next space. For "put FrameStyle 1" that space is at 14, which gives 10 characters,
        // "FrameStyle".
        std::string name = std::string(c.put).substr(4, std::string(c.put).find(' ', 4) - 4);
        if (c.recreates)
        {
            // Contains with a plain string compares whole lines, so the wording and the count of 5
            // for "hello" must match exactly.
            EXPECT_THAT(answer, Contains(note + name +
                                         " created the editor window again; its text (5 "
                                         "characters) is gone"))
                << c.put;
            // An empty line with the caret in it: the new window starts without the old text.
            EXPECT_THAT(AnswerTo(out, "show"), Contains("1| |")) << c.put;
        }
        else
        {
            // Only the beginning of the note is compared, so a note about any property would fail
            // the case.
            EXPECT_THAT(answer, Not(Contains(StartsWith(note)))) << c.put;
            EXPECT_THAT(AnswerTo(out, "show"), Contains("1| hello|")) << c.put;
        }
    }
}

TEST_F(HostCommands, CtrlYRedoesWhatCtrlZUndid)
{
    // One Ctrl+Z takes back the whole typed word, not just its last letter. The second Ctrl+Y
    // finds nothing to redo and must leave the text and the caret as they are.
    std::string out = Session("click\ntype hello\nkey Ctrl+Z\nshow\nkey Ctrl+Y\nshow\n"
                              "key Ctrl+Y\nshow\n");
    EXPECT_THAT(AnswerTo(out, "show", 0), Contains("1| |"));
    EXPECT_THAT(AnswerTo(out, "show", 1), Contains("1| hello|"));
    EXPECT_THAT(AnswerTo(out, "show", 2), Contains("1| hello|")) << "nothing more to redo";
}
} // namespace
} // namespace hosttest
