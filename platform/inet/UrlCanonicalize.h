// URL canonicalisation and splitting, as InternetCanonicalizeUrl and the class library's URL
// parser do them: a local path becomes a file URL, unsafe characters become %XX escapes,
// "." and ".." segments of a web path are resolved, and a canonical URL splits into scheme,
// server, port, user, password and object.
#pragma once

#include "platform/inet/wininet.h"

#include <string>

namespace platform::inet
{
enum class UrlScheme
{
    Unknown,
    Ftp,
    Gopher,
    Http,
    Https,
    File,
    Mailto,
    News,
    Nntp,
    Telnet,
    Wais,
    Mid,
    Cid,
    Prospero,
    Afs,
};

// True for a local path: "X:\..." or "X:/..." (also "X:" alone), a network path "\\server\...",
// or a POSIX absolute path "/...".
bool IsLocalPath(const std::string& text);

// Canonicalises text with the ICU_* flags. Leading white space is dropped, and so is trailing
// white space (ICU_BROWSER_MODE keeps what follows a "?"). A local path becomes "file://" and
// the path. Without flags these characters become %XX escapes (upper-case hex): control
// characters, the blank and " < > ^ ` { | }; in a web URL also the backslash and bytes of
// 0x80 and more. A file path keeps its backslashes and its code-page characters, so that a
// file name in the ANSI code page is found again. "%" stays unless ICU_ENCODE_PERCENT.
// ICU_DECODE first turns every %XX into its byte; ICU_NO_ENCODE leaves characters as they
// are; ICU_ENCODE_SPACES_ONLY escapes blanks only; ICU_NO_META keeps "." and ".." segments
// of a web path; ICU_BROWSER_MODE neither decodes nor encodes what follows "?" or "#".
// The scheme and the host are folded to lower case. Returns ERROR_SUCCESS, or
// ERROR_INTERNET_INVALID_URL for text that is neither a URL with a scheme nor a local path.
DWORD CanonicalizeUrl(const std::string& text, DWORD flags, std::string& result);

struct UrlParts
{
    UrlScheme scheme = UrlScheme::Unknown;
    std::string schemeName;
    std::string server;
    // The URL's port, else the scheme's default port (ftp, gopher, http, https), else
    // INTERNET_INVALID_PORT_NUMBER.
    INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER;
    std::string user;
    std::string password;
    // A web URL's path ("/" when it has none) with its query; the fragment is not part of it.
    // A file URL's local path: "C:\dir\a.rtf" (also from "file:///C:/dir/a.rtf", as "C:/dir/a.rtf"),
    // a network path "\\server\share\a.rtf", or a POSIX path. A URL without "//" (mailto:,
    // news:): everything after the scheme.
    std::string object;
};

// Splits a canonical URL. Returns ERROR_SUCCESS; ERROR_INTERNET_INVALID_URL when a web URL
// has no server, a bad port or a character a host cannot hold, or a file URL has no path;
// ERROR_INTERNET_UNRECOGNIZED_SCHEME (with the parts filled in as far as they go) for a
// scheme that is not one of UrlScheme's.
DWORD SplitUrl(const std::string& url, UrlParts& parts);

// The scheme's default port, or INTERNET_INVALID_PORT_NUMBER.
INTERNET_PORT DefaultPort(UrlScheme scheme);

// Every %XX replaced by its byte.
WINAPI_EXPORT std::string PercentDecode(const std::string& text);
} // namespace platform::inet
