// The internet classes against a real HTTP server on 127.0.0.1: the control's download (two
// GETs, the first kept alive), keep-alive and connection reuse, lines, status codes, headers,
// timeouts, broken connections, redirects, https without a TLS server, proxies from the
// environment and from the session, authentication, local files through OpenURL.
#include "tests/support/TestHttpServer.h"

#include "platform/inet/wininet.h"
#include "platform/mfc/CHttpFile.h"
#include "platform/mfc/CInternetConnection.h"
#include "platform/mfc/CInternetException.h"
#include "platform/mfc/CInternetSession.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/fileapi.h"
#include "platform/win/handles.h"
#include "platform/win/winerror.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

using inet_test::Document;
using inet_test::Redirect;
using inet_test::ServedReply;
using inet_test::ServedRequest;
using inet_test::Status;
using inet_test::TestHttpServer;

namespace
{
// Both spellings of a name are listed, since either may be set on the machine and a proxy taken
// from it could pull requests away from the test server. A variable missing from this table is
// neither cleared nor restored by the fixture.
const char* const kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                       "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// The first line keeps its \r when ReadString drops the \n, which the local file test expects. Its
// size is taken as sizeof kReport - 1, so that the closing NUL stays out of the file.
const char kReport[] = "{\\rtf1\\ansi\r\n{\\b bold}\r\n\\par}\r\n";

// A document larger than the response buffer, so that its transfer is still running when the
// next request wants the connection.
std::string LongReport()
{
    // A line is 11 bytes plus the digits of its number, so 20000 lines make 308,890 bytes and the
    // two brace lines add 16. The text must end in a line feed, because the first test rebuilds it
    // by adding "\n" to each line it reads.
    std::string text = "{\\rtf1\\ansi\r\n";
    for (int i = 0; i < 20000; ++i)
        text += "Line " + std::to_string(i) + "\\par\r\n";
    return text + "}\r\n";
}

// Each test starts without proxy variables (and gets the machine's back afterwards).
class InternetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : kProxyVariables)
        {
            const char* value = std::getenv(name);
            // The value is copied before unsetenv, after which getenv's pointer may no longer
            // hold. nullopt keeps "not set" apart from "set to an empty string", so that TearDown
            // can restore either state.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override
    {
        // Variables that were absent are unset again, which also removes the http_proxy and
        // no_proxy that the proxy test sets for itself.
        for (const auto& [name, value] : m_saved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

    platform::ScopedTestRoot m_root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The WinINet error of the CInternetException that f throws, or 0 when it throws none.
template <typename F> DWORD ErrorOf(F&& f)
{
    // Only CInternetException is caught; another exception type passes through and fails the test.
    // Because 0 stands for "nothing thrown", the tables below can list 0 as the expected error of
    // a case that succeeds.
    try
    {
        f();
    }
    catch (CInternetException* e)
    {
        // MFC exceptions are thrown by pointer and belong to the catcher. The code is copied out
        // first, because Delete may free the object.
        DWORD error = e->m_dwError;
        e->Delete();
        return error;
    }
    return 0;
}

// Reads to the end; what came before an exception stays in all.
std::string ReadAll(CStdioFile& file, std::string* all = nullptr)
{
    std::string own;
    // Appending straight to the caller's string is what saves the partial body: when Read throws,
    // no value is returned, but the bytes already appended remain. A string that isn't empty at
    // the start keeps its old text in front.
    std::string& out = all ? *all : own;
    char buffer[4096];
    // A count smaller than the buffer is not the end; only 0 stops the loop.
    while (UINT n = file.Read(buffer, sizeof buffer))
        out.append(buffer, n);
    return out;
}

// The connection object is destroyed when this returns, while the request lives on in the caller's
// hands, so the tests also rely on a CHttpFile staying usable without its CHttpConnection. An
// error from SendRequest passes through to ErrorOf, and both objects are freed on the way.
std::unique_ptr<CHttpFile> SentRequest(CInternetSession& session, INTERNET_PORT port,
                                       const char* object, DWORD flags = 0,
                                       const char* verb = "GET")
{
    std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection("127.0.0.1", port));
    std::unique_ptr<CHttpFile> file(
        connection->OpenRequest(verb, object, nullptr, 1, nullptr, nullptr, flags));
    file->SendRequest();
    return file;
}

// OpenURL promises just a CStdioFile, so the cast checks that an HTTP request came back. Anything
// else is recorded as a failure, deleted and returned as null. Exceptions pass through, which the
// redirect test needs when it wraps this call in ErrorOf.
std::unique_ptr<CHttpFile> OpenHttp(CInternetSession& session, const std::string& url,
                                    DWORD flags = INTERNET_FLAG_TRANSFER_ASCII)
{
    CStdioFile* file = session.OpenURL(url.c_str(), 1, flags);
    auto* http = dynamic_cast<CHttpFile*>(file);
    EXPECT_NE(nullptr, http);
    if (!http)
        delete file;
    return std::unique_ptr<CHttpFile>(http);
}

// The request must have been sent before; on an unsent one the same query fails, as the header
// test shows.
DWORD StatusOf(const CHttpFile& file)
{
    DWORD status = 0;
    EXPECT_TRUE(file.QueryInfoStatusCode(status));
    return status;
}

// The steady clock doesn't jump when the system time is set. The cast drops fractions, so 299.9 ms
// counts as 299.
long long MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

TEST_F(InternetTest, TheControlsDownloadSendsTwoGetsOverOneKeptAliveConnection)
{
    // The first request is sent and left unread, or closed unread, before the URL is opened.
    for (bool closeFirst : {false, true})
    {
        SCOPED_TRACE(closeFirst ? "first closed" : "first left open");
        const std::string report = LongReport();
        // Server and session are new in each pass, so the connection count checked below belongs
        // to this pass alone.
        TestHttpServer server({{"/dir/report.rtf", Document(report)}});
        CInternetSession session(nullptr, 1, PRE_CONFIG_INTERNET_ACCESS);
        CString strServer = "127.0.0.1";
        INTERNET_PORT nPort = server.Port();
        std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection(strServer, nPort));
        std::unique_ptr<CHttpFile> first(connection->OpenRequest(
            CHttpConnection::HTTP_VERB_GET, "/dir/report.rtf", nullptr, 1, nullptr, nullptr,
            INTERNET_FLAG_KEEP_CONNECTION));
        ASSERT_TRUE(first->SendRequest());
        // The reply is still unread here. Destroying the file must leave the connection fit for
        // the second GET, since one connection is expected in this pass as well.
        if (closeFirst)
            first.reset();

        std::unique_ptr<CStdioFile> second(session.OpenURL(
            server.Url("/dir/report.rtf").c_str(), 1, INTERNET_FLAG_TRANSFER_ASCII));
        ASSERT_NE(nullptr, second);
        std::string copy;
        // ReadString takes off the line feed but leaves the \r, so adding "\n" to each line gives
        // back the exact bytes of the report.
        for (CString line; second->ReadString(line);)
            copy += line.Str() + "\n";
        EXPECT_EQ(report, copy);

        std::vector<ServedRequest> requests = server.Requests();
        // The same URL is asked for twice and must reach the server twice; a second reply taken
        // from a cache would leave one request here.
        ASSERT_EQ(2u, requests.size());
        for (const ServedRequest& request : requests)
        {
            EXPECT_EQ("GET", request.method);
            EXPECT_EQ("/dir/report.rtf", request.target);
        }
        EXPECT_EQ(1, server.Connections());
        if (first)
        {
            EXPECT_EQ(report, ReadAll(*first)); // its bytes were kept while the second ran
        }
    }
}

TEST_F(InternetTest, ConnectionsAreKeptOnlyForRequestsThatAskAndOnlyWhenTheRestIsShort)
{
    struct Case
    {
        const char* name;
        DWORD firstFlags;
        size_t bodySize;
        int connections;
    };
    // One connection means that the second request reused the first one's, two that it had to open
    // its own. Bodies of 1000 and 300000 bytes are short enough to be taken off the connection
    // first; 4u << 20 is 4,194,304 bytes, and there a new connection is expected although
    // keep-alive was asked for.
    const Case cases[] = {
        {"kept alive, short", INTERNET_FLAG_KEEP_CONNECTION, 1000, 1},
        {"kept alive, longer than the buffer", INTERNET_FLAG_KEEP_CONNECTION, 300000, 1},
        {"not kept alive", 0, 1000, 2},
        {"kept alive, longer than the drain limit", INTERNET_FLAG_KEEP_CONNECTION, 4u << 20, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string body(c.bodySize, '\0');
        // 7 and 251 share no factor, so the values run through all 251 residues before they
        // repeat: i = 35 gives 245, i = 36 gives 1. The period doesn't divide a power of two, so a
        // block lost or doubled at a buffer border shows up in the comparison.
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<char>(i * 7 % 251);
        TestHttpServer server({{"/a", Document(body)}, {"/b", Document("second")}});
        CInternetSession session;
        std::unique_ptr<CHttpFile> first = SentRequest(session, server.Port(), "/a", c.firstFlags);
        std::unique_ptr<CHttpFile> second = OpenHttp(session, server.Url("/b"));
        // The second body is read before the first on purpose. The first must then still come out
        // whole, whether or not its connection was handed over in the meantime.
        EXPECT_EQ("second", ReadAll(*second));
        EXPECT_EQ(body, ReadAll(*first));
        EXPECT_EQ(c.connections, server.Connections());
    }
}

TEST_F(InternetTest, ReadStringGivesLinesWithoutTranslatingBytes)
{
    // Bytes 1 to 255 without the line feed, 254 in all, so that a \r, a control character or a
    // byte above 127 that gets changed or taken for an end is noticed.
    std::string binary;
    for (int i = 1; i < 256; ++i)
        if (i != '\n')
            binary += static_cast<char>(i);
    // The NUL is added as a std::string of its own, because a literal would end at it when joined.
    // The body ends without a line feed to check the last, unfinished line.
    std::string body = "first\r\nsecond\n\n" + binary + std::string(1, '\0') + "x\nlast";
    TestHttpServer server({{"/lines", Document(body)}});
    CInternetSession session;

    std::unique_ptr<CHttpFile> file = OpenHttp(session, server.Url("/lines"));
    CString line;
    // The \r before a line feed stays in the line, an empty line is still a successful read, and
    // the bytes after the last line feed count as a line.
    const std::string expected[] = {"first\r", "second", "", binary + std::string(1, '\0') + "x",
                                    "last"};
    for (const std::string& want : expected)
    {
        ASSERT_TRUE(file->ReadString(line));
        EXPECT_EQ(want, line.Str());
    }
    // At the end the call returns FALSE and also empties the string, so the last line isn't left
    // behind in it.
    EXPECT_FALSE(file->ReadString(line));
    EXPECT_TRUE(line.IsEmpty());

    // The buffer form keeps the line feed and stops at nMax - 1 bytes.
    file = OpenHttp(session, server.Url("/lines"));
    char buffer[5];
    // Five bytes of buffer hold four characters and the NUL. "first\r\n" has seven bytes and so
    // comes as "firs" and "t\r\n", "second\n" as "seco" and "nd\n", and the empty line as its line
    // feed alone.
    const char* pieces[] = {"firs", "t\r\n", "seco", "nd\n", "\n"};
    for (const char* want : pieces)
    {
        ASSERT_EQ(buffer, file->ReadString(buffer, sizeof buffer));
        EXPECT_STREQ(want, buffer);
    }
    // Lines and bytes mix: Read continues where ReadString stopped.
    char rest[1024];
    // What is left is 254 bytes of binary, the NUL, "x\n" and "last": 261 bytes, expected from one
    // Read. The std::string is built with the count n, since the NUL inside would otherwise cut it
    // short.
    UINT n = file->Read(rest, sizeof rest);
    EXPECT_EQ(body.substr(body.find(binary)), std::string(rest, n));
    EXPECT_EQ(nullptr, file->ReadString(buffer, sizeof buffer));
}

TEST_F(InternetTest, StatusCodesAndHeadersComeBackAsTheServerSentThem)
{
    ServedReply multi = Document("body");
    // The repeated X-Tag gives the indexed query below two values to step through.
    multi.headers = {"X-Tag: one", "X-Tag: two", "Content-Type: text/plain"};
    TestHttpServer server({{"/ok", multi},
                           {"/missing", Status(404, "Not Found")},
                           {"/broken", Status(500, "Internal Server Error")}});
    CInternetSession session;
    struct Case
    {
        const char* object;
        DWORD status;
        const char* text;
    };
    for (const Case& c : {Case{"/ok", 200, "OK"}, Case{"/missing", 404, "Not Found"},
                          Case{"/broken", 500, "Internal Server Error"}})
    {
        SCOPED_TRACE(c.object);
        std::unique_ptr<CHttpFile> file = SentRequest(session, server.Port(), c.object);
        EXPECT_EQ(c.status, StatusOf(*file));
        CString text;
        EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_STATUS_TEXT, text));
        EXPECT_STREQ(c.text, text);
        EXPECT_FALSE(ReadAll(*file).empty()); // an error page is a response like any other
    }

    std::unique_ptr<CHttpFile> file = SentRequest(session, server.Port(), "/ok");
    CString value;
    DWORD index = 0;
    // The string carries the header name in and the value out, so the name has to be assigned
    // again before each call. Each hit moves index on: 0 finds "one", the next call "two", and the
    // third finds nothing and fails. The lower-case "x-tag" shows that case doesn't matter in
    // names.
    EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_CUSTOM, value = "x-tag", &index));
    EXPECT_STREQ("one", value);
    EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_CUSTOM, value = "X-Tag", &index));
    EXPECT_STREQ("two", value);
    EXPECT_FALSE(file->QueryInfo(HTTP_QUERY_CUSTOM, value = "X-Tag", &index));
    EXPECT_EQ(static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND), GetLastError());
    DWORD length = 0;
    EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length));
    EXPECT_EQ(4u, length);
    EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_VERSION, value));
    EXPECT_STREQ("HTTP/1.1", value);
    EXPECT_FALSE(file->QueryInfo(HTTP_QUERY_LOCATION, value));
    EXPECT_EQ(static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND), GetLastError());

    char small[5];
    // The size goes in as the room available and comes out as the room needed, even though the
    // call fails.
    DWORD size = sizeof small;
    EXPECT_FALSE(file->QueryInfo(HTTP_QUERY_CONTENT_TYPE, small, &size));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(11u, size); // "text/plain" and its NUL
    char raw[512];
    size = sizeof raw;
    ASSERT_TRUE(file->QueryInfo(HTTP_QUERY_RAW_HEADERS_CRLF, raw, &size));
    // rfind with position 0 can match only at the start, so a result of 0 means that the raw
    // headers begin with this text, the two X-Tag lines in the order they were sent.
    EXPECT_EQ(0, std::string(raw).rfind("HTTP/1.1 200 OK\r\nX-Tag: one\r\nX-Tag: two\r\n", 0));
    // On success size leaves out the NUL, unlike the 11 reported for the buffer that was too
    // small. Therefore size - 4 is where the closing CRLF pair and the blank line begin.
    EXPECT_EQ("\r\n\r\n", std::string(raw).substr(size - 4));

    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection("127.0.0.1", server.Port()));
    // OpenRequest alone sends nothing, so there is no response to ask about. The query reports
    // this by returning FALSE and setting the last error, while reading throws the same code.
    std::unique_ptr<CHttpFile> unsent(connection->OpenRequest("GET", "/ok"));
    EXPECT_FALSE(unsent->QueryInfoStatusCode(length));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE), GetLastError());
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE),
              ErrorOf([&] { ReadAll(*unsent); }));
}

