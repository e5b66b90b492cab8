// Files and folders by name: delete, move, copy, folders, searches, attributes, the temporary
// and current folders.
#include "platform/win/FileObject.h"
#include "platform/win/clock.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"
#include "platform/win/processenv.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{
// Sets the last error and yields false in one step, so a BOOL function can leave with "return
// Fail(...)" and its caller sees FALSE with the reason already set.
bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

// stat that reports a missing path as Windows would.
bool StatPath(const std::string& host, struct stat& st)
{
    if (stat(host.c_str(), &st) == 0)
        return true;
    // ENOENT needs a second look, because Windows tells a missing file from a missing folder.
    // ENOTDIR means that a file stands where a folder is needed, as in "a.txt/b", which is a path
    // error.
    SetLastError(errno == ENOENT    ? MissingPathError(host)
                 : errno == ENOTDIR ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND)
                                    : Win32ErrorFromErrno(errno));
    return false;
}

// Derives the attributes from the mode bits alone. Mode 0644 gives ARCHIVE, 0444 gives ARCHIVE and
// READONLY, and a folder of mode 0555 gives just DIRECTORY.
DWORD AttributesOf(const struct stat& st)
{
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    // One write bit for owner, group or others is enough to make the file not read-only.
    // SetFileAttributesA therefore clears the three together.
    if (!S_ISDIR(st.st_mode) && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

// Copies the content of one open file into another.
bool CopyContent(HANDLE from, HANDLE to)
{
    std::vector<char> buffer(1 << 16);
    for (;;)
    {
        // A successful read of zero bytes marks the end of the file. A file of 100000 bytes takes
        // reads of 65536, 34464 and 0.
        DWORD got = 0;
        if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
            return false;
        if (got == 0)
            return true;
        DWORD put = 0;
        // A short write counts as failure, since going on would leave a gap in the copy.
        if (!WriteFile(to, buffer.data(), got, &put, nullptr) || put != got)
            return false;
    }
}

// Folds ASCII letters only and leaves other bytes as they are, so matching and sorting do not
// depend on the C locale.
char FoldUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Windows wildcard match, case-insensitive: '*' any run, '?' one character.
bool WildcardMatch(const char* pattern, const char* name)
{
    // These remember the latest '*' and where its run began in the name. Going back to the latest
    // star is enough, because an earlier one need never take more. Recursion is not needed.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            starPattern = ++pattern;
            starName = name;
        }
        else if (*pattern == '?' || FoldUpper(*pattern) == FoldUpper(*name))
        {
            ++pattern;
            ++name;
        }
        else if (starPattern)
        {
            // On a mismatch the star takes one more character and matching resumes after it. With
            // "*ab" and "aab", 'b' fails against the second 'a', the star then takes the first
            // 'a', and "ab" matches the rest.
            pattern = starPattern;
            name = ++starName;
        }
        else
            return false;
    }
    // The name is used up, so what remains of the pattern must be able to match nothing: "ab*"
    // accepts "ab", "ab?" does not.
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Matches a name against a search pattern with the DOS rules that programs rely on: "*.*"
// matches every name, also one without a dot, and a pattern ending in "." matches names
// without an extension.
bool NameMatches(const std::string& pattern, const std::string& name)
{
    if (pattern == "*.*" || pattern == "*")
        return true;
    // "read*." accepts "README" but not "README.txt": the name must hold no dot, and the pattern
    // is matched without its last one. "." and ".." would fail the dot test, so they go to the
    // plain match below, where "*." accepts both.
    if (pattern.size() > 1 && pattern.back() == '.' && name != "." && name != "..")
        return name.find('.') == std::string::npos &&
               WildcardMatch(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
    return WildcardMatch(pattern.c_str(), name.c_str());
}

// Strict ordering for std::sort. Names that differ only in ASCII case, which a host folder can
// hold side by side, compare as equal, so their order between themselves is not fixed.
bool LessNoCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldUpper(x) < FoldUpper(y); });
}

