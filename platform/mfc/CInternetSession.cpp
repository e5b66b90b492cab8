// The internet session: settings, options, OpenURL and connections.
#include "platform/mfc/CInternetSession.h"

#include "platform/inet/UrlCanonicalize.h"
#include "platform/mfc/CHttpFile.h"
#include "platform/mfc/CInternetConnection.h"
#include "platform/mfc/CInternetException.h"
#include "platform/mfc/CInternetLocalFile.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winerror.h"

#include <cstring>
#include <memory>

using platform::inet::SessionSettings;
using platform::inet::UrlParts;
using platform::inet::UrlScheme;

namespace
{
// Keeps the settings of an internet session in a shared HttpSession core and opens files and
// connections on it. The constructor fills the settings and creates the core; SetOption and
// QueryOption then work on the core's settings in place. Both find a timeout through this one
// mapping, where null means that the option is not a timeout. OpenURL chooses a local file or an
// HTTP request by the URL's scheme, and GetHttpConnection makes connections that share the core.
DWORD* TimeoutOption(SessionSettings& settings, DWORD option)
{
    switch (option)
    {
    case INTERNET_OPTION_CONNECT_TIMEOUT:
        return &settings.connectTimeout;
    case INTERNET_OPTION_SEND_TIMEOUT:
    case INTERNET_OPTION_DATA_SEND_TIMEOUT:
        return &settings.sendTimeout;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT:
        return &settings.receiveTimeout;
    default:
        return nullptr;
    }
}

// Sets the error and gives the result together, so that a failing option call is a single return
// statement.
BOOL Failure(DWORD error)
{
    SetLastError(error);
    return FALSE;
}
} // namespace

CInternetSession::CInternetSession(LPCTSTR pstrAgent, DWORD_PTR dwContext, DWORD dwAccessType,
                                   LPCTSTR pstrProxyName, LPCTSTR pstrProxyBypass, DWORD dwFlags)
    : m_dwContext(dwContext)
{
    SessionSettings settings;
    // An empty agent counts as given; only null falls back to the application's name. Without an
    // application or a name, the default of SessionSettings stays.
    if (pstrAgent)
        settings.agent = pstrAgent;
    else if (CWinApp* app = AfxGetApp(); app && app->m_pszAppName)
        settings.agent = app->m_pszAppName;
    settings.accessType = dwAccessType;
    // A std::string cannot be assigned from a null pointer, so null becomes empty text.
    settings.proxy = pstrProxyName ? pstrProxyName : "";
    settings.proxyBypass = pstrProxyBypass ? pstrProxyBypass : "";
    m_session = platform::inet::HttpSession::Create(settings);
}

CInternetSession::~CInternetSession()
{
    Close();
}

void CInternetSession::Close()
{
    // Closes the core itself, not just this object's share of it, so connections and files that
    // hold the same core are affected too.
    m_session->Close();
}

BOOL CInternetSession::SetOption(DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength, DWORD)
{
    if (!lpBuffer)
        return Failure(ERROR_INVALID_PARAMETER);
    SessionSettings& settings = m_session->Settings();
    if (DWORD* timeout = TimeoutOption(settings, dwOption))
    {
        // Setting needs the exact size, while QueryOption also accepts a larger buffer.
        if (dwBufferLength != sizeof(DWORD))
            return Failure(ERROR_INTERNET_BAD_OPTION_LENGTH);
        // Copied as bytes, since the caller's buffer need not be aligned for a DWORD.
        std::memcpy(timeout, lpBuffer, sizeof(DWORD));
        return TRUE;
    }
    if (dwOption == INTERNET_OPTION_USER_AGENT)
    {
        const char* text = static_cast<const char*>(lpBuffer);
        // Stops at the NUL or at the given length, whichever comes first: "abc" stores 3
        // characters with length 3 or 4.
        settings.agent.assign(text, strnlen(text, dwBufferLength));
        return TRUE;
    }
    return Failure(ERROR_INTERNET_INVALID_OPTION);
}

BOOL CInternetSession::SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags)
{
    // The address of the parameter is enough, as the bytes are copied before the call returns.
    return SetOption(dwOption, &dwValue, sizeof dwValue, dwFlags);
}

