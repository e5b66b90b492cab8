// CInternetConnection and CHttpConnection: a server of an internet session, and the HTTP
// requests opened on it. Opening a connection or a request does not touch the network; the
// request connects when it is sent, over a kept-alive connection of the session when there is
// one to the same server.
#pragma once

#include "platform/inet/HttpSession.h"
#include "platform/mfc/CObject.h"
#include "platform/mfc/CString.h"

#include <memory>

class CInternetSession;
class CHttpFile;

class WINAPI_EXPORT CInternetConnection : public CObject
{
public:
    // Throws CInternetException* (ERROR_INTERNET_INCORRECT_HANDLE_STATE) on a closed session,
    // ERROR_INTERNET_INVALID_URL without a server name.
    CInternetConnection(CInternetSession* pSession, LPCTSTR pstrServer,
                        INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER, DWORD_PTR dwContext = 1);
    ~CInternetConnection() override = default;

    CInternetSession* GetSession() const { return m_pSession; }
    CString GetServerName() const { return m_strServerName; }
    DWORD_PTR GetContext() const { return m_dwContext; }
    virtual void Close() { m_bClosed = true; }

protected:
    CInternetSession* m_pSession = nullptr;
    std::shared_ptr<platform::inet::HttpSession> m_session;
    CString m_strServerName;
    INTERNET_PORT m_nPort = INTERNET_INVALID_PORT_NUMBER;
    DWORD_PTR m_dwContext = 1;
    bool m_bClosed = false;
};

class WINAPI_EXPORT CHttpConnection : public CInternetConnection
{
public:
    enum
    {
        _HTTP_VERB_MIN = 0,
        HTTP_VERB_POST = 0,
        HTTP_VERB_GET = 1,
        HTTP_VERB_HEAD = 2,
        HTTP_VERB_PUT = 3,
        HTTP_VERB_LINK = 4,
        HTTP_VERB_DELETE = 5,
        HTTP_VERB_UNLINK = 6,
        _HTTP_VERB_MAX = 6,
    };

    // The port INTERNET_INVALID_PORT_NUMBER stands for 80 (443 for a secure connection). The
    // user name and password are sent when the server asks for them.
    CHttpConnection(CInternetSession* pSession, LPCTSTR pstrServer,
                    INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                    LPCTSTR pstrUserName = nullptr, LPCTSTR pstrPassword = nullptr,
                    DWORD_PTR dwContext = 1);
    // dwFlags INTERNET_FLAG_SECURE makes every request of the connection an https request.
    CHttpConnection(CInternetSession* pSession, LPCTSTR pstrServer, DWORD dwFlags,
                    INTERNET_PORT nPort = INTERNET_INVALID_PORT_NUMBER,
                    LPCTSTR pstrUserName = nullptr, LPCTSTR pstrPassword = nullptr,
                    DWORD_PTR dwContext = 1);

    // A request for the object (a path with its query; null is "/"), not yet sent. The verb is
    // a name ("GET") or one of HTTP_VERB_*; the accept types a null-terminated list; the
    // version "HTTP/1.0" or HTTP/1.1 by default; dwFlags INTERNET_FLAG_* as HttpTransfer.h
    // describes them (INTERNET_FLAG_SECURE for https). The caller deletes the file. Throws
    // CInternetException* on a closed connection or session (ERROR_INTERNET_INCORRECT_HANDLE_STATE)
    // and for an object that makes no URL (ERROR_INTERNET_INVALID_URL).
    CHttpFile* OpenRequest(LPCTSTR pstrVerb, LPCTSTR pstrObjectName, LPCTSTR pstrReferer = nullptr,
                           DWORD_PTR dwContext = 1, LPCTSTR* ppstrAcceptTypes = nullptr,
                           LPCTSTR pstrVersion = nullptr,
                           DWORD dwFlags = INTERNET_FLAG_EXISTING_CONNECT);
    CHttpFile* OpenRequest(int nVerb, LPCTSTR pstrObjectName, LPCTSTR pstrReferer = nullptr,
                           DWORD_PTR dwContext = 1, LPCTSTR* ppstrAcceptTypes = nullptr,
                           LPCTSTR pstrVersion = nullptr,
                           DWORD dwFlags = INTERNET_FLAG_EXISTING_CONNECT);

private:
    DWORD m_dwFlags = 0;
    CString m_strUserName;
    CString m_strPassword;
};