TEST_F(InternetTest, RequestHeadersBodyVerbAgentAndAcceptTypesReachTheServer)
{
    TestHttpServer server([](const ServedRequest&) { return Document("done"); });
    CInternetSession session("QuillaretTest/1.0");
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection("127.0.0.1", server.Port()));
    // The null pointer ends the list; the entries arrive joined by ", " in one Accept header.
    LPCTSTR accept[] = {"application/rtf", "text/*", nullptr};
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(
        CHttpConnection::HTTP_VERB_POST, "/form", "http://referer.example/", 1, accept));
    // Without a flag a header is added only if its name is new, so the second X-Kept fails and the
    // value 1 stays. HTTP_ADDREQ_FLAG_REPLACE overwrites instead. A line may be given with or
    // without its closing CRLF.
    EXPECT_TRUE(file->AddRequestHeaders("X-Kept: 1\r\n"));
    EXPECT_FALSE(file->AddRequestHeaders("X-Kept: 2"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_HTTP_HEADER_ALREADY_EXISTS), GetLastError());
    EXPECT_TRUE(file->AddRequestHeaders("X-Replaced: old"));
    EXPECT_TRUE(file->AddRequestHeaders("X-Replaced: new", HTTP_ADDREQ_FLAG_REPLACE));
    char body[] = "a=1&b=2";
    // A header length of -1 means that the text ends at its NUL and is measured by the call. The
    // body has no such form: 7 counts the characters of "a=1&b=2", without the NUL that makes the
    // array 8 bytes long.
    ASSERT_TRUE(file->SendRequest("X-Once: yes\r\n", static_cast<DWORD>(-1), body, 7));
    EXPECT_EQ("done", ReadAll(*file));

    std::vector<ServedRequest> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    const ServedRequest& r = requests[0];
    EXPECT_EQ("POST", r.method);
    EXPECT_EQ("a=1&b=2", r.body);
    EXPECT_EQ("1", r.Header("X-Kept"));
    EXPECT_EQ("new", r.Header("X-Replaced"));
    EXPECT_EQ("yes", r.Header("X-Once"));
    EXPECT_EQ("QuillaretTest/1.0", r.Header("User-Agent"));
    EXPECT_EQ("application/rtf, text/*", r.Header("Accept"));
    EXPECT_EQ("http://referer.example/", r.Header("Referer"));

    // OpenURL's extra headers; no agent name and no application: no User-Agent header.
    CInternetSession plain;
    // OpenURL sends the request itself, so nothing needs to be read before the server's record is
    // checked. The header length is given as 0 here, and both lines are still expected to arrive.
    std::unique_ptr<CStdioFile> opened(plain.OpenURL(server.Url("/x").c_str(), 1,
                                                        INTERNET_FLAG_TRANSFER_ASCII,
                                                        "X-One: 1\r\nX-Two: 2", 0));
    requests = server.Requests();
    // The server still holds the POST from above as entry 0, which is why this request is entry 1.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("1", requests[1].Header("X-One"));
    EXPECT_EQ("2", requests[1].Header("X-Two"));
    EXPECT_EQ("", requests[1].Header("User-Agent"));
    EXPECT_EQ("", requests[1].Header("Accept"));
}

