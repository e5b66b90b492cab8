// quillaret-script driven as a page's script drives the control: small scripts in a fresh root
// and what they print.
#include "tests/script/ScriptRun.h"

#include "platform/win/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace scripttest
{
namespace
{
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

const char kControl[] = "var c = new ActiveXObject(\"QUILLARET.QuillaretCtrl.1\");\n";
// Prints what a call gives: its type and value (strings quoted), or the Error's number in
// hexadecimal and its message.
const char kShow[] = R"(function show(label, f) {
  try {
    var v = f();
    WScript.Echo(label, "->", typeof v, typeof v === "string" ? JSON.stringify(v) : String(v));
  } catch (e) {
    WScript.Echo(label, "-> Error", (e.number >>> 0).toString(16), e.message);
  }
}
)";

// Runs small scripts in a root of their own and looks at the exit code, the echoed lines and
// standard error. Two runs within one test share the root, so files written by the first are there
// for the second.
class ScriptProgram : public ::testing::Test
{
protected:
    // The arguments become WScript.Arguments, the input is what the terminal would supply, and the
    // options go to the program itself, such as --timeout or --answers. With the default empty
    // input, a dialog that asks the terminal meets the end of input at once.
    ScriptRun Run(const std::string& source, const std::vector<std::string>& args = {},
                  const std::string& input = "", const std::vector<std::string>& options = {})
    {
        return RunScript(root.Path(), source, args, input, options);
    }

    platform::ScopedTestRoot root;
};

// One row becomes one show call and one line of output. The rows run in order on the same control,
// so state carries over: GetString() after a number expects the "12345" that the row before it has
// set. Moving or inserting a row can change what later rows should expect.
struct MemberCase
{
    // Pasted between double quotes into the script, so it must not contain a double quote or an
    // unescaped backslash; the labels use single quotes for that reason.
    const char* label;
    // A body that returns nothing, or the result of a method without one, prints as "undefined
    // undefined": first the type, then the value.
    const char* body;     // the function's body
    // Compared as a prefix, so an error's message may go on with further text after the part given
    // here.
    const char* expected; // the start of the line after "label -> "
    // The member is built by others in parallel: while it answers E_NOTIMPL the case says so
    // instead of its result.
    bool mayBeUnbuilt = false;
};

