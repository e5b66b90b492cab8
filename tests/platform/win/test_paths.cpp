// Path mapping: drive letters onto the root, POSIX paths unchanged.
#include "platform/win/paths.h"

#include <cstdlib>
#include <gtest/gtest.h>

// Runs tables of paths through MapPath and UnmapPath under a fixed QUILLARET_ROOT and compares the
// exact strings. Going to the host, the drive letter is lowered, backslashes become slashes and
// the rest keeps its case; going back, the letter is raised again. Each test sets the variable
// first and unsets it last, since the environment is shared by the whole process.
TEST(PathMapping, MapsDrivesOntoRootAndKeepsPosixPaths)
{
    setenv("QUILLARET_ROOT", "/tmp/qroot", 1);
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\tovan\\Quillaret.ini", "/tmp/qroot/drive_c/tovan/Quillaret.ini"},
        {"c:\\Temp\\Quillaret", "/tmp/qroot/drive_c/Temp/Quillaret"},
        {"D:/mixed\\slashes", "/tmp/qroot/drive_d/mixed/slashes"},
        {"E:", "/tmp/qroot/drive_e/"},
        {"/var/tmp/a.rtf", "/var/tmp/a.rtf"},
        {"rel\\dir\\f.txt", "rel/dir/f.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::MapPath(c.in), c.out) << c.in;
    unsetenv("QUILLARET_ROOT");
}

TEST(PathMapping, UnmapsRootPathsBackToDrivePaths)
{
    setenv("QUILLARET_ROOT", "/tmp/qroot", 1);
    struct Case
    {
        const char* host;
        const char* windows;
    } cases[] = {
        {"/tmp/qroot/drive_c/tovan/Quillaret.ini", "C:\\tovan\\Quillaret.ini"},
        {"/tmp/qroot/drive_d", "D:\\"},
        {"/tmp/qroot/drive_c/", "C:\\"},
        {"/tmp/qroot/drive_cx/a", "/tmp/qroot/drive_cx/a"}, // not a drive folder
        {"/tmp/qroot/other/a", "/tmp/qroot/other/a"},
        {"/var/tmp/a.rtf", "/var/tmp/a.rtf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::UnmapPath(c.host), c.windows) << c.host;
    // A round trip through C:\a\b must give the host path back unchanged.
    EXPECT_EQ(platform::MapPath(platform::UnmapPath("/tmp/qroot/drive_c/a/b")),
              "/tmp/qroot/drive_c/a/b");
    unsetenv("QUILLARET_ROOT");
}
