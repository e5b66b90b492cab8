// GetVersionExA: both record sizes, wrong sizes, configured versions and forced failures.
#include "platform/win/version.h"

#include "platform/win/TestSupport.h"
#include "platform/win/winerror.h"

#include <cstring>
#include <gtest/gtest.h>

// Asks GetVersionExA for the Windows version with the basic and the extended record, and checks
// the fields, the return value and the last error. The caller's dwOSVersionInfoSize chooses the
// record, so it must be set before the call. Configured versions and forced failures come from the
// platform's test settings, which the tests change after creating their root.
TEST(Version, FillsBothRecordSizesWithTheDefaultWindows7)
{
    platform::ScopedTestRoot root;
    OSVERSIONINFOEXA ex;
    // A non-zero fill makes a field that the call leaves untouched stand out from a real answer.
    std::memset(&ex, 0xCC, sizeof ex);
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 6u);
    EXPECT_EQ(ex.dwMinorVersion, 1u);
    EXPECT_EQ(ex.dwBuildNumber, 7601u);
    EXPECT_EQ(ex.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    EXPECT_STREQ(ex.szCSDVersion, "Service Pack 1");
    EXPECT_EQ(ex.wServicePackMajor, 1);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

    OSVERSIONINFOA basic;
    basic.dwOSVersionInfoSize = sizeof basic;
    ASSERT_TRUE(GetVersionExA(&basic));
    EXPECT_EQ(basic.dwMajorVersion, 6u);
    // GetVersion packs the major version in the low byte and the minor in the next: 6 and 1 give
    // 0x0106.
    EXPECT_EQ(GetVersion() & 0xFFFF, 0x0106u);
}

TEST(Version, OtherRecordSizesFail)
{
    platform::ScopedTestRoot root;
    // The accepted sizes are 148 and 156, so their direct neighbours must fail, as must 276, the
    // size of the wide-character basic record.
    for (DWORD size : {0u, 147u, 149u, 155u, 157u, 276u})
    {
        OSVERSIONINFOEXA ex{};
        ex.dwOSVersionInfoSize = size;
        EXPECT_FALSE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex))) << size;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER)) << size;
    }
    EXPECT_FALSE(GetVersionExA(nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Version, ReportsTheConfiguredVersionAndFailsOnRequest)
{
    platform::ScopedTestRoot root;
    platform::test::SetVersion(6, 0, VER_PLATFORM_WIN32_NT, 6002);
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.dwMinorVersion, 0u);
    EXPECT_EQ(ex.dwBuildNumber, 6002u);

    // The forced failure is tied to one record size, so a caller's fallback from the extended to
    // the basic record can be exercised.
    platform::test::FailVersionQuery(sizeof(OSVERSIONINFOEXA));
    EXPECT_FALSE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = sizeof basic;
    EXPECT_TRUE(GetVersionExA(&basic)); // the basic record still answers
    platform::test::FailVersionQuery(sizeof(OSVERSIONINFOA));
    EXPECT_FALSE(GetVersionExA(&basic));
    // The reset also lifts the forced failure.
    platform::test::ResetSettings();
    EXPECT_TRUE(GetVersionExA(&basic));
}