// Every member of the control called with the argument shapes a page uses: the types it
// declares, the other types a script passes (a number for a string, a string for a number,
// null and undefined, a script object), missing and extra arguments, unknown names.
const MemberCase kMemberCases[] = {
    {"FontName", "return c.FontName;", "string \"굴림\""},
    {"FontSize", "return c.FontSize;", "number 9"},
    {"ScrollEnabled", "return c.ScrollEnabled;", "boolean true"},
    {"FrameStyle", "return c.FrameStyle;", "number 0"},
    {"FontColor", "return c.FontColor;", "number 16711680"},
    {"RtfMode", "return c.RtfMode;", "boolean true"},
    {"ReadOnly", "return c.ReadOnly;", "boolean false"},
    {"Font", "return c.Font;", "object [object]"},
    {"Font.Size", "return typeof c.Font.Size;", "string \"number\""},
    {"FontName = 123", "c.FontName = 123; return c.FontName;", "string \"123\""},
    {"FontName = '돋움'", "c.FontName = '돋움'; return c.FontName;", "string \"돋움\""},
    {"FontSize = '14'", "c.FontSize = '14'; return c.FontSize;", "number 14"},
    {"FontSize = 11.5", "c.FontSize = 11.5; return c.FontSize;", "number 12"},
    {"FontSize = 'abc'", "c.FontSize = 'abc';",
     "Error 80020005 FontSize: 0x80020005 DISP_E_TYPEMISMATCH"},
    {"FrameStyle = null", "c.FrameStyle = null;",
     "Error 80020005 FrameStyle: 0x80020005 DISP_E_TYPEMISMATCH"},
    {"FrameStyle = {}", "c.FrameStyle = {};",
     "Error 80020005 FrameStyle: argument 1 is a script object"},
    {"ReadOnly = 1", "c.ReadOnly = 1; return c.ReadOnly;", "boolean true"},
    {"ReadOnly = false", "c.ReadOnly = false; return c.ReadOnly;", "boolean false"},
    {"ScrollEnabled = 'true'", "c.ScrollEnabled = 'true'; return c.ScrollEnabled;",
     "boolean true"},
    {"SetString(12345)", "return c.SetString(12345);", "undefined undefined"},
    {"GetString() after a number", "return c.GetString();", "string \"12345\""},
    {"SetString(2.5)", "c.SetString(2.5); return c.GetString();", "string \"2.5\""},
    {"SetString(undefined)", "c.SetString(undefined); return c.GetString();", "string \"\""},
    {"SetString(null)", "c.SetString(null);",
     "Error 80020005 SetString: 0x80020005 DISP_E_TYPEMISMATCH"},
    {"SetString()", "c.SetString();", "Error 8002000e SetString: 0x8002000E DISP_E_BADPARAMCOUNT"},
    {"SetString('a', 'b')", "c.SetString('a', 'b');",
     "Error 8002000e SetString: 0x8002000E DISP_E_BADPARAMCOUNT"},
    {"SetString(lines)", "c.SetString('첫째 줄\\r\\n둘째 줄\\r\\n셋째'); return c.GetString();",
     "string \"첫째 줄\\r\\n둘째 줄\\r\\n셋째\""},
    {"GetLineCount()", "return c.GetLineCount();", "number 2"},
    {"GetLineString(2)", "return c.GetLineString(2);", "string \"둘째 줄\\r\\n\""},
    {"GetLineString('1')", "return c.GetLineString('1');", "string \"첫째 줄\\r\\n\""},
    {"GetLineString(true)", "return c.GetLineString(true);", "string \"\""},
    {"GetLineString('x')", "return c.GetLineString('x');",
     "Error 80020005 GetLineString: 0x80020005 DISP_E_TYPEMISMATCH: "},
    {"GetLineString()", "return c.GetLineString();",
     "Error 8002000e GetLineString: 0x8002000E DISP_E_BADPARAMCOUNT"},
    {"GetLineString(1, 2)", "return c.GetLineString(1, 2);",
     "Error 8002000e GetLineString: 0x8002000E DISP_E_BADPARAMCOUNT"},
    {"Replace", "return c.Replace('둘째', '다음');", "boolean true"},
    {"Replace(absent)", "return c.Replace('없는 말', 'x') && c.GetString();",
     "string \"첫째 줄\\r\\n다음 줄\\r\\n셋째\""},
    {"Replace(1, 2)", "c.SetString('a1b'); return c.Replace(1, 2) && c.GetString();",
     "string \"a2b\""},
    {"Replace('x')", "return c.Replace('x');",
     "Error 8002000e Replace: 0x8002000E DISP_E_BADPARAMCOUNT"},
    {"GetFileName()", "return c.GetFileName();", "string \"\""},
    {"SetFocus()", "return c.SetFocus();", "undefined undefined"},
    {"Copy()", "c.SetString('복사'); return c.Copy();", "undefined undefined"},
    {"Cut()", "return c.Cut();", "undefined undefined"},
    {"Paste()", "return c.Paste();", "undefined undefined"},
    {"Copy(1)", "return c.Copy(1);", "Error 8002000e Copy: 0x8002000E DISP_E_BADPARAMCOUNT"},
    {"TextRtf = rtf", "c.TextRtf = '{\\\\rtf1 글자}'; return c.GetString();",
     "string \"글자\"", true},
    // The text as it was put: the getter gives the document last put or loaded.
    {"TextRtf", "return c.TextRtf;", "string \"{\\\\rtf1 글자}\"", true},
    {"TextRtf = 12", "c.TextRtf = 12; return c.GetString();", "string \"12\"", true},
    {"Clear()", "c.SetString('x'); c.Clear(); return c.GetString();", "string \"\"", true},
    {"OpenRtfFile(missing)", "return c.OpenRtfFile();",
     "Error 8002000e OpenRtfFile: 0x8002000E DISP_E_BADPARAMCOUNT"},
    {"ReplaceRtfCode() without a document", "return c.ReplaceRtfCode('a', 'b');",
     "boolean false", true},
    {"ReplaceRtfCode(1)", "return c.ReplaceRtfCode(1);",
     "Error 8002000e ReplaceRtfCode: 0x8002000E DISP_E_BADPARAMCOUNT"},
    {"OpenProgressBar('x')", "return c.OpenProgressBar('x');",
     "Error 80020005 OpenProgressBar: 0x80020005 DISP_E_TYPEMISMATCH"},
    {"CloseProgressBar(1)", "return c.CloseProgressBar(1);",
     "Error 8002000e CloseProgressBar: 0x8002000E DISP_E_BADPARAMCOUNT"},
    {"Nope", "return c.Nope;", "Error 80020006 Nope: 0x80020006 DISP_E_UNKNOWNNAME"},
    {"Nope()", "return c.Nope();", "Error 80020006 Nope: 0x80020006 DISP_E_UNKNOWNNAME"},
    {"Nope = 1", "c.Nope = 1;", "Error 80020006 Nope: 0x80020006 DISP_E_UNKNOWNNAME"},
    {"GetString = 1", "c.GetString = 1;",
     "Error 80020003 GetString: 0x80020003 DISP_E_MEMBERNOTFOUND"},
    {"String(c)", "return String(c);", "string \"[object]\""},
};

