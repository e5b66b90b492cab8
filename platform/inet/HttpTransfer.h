// One HTTP request and its response on a session: sent with libcurl, redirects followed the
// way WinINet follows them, the body read on demand through a bounded buffer (libcurl pauses
// the transfer while the reader is behind), WinINet errors for every failure.
#pragma once

#include "platform/inet/HttpSession.h"
#include "platform/inet/wininet.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::inet
{
struct HttpRequest
{
    std::string verb = "GET";
    // An absolute, canonical http or https URL.
    std::string url;
    // "Name: value" lines sent after the ones libcurl makes; a line "Name:" removes libcurl's.
    std::vector<std::string> headers;
    std::string body;
    std::string referer;
    // "HTTP/1.0"; anything else (empty included) is HTTP/1.1.
    std::string version;
    // The Accept header's value; empty sends none.
    std::string accept;
    // Sent when the server asks for them (as a 401 answer does), to the first URL's server only.
    std::string user;
    std::string password;
    // INTERNET_FLAG_*: KEEP_CONNECTION keeps the connection open for a later request (without
    // it the connection closes after the response); NO_AUTO_REDIRECT returns a redirect as the
    // response; IGNORE_REDIRECT_TO_HTTPS / _TO_HTTP allow a redirect that changes security;
    // IGNORE_CERT_CN_INVALID accepts a certificate for another host name; NO_AUTH sends no
    // credentials.
    DWORD flags = 0;
};

class HttpTransfer
{
public:
    // Redirects followed before ERROR_HTTP_REDIRECT_FAILED.
    static constexpr int kMaxRedirects = 5;

    explicit HttpTransfer(std::shared_ptr<HttpSession> session);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Sends the request and waits for the final response's headers. A redirect (301, 302, 303,
    // 307, 308 with a Location) is followed unless NO_AUTO_REDIRECT: to http or https only, a
    // change from http to https (or back) only with the matching IGNORE_REDIRECT flag
    // (ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR / ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR without),
    // never to another scheme such as file: (ERROR_HTTP_REDIRECT_FAILED), at most
    // kMaxRedirects times; 303, and 301 or 302 after a POST, continue with a GET. May be
    // called again to send the request anew. Returns ERROR_SUCCESS or the WinINet error.
    DWORD Send(const HttpRequest& request);

    // Up to size bytes of the body, waiting for some when none is buffered; 0 bytes and
    // ERROR_SUCCESS at the end. An error (a reset connection, a timeout) is reported once the
    // bytes received before it have been read, and on every later call.
    DWORD Read(void* buffer, size_t size, size_t& read);
    // The bytes that can be read without waiting, waiting for some when there are none and
    // the body has not ended.
    DWORD Available(size_t& bytes);
    // Ends the transfer. A kept-alive response that is still coming is read to its end when
    // that is short (kDrainLimit within kDrainIdle of silence; a Content-Length announcing
    // more is not read on), so that its connection serves the next request; otherwise the
    // connection is closed.
    void Close();

    bool Sent() const { return m_sent; }
    const HttpRequest& Request() const { return m_request; }
    // The URL of the final response (after redirects).
    const std::string& Url() const { return m_url; }
    // The final response's status code (0 before one arrived), status line and header lines.
    DWORD StatusCode() const { return m_status; }
    const std::string& StatusLine() const { return m_statusLine; }
    const std::vector<std::string>& ResponseHeaders() const { return m_headers; }
    // The value of the index-th header of that name (case-insensitive), or false.
    bool FindHeader(const std::string& name, size_t index, std::string& value) const;

    // For the session.
    static constexpr size_t kBufferLimit = 1024 * 1024;
    // What libcurl receives at a time.
    static constexpr long kReceiveBlock = 256 * 1024;
    static constexpr size_t kDrainLimit = 1024 * 1024;
    static constexpr DWORD kDrainIdle = 500;
    bool CanLendConnection() const;
    std::string Origin() const;
    void Drain(bool discard);
    // The final response announces more body still to come than a drain reads.
    bool LongerThanADrain() const;
    void Finished(int curlCode);
    void Cancel(DWORD error);
    bool Connected() const { return m_connected; }
    bool Paused() const { return m_paused; }
    std::chrono::steady_clock::time_point LastActivity() const { return m_lastActivity; }
    bool Done() const { return m_done; }

    // libcurl callbacks.
    size_t OnBody(const char* data, size_t size);
    size_t OnHeader(const char* data, size_t size);
    void OnConnected();
    void OnProgress(long long uploadTotal, long long uploadNow);

private:
    DWORD Start(const std::string& url, const std::string& verb, const std::string& body,
                bool sendCredentials);
    DWORD Fail(DWORD error);
    // Waits (within the idle limit) until body bytes are buffered or the transfer has ended.
    DWORD WaitForData();
    void Detach();
    void Resume();
    size_t Buffered() const { return m_buffer.size() - m_offset; }
    DWORD IdleLimit() const;

    std::shared_ptr<HttpSession> m_session;
    void* m_easy = nullptr;
    void* m_headerList = nullptr;
    HttpRequest m_request;
    std::string m_url;
    bool m_sent = false;
    bool m_inMulti = false;
    bool m_done = false;
    DWORD m_error = 0;
    bool m_connected = false;
    bool m_uploadDone = true;
    bool m_paused = false;
    bool m_discard = false;
    bool m_headersDone = false; // the final headers are in, or the transfer ended
    bool m_gotResponse = false; // the final headers are in
    bool m_mayRetryAuth = false;
    DWORD m_status = 0;
    std::string m_statusLine;
    std::vector<std::string> m_headers;
    std::string m_buffer;
    size_t m_offset = 0;
    // A reader's buffer that body bytes go straight into while Read waits with none buffered.
    char* m_target = nullptr;
    size_t m_targetRoom = 0;
    size_t m_targetFilled = 0;
    size_t m_highWater = kBufferLimit;
    size_t m_discarded = 0;
    size_t m_received = 0; // body bytes of the final response taken in (buffered or discarded)
    long long m_uploaded = 0;
    std::chrono::steady_clock::time_point m_lastActivity;
};
} // namespace platform::inet
