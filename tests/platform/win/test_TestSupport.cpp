// The per-test root: fresh folder, standard Windows folders, settings reset, clean removal.
#include "platform/win/TestSupport.h"

#include "platform/win/PlatformSettings.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "platform/win/winerror.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
// Checks that ScopedTestRoot isolates one test from the next. Both tests let a first root die at
// the end of an inner block, so that what its destructor leaves behind can be seen. One then looks
// for the removed folder and the restored environment variable, the other builds a second root and
// expects default settings.
bool IsFolder(const std::string& host)
{
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

TEST(ScopedTestRoot, PointsRootAtFreshFolderAndRestoresPreviousRoot)
{
    // A value set beforehand lets the test tell restoring the variable apart from merely removing
    // it.
    setenv("QUILLARET_ROOT", "/tmp/previous-root", 1);
    std::string path;
    {
        platform::ScopedTestRoot root;
        path = root.Path();
        EXPECT_EQ(platform::Root(), path);
        EXPECT_TRUE(IsFolder(path + "/drive_c/Windows"));
        EXPECT_TRUE(IsFolder(
            platform::MapPath("C:\\users\\" + platform::UserName() + "\\AppData\\Local\\Temp")));
        // A folder the test made unreadable is still removed.
        std::string locked = path + "/drive_c/locked";
        ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((locked + "/inner").c_str(), 0700), 0);
        // Without any permission bits an ordinary user cannot list the folder, so the removal has
        // to give access back before it can reach "inner".
        chmod(locked.c_str(), 0);
    }
    EXPECT_FALSE(IsFolder(path));
    EXPECT_STREQ(std::getenv("QUILLARET_ROOT"), "/tmp/previous-root");
    unsetenv("QUILLARET_ROOT");
}

TEST(ScopedTestRoot, ResetsClockSettingsAndLastError)
{
    {
        platform::ScopedTestRoot root;
        platform::test::SetClock(1000);
        ASSERT_TRUE(platform::test::SetAnsiCodePage(1252));
        platform::test::SetVersion(5, 1);
        SetLastError(ERROR_ACCESS_DENIED);
    }
    // The second root must start with no set clock, code page 949, version 6.1 and no last error,
    // whatever the first one was given.
    platform::ScopedTestRoot root;
    EXPECT_FALSE(platform::test::ClockIsSet());
    EXPECT_EQ(platform::AnsiCodePage(), 949u);
    EXPECT_EQ(platform::ReportedVersion().major, 6u);
    EXPECT_EQ(platform::ReportedVersion().minor, 1u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}