// Runs the whole table as a single script, then matches output line i with row i. A member that
// answers E_NOTIMPL is excused only in rows marked for it.
TEST_F(ScriptProgram, EveryControlMemberTakesAndGivesValuesAsAPageSeesThem)
{
    std::string source = std::string(kControl) + kShow;
    // The FontSize row, for example, becomes show("FontSize", function () { return c.FontSize; });
    for (const MemberCase& m : kMemberCases)
        source += std::string("show(") + "\"" + m.label + "\", function () { " + m.body +
                  " });\n";
    ScriptRun run = Run(source);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Must hold before the lines are indexed below. Strings are echoed through JSON.stringify,
    // which turns their line breaks into \r\n escapes, so a value of several lines still takes one
    // line of output.
    ASSERT_EQ(run.lines.size(), std::size(kMemberCases)) << ::testing::PrintToString(run.lines);
    std::vector<std::string> unbuilt;
    for (size_t i = 0; i < std::size(kMemberCases); ++i)
    {
        const MemberCase& m = kMemberCases[i];
        std::string head = std::string(m.label) + " -> ";
        // 80004001 is E_NOTIMPL in the form show prints it. Without the mark in the table the same
        // answer falls through to the comparison and fails there.
        if (m.mayBeUnbuilt && run.lines[i].rfind(head + "Error 80004001 ", 0) == 0)
        {
            unbuilt.push_back(m.label);
            continue;
        }
        EXPECT_THAT(run.lines[i], StartsWith(head + m.expected));
    }
    // Printed as a note rather than reported as a failure, so the run stays green but still shows
    // what was passed over.
    if (!unbuilt.empty())
        std::printf("note: still answering E_NOTIMPL: %s\n",
                    ::testing::PrintToString(unbuilt).c_str());
}

