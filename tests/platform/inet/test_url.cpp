// URL parsing and canonicalisation: AfxParseURL, AfxParseURLEx and InternetCanonicalizeUrlA.
#include "platform/inet/wininet.h"
#include "platform/mfc/AfxInet.h"
#include "platform/win/winerror.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct ParseCase
{
    const char* url;
    BOOL ok;
    DWORD service;
    const char* server;
    const char* object;
    INTERNET_PORT port;
};

const ParseCase kParseCases[] = {
    {"http://www.example.com/dir/report.rtf", TRUE, AFX_INET_SERVICE_HTTP, "www.example.com",
     "/dir/report.rtf", 80},
    {"HTTP://Docs.Example.COM:8080/a b.rtf?x=1#part", TRUE, AFX_INET_SERVICE_HTTP,
     "docs.example.com", "/a%20b.rtf?x=1", 8080},
    {"https://secure.example.com/doc.rtf", TRUE, AFX_INET_SERVICE_HTTPS, "secure.example.com",
     "/doc.rtf", 443},
    {"http://www.example.com", TRUE, AFX_INET_SERVICE_HTTP, "www.example.com", "/", 80},
    {"http://user:secret@host.example.com/a", TRUE, AFX_INET_SERVICE_HTTP, "host.example.com", "/a",
     80},
    {"http://127.0.0.1:8000/x", TRUE, AFX_INET_SERVICE_HTTP, "127.0.0.1", "/x", 8000},
    {"http://[::1]:81/x", TRUE, AFX_INET_SERVICE_HTTP, "::1", "/x", 81},
    {"  http://example.com/dir/../b/./c.rtf  ", TRUE, AFX_INET_SERVICE_HTTP, "example.com",
     "/b/c.rtf", 80},
    {"http://example.com/~user/%41<b>\\c", TRUE, AFX_INET_SERVICE_HTTP, "example.com",
     "/~user/%41%3Cb%3E%5Cc", 80},
    {"http://example.com/\xB9\xAE\xBC\xAD.rtf", TRUE, AFX_INET_SERVICE_HTTP, "example.com",
     "/%B9%AE%BC%AD.rtf", 80},
    {"ftp://files.example.com/pub/a.rtf", TRUE, AFX_INET_SERVICE_FTP, "files.example.com",
     "/pub/a.rtf", 21},
    {"gopher://g.example.com/1", TRUE, AFX_INET_SERVICE_GOPHER, "g.example.com", "/1", 70},
    {"mailto:someone@example.com", TRUE, AFX_INET_SERVICE_MAILTO, "", "someone@example.com", 0},
    // Local paths become file URLs; the blank comes back as %20, code-page names stay.
    {"C:\\docs\\my report.rtf", TRUE, AFX_INET_SERVICE_FILE, "", "C:\\docs\\my%20report.rtf", 0},
    {"C:\\\xB9\xAE\xBC\xAD\\a b.rtf", TRUE, AFX_INET_SERVICE_FILE, "", "C:\\\xB9\xAE\xBC\xAD\\a%20b.rtf",
     0},
    {"/home/user/my doc.rtf", TRUE, AFX_INET_SERVICE_FILE, "", "/home/user/my%20doc.rtf", 0},
    {"\\\\server\\share\\a.rtf", TRUE, AFX_INET_SERVICE_FILE, "", "\\\\server\\share\\a.rtf", 0},
    {"file:///C:/docs/a.rtf", TRUE, AFX_INET_SERVICE_FILE, "", "C:/docs/a.rtf", 0},
    {"file://C:\\docs\\a.rtf", TRUE, AFX_INET_SERVICE_FILE, "", "C:\\docs\\a.rtf", 0},
    {"file:///home/user/a.rtf", TRUE, AFX_INET_SERVICE_FILE, "", "/home/user/a.rtf", 0},
    {"file://server/share/a.rtf", TRUE, AFX_INET_SERVICE_FILE, "server", "\\\\server\\share\\a.rtf",
     0},
    // Addresses that do not parse.
    {"", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    {"   ", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    {"not a url", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    {"docs\\report.rtf", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    {"http://", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    {"http:/nohost/a", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    {"http://host:99999/", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    {"http://host:12ab/", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    {"http://bad host/", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    {"xyz://host/a", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
    {"file://", FALSE, AFX_INET_SERVICE_UNK, "", "", 0},
};

TEST(AfxParseURL, SplitsAndCanonicalisesEachKindOfAddress)
{
    for (const ParseCase& c : kParseCases)
    {
        SCOPED_TRACE(c.url);
        DWORD service = 12345;
        CString server = "stale", object = "stale";
        INTERNET_PORT port = 1;
        EXPECT_EQ(c.ok, AfxParseURL(c.url, service, server, object, port));
        EXPECT_EQ(c.service, service);
        EXPECT_STREQ(c.server, server);
        EXPECT_STREQ(c.object, object);
        EXPECT_EQ(c.port, port);
    }
}

TEST(AfxParseURL, ExGivesTheUserAndPasswordAndTakesCanonicalisationFlags)
{
    DWORD service = 0;
    CString server, object, user, password;
    INTERNET_PORT port = 0;
    ASSERT_TRUE(AfxParseURLEx("http://jo%20e:p%40ss@host/a b%41", service, server, object, port,
                              user, password, ICU_NO_ENCODE));
    EXPECT_STREQ("jo e", user);
    EXPECT_STREQ("p@ss", password);
    EXPECT_STREQ("host", server);
    EXPECT_STREQ("/a b%41", object);

    ASSERT_TRUE(AfxParseURLEx("http://host/a b%41", service, server, object, port, user, password,
                              ICU_DECODE));
    EXPECT_STREQ("/a%20bA", object);
    EXPECT_STREQ("", user);
}

struct CanonicalCase
{
    const char* url;
    DWORD flags;
    const char* expected;
};

const CanonicalCase kCanonicalCases[] = {
    {"http://h/a b<c>", 0, "http://h/a%20b%3Cc%3E"},
    {"http://h/a b<c>", ICU_NO_ENCODE, "http://h/a b<c>"},
    {"http://h/a b<c>", ICU_ENCODE_SPACES_ONLY, "http://h/a%20b<c>"},
    {"http://h/%41%2", ICU_DECODE, "http://h/A%2"},
    {"http://h/a/../b", ICU_NO_META, "http://h/a/../b"},
    {"http://h/a/../b", 0, "http://h/b"},
    {"http://h/50%", ICU_ENCODE_PERCENT, "http://h/50%25"},
    {"http://h/a b?c d#e f", ICU_BROWSER_MODE, "http://h/a%20b?c d#e f"},
    {"http://h/a b?c d ", ICU_BROWSER_MODE, "http://h/a%20b?c d "},
    {"http://h/a b?c d ", 0, "http://h/a%20b?c%20d"},
    {"C:\\a\\b c.rtf", 0, "file://C:\\a\\b%20c.rtf"},
};

TEST(InternetCanonicalizeUrl, AppliesEachFlag)
{
    for (const CanonicalCase& c : kCanonicalCases)
    {
        SCOPED_TRACE(c.url);
        char buffer[256];
        DWORD length = sizeof buffer;
        ASSERT_TRUE(InternetCanonicalizeUrlA(c.url, buffer, &length, c.flags));
        EXPECT_STREQ(c.expected, buffer);
        EXPECT_EQ(std::strlen(c.expected), length);
    }
}

TEST(InternetCanonicalizeUrl, ReportsTheSizeNeededAndInvalidAddresses)
{
    char buffer[8] = "xxxxxxx";
    DWORD length = sizeof buffer;
    EXPECT_FALSE(InternetCanonicalizeUrlA("http://h/abc", buffer, &length, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(13u, length); // "http://h/abc" and its NUL
    EXPECT_STREQ("xxxxxxx", buffer);

    length = sizeof buffer;
    EXPECT_FALSE(InternetCanonicalizeUrlA("no scheme", buffer, &length, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INTERNET_INVALID_URL), GetLastError());
}
} // namespace
