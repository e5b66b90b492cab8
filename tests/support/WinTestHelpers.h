// Helpers for the base-service tests: writing and reading host files under the test root.
#pragma once

#include "platform/win/paths.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace wintest
{
inline void WriteHostFile(const std::string& windowsPath, const std::string& bytes)
{
    std::ofstream out(platform::MapPath(windowsPath), std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadHostFile(const std::string& windowsPath)
{
    std::ifstream in(platform::MapPath(windowsPath), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool HostExists(const std::string& windowsPath)
{
    struct stat st;
    return stat(platform::MapPath(windowsPath).c_str(), &st) == 0;
}

// Sets a file's last-write (and access) time to a Unix time in seconds.
inline void SetHostMtime(const std::string& windowsPath, time_t seconds)
{
    struct utimbuf times
    {
        seconds, seconds
    };
    utime(platform::MapPath(windowsPath).c_str(), &times);
}
} // namespace wintest
