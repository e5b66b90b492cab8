// The causes of file exceptions: open failures of every kind the module meets (missing file
// or folder, a folder, permission, a share conflict, too many open files, a path leaving the
// root), failed reads and writes (disk full), the error-code mapping and the messages.
#include "platform/mfc/CFile.h"
#include "platform/mfc/CStdioFile.h"

#include "platform/win/TestSupport.h"
#include "tests/support/WinTestHelpers.h"
#include "FileTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using filetest::Thrown;
using wintest::WriteHostFile;
namespace fs = std::filesystem;

namespace
{
// Each test starts with the same set of obstacles: files to hold or protect, a folder, a folder
// that takes no new entries, and a link that leaves the root.
class FileExceptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteHostFile("C:\\here.txt", "here");
        WriteHostFile("C:\\locked.txt", "locked");
        WriteHostFile("C:\\readonly.txt", "read only");
        // Mode 0444 leaves the file readable but takes away write permission for everyone.
        chmod(platform::MapPath("C:\\readonly.txt").c_str(), 0444);
        fs::create_directories(platform::MapPath("C:\\folder"));
        fs::create_directories(platform::MapPath("C:\\shut"));
        // Mode 0555 still lets the folder be listed and entered, but nothing can be created or
        // removed in it.
        chmod(platform::MapPath("C:\\shut").c_str(), 0555);
        // C:\out looks like a folder under the root but resolves to the outside folder, so a check
        // of the path's text alone would let it through.
        fs::create_directory_symlink(outside.Path(), platform::MapPath("C:\\out"));
    }

    platform::ScopedTestRoot root;
    platform::ScopedOutsideFolder outside;
};

} // namespace

TEST_F(FileExceptions, OpenFailuresGiveTheirCauseToTheOutParameterAndTheConstructor)
{
    // The holder stays open through the whole loop, so that the row for C:\locked.txt meets an
    // exclusive opener.
    CFile holder;
    ASSERT_TRUE(holder.Open("C:\\locked.txt", CFile::modeRead | CFile::shareExclusive));
    // A missing last name gives fileNotFound, while a missing folder before it, or a file standing
    // in its place, gives badPath. That holds with modeCreate too, since creating a file does not
    // create its folders. The last row asks for two access modes at once and is refused although
    // the file exists.
    struct Case
    {
        const char* path;
        UINT flags;
        int cause;
        LONG osError;
        const char* what;
    } cases[] = {
        {"C:\\missing.txt", CFile::modeRead, CFileException::fileNotFound, ERROR_FILE_NOT_FOUND,
         "missing file"},
        {"C:\\nofolder\\a.txt", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND,
         "missing folder"},
        {"C:\\nofolder\\a.txt", CFile::modeCreate | CFile::modeWrite, CFileException::badPath,
         ERROR_PATH_NOT_FOUND, "creating in a missing folder"},
        {"C:\\here.txt\\a.txt", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND,
         "a file used as a folder"},
        {"C:\\folder", CFile::modeRead, CFileException::accessDenied, ERROR_ACCESS_DENIED,
         "a folder opened as a file"},
        {"C:\\folder", CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied,
         ERROR_ACCESS_DENIED, "a folder opened for writing"},
        {"C:\\readonly.txt", CFile::modeWrite, CFileException::accessDenied, ERROR_ACCESS_DENIED,
         "a read-only file opened for writing"},
        {"C:\\readonly.txt", CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied,
         ERROR_ACCESS_DENIED, "a read-only file truncated"},
        {"C:\\shut\\new.txt", CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied,
         ERROR_ACCESS_DENIED, "creating in a read-only folder"},
        {"/proc/self/status", CFile::modeWrite, CFileException::accessDenied, ERROR_ACCESS_DENIED,
         "a read-only system file opened for writing"},
        {"C:\\out\\a.txt", CFile::modeCreate | CFile::modeWrite, CFileException::accessDenied,
         ERROR_ACCESS_DENIED, "a path leading out of the root"},
        {"C:\\locked.txt", CFile::modeRead | CFile::shareDenyNone, CFileException::sharingViolation,
         ERROR_SHARING_VIOLATION, "a file another opener holds exclusively"},
        {"", CFile::modeRead, CFileException::badPath, ERROR_PATH_NOT_FOUND, "an empty name"},
        {"C:\\here.txt", CFile::modeWrite | CFile::modeReadWrite, CFileException::genericException,
         ERROR_INVALID_PARAMETER, "contradicting access"},
    };
    for (const Case& c : cases)
    {
        CFile file;
        // Filled with values that no row expects, so a field that Open fails to overwrite shows up
        // as a mismatch.
        CFileException error(CFileException::diskFull, 99, "stale");
        EXPECT_FALSE(file.Open(c.path, c.flags, &error)) << c.what;
        EXPECT_EQ(error.m_cause, c.cause) << c.what;
        EXPECT_EQ(error.m_lOsError, c.osError) << c.what;
        // The name is reported as the caller wrote it, not as a full or host path.
        EXPECT_STREQ(error.m_strFileName, c.path) << c.what;
        EXPECT_EQ(file.m_hFile, CFile::hFileNull) << c.what;

        // The constructor has no return value to report failure with, so it must throw the same
        // cause and system error that Open hands to its out parameter.
        auto thrown = Thrown([&] { CFile opened(c.path, c.flags); });
        ASSERT_TRUE(thrown) << c.what;
        EXPECT_EQ(thrown->m_cause, c.cause) << c.what;
        EXPECT_EQ(thrown->m_lOsError, c.osError) << c.what;

        // CStdioFile has to agree with CFile on the cause, both through Open and through its
        // constructor.
        CStdioFile stdio;
        CFileException stdioError;
        EXPECT_FALSE(stdio.Open(c.path, c.flags | CFile::typeText, &stdioError)) << c.what;
        EXPECT_EQ(stdioError.m_cause, c.cause) << c.what;
        auto stdioThrown = Thrown([&] { CStdioFile opened(c.path, c.flags); });
        ASSERT_TRUE(stdioThrown) << c.what;
        EXPECT_EQ(stdioThrown->m_cause, c.cause) << c.what;
    }
    // A refused create must leave nothing behind, neither beyond the link nor in the read-only
    // folder.
    EXPECT_FALSE(fs::exists(outside.Path() + "/a.txt"));
    EXPECT_FALSE(fs::exists(platform::MapPath("C:\\shut\\new.txt")));
}

