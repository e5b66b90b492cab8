// The binary file: the open flags' dispositions, reading, writing, seeking (also past the end),
// the length, the names it hands out, and who closes the handle.
#include "platform/mfc/CFile.h"

#include "platform/win/TestSupport.h"
#include "platform/win/processenv.h"
#include "tests/support/WinTestHelpers.h"
#include "FileTestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using filetest::ReadRest;
using filetest::Thrown;
using wintest::ReadHostFile;
using wintest::WriteHostFile;

namespace
{
// Every test runs on its own Files object, so root is set up before the test body and torn down
// after it. Names such as C:\f.txt are turned into host paths with platform::MapPath.
class Files : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
};
} // namespace

TEST_F(Files, CreateAndNoTruncateDecideWhatHappensToAnExistingFile)
{
    // modeWrite alone needs an existing file and keeps its bytes; modeCreate makes a missing file
    // and empties an existing one, unless modeNoTruncate is added. Three bytes written at offset 0
    // over "oldold" therefore leave "newold", but leave "new" when the file was emptied first.
    struct Case
    {
        UINT flags;
        bool exists;
        bool opens;
        const char* content; // after writing "new" at the start
    } cases[] = {
        {CFile::modeWrite, true, true, "newold"},
        {CFile::modeWrite, false, false, nullptr},
        {CFile::modeCreate | CFile::modeWrite, true, true, "new"},
        {CFile::modeCreate | CFile::modeWrite, false, true, "new"},
        {CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, true, true, "newold"},
        {CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite, false, true, "new"},
    };
    for (const Case& c : cases)
    {
        // Clears what the previous case left, or the rows with exists false would find a file.
        // Removing a missing file is not an error here.
        std::filesystem::remove(platform::MapPath("C:\\f.txt"));
        if (c.exists)
            WriteHostFile("C:\\f.txt", "oldold");
        CFile file;
        ASSERT_EQ(file.Open("C:\\f.txt", c.flags), c.opens ? TRUE : FALSE) << std::hex << c.flags;
        // The refused row has a null content, which must not reach the string comparison below.
        if (!c.opens)
            continue;
        file.Write("new", 3);
        file.Close();
        EXPECT_EQ(ReadHostFile("C:\\f.txt"), c.content) << std::hex << c.flags;
    }
}

TEST_F(Files, ReadWriteSeekAndLength)
{
    CFile file("C:\\b.bin", CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary);
    file.Write("hello\nworld", 11);
    EXPECT_EQ(file.GetLength(), 11u);
    EXPECT_EQ(file.GetPosition(), 11u);
    file.SeekToBegin();
    char five[5];
    EXPECT_EQ(file.Read(five, 5), 5u);
    EXPECT_EQ(std::string(five, 5), "hello");
    // 11 - 5 = 6, the offset just after "hello\n".
    EXPECT_EQ(file.Seek(-5, CFile::end), 6u);
    EXPECT_EQ(ReadRest(file), "world");
    EXPECT_EQ(file.Read(five, 5), 0u);            // at the end
    EXPECT_EQ(file.Seek(2, CFile::current), 13u); // past the end is allowed
    EXPECT_EQ(file.GetLength(), 11u);
    // The byte lands at offset 13, so the length becomes 14 and the skipped offsets 11 and 12 read
    // back as zeros.
    file.Write("!", 1);
    EXPECT_EQ(file.GetLength(), 14u);
    EXPECT_EQ(file.SeekToEnd(), 14u);
    file.Flush();
    EXPECT_EQ(ReadHostFile("C:\\b.bin"), std::string("hello\nworld\0\0!", 14)); // no CR added

    // The position was 14, beyond the new end, so it is pulled back to 5. Growing to 8 afterwards
    // adds three zero bytes rather than bringing back the bytes that were cut.
    file.SetLength(5);
    EXPECT_EQ(file.GetLength(), 5u);
    EXPECT_EQ(file.GetPosition(), 5u);
    file.SetLength(8);
    file.SeekToBegin();
    EXPECT_EQ(ReadRest(file), std::string("hello\0\0\0", 8));

    auto thrown = Thrown([&] { file.Seek(-1, CFile::begin); });
    ASSERT_TRUE(thrown) << "a seek before the start went through";
    EXPECT_EQ(thrown->m_cause, CFileException::badSeek);
    EXPECT_EQ(thrown->m_lOsError, ERROR_NEGATIVE_SEEK);
    EXPECT_STREQ(thrown->m_strFileName, "C:\\b.bin");
    // ReadRest left the position at 8, and the refused seek must keep it there.
    EXPECT_EQ(file.GetPosition(), 8u); // unmoved
}

