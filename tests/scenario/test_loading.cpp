// Loading documents as a host does it through IDispatch: TextRtf (clean, and repaired through
// the Word substitute under the themed progress window), OpenRtfFile on local files and on an
// http server of the test's own (two GETs, the downloaded copy, the repair's file names, the
// previous document closed in Word), the failure rows of both, bad files, Clear, and every
// Korean document of the corpus shown alike both ways.
#include "tests/scenario/QuillaretHost.h"
#include "tests/support/TestHttpServer.h"

#include "module/CQuillaretApp.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"
#include "platform/word/WordServer.h"
#include "platform/word/WordTestInterface.h"

#include <gmock/gmock.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
using inet_test::Document;
using inet_test::ServedReply;
using inet_test::Status;
using inet_test::TestHttpServer;

// The message texts are kept in UTF-8, and MessageTexts converts the ANSI text of each box to
// UTF-8 before the two are compared.
const char* const kCancelledUtf8 = "문서 인쇄를 취소하였습니다.";
const char* const kUrlFailedUtf8 = "문서 열기에 실패하였습니다.\r\nurl 주소가 올바른지 확인하십시오.";
// Ends at the path label on purpose: the shown box continues with the path, so the tests compare
// this text as a prefix and leave the path itself unchecked.
const char* const kNotFoundUtf8 =
    "파일을 찾을 수 없습니다.\nRtf 파일 경로가 올바른지 확인하여 주십시오.\n\n경로: ";
const char* const kBadPathUtf8 =
    "파일 경로가 잘못 지정되었습니다.\nRtf 파일 경로가 올바른지 확인하여 주십시오.\n\n경로: ";
const char* const kAccessDeniedUtf8 = "파일 접근이 거부되었습니다.";
const char* const kInvalidFileUtf8 = "잘못된 파일의 접근을 요청하였습니다.";
const char* const kAlreadyOpenUtf8 =
    "해당 파일이 이미 열려있습니다. 열려 있는 파일을 닫고 다시 실행하여 주세요.";

// "{\rtf1 ... 한글 ...}" with line feeds only: clean.
const std::string kCleanRtf = "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0 Gulim;}}\n\\f0 "
                              "\xC7\xD1\xB1\xDB first\\par\nsecond\\par\n}";

std::u16string Wide(const std::string& ansi949)
{
    return platform::ToUtf16(ansi949, 949);
}
std::string Utf8(const std::u16string& text)
{
    return platform::FromUtf16(text, CP_UTF8);
}

// Allocates the BSTR with an explicit length, so a NUL inside the text does not cut it short.
// TextRtfKeepsNulCharactersAndLargeTexts depends on that.
OleVariant Text949(const std::string& ansi949)
{
    std::u16string wide = Wide(ansi949);
    OleVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return v;
}

