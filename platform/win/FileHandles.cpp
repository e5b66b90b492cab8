// File handles: CreateFileA with share modes enforced between this process's openers, reading,
// writing, the file pointer, sizes and times.
#include "platform/win/FileObject.h"
#include "platform/win/clock.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{
// Gives the process Windows-style file handles over POSIX descriptors. CreateFileA turns the
// access asked for into rights, checks what stands at the path, opens a descriptor and enters the
// FileObject in a process-wide table keyed by device and inode; after that it empties the file if
// asked and registers the handle. The other entry points find the FileObject from its handle,
// check its rights where the operation needs them, and act on its descriptor, leaving failures in
// the last error. Closing takes the table entry out first, then the name if deletion was asked
// for, then the descriptor.
struct Opener
{
    // Serves as identity: ReleaseOpener compares this address, and nothing here reads through it.
    const FileObject* file;
    FileRights rights;
    DWORD share;
};

struct ShareTable
{
    std::mutex mutex;
    // The key is the file and not its path, so two names for one file, such as hard links, meet in
    // the same list.
    std::map<std::pair<dev_t, ino_t>, std::vector<Opener>> openers;
};

ShareTable& Shares()
{
    // Allocated once and not destroyed, so a FileObject that goes away during static destruction
    // can still take its entry out.
    static ShareTable* table = new ShareTable;
    return *table;
}

bool HasDataAccess(const FileRights& r)
{
    return r.read || r.write || r.append || r.remove;
}

// Windows counts only openers with read, write or delete access in a file's share state: an
// opener for attributes alone neither restricts others nor is restricted.
bool Conflicts(const FileRights& want, DWORD share, const Opener& held)
{
    if (!HasDataAccess(want) || !HasDataAccess(held.rights))
        return false;
    // The first three tests ask whether the earlier opener lets the new one in. If it holds read
    // with FILE_SHARE_READ alone, a new reader passes here, but a new writer is refused by the
    // next test.
    if (want.read && !(held.share & FILE_SHARE_READ))
        return true;
    if ((want.write || want.append) && !(held.share & FILE_SHARE_WRITE))
        return true;
    if (want.remove && !(held.share & FILE_SHARE_DELETE))
        return true;
    // The same question the other way round: the newcomer must tolerate what is already open.
    // Asking for read with share 0 fails here if the earlier opener reads, however much that one
    // shares.
    if (held.rights.read && !(share & FILE_SHARE_READ))
        return true;
    if (held.rights.Writes() && !(share & FILE_SHARE_WRITE))
        return true;
    if (held.rights.remove && !(share & FILE_SHARE_DELETE))
        return true;
    return false;
}

std::shared_ptr<FileObject> FileFromHandle(HANDLE h)
{
    std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(h);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// Moves the file pointer; false (with the last error set) when the result would be negative.
bool Seek(FileObject& file, int64_t distance, DWORD method, int64_t& position)
{
    int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    if (method > FILE_END)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    off_t current = lseek(file.fd, 0, SEEK_CUR);
    off_t base = 0;
    if (whence == SEEK_CUR)
        base = current;
    else if (whence == SEEK_END)
    {
        struct stat st;
        if (fstat(file.fd, &st) != 0)
        {
            SetLastErrorFromErrno();
            return false;
        }
        base = st.st_size;
    }
    // The target is worked out before anything moves, so a refused seek leaves the pointer alone.
    // With a size of 100, FILE_END and a distance of -120, the target is -20 and the answer is
    // ERROR_NEGATIVE_SEEK.
    int64_t target = static_cast<int64_t>(base) + distance;
    if (target < 0)
    {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return false;
    }
    if (lseek(file.fd, static_cast<off_t>(target), SEEK_SET) < 0)
    {
        SetLastErrorFromErrno();
        return false;
    }
    position = target;
    return true;
}

// A synchronous handle given an OVERLAPPED reads or writes at the offset it names.
bool SeekToOverlapped(const FileObject& file, const OVERLAPPED* overlapped)
{
    if (!overlapped)
        return true;
    // OffsetHigh is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // OffsetHigh 1 with Offset 0x10 gives 0x100000010.
    off_t offset = static_cast<off_t>((static_cast<uint64_t>(overlapped->u.s.OffsetHigh) << 32) |
                                      overlapped->u.s.Offset);
    if (lseek(file.fd, offset, SEEK_SET) >= 0)
        return true;
    SetLastErrorFromErrno();
    return false;
}

struct timespec TimeOrOmit(const FILETIME* ft)
{
    struct timespec ts;
    // Null, or all bits set (0xFFFFFFFF 0xFFFFFFFF), leaves a time unchanged.
    if (!ft || (ft->dwLowDateTime == 0xFFFFFFFFu && ft->dwHighDateTime == 0xFFFFFFFFu) ||
        (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0))
    {
        // An all-zero FILETIME takes this branch too. With UTIME_OMIT in tv_nsec the host ignores
        // tv_sec.
        ts.tv_sec = 0;
        ts.tv_nsec = UTIME_OMIT;
        return ts;
    }
    return FileTimeToTimespec(*ft);
}
} // namespace