// State behind a search handle. FindFirstFileA collects the whole result at once and FindNextFileA
// walks through it, so files created or deleted in between do not change a running search.
class FindSearch : public KernelObject
{
public:
    std::vector<WIN32_FIND_DATAA> entries;
    // Index of the entry the next FindNextFileA call hands out. Once it equals the entry count the
    // search is exhausted.
    size_t next = 0;
};

// Fills one search result, or returns false for a name that does not fit, in which case the caller
// leaves the entry out.
bool FillFindData(const std::string& name, const struct stat& st, WIN32_FIND_DATAA& data)
{
    // cFileName holds MAX_PATH characters with the terminator, so the longest name that fits has
    // MAX_PATH - 1. The memcpy below relies on this check.
    if (name.size() >= MAX_PATH)
        return false;
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = AttributesOf(st);
    // struct stat carries no creation time, so the last-write time stands in for it.
    data.ftCreationTime = TimespecToFileTime(st.st_mtim);
    data.ftLastAccessTime = TimespecToFileTime(st.st_atim);
    data.ftLastWriteTime = TimespecToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode))
    {
        // The size is split into two 32-bit halves: 5 GiB is 0x140000000, giving high 1 and low
        // 0x40000000. Folders keep the zeros from the memset.
        uint64_t size = static_cast<uint64_t>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    }
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    return true;
}

// Is this host folder the top of a mapped drive (which has no "." and ".." entries)?
bool IsDriveTop(const std::string& hostFolder)
{
    // Trailing slashes go first because the test below compares lengths. With the root "/r",
    // "/r/drive_c/" becomes "/r/drive_c", exactly one character longer than the prefix
    // "/r/drive_", while "/r/drive_c/x" is too long.
    std::string folder = hostFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string prefix = Root() + "/drive_";
    return folder.size() == prefix.size() + 1 && folder.compare(0, prefix.size(), prefix) == 0;
}

// Carries the Win32 rule for returned strings: the length without the terminator on success, the
// size needed with it when the buffer is null or too small. For eight characters, size 9 copies
// and gives 8, while size 8 copies nothing and gives 9.
bool CopyString(const std::string& text, DWORD size, LPSTR buffer, DWORD& result)
{
    if (!buffer || size < text.size() + 1)
    {
        result = static_cast<DWORD>(text.size() + 1);
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    result = static_cast<DWORD>(text.size());
    return true;
}
} // namespace
} // namespace platform

using namespace platform;