// Share modes are kept between the openers of this process (the platform keeps no share state
// between processes).
TEST_F(FileExceptions, ShareModesDecideWhichSecondOpenIsRefused)
{
    // The check runs both ways: the holder's share mode must allow the second opener's access, and
    // the second's share mode must allow the access the holder already has. In the seventh row the
    // holder denies nothing, yet the second is refused because it denies writing to a file that is
    // open for writing. shareCompat keeps others out as shareExclusive does.
    struct Case
    {
        UINT held;
        UINT second;
        bool opens;
    } cases[] = {
        {CFile::modeRead | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareCompat, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyNone, true},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeWrite | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareDenyRead, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeRead | CFile::shareDenyNone, CFile::modeReadWrite | CFile::shareDenyNone, true},
        {CFile::modeWrite | CFile::shareDenyNone, CFile::modeRead | CFile::shareDenyWrite, false},
        {CFile::modeRead | CFile::shareDenyNone, CFile::modeRead | CFile::shareExclusive, false},
    };
    for (const Case& c : cases)
    {
        // Both objects end with the iteration, and their destructors free the file for the next
        // row.
        CFile held;
        ASSERT_TRUE(held.Open("C:\\here.txt", c.held));
        CFile second;
        CFileException error;
        EXPECT_EQ(second.Open("C:\\here.txt", c.second, &error), c.opens ? TRUE : FALSE)
            << std::hex << c.held << " then " << c.second;
        if (!c.opens)
        {
            EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
        }
    }
    // Closing the holder frees the file.
    CFile again;
    EXPECT_TRUE(again.Open("C:\\locked.txt", CFile::modeReadWrite | CFile::shareExclusive));
}