TEST_F(InternetTest, TimeoutsHaveWinInetsDefaultsAndCanBeSetAndQueried)
{
    CInternetSession session;
    struct Case
    {
        DWORD option;
        DWORD value;
    };
    // The values are milliseconds, read from a session on which nothing has been set yet.
    for (Case c : {Case{INTERNET_OPTION_CONNECT_TIMEOUT, 60000}, Case{INTERNET_OPTION_SEND_TIMEOUT, 30000},
                   Case{INTERNET_OPTION_RECEIVE_TIMEOUT, 30000},
                   Case{INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, 30000}})
    {
        DWORD value = 0;
        EXPECT_TRUE(session.QueryOption(c.option, value));
        EXPECT_EQ(c.value, value);
    }
    EXPECT_TRUE(session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 1234));
    DWORD value = 0;
    // The value was set under the receive option and is read back under the data receive option:
    // setting the first changes the second too.
    EXPECT_TRUE(session.QueryOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, value));
    EXPECT_EQ(1234u, value);

    EXPECT_FALSE(session.SetOption(9999, 1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INVALID_OPTION), GetLastError());
    WORD shortValue = 1;
    // The option takes a four-byte DWORD and a WORD has two. The wrong length gets an error of its
    // own, distinct from that of an unknown option number.
    EXPECT_FALSE(session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, &shortValue, sizeof shortValue));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_BAD_OPTION_LENGTH), GetLastError());
    char agent[] = "Agent/2";
    // The length is that of the text without its NUL, 7 for "Agent/2".
    EXPECT_TRUE(session.SetOption(INTERNET_OPTION_USER_AGENT, agent, sizeof agent - 1));
    CString text;
    EXPECT_TRUE(session.QueryOption(INTERNET_OPTION_USER_AGENT, text));
    EXPECT_STREQ("Agent/2", text);
}

