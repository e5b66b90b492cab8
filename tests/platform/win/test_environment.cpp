// Environment expansion: the platform's Windows variables, the process environment, unknown
// names, buffer sizes.
#include "platform/win/processenv.h"

#include "platform/win/PlatformSettings.h"
#include "platform/win/TestSupport.h"
#include "platform/win/winerror.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Checks how percent-delimited names are expanded and looked up, with results that depend on a
// fixed user name set inside a temporary test root. Expand runs the text through a 512-byte buffer
// and also checks that the returned count is the string length plus one for the terminator. The
// other tests call the functions directly, because they need short buffers, null arguments and the
// last error.
std::string Expand(const char* text)
{
    char buffer[512];
    DWORD n = ExpandEnvironmentStringsA(text, buffer, sizeof buffer);
    EXPECT_GT(n, 0u);
    EXPECT_EQ(n, std::string(buffer).size() + 1) << text;
    return buffer;
}
} // namespace

TEST(Environment, ExpandsPlatformAndProcessVariables)
{
    platform::ScopedTestRoot root;
    platform::test::SetUserName("kim");
    setenv("QuillaretTestVar", "value", 1);
    struct Case
    {
        // An unknown name stays as written, and its closing percent sign may open the next name:
        // in "%nosuch%windir%" the text "%nosuch" is copied and "%windir%" is then expanded.
        const char* in;
        const char* out;
    } cases[] = {
        {"%userprofile%", "C:\\users\\kim"},
        {"%USERPROFILE%\\AppData\\Local\\Temp\\Quillaret",
         "C:\\users\\kim\\AppData\\Local\\Temp\\Quillaret"},
        {"%TEMP%", "C:\\users\\kim\\AppData\\Local\\Temp"},
        {"%tmp%", "C:\\users\\kim\\AppData\\Local\\Temp"},
        {"%windir%\\x", "C:\\Windows\\x"},
        {"%SystemRoot%", "C:\\Windows"},
        {"<%quillarettestvar%>", "<value>"},
        {"%NoSuchVariable%\\x", "%NoSuchVariable%\\x"},
        {"100% sure", "100% sure"},
        {"%nosuch%windir%", "%nosuchC:\\Windows"},
        {"%%", "%%"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.in), c.out) << c.in;
    unsetenv("QuillaretTestVar");
}

TEST(Environment, TooSmallBufferReturnsTheSizeNeeded)
{
    platform::ScopedTestRoot root;
    platform::test::SetUserName("kim");
    char small[5] = "abcd";
    DWORD needed = ExpandEnvironmentStringsA("%userprofile%", small, sizeof small);
    // The sizeof of the literal counts its terminator, so 13 is expected for a path of 12
    // characters.
    EXPECT_EQ(needed, sizeof("C:\\users\\kim"));
    EXPECT_EQ(ExpandEnvironmentStringsA("%userprofile%", nullptr, 0), needed);
    EXPECT_EQ(ExpandEnvironmentStringsA(nullptr, small, sizeof small), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Environment, GetEnvironmentVariableReportsLengthsAndMissingNames)
{
    platform::ScopedTestRoot root;
    platform::test::SetUserName("kim");
    char buffer[64];
    EXPECT_EQ(GetEnvironmentVariableA("USERPROFILE", buffer, sizeof buffer), 12u);
    EXPECT_STREQ(buffer, "C:\\users\\kim");
    // Success reports 12 characters without the terminator, while a short buffer reports the 13
    // bytes needed with it.
    EXPECT_EQ(GetEnvironmentVariableA("USERPROFILE", buffer, 4), 13u);
    EXPECT_EQ(GetEnvironmentVariableA("QuillaretNoSuch", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    ASSERT_TRUE(SetEnvironmentVariableA("QuillaretSet", "1"));
    EXPECT_EQ(GetEnvironmentVariableA("QUILLARETSET", buffer, sizeof buffer), 1u);
    // A null value removes the variable, so the next lookup yields 0.
    ASSERT_TRUE(SetEnvironmentVariableA("QuillaretSet", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("QuillaretSet", buffer, sizeof buffer), 0u);
}