// Reads in binary mode, so CR LF pairs arrive as they lie on disk and can be compared byte for
// byte. A file that cannot be opened reads as an empty string.
std::string ReadHost(const std::string& windowsPath)
{
    std::ifstream in(platform::MapPath(windowsPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// The stream is a temporary, so it is flushed and closed at the end of the statement and the bytes
// are on disk before a control opens the file.
void WriteHost(const std::string& windowsPath, const std::string& bytes)
{
    std::ofstream(platform::MapPath(windowsPath), std::ios::binary) << bytes;
}
// A folder has attributes too, so this is true for folders as well as files.
bool Exists(const std::string& windowsPath)
{
    return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Fixture for loading through a control. Its helpers look at one load from four sides: what the
// control answers (Open, TextRtf, Lines), what lies in the working folder (Files), what Word was
// asked to do (WordCalls, SavedAs, WordHasOpen) and what the user was shown (MessageTexts). The
// Word and desktop journals keep growing until they are cleared, so a test clears them between its
// preparation and the step it checks.
class LoadingTest : public QuillaretHost
{
protected:
    void SetUp() override
    {
        QuillaretHost::SetUp();
        ASSERT_EQ(platform::word::RegisterWordServer(), 0);
        platform::word::test::ClearJournal();
        // The result is ignored, so a folder that already exists is no failure.
        CreateDirectoryA("C:\\docs", nullptr);
    }
    void TearDown() override
    {
        // The forced answers belong to the Word substitute and not to this fixture. A failed
        // ASSERT leaves a test before its own resets, so they are taken back here as well, or the
        // next test would start with them.
        platform::word::test::AnswerCallsWith("Documents.CanCheckOut", std::nullopt);
        platform::word::test::AnswerCallsWith("Document.CanCheckin", std::nullopt);
        platform::word::test::AnswerCallsWith("Document.Saved", std::nullopt);
        QuillaretHost::TearDown();
    }

public:
    std::string Folder() const
    {
        // theApp is an exported variable, so GetProcAddress gives the address of the object itself
        // and not of a function. The cast needs the test to be built with the same CQuillaretApp
        // layout as the module.
        return reinterpret_cast<const CQuillaretApp*>(GetProcAddress(module, "theApp"))
            ->m_strTempFolder.GetString();
    }
    // The names of the files directly in the working folder, sorted.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error code argument a missing folder gives an empty list instead of an
        // exception. The failure tables count on it, since some rows delete the working folder and
        // Files is called afterwards.
        for (const auto& e : std::filesystem::directory_iterator(platform::MapPath(Folder()), ec))
            if (e.is_regular_file())
                names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted to make comparisons
        // repeatable.
        std::sort(names.begin(), names.end());
        return names;
    }

protected:
    // Keeps two kinds of failure apart: the call itself must succeed with S_OK and a VT_BOOL even
    // when the document is refused, and the refusal is the returned false.
    static bool Open(ControlSite* site, const std::string& ansiPath)
    {
        OleVariant result;
        EXPECT_EQ(site->Call(u"OpenRtfFile", &result, Text949(ansiPath)), S_OK);
        EXPECT_EQ(result.vt, VT_BOOL);
        return result.boolVal != VARIANT_FALSE;
    }
    // The property put must answer S_OK even in the tests where the load fails. Such a failure is
    // seen through the message boxes, the editor's lines and TextRtf.
    static void SetText(ControlSite* site, const std::string& ansi949)
    {
        EXPECT_EQ(site->Put(u"TextRtf", Text949(ansi949)), S_OK);
    }
    static std::u16string TextRtf(ControlSite* site) { return Get(site, u"TextRtf").AsText(); }
    static std::string FileName(ControlSite* site)
    {
        OleVariant result;
        EXPECT_EQ(site->Call(u"GetFileName", &result), S_OK);
        return result.AsAnsiText();
    }
    // The editor's lines through GetLineCount and GetLineString (lines counted from 1), in
    // UTF-8, without the line end that GetLineString gives with each.
    static std::vector<std::string> Lines(ControlSite* site)
    {
        OleVariant count;
        EXPECT_EQ(site->Call(u"GetLineCount", &count), S_OK);
        std::vector<std::string> lines;
        // The counter is a LONG although the index is passed as a 16-bit value. With a count of
        // 32767 the last index still fits a SHORT, while a SHORT counter could not step past it to
        // end the loop.
        for (LONG i = 1; i <= count.AsLong(); ++i)
        {
            OleVariant line;
            EXPECT_EQ(site->Call(u"GetLineString", &line, OleVariant::I2(static_cast<SHORT>(i))),
                      S_OK);
            std::string text = Utf8(line.AsText());
            // Removes CR and LF in whatever mix they come, and nothing else: a trailing tab or
            // blank stays and is compared.
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            lines.push_back(text);
        }
        return lines;
    }
    // Gives the member names in call order, such as "Document.SaveAs", from everything journaled
    // since the last ClearJournal.
    static std::vector<std::string> WordCalls()
    {
        std::vector<std::string> out;
        for (const auto& e : platform::word::test::Journal())
            out.push_back(e.member);
        return out;
    }
    // Compares whole names, so counting "Document.Save" leaves out "Document.SaveAs".
    static int CountOf(const std::vector<std::string>& calls, const std::string& member)
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), member));
    }
    // The file names the conversions saved to (Document.SaveAs's first argument), in order.
    static std::vector<std::string> SavedAs()
    {
        std::vector<std::string> out;
        for (const auto& e : platform::word::test::Journal())
            if (e.member == "Document.SaveAs" && !e.arguments.empty())
                out.push_back(e.arguments[0].value);
        return out;
    }
    // Whether some running Word has the file open.
    static bool WordHasOpen(const std::string& path)
    {
        // Both paths are mapped to host paths before they are compared, and letter case is ignored
        // as Windows does for file names. Instances that are no longer running are skipped,
        // whatever documents they still list.
        for (const auto& word : platform::word::test::Instances())
            if (word.running)
                for (const std::string& doc : word.documents)
                    if (strcasecmp(platform::MapPath(doc).c_str(), platform::MapPath(path).c_str()) == 0)
                        return true;
        return false;
    }
    static std::vector<std::string> MessageTexts()
    {
        std::vector<std::string> out;
        for (const auto& e : platform::DefaultScriptedDesktop().Journal())
            if (e.kind == "MessageBox")
                out.push_back(platform::AnsiToUtf8(e.text));
        return out;
    }
    // Empties the whole desktop journal, not just the message boxes. Call it after preparing a
    // document, so that boxes from the preparation are not counted against the step under test.
    static void ForgetMessages() { platform::DefaultScriptedDesktop().ClearJournal(); }
    // The message boxes shown, each beginning with its expected text, in order.
    static void ExpectMessagesBeginningWith(const std::vector<std::string>& expected)
    {
        const std::vector<std::string> shown = MessageTexts();
        // The counts must agree before the loop indexes both lists. An empty expected list
        // therefore demands that no box was shown. The ASSERT leaves only this helper, and the
        // calling test goes on.
        ASSERT_EQ(shown.size(), expected.size()) << ::testing::PrintToString(shown);
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].rfind(expected[i], 0), 0u) << shown[i];
    }
public:
    // At the second conversion's end (its Word quits), the copy it has just written (a file of
    // the working folder matching the pattern) is removed, so that reading it back fails.
    void RemoveTheCleanedCopy(const std::regex& pattern)
    {
        // The counter is shared with the hook because the hook runs after this function has
        // returned. For the same reason the pattern, captured by reference, must outlive the hook:
        // callers pass the constants at namespace level and unset the hook after the load.
        auto quits = std::make_shared<int>(0);
        platform::word::test::SetCallHook("Application.Quit",
                                          [this, quits, &pattern]
                                          {
                                              // Acts on exactly the second quit: the first ends
                                              // the conversion to .doc, the second the conversion
                                              // back to .rtf, and later ones find the counter past
                                              // 2.
                                              if (++*quits != 2)
                                                  return;
                                              // Files returns a finished list, so deleting inside
                                              // the loop does not disturb the iteration. Each file
                                              // whose name matches is removed, not just the
                                              // newest.
                                              for (const std::string& name : Files())
                                                  if (std::regex_match(name, pattern))
                                                      std::filesystem::remove(platform::MapPath(
                                                          Folder() + "\\" + name));
                                          });
    }

protected:
};

// What a hook inside a Word call sees of the repair's progress window.
struct ProgressSeen
{
    // All members start out false or empty, so a look that finds no window fails the tests' checks
    // for a shown window with its text.
    bool shown = false;
    bool themed = false; // the standard bar and button hidden: drawn through the theme helper
    std::string text;
};