TEST_F(InternetTest, ASilentServerFailsWithinTheReceiveTimeout)
{
    ServedReply silent;
    silent.mode = ServedReply::Mode::NeverAnswer;
    ServedReply stalled = Document(std::string(2000, 'x'));
    stalled.mode = ServedReply::Mode::StallMidBody;
    TestHttpServer server({{"/silent", silent}, {"/stalled", stalled}});
    CInternetSession session;
    // This must come before the requests. It also keeps the test short, as the default would hold
    // each silent reply for 30000 ms.
    ASSERT_TRUE(session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, 300));

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_TIMEOUT),
              ErrorOf([&] { SentRequest(session, server.Port(), "/silent"); }));
    long long elapsed = MillisecondsSince(start);
    // The lower bound proves that the call really waited, with 50 ms of room for rounding and
    // timers. The upper one lies far below the 30-second default, so it fails if the option was
    // ignored.
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, 5000);

    // Mid-body: the bytes that came are read, then the silence fails.
    std::unique_ptr<CHttpFile> file = SentRequest(session, server.Port(), "/stalled");
    std::string got;
    start = std::chrono::steady_clock::now();
    DWORD error = ErrorOf([&] { ReadAll(*file, &got); });
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_TIMEOUT), error);
    // The server stalls after half of the 2000 bytes. They are in got although ReadAll threw,
    // because it appends as it reads.
    EXPECT_EQ(std::string(1000, 'x'), got);
    EXPECT_LT(MillisecondsSince(start), 5000);
    // Reading again after the failure must give the error again, not a 0 that would pass for the
    // end of the body.
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_TIMEOUT), ErrorOf([&] { ReadAll(*file); }));
}