// Reduces Windows access bits to the few rights checked here. GENERIC_WRITE brings the right to
// set attributes, GENERIC_READ does not. Delete on close counts as delete access, so earlier
// openers with data access must have granted FILE_SHARE_DELETE.
FileRights RightsFromAccess(DWORD access, DWORD flags)
{
    FileRights r;
    if (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA))
        r.read = true;
    if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA))
        r.write = true;
    // Append is set only without write. FILE_WRITE_DATA together with FILE_APPEND_DATA is
    // therefore plain writing, which honours the file pointer and offsets.
    if ((access & FILE_APPEND_DATA) && !r.write)
        r.append = true;
    if ((access & (DELETE | GENERIC_ALL)) || (flags & FILE_FLAG_DELETE_ON_CLOSE))
        r.remove = true;
    if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES))
        r.attributes = true;
    return r;
}

// Covers a FileObject dropped without an explicit Close; after one, fd is -1 and this does
// nothing.
FileObject::~FileObject()
{
    Close();
}

bool FileObject::Close()
{
    if (fd < 0)
        return true;
    // Must come before the descriptor is closed: while it is open the inode number cannot be
    // reused, so the entry removed cannot be mixed up with that of a newer file.
    ReleaseOpener(*this);
    // Only the name goes here; the host keeps the data until the last descriptor on it is closed.
    if (deleteOnClose)
        ::unlink(hostPath.c_str());
    bool ok = ::close(fd) == 0;
    // Cleared even when close fails, so that a second Close cannot hit a descriptor number since
    // given to something else.
    fd = -1;
    if (!ok)
        SetLastErrorFromErrno();
    return ok;
}

// Checks and enters the opener under one lock, so two threads cannot both pass the check before
// either is listed. Needs dev, ino, rights and share already set; on refusal the table is
// unchanged and the last error is left to the caller.
bool AdmitOpener(FileObject& file)
{
    ShareTable& t = Shares();
    std::lock_guard<std::mutex> lock(t.mutex);
    // This may create an empty list, but an empty list has no conflicts and is filled below, so
    // none is left behind.
    std::vector<Opener>& list = t.openers[{file.dev, file.ino}];
    for (const Opener& held : list)
        if (Conflicts(file.rights, file.share, held))
            return false;
    list.push_back(Opener{&file, file.rights, file.share});
    file.registered = true;
    return true;
}