// The repair's window: titled "Progress", with its percentage after the title when classic.
HWND ProgressWindow()
{
    // Walks the top-level windows from the top down. Hidden windows are found too, which is why
    // LookAtProgress asks for visibility separately and why a null result means that the window is
    // really destroyed.
    for (HWND hwnd = GetTopWindow(nullptr); hwnd != nullptr; hwnd = GetWindow(hwnd, GW_HWNDNEXT))
    {
        char title[64] = {};
        GetWindowTextA(hwnd, title, sizeof title);
        // Only position 0 is tried, so this is a prefix test and a title that goes on with a
        // percentage still matches.
        if (std::string(title).rfind("Progress", 0) == 0)
            return hwnd;
    }
    return nullptr;
}

// Meant to be called from a Document.SaveAs hook, while the repair is still running. Once the load
// has returned the window is gone and there is nothing left to look at.
ProgressSeen LookAtProgress()
{
    ProgressSeen seen;
    HWND window = ProgressWindow();
    if (window == nullptr)
        return seen;
    seen.shown = IsWindowVisible(window) != FALSE;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
    {
        char cls[64] = {};
        GetClassNameA(child, cls, sizeof cls);
        // A hidden button means the themed look, a visible one the classic look. Without a button
        // child the value stays false.
        if (strcasecmp(cls, "Button") == 0)
            seen.themed = !IsWindowVisible(child);
        // The text of the last static child in the window order is the one kept.
        if (strcasecmp(cls, "Static") == 0)
        {
            char text[512] = {};
            GetWindowTextA(child, text, sizeof text);
            seen.text = platform::AnsiToUtf8(text);
        }
    }
    return seen;
}

// The underscores tell the two naming schemes apart. 12345678_123456_789.rtf matches kWorkingCopy
// alone and 12345678_123456789.rtf matches kRepairRtf alone, so a test can tell from a name which
// path made the file. regex_match needs the whole name to fit.
const std::regex kWorkingCopy(R"(\d{8}_\d{6}_\d{3}\.rtf)");
const std::regex kRepairDoc(R"(\d{8}_\d{6}\d{3}\.doc)");
const std::regex kRepairRtf(R"(\d{8}_\d{6}\d{3}\.rtf)");

// A path without a backslash comes back whole, because npos + 1 wraps to 0.
std::string LastSegment(const std::string& path)
{
    return path.substr(path.find_last_of('\\') + 1);
}
} // namespace

TEST_F(LoadingTest, ACleanTextMakesOneWorkingCopyWithoutWordConversion)
{
    ControlSite* site = Create();
    SetText(site, kCleanRtf);

    // One file in the folder also shows that no .doc or second .rtf was left behind or made on the
    // way.
    std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0], kWorkingCopy)) << files[0];
    EXPECT_EQ(FileName(site), Folder() + "\\" + files[0]);
    // The text is set with line feeds but the working copy holds CR LF, so each "\n" is widened
    // before comparing. TextRtf below still reads the line feeds.
    EXPECT_EQ(ReadHost(FileName(site)), std::regex_replace(kCleanRtf, std::regex("\n"), "\r\n"));
    EXPECT_EQ(CountOf(WordCalls(), "Document.SaveAs"), 0) << "no conversion";
    EXPECT_TRUE(WordHasOpen(FileName(site))) << "the control's Word holds the working copy";
    // The escaped bytes are the UTF-8 form of the two Korean characters that kCleanRtf holds in
    // code page 949. The line feed before the closing brace adds no third line.
    EXPECT_THAT(Lines(site), ElementsAre("\xED\x95\x9C\xEA\xB8\x80 first", "second"));
    EXPECT_EQ(TextRtf(site), Wide(kCleanRtf));
    EXPECT_THAT(MessageTexts(), IsEmpty());

    // What the user types changes the editor, not what TextRtf reads.
    HWND editor = Editor(site);
    // An empty selection at position 0 makes EM_REPLACESEL insert in front of the text instead of
    // replacing any of it.
    SendMessageA(editor, EM_SETSEL, 0, 0);
    SendMessageA(editor, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("typed "));
    EXPECT_EQ(TextRtf(site), Wide(kCleanRtf));
    // An empty editor reads an empty TextRtf.
    SetWindowTextA(editor, "");
    EXPECT_EQ(TextRtf(site), u"");
}