TEST_F(InternetTest, BrokenConnectionsGiveWinInetErrors)
{
    ServedReply cut = Document(std::string(3000, 'y'));
    cut.mode = ServedReply::Mode::CloseMidBody;
    ServedReply hangUp;
    hangUp.mode = ServedReply::Mode::CloseWithoutAnswer;
    TestHttpServer server({{"/cut", cut}, {"/hangup", hangUp}});
    CInternetSession session;

    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT),
              ErrorOf([&] { SentRequest(session, TestHttpServer::ClosedPort(), "/"); }));
    // The connection is accepted and then closed without a byte of reply, so the error speaks of
    // the response and not of connecting.
    EXPECT_EQ(static_cast<DWORD>(ERROR_HTTP_INVALID_SERVER_RESPONSE),
              ErrorOf([&] { SentRequest(session, server.Port(), "/hangup"); }));

    std::unique_ptr<CHttpFile> file = SentRequest(session, server.Port(), "/cut");
    std::string got;
    // Half of the 3000 bytes arrive before the close. The early end must throw, or a cut document
    // would look like a complete one.
    DWORD error = ErrorOf([&] { ReadAll(*file, &got); });
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_CONNECTION_RESET), error);
    EXPECT_EQ(std::string(1500, 'y'), got);
}

TEST_F(InternetTest, RedirectsAreFollowedWithinHttpOnly)
{
    // The handler needs the server's port but is created before the server exists. It captures
    // this pointer by reference and reads it when a request comes in, so the pointer has to be set
    // before the first request.
    TestHttpServer* self = nullptr;
    TestHttpServer server([&self](const ServedRequest& r) {
        std::string port = std::to_string(self->Port());
        if (r.target == "/moved")
            return Redirect(302, "/doc");
        if (r.target == "/absolute")
            return Redirect(301, "http://127.0.0.1:" + port + "/doc");
        // The target is the same port, which speaks no TLS, so that following this redirect ends
        // in a failed handshake and not in a failed connect.
        if (r.target == "/to-https")
            return Redirect(302, "https://127.0.0.1:" + port + "/doc");
        if (r.target == "/to-file")
            return Redirect(302, "file:///etc/passwd");
        if (r.target == "/loop")
            return Redirect(307, "/loop");
        if (r.target == "/form")
            return Redirect(303, "/doc");
        if (r.target == "/doc")
            return Document("the document");
        return Status(404, "Not Found");
    });
    self = &server;
    struct Case
    {
        const char* object;
        DWORD flags;
        DWORD error;
        DWORD status;
        size_t requests;
    };
    // The last column counts the requests that the server saw. /loop gives 6: the first one and
    // five redirects followed before the call gives up. /to-https gives 1 even when allowed,
    // because the handshake never becomes a request. The status column is not looked at when an
    // error is expected.
    const Case cases[] = {
        {"/moved", 0, 0, 200, 2},
        {"/absolute", 0, 0, 200, 2},
        {"/moved", INTERNET_FLAG_NO_AUTO_REDIRECT, 0, 302, 1},
        {"/to-https", 0, ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR, 0, 1},
        // Allowed, the https request meets a server that speaks no TLS.
        {"/to-https", INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS, ERROR_INTERNET_SECURITY_CHANNEL_ERROR, 0,
         1},
        {"/to-file", 0, ERROR_HTTP_REDIRECT_FAILED, 0, 1},
        {"/loop", 0, ERROR_HTTP_REDIRECT_FAILED, 0, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object);
        // All cases share one server, so only the growth of its record belongs to the current
        // case.
        size_t before = server.Requests().size();
        CInternetSession session;
        std::unique_ptr<CHttpFile> file;
        DWORD error = ErrorOf([&] { file = OpenHttp(session, server.Url(c.object), c.flags); });
        EXPECT_EQ(c.error, error);
        EXPECT_EQ(c.requests, server.Requests().size() - before);
        // When OpenHttp threw, file was never assigned and is null, so the checks below must be
        // skipped.
        if (error)
            continue;
        EXPECT_EQ(c.status, StatusOf(*file));
        if (c.status == 200)
        {
            EXPECT_EQ("the document", ReadAll(*file));
            // After a redirect the file reports the address it ended at; the relative "/doc" has
            // been resolved against the server's URL. With redirects switched off, the Location
            // header comes back just as it was sent.
            EXPECT_STREQ(server.Url("/doc").c_str(), file->GetFileURL());
        }
        else
        {
            CString location;
            EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_LOCATION, location));
            EXPECT_STREQ("/doc", location);
        }
    }

    // 303 after a POST continues with a GET without the body.
    CInternetSession session;
    size_t before = server.Requests().size();
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection("127.0.0.1", server.Port()));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest(CHttpConnection::HTTP_VERB_POST, "/form"));
    char body[] = "field=1";
    ASSERT_TRUE(file->SendRequest(nullptr, 0, body, 7));
    EXPECT_EQ("the document", ReadAll(*file));
    std::vector<ServedRequest> requests = server.Requests();
    // The earlier requests fill the places below before, so the POST sits at index before and the
    // GET that followed it at before + 1.
    ASSERT_EQ(before + 2, requests.size());
    EXPECT_EQ("POST", requests[before].method);
    EXPECT_EQ("GET", requests[before + 1].method);
    EXPECT_EQ("", requests[before + 1].body);
}

