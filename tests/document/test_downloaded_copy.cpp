// The downloaded copy: its name kept inside the working folder, the two requests, the copy's
// line ends, and every way a server can fail leaving no partial copy behind.
#include "document/DownloadedCopy.h"
#include "tests/support/TestHttpServer.h"

#include "platform/mfc/CStdioFile.h"
#include "platform/win/TestSupport.h"
#include "platform/win/fileapi.h"
#include "platform/win/handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using inet_test::Document;
using inet_test::Redirect;
using inet_test::ServedReply;
using inet_test::Status;
using inet_test::TestHttpServer;

namespace
{
const char kFolder[] = "C:\\work";

std::string RawBytes(const char* path)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(h);
    return bytes;
}

std::string TextOf(const char* path)
{
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead))
        return "<missing>";
    std::string text;
    char buffer[65536];
    while (UINT n = file.Read(buffer, sizeof buffer))
        text.append(buffer, n);
    return text;
}

// The names of the files in the working folder.
std::vector<std::string> FolderFiles()
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA("C:\\work\\*", &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        std::string name = found.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return names;
}

class DownloadedCopyTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CreateDirectoryA(kFolder, nullptr)); }

    DownloadOutcome Download(const TestHttpServer& server, const std::string& object,
                             CString& path, CInternetSession& session)
    {
        return DownloadDocument(session, server.Url(object).c_str(), "127.0.0.1", object.c_str(),
                                server.Port(), kFolder, path);
    }

    platform::ScopedTestRoot m_root;
};
} // namespace

