// Folder searches: every entry with the dots first, wildcards, the one-ahead stepping of
// FindNextFile, the root, path and title of an entry, and the errors of a search that finds
// nothing.
#include "platform/mfc/CFileFind.h"

#include "platform/win/TestSupport.h"
#include "tests/support/WinTestHelpers.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using wintest::WriteHostFile;
namespace fs = std::filesystem;

namespace
{
// Fixture with one small folder tree. It has a folder named like a document, x.rtf, an upper-case
// B.RTF, and a file whose .rtf is not the last extension, so that a pattern has to get each of
// these right.
class FileFinds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directories(platform::MapPath("C:\\work\\sub"));
        fs::create_directories(platform::MapPath("C:\\work\\x.rtf"));
        WriteHostFile("C:\\work\\a.rtf", "{\\rtf}");
        WriteHostFile("C:\\work\\B.RTF", "");
        WriteHostFile("C:\\work\\c.txt", "text");
        WriteHostFile("C:\\work\\d.rtf.bak", "old");
        WriteHostFile("C:\\work\\sub\\inner.rtf", "inner");
    }

    platform::ScopedTestRoot root;
};

using Names = std::vector<std::string>;

// FindNextFile steps onto an entry and returns whether another one follows it. The name is
// therefore read after each call, also after the one that returns FALSE, or the last entry would
// be lost. When FindFile fails the loop does not run and the list is empty.
Names Found(const char* pattern)
{
    CFileFind finder;
    Names names;
    BOOL more = finder.FindFile(pattern);
    while (more)
    {
        more = finder.FindNextFile();
        names.push_back(finder.GetFileName().Str());
    }
    return names;
}
} // namespace

TEST_F(FileFinds, WildcardsSelectTheEntries)
{
    // The lists are compared in order: dots first, then names sorted without regard to case, so
    // B.RTF stands between a.rtf and c.txt. "*.*" also takes names without a dot, such as sub.
    // "*.rtf" must match to the end and leaves out d.rtf.bak, which "*.rtf*" takes in.
    struct Case
    {
        const char* pattern;
        Names names;
    } cases[] = {
        {"C:\\work\\*.*", {".", "..", "a.rtf", "B.RTF", "c.txt", "d.rtf.bak", "sub", "x.rtf"}},
        {"C:\\work\\*", {".", "..", "a.rtf", "B.RTF", "c.txt", "d.rtf.bak", "sub", "x.rtf"}},
        {"C:\\work\\*.rtf", {"a.rtf", "B.RTF", "x.rtf"}},
        {"C:\\work\\?.rtf", {"a.rtf", "B.RTF", "x.rtf"}},
        {"C:\\work\\c.*", {"c.txt"}},
        {"C:\\work\\s?b", {"sub"}},
        {"C:\\work\\*.rtf*", {"a.rtf", "B.RTF", "d.rtf.bak", "x.rtf"}},
        {"C:\\work\\sub\\*.rtf", {"inner.rtf"}},
        {"C:\\work\\*.doc", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(c.pattern), c.names) << c.pattern;
}

TEST_F(FileFinds, EachEntryTellsItsKindLengthAndNames)
{
    // The title is the name up to its last dot, for folders too, which makes "." an empty title
    // and ".." a single dot. Folders have length 0.
    struct Expected
    {
        const char* name;
        bool directory;
        bool dots;
        ULONGLONG length;
        const char* title;
    } expected[] = {
        {".", true, true, 0, ""},        {"..", true, true, 0, "."},
        {"a.rtf", false, false, 6, "a"}, {"B.RTF", false, false, 0, "B"},
        {"c.txt", false, false, 4, "c"}, {"d.rtf.bak", false, false, 3, "d.rtf"},
        {"sub", true, false, 0, "sub"},  {"x.rtf", true, false, 0, "x"},
    };
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile("C:\\work\\*.*"));
    EXPECT_STREQ(finder.GetFileName(), ""); // nothing until the first FindNextFile
    size_t i = 0;
    BOOL more = TRUE;
    while (more)
    {
        more = finder.FindNextFile();
        // Stops the test before an unexpected extra entry would read beyond the array.
        ASSERT_LT(i, std::size(expected));
        const Expected& e = expected[i++];
        EXPECT_STREQ(finder.GetFileName(), e.name);
        EXPECT_EQ(finder.IsDirectory(), e.directory ? TRUE : FALSE) << e.name;
        EXPECT_EQ(finder.IsDots(), e.dots ? TRUE : FALSE) << e.name;
        EXPECT_EQ(finder.GetLength(), e.length) << e.name;
        EXPECT_STREQ(finder.GetFileTitle(), e.title) << e.name;
        EXPECT_STREQ(finder.GetRoot(), "C:\\work\\") << e.name;
        EXPECT_STREQ(finder.GetFilePath(), ("C:\\work\\" + std::string(e.name)).c_str());
        FILETIME written{};
        EXPECT_TRUE(finder.GetLastWriteTime(&written));
        // The high half counts steps of about 429 seconds since 1601, so it is nonzero for any
        // present-day time.
        EXPECT_NE(written.dwHighDateTime, 0u) << e.name;
    }
    // Catches a search that ended too early, which the check inside the loop cannot see.
    EXPECT_EQ(i, std::size(expected));
    // The last entry stays readable until the search is closed.
    EXPECT_STREQ(finder.GetFileName(), "x.rtf");
    EXPECT_FALSE(finder.FindNextFile());
    finder.Close();
    EXPECT_STREQ(finder.GetFileName(), "");
    EXPECT_FALSE(finder.IsDirectory());
}