TEST_F(LoadingTest, CrLfAndTabAreRepairedThroughWordUnderTheThemedProgressWindow)
{
    struct Case
    {
        const char* what;
        std::string rtf;
        std::vector<std::string> lines;
    };
    // Text set through TextRtf is repaired for a carriage return as well as for a tab. A file with
    // CR LF is not, as ALocalPathWithABlankLoadsThroughANewWorkingCopy shows.
    const Case cases[] = {
        {"CR LF", "{\\rtf1\\ansi one\\par\r\ntwo\\par\r\n}", {"one", "two"}},
        {"tab", "{\\rtf1\\ansi one\ttwo\\par\n}", {"one\ttwo"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ControlSite* site = Create();
        // Cleared after Create, so that the journal holds just the calls of this load.
        platform::word::test::ClearJournal();
        std::vector<ProgressSeen> seen;
        platform::word::test::SetCallHook("Document.SaveAs",
                                          [&] { seen.push_back(LookAtProgress()); });
        SetText(site, c.rtf);
        // The hook refers to the local seen, so it has to be unset before that vector goes out of
        // scope.
        platform::word::test::SetCallHook("Document.SaveAs", nullptr);

        const std::string copy = FileName(site);
        ASSERT_TRUE(std::regex_match(LastSegment(copy), kWorkingCopy)) << copy;
        // Both names share one stem and differ in the last three characters:
        // 12345678_123456_789.rtf goes with 12345678_123456_789.doc.
        std::string doc = copy;
        doc.replace(doc.size() - 3, 3, "doc");
        // The repair is a round trip: Word saves as .doc first and then back to .rtf under the
        // name of the working copy, so the control's file name does not change.
        EXPECT_THAT(SavedAs(), ElementsAre(platform::AnsiToUtf8(doc), platform::AnsiToUtf8(copy)));
        ASSERT_EQ(seen.size(), 2u);
        for (const ProgressSeen& s : seen)
        {
            EXPECT_TRUE(s.shown);
            EXPECT_TRUE(s.themed);
            EXPECT_EQ(s.text, "RTF 문서에서 유효하지 않은 문자가 발견되었습니다.\n\n"
                              "유효하지 않은 문자를 제거중입니다.");
        }
        EXPECT_EQ(ProgressWindow(), nullptr) << "the window is gone";
        EXPECT_FALSE(Exists(doc)) << "the Word copy is deleted";
        EXPECT_THAT(Files(), ElementsAre(LastSegment(copy)));
        // In the tab case the line still shows a tab although the cleaned text has no raw tab
        // byte: the repair changes how the tab is written, not what the document says.
        EXPECT_THAT(Lines(site), ::testing::ElementsAreArray(c.lines));
        // TextRtf reads the cleaned copy: what Word wrote, without the invalid bytes.
        const std::string cleaned = platform::FromUtf16(TextRtf(site), 949);
        EXPECT_EQ(cleaned.find_first_of("\r\t"), std::string::npos) << cleaned;
        EXPECT_TRUE(WordHasOpen(copy));
        // The next case again expects a single file in the folder, so this control must be gone
        // with its document before that.
        host->DestroyControl(site);
    }
}

TEST_F(LoadingTest, ALocalPathWithABlankLoadsThroughANewWorkingCopy)
{
    WriteHost("C:\\docs\\my report.rtf", "{\\rtf1\\ansi local\\par\r\nfile\\par\r\n}");
    ControlSite* site = Create();
    EXPECT_TRUE(Open(site, "C:\\docs\\my report.rtf"));
    EXPECT_THAT(Lines(site), ElementsAre("local", "file"));
    // CR LF reads as line feeds: no repair; the working file is a new copy in W.
    EXPECT_EQ(CountOf(WordCalls(), "Document.SaveAs"), 0);
    const std::string copy = FileName(site);
    EXPECT_EQ(copy.rfind(Folder() + "\\", 0), 0u) << copy;
    EXPECT_TRUE(std::regex_match(LastSegment(copy), kWorkingCopy)) << copy;
    EXPECT_TRUE(WordHasOpen(copy));
    EXPECT_EQ(TextRtf(site), u"{\\rtf1\\ansi local\\par\nfile\\par\n}");
    // The same file as a file URL.
    EXPECT_TRUE(Open(site, "file:///C:/docs/my%20report.rtf"));
    // The same lines show that %20 was decoded to the blank, since the file on disk has a real
    // blank in its name.
    EXPECT_THAT(Lines(site), ElementsAre("local", "file"));
}

TEST_F(LoadingTest, HttpsIsRefusedWithoutTouchingTheNetwork)
{
    // The server could deliver the document, so zero connections at the end means that the https
    // address was refused before any connection was tried.
    TestHttpServer server({{"/report.rtf", Document("{\\rtf1 x}")}});
    ControlSite* site = Create();
    SetText(site, kCleanRtf);
    ForgetMessages();
    for (const std::string url : {"https://127.0.0.1:" + std::to_string(server.Port()) +
                                      "/report.rtf",
                                  std::string("ftp://127.0.0.1/report.rtf"), std::string("::")})
    {
        SCOPED_TRACE(url);
        EXPECT_FALSE(Open(site, url));
    }
    EXPECT_EQ(server.Connections(), 0);
    // An unsupported scheme is refused silently: the false result is all the host gets.
    EXPECT_THAT(MessageTexts(), IsEmpty());
    EXPECT_EQ(Lines(site)[1], "second") << "the previous document stays";
}

TEST_F(LoadingTest, AnHttpDocumentIsFetchedTwiceAndLandsUnderItsLastSegment)
{
    // Both addresses end in the same segment, so the second download has to land on the file of
    // the first. One body has CR LF and the other plain line feeds, to see both on disk.
    TestHttpServer server({{"/dir/report.rtf", Document("{\\rtf1\\ansi from\\par\r\nweb\\par\r\n}")},
                           {"/other/report.rtf", Document("{\\rtf1\\ansi other\\par\n}")}});
    ControlSite* site = Create();
    EXPECT_TRUE(Open(site, server.Url("/dir/report.rtf")));
    EXPECT_THAT(Lines(site), ElementsAre("from", "web"));
    // Taken before the second document is opened, so the list covers the first load alone.
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests)
    {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.target, "/dir/report.rtf");
    }
    EXPECT_EQ(server.Connections(), 1) << "the first request kept its connection for the second";
    const std::string downloaded = Folder() + "\\report.rtf";
    EXPECT_EQ(ReadHost(downloaded), "{\\rtf1\\ansi from\\par\r\nweb\\par\r\n}");
    // The control does not work on the downloaded report.rtf itself but on a separate copy with a
    // time-stamped name.
    EXPECT_TRUE(std::regex_match(LastSegment(FileName(site)), kWorkingCopy)) << FileName(site);

    EXPECT_TRUE(Open(site, server.Url("/other/report.rtf")));
    // The served body has plain line feeds and the file on disk has CR LF, so the download is
    // stored with Windows line ends. The CR LF of the first body was not doubled.
    EXPECT_EQ(ReadHost(downloaded), "{\\rtf1\\ansi other\\par\r\n}") << "overwritten";
    EXPECT_THAT(Lines(site), ElementsAre("other"));
    const std::vector<std::string> files = Files();
    EXPECT_EQ(std::count(files.begin(), files.end(), "report.rtf"), 1);
}