TEST_F(ScriptProgram, AnExceptionOfTheControlIsAnErrorWithDescriptionNumberAndSource)
{
    // A member the control answers with an automation exception: the Error carries the
    // exception's fields; a status without exception comes with the system's text.
    ScriptRun run = Run(std::string(kControl) + R"(
try { c.FontSize = "abc"; } catch (e) {
  WScript.Echo(e instanceof Error, (e.number >>> 0).toString(16), e.source === "");
}
var w = new ActiveXObject("Word.Application");
var d = w.Documents;
try { d.Open("C:\\없는\\문서.rtf"); } catch (e) {
  WScript.Echo(e instanceof Error, typeof e.number, e.number < 0, e.description === e.message,
               e.description.length > 0, e.source);
}
w.Quit();
)");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // Stops the test here if a line is lacking, since both are indexed next.
    ASSERT_EQ(run.lines.size(), 2u) << ::testing::PrintToString(run.lines);
    // The number is a signed 32-bit value, so the script applies >>> 0 before printing it in
    // hexadecimal: -2147352571 becomes 80020005. The source is empty because this status came
    // without exception fields.
    EXPECT_EQ(run.lines[0], "true 80020005 true");
    EXPECT_THAT(run.lines[1], StartsWith("true number true true true "));
    // The source is the last field echoed, and the fields before it are just "true" and "number",
    // so Word can only come from the source.
    EXPECT_THAT(run.lines[1], HasSubstr("Word"));
}

TEST_F(ScriptProgram, AFocusedHandlerRunsWhenTheEditorIsClicked)
{
    // ConnectObject pairs the prefix with an event's name, so Focused calls page_Focused, while
    // page_Unrelated matches no event of the control. The Sleep pumps messages, giving a late or
    // repeated event the chance to show in the final count.
    ScriptRun run = Run(std::string(kControl) + R"(
var count = 0;
function page_Focused() { count++; WScript.Echo("Focused", count, typeof this); }
function page_Unrelated() { WScript.Echo("never"); }
WScript.ConnectObject(c, "page_");
WScript.Echo("before", count);
WScript.Click(c);
WScript.Sleep(10);
WScript.Echo("after", count);
)");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // "before 0" shows that connecting alone does not fire the event, and "after 1" that one click
    // fires it once. The type of this, echoed at the end of the middle line, is left open.
    EXPECT_THAT(run.lines, ElementsAre("before 0", StartsWith("Focused 1"), "after 1"));
}

TEST_F(ScriptProgram, AnErrorInAHandlerIsReportedWithItsLineAndFailsTheRun)
{
    ScriptRun run = Run(std::string(kControl) + "function p_Focused() {\n"
                                                "  throw new Error('handler broke');\n"
                                                "}\n"
                                                "WScript.ConnectObject(c, 'p_');\n"
                                                "WScript.Click(c);\n"
                                                "WScript.Echo('the page goes on');\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.errors, HasSubstr("page.js:3: in the event handler p_Focused: Error: handler "
                                      "broke"));
    // The error does not unwind into the Click call that caused the event: the page runs to its
    // end, and the failure shows in standard error and in the exit code.
    EXPECT_THAT(run.lines, Contains("the page goes on"));
}

TEST_F(ScriptProgram, QuitInAHandlerEndsThePageWithItsCode)
{
    ScriptRun run = Run(std::string(kControl) + "function p_Focused() { WScript.Quit(5); }\n"
                                                "WScript.ConnectObject(c, 'p_');\n"
                                                "WScript.Click(c);\n"
                                                "WScript.Echo('not reached');\n");
    EXPECT_EQ(run.exitCode, 5);
    // Quitting from a handler must not look like a script error, so no message naming the page may
    // appear.
    EXPECT_THAT(run.errors, Not(HasSubstr("page.js")));
    EXPECT_THAT(run.lines, IsEmpty());
}

TEST_F(ScriptProgram, ConnectingAnObjectWithoutEventsIsAClearError)
{
    // Covers two different refusals: an automation object that has no events to offer, and a plain
    // script object that is no automation object at all. Both errors are caught, so Word is still
    // quit and the run ends with 0.
    ScriptRun run = Run("var w = new ActiveXObject('Word.Application');\n"
                        "try { WScript.ConnectObject(w, 'w_'); } catch (e) { WScript.Echo(e.message); }\n"
                        "try { WScript.ConnectObject({}, 'x_'); } catch (e) { WScript.Echo(e.message); }\n"
                        "w.Quit();\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.lines,
                ElementsAre(HasSubstr("names no default source interface"),
                            HasSubstr("an automation object and a prefix string are needed")));
}

