// The registry's lock between processes: flock on a file beside the hives.
#include "platform/com/RegistryLock.h"

#include "platform/win/paths.h"

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform
{
bool RegistryLock::Acquire()
{
    Release();
    std::string folder = Root() + "/registry";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = folder + "/registry.lock";
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return false;
    while (::flock(m_fd, LOCK_EX) != 0)
    {
        if (errno != EINTR)
        {
            Release();
            return false;
        }
    }
    return true;
}

void RegistryLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor of this open file releases the flock
    m_fd = -1;
}
} // namespace platform
