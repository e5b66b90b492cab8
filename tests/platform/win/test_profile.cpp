// INI files through the private-profile calls: lookup rules, defaults, cutting to the buffer,
// lists, integers, unreadable files, and writes that keep the other lines.
#include "platform/win/profile.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/fileapi.h"
#include "platform/win/winerror.h"
#include "tests/support/WinTestHelpers.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using wintest::ReadHostFile;
using wintest::WriteHostFile;

namespace
{
// The tests read and write this one path; SetUp makes only its folder, so the file is missing
// until a test writes it.
const char* kIni = "C:\\tovan\\Quillaret.ini";

// Tells the call a size one smaller than the real buffer and fills the buffer with '#', so a
// missing terminating NUL shows up as '#' in the returned text. The result stops at the first NUL,
// which is why the tests of name lists call the API directly.
std::string Get(const char* section, const char* key, const char* fallback, DWORD size = 260,
                DWORD* result = nullptr)
{
    std::string buffer(size + 1, '#');
    DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, kIni);
    if (result)
        *result = n;
    return std::string(buffer.c_str());
}

// The root is a member, so it exists before SetUp makes the folder and lasts until the fixture
// object is destroyed after the test.
class Profile : public ::testing::Test
{
protected:
    void SetUp() override { CreateDirectoryA("C:\\tovan", nullptr); }
    platform::ScopedTestRoot root;
};
} // namespace

TEST_F(Profile, LooksUpSectionsAndKeysWithoutCaseAndTrimsValues)
{
    // The byte order mark stands directly before [LOG] and must not hide the first section. Line
    // ends are mixed on purpose: CR LF in the first section, a bare LF in the second.
    WriteHostFile(kIni, "\xEF\xBB\xBF[LOG]\r\n"
                        "; a comment = not a key\r\n"
                        "junk line without equals\r\n"
                        "  LogPath =   C:\\logs\\here  \r\n"
                        "TRACE=ON\r\n"
                        "Empty=\r\n"
                        "[Other]\nTRACE=OFF\n");
    // The comment line holds an equals sign, so only its semicolon keeps it from being a key.
    // "Empty=" gives an empty string and not the default, because the key is present.
    struct Case
    {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"LOG", "LogPath", "C:\\logs\\here"},
        {"log", "LOGPATH", "C:\\logs\\here"},
        {"LOG", "TRACE", "ON"},
        {"Other", "trace", "OFF"},
        {"LOG", "Empty", ""},
        {"LOG", "; a comment", "dflt"},
        {"LOG", "junk line without equals", "dflt"},
        {"LOG", "Missing", "dflt"},
        {"Missing", "TRACE", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
}

TEST_F(Profile, DefaultsLoseTrailingBlanksAndMissingFileGivesDefaults)
{
    // No file is written in this test, so each answer comes from the caller's default.
    DWORD n = 0;
    // The default is five characters long and the buffer holds four and a NUL; without its blanks
    // it is "OFF", and the count is 3.
    EXPECT_EQ(Get("LOG", "TRACE", "OFF  ", 5, &n), "OFF");
    EXPECT_EQ(n, 3u);
    // A null default acts as an empty string.
    EXPECT_EQ(Get("LOG", "TRACE", nullptr, 5, &n), "");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(GetPrivateProfileIntA("LOG", "Count", 17, kIni), 17u);
}

TEST_F(Profile, ValuesAreCutToTheBuffer)
{
    WriteHostFile(kIni, "[LOG]\nTRACE=ONLY\nLong=" + std::string(300, 'x') + "\n");
    DWORD n = 0;
    EXPECT_EQ(Get("LOG", "TRACE", "OFF", 5, &n), "ONLY");
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(Get("LOG", "TRACE", "OFF", 3, &n), "ON"); // nSize - 1 characters
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(Get("LOG", "Long", "", 260, &n), std::string(259, 'x'));
    EXPECT_EQ(n, 259u);
    // The cut applies to the default as well: size 4 leaves three characters, "a l".
    EXPECT_EQ(Get("LOG", "Missing", "a long default", 4, &n), "a l");
    EXPECT_EQ(n, 3u);
}

TEST_F(Profile, NullSectionOrKeyListsNamesDoubleNulTerminated)
{
    WriteHostFile(kIni, "[LOG]\nA=1\nB=2\n[Settings]\nX=10\n");
    char buffer[64];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, kIni);
    // The returned count leaves out the last NUL: "LOG", NUL, "Settings", NUL makes 13, and the
    // second NUL is the 14th byte compared. The expected string needs its explicit length, since
    // it would otherwise end at the first NUL.
    EXPECT_EQ(std::string(buffer, n + 1), std::string("LOG\0Settings\0\0", 14));
    EXPECT_EQ(buffer[n], '\0');
    n = GetPrivateProfileStringA("log", nullptr, "", buffer, sizeof buffer, kIni);
    EXPECT_EQ(std::string(buffer, n + 1), std::string("A\0B\0\0", 5));
    // Cut: nSize - 2 characters and two NULs.
    n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, 7, kIni);
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(buffer, 7), std::string("LOG\0S\0\0", 7));
}

