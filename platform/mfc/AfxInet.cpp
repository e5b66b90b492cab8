// AfxParseURL and AfxParseURLEx over the platform's URL canonicalisation.
#include "platform/mfc/AfxInet.h"

#include "platform/inet/UrlCanonicalize.h"
#include "platform/win/winerror.h"

namespace
{
// Offers URL parsing in the MFC form on top of the platform's URL code. A URL is first
// canonicalised and then split, and the parts are copied into the caller's references with the
// scheme translated to an AFX_INET_SERVICE_* number. AfxParseURL is the same path with no flags
// and without the credentials.
DWORD ServiceType(platform::inet::UrlScheme scheme)
{
    using platform::inet::UrlScheme;
    switch (scheme)
    {
    case UrlScheme::Ftp:
        return AFX_INET_SERVICE_FTP;
    case UrlScheme::Gopher:
        return AFX_INET_SERVICE_GOPHER;
    case UrlScheme::Http:
        return AFX_INET_SERVICE_HTTP;
    case UrlScheme::Https:
        return AFX_INET_SERVICE_HTTPS;
    case UrlScheme::File:
        return AFX_INET_SERVICE_FILE;
    case UrlScheme::Mailto:
        return AFX_INET_SERVICE_MAILTO;
    case UrlScheme::News:
        return AFX_INET_SERVICE_NEWS;
    case UrlScheme::Nntp:
        return AFX_INET_SERVICE_NNTP;
    case UrlScheme::Telnet:
        return AFX_INET_SERVICE_TELNET;
    case UrlScheme::Wais:
        return AFX_INET_SERVICE_WAIS;
    case UrlScheme::Mid:
        return AFX_INET_SERVICE_MID;
    case UrlScheme::Cid:
        return AFX_INET_SERVICE_CID;
    case UrlScheme::Prospero:
        return AFX_INET_SERVICE_PROSPERO;
    case UrlScheme::Afs:
        return AFX_INET_SERVICE_AFS;
    default:
        return AFX_INET_SERVICE_UNK;
    }
}

// The flags a caller may pass on; other bits are dropped silently and do not cause a failure.
const DWORD kCanonicalizeFlags = ICU_NO_ENCODE | ICU_DECODE | ICU_NO_META |
                                 ICU_ENCODE_SPACES_ONLY | ICU_BROWSER_MODE | ICU_ENCODE_PERCENT;
} // namespace

BOOL AfxParseURLEx(LPCTSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject,
                   INTERNET_PORT& nPort, CString& strUsername, CString& strPassword, DWORD dwFlags)
{
    // The outputs are reset first, so a failed call leaves empty strings and an invalid port, not
    // values from an earlier URL.
    dwServiceType = AFX_INET_SERVICE_UNK;
    strServer.Empty();
    strObject.Empty();
    strUsername.Empty();
    strPassword.Empty();
    nPort = INTERNET_INVALID_PORT_NUMBER;
    std::string canonical;
    platform::inet::UrlParts parts;
    if (!pstrURL ||
        platform::inet::CanonicalizeUrl(pstrURL, dwFlags & kCanonicalizeFlags, canonical) !=
            ERROR_SUCCESS ||
        platform::inet::SplitUrl(canonical, parts) != ERROR_SUCCESS)
        return FALSE;
    // Reached only when both steps succeeded. An unknown scheme makes SplitUrl fail, so its partly
    // filled parts never get here.
    dwServiceType = ServiceType(parts.scheme);
    strServer = CString(parts.server);
    strObject = CString(parts.object);
    strUsername = CString(parts.user);
    strPassword = CString(parts.password);
    nPort = parts.port;
    return TRUE;
}

BOOL AfxParseURL(LPCTSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject,
                 INTERNET_PORT& nPort)
{
    // Credentials in the URL are parsed and then discarded; the caller is not told that there were
    // some.
    CString user, password;
    return AfxParseURLEx(pstrURL, dwServiceType, strServer, strObject, nPort, user, password, 0);
}