TEST_F(LoadingTest, TheRepairOfAFileNamesItsCopiesWithoutAnUnderscoreBeforeTheMilliseconds)
{
    WriteHost("C:\\docs\\tabbed.rtf", "{\\rtf1\\ansi a\tb\\par\n}");
    TestHttpServer server({{"/tabbed.rtf", Document("{\\rtf1\\ansi c\td\\par\n}")}});
    struct Case
    {
        std::string source;
        const char* message;
        std::vector<std::string> lines;
    };
    // The two messages differ in one word: a local file's invalid characters are reported with 발견,
    // a downloaded file's with 검색. The texts are compared whole, so the rows must not share one
    // string.
    const Case cases[] = {
        {"C:\\docs\\tabbed.rtf",
         "RTF 문서에서 유효하지 않은 문자가 발견되었습니다.\n\n유효하지 않은 문자를 제거중입니다.",
         {"a\tb"}},
        {server.Url("/tabbed.rtf"),
         "RTF 문서에서 유효하지 않은 문자가 검색되었습니다.\n\n유효하지 않은 문자를 제거중입니다.",
         {"c\td"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.source);
        ControlSite* site = Create();
        platform::word::test::ClearJournal();
        std::vector<ProgressSeen> seen;
        platform::word::test::SetCallHook("Document.SaveAs",
                                          [&] { seen.push_back(LookAtProgress()); });
        EXPECT_TRUE(Open(site, c.source));
        platform::word::test::SetCallHook("Document.SaveAs", nullptr);

        std::vector<std::string> saved = SavedAs();
        ASSERT_EQ(saved.size(), 2u);
        EXPECT_TRUE(std::regex_match(LastSegment(saved[0]), kRepairDoc)) << saved[0];
        // The second conversion must reuse the stem of the first, so the expected name is derived
        // from what was actually saved: 12345678_123456789.doc gives 12345678_123456789.rtf.
        std::string r = saved[0];
        r.replace(r.size() - 3, 3, "rtf");
        EXPECT_EQ(saved[1], r);
        EXPECT_TRUE(std::regex_match(LastSegment(r), kRepairRtf)) << r;
        // Here the cleaned copy gets a name of its own in the repair's scheme and becomes the
        // working file, whereas the repair of a TextRtf text writes back to the working copy's
        // name.
        EXPECT_EQ(FileName(site), r) << "the cleaned copy is the working file";
        EXPECT_FALSE(Exists(saved[0]));
        ASSERT_EQ(seen.size(), 2u);
        for (const ProgressSeen& s : seen)
        {
            EXPECT_TRUE(s.shown);
            // Opening a file shows the classic window, while setting TextRtf shows the themed one.
            EXPECT_FALSE(s.themed) << "classic";
            EXPECT_EQ(s.text, c.message);
        }
        EXPECT_THAT(Lines(site), ::testing::ElementsAreArray(c.lines));
        EXPECT_TRUE(WordHasOpen(r));
        host->DestroyControl(site);
    }
}

TEST_F(LoadingTest, ThePreviousDocumentIsClosedInWordOnlyWhenWordSaysItCameFromAServer)
{
    WriteHost("C:\\docs\\first.rtf", "{\\rtf1 first\\par\n}");
    WriteHost("C:\\docs\\second.rtf", "{\\rtf1 second\\par\n}");
    struct Case
    {
        bool canCheckOut;
        bool canCheckin;
        bool saved;
        bool closed;
    };
    // The rows amount to one rule: the old document is closed exactly when CanCheckOut is true and
    // CanCheckin is false. Saved has no part in that and decides only whether a save goes with the
    // close, as the first two rows show.
    const Case cases[] = {
        {true, false, false, true}, {true, false, true, true}, {false, false, false, false},
        {true, true, false, false}, {false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "CanCheckOut " << c.canCheckOut << ", CanCheckin "
                                          << c.canCheckin << ", Saved " << c.saved);
        ControlSite* site = Create();
        ASSERT_TRUE(Open(site, "C:\\docs\\first.rtf"));
        const std::string first = FileName(site);
        ASSERT_TRUE(WordHasOpen(first));
        // The answers are forced after the first document is open and before the second, so they
        // steer only the step that deals with the previous document.
        platform::word::test::AnswerCallsWith("Documents.CanCheckOut", c.canCheckOut);
        platform::word::test::AnswerCallsWith("Document.CanCheckin", c.canCheckin);
        platform::word::test::AnswerCallsWith("Document.Saved", c.saved);
        platform::word::test::ClearJournal();

        ASSERT_TRUE(Open(site, "C:\\docs\\second.rtf"));
        const std::vector<std::string> calls = WordCalls();
        EXPECT_EQ(CountOf(calls, "Document.Close"), c.closed ? 1 : 0);
        // The condition groups as (closed and not saved), so one Document.Save is expected in the
        // first row and none in the others.
        EXPECT_EQ(CountOf(calls, "Document.Save"), c.closed && !c.saved ? 1 : 0);
        EXPECT_EQ(WordHasOpen(first), !c.closed);
        EXPECT_TRUE(WordHasOpen(FileName(site)));
        if (c.closed)
        {
            const auto& journal = platform::word::test::Journal();
            auto close = std::find_if(journal.begin(), journal.end(),
                                      [](const auto& e) { return e.member == "Document.Close"; });
            ASSERT_EQ(close->arguments.size(), 3u);
            // The first argument is a 16-bit 0, Word's value for closing without saving, so any
            // saving has to be done by the separate Document.Save call. The other two carry
            // DISP_E_PARAMNOTFOUND, the Automation mark for an optional argument left out.
            EXPECT_EQ(close->arguments[0].valueType, VT_I2);
            EXPECT_EQ(close->arguments[0].value, "0");
            EXPECT_EQ(close->arguments[1].value, "0x80020004");
            EXPECT_EQ(close->arguments[2].value, "0x80020004");
        }
        // Taken back inside the loop, because the next row opens its first document before it sets
        // answers of its own.
        platform::word::test::AnswerCallsWith("Documents.CanCheckOut", std::nullopt);
        platform::word::test::AnswerCallsWith("Document.CanCheckin", std::nullopt);
        platform::word::test::AnswerCallsWith("Document.Saved", std::nullopt);
        host->DestroyControl(site);
    }
}

TEST_F(LoadingTest, TextRtfFailuresRowByRow)
{
    const std::string repairRtf = "{\\rtf1\\ansi new\ttext\\par\n}";
    // The editor and TextRtf are expected separately because they can part ways: when a repair
    // fails early, TextRtf already reads the new text while the editor still shows the old one.
    struct Case
    {
        const char* what;
        std::string text;
        std::function<void(LoadingTest&)> arrange;
        std::vector<std::string> messages; // prefixes of the texts shown
        bool loaded;                       // the editor shows the new text
        const char* textRtfAfter;          // "" for empty, "new" for the new text
    };
    const std::string folderGone = "remove the working folder";
    // The same missing folder ends differently by path. A clean text is still shown after the
    // message, since the editor does not need the copy, but a repair needs the file for Word and
    // leaves the old text. If the cleaned copy cannot be read back, TextRtf is left empty.
    std::vector<Case> cases = {
        {"empty text", "", nullptr, {}, false, "old"},
        {"clean, the working copy cannot be written", kCleanRtf,
         [](LoadingTest& t) { std::filesystem::remove_all(platform::MapPath(t.Folder())); },
         {kBadPathUtf8},
         true,
         "new"},
        {"repair, the working copy cannot be written", repairRtf,
         [](LoadingTest& t) { std::filesystem::remove_all(platform::MapPath(t.Folder())); },
         {kBadPathUtf8},
         false,
         "new"},
        {"repair, Word fails to save", repairRtf,
         [](LoadingTest&)
         { platform::word::test::FailNextCall("Document.SaveAs", 5152, "This is not a valid file name."); },
         {"This is not a valid file name."},
         false,
         "new"},
        {"repair, the cleaned copy cannot be read", repairRtf,
         [](LoadingTest& t) { t.RemoveTheCleanedCopy(kWorkingCopy); },
         {kNotFoundUtf8},
         false,
         ""},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ControlSite* site = Create();
        SetText(site, "{\\rtf1\\ansi old\\par\n}");
        ASSERT_EQ(Lines(site)[0], "old");
        ForgetMessages();
        // Runs after the old text is loaded, so the damage or the forced Word error hits only the
        // load under test.
        if (c.arrange)
            c.arrange(*this);
        SetText(site, c.text);
        // Unset after each row, because a hook left in place would count the Word quits of the
        // next one.
        platform::word::test::SetCallHook("Application.Quit", nullptr);

        ExpectMessagesBeginningWith(c.messages);
        // The one row marked as loaded uses kCleanRtf, so its first line can be written out here.
        EXPECT_EQ(Lines(site)[0], c.loaded ? "\xED\x95\x9C\xEA\xB8\x80 first" : "old");
        // The editor shows text in every row, so TextRtf reads m_strRtf.
        const std::u16string after = TextRtf(site);
        if (std::string(c.textRtfAfter) == "old")
            EXPECT_EQ(after, u"{\\rtf1\\ansi old\\par\n}");
        else if (std::string(c.textRtfAfter) == "new")
            EXPECT_EQ(after, Wide(c.text));
        else
            EXPECT_EQ(after, u"");
        EXPECT_EQ(ProgressWindow(), nullptr);
        host->DestroyControl(site);
        // Some rows delete the working folder, and the next one needs it to load its old text.
        // Where it still exists the call changes nothing.
        CreateDirectoryA(Folder().c_str(), nullptr);
    }
}

TEST_F(LoadingTest, AHostBatchCancelledBeforeTheTextLoadsNothing)
{
    ControlSite* site = Create();
    OleVariant result;
    ASSERT_EQ(site->Call(u"OpenProgressBar", &result, OleVariant::I2(2)), S_OK);
    HWND batch = FindWindowA(nullptr, Ansi("인쇄").c_str());
    ASSERT_NE(batch, nullptr);
    // Esc typed while the first document loads: it loads, and the next one is refused.
    PostMessageA(batch, WM_CHAR, VK_ESCAPE, 0);
    SetText(site, "{\\rtf1\\ansi old\\par\n}");
    ASSERT_EQ(Lines(site)[0], "old");
    ForgetMessages();
    const auto before = Files();
    SetText(site, kCleanRtf);
    EXPECT_THAT(MessageTexts(), ElementsAre(kCancelledUtf8));
    EXPECT_EQ(Lines(site)[0], "old");
    // The refusal comes before any file is written, so the folder is just as it was.
    EXPECT_EQ(Files(), before);
    site->Call(u"CloseProgressBar", &result);
}

TEST_F(LoadingTest, OpenRtfFileFailuresRowByRow)
{
    // The raw tab sends this file through the Word repair, while clean.rtf below loads without a
    // conversion. The rows choose between them according to the step that is to fail.
    WriteHost("C:\\docs\\tabbed.rtf", "{\\rtf1\\ansi a\tb\\par\n}");
    WriteHost("C:\\docs\\clean.rtf", "{\\rtf1\\ansi clean\\par\n}");
    ServedReply hangUp;
    hangUp.mode = ServedReply::Mode::CloseWithoutAnswer;
    TestHttpServer server({{"/report.rtf", Document("{\\rtf1 x}")},
                           {"/error.rtf", Status(500, "Server Error")},
                           {"/hangup.rtf", hangUp}});
    struct Case
    {
        const char* what;
        std::string source;
        std::function<void(LoadingTest&)> arrange;
        std::vector<std::string> messages;
        bool result;
    };
    // Two rows expect true although something goes wrong: a failure while dealing with the
    // previous Word document is swallowed, and an unwritable working copy only brings a message.
    // An error page from the server brings a message, but a connection that fails or is dropped
    // gives just false.
    std::vector<Case> cases = {
        {"not a file or http address", "gopher://127.0.0.1/a.rtf", nullptr, {}, false},
        {"local file missing", "C:\\docs\\missing.rtf", nullptr, {kNotFoundUtf8}, false},
        {"local folder missing", "C:\\nowhere\\missing.rtf", nullptr, {kBadPathUtf8}, false},
        {"Word's close step fails", "C:\\docs\\clean.rtf",
         [](LoadingTest&)
         { platform::word::test::FailNextCall("Documents.CanCheckOut", 4198, "Command failed"); },
         {},
         true},
        {"a 404 page", server.Url("/missing.rtf"), nullptr, {kUrlFailedUtf8}, false},
        {"a 500 page", server.Url("/error.rtf"), nullptr, {kUrlFailedUtf8}, false},
        {"nobody listens", "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) +
                               "/report.rtf",
         nullptr, {}, false},
        {"the server hangs up", server.Url("/hangup.rtf"), nullptr, {}, false},
        {"an unsafe name", server.Url("/..%2f..%2freport.rtf"), nullptr, {kUrlFailedUtf8}, false},
        {"the downloaded copy cannot be created", server.Url("/report.rtf"),
         [](LoadingTest& t) { std::filesystem::remove_all(platform::MapPath(t.Folder())); },
         {kBadPathUtf8},
         false},
        {"clean, the working copy cannot be written", "C:\\docs\\clean.rtf",
         [](LoadingTest& t) { std::filesystem::remove_all(platform::MapPath(t.Folder())); },
         {kBadPathUtf8},
         true},
        {"a Word conversion fails", "C:\\docs\\tabbed.rtf",
         [](LoadingTest&)
         { platform::word::test::FailNextCall("Document.SaveAs", 5152, "Not a valid file name."); },
         {"Not a valid file name."},
         false},
        {"the cleaned copy cannot be read", "C:\\docs\\tabbed.rtf",
         [](LoadingTest& t) { t.RemoveTheCleanedCopy(kRepairRtf); },
         {kNotFoundUtf8},
         false},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ControlSite* site = Create();
        SetText(site, "{\\rtf1\\ansi old\\par\n}");
        ForgetMessages();
        if (c.arrange)
            c.arrange(*this);
        EXPECT_EQ(Open(site, c.source), c.result);
        platform::word::test::SetCallHook("Application.Quit", nullptr);

        ExpectMessagesBeginningWith(c.messages);
        // The result doubles as the expected content: the rows that expect true both open
        // clean.rtf, whose first line is "clean". In the others the old document must still be
        // there.
        EXPECT_EQ(Lines(site)[0], c.result ? "clean" : "old");
        EXPECT_EQ(ProgressWindow(), nullptr);
        // No partly downloaded file may remain, whichever step failed. Where the row removed the
        // folder the list is empty and the loop has nothing to check.
        for (const std::string& name : Files())
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        host->DestroyControl(site);
        CreateDirectoryA(Folder().c_str(), nullptr);
    }
}

TEST_F(LoadingTest, BadLocalFilesGiveAMessageOrFalseAndNeverACrash)
{
    CreateDirectoryA("C:\\docs\\folder.rtf", nullptr);
    WriteHost("C:\\docs\\empty.rtf", "");
    WriteHost("C:\\docs\\unreadable.rtf", "{\\rtf1 secret}");
    // chmod works on the host's file system, so the Windows path is mapped first.
    chmod(platform::MapPath("C:\\docs\\unreadable.rtf").c_str(), 0);
    WriteHost("C:\\docs\\held.rtf", "{\\rtf1 held}");
    // Held open by another program that shares it with nobody.
    HANDLE held = CreateFileA("C:\\docs\\held.rtf", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct Case
    {
        std::string path;
        const char* message; // a prefix, or null for none
        bool result;
    };
    // The device files are refused by kind and not by content, while an empty regular file is a
    // valid document: it opens with true and without a message.
    const Case cases[] = {
        {"C:\\docs\\folder.rtf", kAccessDeniedUtf8, false},
        {"/dev/zero", kInvalidFileUtf8, false},
        {"/dev/null", kInvalidFileUtf8, false},
        {"C:\\docs\\unreadable.rtf", kAccessDeniedUtf8, false},
        {"C:\\docs\\held.rtf", kAlreadyOpenUtf8, false},
        {"C:\\docs\\empty.rtf", nullptr, true},
    };
    ControlSite* site = Create();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // One control serves all rows, so the old text is set anew each time. Otherwise the check
        // for "old" would depend on the row before.
        SetText(site, "{\\rtf1\\ansi old\\par\n}");
        ForgetMessages();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Open(site, c.path), c.result);
        // /dev/zero has no end, so an attempt to read it through would not finish. The limit also
        // catches a long wait for the file that is held open.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        std::vector<std::string> shown = MessageTexts();
        if (c.message == nullptr)
            EXPECT_THAT(shown, IsEmpty());
        else
        {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << shown[0];
            EXPECT_EQ(Lines(site)[0], "old");
        }
    }
    CloseHandle(held);
}