TEST_F(Profile, UnreadableFileBehavesAsMissing)
{
    WriteHostFile(kIni, "[LOG]\nTRACE=ON\n");
    // chmod is a host call and needs the mapped path, not the Windows one.
    chmod(platform::MapPath(kIni).c_str(), 0);
    EXPECT_EQ(Get("LOG", "TRACE", "OFF"), "OFF");
    chmod(platform::MapPath(kIni).c_str(), 0644);
    // The same file answers again once its mode is back, so the failed read must not be
    // remembered.
    EXPECT_EQ(Get("LOG", "TRACE", "OFF"), "ON");
}

TEST_F(Profile, NonAsciiValuesPassAsBytes)
{
    std::string korean = platform::Utf8ToAnsi("C:\\문서\\로그");
    WriteHostFile(kIni, "[LOG]\nLogPath=" + korean + "\n");
    EXPECT_EQ(Get("LOG", "LogPath", ""), korean);
}

TEST_F(Profile, IntegersReadTheLeadingNumber)
{
    WriteHostFile(kIni, "[S]\nX= 120 \nY=-40\nZ=12abc\nW=abc\n");
    EXPECT_EQ(GetPrivateProfileIntA("S", "X", 5, kIni), 120u);
    // The function returns an unsigned value; -40 comes back only through the cast to INT.
    EXPECT_EQ(static_cast<INT>(GetPrivateProfileIntA("S", "Y", 5, kIni)), -40);
    EXPECT_EQ(GetPrivateProfileIntA("S", "Z", 5, kIni), 12u);
    // A key that is present but holds no number gives 0; the default 5 is for the missing key V
    // alone.
    EXPECT_EQ(GetPrivateProfileIntA("S", "W", 5, kIni), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("S", "V", 5, kIni), 5u);
}

TEST_F(Profile, WritingKeepsOtherLinesAndLineEnds)
{
    WriteHostFile(kIni,
                  "; settings\r\n[LOG]\r\nTRACE=OFF\r\nLogPath=C:\\x\r\n\r\n[Settings]\r\nX=1\r\n");
    // The names are given in lower case, yet the file must keep its own spelling, "TRACE".
    ASSERT_TRUE(WritePrivateProfileStringA("log", "trace", "ON", kIni));
    ASSERT_TRUE(WritePrivateProfileStringA("Settings", "Y", "2", kIni));
    ASSERT_TRUE(WritePrivateProfileStringA("New", "K", "v", kIni));
    EXPECT_EQ(ReadHostFile(kIni), "; settings\r\n[LOG]\r\nTRACE=ON\r\nLogPath=C:\\x\r\n\r\n"
                                  "[Settings]\r\nX=1\r\nY=2\r\n[New]\r\nK=v\r\n");
    // A null value removes the key, and a null key removes the whole section with its header. The
    // blank line after LogPath stays.
    ASSERT_TRUE(WritePrivateProfileStringA("LOG", "LogPath", nullptr, kIni));
    ASSERT_TRUE(WritePrivateProfileStringA("Settings", nullptr, nullptr, kIni));
    EXPECT_EQ(ReadHostFile(kIni), "; settings\r\n[LOG]\r\nTRACE=ON\r\n\r\n[New]\r\nK=v\r\n");
}

TEST_F(Profile, WritingCreatesTheFileButNotItsFolder)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Settings", "X", "100", "C:\\tovan\\new.ini"));
    EXPECT_EQ(ReadHostFile("C:\\tovan\\new.ini"), "[Settings]\r\nX=100\r\n");
    // The folder is missing, and the call must fail rather than make it.
    EXPECT_FALSE(WritePrivateProfileStringA("Settings", "X", "1", "C:\\nope\\new.ini"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A bare name lives in the Windows folder.
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "v", "bare.ini"));
    EXPECT_EQ(ReadHostFile("C:\\Windows\\bare.ini"), "[S]\r\nK=v\r\n");
}

// The file is replaced through a new file beside it: a link planted at a temporary name is
// not written through.
TEST_F(Profile, WritingDoesNotFollowALinkAtATemporaryName)
{
    platform::ScopedOutsideFolder outside;
    const std::string victim = outside.Path() + "/victim.txt";
    std::ofstream(victim) << "victim";
    const std::string host = platform::MapPath(kIni);
    // The links sit beside the INI file, for example at Quillaret.ini.~tmp, and point to a file
    // outside the root.
    for (const char* suffix : {".~tmp", ".partial"})
        std::filesystem::create_symlink(victim, host + suffix);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "K", "v", kIni));
    EXPECT_EQ(ReadHostFile(kIni), "[S]\r\nK=v\r\n");
    std::ifstream in(victim);
    // Both checks are needed: the INI file has its new content, and the linked file still has its
    // old one.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "victim");
}
