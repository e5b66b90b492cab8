// Files and folders: dispositions and their errors, share modes between openers, deletion and
// moves of open files, read-only files, folders one level at a time, searches with times,
// paths that must stay inside the root.
#include "platform/win/fileapi.h"

#include "platform/win/PlatformSettings.h"
#include "platform/win/TestSupport.h"
#include "platform/win/clock.h"
#include "platform/win/profile.h"
#include "tests/support/WinTestHelpers.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using wintest::HostExists;
using wintest::ReadHostFile;
using wintest::WriteHostFile;

namespace
{
// Exercises the Windows file calls against a temporary root, checking each result from two sides:
// the Windows return value with its last error, and the host file system through the HostExists
// and ReadHostFile helpers. Most tests write a host file, open it with an access, share and
// disposition combination, and then look at what remains on disk. The last error has to be read
// straight after the call under test, since a later call may change it. Handles are closed before
// the content checks and before a file is opened again, because an open handle can block the next
// opener.
HANDLE Open(const char* path, DWORD access, DWORD share, DWORD disposition)
{
    return CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Collects the text from the current file position up to the end. A successful read of 0 bytes
// marks the end and stops the loop; a failed read stops it too, so the caller just sees a shorter
// text and no error.
std::string ReadAll(HANDLE h)
{
    std::string text;
    char buffer[7]; // small, so that reads take several calls
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    return text;
}

// Succeeds only when the call succeeds and the full length was written, so a partial write counts
// as a failure.
bool Write(HANDLE h, const std::string& text)
{
    DWORD put = 0;
    return WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
           put == text.size();
}

// Gives each test its own root, built before the test body and dropped after it, so files from one
// test are not expected in another.
class Files : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
};
} // namespace

TEST_F(Files, DispositionsCreateOpenAndTruncateAsDocumented)
{
    struct Case
    {
        DWORD disposition;
        bool exists;
        bool opens;
        // This is checked for successful opens as well: CREATE_ALWAYS and OPEN_ALWAYS succeed on
        // an existing file and still report ERROR_ALREADY_EXISTS, which is how a caller learns
        // that the file was there before.
        DWORD error;         // GetLastError after the call
        // Null means that the file must not exist afterwards, which differs from "", an existing
        // file of length zero.
        const char* content; // file content afterwards
    } cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("disposition " + std::to_string(c.disposition) +
                     (c.exists ? " existing" : " missing"));
        // Removes what the previous case left behind. The result is ignored because there may be
        // nothing to delete, as in the first case.
        DeleteFileA("C:\\f.txt");
        if (c.exists)
            WriteHostFile("C:\\f.txt", "old");
        HANDLE h = Open("C:\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        // The handle is closed by now, so the host file shows the final state. For example,
        // CREATE_NEW on an existing file must leave "old" untouched, while TRUNCATE_EXISTING must
        // leave it empty.
        if (c.content)
            EXPECT_EQ(ReadHostFile("C:\\f.txt"), c.content);
        else
            EXPECT_FALSE(HostExists("C:\\f.txt"));
    }
}