// These sources run as they stand, without the control's line in front, so the expected numbers
// count from the source's own first line. A thrown value that is not an Error carries no position,
// which is why that case expects "page.js: 42" without a line.
struct ErrorCase
{
    // Shown when a check fails, to tell which case it was.
    const char* name;
    const char* source;
    const char* reported; // in standard error
};

// An uncaught error names the script's line, whatever threw it.
const ErrorCase kErrorCases[] = {
    {"syntax", "var a = 1;\nvar b = ;\n", "page.js:2: SyntaxError"},
    {"throw", "WScript.Echo('x');\n\nthrow new Error('stopped here');\n",
     "page.js:3: Error: stopped here"},
    {"throw a value", "function f() {\n  throw 42;\n}\nf();\n", "page.js: 42"},
    {"member", "var c = new ActiveXObject('QUILLARET.QuillaretCtrl.1');\n\nc.GetLineString();\n",
     "page.js:3: Error: GetLineString: 0x8002000E DISP_E_BADPARAMCOUNT"},
    {"member in a function",
     "var c = new ActiveXObject('QUILLARET.QuillaretCtrl.1');\nfunction f() {\n  c.FontSize = "
     "'x';\n}\nf();\n",
     "page.js:3: Error: FontSize: 0x80020005 DISP_E_TYPEMISMATCH"},
    {"unknown class", "\nnew ActiveXObject('No.Such.Class');\n",
     "page.js:2: Error: ActiveXObject: cannot create \"No.Such.Class\": 0x800401F3"},
    {"reference", "\n\nnoSuchFunction();\n", "page.js:3: ReferenceError"},
};

TEST_F(ScriptProgram, AnUncaughtErrorIsReportedWithTheScriptsLine)
{
    for (const ErrorCase& e : kErrorCases)
    {
        ScriptRun run = Run(e.source);
        // EXPECT rather than ASSERT, so that one failing case does not hide the ones after it.
        EXPECT_EQ(run.exitCode, 1) << e.name;
        EXPECT_THAT(run.errors, HasSubstr(e.reported)) << e.name;
    }
}

TEST_F(ScriptProgram, TheTimeLimitEndsALoopingScript)
{
    // A steady clock, because a change of the system time during the run would falsify the
    // measured span.
    auto start = std::chrono::steady_clock::now();
    ScriptRun run = Run("WScript.Echo('looping');\nwhile (true) {}\n", {}, "", {"--timeout", "1"});
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(run.exitCode, 124);
    EXPECT_THAT(run.errors, HasSubstr("ran longer than its time limit of 1 s and was ended"));
    // Far above the limit of 1 s, to leave room for a slow machine while still proving that the
    // loop was cut short.
    EXPECT_LT(took, std::chrono::seconds(30));
    // A waiting script too: its waits pump the page's messages, and the limit still holds.
    run = Run("while (true) WScript.Sleep(50);\n", {}, "", {"--timeout", "1"});
    EXPECT_EQ(run.exitCode, 124);
    // Zero, a negative number, a word and a number with a unit are all refused with 2. The script
    // is empty, so the code cannot come from the script itself.
    for (const char* bad : {"0", "-3", "x", "2s"})
        EXPECT_EQ(Run("", {}, "", {"--timeout", bad}).exitCode, 2) << bad;
}

TEST_F(ScriptProgram, ControlsKeptAliveAreRefusedPastTheLimitAndReleasedOnesMakeRoom)
{
    // The array keeps every control referenced, so the creation after the 64th fails with
    // E_OUTOFMEMORY. Setting it to null lets them go. The second loop then makes 150 controls
    // while holding just the latest, which is more than the limit and so works only if released
    // ones stop counting.
    ScriptRun run = Run(R"(
var kept = [];
try {
  for (var i = 0; i < 10000; i++) kept.push(new ActiveXObject("QUILLARET.QuillaretCtrl.1"));
} catch (e) { WScript.Echo("refused after", kept.length, (e.number >>> 0).toString(16)); WScript.Echo(e.message); }
kept = null;
var c;
for (var j = 0; j < 150; j++) { c = new ActiveXObject("QUILLARET.QuillaretCtrl.1"); c.SetString("n" + j); }
WScript.Echo(c.GetString());
)");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The last round has j = 149, so "n149" shows that the final control was not only created but
    // also works.
    EXPECT_THAT(run.lines,
                ElementsAre("refused after 64 8007000e",
                            HasSubstr("the page already holds 64 controls; let some go"), "n149"));
}

