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

// "." and ".." are resolved as Windows resolves them: ".." at the top of a drive stays there,
// so no drive path reaches outside its drive folder, whatever the host or an INI file names.
TEST(PathMapping, DotsAndSeparatorsStayInsideTheDrive)
{
    setenv("QUILLARET_ROOT", "/tmp/qroot", 1);
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\..\\..\\x", "/tmp/qroot/drive_c/x"},
        {"C:\\a\\..\\..\\..\\b", "/tmp/qroot/drive_c/b"},
        {"c:/../x", "/tmp/qroot/drive_c/x"},
        {"C:\\a\\.\\b\\..", "/tmp/qroot/drive_c/a"},
        {"C:\\a\\b\\..\\..", "/tmp/qroot/drive_c/"},
        {"C:..\\x", "/tmp/qroot/drive_c/x"},
        {"C:\\a\\\\b//c\\/d", "/tmp/qroot/drive_c/a/b/c/d"},
        {"C:\\a\\b\\", "/tmp/qroot/drive_c/a/b/"},
        {"C:\\...\\..\\x", "/tmp/qroot/drive_c/x"},          // "..." is a name, not a step up
        {"C:\\..\\..\\..\\logs", "/tmp/qroot/drive_c/logs"}, // an INI LogPath
        {"C:\\..\\..\\..\\..\\etc\\passwd", "/tmp/qroot/drive_c/etc/passwd"}, // the host's load
        {"\\\\?\\C:\\..\\..\\x", "/tmp/qroot/drive_c/x"},
        {"\\\\.\\d:\\a\\..\\..\\y", "/tmp/qroot/drive_d/y"},
        {"\\\\server\\share\\..\\..\\..\\x", "/tmp/qroot/unc/x"},
        {"\\\\?\\UNC\\server\\share\\f", "/tmp/qroot/unc/server/share/f"},
        {"\\..\\..\\etc\\passwd", "/tmp/qroot/drive_c/etc/passwd"}, // the current drive's top
        {"/var/tmp/../a.rtf", "/var/tmp/../a.rtf"},                 // POSIX paths unchanged
        {"rel\\.\\dir\\..\\f.txt", "rel/f.txt"},
        {"a\\..\\..\\b", "../b"}, // relative to a current folder outside the root
        {"a\\..", "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::MapPath(c.in), c.out) << c.in;
    unsetenv("QUILLARET_ROOT");
}
