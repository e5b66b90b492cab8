// Whole-file text reading and writing with code-page conversion, folder listing.
#include "script/TextFiles.h"

#include "platform/win/codepage.h"
#include "platform/win/paths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace script
{
namespace
{
std::string Lower(std::string text)
{
    // tolower is undefined for negative values, so bytes above 127 pass through unsigned char
    // first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Reason()
{
    // errno holds the last failure only until another call changes it, so ask right after the
    // failing operation.
    return std::strerror(errno);
}
} // namespace

unsigned EncodingCodePage(const std::string& name)
{
    std::string lower = Lower(name);
    if (lower == "utf-8" || lower == "utf8")
        return CP_UTF8;
    if (lower == "cp949" || lower == "949" || lower == "euc-kr" || lower == "ks_c_5601-1987")
        return 949;
    // 0 must be checked by the caller: as a code page number it would mean the system's ANSI page.
    return 0;
}

std::optional<std::string> ReadTextFile(const std::string& path, unsigned codePage,
                                        std::string* error)
{
    // The mapped path is used only for opening; messages quote the path as the script gave it.
    std::string hostPath = platform::MapPath(path);
    std::ifstream in(hostPath, std::ios::binary);
    if (!in)
    {
        *error = "cannot read " + path + ": " + Reason();
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string data = bytes.str();
    if (codePage == CP_UTF8 && data.compare(0, 3, "\xEF\xBB\xBF") == 0)
        data.erase(0, 3);
    std::u16string wide;
    // Decoding is strict, so a file in the wrong encoding is refused instead of being read with
    // replaced characters.
    if (!platform::TryToUtf16(data, codePage, wide, platform::InvalidInput::Fail))
    {
        *error = path + " is not " + (codePage == CP_UTF8 ? "UTF-8" : "code page 949") + " text";
        return std::nullopt;
    }
    std::string utf8;
    platform::TryFromUtf16(wide, CP_UTF8, utf8, platform::InvalidInput::Replace);
    return utf8;
}

bool WriteTextFile(const std::string& path, const std::string& utf8, unsigned codePage,
                   std::string* error)
{
    std::u16string wide;
    // The whole text is converted before the file is opened. Opening truncates, so a character the
    // code page lacks must be found while the old file is still intact.
    platform::TryToUtf16(utf8, CP_UTF8, wide, platform::InvalidInput::Replace);
    std::string bytes;
    if (!platform::TryFromUtf16(wide, codePage, bytes, platform::InvalidInput::Fail))
    {
        *error = "the text has characters that code page " + std::to_string(codePage) +
                 " lacks; " + path + " is not written";
        return false;
    }
    std::string hostPath = platform::MapPath(path);
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    // Small texts sit in the stream's buffer, so a full disk may show only at the flush.
    if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) ||
        !out.flush())
    {
        *error = "cannot write " + path + ": " + Reason();
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> ListFolder(const std::string& path, std::string* error)
{
    std::error_code ec;
    std::vector<std::string> names;
    // increment(ec) reports a failure in ec where ++ would throw.
    for (std::filesystem::directory_iterator it(platform::MapPath(path), ec), end;
         !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string() + (it->is_directory() ? "\\" : ""));
    if (ec)
    {
        *error = "cannot list " + path + ": " + ec.message();
        return std::nullopt;
    }
    // Directory order is unspecified. The sort compares bytes, so "B.txt" comes before "a.txt".
    std::sort(names.begin(), names.end());
    return names;
}

bool CreateFolder(const std::string& path, std::string* error)
{
    std::error_code ec;
    std::string hostPath = platform::MapPath(path);
    // The return value is false for a folder that already existed, so the check below decides
    // instead.
    std::filesystem::create_directories(hostPath, ec);
    if (!std::filesystem::is_directory(hostPath))
    {
        *error = "cannot create the folder " + path + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    return true;
}
} // namespace script
