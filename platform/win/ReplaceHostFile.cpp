// Replacing a host file's content through a new file beside it.
#include "platform/win/ReplaceHostFile.h"

#include "platform/win/winerror.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform
{
namespace
{
// Enough for stale files of earlier failed writes; beyond that something is wrong.
constexpr int kTemporaryNames = 100;

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            SetLastErrorFromErrno(n == 0 ? ENOSPC : errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

bool ReplaceHostFile(const std::string& hostPath, const std::string& bytes, mode_t mode)
{
    std::string temporary;
    int fd = -1;
    for (int i = 0; i < kTemporaryNames && fd < 0; ++i)
    {
        temporary = hostPath + ".partial" + (i ? "-" + std::to_string(i) : std::string());
        // O_EXCL also refuses a symbolic link at the name, dangling or not.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
        {
            SetLastErrorFromErrno();
            return false;
        }
    }
    if (fd < 0)
    {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    bool written = WriteAll(fd, bytes);
    if (::close(fd) != 0 && written)
    {
        SetLastErrorFromErrno();
        written = false;
    }
    if (written && std::rename(temporary.c_str(), hostPath.c_str()) == 0)
        return true;
    if (written)
        SetLastErrorFromErrno();
    ::unlink(temporary.c_str());
    return false;
}
} // namespace platform