TEST_F(FileExceptions, TooManyOpenFilesIsItsOwnCause)
{
    // One open and close first: the sanitizers check a destructor's virtual call the first time
    // with a pipe, which cannot be had once the descriptors run out.
    {
        CFile warm("C:\\here.txt", CFile::modeRead | CFile::shareDenyNone);
    }
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit low = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights. Descriptors that are already open count towards the
    // 64.
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // The vector keeps each opened file alive; otherwise it would close at the end of its
    // iteration and the descriptors would never run out.
    std::vector<std::unique_ptr<CFile>> open;
    CFileException error;
    // 256 is well above the limit of 64, so the loop should end at the break. The bound only stops
    // it if the limit has no effect, in which case error keeps its initial cause and the checks
    // below fail.
    for (int i = 0; i < 256; ++i)
    {
        auto file = std::make_unique<CFile>();
        if (!file->Open("C:\\here.txt", CFile::modeRead | CFile::shareDenyNone, &error))
            break;
        open.push_back(std::move(file));
    }
    // Files are closed and the limit is restored before anything is checked, so that a failing
    // check can still open what it needs and later tests run with the usual limit.
    open.clear();
    setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(error.m_cause, CFileException::tooManyOpenFiles);
    EXPECT_EQ(error.m_lOsError, ERROR_TOO_MANY_OPEN_FILES);
    EXPECT_STREQ(error.m_strFileName, "C:\\here.txt");
    // With the files closed, opening works again.
    CFile file;
    EXPECT_TRUE(file.Open("C:\\here.txt", CFile::modeRead | CFile::shareDenyNone));
}

TEST_F(FileExceptions, WritingToAFullDiskThrowsDiskFull)
{
    // /dev/full is a Linux device that accepts an open but fails every write as if the disk had no
    // space left.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "this system has no /dev/full to fill";
    CFile file("/dev/full", CFile::modeWrite | CFile::shareDenyNone);
    // CFile keeps no buffer of its own here, so even four bytes fail in the Write call itself.
    auto thrown = Thrown([&] { file.Write("data", 4); });
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->m_cause, CFileException::diskFull);
    EXPECT_EQ(thrown->m_lOsError, ERROR_DISK_FULL);
    EXPECT_STREQ(thrown->m_strFileName, "/dev/full");

    // A stream keeps small writes in its buffer: they fail when they reach the disk.
    CStdioFile stream("/dev/full", CFile::modeWrite | CFile::shareDenyNone | CFile::typeText);
    EXPECT_NO_THROW(stream.WriteString("line\n"));
    auto flushed = Thrown([&] { stream.Flush(); });
    ASSERT_TRUE(flushed);
    EXPECT_EQ(flushed->m_cause, CFileException::diskFull);
    // The stream still accepts a line after the failed flush. That line is pending when Close is
    // called, so Close has to write it, and the failure surfaces there.
    stream.WriteString("more\n");
    auto closed = Thrown([&] { stream.Close(); });
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->m_cause, CFileException::diskFull);
    // A Close that throws must still let go of the handle, or the caller would have no way to know
    // whether it is still open.
    EXPECT_EQ(stream.m_hFile, CFile::hFileNull); // closed all the same

    CStdioFile big("/dev/full", CFile::modeWrite | CFile::shareDenyNone | CFile::typeBinary);
    // 100000 characters are more than the stream buffers, so WriteString itself reaches the device
    // and throws, unlike the short lines above.
    std::string line(100000, 'x');
    auto written = Thrown([&] { big.WriteString(line.c_str()); });
    ASSERT_TRUE(written);
    EXPECT_EQ(written->m_cause, CFileException::diskFull);
    // Abort instead of Close, because part of the line may still be buffered and Close throws when
    // it cannot write what is pending.
    big.Abort();
}

