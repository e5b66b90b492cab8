// CHttpFile: an HTTP request and its response, made by CHttpConnection::OpenRequest (sent with
// SendRequest) or by CInternetSession::OpenURL (already sent); the response's status and
// headers through QueryInfo, its body through CInternetFile's reading members.
#pragma once

#include "platform/inet/HttpTransfer.h"
#include "platform/mfc/CInternetFile.h"

#include <memory>

class WINAPI_EXPORT CHttpFile : public CInternetFile
{
public:
    ~CHttpFile() override;

    // Headers for every later send, "Name: value" lines separated by CR LF (dwHeadersLen -1:
    // up to the NUL). HTTP_ADDREQ_FLAG_ADD_IF_NEW (the default) skips a header that is already
    // there, HTTP_ADDREQ_FLAG_ADD adds it anyway, HTTP_ADDREQ_FLAG_REPLACE replaces it (an
    // empty value removes it). FALSE for an empty text.
    BOOL AddRequestHeaders(LPCTSTR pstrHeaders, DWORD dwFlags = HTTP_ADDREQ_FLAG_ADD_IF_NEW,
                           int dwHeadersLen = -1);
    BOOL AddRequestHeaders(CString& str, DWORD dwFlags = HTTP_ADDREQ_FLAG_ADD_IF_NEW);

    // Sends the request with extra headers for this send (dwHeadersLen 0 or -1: up to the NUL)
    // and an optional body, and waits for the response's headers (redirects are followed, see
    // platform/inet/HttpTransfer.h). TRUE when a response came, whatever its status; a failure
    // (no connection, a timeout, a refused redirect) throws CInternetException* with the WinINet
    // error. FALSE, with ERROR_INTERNET_INCORRECT_HANDLE_STATE, on a closed file.
    BOOL SendRequest(LPCTSTR pstrHeaders = nullptr, DWORD dwHeadersLen = 0,
                     LPVOID lpOptional = nullptr, DWORD dwOptionalLen = 0);
    BOOL SendRequest(CString& strHeaders, LPVOID lpOptional = nullptr, DWORD dwOptionalLen = 0);

    // HttpQueryInfo: a level HTTP_QUERY_* (a header by name, or STATUS_CODE, STATUS_TEXT,
    // VERSION, REQUEST_METHOD, RAW_HEADERS, RAW_HEADERS_CRLF, CUSTOM with the header's name in
    // the buffer), optionally with HTTP_QUERY_FLAG_NUMBER (a DWORD) or
    // HTTP_QUERY_FLAG_REQUEST_HEADERS (the headers added to the request). *lpdwIndex picks the
    // occurrence of a repeated header and is moved to the next. Text comes NUL-terminated with
    // *lpdwBufferLength set to its length; a short buffer fails with ERROR_INSUFFICIENT_BUFFER
    // and the size needed; a missing header with ERROR_HTTP_HEADER_NOT_FOUND; before a response
    // with ERROR_INTERNET_INCORRECT_HANDLE_STATE; an unknown level with
    // ERROR_HTTP_INVALID_QUERY_REQUEST.
    BOOL QueryInfo(DWORD dwInfoLevel, LPVOID lpvBuffer, LPDWORD lpdwBufferLength,
                   LPDWORD lpdwIndex = nullptr) const;
    // As above into a string; for HTTP_QUERY_CUSTOM, str holds the header's name on the way in.
    BOOL QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD lpdwIndex = nullptr) const;
    BOOL QueryInfo(DWORD dwInfoLevel, DWORD& dwResult, LPDWORD lpdwIndex = nullptr) const;
    BOOL QueryInfoStatusCode(DWORD& dwStatusCode) const;

    CString GetVerb() const { return m_strVerb; }
    CString GetObject() const { return m_strObject; }
    CString GetFileURL() const override;

private:
    friend class CHttpConnection;
    friend class CInternetSession;
    CHttpFile(std::shared_ptr<platform::inet::HttpSession> session,
              const platform::inet::HttpRequest& request, LPCTSTR pstrObject, DWORD_PTR dwContext);
    // Sends the request as it stands plus the extra lines; throws on failure.
    void Send(const std::vector<std::string>& extraHeaders, std::string body);
    bool QueryText(DWORD dwInfoLevel, const std::string& customName, LPDWORD lpdwIndex,
                   std::string& text) const;

    UINT ReadSource(void* lpBuf, UINT nCount) override;
    ULONGLONG SourceAvailable() const override;
    void CloseSource() override;

    std::unique_ptr<platform::inet::HttpTransfer> m_transfer;
    platform::inet::HttpRequest m_request;
    CString m_strVerb;
    CString m_strObject;
};