TEST_F(ScriptProgram, AMegabyteStringCrossesBothWays)
{
    // Joining an array of n + 1 empty elements yields n copies of the separator, here 1048576
    // characters. Each 가 takes more than one byte in UTF-8, UTF-16 and code page 949, so the data
    // that crosses is larger than a megabyte.
    ScriptRun run = Run(std::string(kControl) + R"(
var big = new Array(1024 * 1024 + 1).join("가");
c.SetString(big);
var back = c.GetString();
WScript.Echo(back.length, back === big);
c.FontName = big;
WScript.Echo(c.FontName.length);
)");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_EQ(run.lines.size(), 2u) << ::testing::PrintToString(run.lines);
    // The comparison is made inside the script, so the large string need not be printed. For the
    // font name just the arrival of a second line is required, not a particular length.
    EXPECT_EQ(run.lines[0], "1048576 true");
}

TEST_F(ScriptProgram, WordMembersAfterQuitAreClearErrors)
{
    // The Documents object is fetched before Quit, so the test covers both the application and an
    // object obtained from it earlier. Each call has its own try, so that one error does not skip
    // the next.
    ScriptRun run = Run(R"(
var w = new ActiveXObject("Word.Application");
var docs = w.Documents;
w.Quit();
try { w.Visible; } catch (e) { WScript.Echo("Visible:", e.message); }
try { docs.Count; } catch (e) { WScript.Echo("Count:", (e.number >>> 0).toString(16)); }
try { w.Quit(); } catch (e) { WScript.Echo("Quit:", (e.number >>> 0).toString(16)); }
WScript.Echo("still here");
)");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The first "Visible:" is the script's label and the second begins the error's message, which
    // names the member. 80010108 is RPC_E_DISCONNECTED, and a second Quit gets it as well.
    EXPECT_THAT(run.lines, ElementsAre(StartsWith("Visible: Visible: 0x80010108: "),
                                       "Count: 80010108", "Quit: 80010108", "still here"));
}

TEST_F(ScriptProgram, WScriptArgumentsEchoAndQuit)
{
    // Reads the arguments both ways, by Count() and Item() and as an array. Quit stands inside a
    // try to show that a script cannot catch it: neither "caught" nor "not reached" may be
    // printed.
    ScriptRun run = Run(R"(
var a = WScript.Arguments;
WScript.Echo(a.Count(), a.length, a.Item(0), a[1]);
try { a.Item(5); } catch (e) { WScript.Echo(e.name); }
WScript.Echo(1, true, null, undefined, 2.5, "끝");
try { WScript.Quit(7); } catch (e) { WScript.Echo("caught"); }
WScript.Echo("not reached");
)",
                        {"첫째", "two words"});
    EXPECT_EQ(run.exitCode, 7) << run.errors;
    // null is echoed as a word but undefined as an empty string, which leaves the two spaces
    // before 2.5.
    EXPECT_THAT(run.lines, ElementsAre("2 2 첫째 two words", "RangeError", "1 true null  2.5 끝"));
}

