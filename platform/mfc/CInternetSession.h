// CInternetSession: the class library's internet session. Its requests share one HTTP client
// session (platform/inet/HttpSession.h): the access type and proxy, the agent, the timeouts and
// the kept-alive connections.
#pragma once

#include "platform/inet/HttpSession.h"
#include "platform/inet/wininet.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

#include <memory>

#define PRE_CONFIG_INTERNET_ACCESS INTERNET_OPEN_TYPE_PRECONFIG
#define LOCAL_INTERNET_ACCESS INTERNET_OPEN_TYPE_DIRECT
#define CERN_PROXY_INTERNET_ACCESS INTERNET_OPEN_TYPE_PROXY

class CHttpConnection;
class CStdioFile;

class WINAPI_EXPORT CInternetSession : public CObject
{
public:
    // pstrAgent null: the application's name (none without an application object). The access
    // type PRE_CONFIG_INTERNET_ACCESS takes the system's proxy settings (here the environment's
    // http_proxy, https_proxy and no_proxy), LOCAL_INTERNET_ACCESS none, CERN_PROXY_INTERNET_ACCESS
    // pstrProxyName with pstrProxyBypass (see SessionSettings). dwFlags (caching, asynchronous
    // mode) changes nothing here: nothing is cached and every call blocks.
    CInternetSession(LPCTSTR pstrAgent = nullptr, DWORD_PTR dwContext = 1,
                     DWORD dwAccessType = PRE_CONFIG_INTERNET_ACCESS, LPCTSTR pstrProxyName = nullptr,
                     LPCTSTR pstrProxyBypass = nullptr, DWORD dwFlags = 0);
    ~CInternetSession() override;

    // Ends the session: requests still running fail, new ones throw.
    virtual void Close();

    // The timeouts INTERNET_OPTION_CONNECT_TIMEOUT (60000 ms by default), _SEND_TIMEOUT and
    // _RECEIVE_TIMEOUT (30000 ms each; _DATA_SEND_ and _DATA_RECEIVE_TIMEOUT are the same
    // values), as DWORDs; INTERNET_OPTION_USER_AGENT as text. FALSE with GetLastError
    // ERROR_INTERNET_INVALID_OPTION for another option, ERROR_INTERNET_BAD_OPTION_LENGTH for a
    // DWORD option whose length is not 4, ERROR_INSUFFICIENT_BUFFER (and the length needed) for
    // a short query buffer. A changed option holds for requests sent afterwards.
    BOOL SetOption(DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength, DWORD dwFlags = 0);
    BOOL SetOption(DWORD dwOption, DWORD dwValue, DWORD dwFlags = 0);
    BOOL QueryOption(DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufLen) const;
    BOOL QueryOption(DWORD dwOption, DWORD& dwValue) const;
    BOOL QueryOption(DWORD dwOption, CString& refString) const;

    // Opens a URL for reading: http and https (a CHttpFile, the GET request sent and its
    // response's headers in; redirects followed as HttpTransfer.h says; credentials from the
    // URL sent when asked for), file (a CInternetLocalFile over the decoded path). Null when the
    // address cannot be parsed. Throws CInternetException*: ERROR_INTERNET_UNRECOGNIZED_SCHEME
    // for the other services (ftp and gopher included, which this platform does not serve), the
    // WinINet error of a failing request, the file layer's error for a file that cannot be
    // opened. pstrHeaders are extra request headers (dwHeadersLength 0 or -1: up to the NUL).
    // The caller deletes the file. https is real TLS with the system's certificate authorities.
    CStdioFile* OpenURL(LPCTSTR pstrURL, DWORD_PTR dwContext = 1,
                           DWORD dwFlags = INTERNET_FLAG_TRANSFER_ASCII, LPCTSTR pstrHeaders = nullptr,
                           DWORD dwHeadersLength = 0);

    // A connection to the server (nothing is sent yet); the caller deletes it.
    CHttpConnection* GetHttpConnection(LPCTSTR pstrServer,
                                       INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                       LPCTSTR pstrUserName = nullptr, LPCTSTR pstrPassword = nullptr);
    CHttpConnection* GetHttpConnection(LPCTSTR pstrServer, DWORD dwFlags,
                                       INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                                       LPCTSTR pstrUserName = nullptr, LPCTSTR pstrPassword = nullptr);

    DWORD_PTR GetContext() const { return m_dwContext; }
    const std::shared_ptr<platform::inet::HttpSession>& Core() const { return m_session; }

private:
    std::shared_ptr<platform::inet::HttpSession> m_session;
    DWORD_PTR m_dwContext = 1;
};
