// quillaret-host driven as a new user drives it: scripts on its standard input in a fresh
// root, and what it prints.
#include "tests/host/HostProcess.h"
#include "tests/support/TestHttpServer.h"

#include "platform/com/ole2.h"
#include "platform/win/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace hosttest
{
namespace
{
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// Adds nothing to its base; it gives these tests their suite name. The root folder and Session,
// which the tests use throughout, are inherited.
class HostProgram : public HostSessionTest
{
};

TEST_F(HostProgram, StartsTheControlAndPrintsThePropertiesDefaults)
{
    std::string out = Session("get FontName\nget FontSize\nget FontColor\nget FrameStyle\n"
                              "get ScrollEnabled\nget RtfMode\nget ReadOnly\nquit\n");
    // The start-up lines answer no command, so they are sought in the whole output and not through
    // AnswerTo.
    EXPECT_THAT(out, HasSubstr("module registered: "));
    EXPECT_THAT(out, HasSubstr("control created: QUILLARET.QuillaretCtrl.1, its editor window is "
                               "shown"));
    EXPECT_THAT(out, HasSubstr("platform root " + root.Path()));
    // FontColor is printed in decimal: 16711680 is 0xFF0000, which is blue in an OLE colour, where
    // red is the lowest byte.
    struct
    {
        const char* command;
        const char* shown;
    } defaults[] = {
        {"get FontName", "FontName = \"굴림\""},       {"get FontSize", "FontSize = 9"},
        {"get FontColor", "FontColor = 16711680"},     {"get FrameStyle", "FrameStyle = 0"},
        {"get ScrollEnabled", "ScrollEnabled = true"}, {"get RtfMode", "RtfMode = true"},
        {"get ReadOnly", "ReadOnly = false"},
    };
    // ElementsAre with one string also demands that nothing else, such as an event line, is
    // printed in answer to a get.
    for (const auto& d : defaults)
        EXPECT_THAT(AnswerTo(out, d.command), ElementsAre(d.shown)) << d.command;
}

TEST_F(HostProgram, APutIsReadBackByGet)
{
    // After C++ unescaping the last put sends "a \"b\"" with its backslashes. The host takes them
    // as escapes, and get prints the text in the same escaped form, so its output could be typed
    // back in.
    std::string out = Session("put FontSize 12\nget FontSize\n"
                              "put FontName 맑은 고딕\nget FontName\n"
                              "put FontColor 0x0000FF\nget FontColor\n"
                              "put ReadOnly true\nget ReadOnly\n"
                              "put FontName \"a \\\"b\\\"\"\nget FontName\n");
    EXPECT_THAT(AnswerTo(out, "put FontSize 12"), ElementsAre("FontSize set to 12"));
    EXPECT_THAT(AnswerTo(out, "get FontSize"), ElementsAre("FontSize = 12"));
    // The script asks for FontName twice. The last argument of AnswerTo picks the occurrence,
    // counted from 0, so 0 is the Korean name and 1 the quoted one.
    EXPECT_THAT(AnswerTo(out, "get FontName", 0), ElementsAre("FontName = \"맑은 고딕\""))
        << "several bare words are one text";
    // Hexadecimal input is accepted but the answer is decimal: 0x0000FF comes back as 255.
    EXPECT_THAT(AnswerTo(out, "get FontColor"), ElementsAre("FontColor = 255"));
    EXPECT_THAT(AnswerTo(out, "get ReadOnly"), ElementsAre("ReadOnly = true"));
    EXPECT_THAT(AnswerTo(out, "get FontName", 1), ElementsAre("FontName = \"a \\\"b\\\"\""));
}

// A document read from a file with @ (code page 949 bytes), and OpenRtfFile's BOOL as the
// control's own code names it, for a local file, a missing one, an http URL and https.
TEST_F(HostProgram, DocumentsComeFromFilesAndUrlsAndOpenRtfFileSaysTrueOrFalse)
{
    platform::ScopedOutsideFolder folder;
    const std::string letter = folder.Path() + "/letter.rtf";
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg949 \xC7\xD1\xB1\xDB \xC6\xED\xC1\xF6\\par\n}";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the host or the server needs them.
    std::ofstream(letter, std::ios::binary) << rtf;
    inet_test::TestHttpServer server({{"/dir/letter.rtf", inet_test::Document(rtf)}});
    const std::string url = server.Url("/dir/letter.rtf");
    // The missing file is followed by two blank lines, which answer what the control may ask about
    // it. Without them the next call could be swallowed as an answer.
    std::string out = Session("put TextRtf @" + letter + "\ncall GetLineString 1\n" +
                              "call OpenRtfFile " + letter + "\n" +
                              "call OpenRtfFile " + folder.Path() + "/missing.rtf\n\n\n" +
                              "call OpenRtfFile " + url + "\ncall GetLineString 1\n" +
                              "call OpenRtfFile https://127.0.0.1:1/letter.rtf\n" +
                              "put TextRtf @" + folder.Path() + "/missing.rtf\n");
    // The count is in characters after conversion, not bytes. The four Korean letters take two
    // bytes each in code page 949, so the text has four characters fewer than the file has bytes.
    EXPECT_THAT(AnswerTo(out, "put TextRtf @" + letter),
                ElementsAre("TextRtf set to the contents of " + letter + " (" +
                            std::to_string(rtf.size() - 4) + " characters)"));
    EXPECT_THAT(AnswerTo(out, "call GetLineString 1", 0),
                ElementsAre(HasSubstr("\"한글 편지")));
    EXPECT_THAT(AnswerTo(out, "call OpenRtfFile " + letter), Contains("OpenRtfFile returned TRUE"));
    EXPECT_THAT(AnswerTo(out, "call OpenRtfFile " + folder.Path() + "/missing.rtf"),
                Contains("OpenRtfFile returned FALSE"));
    EXPECT_THAT(AnswerTo(out, "call OpenRtfFile " + url), Contains("OpenRtfFile returned TRUE"));
    EXPECT_THAT(AnswerTo(out, "call GetLineString 1", 1),
                ElementsAre(HasSubstr("\"한글 편지")));
    EXPECT_THAT(AnswerTo(out, "call OpenRtfFile https://127.0.0.1:1/letter.rtf"),
                Contains("OpenRtfFile returned FALSE"));
    EXPECT_THAT(AnswerTo(out, "put TextRtf @" + folder.Path() + "/missing.rtf"),
                ElementsAre(AllOf(StartsWith("error: put TextRtf: cannot read "),
                                  HasSubstr("missing.rtf"))));
    // The script opens the http URL once, yet two requests are expected for it. The https address
    // names port 1, not this server, so it adds none.
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(HostProgram, TypedTextIsShownLineByLine)
{
    // The x typed at the end of the second line is there for Backspace to remove. What stays is
    // four characters, 둘째, a space and 줄, so the caret stands at column 5, counting from 1.
    std::string out = Session("click\ntype 안녕 hello\nkey Enter\ntype 둘째 줄x\nkey Backspace\n"
                              "show\ncall GetString\nkey Ctrl+Home\nkey Delete 2\nshow\n");
    // In each row the first bar ends the line number; a second one marks the caret. A row without
    // the caret has no second bar.
    EXPECT_THAT(AnswerTo(out, "show", 0), ElementsAre("lines: 2; caret at line 2 column 5", "1| 안녕 hello",
                                                      "2| 둘째 줄|"));
    // GetString joins the lines with a carriage return and line feed, printed as escapes, and
    // carries no caret mark.
    EXPECT_THAT(AnswerTo(out, "call GetString"),
                ElementsAre("GetString returned \"안녕 hello\\r\\n둘째 줄\""));
    EXPECT_THAT(AnswerTo(out, "show", 1), ElementsAre("lines: 2; caret at line 1 column 1", "1| | hello",
                                                      "2| 둘째 줄"))
        << "Ctrl+Home went to the start, two Deletes took the two Korean characters";
}

TEST_F(HostProgram, AClickIntoTheEditorPrintsTheFocusedEvent)
{
    // The get comes before the first click so that an event raised merely by starting the control
    // would show up in its answer.
    std::string out = Session("get FontSize\nclick\nclick 30 20\ntype x\n");
    // Each answer but that of the bare click is searched, so the event must appear under the
    // command that caused it and nowhere else.
    for (const Answer& a : Answers(out))
        if (a.command != "click")
        {
            EXPECT_THAT(a.lines, Not(Contains("event: Focused"))) << a.command;
        }
    EXPECT_THAT(AnswerTo(out, "click"), ElementsAre("event: Focused"));
    EXPECT_THAT(AnswerTo(out, "click 30 20"), IsEmpty()) << "the editor had the focus already";
    EXPECT_THAT(AnswerTo(out, "type x"), IsEmpty()) << "no note: the editor has the focus";
}

TEST_F(HostProgram, TypingWithoutTheFocusSaysWhereTheKeysGo)
{
    // No click comes first, so the control has been shown but not focused. The same command after
    // a click prints nothing, as the test above expects.
    std::string out = Session("type x\n");
    EXPECT_THAT(AnswerTo(out, "type x"), Contains(HasSubstr("the editor does not have the focus")));
}

// Members that work through Word, not all built yet. Blank lines after each call answer any
// question the control asks with its default, and are no commands.
// Every call prints its answer; a call the control refuses prints the dispatch error and the
// control's own status, and no member answers that it is not built.
TEST_F(HostProgram, EachCallPrintsItsAnswerAndNoMemberIsUnbuilt)
{
    // All of these run in one session and in this order, so CloseProgressBar is tried before a
    // progress window has been opened.
    const char* calls[] = {"call Print",
                           "call SaveRtfFile",
                           "call SaveRtfFileAs",
                           "call Reload",
                           "call Refresh",
                           "call CloseProgressBar",
                           "call ReplaceRtfCode a b",
                           "call OpenProgressBar 3",
                           "get TextRtf"};
    std::string script;
    // The first line break ends the command; the other three give blank lines, enough for three
    // questions in a row.
    for (const char* c : calls)
        script += std::string(c) + "\n\n\n\n";
    std::string out = Session(script);
    for (const char* c : calls)
    {
        std::vector<std::string> lines = AnswerTo(out, c);
        // A command with no output would make the access to lines[0] below invalid, so this check
        // must stay ahead of it.
        ASSERT_FALSE(lines.empty()) << c << " printed nothing";
        if (lines[0].rfind("error:", 0) != 0)
            continue; // built: it printed its result
        EXPECT_THAT(lines[0], HasSubstr("0x80020009 DISP_E_EXCEPTION: ")) << c;
        ASSERT_GE(lines.size(), 2u) << c;
        EXPECT_THAT(lines[1], StartsWith("  the control raised 0x")) << c;
        EXPECT_THAT(lines[1], Not(HasSubstr("E_NOTIMPL"))) << c;
    }
}

TEST_F(HostProgram, InstallsTheWordSubstituteWhenNoWordIsRegistered)
{
    const std::string installed = "Word.Application was not installed: the platform's Word "
                                  "substitute is registered for it";
    // This process looks in the same root as the host it starts, so the lookup before the first
    // session proves the precondition, and the one after it proves that the registration outlives
    // the host.
    CLSID clsid{};
    ASSERT_FALSE(SUCCEEDED(CLSIDFromProgID(u"Word.Application", &clsid)));
    EXPECT_THAT(Session("quit\n"), HasSubstr(installed));
    EXPECT_EQ(CLSIDFromProgID(u"Word.Application", &clsid), S_OK);
    // Installed once: the next session finds it.
    EXPECT_THAT(Session("quit\n"), Not(HasSubstr(installed)));
}

TEST_F(HostProgram, OpensAndClosesTheHostBatch)
{
    std::string out = Session("call OpenProgressBar 4\ncall CloseProgressBar\ncall CloseProgressBar\n");
    // The bar is sought in the whole output because it is drawn as a live line, redrawn in place,
    // and not as an ordinary line of an answer.
    EXPECT_THAT(out, HasSubstr("[progress] 인쇄 [....................]   0%"));
    EXPECT_THAT(AnswerTo(out, "call OpenProgressBar 4"), Contains("OpenProgressBar done"));
    // The first close may print more than its result, because a window is open. The second must
    // print the result and nothing else.
    EXPECT_THAT(AnswerTo(out, "call CloseProgressBar", 0), Contains("CloseProgressBar done"));
    EXPECT_THAT(AnswerTo(out, "call CloseProgressBar", 1), ElementsAre("CloseProgressBar done"))
        << "without a window it only ends the batch";
}

// The host's batch: the progress window is the live line; the script's cancel-progress presses
// its Cancel, and the next document's checkpoint reports the cancelled printing. Blank lines
// answer the control's questions with their defaults.
TEST_F(HostProgram, TheHostBatchShowsItsProgressLineAndTheScriptCancelsIt)
{
    // The order matters: the window must be open before cancel-progress, and the put must follow
    // it, since setting a document is what reaches the checkpoint. Doubled backslashes in the
    // script's quoted text become single ones, so the control gets {\rtf1 one}.
    std::string out = Session("call OpenProgressBar 4\n\ncancel-progress\n"
                              "put TextRtf \"{\\\\rtf1 one}\"\n\n\ncall CloseProgressBar\n\n");
    EXPECT_THAT(AnswerTo(out, "cancel-progress"),
                Contains("Cancel is pressed when the progress window next looks for input"));
    std::vector<std::string> opened = AnswerTo(out, "call OpenProgressBar 4");
    ASSERT_FALSE(opened.empty());
    // Only the status for an unbuilt member leads to a clean skip. Any other refusal fails the
    // expectation on the second line first, and the skip does not hide that failure.
    if (opened[0].rfind("error:", 0) == 0)
    {
        ASSERT_GE(opened.size(), 2u);
        EXPECT_THAT(opened[1], StartsWith("  the control raised 0x80004001 E_NOTIMPL: "));
        GTEST_SKIP() << "OpenProgressBar is not built yet";
    }
    // The carriage return goes back to the start of the terminal line and the escape sequence at
    // the end erases what is left of it, so a shorter redraw leaves no remains of a longer one.
    EXPECT_THAT(out, HasSubstr("\r[progress] 인쇄 [....................]   0% 문서를 출력하고 "
                               "있습니다. 취소를 원하시면 취소버튼을 눌러주세요\x1b[K"));
    // The press itself is echoed within the answer to cancel-progress, before the put that
    // follows.
    EXPECT_THAT(AnswerTo(out, "cancel-progress"), Contains("  -> Cancel"));
    std::vector<std::string> put = AnswerTo(out, "put TextRtf \"{\\\\rtf1 one}\"");
    // The size is tested first because put[1] is read. A put refused for another reason is not
    // skipped and goes on to the last expectation.
    if (put.size() >= 2 && put[0].rfind("error:", 0) == 0 &&
        put[1].rfind("  the control raised 0x80004001 E_NOTIMPL: ", 0) == 0)
        GTEST_SKIP() << "the TextRtf setter, whose checkpoint tells of the cancel, is not built yet";
    EXPECT_THAT(out, HasSubstr("문서 인쇄를 취소하였습니다."));
}

TEST_F(HostProgram, BadCommandsGiveClearErrorsAndTheSessionGoesOn)
{
    // Each text is the required start of the first line of an answer, so a system message after
    // the code may vary. The cases cover parsing, argument conversion and the control's dispatch.
    // FrameStyle is a short, whose largest value is 32767, so 70000 is an overflow and not a type
    // mismatch. A COUNT of 0 falls just below the range from 1 to 1000.
    struct
    {
        const char* line;
        const char* error;
    } cases[] = {
        {"frobnicate", "error: unknown command 'frobnicate'; 'help' lists the commands"},
        {"put FontSize huge", "error: put FontSize: 0x80020005 DISP_E_TYPEMISMATCH: "},
        {"put FrameStyle 70000", "error: put FrameStyle: 0x8002000A DISP_E_OVERFLOW: "},
        {"get NoSuchMember", "error: get NoSuchMember: 0x80020006 DISP_E_UNKNOWNNAME: "},
        {"call GetLineString", "error: call GetLineString: 0x8002000E DISP_E_BADPARAMCOUNT: "},
        {"call GetLineString \"one\"", "error: call GetLineString: 0x80020005 DISP_E_TYPEMISMATCH"},
        {"put FontName \"open", "error: put FontName: a quoted text has no closing \""},
        {"call SetString \"a\\q\"", "error: call: unknown escape \\q"},
        {"put FontSize", "error: usage: put NAME VALUE"},
        {"get", "error: usage: get NAME"},
        {"key Hyper", "error: key: unknown key 'Hyper'"},
        {"key Enter 0", "error: key: COUNT is a number from 1 to 1000"},
        {"click 5000 5000", "error: the point 5000 5000 is outside the editor"},
        {"click here", "error: usage: click [X Y]"},
        {"load C:\\none.txt", "error: load: cannot read "},
        {"save", "error: usage: save FILE"},
        {"cancel-progress now", "error: usage: cancel-progress"},
    };
    std::string script;
    for (const auto& c : cases)
        script += std::string(c.line) + "\n";
    // These run after all the bad commands in the same session. They show that it still answers,
    // and that the refused puts left the defaults 9 and 0 in place.
    script += "get FontSize\nget FrameStyle\n";
    std::string out = Session(script);
    for (const auto& c : cases)
    {
        // Answers are found by the text of the command, so each line in the table has to be
        // different.
        std::vector<std::string> lines = AnswerTo(out, c.line);
        ASSERT_FALSE(lines.empty()) << c.line;
        EXPECT_THAT(lines[0], StartsWith(c.error)) << c.line;
    }
    EXPECT_THAT(AnswerTo(out, "get FontSize"), ElementsAre("FontSize = 9")) << "nothing changed";
    EXPECT_THAT(AnswerTo(out, "get FrameStyle"), ElementsAre("FrameStyle = 0"));
}

// No Word is visible in a fresh session: each word command says what is wrong.
TEST_F(HostProgram, WordCommandsSayWhatIsWrongWhenNoWordIsVisible)
{
    // The table fixes the order of the checks. A well-formed command gets as far as looking for a
    // Word and reports that none is visible; a malformed one is refused earlier with its own
    // message, though there is no Word either. So "word save 1" and "word save one" differ, and an
    // empty OLD text in replace counts as wrong usage.
    struct
    {
        const char* line;
        const char* shown;
    } cases[] = {
        {"word list", "no Word is visible"},
        {"word type 1 안녕", "error: word type: no Word is visible"},
        {"word append 1 \"a b\"", "error: word append: no Word is visible"},
        {"word replace 1 old new", "error: word replace: no Word is visible"},
        {"word save 1", "error: word save: no Word is visible"},
        {"word close 1 discard", "error: word close: no Word is visible"},
        {"word quit 1", "error: word quit: no Word is visible"},
        {"word save one", "error: word save: N is the number of a Word as 'word list' shows it, "
                          "not 'one'"},
        {"word type", "error: word type: N is the number of a Word"},
        {"word type 1", "error: usage: word type N TEXT"},
        {"word type 1 \"open", "error: word type: a quoted text has no closing \""},
        {"word type 1 😀", "error: word type: the text holds characters that code page 949 lacks"},
        {"word replace 1 only", "error: usage: word replace N OLD NEW"},
        {"word replace 1 \"\" x", "error: usage: word replace N OLD NEW"},
        {"word save 1 now", "error: usage: word save N"},
        {"word close 1 later", "error: usage: word close N [save|discard]"},
        {"word", "error: usage: word list|type|append|replace|save|close|quit"},
        {"word open x", "error: unknown word command 'open'"},
    };
    std::string script;
    for (const auto& c : cases)
        script += std::string(c.line) + "\n";
    // Asked last, so its answer also shows that the session survived all the refusals.
    script += "help\n";
    std::string out = Session(script);
    for (const auto& c : cases)
    {
        std::vector<std::string> lines = AnswerTo(out, c.line);
        ASSERT_FALSE(lines.empty()) << c.line;
        EXPECT_THAT(lines[0], StartsWith(c.shown)) << c.line;
    }
    EXPECT_THAT(AnswerTo(out, "help"), Contains(StartsWith("  word replace N OLD NEW ")));
}

TEST_F(HostProgram, SavedPropertiesMakeTheControlAgainWhenLoaded)
{
    // FontSize is changed to 9 between save and load, so the 14 read at the end can come only from
    // the file. FontName and FrameStyle are not changed again, but loading makes a new control,
    // which would otherwise start with its defaults.
    std::string out = Session("put FontSize 14\nput FontName Arial\nput FrameStyle 1\n"
                              "save C:\\form.txt\nput FontSize 9\nload C:\\form.txt\n"
                              "get FontSize\nget FontName\nget FrameStyle\n");
    EXPECT_THAT(AnswerTo(out, "save C:\\form.txt"),
                ElementsAre(AllOf(StartsWith("saved "), HasSubstr(" properties to C:\\form.txt"))));
    EXPECT_THAT(AnswerTo(out, "load C:\\form.txt"),
                Contains("control created: QUILLARET.QuillaretCtrl.1, its editor window is shown"));
    EXPECT_THAT(AnswerTo(out, "get FontSize"), ElementsAre("FontSize = 14"));
    EXPECT_THAT(AnswerTo(out, "get FontName"), ElementsAre("FontName = \"Arial\""));
    EXPECT_THAT(AnswerTo(out, "get FrameStyle"), ElementsAre("FrameStyle = 1"));

    // Drive C: of the platform is the folder drive_c in the root, so the file can be read here
    // without the host.
    std::ifstream file(root.Path() + "/drive_c/form.txt");
    // Stream buffer iterators keep white space, which the checks below depend on. The extra
    // parentheses around the first argument stop the line from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Each property is one line of name, type and value, with texts in quotes. The line breaks on
    // both sides make the match cover the whole line.
    EXPECT_THAT(text, HasSubstr("\nFontSize I4 14\n"));
    EXPECT_THAT(text, HasSubstr("\nFontName BSTR \"Arial\"\n"));
}

// "C:\.." is C:\ itself, and a link in the root that leads out of it is not followed.
TEST_F(HostProgram, PropertiesFilesStayInsideThePlatformRoot)
{
    platform::ScopedOutsideFolder outside;
    // This file is valid and holds 20, so if the link were followed the final get would show 20
    // instead of 14.
    std::ofstream(outside.Path() + "/form.txt") << "FontSize I4 20\n";
    // The link needs drive_c to exist already, before any session has run in this test; otherwise
    // the call throws.
    std::filesystem::create_directory_symlink(outside.Path(), root.Path() + "/drive_c/out");
    std::string out = Session("put FontSize 14\nsave C:\\..\\form.txt\n"
                              "save C:\\out\\saved.txt\nload C:\\out\\form.txt\nget FontSize\n");
    EXPECT_THAT(AnswerTo(out, "save C:\\..\\form.txt"), ElementsAre(StartsWith("saved ")));
    // The two checks belong together: the file must be in drive_c, and must not be one level up,
    // where a plain join of the path would have put it.
    EXPECT_TRUE(std::filesystem::exists(root.Path() + "/drive_c/form.txt"));
    EXPECT_FALSE(std::filesystem::exists(root.Path() + "/form.txt"));
    EXPECT_THAT(
        AnswerTo(out, "save C:\\out\\saved.txt"),
        ElementsAre(AllOf(StartsWith("error: save: "), HasSubstr("outside the platform root"))));
    // An error message alone would not show that the refusal came before the file was created.
    EXPECT_FALSE(std::filesystem::exists(outside.Path() + "/saved.txt"));
    EXPECT_THAT(
        AnswerTo(out, "load C:\\out\\form.txt"),
        ElementsAre(AllOf(StartsWith("error: load: "), HasSubstr("outside the platform root"))));
    EXPECT_THAT(AnswerTo(out, "get FontSize"), ElementsAre("FontSize = 14"));
}

TEST_F(HostProgram, ABrokenPropertiesFileKeepsTheControlAsItWas)
{
    {
        // The inner block closes the stream, so the file is complete before the host loads it.
        std::ofstream file(root.Path() + "/drive_c/broken.txt");
        // The first line is good and the second lacks its quotes. If values were applied while
        // reading, FontSize would be 20 afterwards; the expected 11 shows that the whole file must
        // parse before anything is changed.
        file << "FontSize I4 20\nFontName BSTR unquoted\n";
    }
    std::string out = Session("put FontSize 11\nload C:\\broken.txt\nget FontSize\n");
    std::vector<std::string> lines = AnswerTo(out, "load C:\\broken.txt");
    // One line means the error and nothing more; a successful load would also report a control
    // being created.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], AllOf(StartsWith("error: load: "), HasSubstr("broken.txt line 2: ")));
    EXPECT_THAT(AnswerTo(out, "get FontSize"), ElementsAre("FontSize = 11"));
}

TEST_F(HostProgram, TheContextMenuIsPrintedAndAnsweredFromTheInput)
{
    // Home and Shift+End select the whole of abc, so that cutting is possible. Each rclick takes
    // the line after it as its choice: 9 is refused and closes the menu, leaving the selection for
    // the second menu, where 2 cuts it.
    std::string out = Session("click\ntype abc\nkey Home\nkey Shift+End\nrclick\n9\nrclick\n2\n"
                              "show\n");
    std::vector<std::string> first = AnswerTo(out, "rclick", 0);
    ASSERT_FALSE(first.empty());
    EXPECT_THAT(first[0], StartsWith("[menu] at "));
    EXPECT_THAT(first, Contains("  2) 잘라내기"));
    EXPECT_THAT(first, Contains("  4) 붙여넣기  (greyed)")) << "the clipboard is empty";
    EXPECT_THAT(first, Contains(HasSubstr("'9' is none of the choices")));
    EXPECT_THAT(first, Contains("  -> dismissed")) << "a script's wrong answer dismisses";
    EXPECT_THAT(AnswerTo(out, "rclick", 1), Contains("  -> 잘라내기"));
    EXPECT_THAT(AnswerTo(out, "show"), ElementsAre("lines: 1; caret at line 1 column 1", "1| |"))
        << "the text was cut";
}

TEST_F(HostProgram, TheAboutBoxIsADialogAnsweredFromTheInput)
{
    // The two calls cover both ways to answer: the first names the button, the second gives a
    // blank line, which closes the box as Esc does.
    std::string out = Session("call AboutBox\nOK\ncall AboutBox\n\n");
    std::vector<std::string> lines = AnswerTo(out, "call AboutBox", 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_THAT(lines[0], StartsWith("[dialog] "));
    EXPECT_THAT(lines, Contains("  buttons: 1) OK"));
    EXPECT_THAT(lines, Contains("  -> OK"));
    // The member's own result comes last, after the dialog has been printed and answered. Calling
    // back() relies on the check above that there are lines.
    EXPECT_THAT(lines.back(), "AboutBox done");
    EXPECT_THAT(AnswerTo(out, "call AboutBox", 1), Contains("  -> Esc"));
}

TEST_F(HostProgram, AScriptFileAndOptionsOfTheCommandLine)
{
    std::string script = root.Path() + "/script.txt";
    {
        std::ofstream file(script);
        file << "# a comment\nput FontSize 10\nget FontSize\n";
    }
    // Standard input is empty, so the commands can come only from the script file. Its first line
    // starts with # and is passed over.
    std::string out = Session("", {"--script", script});
    EXPECT_THAT(AnswerTo(out, "get FontSize"), ElementsAre("FontSize = 10"));

    // The exit code tells the two kinds of failure apart: 1 when the host was asked properly but
    // could not start, 2 when the command line cannot be used, which includes a script that cannot
    // be read.
    HostRun missing = RunHost("", {"--module", root.Path() + "/no/libquillaret.so"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_THAT(missing.output,
                HasSubstr("error: cannot load the module " + root.Path() + "/no/libquillaret.so"));
    HostRun wrong = RunHost("", {"--frobnicate"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_THAT(wrong.output, HasSubstr("unknown or incomplete option '--frobnicate'"));
    HostRun noScript = RunHost("", {"--script", root.Path() + "/none.txt"});
    EXPECT_EQ(noScript.exitCode, 2);
    EXPECT_THAT(noScript.output, HasSubstr("cannot read the script"));
}
TEST_F(HostProgram, AnUnwritableRegistryEndsTheStartWithThePathAndTheReason)
{
    {
        // A plain file takes the name that the registry needs for a folder. It has to be written
        // before the host runs, while the name is still free.
        std::ofstream(root.Path() + "/registry") << "a file where the registry folder belongs";
    }
    HostRun run = RunHost("");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The system's reason, "Not a directory", is reported with the path. The status below is the
    // same failure as an HRESULT: Windows error 3 placed in the low word of 0x80070000 gives
    // 0x80070003.
    EXPECT_THAT(run.errors, HasSubstr("registry: cannot write the registry file " + root.Path() +
                                      "/registry/HKCR.reg: Not a directory\n"));
    // ERROR_PATH_NOT_FOUND, with the system's text in the user's language.
    EXPECT_THAT(run.errors, HasSubstr("error: DllRegisterServer failed: 0x80070003: "));
    EXPECT_THAT(run.errors, Not(HasSubstr("no system message")));
}

// edit-in-word hands the control's current file, or the one named, to a new visible Word that
// the word commands then use; without a current file the control says the name is not valid.
TEST_F(HostProgram, EditInWordOpensAFileInAVisibleWord)
{
    std::filesystem::create_directories(root.Path() + "/drive_c/docs");
    std::ofstream(root.Path() + "/drive_c/docs/note.rtf") << "{\\rtf1\\ansi A note\\par}";
    // The blank line after the first command answers the control's message about the name. The
    // later "a b" shows that the path is a single word: bare words are not joined here as they are
    // for put FontName.
    std::string out = Session("edit-in-word\n\n"
                              "edit-in-word C:\\docs\\note.rtf\n"
                              "word list\n"
                              "word quit 1\n"
                              "edit-in-word a b\n"
                              "quit\n");
    const std::vector<std::string> unnamed = AnswerTo(out, "edit-in-word");
    ASSERT_FALSE(unnamed.empty());
    // The command prints the path it passes on, so an empty text here shows that there was no
    // current file.
    EXPECT_EQ(unnamed[0], "ModifyWithWord \"\"");
    EXPECT_THAT(out, HasSubstr("파일명이 올바르지 않습니다."));
    // The path is echoed as a quoted text with its backslashes doubled, while word list below
    // prints it plainly.
    EXPECT_THAT(AnswerTo(out, "edit-in-word C:\\docs\\note.rtf"),
                ElementsAre("ModifyWithWord \"C:\\\\docs\\\\note.rtf\"",
                            "ModifyWithWord done ('word list' shows the visible Word)"));
    EXPECT_THAT(AnswerTo(out, "word list"),
                Contains("  note.rtf  C:\\docs\\note.rtf  saved  (active)"));
    EXPECT_THAT(AnswerTo(out, "edit-in-word a b"), ElementsAre("error: usage: edit-in-word [PATH]"));
}

// The README's example session, run as it stands there: the script is the indented block that
// starts with its "# session.txt" line.
std::string ReadmeSession()
{
    // If the file cannot be opened or has no such block, the result is an empty string; the caller
    // has to check for that.
    std::ifstream readme(README_PATH);
    std::string script;
    bool inside = false;
    for (std::string line; std::getline(readme, line);)
    {
        // The starting line falls through to the append below and becomes part of the script,
        // where it is a comment.
        if (!inside && line.rfind("    # session.txt", 0) == 0)
            inside = true;
        if (!inside)
            continue;
        // The first line indented by less than four spaces ends the block, and so does an entirely
        // empty line. A blank answer inside the session must therefore keep its four spaces in the
        // README.
        if (line.rfind("    ", 0) != 0)
            break;
        script += line.substr(4) + "\n";
    }
    return script;
}

TEST_F(HostProgram, TheReadmesSessionSavesAsEditsInWordAndReloads)
{
    const std::string script = ReadmeSession();
    // Guards against an empty or changed README block before the host is run. The line after
    // SaveRtfFileAs is the answer to its question for a file name.
    ASSERT_THAT(script, HasSubstr("call SaveRtfFileAs\nC:\\Temp\\order\n"));
    const std::string path = root.Path() + "/session.txt";
    std::ofstream(path) << script;
    // Standard input is empty here, so the answers to the control's questions are read from the
    // script file, just like the commands.
    std::string out = Session("", {"--script", path});

    EXPECT_THAT(AnswerTo(out, "call Refresh"), ElementsAre("Refresh done"));
    // The name was given without an extension, and .rtf has been added to it.
    EXPECT_THAT(out, HasSubstr("  -> C:\\Temp\\order.rtf"));
    EXPECT_THAT(AnswerTo(out, "call SaveRtfFileAs"), Contains("SaveRtfFileAs done"));
    std::ifstream saved(root.Path() + "/drive_c/Temp/order.rtf");
    // The empty braces make a default iterator, which marks the end of the stream, so the whole
    // file is read.
    const std::string savedText((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_THAT(savedText, HasSubstr("your order is ready."));
    EXPECT_THAT(AnswerTo(out, "edit-in-word"),
                Contains("ModifyWithWord done ('word list' shows the visible Word)"));
    // The README's session addresses its Word by the number 2, so these lines depend on how the
    // script numbers it.
    EXPECT_THAT(AnswerTo(out, "word save 2"), Contains(StartsWith("Word 2: saved ")));
    EXPECT_THAT(AnswerTo(out, "call Reload"), ElementsAre("Reload done"));
    // Index 1 is the second show in the script, whose text is compared with the edit made in Word,
    // so the README must keep at least two of them.
    const std::vector<std::string> shown = AnswerTo(out, "show", 1);
    ASSERT_GE(shown.size(), 2u);
    // The bar before Dear is the caret, at the start of the document after the reload.
    EXPECT_THAT(shown[1], AllOf(StartsWith("1| |Dear c"), HasSubstr("your order is on its way.")))
        << "the edit saved in Word is the control's document";
    EXPECT_THAT(AnswerTo(out, "word quit 2"), ElementsAre("Word 2: Word 2 quit"));
}
} // namespace
} // namespace hosttest