TEST_F(LoadingTest, TextRtfKeepsNulCharactersAndLargeTexts)
{
    ControlSite* site = Create();
    // A NUL inside: every character is kept, in the working copy and in what TextRtf reads.
    const std::string withNul = std::string("{\\rtf1\\ansi before\\par\n\0after\\par\n}", 35);
    SetText(site, withNul);
    EXPECT_EQ(TextRtf(site), Wide(withNul));
    EXPECT_EQ(ReadHost(FileName(site)),
              std::string("{\\rtf1\\ansi before\\par\r\n\0after\\par\r\n}", 37));
    EXPECT_EQ(Lines(site)[0], "before");

    // 50 MB of Korean text in one document.
    std::string big = "{\\rtf1\\ansi\\ansicpg949 ";
    const std::string line = "\xC7\xD1\xB1\xDB \xB9\xAE\xBC\xAD \xC1\xF6\xB3\xAA\xB0\xA3\\par\n";
    // 50 shifted left by 20 is 52,428,800 bytes. At 21 bytes a line that makes about 2.5 million
    // lines, far more than a 16-bit count can tell.
    while (big.size() < (50u << 20))
        big += line;
    big += "}";
    SetText(site, big);
    // Compares lengths in UTF-16 units, which are fewer than the bytes of big, because each
    // two-byte Korean character becomes one unit.
    EXPECT_EQ(TextRtf(site).size(), Wide(big).size());
    // The file is longer than the text by one byte for each line feed, the CR written in front of
    // it.
    EXPECT_EQ(ReadHost(FileName(site)).size(), big.size() + std::count(big.begin(), big.end(), '\n'));
    // 32767 is the largest SHORT. The reported count stops there instead of wrapping, so Lines
    // reads that many lines and no more.
    EXPECT_EQ(Lines(site).size(), static_cast<size_t>(32767)) << "more lines than the count holds";
}