TEST(DownloadedCopyName, KeepsTheCopyAPlainFileInTheWorkingFolder)
{
    struct Case
    {
        const char* object;
        const char* name; // "" when refused
    };
    const Case cases[] = {
        {"/dir/report.rtf", "report.rtf"},
        {"/report.rtf", "report.rtf"},
        {"report.rtf", "report.rtf"},
        {"/dir/report.rtf?version=2&x=a/b", "report.rtf"},
        {"/dir/report.rtf#part", "report.rtf"},
        {"/dir/my%20report.rtf", "my%20report.rtf"},
        {"/dir/\xBA\xB8\xB0\xED\xBC\xAD.rtf", "\xBA\xB8\xB0\xED\xBC\xAD.rtf"}, // 보고서.rtf
        {"/dir/", kUnnamedDownload},
        {"/", kUnnamedDownload},
        {"/dir/?name=x.rtf", kUnnamedDownload},
        {"/dir/..", ""},
        {"/dir/.", ""},
        {"/dir/%2e%2e", ""},
        {"/dir/%2E.", ""},
        {"/dir/..%2f..%2fsecret.rtf", ""},
        {"/dir/..%5c..%5csecret.rtf", ""},
        {"/dir/a\\..\\..\\b.rtf", ""},
        {"/dir/a%00.rtf", ""},
        {"/dir/a%0d%0a.rtf", ""},
        {"/dir/a\x01.rtf", ""},
        {"/dir/a%7f.rtf", ""},
        {"/dir/C:b.rtf", ""},
        {"/dir/a%3ab.rtf", ""},
        {"/dir/a*.rtf", ""},
        {"/dir/a%22.rtf", ""},
        {"/dir/report.rtf.", ""},
        {"/dir/report.rtf%20", ""},
        {"/dir/CON", ""},
        {"/dir/con.rtf", ""},
        {"/dir/Nul.txt.rtf", ""},
        {"/dir/PRN", ""},
        {"/dir/aux.rtf", ""},
        {"/dir/COM1.rtf", ""},
        {"/dir/com9", ""},
        {"/dir/LPT1", ""},
        {"/dir/lpt5.rtf", ""},
        {"/dir/CON%20.rtf", ""},
        {"/dir/%43ON", ""},
        {"/dir/COM0.rtf", "COM0.rtf"},
        {"/dir/CONSOLE.rtf", "CONSOLE.rtf"},
        {"/dir/COM10.rtf", "COM10.rtf"},
        {"/dir/100%.rtf", "100%.rtf"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        EXPECT_STREQ(c.name, DownloadedCopyName(c.object));
    }
}

TEST_F(DownloadedCopyTest, TwoGetsTheFirstKeptAliveAndTheCopyReadsBackAsTheDocument)
{
    const std::string served = "{\\rtf1\\ansi\r\n{\\b \xC7\xD1\xB1\xDB}\n\\par}";
    TestHttpServer server({{"/dir/report.rtf", Document(served)},
                           {"/other/report.rtf", Document("{\\rtf1 second}")}});
    CInternetSession session;
    CString path;
    ASSERT_EQ(DownloadOutcome::Downloaded, Download(server, "/dir/report.rtf", path, session));
    EXPECT_STREQ("C:\\work\\report.rtf", path);

    std::vector<inet_test::ServedRequest> requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    for (const auto& request : requests)
    {
        EXPECT_EQ("GET", request.method);
        EXPECT_EQ("/dir/report.rtf", request.target);
    }
    EXPECT_EQ(1, server.Connections()); // the first request's connection was kept for the second
    EXPECT_EQ("{\\rtf1\\ansi\r\n{\\b \xC7\xD1\xB1\xDB}\r\n\\par}", RawBytes(path));
    EXPECT_EQ("{\\rtf1\\ansi\n{\\b \xC7\xD1\xB1\xDB}\n\\par}", TextOf(path));

    // Another URL with the same last segment replaces the copy.
    ASSERT_EQ(DownloadOutcome::Downloaded, Download(server, "/other/report.rtf", path, session));
    EXPECT_EQ("{\\rtf1 second}", TextOf("C:\\work\\report.rtf"));
    EXPECT_EQ(std::vector<std::string>{"report.rtf"}, FolderFiles());
}

// A CR LF pair reaches the text-mode copy as a line feed, which it writes as CR LF; a lone CR
// stays a CR, a lone line feed becomes CR LF. A long body arrives in many reads, so that its
// pairs and lone CRs meet the ends of reads too.
TEST_F(DownloadedCopyTest, LineEndsOfTheAnswerAsTheTextModeCopyWritesThem)
{
    std::string longServed, longWritten;
    for (int i = 0; longServed.size() < (3u << 20) + 17; ++i)
    {
        const std::string word(static_cast<size_t>(i % 13 + 1), 'w');
        longServed += word + "\r\n" + word + "\r" + word + "\n" + "\r\r\n";
        longWritten += word + "\r\n" + word + "\r" + word + "\r\n" + "\r\r\n";
    }
    longServed += "\r";
    longWritten += "\r";
    const struct
    {
        const char* what;
        std::string served;
        std::string written;
    } cases[] = {
        {"line feed", "a\nb", "a\r\nb"},
        {"CR LF", "a\r\nb", "a\r\nb"},
        {"lone CR", "a\rb", "a\rb"},
        {"CR CR LF", "a\r\r\nb", "a\r\r\nb"},
        {"CR at the start", "\r\na\r", "\r\na\r"},
        {"CR at the end", "a\r", "a\r"},
        {"only CRs", "\r\r", "\r\r"},
        {"long, of every kind", longServed, longWritten},
    };
    for (const auto& c : cases)
    {
        TestHttpServer server({{"/dir/lines.rtf", Document(c.served)}});
        CInternetSession session;
        CString path;
        ASSERT_EQ(DownloadOutcome::Downloaded, Download(server, "/dir/lines.rtf", path, session))
            << c.what;
        const std::string raw = RawBytes(path);
        EXPECT_EQ(raw.size(), c.written.size()) << c.what;
        EXPECT_TRUE(raw == c.written) << c.what;
    }
}

namespace
{
// An answer that hands out at most `piece` bytes a read, so that reads end where a test wants.
class PiecewiseAnswer : public CFile
{
public:
    PiecewiseAnswer(std::string bytes, size_t piece) : m_bytes(std::move(bytes)), m_piece(piece) {}
    UINT Read(void* buffer, UINT count) override
    {
        const size_t n = std::min({static_cast<size_t>(count), m_piece, m_bytes.size() - m_at});
        std::memcpy(buffer, m_bytes.data() + m_at, n);
        m_at += n;
        return static_cast<UINT>(n);
    }

private:
    std::string m_bytes;
    size_t m_piece;
    size_t m_at = 0;
};
} // namespace

// The same line ends whatever the reads: a CR that ends one read waits for the next byte.
TEST_F(DownloadedCopyTest, LineEndsDoNotDependOnWhereReadsEnd)
{
    const std::string served = "a\r\nb\rc\n\r\r\nd\r";
    const std::string written = "a\r\nb\rc\r\n\r\r\nd\r";
    for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(4), size_t(5), size_t(64)})
    {
        PiecewiseAnswer answer(served, piece);
        CStdioFile copy;
        ASSERT_TRUE(copy.Open("C:\\work\\pieces.rtf",
                              CFile::modeCreate | CFile::modeWrite | CFile::typeText));
        EXPECT_TRUE(CopyAnswerAsText(answer, copy));
        copy.Close();
        EXPECT_EQ(RawBytes("C:\\work\\pieces.rtf"), written) << "reads of " << piece;
    }
    // Beyond the limit the copy stops and says so.
    PiecewiseAnswer tooLong(std::string(kMaxDownloadBytes + 1, 'x'), size_t(1) << 20);
    CStdioFile copy;
    ASSERT_TRUE(copy.Open("C:\\work\\long.rtf",
                          CFile::modeCreate | CFile::modeWrite | CFile::typeText));
    EXPECT_FALSE(CopyAnswerAsText(tooLong, copy));
}