extern "C" WINAPI_EXPORT BOOL WINAPI DeleteFileA(LPCSTR lpFileName)
{
    if (!lpFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string host;
    // Keep leaves a symbolic link at the end of the path unresolved, so the link is what gets
    // examined and removed, not its target.
    if (!MapInsideRoot(lpFileName, host, FinalLink::Keep))
        return FALSE;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return StatPath(host, st);
    // The checks from here on are made by hand because unlink asks about the folder's permissions,
    // not the file's mode or who has it open.
    if (S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // Links are exempt, as their own mode bits say nothing about the file they point to.
    if (!S_ISLNK(st.st_mode) && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return Fail(ERROR_ACCESS_DENIED); // a read-only file is not deleted
    if (!OpenersAllowDelete(st.st_dev, st.st_ino))
        return Fail(ERROR_SHARING_VIOLATION);
    if (!HostFolderWritable(HostParent(host)))
        return Fail(ERROR_ACCESS_DENIED);
    return HostOk(unlink(host.c_str()));
}

extern "C" WINAPI_EXPORT BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName,
                                                 DWORD dwFlags)
{
    if (!lpExistingFileName || !lpNewFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string from, to;
    if (!MapInsideRoot(lpExistingFileName, from, FinalLink::Keep) ||
        !MapInsideRoot(lpNewFileName, to, FinalLink::Keep))
        return FALSE;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0)
        return StatPath(from, st);
    if (!OpenersAllowDelete(st.st_dev, st.st_ino))
        return Fail(ERROR_SHARING_VIOLATION);
    struct stat dst;
    bool replacesFile = false;
    if (lstat(to.c_str(), &dst) == 0)
    {
        // Equal device and inode mean that both names lead to the same file, for example when a
        // file is moved onto itself. Nothing is replaced then, so the replace flag is not
        // required.
        bool same = dst.st_dev == st.st_dev && dst.st_ino == st.st_ino;
        if (!same)
        {
            replacesFile = true;
            // A folder on either side is refused even with the replace flag, so the exchange
            // further down deals with non-folders only.
            if (!(dwFlags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(dst.st_mode) ||
                S_ISDIR(st.st_mode))
                return Fail(ERROR_ALREADY_EXISTS);
            if (!(dst.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
                return Fail(ERROR_ACCESS_DENIED);
            if (!OpenersAllowDelete(dst.st_dev, dst.st_ino))
                return Fail(ERROR_SHARING_VIOLATION);
        }
    }
    struct stat parent;
    if (stat(HostParent(to).c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode))
        return Fail(ERROR_PATH_NOT_FOUND);
    // A move takes an entry out of one folder and puts one into the other, so both must be
    // writable.
    if (!HostFolderWritable(HostParent(to)) || !HostFolderWritable(HostParent(from)))
        return Fail(ERROR_ACCESS_DENIED);
    // A file renamed over another is first written out to disk by ext4 (its safeguard for
    // files replaced by renaming), which costs more than writing it did. Exchanging the two
    // names and removing the replaced file, now under the old name, replaces it as atomically
    // and leaves the new one in the cache. Where names cannot be exchanged, a plain rename.
    if (replacesFile &&
        renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0)
    {
        // After the exchange the old name belongs to the replaced file, so this removes that one
        // and not the file just moved.
        unlink(from.c_str());
        return TRUE;
    }
    if (rename(from.c_str(), to.c_str()) == 0)
        return TRUE;
    // errno still comes from the plain rename here, whatever the exchange before it reported.
    // EXDEV alone leads on to copying.
    if (errno != EXDEV)
    {
        SetLastErrorFromErrno();
        return FALSE;
    }
    // Another file system: files move by copy and delete; folders do not move.
    if (S_ISDIR(st.st_mode))
        return Fail(ERROR_NOT_SAME_DEVICE);
    if (!CopyFileA(lpExistingFileName, lpNewFileName, FALSE))
        return FALSE;
    if (!DeleteFileA(lpExistingFileName))
    {
        // Saved before the next call, which may set a last error of its own and hide why the
        // source could not be deleted.
        DWORD error = GetLastError();
        DeleteFileA(lpNewFileName);
        return Fail(error);
    }
    return TRUE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

extern "C" WINAPI_EXPORT BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName,
                                               BOOL bFailIfExists)
{
    if (!lpExistingFileName || !lpNewFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    // Sharing read access lets others go on reading the source during the copy, while an opener
    // that asks to write conflicts with it.
    HANDLE from = CreateFileA(lpExistingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (from == INVALID_HANDLE_VALUE)
        return FALSE;
    struct stat st;
    fstat(FileDescriptor(from), &st);
    HANDLE to = CreateFileA(lpNewFileName, GENERIC_WRITE, 0, nullptr,
                            bFailIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
    if (to == INVALID_HANDLE_VALUE)
    {
        // CloseHandle may change the last error, so the reason for the failed open is kept and set
        // again afterwards.
        DWORD error = GetLastError();
        CloseHandle(from);
        return Fail(error);
    }
    bool ok = CopyContent(from, to);
    DWORD error = GetLastError();
    if (ok)
    {
        // The copy keeps the original's last-write time and read-only state.
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        // Set after the last write, as each write would move the time forward again. The mode
        // follows through the same descriptor, which stays usable even when the file becomes
        // read-only. The mask drops the file type: 0100444 becomes 0444.
        futimens(FileDescriptor(to), times);
        fchmod(FileDescriptor(to), st.st_mode & 07777);
    }
    CloseHandle(to);
    CloseHandle(from);
    if (!ok)
    {
        // A partly written target is removed, so a failed copy does not pass for a finished one.
        unlink(MapPath(lpNewFileName).c_str());
        return Fail(error);
    }
    return TRUE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES)
{
    if (!lpPathName || !*lpPathName)
        return Fail(ERROR_PATH_NOT_FOUND);
    std::string host;
    if (!MapInsideRoot(lpPathName, host))
        return FALSE;
    // Trailing slashes are cut so that the last component is the folder to be made and HostParent
    // gives the folder around it. A lone "/" is kept.
    while (host.size() > 1 && host.back() == '/')
        host.pop_back();
    struct stat st;
    if (lstat(host.c_str(), &st) == 0)
        return Fail(ERROR_ALREADY_EXISTS);
    std::string parent = HostParent(host);
    if (stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Fail(ERROR_PATH_NOT_FOUND);
    if (!HostFolderWritable(parent))
        return Fail(ERROR_ACCESS_DENIED);
    if (mkdir(host.c_str(), 0777) != 0)
    {
        // The name was free at the check above, but another process may have taken it since. The
        // caller gets the same error in both cases.
        SetLastError(errno == EEXIST ? static_cast<DWORD>(ERROR_ALREADY_EXISTS)
                                     : Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName)
{
    if (!lpPathName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string host;
    if (!MapInsideRoot(lpPathName, host, FinalLink::Keep))
        return FALSE;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0)
        return StatPath(host, st);
    // lstat does not follow a link at the end of the path, so a link to a folder is refused here
    // too.
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    if (!HostFolderWritable(HostParent(host)))
        return Fail(ERROR_ACCESS_DENIED);
    if (rmdir(host.c_str()) != 0)
    {
        // POSIX lets rmdir report a folder with content by either of these codes.
        SetLastError(errno == ENOTEMPTY || errno == EEXIST ? static_cast<DWORD>(ERROR_DIR_NOT_EMPTY)
                                                           : Win32ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

extern "C" WINAPI_EXPORT HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName,
                                                      LPWIN32_FIND_DATAA lpFindFileData)
{
    if (!lpFileName || !lpFindFileData)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = lpFileName;
    // Splits at the last separator of either kind: "C:\dir\*.txt" gives the folder "C:\dir\" and
    // the pattern "*.txt". Without a separator the current folder is searched.
    size_t split = path.find_last_of("\\/");
    std::string pattern = split == std::string::npos ? path : path.substr(split + 1);
    std::string folder = split == std::string::npos ? std::string(".") : path.substr(0, split + 1);
    if (folder.size() == 2 && folder[1] == ':')
        folder += "\\";
    if (pattern.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string hostFolder;
    if (!MapInsideRoot(folder.c_str(), hostFolder))
        return INVALID_HANDLE_VALUE;
    DIR* dir = opendir(hostFolder.c_str());
    if (!dir)
    {
        SetLastError(errno == EACCES ? static_cast<DWORD>(ERROR_ACCESS_DENIED)
                                     : static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
        return INVALID_HANDLE_VALUE;
    }
    struct stat folderStat;
    // Root can open a folder whatever its mode, so for root the owner's read bit is tested by
    // hand, and an unreadable folder is refused as it is for other users.
    if (fstat(dirfd(dir), &folderStat) != 0 || (geteuid() == 0 && !(folderStat.st_mode & S_IRUSR)))
    {
        closedir(dir);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
    {
        std::string name = entry->d_name;
        // Skipped here because they are added separately below, ahead of the sorted names.
        if (name == "." || name == "..")
            continue;
        if (NameMatches(pattern, name))
            names.push_back(name);
    }
    // readdir promises no order, so sorting makes the listing repeatable: "b", "A", "c" come out
    // as "A", "b", "c".
    std::sort(names.begin(), names.end(), LessNoCase);
    auto search = std::make_shared<FindSearch>();
    // Windows lists "." and ".." first in every folder but the top of a drive.
    if (!IsDriveTop(hostFolder))
    {
        for (const char* dot : {".", ".."})
        {
            struct stat st;
            WIN32_FIND_DATAA data;
            if (NameMatches(pattern, dot) && fstatat(dirfd(dir), dot, &st, 0) == 0 &&
                FillFindData(dot, st, data))
                search->entries.push_back(data);
        }
    }
    for (const std::string& name : names)
    {
        struct stat st;
        WIN32_FIND_DATAA data;
        // The target of a link is described where there is one. For a dangling link the second
        // call describes the link itself. When both fail, the file has typically gone since the
        // folder was read, and it is left out.
        if (fstatat(dirfd(dir), name.c_str(), &st, 0) != 0 &&
            fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (FillFindData(name, st, data))
            search->entries.push_back(data);
    }
    closedir(dir);
    if (search->entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = search->entries[0];
    // Entry 0 has just been handed out, so FindNextFileA goes on with entry 1.
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(search);
}

extern "C" WINAPI_EXPORT BOOL WINAPI FindNextFileA(HANDLE hFindFile,
                                                   LPWIN32_FIND_DATAA lpFindFileData)
{
    std::shared_ptr<FindSearch> search = LookupHandleAs<FindSearch>(hFindFile);
    if (!search)
        return Fail(ERROR_INVALID_HANDLE);
    if (!lpFindFileData)
        return Fail(ERROR_INVALID_PARAMETER);
    // The index does not move past the end, so repeated calls keep giving the same error.
    if (search->next >= search->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    *lpFindFileData = search->entries[search->next++];
    return TRUE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI FindClose(HANDLE hFindFile)
{
    // The type check keeps a handle of another kind, such as a file's, from being closed through
    // this call.
    if (!LookupHandleAs<FindSearch>(hFindFile))
        return Fail(ERROR_INVALID_HANDLE);
    return CloseHandle(hFindFile);
}

extern "C" WINAPI_EXPORT DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName)
{
    if (!lpFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string host;
    struct stat st;
    if (!MapInsideRoot(lpFileName, host) || !StatPath(host, st))
        return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(st);
}

extern "C" WINAPI_EXPORT BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    if (!lpFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string host;
    struct stat st;
    if (!MapInsideRoot(lpFileName, host) || !StatPath(host, st))
        return FALSE;
    if (S_ISDIR(st.st_mode))
        return TRUE; // Windows keeps a folder's read-only flag without effect; so do we
    mode_t mode = st.st_mode & 07777;
    if (dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
    {
        // The umask can be read through this call only by setting it, so it is put back at once.
        // Group and others get back the write access the umask permits: 0444 becomes 0644 under
        // 022 and 0664 under 002.
        mode_t mask = umask(0);
        umask(mask);
        mode |= S_IWUSR | ((S_IWGRP | S_IWOTH) & ~mask);
    }
    return HostOk(chmod(host.c_str(), mode));
}

extern "C" WINAPI_EXPORT DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer)
{
    // The fallback applies when TMP is not set. The result ends in a backslash, so callers can
    // append a file name directly.
    std::string temp = EnvironmentVariable("TMP").value_or("C:\\Windows\\Temp");
    if (temp.empty() || temp.back() != '\\')
        temp += '\\';
    DWORD result = 0;
    // The outcome need not be tested, as the result already holds either the length or the size
    // needed.
    CopyString(temp, nBufferLength, lpBuffer, result);
    return result;
}

extern "C" WINAPI_EXPORT UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString,
                                                      UINT uUnique, LPSTR lpTempFileName)
{
    if (!lpPathName || !lpTempFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = lpPathName;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    // At most three characters of the prefix are used, and a null prefix counts as empty.
    std::string prefix = lpPrefixString ? std::string(lpPrefixString).substr(0, 3) : "";
    auto nameFor = [&](UINT unique)
    {
        char hex[8];
        // The mask limits the number to four hex digits, which fit the buffer with the terminator.
        // No zeros are padded: prefix "abc" and 0x1A give "abc1A.TMP".
        snprintf(hex, sizeof hex, "%X", unique & 0xFFFF);
        return folder + prefix + hex + ".TMP";
    };
    auto store = [&](const std::string& name) -> bool
    {
        if (name.size() >= MAX_PATH)
        {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
        return true;
    };
    // With a number given, the name is just composed: no file is created and none is looked for.
    if (uUnique != 0)
        return store(nameFor(uUnique)) ? (uUnique & 0xFFFF) : 0;
    // Windows starts from the system time and counts up until a new file can be made.
    UINT start = static_cast<UINT>(GetTickCount()) & 0xFFFF;
    for (UINT i = 0; i < 0x10000; ++i)
    {
        // Wraps around after 0xFFFF, so each number is tried once wherever the count starts. Zero
        // is skipped because returning it would mean failure.
        UINT unique = (start + i) & 0xFFFF;
        if (unique == 0)
            continue;
        std::string name = nameFor(unique);
        // CREATE_NEW tests and claims the name in one step, so two callers cannot be given the
        // same file. It stays behind empty, holding the name for the caller.
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE)
        {
            CloseHandle(h);
            if (!store(name))
            {
                DeleteFileA(name.c_str());
                return 0;
            }
            return unique;
        }
        // A name in use leads on to the next number. Other errors, such as a missing folder, would
        // recur for each number, so the search ends with that error still set.
        if (GetLastError() != ERROR_FILE_EXISTS)
            return 0;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

extern "C" WINAPI_EXPORT DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer)
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
    {
        SetLastErrorFromErrno();
        return 0;
    }
    DWORD result = 0;
    // The folder is reported as a Windows path, so the length returned is that of the converted
    // text and not of the host path.
    CopyString(UnmapPath(cwd), nBufferLength, lpBuffer, result);
    return result;
}

extern "C" WINAPI_EXPORT BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName)
{
    if (!lpPathName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string host;
    struct stat st;
    if (!MapInsideRoot(lpPathName, host) || !StatPath(host, st))
        return FALSE;
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    // The host's own current folder is the single record of this setting; GetCurrentDirectoryA
    // reads it back with getcwd. It belongs to the process, so a change affects all threads.
    return HostOk(chdir(host.c_str()));
}

extern "C" WINAPI_EXPORT DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength,
                                                       LPSTR lpBuffer, LPSTR* lpFilePart)
{
    if (!lpFileName || !*lpFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = lpFileName;
    bool posix = name[0] == '/';
    std::string full;
    if (posix || (name.size() >= 2 && name[1] == ':'))
        full = name;
    else
    {
        char current[4096];
        DWORD n = GetCurrentDirectoryA(sizeof current, current);
        // A value as large as the buffer is a size request, not a length, so the buffer holds no
        // usable path.
        if (n == 0 || n >= sizeof current)
            return 0;
        full = current;
        if (name[0] == '\\' && full.size() >= 2 && full[1] == ':')
            full = full.substr(0, 2); // "\x" is relative to the current drive
        else if (!full.empty() && full.back() != '\\' && full.back() != '/')
            full += posix || full[0] == '/' ? '/' : '\\';
        full += name;
    }
    // The first character picks the style: a path starting with '/' keeps forward slashes, others
    // get backslashes throughout.
    const char sep = full[0] == '/' ? '/' : '\\';
    for (char& c : full)
        if (c == '/' || c == '\\')
            c = sep;
    // Resolve "." and ".." components.
    std::string head = sep == '\\' ? full.substr(0, 2) : std::string();
    std::string rest = full.substr(head.size());
    std::vector<std::string> parts;
    size_t pos = 0;
    // Works on text alone, without looking at the disk. "C:\a\.\b\..\c" collects a, then b, drops
    // b at "..", adds c, and gives "C:\a\c". The empty parts made by leading, doubled or trailing
    // separators are skipped.
    while (pos <= rest.size())
    {
        size_t next = rest.find(sep, pos);
        if (next == std::string::npos)
            next = rest.size();
        std::string part = rest.substr(pos, next - pos);
        if (part == "..")
        {
            // ".." at the top has nothing to remove and is ignored, so "C:\..\a" gives "C:\a".
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        pos = next + 1;
    }
    std::string result = head;
    for (const std::string& part : parts)
        result += sep + part;
    // A path with no components left still needs its separator, as in "C:\". Otherwise one at the
    // end is kept if the input had it, as it marks a folder.
    if (parts.empty() || ((rest.size() > 0) && (rest.back() == sep) && !parts.empty()))
        result += sep;
    DWORD written = 0;
    if (!CopyString(result, nBufferLength, lpBuffer, written))
        return written;
    if (lpFilePart)
    {
        // Points into the caller's buffer, just after the last separator. A path that ends in a
        // separator has no file part and gives null.
        char* last = std::strrchr(lpBuffer, sep);
        *lpFilePart = (last && last[1]) ? last + 1 : nullptr;
    }
    return written;
}