// /proc/self/mem fails to read at address 0: a read error, not the end of the data.
TEST_F(FileExceptions, AFailedReadThrowsInsteadOfEndingTheData)
{
    CFile file;
    if (!file.Open("/proc/self/mem", CFile::modeRead | CFile::shareDenyNone))
        GTEST_SKIP() << "/proc/self/mem cannot be opened here";
    char buffer[16];
    // If Read returned 0 here, the caller would take it for the end of the file and go on with
    // truncated data.
    auto thrown = Thrown([&] { file.Read(buffer, sizeof buffer); });
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->m_lOsError, ERROR_GEN_FAILURE);
    EXPECT_EQ(thrown->m_cause, CFileException::genericException);
    file.Close();

    // Both forms of ReadString normally signal the end of the data through their return value, so
    // a failure has to be an exception to be told apart. The second call runs on a stream that has
    // already failed once and must fail again.
    CStdioFile stream("/proc/self/mem", CFile::modeRead | CFile::shareDenyNone);
    CString line;
    auto lineThrown = Thrown([&] { stream.ReadString(line); });
    ASSERT_TRUE(lineThrown);
    EXPECT_EQ(lineThrown->m_lOsError, ERROR_GEN_FAILURE);
    auto bufferThrown = Thrown([&] { stream.ReadString(buffer, sizeof buffer); });
    EXPECT_TRUE(bufferThrown);
}