BOOL CInternetSession::QueryOption(DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufLen) const
{
    if (!lpdwBufLen)
        return Failure(ERROR_INVALID_PARAMETER);
    SessionSettings& settings = m_session->Settings();
    if (DWORD* timeout = TimeoutOption(settings, dwOption))
    {
        // The size needed is reported before failing, so a caller can ask with a null buffer and
        // then try again.
        if (!lpBuffer || *lpdwBufLen < sizeof(DWORD))
        {
            *lpdwBufLen = sizeof(DWORD);
            return Failure(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(lpBuffer, timeout, sizeof(DWORD));
        *lpdwBufLen = sizeof(DWORD);
        return TRUE;
    }
    if (dwOption == INTERNET_OPTION_USER_AGENT)
    {
        const std::string& agent = settings.agent;
        // The length has two meanings: on failure it includes the NUL, on success it does not. For
        // the agent "abc" that is 4, then 3.
        if (!lpBuffer || *lpdwBufLen < agent.size() + 1)
        {
            *lpdwBufLen = static_cast<DWORD>(agent.size() + 1);
            return Failure(ERROR_INSUFFICIENT_BUFFER);
        }
        std::memcpy(lpBuffer, agent.c_str(), agent.size() + 1);
        *lpdwBufLen = static_cast<DWORD>(agent.size());
        return TRUE;
    }
    return Failure(ERROR_INTERNET_INVALID_OPTION);
}

BOOL CInternetSession::QueryOption(DWORD dwOption, DWORD& dwValue) const
{
    DWORD length = sizeof dwValue;
    return QueryOption(dwOption, &dwValue, &length);
}

BOOL CInternetSession::QueryOption(DWORD dwOption, CString& refString) const
{
    DWORD length = 0;
    // This first call is meant to fail, and to leave the size in length. Another error, such as an
    // unknown option, ends here with refString unchanged.
    if (QueryOption(dwOption, nullptr, &length) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return FALSE;
    std::string text(length, '\0');
    if (!QueryOption(dwOption, text.data(), &length))
        return FALSE;
    // Drops the room made for the NUL: 4 bytes become the 3 of "abc".
    text.resize(length);
    refString = CString(text);
    return TRUE;
}

CStdioFile* CInternetSession::OpenURL(LPCTSTR pstrURL, DWORD_PTR dwContext, DWORD dwFlags,
                                      LPCTSTR pstrHeaders, DWORD dwHeadersLength)
{
    if (m_session->IsClosed())
        AfxThrowInternetException(dwContext, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    std::string url;
    UrlParts parts;
    // A null or malformed URL gives null, whereas a closed session, an unsupported scheme or a
    // failed open throws; callers have to handle both.
    if (!pstrURL || platform::inet::CanonicalizeUrl(pstrURL, 0, url) != ERROR_SUCCESS ||
        platform::inet::SplitUrl(url, parts) != ERROR_SUCCESS)
        return nullptr;
    if (parts.scheme == UrlScheme::File)
    {
        // The file layer needs the plain name, so "a%20b" is opened as "a b". The file object
        // still keeps the canonical URL in its encoded form.
        std::string path = platform::inet::PercentDecode(parts.object);
        return new CInternetLocalFile(path.c_str(), url.c_str(), dwContext);
    }
    if (parts.scheme != UrlScheme::Http && parts.scheme != UrlScheme::Https)
        AfxThrowInternetException(dwContext, ERROR_INTERNET_UNRECOGNIZED_SCHEME);

    platform::inet::HttpRequest request;
    request.url = url;
    request.user = parts.user;
    request.password = parts.password;
    // The scheme decides on https here, so callers need not pass INTERNET_FLAG_SECURE themselves.
    request.flags = dwFlags | (parts.scheme == UrlScheme::Https ? INTERNET_FLAG_SECURE : 0);
    // SendRequest throws when it fails; the unique_ptr then deletes the file. After a successful
    // send, release passes ownership to the caller.
    std::unique_ptr<CHttpFile> file(
        new CHttpFile(m_session, request, parts.object.c_str(), dwContext));
    file->SendRequest(pstrHeaders, dwHeadersLength);
    return file.release();
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR pstrServer, INTERNET_PORT nPort,
                                                     LPCTSTR pstrUserName, LPCTSTR pstrPassword)
{
    // The caller owns the connection, which keeps a plain pointer to this session. Without flags
    // its requests use http unless OpenRequest is given INTERNET_FLAG_SECURE.
    return new CHttpConnection(this, pstrServer, nPort, pstrUserName, pstrPassword, m_dwContext);
}

CHttpConnection* CInternetSession::GetHttpConnection(LPCTSTR pstrServer, DWORD dwFlags,
                                                     INTERNET_PORT nPort, LPCTSTR pstrUserName,
                                                     LPCTSTR pstrPassword)
{
    // The context is the session's own, so errors thrown while connecting carry the value given to
    // the session's constructor.
    return new CHttpConnection(this, pstrServer, dwFlags, nPort, pstrUserName, pstrPassword,
                               m_dwContext);
}