// Undoes AdmitOpener. An object that was not admitted, or was already released, returns at once.
void ReleaseOpener(FileObject& file)
{
    if (!file.registered)
        return;
    ShareTable& t = Shares();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.openers.find({file.dev, file.ino});
    if (it != t.openers.end())
    {
        std::vector<Opener>& list = it->second;
        // Matched by address, because two openers of one file may have equal rights and share
        // modes; exactly one entry goes.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].file == &file)
            {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        // Dropping the empty list keeps the map to files that are open now.
        if (list.empty())
            t.openers.erase(it);
    }
    file.registered = false;
}

// Answers for a file by device and inode, without opening it. No entry means nobody here holds it;
// a single opener without FILE_SHARE_DELETE is enough to refuse.
bool OpenersAllowDelete(dev_t dev, ino_t ino)
{
    ShareTable& t = Shares();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.openers.find({dev, ino});
    if (it == t.openers.end())
        return true;
    for (const Opener& held : it->second)
        if (!(held.share & FILE_SHARE_DELETE))
            return false;
    return true;
}

// Root passes the kernel's permission checks, so for root the owner's read bit is tested instead.
// For other users true means only that the coming open will give the verdict.
bool HostMayRead(const struct stat& st)
{
    if (geteuid() != 0)
        return true; // the kernel decides
    return (st.st_mode & S_IRUSR) != 0;
}

// The write counterpart: as root, a file of mode 0444 is refused here although the kernel would
// let it be written.
bool HostMayWrite(const struct stat& st)
{
    if (geteuid() != 0)
        return true;
    return (st.st_mode & S_IWUSR) != 0;
}

// Works on the text alone, without touching the disk. "/a/b/" gives "/a", "/a" gives "/", "/"
// stays "/", and a bare "name" gives ".".
std::string HostParent(const std::string& hostPath)
{
    std::string path = hostPath;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool HostFolderWritable(const std::string& hostFolder)
{
    struct stat st;
    if (stat(hostFolder.c_str(), &st) != 0)
        return false;
    // Adding a name to a folder takes both write and search permission; for root the owner's bits
    // stand in, as in HostMayWrite.
    if (geteuid() == 0)
        return (st.st_mode & S_IWUSR) && (st.st_mode & S_IXUSR);
    return access(hostFolder.c_str(), W_OK | X_OK) == 0;
}

// hostPath is filled in even when the answer is false, so callers must go by the result.
bool MapInsideRoot(LPCSTR windowsPath, std::string& hostPath, FinalLink final)
{
    hostPath = MapPath(windowsPath);
    if (!LeavesRoot(hostPath, final))
        return true;
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

// Tells a missing file from a missing folder. For "/a/b/c" it answers ERROR_FILE_NOT_FOUND if
// "/a/b" is a folder, else ERROR_PATH_NOT_FOUND.
DWORD MissingPathError(const std::string& hostPath)
{
    struct stat st;
    std::string parent = HostParent(hostPath);
    if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

// For host calls that answer 0 on success. Nothing may run between the call and this, since the
// error is taken from errno.
bool HostOk(int rc)
{
    if (rc == 0)
        return true;
    SetLastErrorFromErrno();
    return false;
}

// The descriptor still belongs to the FileObject: callers must not close it, and it is good only
// while that object stays open.
int FileDescriptor(HANDLE h)
{
    std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(h);
    return file ? file->fd : -1;
}

std::string FileHostPath(HANDLE h)
{
    std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(h);
    return file ? file->hostPath : std::string();
}
} // namespace platform

using platform::FileObject;

// The steps run from harmless to lasting: arguments, path, what exists, permissions, open, share
// check, truncation, handle. A refusal before the open leaves the disk untouched, and one at the
// share check leaves existing contents as they were.
extern "C" WINAPI_EXPORT HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess,
                                                   DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                                                   DWORD dwCreationDisposition,
                                                   DWORD dwFlagsAndAttributes, HANDLE)
{
    if (!lpFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!*lpFileName)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING ||
        (dwShareMode & ~(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto file = std::make_shared<FileObject>();
    file->rights = platform::RightsFromAccess(dwDesiredAccess, dwFlagsAndAttributes);
    file->share = dwShareMode;
    if (!platform::MapInsideRoot(lpFileName, file->hostPath))
        return INVALID_HANDLE_VALUE;
    file->deleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    const bool writing = file->rights.Writes();
    // Append access alone is not enough to truncate.
    if (dwCreationDisposition == TRUNCATE_EXISTING && !file->rights.write)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    bool exists = stat(file->hostPath.c_str(), &st) == 0;
    // errno is meaningful only because stat has just failed. ENOTDIR means some part of the path
    // before the last is not a folder.
    if (!exists && errno == ENOTDIR)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (exists && S_ISDIR(st.st_mode))
    {
        // A folder opens only for its attributes and times, with backup semantics.
        if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) ||
            (dwCreationDisposition != OPEN_EXISTING && dwCreationDisposition != OPEN_ALWAYS) ||
            writing)
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        file->directory = true;
    }
    if (exists && dwCreationDisposition == CREATE_NEW)
    {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
    }
    // Of the five dispositions these two need a file already there; the other three go on to
    // create one.
    if (!exists &&
        (dwCreationDisposition == OPEN_EXISTING || dwCreationDisposition == TRUNCATE_EXISTING))
    {
        SetLastError(platform::MissingPathError(file->hostPath));
        return INVALID_HANDLE_VALUE;
    }
    // Done before the open because as root the open itself would succeed.
    if (exists && !file->directory)
    {
        bool truncating =
            dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING;
        if ((file->rights.read && !platform::HostMayRead(st)) ||
            ((writing || truncating) && !platform::HostMayWrite(st)))
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }
    // The folder is checked ahead of the open so that a missing one and a read-only one give
    // different errors, also for root.
    if (!exists)
    {
        std::string parent = platform::HostParent(file->hostPath);
        struct stat pst;
        if (stat(parent.c_str(), &pst) != 0 || !S_ISDIR(pst.st_mode))
        {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        if (!platform::HostFolderWritable(parent))
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    }

    int flags = O_CLOEXEC;
    if (file->directory)
        flags |= O_RDONLY | O_DIRECTORY;
    else if (file->rights.read && writing)
        flags |= O_RDWR;
    else if (writing)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // The kernel then puts each write at the end of the file, wherever the pointer is.
    if (file->rights.append)
        flags |= O_APPEND;
    // If another process creates the name after the stat above, O_EXCL makes the open fail instead
    // of opening a file that none of the checks looked at.
    if (!exists)
        flags |= O_CREAT | O_EXCL;
    // Matters only when the file is created, and the umask still applies. The 0444 binds later
    // opens; this descriptor can still write.
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    // As root the kernel would open an unreadable file; the checks above already decided.
    if (!file->rights.read && !writing && !file->directory && exists)
        flags = O_PATH | O_CLOEXEC;
    // With O_PATH the descriptor can be used for fstat but not for reading or writing, which is
    // why SetFileTime has a second way by path.
    file->fd = ::open(file->hostPath.c_str(), flags, mode);
    if (file->fd < 0)
    {
        // errno is read before MissingPathError runs, as its own stat may change it.
        DWORD error = errno == ENOENT   ? platform::MissingPathError(file->hostPath)
                      : errno == EEXIST ? ERROR_FILE_EXISTS
                                        : platform::Win32ErrorFromErrno(errno);
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    // Asked of the descriptor, not the path, so dev and ino name the file really opened even if
    // the path has changed since the first stat.
    if (fstat(file->fd, &st) != 0)
    {
        platform::SetLastErrorFromErrno();
        ::close(file->fd);
        file->fd = -1;
        return INVALID_HANDLE_VALUE;
    }
    file->dev = st.st_dev;
    file->ino = st.st_ino;
    // fd is set to -1 on refusal, so the destructor's Close returns early and does not delete an
    // existing file opened with delete on close.
    if (!platform::AdmitOpener(*file))
    {
        ::close(file->fd);
        file->fd = -1;
        // A file this call has just created is taken away again.
        if (!exists)
            ::unlink(file->hostPath.c_str());
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    // Emptied here and not with O_TRUNC at the open, which would wipe the contents before the
    // share check could refuse.
    if (exists &&
        (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING))
    {
        if (ftruncate(file->fd, 0) != 0)
        {
            platform::SetLastErrorFromErrno();
            // Otherwise Close would delete a file whose opening has failed.
            file->deleteOnClose = false;
            file->Close();
            return INVALID_HANDLE_VALUE;
        }
    }
    HANDLE handle = platform::RegisterHandle(file);
    // The last error carries news on success too: OPEN_ALWAYS on an existing file gives a valid
    // handle and ERROR_ALREADY_EXISTS, on a new one ERROR_SUCCESS.
    bool reportExisting =
        exists && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

namespace platform
{
namespace
{
enum class Direction
{
    Read,
    Write,
};

// ReadFile and WriteFile: checks the handle, its access and the buffer, moves to an OVERLAPPED
// offset, then reads or writes until done (a read also stops at the end of the file).
BOOL Transfer(Direction direction, HANDLE h, void* buffer, DWORD size, LPDWORD done,
              LPOVERLAPPED overlapped)
{
    // Set first, so each failure below reports zero bytes.
    if (done)
        *done = 0;
    std::shared_ptr<FileObject> file = FileFromHandle(h);
    if (!file)
        return FALSE;
    bool allowed = direction == Direction::Read ? file->rights.read : file->rights.Writes();
    if (!allowed || file->directory)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A null buffer is accepted when size is 0; the loop then does not run.
    if (!buffer && size)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Data appended goes to the end whatever the offset.
    if (!(direction == Direction::Write && file->rights.append) &&
        !SeekToOverlapped(*file, overlapped))
        return FALSE;
    DWORD total = 0;
    char* bytes = static_cast<char*>(buffer);
    BOOL ok = TRUE;
    // The host may move fewer bytes than asked. For 100 bytes it may give 60, after which the next
    // turn asks for 40 at bytes + 60.
    while (total < size)
    {
        ssize_t n = direction == Direction::Read ? ::read(file->fd, bytes + total, size - total)
                                                 : ::write(file->fd, bytes + total, size - total);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that moves nothing is reported as a full disk; going round again could loop
        // forever.
        if (n < 0 || (n == 0 && direction == Direction::Write))
        {
            SetLastErrorFromErrno(n == 0 ? ENOSPC : errno);
            ok = FALSE;
            break;
        }
        // The end of the file is no failure: the read answers TRUE with a short count, or 0 if it
        // began there.
        if (n == 0)
            break;
        total += static_cast<DWORD>(n);
    }
    // Also reached after an error, so the count covers what was moved before it.
    if (done)
        *done = total;
    if (overlapped)
        overlapped->InternalHigh = total;
    return ok;
}
} // namespace
} // namespace platform

extern "C" WINAPI_EXPORT BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer,
                                              DWORD nNumberOfBytesToRead,
                                              LPDWORD lpNumberOfBytesRead,
                                              LPOVERLAPPED lpOverlapped)
{
    return platform::Transfer(platform::Direction::Read, hFile, lpBuffer, nNumberOfBytesToRead,
                              lpNumberOfBytesRead, lpOverlapped);
}

extern "C" WINAPI_EXPORT BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer,
                                               DWORD nNumberOfBytesToWrite,
                                               LPDWORD lpNumberOfBytesWritten,
                                               LPOVERLAPPED lpOverlapped)
{
    // The const is cast away only to share one signature; in the Write direction the buffer is
    // just passed to write.
    return platform::Transfer(platform::Direction::Write, hFile, const_cast<void*>(lpBuffer),
                              nNumberOfBytesToWrite, lpNumberOfBytesWritten, lpOverlapped);
}

// A distance of 0 with FILE_CURRENT asks for the position without changing it. The new position is
// optional.
extern "C" WINAPI_EXPORT BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                                      PLARGE_INTEGER lpNewFilePointer,
                                                      DWORD dwMoveMethod)
{
    std::shared_ptr<FileObject> file = platform::FileFromHandle(hFile);
    if (!file)
        return FALSE;
    int64_t position = 0;
    if (!platform::Seek(*file, liDistanceToMove.QuadPart, dwMoveMethod, position))
        return FALSE;
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = position;
    return TRUE;
}

// The 32-bit form of SetFilePointerEx: the high half of the distance and of the position
// travel through *lpDistanceToMoveHigh when it is given.
extern "C" WINAPI_EXPORT DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove,
                                                     LPLONG lpDistanceToMoveHigh,
                                                     DWORD dwMoveMethod)
{
    LARGE_INTEGER distance;
    // The low half goes through uint32_t so that its sign does not spill into the high half: high
    // 1 and low -16 give 0x1FFFFFFF0, while high -1 and low -16 give -16. Without a high half the
    // distance is sign-extended.
    distance.QuadPart =
        lpDistanceToMoveHigh
            ? static_cast<int64_t>(
                  (static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                  static_cast<uint32_t>(lDistanceToMove))
            : static_cast<int64_t>(lDistanceToMove);
    LARGE_INTEGER position;
    if (!SetFilePointerEx(hFile, distance, &position, dwMoveMethod))
        return INVALID_SET_FILE_POINTER;
    // 0xFFFFFFFF itself is excluded, as it equals INVALID_SET_FILE_POINTER.
    if (!lpDistanceToMoveHigh && position.QuadPart > 0xFFFFFFFELL)
    {
        // The position does not fit the 32-bit result; report it as Windows does.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = static_cast<LONG>(position.QuadPart >> 32);
    // With a high half given, a valid position may have 0xFFFFFFFF as its low half; the cleared
    // last error tells it from a failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position.QuadPart & 0xFFFFFFFF);
}

// Makes the current pointer the new size. At 40 in a file of 100 bytes the last 60 go; at 150 the
// file grows by 50 zero bytes. The pointer stays put, and append access alone is refused.
extern "C" WINAPI_EXPORT BOOL WINAPI SetEndOfFile(HANDLE hFile)
{
    std::shared_ptr<FileObject> file = platform::FileFromHandle(hFile);
    if (!file)
        return FALSE;
    if (!file->rights.write)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    off_t here = lseek(file->fd, 0, SEEK_CUR);
    if (here < 0 || ftruncate(file->fd, here) != 0)
    {
        platform::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    std::shared_ptr<FileObject> file = platform::FileFromHandle(hFile);
    if (!file)
        return FALSE;
    struct stat st;
    if (!platform::HostOk(fstat(file->fd, &st)))
        return FALSE;
    // A folder reports 0 in place of the host's own figure for it.
    if (lpFileSize)
        lpFileSize->QuadPart = file->directory ? 0 : static_cast<LONGLONG>(st.st_size);
    return TRUE;
}

extern "C" WINAPI_EXPORT DWORD WINAPI GetFileType(HANDLE hFile)
{
    std::shared_ptr<FileObject> file = platform::FileFromHandle(hFile);
    if (!file)
        return FILE_TYPE_UNKNOWN;
    struct stat st;
    if (!platform::HostOk(fstat(file->fd, &st)))
        return FILE_TYPE_UNKNOWN;
    // FILE_TYPE_UNKNOWN is also a valid answer, so callers need the cleared last error to tell it
    // from a failure.
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(st.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

// Splits the size in two: 0x100000005 returns 5 and stores 1 in the high half. Without
// lpFileSizeHigh the upper part is dropped.
extern "C" WINAPI_EXPORT DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
    // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE, and the last error settles
    // which it is.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size.QuadPart & 0xFFFFFFFF);
}

extern "C" WINAPI_EXPORT BOOL WINAPI FlushFileBuffers(HANDLE hFile)
{
    std::shared_ptr<FileObject> file = platform::FileFromHandle(hFile);
    if (!file)
        return FALSE;
    // Write or append access is required, although the host would sync a read-only descriptor as
    // well.
    if (!file->rights.Writes())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!platform::HostOk(fsync(file->fd)))
        return FALSE;
    return TRUE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime,
                                                 LPFILETIME lpLastAccessTime,
                                                 LPFILETIME lpLastWriteTime)
{
    std::shared_ptr<FileObject> file = platform::FileFromHandle(hFile);
    if (!file)
        return FALSE;
    struct stat st;
    if (!platform::HostOk(fstat(file->fd, &st)))
        return FALSE;
    // The host keeps no creation time that can be relied on; the last write stands for it.
    if (lpCreationTime)
        *lpCreationTime = platform::TimespecToFileTime(st.st_mtim);
    if (lpLastAccessTime)
        *lpLastAccessTime = platform::TimespecToFileTime(st.st_atim);
    if (lpLastWriteTime)
        *lpLastWriteTime = platform::TimespecToFileTime(st.st_mtim);
    return TRUE;
}

// The creation time passed in is ignored, in line with GetFileTime, which answers the last write
// for it.
extern "C" WINAPI_EXPORT BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME*,
                                                 const FILETIME* lpLastAccessTime,
                                                 const FILETIME* lpLastWriteTime)
{
    std::shared_ptr<FileObject> file = platform::FileFromHandle(hFile);
    if (!file)
        return FALSE;
    if (!file->rights.attributes)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // futimens takes access time first and modification time second; a time marked UTIME_OMIT
    // keeps its value.
    struct timespec times[2] = {platform::TimeOrOmit(lpLastAccessTime),
                                platform::TimeOrOmit(lpLastWriteTime)};
    int rc = futimens(file->fd, times);
    // An O_PATH descriptor gives EBADF, so the times are set through the path kept at opening.
    if (rc != 0 && errno == EBADF) // a handle opened for attributes only
        rc = utimensat(AT_FDCWD, file->hostPath.c_str(), times, 0);
    if (rc != 0)
    {
        platform::SetLastErrorFromErrno();
        return FALSE;
    }
    return TRUE;
}
