// URL canonicalisation and splitting, and InternetCanonicalizeUrlA over them.
#include "platform/inet/UrlCanonicalize.h"

#include "platform/win/winerror.h"

#include <algorithm>
#include <cstring>

namespace platform::inet
{
namespace
{
// Turns URL text into one canonical spelling and takes canonical URLs apart. CanonicalizeUrl trims
// the text, recognises a local path or a scheme, and sends the remainder through the decode and
// encode steps, with dot segments resolved for web URLs only. SplitUrl expects that output: it
// compares scheme names exactly and leaves escapes in the object as they are. Host characters and
// ports are checked only when splitting, so a URL can canonicalise well and still fail to split.
// The exported C function adds the Windows buffer and last-error conventions, and no state is kept
// between calls.
struct SchemeRow
{
    const char* name;
    UrlScheme scheme;
};

// The names must be lower case, since SchemeByName compares them exactly with a scheme that
// CanonicalizeUrl has already folded.
const SchemeRow kSchemes[] = {
    {"ftp", UrlScheme::Ftp},       {"gopher", UrlScheme::Gopher},     {"http", UrlScheme::Http},
    {"https", UrlScheme::Https},   {"file", UrlScheme::File},         {"mailto", UrlScheme::Mailto},
    {"news", UrlScheme::News},     {"nntp", UrlScheme::Nntp},         {"telnet", UrlScheme::Telnet},
    {"wais", UrlScheme::Wais},     {"mid", UrlScheme::Mid},           {"cid", UrlScheme::Cid},
    {"prospero", UrlScheme::Prospero}, {"afs", UrlScheme::Afs},
};

UrlScheme SchemeByName(const std::string& name)
{
    for (const SchemeRow& row : kSchemes)
        if (name == row.name)
            return row.scheme;
    return UrlScheme::Unknown;
}

bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Plain ASCII ranges do not depend on the locale and are well defined for negative char values, so
// the bytes of a multibyte code page are never taken for letters.
bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Returns -1 for a character that is not a hex digit. SplitAuthority also uses this as a test for
// the characters of a bracketed address.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character after the colon decides: "C:", "C:\a" and "C:/a" are drives, while "C:a" is not
// and is later read as scheme "c". The size test comes first, so any offset may be passed.
bool IsDrive(const std::string& text, size_t at)
{
    return text.size() >= at + 2 && IsAlpha(text[at]) && text[at + 1] == ':' &&
           (text.size() == at + 2 || text[at + 2] == '\\' || text[at + 2] == '/');
}

// Whether an unflagged canonicalisation escapes the byte.
bool IsUnsafe(unsigned char c, bool filePath)
{
    // This test must come before strchr, which would find the terminating zero of its list and so
    // report a match for a zero byte.
    if (c <= 0x20 || c == 0x7F)
        return true;
    if (std::strchr("\"<>^`{|}", c))
        return true;
    return !filePath && (c >= 0x80 || c == '\\');
}

std::string Encode(const std::string& text, DWORD flags, bool filePath)
{
    // ICU_NO_ENCODE wins over the other encoding flags; neither ICU_ENCODE_SPACES_ONLY nor
    // ICU_ENCODE_PERCENT has an effect beside it.
    if (flags & ICU_NO_ENCODE)
        return text;
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
    {
        // Without the unsigned cast a byte of 0x80 or more could be negative, and the shift below
        // would index outside the hex digits.
        auto c = static_cast<unsigned char>(ch);
        // ICU_ENCODE_SPACES_ONLY replaces the whole rule, so a percent sign stays even with
        // ICU_ENCODE_PERCENT set.
        bool escape = (flags & ICU_ENCODE_SPACES_ONLY)
                          ? c == ' '
                          : IsUnsafe(c, filePath) || (c == '%' && (flags & ICU_ENCODE_PERCENT));
        if (escape)
        {
            out += '%';
            // The high four bits come first: a blank is 0x20, which gives digits 2 and 0 and so
            // "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        else
            out += ch;
    }
    return out;
}

// Decoding has to come first, or it would undo the escapes just made. With ICU_DECODE "%41%20"
// becomes "A " and then "A%20". With ICU_ENCODE_PERCENT alone an existing "%20" becomes "%2520".
std::string Transform(const std::string& text, DWORD flags, bool filePath)
{
    return Encode((flags & ICU_DECODE) ? PercentDecode(text) : text, flags, filePath);
}

// "." and ".." segments resolved as a relative reference's are.
std::string RemoveDotSegments(const std::string& path)
{
    std::string in = path;
    std::string out;
    // Each pass either drops a dot segment from the front of the input or moves one ordinary
    // segment to the output, so the input shrinks and the loop ends. For "/a/b/../c" the output
    // grows to "/a/b", "/../c" cuts it back to "/a", and "/c" is added, giving "/a/c".
    while (!in.empty())
    {
        if (in.rfind("../", 0) == 0)
            in.erase(0, 3);
        else if (in.rfind("./", 0) == 0)
            in.erase(0, 2);
        else if (in.rfind("/./", 0) == 0)
            in.erase(0, 2);
        else if (in == "/.")
            in = "/";
        else if (in.rfind("/../", 0) == 0 || in == "/..")
        {
            in = in.size() == 3 ? std::string("/") : in.substr(3);
            // Removes the last segment together with its slash. At the root there is nothing to
            // remove, so "/../x" becomes "/x".
            size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
        }
        else if (in == "." || in == "..")
            in.clear();
        else
        {
            // The search starts at 1 so that a leading slash moves with its segment and at least
            // one character is consumed.
            size_t next = in.find('/', 1);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

// Takes what follows the scheme's colon and treats authority, path and tail differently. The
// authority is never escaped, only its host is folded. A URL without "//", such as a mailto one,
// is handled as a path from its first character.
std::string CanonicalWebRest(const std::string& rest, DWORD flags)
{
    std::string out;
    size_t at = 0;
    if (rest.rfind("//", 0) == 0)
    {
        size_t end = rest.find_first_of("/?#", 2);
        if (end == std::string::npos)
            end = rest.size();
        std::string authority = rest.substr(2, end - 2);
        // Only what follows the last "@" is folded, because user names and passwords are
        // case-sensitive: "User:Pw@HOST" becomes "User:Pw@host".
        size_t hostStart = authority.rfind('@');
        hostStart = hostStart == std::string::npos ? 0 : hostStart + 1;
        std::transform(authority.begin() + static_cast<long>(hostStart), authority.end(),
                       authority.begin() + static_cast<long>(hostStart), Lower);
        out = "//" + authority;
        at = end;
    }
    size_t pathEnd = rest.find_first_of("?#", at);
    if (pathEnd == std::string::npos)
        pathEnd = rest.size();
    // The query is cut off before dot segments are resolved, so a "/../" inside a query stays as
    // written.
    std::string path = rest.substr(at, pathEnd - at);
    if (!(flags & ICU_NO_META))
        path = RemoveDotSegments(path);
    out += Transform(path, flags, false);
    std::string tail = rest.substr(pathEnd);
    out += (flags & ICU_BROWSER_MODE) ? tail : Transform(tail, flags, false);
    return out;
}
} // namespace

bool IsLocalPath(const std::string& text)
{
    return IsDrive(text, 0) || text.rfind("\\\\", 0) == 0 || (!text.empty() && text[0] == '/');
}

std::string PercentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        int high = 0, low = 0;
        // Both digits must be present and valid, otherwise the percent sign is copied as an
        // ordinary character: "%4" and "%zz" stay unchanged. The text is decoded once only, so
        // "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size() && (high = HexValue(text[i + 1])) >= 0 &&
            (low = HexValue(text[i + 2])) >= 0)
        {
            out += static_cast<char>(high * 16 + low);
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

DWORD CanonicalizeUrl(const std::string& text, DWORD flags, std::string& result)
{
    size_t begin = 0;
    while (begin < text.size() && IsWhite(text[begin]))
        ++begin;
    size_t end = text.size();
    size_t query = text.find('?', begin);
    // A question mark anywhere after the leading white space protects the trailing white space,
    // which then belongs to the query.
    bool keepTrailing = (flags & ICU_BROWSER_MODE) && query != std::string::npos;
    while (!keepTrailing && end > begin && IsWhite(text[end - 1]))
        --end;
    std::string url = text.substr(begin, end - begin);
    if (url.empty())
        return ERROR_INTERNET_INVALID_URL;

    if (IsLocalPath(url))
    {
        result = "file://" + Transform(url, flags, true);
        return ERROR_SUCCESS;
    }
    // A scheme starts with a letter; digits, "+", "-" and "." count only after it. "www/a" stops
    // at the slash, not at a colon, and is refused instead of being given a default scheme.
    size_t colon = 0;
    while (colon < url.size() && (IsAlpha(url[colon]) || (colon > 0 && (IsDigit(url[colon]) ||
                                                                       url[colon] == '+' ||
                                                                       url[colon] == '-' ||
                                                                       url[colon] == '.'))))
        ++colon;
    if (colon == 0 || colon >= url.size() || url[colon] != ':')
        return ERROR_INTERNET_INVALID_URL;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), Lower);
    std::string rest = url.substr(colon + 1);
    // A file URL goes through as one path: no dot segments are resolved and no host is folded.
    if (scheme == "file")
        result = "file:" + Transform(rest, flags, true);
    else
        result = scheme + ":" + CanonicalWebRest(rest, flags);
    return ERROR_SUCCESS;
}

INTERNET_PORT DefaultPort(UrlScheme scheme)
{
    switch (scheme)
    {
    case UrlScheme::Ftp:
        return INTERNET_DEFAULT_FTP_PORT;
    case UrlScheme::Gopher:
        return INTERNET_DEFAULT_GOPHER_PORT;
    case UrlScheme::Http:
        return INTERNET_DEFAULT_HTTP_PORT;
    case UrlScheme::Https:
        return INTERNET_DEFAULT_HTTPS_PORT;
    default:
        return INTERNET_INVALID_PORT_NUMBER;
    }
}

namespace
{
// Accepts the several spellings of a file URL. "///C:/dir/a" loses two slashes and then the one
// before the drive, leaving "C:/dir/a". The object is not percent-decoded, so a caller that opens
// the file has to do that.
DWORD SplitFileUrl(const std::string& rest, UrlParts& parts)
{
    std::string path = rest;
    if (path.rfind("//", 0) == 0)
    {
        path.erase(0, 2);
        // Erases nine characters, the length of "localhost", and keeps the slash so that the rest
        // is not taken for a server name.
        if (path.rfind("localhost/", 0) == 0)
            path.erase(0, 9);
        if (!path.empty() && path[0] != '/' && path.rfind("\\\\", 0) != 0 && !IsDrive(path, 0))
        {
            // file://server/share/a: a network path.
            size_t slash = path.find_first_of("/\\");
            // The server is taken before the slashes are turned round; "server/share/a" then
            // becomes the object "\\server\share\a".
            parts.server = path.substr(0, slash);
            std::replace(path.begin(), path.end(), '/', '\\');
            path = "\\\\" + path;
        }
    }
    if (path.size() > 1 && path[0] == '/' && IsDrive(path, 1))
        path.erase(0, 1);
    if (path.empty())
        return ERROR_INTERNET_INVALID_URL;
    parts.object = path;
    return ERROR_SUCCESS;
}

bool IsHostChar(char c)
{
    return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%';
}

// Splits "user:password@host:port". On failure some parts may already be filled in, so the status
// must be looked at first.
DWORD SplitAuthority(const std::string& authority, UrlParts& parts)
{
    std::string hostPort = authority;
    size_t at = authority.rfind('@');
    if (at != std::string::npos)
    {
        std::string userInfo = authority.substr(0, at);
        hostPort = authority.substr(at + 1);
        size_t colon = userInfo.find(':');
        // Decoded after the split, so that an escaped "%3A" or "%40" in a user name or password is
        // not mistaken for a separator.
        parts.user = PercentDecode(userInfo.substr(0, colon));
        if (colon != std::string::npos)
            parts.password = PercentDecode(userInfo.substr(colon + 1));
    }
    std::string port;
    // A bracketed address holds colons of its own, so its port is looked for after the closing
    // bracket: "[::1]:8080" gives server "::1", without brackets, and port 8080.
    if (!hostPort.empty() && hostPort[0] == '[')
    {
        size_t close = hostPort.find(']');
        if (close == std::string::npos)
            return ERROR_INTERNET_INVALID_URL;
        parts.server = hostPort.substr(1, close - 1);
        std::string after = hostPort.substr(close + 1);
        if (!after.empty() && after[0] != ':')
            return ERROR_INTERNET_INVALID_URL;
        if (!after.empty())
            port = after.substr(1);
        for (char c : parts.server)
            if (!(HexValue(c) >= 0 || c == ':' || c == '.'))
                return ERROR_INTERNET_INVALID_URL;
    }
    else
    {
        size_t colon = hostPort.find(':');
        parts.server = hostPort.substr(0, colon);
        if (colon != std::string::npos)
            port = hostPort.substr(colon + 1);
        for (char c : parts.server)
            if (!IsHostChar(c))
                return ERROR_INTERNET_INVALID_URL;
    }
    if (parts.server.empty())
        return ERROR_INTERNET_INVALID_URL;
    // An empty port, as in "host:", is accepted and leaves the default that SplitUrl has set.
    if (!port.empty())
    {
        // At most five digits keep std::stoi from overflowing, and the digit test keeps it from
        // throwing or accepting a sign. "99999" passes here and is refused by the range test.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit))
            return ERROR_INTERNET_INVALID_URL;
        int value = std::stoi(port);
        if (value <= 0 || value > 65535)
            return ERROR_INTERNET_INVALID_URL;
        parts.port = static_cast<INTERNET_PORT>(value);
    }
    return ERROR_SUCCESS;
}
} // namespace

DWORD SplitUrl(const std::string& url, UrlParts& parts)
{
    parts = UrlParts();
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return ERROR_INTERNET_INVALID_URL;
    parts.schemeName = url.substr(0, colon);
    parts.scheme = SchemeByName(parts.schemeName);
    std::string rest = url.substr(colon + 1);
    if (parts.scheme == UrlScheme::File)
        return SplitFileUrl(rest, parts);

    // Set before the authority is split, since SplitAuthority overwrites it only for an explicit
    // port. A file URL has returned by now and keeps the invalid port number.
    parts.port = DefaultPort(parts.scheme);
    DWORD status = ERROR_SUCCESS;
    if (rest.rfind("//", 0) == 0)
    {
        size_t end = rest.find_first_of("/?#", 2);
        if (end == std::string::npos)
            end = rest.size();
        status = SplitAuthority(rest.substr(2, end - 2), parts);
        std::string object = rest.substr(end);
        object = object.substr(0, object.find('#'));
        // A query directly after the host still needs a path: "//h?x=1" gives the object "/?x=1".
        if (object.empty() || object[0] != '/')
            object = "/" + object;
        parts.object = object;
    }
    else if (parts.scheme == UrlScheme::Http || parts.scheme == UrlScheme::Https ||
             parts.scheme == UrlScheme::Ftp || parts.scheme == UrlScheme::Gopher)
        status = ERROR_INTERNET_INVALID_URL;
    else
        parts.object = rest;
    // Reported last, so a bad authority takes precedence and the parts are filled in for a scheme
    // that is merely unknown.
    if (status == ERROR_SUCCESS && parts.scheme == UrlScheme::Unknown)
        status = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    return status;
}
} // namespace platform::inet

// The length means two things on return: when the buffer is missing or too small it is the size
// needed with the terminating zero, on success the length without it. A result of 10 characters
// asks for 11 and then reports 10.
extern "C" WINAPI_EXPORT BOOL WINAPI InternetCanonicalizeUrlA(LPCSTR lpszUrl, LPSTR lpszBuffer,
                                                              LPDWORD lpdwBufferLength,
                                                              DWORD dwFlags)
{
    if (!lpszUrl || !lpdwBufferLength)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string result;
    DWORD status = platform::inet::CanonicalizeUrl(lpszUrl, dwFlags, result);
    if (status != ERROR_SUCCESS)
    {
        SetLastError(status);
        return FALSE;
    }
    if (!lpszBuffer || *lpdwBufferLength < result.size() + 1)
    {
        *lpdwBufferLength = static_cast<DWORD>(result.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(lpszBuffer, result.c_str(), result.size() + 1);
    *lpdwBufferLength = static_cast<DWORD>(result.size());
    return TRUE;
}