TEST_F(LoadingTest, ClearEmptiesTheDocumentResetsThePropertiesAndKeepsWordsDocument)
{
    ControlSite* site = Create();
    // Font name and size are set to values other than the defaults, so that the reset is visible
    // afterwards.
    ASSERT_EQ(site->Put(u"FontName", OleVariant::Text(u"Arial")), S_OK);
    ASSERT_EQ(site->Put(u"FontSize", OleVariant::I4(14)), S_OK);
    ASSERT_EQ(site->Put(u"ReadOnly", OleVariant::Bool(true)), S_OK);
    SetText(site, kCleanRtf);
    const std::string copy = FileName(site);
    OleVariant result;
    ASSERT_EQ(site->Call(u"Clear", &result), S_OK);

    EXPECT_EQ(Text(Editor(site)), "");
    EXPECT_EQ(FileName(site), "");
    EXPECT_EQ(TextRtf(site), u"");
    EXPECT_EQ(Get(site, u"FontName").AsText(), u"\uAD74\uB9BC");
    EXPECT_EQ(Get(site, u"FontSize").AsLong(), 9);
    EXPECT_TRUE(Get(site, u"ReadOnly").AsBool()) << "the getter's state is not reset";
    EXPECT_TRUE(WordHasOpen(copy)) << "Word keeps the document open";
    // Undo must not bring the cleared document back, so the editor's undo history has to be empty
    // too.
    EXPECT_EQ(SendMessageA(Editor(site), EM_CANUNDO, 0, 0), 0);
    CHARFORMAT2A cf = DefaultFormat(Editor(site));
    // Character heights are in twips, twenty to the point: 9 points make 180. This looks at the
    // editor's own default format, not just at the property values read above.
    EXPECT_EQ(cf.yHeight, 180);
    EXPECT_EQ(platform::AnsiToUtf8(cf.szFaceName), "굴림");
    // A document loads again after it.
    SetText(site, kCleanRtf);
    EXPECT_EQ(Lines(site)[1], "second");
}