TEST_F(InternetTest, HttpsFailsWithoutATlsServerAndTouchesNoOtherAddress)
{
    TestHttpServer plain([](const ServedRequest&) { return Document("plain"); });
    CInternetSession session;
    struct Case
    {
        INTERNET_PORT port;
        DWORD error;
    };
    // Same request, two ports: on the first the connection succeeds and the handshake fails, on
    // the second nothing listens at all.
    for (Case c : {Case{plain.Port(), ERROR_INTERNET_SECURITY_CHANNEL_ERROR},
                   Case{TestHttpServer::ClosedPort(), ERROR_INTERNET_CANNOT_CONNECT}})
    {
        std::string url = "https://127.0.0.1:" + std::to_string(c.port) + "/doc.rtf";
        // The open is expected to throw, so delete gets nothing to do; it is there to free the
        // file should the call succeed.
        EXPECT_EQ(c.error, ErrorOf([&] { delete session.OpenURL(url.c_str()); }));
        // The second way to https: the secure flag is given to the connection, and OpenRequest
        // below has to take it over without a flag of its own.
        std::unique_ptr<CHttpConnection> connection(
            session.GetHttpConnection("127.0.0.1", INTERNET_FLAG_SECURE, c.port));
        std::unique_ptr<CHttpFile> file(connection->OpenRequest("GET", "/doc.rtf"));
        EXPECT_EQ(c.error, ErrorOf([&] { file->SendRequest(); }));
    }
    EXPECT_TRUE(plain.Requests().empty()); // the handshake was never taken for a request
}

TEST_F(InternetTest, ProxiesComeFromTheEnvironmentOrTheSession)
{
    // One server plays both proxy and origin, and echoing the target tells the two apart: a
    // proxied request names the full URL, a direct one just "/doc". The .invalid hosts can't be
    // resolved, so a reply for them shows that the name was left to the proxy.
    TestHttpServer server([](const ServedRequest& r) { return Document("via " + r.target); });
    std::string proxy = "127.0.0.1:" + std::to_string(server.Port());
    std::string direct = server.Url("/doc");
    struct Case
    {
        const char* name;
        const char* httpProxy;
        const char* noProxy;
        DWORD access;
        const char* sessionProxy;
        const char* bypass;
        std::string url;
        std::string target;
    };
    // PROXY stands for the server's address and port, known only at run time and filled in by
    // expand. In the per-scheme case the http entry must be chosen, since the https one names a
    // host that doesn't exist. In the last case 127.0.0.* matches the host of the direct URL and
    // keeps the proxy out.
    const Case cases[] = {
        {"environment", "http://PROXY", nullptr, PRE_CONFIG_INTERNET_ACCESS, nullptr, nullptr,
         "http://quillaret.invalid/doc.rtf", "http://quillaret.invalid/doc.rtf"},
        {"environment, bypassed", "http://PROXY", "127.0.0.1", PRE_CONFIG_INTERNET_ACCESS, nullptr,
         nullptr, direct, "/doc"},
        {"direct ignores the environment", "http://PROXY", nullptr, LOCAL_INTERNET_ACCESS, nullptr,
         nullptr, direct, "/doc"},
        {"session proxy", nullptr, nullptr, CERN_PROXY_INTERNET_ACCESS, "PROXY", nullptr,
         "http://quillaret.invalid/a", "http://quillaret.invalid/a"},
        {"session proxy per scheme", nullptr, nullptr, CERN_PROXY_INTERNET_ACCESS,
         "https=nowhere.invalid:1 http=PROXY", nullptr, "http://quillaret.invalid/b",
         "http://quillaret.invalid/b"},
        {"session proxy, bypassed", nullptr, nullptr, CERN_PROXY_INTERNET_ACCESS, "PROXY",
         "*.invalid; 127.0.0.*", direct, "/doc"},
    };
    auto expand = [&](const char* text) {
        std::string s = text ? text : "";
        size_t at = s.find("PROXY");
        if (at != std::string::npos)
            s.replace(at, 5, proxy);
        return s;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both variables are set or cleared for each case, as they would otherwise carry over from
        // the one before, and this happens before the session is created.
        c.httpProxy ? setenv("http_proxy", expand(c.httpProxy).c_str(), 1) : unsetenv("http_proxy");
        c.noProxy ? setenv("no_proxy", c.noProxy, 1) : unsetenv("no_proxy");
        // The string made by expand lives until the constructor has returned, no longer.
        CInternetSession session(nullptr, 1, c.access, c.sessionProxy ? expand(c.sessionProxy).c_str()
                                                                      : nullptr,
                                 c.bypass);
        std::unique_ptr<CHttpFile> file = OpenHttp(session, c.url);
        ASSERT_NE(nullptr, file);
        EXPECT_EQ("via " + c.target, ReadAll(*file));
    }
}

