// The platform's root folder and the mapping of Windows paths onto it.
#include "platform/win/paths.h"

#include <cctype>
#include <cstdlib>

namespace platform
{
// The first source that is set and not empty wins. The result gets no trailing slash, so callers
// append "/drive_" themselves.
std::string Root()
{
    if (const char* root = std::getenv("QUILLARET_ROOT"); root && *root)
        return root;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/quillaret";
    const char* home = std::getenv("HOME");
    // Without a usable HOME the root becomes /tmp/.local/share/quillaret, so the result is never
    // empty.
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
        // The added slash makes "C:a", "C:\a" and "C:" valid under drive_c: the first two both
        // give drive_c/a, the last drive_c/.
        std::string rest = path.substr(2);
        if (rest.empty() || rest[0] != '/')
            rest = "/" + rest;
        return Root() + "/drive_" +
               static_cast<char>(std::tolower(static_cast<unsigned char>(path[0]))) + rest;
    }
    return path;
}

std::string UnmapPath(const std::string& hostPath)
{
    std::string prefix = Root() + "/drive_";
    // The extra 1 demands a character after the prefix, so reading the drive letter below stays in
    // range.
    if (hostPath.size() < prefix.size() + 1 || hostPath.compare(0, prefix.size(), prefix) != 0)
        return hostPath;
    char drive = hostPath[prefix.size()];
    std::string rest = hostPath.substr(prefix.size() + 1);
    // Rejects names such as drive_cd/x, where more than one letter follows the prefix.
    if (!std::isalpha(static_cast<unsigned char>(drive)) || (!rest.empty() && rest[0] != '/'))
        return hostPath;
    std::string path;
    path += static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    path += ':';
    // A bare drive_c folder becomes "C:\", the drive's root.
    path += rest.empty() ? "/" : rest;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}
} // namespace platform
