// Connections of an internet session and the HTTP requests opened on them.
#include "platform/mfc/CInternetConnection.h"

#include "platform/inet/UrlCanonicalize.h"
#include "platform/mfc/CHttpFile.h"
#include "platform/mfc/CInternetException.h"
#include "platform/mfc/CInternetSession.h"
#include "platform/win/winerror.h"

namespace
{
// Turns a server name, a port and an object name into a CHttpFile that is ready to send. The
// constructors check the session and the server and keep the settings. OpenRequest by verb number
// looks the name up here and calls OpenRequest by name, which builds and checks the URL and copies
// the settings into an HttpRequest. The table is indexed by HTTP_VERB_*, so its order must follow
// that enum: 0 is POST, 6 is UNLINK.
const char* const kVerbs[] = {"POST", "GET", "HEAD", "PUT", "LINK", "DELETE", "UNLINK"};
}

CInternetConnection::CInternetConnection(CInternetSession* pSession, LPCTSTR pstrServer,
                                         INTERNET_PORT nPort, DWORD_PTR dwContext)
    : m_pSession(pSession), m_strServerName(pstrServer), m_nPort(nPort), m_dwContext(dwContext)
{
    // The null test has to come first, as the second test goes through the pointer.
    if (!pSession || pSession->Core()->IsClosed())
        AfxThrowInternetException(dwContext, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    if (m_strServerName.IsEmpty())
        AfxThrowInternetException(dwContext, ERROR_INTERNET_INVALID_URL);
    // Shares ownership of the session's core, while m_pSession is a plain pointer that does not
    // keep the session object alive.
    m_session = pSession->Core();
}

CHttpConnection::CHttpConnection(CInternetSession* pSession, LPCTSTR pstrServer,
                                 INTERNET_PORT nPort, LPCTSTR pstrUserName, LPCTSTR pstrPassword,
                                 DWORD_PTR dwContext)
    : CHttpConnection(pSession, pstrServer, 0, nPort, pstrUserName, pstrPassword, dwContext)
{
}

CHttpConnection::CHttpConnection(CInternetSession* pSession, LPCTSTR pstrServer, DWORD dwFlags,
                                 INTERNET_PORT nPort, LPCTSTR pstrUserName, LPCTSTR pstrPassword,
                                 DWORD_PTR dwContext)
    : CInternetConnection(pSession, pstrServer, nPort, dwContext), m_dwFlags(dwFlags),
      m_strUserName(pstrUserName), m_strPassword(pstrPassword)
{
}

CHttpFile* CHttpConnection::OpenRequest(int nVerb, LPCTSTR pstrObjectName, LPCTSTR pstrReferer,
                                        DWORD_PTR dwContext, LPCTSTR* ppstrAcceptTypes,
                                        LPCTSTR pstrVersion, DWORD dwFlags)
{
    // Guards the index into kVerbs, which has entries 0 to 6; a 7 would read past its end.
    if (nVerb < _HTTP_VERB_MIN || nVerb > _HTTP_VERB_MAX)
        AfxThrowInternetException(dwContext, ERROR_INVALID_PARAMETER);
    return OpenRequest(kVerbs[nVerb], pstrObjectName, pstrReferer, dwContext, ppstrAcceptTypes,
                       pstrVersion, dwFlags);
}

CHttpFile* CHttpConnection::OpenRequest(LPCTSTR pstrVerb, LPCTSTR pstrObjectName,
                                        LPCTSTR pstrReferer, DWORD_PTR dwContext,
                                        LPCTSTR* ppstrAcceptTypes, LPCTSTR pstrVersion,
                                        DWORD dwFlags)
{
    if (m_bClosed || m_session->IsClosed())
        AfxThrowInternetException(dwContext, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // Of the connection's flags only the secure one reaches the request. A request can thus ask
    // for https on a plain connection, but cannot ask for http on a secure one.
    DWORD flags = dwFlags | (m_dwFlags & INTERNET_FLAG_SECURE);
    bool secure = (flags & INTERNET_FLAG_SECURE) != 0;
    // A port given to the connection wins over the scheme's default: with 8080 a secure request
    // goes to 8080, not to 443.
    INTERNET_PORT port = m_nPort != INTERNET_INVALID_PORT_NUMBER
                             ? m_nPort
                             : (secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT);
    std::string object = pstrObjectName && *pstrObjectName ? pstrObjectName : "/";
    // "a?x=1" becomes "/a?x=1"; without the slash it would run into the port number in front of
    // it.
    if (object[0] != '/')
        object = "/" + object;
    std::string server = m_strServerName.Str();
    // An IPv6 address such as "::1" becomes "[::1]", so that its colons are not taken for the one
    // before the port. The constructor refuses an empty name, so server[0] is a character of it.
    if (server.find(':') != std::string::npos && server[0] != '[')
        server = "[" + server + "]";
    std::string url;
    platform::inet::UrlParts parts;
    if (platform::inet::CanonicalizeUrl((secure ? "https://" : "http://") + server + ":" +
                                            std::to_string(port) + object,
                                        ICU_NO_META, url) != ERROR_SUCCESS ||
        platform::inet::SplitUrl(url, parts) != ERROR_SUCCESS)
        AfxThrowInternetException(dwContext, ERROR_INTERNET_INVALID_URL);

    platform::inet::HttpRequest request;
    request.verb = pstrVerb && *pstrVerb ? pstrVerb : "GET";
    request.url = url;
    request.referer = pstrReferer ? pstrReferer : "";
    request.version = pstrVersion ? pstrVersion : "";
    // {"text/html", "image/png", nullptr} gives "text/html, image/png"; a null list leaves the
    // field empty.
    for (LPCTSTR* type = ppstrAcceptTypes; type && *type; ++type)
        request.accept += (request.accept.empty() ? "" : ", ") + std::string(*type);
    request.user = m_strUserName.Str();
    request.password = m_strPassword.Str();
    request.flags = flags;
    // The file gets the object as completed above, with its leading slash but before
    // canonicalization.
    return new CHttpFile(m_session, request, object.c_str(), dwContext);
}