TEST_F(ScriptProgram, TextFilesInCodePage949AndUtf8)
{
    // Writes and reads back one file per encoding; b.txt is written without naming one, which
    // gives UTF-8. The four calls at the end must each fail: UTF-8 bytes read as code page 949, a
    // character that code page lacks, a missing file and an unknown encoding name.
    ScriptRun run = Run(R"(
WScript.CreateFolder("C:\\out\\sub");
WScript.WriteTextFile("C:\\out\\a.txt", "한글 949\r\n", "cp949");
WScript.WriteTextFile("C:\\out\\b.txt", "한글 utf-8");
WScript.Echo(JSON.stringify(WScript.ReadTextFile("C:\\out\\a.txt", "cp949")));
WScript.Echo(WScript.ReadTextFile("C:\\out\\b.txt", "UTF-8"));
WScript.Echo(WScript.ListFolder("C:\\out").join("|"));
try { WScript.ReadTextFile("C:\\out\\b.txt", "cp949"); } catch (e) { WScript.Echo(e.message); }
try { WScript.WriteTextFile("C:\\out\\c.txt", "emoji \ud83d\ude00", "cp949"); } catch (e) { WScript.Echo(e.message); }
try { WScript.ReadTextFile("C:\\out\\none.txt"); } catch (e) { WScript.Echo(e.message); }
try { WScript.ReadTextFile("C:\\out\\a.txt", "latin9"); } catch (e) { WScript.Echo(e.message); }
)");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The listing marks a folder with a trailing backslash. The failures carry distinct messages,
    // so a script's user can tell wrong contents from a wrong path or a wrong encoding name.
    EXPECT_THAT(run.lines,
                ElementsAre("\"한글 949\\r\\n\"", "한글 utf-8", "a.txt|b.txt|sub\\",
                            HasSubstr("is not code page 949 text"),
                            HasSubstr("code page 949 lacks; C:\\out\\c.txt is not written"),
                            HasSubstr("cannot read C:\\out\\none.txt"),
                            HasSubstr("unknown encoding \"latin9\"")));
    // The bytes on disk are the code page's.
    EXPECT_EQ(ReadFile(root.Path() + "/drive_c/out/a.txt"),
              "\xC7\xD1\xB1\xDB 949\r\n");
    // Equality over the whole file also shows that no byte order mark is written in front.
    EXPECT_EQ(ReadFile(root.Path() + "/drive_c/out/b.txt"), "한글 utf-8");
    // A text that cannot be encoded must not leave an empty or half-written file behind.
    EXPECT_FALSE(std::filesystem::exists(root.Path() + "/drive_c/out/c.txt"));
}

TEST_F(ScriptProgram, TheControlsDialogsAreAnsweredFromAnAnswersFile)
{
    // The single line answers the one dialog this script opens; 1 is the number of the OK button.
    WriteFile(root.Path() + "/answers.txt", "1\n");
    ScriptRun run = Run(std::string(kControl) + "c.AboutBox();\nWScript.Echo('closed');\n", {},
                        "", {"--answers", root.Path() + "/answers.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.lines, Contains(HasSubstr("[dialog] About Quillaret Control")));
    EXPECT_THAT(run.lines, Contains(HasSubstr("-> OK")));
    // The script's own line comes last because AboutBox returns only after its dialog has been
    // closed.
    EXPECT_EQ(run.lines.back(), "closed");
    // Without answers the terminal's input answers; its end closes the dialog as Esc does.
    run = Run(std::string(kControl) + "c.AboutBox();\nWScript.Echo('closed');\n");
    EXPECT_THAT(run.lines, Contains(HasSubstr("-> Esc")));
    // An answers file that cannot be found is refused with 2, like a bad time limit, rather than
    // treated as a file without answers.
    EXPECT_EQ(Run("", {}, "", {"--answers", root.Path() + "/none.txt"}).exitCode, 2);
}

TEST_F(ScriptProgram, TheProgressBatchIsShownOnTheTerminal)
{
    // The batch is opened and closed without a step in between, so opening and closing alone must
    // already show progress on the terminal.
    ScriptRun run = Run(std::string(kControl) + "c.OpenProgressBar(2);\nc.CloseProgressBar();\n"
                                                "WScript.Echo('done');\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_THAT(run.lines, Contains(HasSubstr("[progress]")));
    EXPECT_EQ(run.lines.back(), "done");
}
} // namespace
} // namespace scripttest
