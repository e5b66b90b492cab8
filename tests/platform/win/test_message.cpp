// FormatMessageA: system texts in English and Korean, the allocated buffer, unknown codes and
// languages, message strings with inserts.
#include "platform/win/message.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/winerror.h"
#include "platform/win/winmem.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
// Checks message formatting along two paths: system texts looked up by code and language, and
// caller strings with numbered inserts. SystemText and FormatWithArguments wrap the call and turn
// its result into a std::string, so most checks are plain comparisons; tests about errors and
// buffer sizes call FormatMessageA directly. The language of a system text depends on the ANSI
// code page in force, so tests that expect English by default switch to 1252 first.
const DWORD kSystemFlags =
    FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
const DWORD kUserLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);

// The module's way: allocate, copy, LocalFree; "" when the system has no text.
std::string SystemText(DWORD code, DWORD language = kUserLanguage)
{
    // With the allocating flag the call writes a new pointer into this variable, hence the cast of
    // its address. It stays null on failure, so the free below is skipped.
    LPSTR buffer = nullptr;
    DWORD n = FormatMessageA(kSystemFlags, nullptr, code, language,
                             reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = n ? std::string(buffer, n) : std::string();
    if (buffer)
    {
        EXPECT_EQ(LocalFree(buffer), nullptr);
    }
    return text;
}

// Formats a message string with inserts passed as variable arguments, as callers do.
std::string FormatWithArguments(const char* format, ...)
{
    char buffer[128];
    va_list args;
    va_start(args, format);
    // Without the argument-array flag the last parameter is read as a real va_list. A result that
    // does not fit in 128 bytes would come back as "<failed>".
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING, format, 0, 0, buffer, sizeof buffer,
                             &args);
    va_end(args);
    return n ? std::string(buffer, n) : std::string("<failed>");
}

// A fresh root for each test, on which the Korean test relies for its code page.
class Messages : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
};
} // namespace