TEST_F(Files, MissingFolderAndBadArgumentsGiveTheirErrors)
{
    // A missing folder on the way gives ERROR_PATH_NOT_FOUND, whereas a missing last name in an
    // existing folder gives ERROR_FILE_NOT_FOUND. CREATE_ALWAYS does not create the missing folder
    // either.
    EXPECT_EQ(Open("C:\\no\\such\\f.txt", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(Open("C:\\no\\f.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // 9 is none of the five dispositions, so the call must refuse it as a bad parameter.
    EXPECT_EQ(Open("C:\\f.txt", GENERIC_READ, 0, 9), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A folder cannot be opened like a file here, and the error is a denial although the folder
    // exists.
    EXPECT_EQ(Open("C:\\Windows", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    DWORD got = 0;
    char b;
    // A number that was never handed out as a handle must be refused with an error, not followed
    // as a pointer.
    EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(0x4444), &b, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, ReadWriteSeekAndSize)
{
    HANDLE h = Open("C:\\data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(Write(h, "hello, world"));
    EXPECT_EQ(GetFileSize(h, nullptr), 12u);
    // Offset 7 skips "hello, ", so the read returns the 5 bytes of "world" and leaves the position
    // at the end, 12.
    EXPECT_EQ(SetFilePointer(h, 7, nullptr, FILE_BEGIN), 7u);
    EXPECT_EQ(ReadAll(h), "world");
    // Five bytes before the end at 12 is 7 again. Writing the 6 bytes of "there!" from there
    // overwrites "world" and makes the file one byte longer, 13 in all.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 7u);
    ASSERT_TRUE(Write(h, "there!"));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 13);
    // The position is 13 after the write, so moving back by 20 would give -7. The call fails with
    // its own error code instead of stopping at 0.
    EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    // SetEndOfFile cuts at the current position, so the pointer has to be moved to 5 first; only
    // "hello" survives.
    SetFilePointer(h, 5, nullptr, FILE_BEGIN);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_TRUE(FlushFileBuffers(h));
    ASSERT_TRUE(CloseHandle(h));
    EXPECT_EQ(ReadHostFile("C:\\data.bin"), "hello");
    EXPECT_FALSE(CloseHandle(h)); // a closed handle stays invalid
}

TEST_F(Files, FileTypesTellDisksFromDevices)
{
    HANDLE file = CreateFileA("C:\\typed.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
    CloseHandle(file);
    HANDLE device = CreateFileA("/dev/zero", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(device), static_cast<DWORD>(FILE_TYPE_CHAR));
    CloseHandle(device);
    EXPECT_EQ(GetFileType(nullptr), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, AccessFollowsTheOpenMode)
{
    WriteHostFile("C:\\f.txt", "abc");
    // The file exists and can be opened, so a refused write or read here comes from the access
    // asked for at opening, not from the file itself.
    HANDLE reader = Open("C:\\f.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(Write(reader, "x"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(reader);
    HANDLE writer = Open("C:\\f.txt", GENERIC_WRITE, 0, OPEN_EXISTING);
    char b;
    DWORD got;
    EXPECT_FALSE(ReadFile(writer, &b, 1, &got, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(writer);
}

TEST_F(Files, ShareModesAreEnforcedBetweenOpeners)
{
    const DWORD R = GENERIC_READ, W = GENERIC_WRITE;
    const DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;
    struct Case
    {
        // The test goes both ways: what the second opener wants must be in the first one's share
        // flags, and what the first already holds must be in the second one's. With {W, SR | SW,
        // R, SR} the first allows reading, but the second does not tolerate the first's writing,
        // so it is refused.
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } cases[] = {
        {R, 0, R, SR | SW, false},      // held without sharing
        {R, SR, R, SR, true},           // readers sharing reading
        {R, SR, W, SR, false},          // the first does not share writing
        {W, SR | SW, R, SR, false},     // the second does not share the first's writing
        {W, SR | SW, R, SR | SW, true}, // both share everything they use
        {R | W, SR | SW, W, SR | SW, true},
        {0, 0, R | W, 0, true}, // attribute-only openers never conflict
        {R, SR | SW | SD, DELETE, SR, true},
        {R, SR, DELETE, SR, false}, // delete access needs FILE_SHARE_DELETE
    };
    WriteHostFile("C:\\shared.txt", "data");
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        // The same file serves all the cases, so each one must close its handles; a leftover
        // handle would change the outcome of the next case.
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        HANDLE first = Open("C:\\shared.txt", c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open("C:\\shared.txt", c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
        if (second == INVALID_HANDLE_VALUE)
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        else
            CloseHandle(second);
        CloseHandle(first);
        // Once the first is closed, anyone may open the file again.
        HANDLE again = Open("C:\\shared.txt", R | W, 0, OPEN_EXISTING);
        EXPECT_NE(again, INVALID_HANDLE_VALUE);
        CloseHandle(again);
    }
}

TEST_F(Files, RefusedCreateAlwaysDoesNotTruncateTheHeldFile)
{
    WriteHostFile("C:\\held.log", "keep me");
    // Sharing nothing makes the second open a conflict. That refusal has to come before
    // CREATE_ALWAYS empties the file, or a failed open would still destroy the holder's data.
    HANDLE holder = Open("C:\\held.log", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Open("C:\\held.log", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(holder);
    EXPECT_EQ(ReadHostFile("C:\\held.log"), "keep me");
}

TEST_F(Files, OpenFilesAreDeletedOrMovedOnlyWhenTheySharedDelete)
{
    WriteHostFile("C:\\a.txt", "a");
    // Reading and writing are shared but deletion is not, which is enough to block both deleting
    // and renaming, since a move also takes the name away.
    HANDLE noDelete =
        Open("C:\\a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    EXPECT_FALSE(DeleteFileA("C:\\a.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(MoveFileA("C:\\a.txt", "C:\\b.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(noDelete);
    EXPECT_TRUE(HostExists("C:\\a.txt"));

    HANDLE sharing =
        Open("C:\\a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
    EXPECT_TRUE(DeleteFileA("C:\\a.txt"));
    // On Windows a file deleted while open disappears once its last handle is closed, so its
    // absence is checked only after this.
    CloseHandle(sharing);
    EXPECT_FALSE(HostExists("C:\\a.txt"));
    EXPECT_FALSE(DeleteFileA("C:\\a.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(DeleteFileA("C:\\missing\\a.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, ReadOnlyAttributeBlocksWritesAndDeletion)
{
    WriteHostFile("C:\\ro.txt", "fixed");
    // The attribute blocks opening for writing, CREATE_ALWAYS and deletion, but reading goes on
    // working, as the reader below shows.
    ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(GetFileAttributesA("C:\\ro.txt") & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Open("C:\\ro.txt", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Open("C:\\ro.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA("C:\\ro.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE reader = Open("C:\\ro.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_EQ(ReadAll(reader), "fixed");
    CloseHandle(reader);
    // Setting FILE_ATTRIBUTE_NORMAL clears the read-only mark; the deletion that follows depends
    // on it.
    ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(GetFileAttributesA("C:\\ro.txt") & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(DeleteFileA("C:\\ro.txt"));
    EXPECT_EQ(GetFileAttributesA("C:\\ro.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The flag is masked out before comparing, because a folder may carry other attributes as
    // well.
    EXPECT_EQ(GetFileAttributesA("C:\\Windows") & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

TEST_F(Files, MoveAndCopyRespectExistingTargets)
{
    WriteHostFile("C:\\src.txt", "source");
    WriteHostFile("C:\\dst.txt", "target");
    // An existing target is reported differently by the two calls: a plain move gives
    // ERROR_ALREADY_EXISTS, and a copy told not to overwrite gives ERROR_FILE_EXISTS.
    EXPECT_FALSE(MoveFileA("C:\\src.txt", "C:\\dst.txt"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(CopyFileA("C:\\src.txt", "C:\\dst.txt", TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadHostFile("C:\\dst.txt"), "target");

    // An old time is set so that a copy stamped with the current time would be noticed. The
    // 1000000000 seconds must come back from the copy as 1000000000000 milliseconds.
    wintest::SetHostMtime("C:\\src.txt", 1000000000);
    ASSERT_TRUE(CopyFileA("C:\\src.txt", "C:\\dst.txt", FALSE));
    EXPECT_EQ(ReadHostFile("C:\\dst.txt"), "source");
    WIN32_FIND_DATAA data;
    // The search is closed at once because the result was already stored in data, which belongs to
    // the caller.
    FindClose(FindFirstFileA("C:\\dst.txt", &data));
    EXPECT_EQ(platform::FileTimeToUnixMilliseconds(data.ftLastWriteTime), 1000000000000LL);

    // Replacing an existing target needs this flag; the plain MoveFileA above refused the same
    // pair.
    ASSERT_TRUE(MoveFileExA("C:\\src.txt", "C:\\dst.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(HostExists("C:\\src.txt"));
    ASSERT_TRUE(MoveFileA("C:\\dst.txt", "C:\\Windows\\moved.txt"));
    EXPECT_EQ(ReadHostFile("C:\\Windows\\moved.txt"), "source");
    EXPECT_FALSE(CopyFileA("C:\\none.txt", "C:\\x.txt", FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// A move that replaces a file leaves the new content under the name and nothing else in the
// folder; who held the replaced file open, sharing deletion, still reads what it held; a holder
// that shares no deletion, a read-only target and a folder keep the move from happening.
TEST_F(Files, ReplacingMovesLeaveTheNewFileAloneUnderItsName)
{
    CreateDirectoryA("C:\\m", nullptr);
    auto folder = []
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(platform::MapPath("C:\\m")))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::string big(3u << 20, 'n');
    WriteHostFile("C:\\m\\old.txt", "previous");
    WriteHostFile("C:\\m\\new.txt", big);
    HANDLE reader = CreateFileA("C:\\m\\old.txt", GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(MoveFileExA("C:\\m\\new.txt", "C:\\m\\old.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(ReadHostFile("C:\\m\\old.txt") == big);
    EXPECT_EQ(folder(), (std::set<std::string>{"old.txt"}));
    char held[16] = {};
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(reader, held, sizeof held, &got, nullptr));
    EXPECT_EQ(std::string(held, got), "previous");
    CloseHandle(reader);

    struct Refusal
    {
        const char* what;
        std::function<HANDLE()> prepare; // a handle held during the move, or none
        DWORD error;
    } refusals[] = {
        {"held without sharing deletion",
         []
         {
             return CreateFileA("C:\\m\\old.txt", GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
         },
         ERROR_SHARING_VIOLATION},
        {"read-only",
         []
         {
             SetFileAttributesA("C:\\m\\old.txt", FILE_ATTRIBUTE_READONLY);
             return INVALID_HANDLE_VALUE;
         },
         ERROR_ACCESS_DENIED},
    };
    for (const Refusal& r : refusals)
    {
        SCOPED_TRACE(r.what);
        SetFileAttributesA("C:\\m\\old.txt", FILE_ATTRIBUTE_NORMAL);
        WriteHostFile("C:\\m\\old.txt", "previous");
        WriteHostFile("C:\\m\\new.txt", "next");
        HANDLE held = r.prepare();
        EXPECT_FALSE(MoveFileExA("C:\\m\\new.txt", "C:\\m\\old.txt", MOVEFILE_REPLACE_EXISTING));
        EXPECT_EQ(GetLastError(), r.error);
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        EXPECT_EQ(ReadHostFile("C:\\m\\old.txt"), "previous");
        EXPECT_EQ(ReadHostFile("C:\\m\\new.txt"), "next");
        EXPECT_EQ(folder(), (std::set<std::string>{"new.txt", "old.txt"}));
    }
    SetFileAttributesA("C:\\m\\old.txt", FILE_ATTRIBUTE_NORMAL);
    CreateDirectoryA("C:\\m\\sub", nullptr);
    EXPECT_FALSE(MoveFileExA("C:\\m\\new.txt", "C:\\m\\sub", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ReadHostFile("C:\\m\\new.txt"), "next");
}

TEST_F(Files, CreateDirectoryMakesOneLevelOnly)
{
    // The parent C:\Temp does not exist yet, so nothing is created. Creating the parent first
    // makes the same request succeed, and the lower-case drive letter names the same drive.
    EXPECT_FALSE(CreateDirectoryA("C:\\Temp\\Quillaret", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(CreateDirectoryA("C:\\Temp", nullptr));
    EXPECT_TRUE(CreateDirectoryA("c:\\Temp\\Quillaret", nullptr));
    EXPECT_FALSE(CreateDirectoryA("C:\\Temp", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    WriteHostFile("C:\\Temp\\Quillaret\\a.rtf", "x");
    EXPECT_FALSE(RemoveDirectoryA("C:\\Temp\\Quillaret"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
    // Naming a file instead of a folder has an error of its own, and the file stays, as its
    // deletion just below confirms.
    EXPECT_FALSE(RemoveDirectoryA("C:\\Temp\\Quillaret\\a.rtf"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_TRUE(DeleteFileA("C:\\Temp\\Quillaret\\a.rtf"));
    EXPECT_TRUE(RemoveDirectoryA("C:\\Temp\\Quillaret"));
    // The parent still exists, so the second removal reports a missing file and not a missing
    // path.
    EXPECT_FALSE(RemoveDirectoryA("C:\\Temp\\Quillaret"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Files, FolderWithoutWriteRightsRefusesNewEntries)
{
    ASSERT_TRUE(CreateDirectoryA("C:\\locked", nullptr));
    // Mode 0555 leaves reading and entering the folder but takes away writing. Both a new folder
    // and a new file must then be denied, since each adds an entry to it.
    chmod(platform::MapPath("C:\\locked").c_str(), 0555);
    EXPECT_FALSE(CreateDirectoryA("C:\\locked\\log", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Open("C:\\locked\\f.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    chmod(platform::MapPath("C:\\locked").c_str(), 0755);
}

TEST_F(Files, FindFirstFileListsMatchesWithDotsSizesAndTimes)
{
    ASSERT_TRUE(CreateDirectoryA("C:\\log", nullptr));
    ASSERT_TRUE(CreateDirectoryA("C:\\log\\sub", nullptr));
    WriteHostFile("C:\\log\\b.rtf", "12345");
    WriteHostFile("C:\\log\\A.RTF", "1");
    WriteHostFile("C:\\log\\noext", "");
    WriteHostFile("C:\\log\\c.rtfx", "");
    wintest::SetHostMtime("C:\\log\\b.rtf", 1344485107);

    // Gathers the names in the order in which the search returns them. The first match comes from
    // FindFirstFileA itself, hence the do loop, and a search with no match gives an empty list.
    // The last error is read before FindClose so that it still belongs to the FindNextFileA that
    // ended the loop.
    auto list = [](const char* pattern)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA(pattern, &data);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do
            names.push_back(data.cFileName);
        while (FindNextFileA(h, &data));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_TRUE(FindClose(h));
        return names;
    };
    using V = std::vector<std::string>;
    // Order counts in these comparisons. The pattern *.* also matches names without a dot, such as
    // "noext", as Windows does.
    EXPECT_EQ(list("C:\\log\\*.*"), (V{".", "..", "A.RTF", "b.rtf", "c.rtfx", "noext", "sub"}));
    EXPECT_EQ(list("C:\\log\\*"), list("C:\\log\\*.*"));
    // Letter case is ignored, so "A.RTF" matches, but "c.rtfx" must stay out because the extension
    // has to match as a whole.
    EXPECT_EQ(list("C:\\log\\*.rtf"), (V{"A.RTF", "b.rtf"}));
    EXPECT_EQ(list("C:\\log\\?.rtf"), (V{"A.RTF", "b.rtf"}));
    // The question mark stands for one character, and "." is the only name here that is one
    // character long.
    EXPECT_EQ(list("C:\\log\\?"), (V{"."}));
    EXPECT_EQ(list("C:\\log\\*."), (V{".", "..", "noext", "sub"})); // names without extension
    EXPECT_EQ(list("C:\\log\\B.RTF"), (V{"b.rtf"}));
    // The top of a drive has no "." and "..".
    std::set<std::string> top;
    // A set is enough here, as only the presence of certain names matters and the drive holds
    // other entries too.
    for (const std::string& n : list("C:\\*"))
        top.insert(n);
    EXPECT_EQ(top.count("."), 0u);
    EXPECT_EQ(top.count("log"), 1u);

    WIN32_FIND_DATAA data;
    HANDLE h = FindFirstFileA("C:\\log\\b.rtf", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FindClose(h);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(platform::FileTimeToUnixMilliseconds(data.ftLastWriteTime), 1344485107000LL);
    h = FindFirstFileA("C:\\log\\sub", &data);
    FindClose(h);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);

    // No match in an existing folder is ERROR_FILE_NOT_FOUND; a folder that is itself missing is
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFileA("C:\\log\\*.doc", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA("C:\\nofolder\\*.*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(Files, FileTimesAreReadAndSetThroughHandles)
{
    HANDLE h = Open("C:\\t.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Four days of 86400000 milliseconds are taken off, giving 1344139507000, a time far from the
    // moment at which the file was created.
    FILETIME when = platform::UnixMillisecondsToFileTime(1344485107000LL - 4 * 86400000LL);
    // Null stands for a time to leave alone, so only the write time is set.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
    FILETIME write;
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &write));
    EXPECT_EQ(CompareFileTime(&write, &when), 0);
    CloseHandle(h);
    HANDLE reader = Open("C:\\t.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // Changing times needs write access to the handle; one opened just for reading is refused.
    EXPECT_FALSE(SetFileTime(reader, nullptr, nullptr, &when));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(reader);
}

TEST_F(Files, TempAndCurrentFoldersAreWindowsPaths)
{
    char buffer[MAX_PATH];
    std::string expected = "C:\\users\\" + platform::UserName() + "\\AppData\\Local\\Temp\\";
    // Too small a buffer returns the size with the terminator, one more than the length returned
    // when the path fits.
    EXPECT_EQ(GetTempPathA(3, buffer), expected.size() + 1);
    EXPECT_EQ(GetTempPathA(MAX_PATH, buffer), expected.size());
    EXPECT_EQ(std::string(buffer), expected);

    char name[MAX_PATH];
    // The number 0 asks the call to pick a unique one and create the file, which is why the file
    // exists afterwards and has to be deleted.
    UINT unique = GetTempFileNameA(buffer, "qrt", 0, name);
    ASSERT_NE(unique, 0u);
    EXPECT_TRUE(HostExists(name));
    EXPECT_EQ(std::string(name).rfind(expected + "qrt", 0), 0u);
    EXPECT_TRUE(DeleteFileA(name));

    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Windows"));
    EXPECT_GT(GetCurrentDirectoryA(MAX_PATH, buffer), 0u);
    EXPECT_EQ(std::string(buffer), "C:\\Windows");
    char* part = nullptr;
    // Resolved against C:\Windows: ".." goes up to C:\, "users" is added and "." drops out. The
    // file need not exist, and part points at the last name inside buffer.
    EXPECT_GT(GetFullPathNameA("..\\users\\.\\x.txt", MAX_PATH, buffer, &part), 0u);
    EXPECT_EQ(std::string(buffer), "C:\\users\\x.txt");
    ASSERT_NE(part, nullptr);
    EXPECT_STREQ(part, "x.txt");
    // The current folder outlives the fixture, so it is moved off the test drive for the tests
    // that follow.
    SetCurrentDirectoryA("/");
}

// Symbolic links inside the root may lead elsewhere inside it, never out: every call that
// reaches a file through one that leads out is refused with ERROR_ACCESS_DENIED and changes
// nothing outside.
TEST_F(Files, LinksInsideTheRootDoNotLeadOutOfIt)
{
    namespace fs = std::filesystem;
    platform::ScopedOutsideFolder outside;
    const fs::path away = outside.Path();
    std::ofstream(away / "victim.txt") << "victim";
    fs::create_directory(away / "emptydir");
    const fs::path driveC = platform::MapPath("C:\\");
    fs::create_directories(platform::MapPath("D:\\"));
    ASSERT_TRUE(CreateDirectoryA("C:\\real", nullptr));
    WriteHostFile("C:\\real\\inside.txt", "inside");
    WriteHostFile("D:\\d.txt", "on d");
    fs::create_directory_symlink(away, driveC / "out");
    fs::create_directory_symlink("/etc", driveC / "etc");
    fs::create_directory_symlink(fs::relative(away, driveC), driveC / "up");
    fs::create_directory_symlink(driveC / "out", driveC / "chain");
    fs::create_symlink(away / "dangling.txt", driveC / "dangling.txt");
    fs::create_symlink(away / "victim.txt", driveC / "victim.txt");
    fs::create_directory_symlink(driveC / "real", driveC / "in");
    fs::create_directory_symlink("real", driveC / "rel");
    fs::create_directory_symlink("../drive_d", driveC / "other");

    struct Case
    {
        const char* path;
        DWORD access;
        DWORD disposition;
        bool opens;
    } cases[] = {
        {"C:\\out\\victim.txt", GENERIC_READ, OPEN_EXISTING, false},
        {"C:\\out\\victim.txt", GENERIC_WRITE, CREATE_ALWAYS, false},
        {"C:\\out\\new.txt", GENERIC_WRITE, CREATE_NEW, false},
        {"C:\\etc\\passwd", GENERIC_READ, OPEN_EXISTING, false},
        {"C:\\etc\\..\\etc\\passwd", GENERIC_READ, OPEN_EXISTING, false},
        {"C:\\up\\victim.txt", GENERIC_READ, OPEN_EXISTING, false},
        {"C:\\chain\\victim.txt", GENERIC_WRITE, OPEN_ALWAYS, false},
        {"C:\\dangling.txt", GENERIC_WRITE, CREATE_ALWAYS, false},
        {"C:\\victim.txt", GENERIC_WRITE, TRUNCATE_EXISTING, false},
        {"C:\\in\\inside.txt", GENERIC_READ, OPEN_EXISTING, true},
        {"C:\\rel\\inside.txt", GENERIC_READ, OPEN_EXISTING, true},
        {"C:\\other\\d.txt", GENERIC_READ, OPEN_EXISTING, true},
        {"C:\\in\\made.txt", GENERIC_WRITE, CREATE_NEW, true},
    };
    for (const Case& c : cases)
    {
        HANDLE h = Open(c.path, c.access, FILE_SHARE_READ, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.path;
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << c.path;
    }
    EXPECT_TRUE(HostExists("C:\\real\\made.txt"));

    char buffer[64];
    WIN32_FIND_DATAA found;
    struct Call
    {
        const char* name;
        std::function<bool()> call;
    } calls[] = {
        {"GetFileAttributesA",
         [] { return GetFileAttributesA("C:\\out\\victim.txt") != INVALID_FILE_ATTRIBUTES; }},
        {"SetFileAttributesA",
         [] { return SetFileAttributesA("C:\\out\\victim.txt", FILE_ATTRIBUTE_READONLY); }},
        {"DeleteFileA", [] { return DeleteFileA("C:\\out\\victim.txt"); }},
        {"MoveFileA out", [] { return MoveFileA("C:\\out\\victim.txt", "C:\\stolen.txt"); }},
        {"MoveFileA in", [] { return MoveFileA("C:\\real\\inside.txt", "C:\\out\\moved.txt"); }},
        {"CopyFileA", [] { return CopyFileA("C:\\real\\inside.txt", "C:\\out\\copy.txt", FALSE); }},
        {"CreateDirectoryA", [] { return CreateDirectoryA("C:\\out\\sub", nullptr); }},
        {"RemoveDirectoryA", [] { return RemoveDirectoryA("C:\\out\\emptydir"); }},
        {"SetCurrentDirectoryA", [] { return SetCurrentDirectoryA("C:\\out"); }},
        {"FindFirstFileA",
         [&]
         {
             HANDLE h = FindFirstFileA("C:\\out\\*", &found);
             if (h != INVALID_HANDLE_VALUE)
                 FindClose(h);
             return h != INVALID_HANDLE_VALUE;
         }},
        {"WritePrivateProfileStringA",
         [] { return WritePrivateProfileStringA("S", "K", "v", "C:\\out\\x.ini"); }},
        {"GetPrivateProfileStringA",
         [&]
         {
             std::ofstream(away / "read.ini") << "[S]\nK=outside\n";
             GetPrivateProfileStringA("S", "K", "", buffer, sizeof buffer, "C:\\out\\read.ini");
             return std::string(buffer) == "outside";
         }},
    };
    for (const Call& c : calls)
    {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(c.call()) << c.name;
        if (std::string(c.name) != "GetPrivateProfileStringA")
        {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << c.name;
        }
    }
    SetCurrentDirectoryA("/");

    std::set<std::string> entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(away))
        entries.insert(entry.path().filename().string());
    EXPECT_EQ(entries, (std::set<std::string>{"emptydir", "read.ini", "victim.txt"}));
    std::ifstream victim(away / "victim.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "victim");
    EXPECT_TRUE((fs::status(away / "victim.txt").permissions() & fs::perms::owner_write) !=
                fs::perms::none);
    // A link is a file of the root: deleting it removes the link, not what it points to.
    EXPECT_TRUE(DeleteFileA("C:\\victim.txt"));
    EXPECT_TRUE(fs::exists(away / "victim.txt"));
}

// A relative path climbs from the current folder no higher than the top of its drive.
TEST_F(Files, RelativePathsStopAtTheTopOfTheCurrentDrive)
{
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Windows"));
    HANDLE h = Open("..\\..\\escape.txt", GENERIC_WRITE, 0, CREATE_NEW);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    SetCurrentDirectoryA("/");
    EXPECT_TRUE(HostExists("C:\\escape.txt"));
    EXPECT_FALSE(std::filesystem::exists(root.Path() + "/escape.txt"));
}
