// The platform's root folder and the mapping of Windows paths onto it.
#include "platform/win/paths.h"

#include <cctype>
#include <cstdlib>

namespace platform
{
std::string Root()
{
    if (const char* root = std::getenv("QUILLARET_ROOT"); root && *root)
        return root;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/quillaret";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/quillaret";
}

std::string MapPath(const std::string& windowsPath)
{
    std::string path = windowsPath;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    {
        std::string rest = path.substr(2);
        if (rest.empty() || rest[0] != '/')
            rest = "/" + rest;
        return Root() + "/drive_" +
               static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))) + rest;
    }
    return path;
}
} // namespace platform