TEST_F(Files, ReadingAndWritingAgainstTheOpenModeAreRefused)
{
    WriteHostFile("C:\\r.txt", "data");
    // Reader and writer are open on one file at the same time, so both must deny nothing;
    // otherwise the second constructor would throw a sharing violation.
    CFile reader("C:\\r.txt", CFile::modeRead | CFile::shareDenyNone);
    CFile writer("C:\\r.txt", CFile::modeWrite | CFile::shareDenyNone);
    CFile closed;
    char c;
    struct Case
    {
        // A reference, so that each row works on one of the three objects above and not on a copy.
        CFile& file;
        std::function<void(CFile&)> call;
        int cause;
        const char* what;
    } cases[] = {
        {reader, [](CFile& f) { f.Write("x", 1); }, CFileException::accessDenied, "write"},
        {writer, [&](CFile& f) { f.Read(&c, 1); }, CFileException::accessDenied, "read"},
        {closed, [&](CFile& f) { f.Read(&c, 1); }, CFileException::invalidFile, "closed read"},
        {closed, [](CFile& f) { f.GetLength(); }, CFileException::invalidFile, "closed length"},
    };
    for (const Case& k : cases)
    {
        auto thrown = Thrown([&] { k.call(k.file); });
        ASSERT_TRUE(thrown) << k.what;
        EXPECT_EQ(thrown->m_cause, k.cause) << k.what;
    }
    // The refused write must not have reached the file.
    EXPECT_EQ(ReadHostFile("C:\\r.txt"), "data");
    // On an object that was never opened, these three do nothing, while Read and GetLength throw
    // invalidFile.
    EXPECT_NO_THROW(closed.Flush());
    EXPECT_NO_THROW(closed.Close());
    EXPECT_NO_THROW(closed.Abort());
}

TEST_F(Files, NamesAreTheFullPathItsNameAndItsTitle)
{
    std::filesystem::create_directories(platform::MapPath("C:\\docs"));
    WriteHostFile("C:\\docs\\report.v2.rtf", "{\\rtf1}");
    WriteHostFile("C:\\docs\\plain", "");
    // The path is made absolute against the current folder, slashes become backslashes and "."
    // steps vanish, but the drive letter keeps the case it was given. The title loses the last
    // extension only: "report.v2.rtf" gives "report.v2".
    struct Case
    {
        const char* open;
        const char* path;
        const char* name;
        const char* title;
    } cases[] = {
        {"C:\\docs\\report.v2.rtf", "C:\\docs\\report.v2.rtf", "report.v2.rtf", "report.v2"},
        {"c:/docs/./report.v2.rtf", "c:\\docs\\report.v2.rtf", "report.v2.rtf", "report.v2"},
        {"report.v2.rtf", "C:\\docs\\report.v2.rtf", "report.v2.rtf", "report.v2"},
        {"plain", "C:\\docs\\plain", "plain", "plain"},
    };
    // The current folder belongs to the whole process, so it is put back at the end; later tests
    // would otherwise start inside this test's root.
    const std::filesystem::path saved = std::filesystem::current_path();
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\docs"));
    for (const Case& c : cases)
    {
        CFile file(c.open, CFile::modeRead | CFile::shareDenyNone);
        EXPECT_STREQ(file.GetFilePath(), c.path) << c.open;
        EXPECT_STREQ(file.GetFileName(), c.name) << c.open;
        EXPECT_STREQ(file.GetFileTitle(), c.title) << c.open;
        file.Close();
        EXPECT_STREQ(file.GetFilePath(), "");
    }
    std::filesystem::current_path(saved);
}

TEST_F(Files, TheObjectClosesOnlyTheHandlesItOpened)
{
    {
        CFile opened("C:\\h.txt", CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        EXPECT_NE(opened.m_hFile, CFile::hFileNull);
        EXPECT_EQ(static_cast<HANDLE>(opened), opened.m_hFile);
    }
    // The destructor closed it: an exclusive open works again.
    CFile again;
    ASSERT_TRUE(again.Open("C:\\h.txt", CFile::modeWrite | CFile::shareExclusive));
    again.Close();
    EXPECT_EQ(again.m_hFile, CFile::hFileNull);

    // Share mode 0 is exclusive, so this open succeeds only because again has been closed.
    HANDLE h = CreateFileA("C:\\h.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    {
        // An object built on an existing handle does not own it: its destructor leaves h open.
        // Both write through the same file position, so the 9 bytes written later follow these 10.
        CFile attached(h);
        attached.Write("via CFile ", 10);
    }
    DWORD put = 0;
    EXPECT_TRUE(WriteFile(h, "and after", 9, &put, nullptr)); // still open
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(ReadHostFile("C:\\h.txt"), "via CFile and after");
}