TEST_F(LoadingTest, EveryKoreanCorpusDocumentShowsTheSameLinesBothWays)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(CORPUS_DIR))
    {
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".rtf" &&
            (name.rfind("ko-", 0) == 0 || name.find("Korean") != std::string::npos))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    // A missing or emptied corpus folder would otherwise let the test pass without comparing a
    // single document.
    ASSERT_GE(names.size(), 4u);
    // The reply is built from the corpus file at each request, so no table of documents is needed.
    // The request target begins with a slash and can be appended to the folder as it is.
    TestHttpServer server(
        [](const inet_test::ServedRequest& r)
        {
            std::ifstream in(std::string(CORPUS_DIR) + r.target, std::ios::binary);
            return Document(std::string(std::istreambuf_iterator<char>(in), {}));
        });
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(CORPUS_DIR) + "/" + name, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        WriteHost("C:\\docs\\" + name, bytes);

        // The three loads share one control, so each must replace the document before it
        // completely or the lines would differ.
        ControlSite* site = Create();
        SetText(site, bytes);
        const std::vector<std::string> set = Lines(site);
        ASSERT_TRUE(Open(site, "C:\\docs\\" + name));
        const std::vector<std::string> opened = Lines(site);
        ASSERT_TRUE(Open(site, server.Url("/" + name)));
        const std::vector<std::string> downloaded = Lines(site);
        // The ways in treat the bytes differently: CR LF is repaired through Word when set as
        // TextRtf but simply read as line feeds from a file. The visible lines must agree all the
        // same.
        EXPECT_EQ(set, opened);
        EXPECT_EQ(set, downloaded);
        // Three empty lists would also be equal, so at least one line is demanded.
        ASSERT_FALSE(set.empty());

        host->DestroyControl(site);
    }
}
