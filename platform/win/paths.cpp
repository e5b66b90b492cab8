// The platform's root folder, the mapping of Windows paths onto it, and the check that
// symbolic links keep a path inside it.
#include "platform/win/paths.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{
bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDrive(std::string_view path)
{
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// The components of a path with "." and empty ones dropped and ".." taken back lexically, as
// Windows resolves them. `climbs` counts the ".." that went above the start.
std::vector<std::string_view> Components(std::string_view path, size_t& climbs)
{
    std::vector<std::string_view> parts;
    climbs = 0;
    size_t pos = 0;
    while (pos < path.size())
    {
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        std::string_view part = path.substr(pos, end - pos);
        if (part == "..")
        {
            if (parts.empty())
                ++climbs;
            else
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        pos = end + 1;
    }
    return parts;
}

// Appends the components to head, one separator between each; a folder (trailing, or no
// components at all) keeps its final separator.
std::string Join(std::string head, const std::vector<std::string_view>& parts, bool trailing)
{
    for (std::string_view part : parts)
    {
        if (!head.empty() && head.back() != '/')
            head += '/';
        head += part;
    }
    if ((parts.empty() || trailing) && !head.empty() && head.back() != '/')
        head += '/';
    return head;
}

// A rooted path below `top`: ".." at the top stays there.
std::string Below(const std::string& top, std::string_view rest)
{
    size_t climbs = 0;
    std::vector<std::string_view> parts = Components(rest, climbs);
    return Join(top, parts, !rest.empty() && IsSeparator(rest.back()));
}

bool StartsWithFolder(std::string_view path, std::string_view folder)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder.back() == '/';
}

std::string CurrentFolder()
{
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

// The host path made absolute against the current folder, split at its slashes (empty, "."
// and ".." components kept).
std::vector<std::string> SplitAbsolute(const std::string& hostPath)
{
    std::string absolute =
        !hostPath.empty() && hostPath[0] == '/' ? hostPath : CurrentFolder() + "/" + hostPath;
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= absolute.size())
    {
        size_t end = absolute.find('/', pos);
        if (end == std::string::npos)
            end = absolute.size();
        parts.push_back(absolute.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

std::string JoinAbsolute(const std::vector<std::string>& parts)
{
    std::string path;
    for (const std::string& part : parts)
        path += "/" + part;
    return path.empty() ? "/" : path;
}

// The absolute form of a host path with "." and ".." resolved lexically.
std::string Lexical(const std::string& hostPath)
{
    std::vector<std::string> parts;
    for (std::string& part : SplitAbsolute(hostPath))
    {
        if (part == "..")
        {
            if (!parts.empty())
                parts.pop_back();
        }
        else if (!part.empty() && part != ".")
            parts.push_back(std::move(part));
    }
    return JoinAbsolute(parts);
}

// The host path as the kernel resolves it: every symbolic link along it followed (the last
// component's only with FinalLink::Follow) as far as the path exists, and what does not exist
// appended as written. nullopt when the links loop or cannot be read.
std::optional<std::string> ResolveLinks(const std::string& hostPath, FinalLink final)
{
    std::vector<std::string> pending = SplitAbsolute(hostPath); // the next component last
    std::reverse(pending.begin(), pending.end());
    std::vector<std::string> resolved;
    bool missing = false;
    int links = 0;
    while (!pending.empty())
    {
        std::string part = std::move(pending.back());
        pending.pop_back();
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            if (!resolved.empty())
                resolved.pop_back();
            continue;
        }
        resolved.push_back(std::move(part));
        if (missing)
            continue;
        std::string here = JoinAbsolute(resolved);
        struct stat st;
        if (lstat(here.c_str(), &st) != 0)
        {
            missing = true;
            continue;
        }
        if (!S_ISLNK(st.st_mode) || (pending.empty() && final == FinalLink::Keep))
            continue;
        if (++links > 40) // the kernel's own limit
            return std::nullopt;
        std::string target(PATH_MAX, '\0');
        ssize_t n = readlink(here.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size())
            return std::nullopt;
        target.resize(static_cast<size_t>(n));
        resolved.pop_back();
        if (target[0] == '/')
            resolved.clear();
        else
            target = "/" + target; // SplitAbsolute must not put the current folder in front
        std::vector<std::string> targetParts = SplitAbsolute(target);
        pending.insert(pending.end(), targetParts.rbegin(), targetParts.rend());
    }
    return JoinAbsolute(resolved);
}

// Where a folder inside the root is, as the drive letter and the depth below its top; nullopt
// when the folder is not on a drive.
struct DrivePlace
{
    char drive;
    size_t depth;
};

std::optional<DrivePlace> PlaceOnDrive(const std::string& hostFolder)
{
    for (const std::string& root :
         {Lexical(Root()), ResolveLinks(Root(), FinalLink::Follow).value_or("")})
    {
        std::string prefix = root + "/drive_";
        if (root.empty() || hostFolder.size() < prefix.size() + 1 ||
            hostFolder.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string_view rest = std::string_view(hostFolder).substr(prefix.size() + 1);
        if (!std::isalpha(static_cast<unsigned char>(hostFolder[prefix.size()])) ||
            (!rest.empty() && rest[0] != '/'))
            continue;
        size_t climbs = 0;
        return DrivePlace{hostFolder[prefix.size()], Components(rest, climbs).size()};
    }
    return std::nullopt;
}
} // namespace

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
    std::string_view path = windowsPath;
    // "\\?\" and "\\.\" only ask Windows to pass the rest on as it is; the rest is a drive
    // path or "UNC\server\share\...".
    bool unc = false;
    if (path.size() >= 4 && path[0] == '\\' && path[1] == '\\' &&
        (path[2] == '?' || path[2] == '.') && path[3] == '\\')
    {
        path.remove_prefix(4);
        if (path.size() >= 4 && Lower(path[0]) == 'u' && Lower(path[1]) == 'n' &&
            Lower(path[2]) == 'c' && IsSeparator(path[3]))
        {
            path.remove_prefix(4);
            unc = true;
        }
    }
    else if (path.size() >= 2 && path[0] == '\\' && IsSeparator(path[1]))
    {
        path.remove_prefix(2);
        unc = true;
    }
    if (unc)
        return Below(Root() + "/unc", path);
    if (IsDrive(path))
        return Below(Root() + "/drive_" + Lower(path[0]), path.substr(2));
    if (!path.empty() && path[0] == '\\')
    {
        // The top of the current drive (C: when the current folder is on none).
        std::optional<DrivePlace> here = PlaceOnDrive(CurrentFolder());
        return Below(Root() + "/drive_" + (here ? here->drive : 'c'), path);
    }
    if (!path.empty() && path[0] == '/')
    {
        std::string posix(path);
        for (char& c : posix)
            if (c == '\\')
                c = '/';
        return posix;
    }
    if (path.empty())
        return std::string();
    // Relative to the current folder, which a path climbs no higher than its drive's top.
    size_t climbs = 0;
    std::vector<std::string_view> parts = Components(path, climbs);
    if (climbs > 0)
        if (std::optional<DrivePlace> here = PlaceOnDrive(CurrentFolder()))
            climbs = std::min(climbs, here->depth);
    std::string up;
    for (size_t i = 0; i < climbs; ++i)
        up += i ? "/.." : "..";
    if (parts.empty())
        return up.empty() ? "." : up;
    return Join(up, parts, IsSeparator(path.back()));
}

std::string UnmapPath(const std::string& hostPath)
{
    std::string prefix = Root() + "/drive_";
    if (hostPath.size() < prefix.size() + 1 || hostPath.compare(0, prefix.size(), prefix) != 0)
        return hostPath;
    char drive = hostPath[prefix.size()];
    std::string rest = hostPath.substr(prefix.size() + 1);
    if (!std::isalpha(static_cast<unsigned char>(drive)) || (!rest.empty() && rest[0] != '/'))
        return hostPath;
    std::string path;
    path += static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    path += ':';
    path += rest.empty() ? "/" : rest;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

bool LeavesRoot(const std::string& hostPath, FinalLink final)
{
    std::string root = Lexical(Root());
    std::optional<std::string> realRoot = ResolveLinks(root, FinalLink::Follow);
    std::string lexical = Lexical(hostPath);
    if (!StartsWithFolder(lexical, root) && !(realRoot && StartsWithFolder(lexical, *realRoot)))
        return false; // not a path into the root: the mapping passed it through
    std::optional<std::string> real = ResolveLinks(hostPath, final);
    return !real || !realRoot || !StartsWithFolder(*real, *realRoot);
}
} // namespace platform