TEST_F(Messages, EnglishTextsEndWithCrLf)
{
    ASSERT_TRUE(platform::test::SetAnsiCodePage(1252));
    struct Case
    {
        DWORD code;
        // The "%1" of STG_E_FILENOTFOUND stays in the text because kSystemFlags tells the call to
        // ignore inserts; no arguments are passed that could fill it.
        const char* text;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
        {ERROR_SHARING_VIOLATION,
         "The process cannot access the file because it is being used by another process.\r\n"},
        {static_cast<DWORD>(E_FAIL), "Unspecified error\r\n"},
        {static_cast<DWORD>(REGDB_E_CLASSNOTREG), "Class not registered\r\n"},
        {static_cast<DWORD>(E_ACCESSDENIED), "Access is denied.\r\n"},
        {static_cast<DWORD>(DISP_E_TYPEMISMATCH), "Type mismatch.\r\n"},
        {static_cast<DWORD>(STG_E_FILENOTFOUND), "%1 could not be found.\r\n"},
        {static_cast<DWORD>(RPC_E_CALL_REJECTED), "Call was rejected by callee.\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemText(c.code), c.text) << std::hex << c.code;
}

TEST_F(Messages, KoreanTextsIn949ForTheKoreanCodePage)
{
    // No code page is set here: 949 is expected to be in force already, and the user's default
    // language follows it to Korean.
    EXPECT_EQ(GetACP(), 949u);
    EXPECT_EQ(SystemText(ERROR_FILE_NOT_FOUND),
              platform::Utf8ToAnsi("지정된 파일을 찾을 수 없습니다.\r\n"));
    // This comparison goes the other way, from the returned bytes back to UTF-8, so both
    // conversions are exercised.
    EXPECT_EQ(platform::AnsiToUtf8(SystemText(static_cast<DWORD>(E_FAIL))),
              "지정되지 않은 오류입니다.\r\n");
    // English can still be asked for by name.
    EXPECT_EQ(SystemText(ERROR_ACCESS_DENIED, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)),
              "Access is denied.\r\n");
}

TEST_F(Messages, EveryModuleCodeHasTextInBothLanguages)
{
    const HRESULT codes[] = {
        E_FAIL,
        E_NOTIMPL,
        E_NOINTERFACE,
        E_POINTER,
        E_INVALIDARG,
        E_OUTOFMEMORY,
        E_ACCESSDENIED,
        E_UNEXPECTED,
        CO_E_NOTINITIALIZED,
        REGDB_E_CLASSNOTREG,
        CO_E_CLASSSTRING,
        MK_E_UNAVAILABLE,
        RPC_E_DISCONNECTED,
        RPC_E_SERVERFAULT,
        RPC_E_CALL_REJECTED,
        DISP_E_MEMBERNOTFOUND,
        DISP_E_TYPEMISMATCH,
        DISP_E_BADPARAMCOUNT,
        DISP_E_EXCEPTION,
        DISP_E_PARAMNOTFOUND,
        DISP_E_UNKNOWNNAME,
        DISP_E_BADVARTYPE,
        DISP_E_OVERFLOW,
        STG_E_FILENOTFOUND,
    };
    for (HRESULT hr : codes)
    {
        DWORD code = static_cast<DWORD>(hr);
        auto english = platform::SystemMessageUtf8(code, platform::MessageLanguage::English);
        auto korean = platform::SystemMessageUtf8(code, platform::MessageLanguage::Korean);
        // Both texts must be present before they are dereferenced below, so this check stops the
        // test when one is missing.
        ASSERT_TRUE(english && korean) << std::hex << code;
        // Equal texts would mean that one language merely repeats the other.
        EXPECT_NE(*english, *korean) << std::hex << code;
        EXPECT_FALSE(SystemText(code).empty()) << std::hex << code;
    }
}

TEST_F(Messages, UnknownCodesAndLanguagesFail)
{
    LPSTR buffer = nullptr;
    EXPECT_EQ(FormatMessageA(kSystemFlags, nullptr, 0x8123ABCD, kUserLanguage,
                             reinterpret_cast<LPSTR>(&buffer), 0, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    // A failed call must leave the caller's pointer alone; otherwise SystemText would free
    // something that was never allocated.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(FormatMessageA(kSystemFlags, nullptr, ERROR_FILE_NOT_FOUND,
                             MAKELANGID(0x07 /* German */, SUBLANG_DEFAULT),
                             reinterpret_cast<LPSTR>(&buffer), 0, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
    ASSERT_TRUE(platform::test::SetAnsiCodePage(1252));
    // Code page 1252 has no Korean letters, so the Korean text is refused even when asked for by
    // name.
    EXPECT_EQ(SystemText(ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN)), "");
}

TEST_F(Messages, CallerBufferIsFilledOrReportedTooSmall)
{
    ASSERT_TRUE(platform::test::SetAnsiCodePage(1252));
    char buffer[64];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             ERROR_ACCESS_DENIED, 0, buffer, sizeof buffer, nullptr);
    // "Access is denied." has 17 characters and the line end adds 2; the terminator is not
    // counted. The 10-byte call below therefore cannot hold it and must fail.
    EXPECT_EQ(n, 19u);
    EXPECT_STREQ(buffer, "Access is denied.\r\n");
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer,
                             10, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(Messages, FromStringFormatsInsertsAndEscapes)
{
    char buffer[128];
    const char* path = "C:\\a.rtf";
    // Each insert takes one pointer-sized slot: the first holds a string address, the second the
    // number itself, which "!d!" prints as decimal.
    DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(path), 42};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                             "File %1 (%2!d!) 100%% done%n%0ignored", 0, 0, buffer, sizeof buffer,
                             reinterpret_cast<va_list*>(args));
    EXPECT_STREQ(buffer, "File C:\\a.rtf (42) 100% done\r\n");
    EXPECT_EQ(n, 30u);
    n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS, "keep %1 as is",
                       0, 0, buffer, sizeof buffer, nullptr);
    EXPECT_STREQ(buffer, "keep %1 as is");
    // An insert with no arguments to fill it is an error, unlike the call above that ignores
    // inserts.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING, "needs %1", 0, 0, buffer, sizeof buffer,
                             nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(Messages, InsertsComeFromVariableArgumentsInAnyOrder)
{
    // The first insert met is number 2, yet a va_list can only be read forwards, so the arguments
    // have to be matched by number and not by the order in which they appear.
    EXPECT_EQ(FormatWithArguments("%2 before %1", "one", "two"), "two before one");
    EXPECT_EQ(FormatWithArguments("%1!u! of %2!s!", 3u, "five"), "3 of five");
}