TEST_F(InternetTest, CredentialsAreSentWhenTheServerAsksForThem)
{
    TestHttpServer server([](const ServedRequest& r) {
        if (r.Header("Authorization") == "Basic dXNlcjpwYXNz") // user:pass
            return Document("private");
        ServedReply challenge = Status(401, "Unauthorized");
        challenge.headers.push_back("WWW-Authenticate: Basic realm=\"docs\"");
        return challenge;
    });
    CInternetSession session;
    std::unique_ptr<CHttpConnection> connection(
        session.GetHttpConnection("127.0.0.1", server.Port(), "user", "pass"));
    std::unique_ptr<CHttpFile> file(connection->OpenRequest("GET", "/private"));
    // One SendRequest covers the whole exchange: a 401 with its challenge is answered from the
    // connection's user and password, and the caller sees just the final 200.
    ASSERT_TRUE(file->SendRequest());
    EXPECT_EQ(200u, StatusOf(*file));
    EXPECT_EQ("private", ReadAll(*file));

    // This connection comes from the same session but was given no credentials, and those of the
    // other one must not be used for it. The 401 is then an ordinary response, not an exception.
    std::unique_ptr<CHttpFile> anonymous = SentRequest(session, server.Port(), "/private");
    EXPECT_EQ(401u, StatusOf(*anonymous));
}

// Reads smaller than what arrives at a time, reads of a byte and reads larger than the bounded
// buffer (the body received straight into them), in turn: every byte in its order.
TEST_F(InternetTest, ALargeBodyArrivesWholeThroughTheBoundedBuffer)
{
    std::string body(8u << 20, '\0');
    // Neighbouring bytes differ by 16 or 17, so losing or repeating a single byte at the border
    // between two reads breaks the comparison.
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 131) >> 3);
    TestHttpServer server({{"/big", Document(body)}});
    // Each list is cycled until the body ends. The third reads 1 byte, 5,242,880, 1 and 300,000,
    // then starts over, so large reads begin at odd offsets with some bytes already buffered. The
    // last alternates 262,145 bytes, one more than 256 KB, with a single byte.
    const std::vector<std::vector<size_t>> patterns = {
        {7000}, {3u << 20}, {1, 5u << 20, 1, 300000}, {256u * 1024 + 1, 1}};
    for (const std::vector<size_t>& sizes : patterns)
    {
        SCOPED_TRACE("first read " + std::to_string(sizes[0]));
        CInternetSession session;
        std::unique_ptr<CHttpFile> file = OpenHttp(session, server.Url("/big"));
        EXPECT_GT(file->GetLength(), 0u);
        std::string got;
        std::vector<char> buffer;
        for (size_t i = 0;; i = (i + 1) % sizes.size())
        {
            buffer.resize(sizes[i]);
            const UINT n = file->Read(buffer.data(), static_cast<UINT>(buffer.size()));
            // No size in the patterns is 0, so a result of 0 can only mean the end of the body.
            if (n == 0)
                break;
            got.append(buffer.data(), n);
        }
        EXPECT_EQ(got.size(), body.size());
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 8 MB.
        EXPECT_TRUE(got == body);
        // The length was above 0 before the first read and is 0 now, so it can't serve as the size
        // of the whole body.
        EXPECT_EQ(0u, file->GetLength());
    }
}

TEST_F(InternetTest, AClosedSessionEndsItsRequests)
{
    // A body that stalls halfway keeps the request unfinished, so there is something left for
    // Close to cancel.
    ServedReply stalled = Document(std::string(2000, 'z'));
    stalled.mode = ServedReply::Mode::StallMidBody;
    TestHttpServer server({{"/stalled", stalled}});
    // Held by pointer so that it can be destroyed before the file further down.
    auto session = std::make_unique<CInternetSession>();
    std::unique_ptr<CHttpFile> file = OpenHttp(*session, server.Url("/stalled"));
    session->Close();
    // Bytes that had arrived before the close may still be handed out, hence the loop; after them
    // the read must throw and not wait out the receive timeout.
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED), ErrorOf([&] {
                  char buffer[4096];
                  while (file->Read(buffer, sizeof buffer))
                      ;
              }));
    // The session object still exists but is closed, and opening through it throws a different
    // error from that of a running request.
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_STATE),
              ErrorOf([&] { delete session->OpenURL(server.Url("/stalled").c_str()); }));
    session.reset(); // the file outlives its session safely
    file->Close();
}

