// Platform settings read from <root>/system.ini, with defaults for missing or bad values.
#include "platform/win/PlatformSettings.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <fstream>
#include <gtest/gtest.h>

namespace
{
// Writes system.ini into a test root and resets the settings so that the new text is what the next
// queries answer from. The tests then read the code page, version, user and screen size through
// the platform calls. The file must be written after the ScopedTestRoot exists, and overrides must
// be set after the file, because the reset comes with the write.
void WriteSystemIni(const std::string& root, const std::string& text)
{
    std::ofstream(root + "/system.ini", std::ios::binary) << text;
    platform::test::ResetSettings();
}
} // namespace

TEST(PlatformSettings, DefaultsWithoutSystemIni)
{
    platform::ScopedTestRoot root;
    EXPECT_EQ(GetACP(), 949u);
    platform::OsVersion v = platform::ReportedVersion();
    EXPECT_EQ(v.major, 6u);
    EXPECT_EQ(v.minor, 1u);
    EXPECT_EQ(v.build, 7601u);
    EXPECT_EQ(v.platformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_FALSE(platform::UserName().empty());
}

TEST(PlatformSettings, ReadsSystemIniCaseInsensitively)
{
    platform::ScopedTestRoot root;
    // Section and key names differ in case here, and blanks stand around one equals sign; neither
    // may affect the lookup.
    WriteSystemIni(root.Path(), "[System]\r\nCodePage = 1252\r\nversion=6.0\r\nbuild=6002\r\n"
                                "user=kim\r\nscreenwidth=800\r\nscreenheight=600\r\n");
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(platform::ReportedVersion().minor, 0u);
    EXPECT_EQ(platform::ReportedVersion().build, 6002u);
    EXPECT_EQ(platform::UserName(), "kim");
    EXPECT_EQ(platform::ScreenWidth(), 800);
    EXPECT_EQ(platform::ScreenHeight(), 600);
}

TEST(PlatformSettings, BadValuesKeepDefaultsAndTestOverridesWin)
{
    platform::ScopedTestRoot root;
    // 437 is a number but no accepted code page, "six" is no version and -5 is no width, so 949,
    // major 6 and 1920 remain.
    WriteSystemIni(root.Path(), "[system]\ncodepage=437\nversion=six\nscreenwidth=-5\n");
    EXPECT_EQ(GetACP(), 949u);
    EXPECT_EQ(platform::ReportedVersion().major, 6u);
    EXPECT_EQ(platform::ScreenWidth(), 1920);
    // The override refuses the same code page as the file does.
    EXPECT_FALSE(platform::test::SetAnsiCodePage(437));
    EXPECT_TRUE(platform::test::SetAnsiCodePage(65001));
    EXPECT_EQ(GetACP(), 65001u);
    platform::test::SetUserName("lee");
    EXPECT_EQ(platform::UserName(), "lee");
}