TEST_F(FileExceptions, RemoveAndRenameThrowWithTheNameGiven)
{
    // Remove and Rename are static, so there is no open object to take a name from: the exception
    // carries the argument.
    auto missing = Thrown([] { CFile::Remove("C:\\missing.txt"); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->m_cause, CFileException::fileNotFound);
    EXPECT_STREQ(missing->m_strFileName, "C:\\missing.txt");

    // POSIX decides a removal by the folder's permissions, and this folder is writable. The
    // refusal therefore has to come from the file's own read-only mode, as on Windows.
    auto readOnly = Thrown([] { CFile::Remove("C:\\readonly.txt"); });
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(readOnly->m_cause, CFileException::accessDenied);
    {
        // Even an opener that denies nothing blocks removal, since shareDenyNone covers reading
        // and writing but not deleting.
        CFile held("C:\\locked.txt", CFile::modeRead | CFile::shareDenyNone);
        auto inUse = Thrown([] { CFile::Remove("C:\\locked.txt"); });
        ASSERT_TRUE(inUse);
        EXPECT_EQ(inUse->m_cause, CFileException::sharingViolation);
    }
    // A rename never replaces an existing target, whereas the POSIX call would overwrite it
    // silently. The cause is the broad accessDenied, the system error tells the real reason, and
    // the name is that of the source, not of the target in the way.
    auto exists = Thrown([] { CFile::Rename("C:\\here.txt", "C:\\locked.txt"); });
    ASSERT_TRUE(exists);
    EXPECT_EQ(exists->m_cause, CFileException::accessDenied);
    EXPECT_EQ(exists->m_lOsError, ERROR_ALREADY_EXISTS);
    EXPECT_STREQ(exists->m_strFileName, "C:\\here.txt");
    auto noFolder = Thrown([] { CFile::Rename("C:\\here.txt", "C:\\nofolder\\x.txt"); });
    ASSERT_TRUE(noFolder);
    EXPECT_EQ(noFolder->m_cause, CFileException::badPath);

    // This works only if the two refused renames above left C:\here.txt in its place.
    CFile::Rename("C:\\here.txt", "C:\\there.txt");
    CFile::Remove("C:\\there.txt");
    EXPECT_FALSE(wintest::HostExists("C:\\here.txt"));
    EXPECT_FALSE(wintest::HostExists("C:\\there.txt"));
}

TEST(FileExceptionCauses, SystemErrorsMapOntoTheLibrarysCauses)
{
    // Several system errors share one cause, so the mapping cannot be reversed: ERROR_DISK_FULL
    // and ERROR_HANDLE_DISK_FULL both become diskFull. Code that needs the exact reason must read
    // m_lOsError. An unlisted number such as 123456 falls back to genericException.
    struct Case
    {
        LONG error;
        int cause;
    } cases[] = {
        {ERROR_SUCCESS, CFileException::none},
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_INVALID_HANDLE, CFileException::invalidFile},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
        {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
        {ERROR_CANNOT_MAKE, CFileException::directoryFull},
        {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
        {ERROR_SEEK, CFileException::badSeek},
        {ERROR_CRC, CFileException::hardIO},
        {ERROR_WRITE_PROTECT, CFileException::accessDenied},
        {ERROR_ALREADY_EXISTS, CFileException::accessDenied},
        {ERROR_INVALID_NAME, CFileException::badPath},
        {ERROR_GEN_FAILURE, CFileException::genericException},
        {123456, CFileException::genericException},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CFileException::OsErrorToException(c.error), c.cause) << c.error;

    // The same causes reached from errno values. ETXTBSY, which the system gives for writing to a
    // program that is running, counts as a sharing violation.
    struct ErrnoCase
    {
        int error;
        int cause;
    } errnos[] = {
        {ENOENT, CFileException::fileNotFound},      {EMFILE, CFileException::tooManyOpenFiles},
        {EACCES, CFileException::accessDenied},      {ENOSPC, CFileException::diskFull},
        {ETXTBSY, CFileException::sharingViolation},
    };
    for (const ErrnoCase& c : errnos)
        EXPECT_EQ(CFileException::ErrnoToException(c.error), c.cause) << c.error;
}

TEST(FileExceptionCauses, ThrowOsErrorThrowsForAnErrorOnly)
{
    // Zero means success and returns normally, so a caller may pass on an error code without
    // testing it first.
    EXPECT_NO_THROW(CFileException::ThrowOsError(0, "C:\\a.txt"));
    try
    {
        CFileException::ThrowOsError(ERROR_SHARING_VIOLATION, "C:\\a.txt");
        ADD_FAILURE() << "nothing thrown";
    }
    catch (CException* e)
    {
        // MFC exceptions are thrown as pointers, so the handler catches the base pointer and the
        // cast shows which class was really thrown.
        auto* file = dynamic_cast<CFileException*>(e);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->m_cause, CFileException::sharingViolation);
        EXPECT_EQ(file->m_lOsError, ERROR_SHARING_VIOLATION);
        EXPECT_STREQ(file->m_strFileName, "C:\\a.txt");
        // Whoever catches the exception owns it and must release it with Delete, which knows how
        // the object was allocated.
        e->Delete();
    }
}

TEST(FileExceptionCauses, MessagesNameTheFile)
{
    // The text follows from the cause and the name. A null name becomes "an unnamed file", the
    // cause none leaves the name out, and an unknown cause such as 99 gets the general sentence.
    struct Case
    {
        int cause;
        const char* name;
        const char* text;
    } cases[] = {
        {CFileException::fileNotFound, "C:\\a.rtf", "C:\\a.rtf was not found."},
        {CFileException::badPath, "C:\\x\\a.rtf", "C:\\x\\a.rtf contains an invalid path."},
        {CFileException::accessDenied, "C:\\a.rtf", "Access to C:\\a.rtf was denied."},
        {CFileException::sharingViolation, "C:\\a.rtf",
         "A sharing violation occurred while accessing C:\\a.rtf."},
        {CFileException::diskFull, "C:\\a.rtf", "Disk full while accessing C:\\a.rtf."},
        {CFileException::tooManyOpenFiles, "C:\\a.rtf",
         "C:\\a.rtf could not be opened because there are too many open files."},
        {CFileException::fileNotFound, nullptr, "an unnamed file was not found."},
        {CFileException::none, "C:\\a.rtf", "No error occurred."},
        {99, "C:\\a.rtf", "An unexpected error occurred while accessing C:\\a.rtf."},
    };
    for (const Case& c : cases)
    {
        CFileException e(c.cause, -1, c.name);
        char text[256];
        // Starts at 7 so that the expected 0 proves GetErrorMessage wrote it.
        UINT help = 7;
        EXPECT_TRUE(e.GetErrorMessage(text, sizeof text, &help));
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(help, 0u);
    }
    CFileException e(CFileException::fileNotFound, 2, "C:\\a.rtf");
    // Six bytes hold five characters and the terminator, so the message is cut to "C:\a." and the
    // call still reports success.
    char small[6];
    EXPECT_TRUE(e.GetErrorMessage(small, sizeof small));
    EXPECT_STREQ(small, "C:\\a.");
}