TEST_F(FileFinds, ASingleMatchIsFoundWithFindNextFileReturningFalse)
{
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile("C:\\work\\c.txt"));
    // FALSE does not mean failure here: the only entry is now current and can be read.
    EXPECT_FALSE(finder.FindNextFile()); // no more after this one
    EXPECT_STREQ(finder.GetFileName(), "c.txt");
    EXPECT_STREQ(finder.GetFilePath(), "C:\\work\\c.txt");
    EXPECT_EQ(finder.GetLength(), 4u);
}

TEST_F(FileFinds, TheDefaultPatternSearchesTheCurrentFolder)
{
    // Saved because the current folder is shared by the whole process and must be restored for
    // later tests.
    const fs::path saved = fs::current_path();
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\work\\sub"));
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile());
    Names names;
    BOOL more = TRUE;
    while (more)
    {
        more = finder.FindNextFile();
        names.push_back(finder.GetFileName().Str());
        if (!finder.IsDots())
        {
            EXPECT_STREQ(finder.GetRoot(), ""); // as given: no folder
            // The path is completed with the current folder even though the root stays empty.
            EXPECT_STREQ(finder.GetFilePath(), "C:\\work\\sub\\inner.rtf");
        }
    }
    EXPECT_EQ(names, (Names{".", "..", "inner.rtf"}));
    fs::current_path(saved);
}

TEST_F(FileFinds, APosixPatternGivesPosixPaths)
{
    std::string folder = platform::MapPath("C:\\work\\sub");
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile((folder + "/*.rtf").c_str()));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_STREQ(finder.GetRoot(), (folder + "/").c_str());
    EXPECT_STREQ(finder.GetFilePath(), (folder + "/inner.rtf").c_str());
}

TEST_F(FileFinds, ASearchThatFindsNothingSaysWhy)
{
    // An existing folder without a match gives a different error from a missing folder. A pattern
    // that ends in a backslash names no entry and counts as not found.
    struct Case
    {
        const char* pattern;
        DWORD error;
    } cases[] = {
        {"C:\\work\\*.doc", ERROR_FILE_NOT_FOUND},
        {"C:\\nowhere\\*.*", ERROR_PATH_NOT_FOUND},
        {"C:\\work\\", ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases)
    {
        CFileFind finder;
        // Reset so that an error left by the previous case cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(finder.FindFile(c.pattern)) << c.pattern;
        EXPECT_EQ(GetLastError(), c.error) << c.pattern;
        EXPECT_FALSE(finder.FindNextFile()) << c.pattern;
        EXPECT_STREQ(finder.GetFileName(), "") << c.pattern;
    }
    // A new search replaces a finished one.
    CFileFind finder;
    ASSERT_TRUE(finder.FindFile("C:\\work\\c.txt"));
    finder.FindNextFile();
    // No Close is needed in between: FindFile drops the earlier search itself.
    ASSERT_TRUE(finder.FindFile("C:\\work\\a.rtf"));
    finder.FindNextFile();
    EXPECT_STREQ(finder.GetFileName(), "a.rtf");
}