TEST_F(DownloadedCopyTest, AFailingServerLeavesThePreviousCopyAndNoPartialFile)
{
    ServedReply closeMid = Document(std::string(200000, 'x'));
    closeMid.mode = ServedReply::Mode::CloseMidBody;
    ServedReply stallMid = Document(std::string(200000, 'x'));
    stallMid.mode = ServedReply::Mode::StallMidBody;
    ServedReply silent;
    silent.mode = ServedReply::Mode::NeverAnswer;
    ServedReply hangUp;
    hangUp.mode = ServedReply::Mode::CloseWithoutAnswer;
    int calls = 0;
    // The first request is answered well and only the second, the copied one, fails.
    auto secondOnly = [&calls](ServedReply failing) {
        return [&calls, failing](const inet_test::ServedRequest&) {
            return ++calls % 2 == 1 ? Document("{\\rtf1 ok}") : failing;
        };
    };
    struct Case
    {
        const char* what;
        TestHttpServer::Handler handler;
        DownloadOutcome outcome;
    };
    std::vector<Case> cases = {
        {"404", [](const auto&) { return Status(404, "Not Found"); }, DownloadOutcome::NotAnswered},
        {"500", [](const auto&) { return Status(500, "Server Error"); },
         DownloadOutcome::NotAnswered},
        {"404 on the second", secondOnly(Status(404, "Not Found")), DownloadOutcome::NoFile},
        {"never answers", [silent](const auto&) { return silent; }, DownloadOutcome::InternetError},
        {"hangs up", [hangUp](const auto&) { return hangUp; }, DownloadOutcome::InternetError},
        {"closes mid-body", secondOnly(closeMid), DownloadOutcome::InternetError},
        {"stalls mid-body", secondOnly(stallMid), DownloadOutcome::InternetError},
        {"50 MB", [](const auto&) { return Document(std::string(50u << 20, 'x')); },
         DownloadOutcome::TooLarge},
        {"redirect to https",
         [](const auto&) { return Redirect(302, "https://127.0.0.1:1/report.rtf"); },
         DownloadOutcome::InternetError},
        {"redirect to a file URL",
         [](const auto&) { return Redirect(302, "file:///C:/work/report.rtf"); },
         DownloadOutcome::InternetError},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        calls = 0;
        HANDLE h = CreateFileA("C:\\work\\report.rtf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        DWORD written = 0;
        WriteFile(h, "{\\rtf1 before}", 14, &written, nullptr);
        CloseHandle(h);

        TestHttpServer server(c.handler);
        CInternetSession session;
        ASSERT_TRUE(session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 500));
        CString path = "unchanged";
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.outcome, Download(server, "/dir/report.rtf", path, session));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_STREQ("unchanged", path);
        EXPECT_EQ("{\\rtf1 before}", RawBytes("C:\\work\\report.rtf"));
        EXPECT_EQ(std::vector<std::string>{"report.rtf"}, FolderFiles());
    }
}

TEST_F(DownloadedCopyTest, NoRequestIsSentForAnUnsafeNameOrWithoutAFolder)
{
    TestHttpServer server({{"/dir/..%2f..%2fescape.rtf", Document("{\\rtf1 x}")},
                           {"/dir/report.rtf", Document("{\\rtf1 x}")}});
    CInternetSession session;
    CString path;
    EXPECT_EQ(DownloadOutcome::UnsafeName,
              Download(server, "/dir/..%2f..%2fescape.rtf", path, session));
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(FolderFiles().empty());

    CFileException error;
    EXPECT_EQ(DownloadOutcome::CannotCreate,
              DownloadDocument(session, server.Url("/dir/report.rtf").c_str(), "127.0.0.1",
                               "/dir/report.rtf", server.Port(), "C:\\missing", path, &error));
    EXPECT_EQ(CFileException::badPath, error.m_cause);
    EXPECT_STREQ("C:\\missing\\report.rtf", error.m_strFileName);
    EXPECT_TRUE(path.IsEmpty());
}