TEST_F(InternetTest, OpenUrlReadsLocalFilesAndRefusesWhatItCannotOpen)
{
    // The space in the name is deliberate: the path form below uses it as it is, the URL form as
    // %20, and both must lead to this file.
    HANDLE h = CreateFileA("C:\\my report.rtf", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD written = 0;
    WriteFile(h, kReport, sizeof kReport - 1, &written, nullptr);
    CloseHandle(h);

    CInternetSession session;
    for (const char* url : {"C:\\my report.rtf", "file:///C:/my%20report.rtf"})
    {
        SCOPED_TRACE(url);
        std::unique_ptr<CStdioFile> file(session.OpenURL(url));
        ASSERT_NE(nullptr, file);
        // A local file comes back as a CStdioFile that is no CHttpFile, so callers of OpenURL
        // can't count on HTTP queries.
        EXPECT_EQ(nullptr, dynamic_cast<CHttpFile*>(file.get()));
        CString first;
        ASSERT_TRUE(file->ReadString(first));
        EXPECT_STREQ("{\\rtf1\\ansi\r", first);
        // The first line is 12 characters with its \r, and the dropped line feed makes 13, so the
        // rest starts at offset 13 with "{\b bold}".
        EXPECT_EQ(std::string(kReport).substr(first.GetLength() + 1), ReadAll(*file));
    }
    // A missing local file also throws a CInternetException, here carrying the file system's error
    // code.
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND),
              ErrorOf([&] { delete session.OpenURL("C:\\missing.rtf"); }));
    // Text that is neither a path nor a URL gives null without an exception, while a well-formed
    // URL with a scheme that isn't handled throws. Callers have to check for both.
    EXPECT_EQ(nullptr, session.OpenURL("not a url"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_UNRECOGNIZED_SCHEME),
              ErrorOf([&] { delete session.OpenURL("ftp://127.0.0.1/a.rtf"); }));
}

TEST_F(InternetTest, AnInternetFileIsAStdioFileThatOnlyReads)
{
    TestHttpServer server({{"/a.rtf", Document("line one\nline two\n")}});
    CInternetSession session;
    std::unique_ptr<CStdioFile> file(session.OpenURL(server.Url("/a.rtf").c_str()));
    ASSERT_NE(nullptr, file);
    ASSERT_NE(nullptr, dynamic_cast<CInternetFile*>(file.get()));
    CString line;
    ASSERT_TRUE(file->ReadString(line));
    // The position counts the line feed that ReadString removed: "line one" has 8 characters and
    // the position is 9.
    EXPECT_EQ(line.GetLength() + 1, static_cast<int>(file->GetPosition()));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INVALID_OPERATION),
              ErrorOf([&] { file->WriteString("x\n"); }));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INVALID_OPERATION),
              ErrorOf([&] { file->Write("x", 1); }));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INVALID_OPERATION),
              ErrorOf([&] { file->Seek(0, CFile::begin); }));
    CFileException error;
    // Unlike the writes and the seek, Open doesn't throw; it returns FALSE and puts the cause into
    // the caller's exception object.
    EXPECT_FALSE(file->Open("C:\\other.rtf", CFile::modeRead, &error));
    EXPECT_EQ(CFileException::genericException, error.m_cause);
    // Reading goes on where it stood.
    ASSERT_TRUE(file->ReadString(line));
    EXPECT_STREQ("line two", line);
}

TEST_F(InternetTest, InternetExceptionsDescribeTheirErrorInTheUsersLanguage)
{
    // Built on the stack and not thrown, so Delete must not be called on it.
    CInternetException timeout(ERROR_INTERNET_TIMEOUT);
    char text[256];
    // The ANSI code page decides both the language and the bytes of the message: 1252 gives
    // English, 949 Korean. That is why the expected Korean text is converted from UTF-8 before it
    // is compared.
    ASSERT_TRUE(platform::test::SetAnsiCodePage(1252));
    EXPECT_TRUE(timeout.GetErrorMessage(text, sizeof text));
    EXPECT_STREQ("The operation timed out.", text);
    ASSERT_TRUE(platform::test::SetAnsiCodePage(949));
    EXPECT_TRUE(timeout.GetErrorMessage(text, sizeof text));
    EXPECT_EQ(platform::Utf8ToAnsi("작업 시간을 초과했습니다."), text);
    char cut[5];
    // A message too long for the buffer is cut and still counts as success: five bytes hold four
    // characters and the NUL.
    EXPECT_TRUE(CInternetException(ERROR_INTERNET_INVALID_URL).GetErrorMessage(cut, sizeof cut));
    EXPECT_EQ(4u, std::strlen(cut));
    // A code without a message returns FALSE and empties the buffer, which still held the Korean
    // text.
    EXPECT_FALSE(CInternetException(1).GetErrorMessage(text, sizeof text));
    EXPECT_STREQ("", text);
}
} // namespace
