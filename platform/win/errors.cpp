// The thread's last error and the mapping of C library errno values onto Win32 error codes.
#include "platform/win/winerror.h"

#include <cerrno>

namespace
{
// Each thread has its own value, starting at ERROR_SUCCESS, so a failure in one thread does not
// overwrite another's code.
thread_local DWORD t_lastError = ERROR_SUCCESS;

struct ErrnoMapping
{
    int error;
    DWORD win32;
};

// Searched from the top, with the first match winning. Several errno values share one Win32 code
// (EACCES, EPERM and EISDIR all give ERROR_ACCESS_DENIED), so the mapping cannot be reversed.
constexpr ErrnoMapping kErrnoMap[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_WRITE_PROTECT},
    {EBADF, ERROR_INVALID_HANDLE},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBUSY, ERROR_BUSY},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EIO, ERROR_GEN_FAILURE},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {ESPIPE, ERROR_SEEK},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ETIMEDOUT, ERROR_TIMEOUT},
    {ECANCELED, ERROR_OPERATION_ABORTED},
    {EFAULT, ERROR_NOACCESS},
    {EILSEQ, ERROR_NO_UNICODE_TRANSLATION},
};
} // namespace

extern "C" WINAPI_EXPORT DWORD WINAPI GetLastError(void)
{
    return t_lastError;
}

extern "C" WINAPI_EXPORT void WINAPI SetLastError(DWORD dwErrCode)
{
    t_lastError = dwErrCode;
}

namespace platform
{
// Zero maps to ERROR_SUCCESS through the table's first row; a value without a row becomes
// ERROR_GEN_FAILURE, so an unknown error is not mistaken for success.
DWORD Win32ErrorFromErrno(int error)
{
    for (const ErrnoMapping& m : kErrnoMap)
        if (m.error == error)
            return m.win32;
    return ERROR_GEN_FAILURE;
}

// Call this straight after the failing C library call, because a later call may change errno.
// Where cleanup comes first, save errno and pass it to the overload below.
void SetLastErrorFromErrno()
{
    SetLastErrorFromErrno(errno);
}

void SetLastErrorFromErrno(int error)
{
    t_lastError = Win32ErrorFromErrno(error);
}
} // namespace platform
