// The numbered pictures of --snapshot-each.
#include "host/SnapshotSeries.h"

#include "platform/user/RasterDevice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace host
{
bool SnapshotSeries::Prepare(std::string* why)
{
    if (m_folder.empty())
    {
        *why = "no folder given";
        return false;
    }
    // Each part of the path in turn, as mkdir -p does.
    for (size_t at = 1; at <= m_folder.size(); ++at)
    {
        if (at != m_folder.size() && m_folder[at] != '/')
            continue;
        std::string part = m_folder.substr(0, at);
        if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
        {
            *why = "cannot make " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(m_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    {
        *why = m_folder + " is not a folder";
        return false;
    }
    return true;
}

std::string SnapshotSeries::NextPath() const
{
    char name[32];
    std::snprintf(name, sizeof name, "%03d.png", m_next);
    return m_folder + "/" + name;
}

bool SnapshotSeries::Take()
{
    std::string path = NextPath();
    ++m_next;
    if (!platform::SnapshotScreen(path))
        return false;
    ++m_written;
    return true;
}
} // namespace host
