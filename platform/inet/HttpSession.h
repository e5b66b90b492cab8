// The HTTP client's session on libcurl: one multi handle whose connection cache the session's
// requests share (so that a kept-alive connection serves the next request to its server), the
// session's settings (access type and proxy, agent, timeouts), and the loop that runs the
// transfers while a caller waits, with the idle limit that makes a silent server fail in time.
#pragma once

#include "platform/inet/wininet.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::inet
{
class HttpTransfer;

struct SessionSettings
{
    // INTERNET_OPEN_TYPE_PRECONFIG (and ..._WITH_NO_AUTOPROXY): the system's proxy settings,
    // which here are the environment's http_proxy, https_proxy, all_proxy and no_proxy, as
    // libcurl reads them. INTERNET_OPEN_TYPE_DIRECT: no proxy, whatever the environment says.
    // INTERNET_OPEN_TYPE_PROXY: proxy and proxyBypass below.
    DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
    // "host:port" for every scheme, or a list "http=host:port https=host:port" (blanks or
    // semicolons between entries; an entry without "scheme=" serves the schemes not named).
    std::string proxy;
    // Hosts reached without the proxy: names or patterns with "*" (case-insensitive), and
    // "<local>" for every host name without a dot; blanks, semicolons or commas between them.
    std::string proxyBypass;
    // The User-Agent header; empty sends none.
    std::string agent;
    // Milliseconds; 0 or 0xFFFFFFFF waits without a limit of the session's (libcurl's own
    // connect limit still holds). Connecting covers name resolution; sending and receiving
    // limit how long the connection may stay silent while a request body is sent or a response
    // is awaited or read.
    DWORD connectTimeout = 60000;
    DWORD sendTimeout = 30000;
    DWORD receiveTimeout = 30000;
};

class HttpSession
{
public:
    static std::shared_ptr<HttpSession> Create(const SessionSettings& settings);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    SessionSettings& Settings() { return m_settings; }
    const SessionSettings& Settings() const { return m_settings; }

    // Ends the session: running transfers fail with ERROR_INTERNET_OPERATION_CANCELLED and new
    // ones with ERROR_INTERNET_INCORRECT_HANDLE_STATE.
    void Close();
    bool IsClosed() const { return m_closed; }

    // The proxy for a request: nullopt leaves the choice to libcurl's environment rules, an
    // empty string means none, else the proxy as libcurl takes it.
    std::optional<std::string> ProxyFor(const std::string& scheme, const std::string& host) const;

    // For HttpTransfer.
    void* Multi() const { return m_multi; }
    void Register(HttpTransfer* transfer);
    void Unregister(HttpTransfer* transfer);
    // Before a transfer starts: a kept-alive response to the same server that its reader has not
    // finished is read on into its own buffer (within bounds), so that its connection is free.
    void FreeConnectionFor(const HttpTransfer& starting);
    // Runs the session's transfers until done() holds or the target has finished. Returns
    // ERROR_SUCCESS, or ERROR_INTERNET_TIMEOUT when the target's connection stayed silent for
    // idleLimit milliseconds (0: no limit) after it was established.
    DWORD Pump(HttpTransfer& target, const std::function<bool()>& done, DWORD idleLimit);

private:
    explicit HttpSession(const SessionSettings& settings);
    void CollectFinished();

    SessionSettings m_settings;
    void* m_multi = nullptr;
    std::vector<HttpTransfer*> m_live;
    bool m_closed = false;
};
} // namespace platform::inet
