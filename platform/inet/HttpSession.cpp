// The HTTP session: libcurl's multi handle, the proxy rules and the transfer loop.
#include "platform/inet/HttpSession.h"

#include "platform/inet/HttpTransfer.h"
#include "platform/inet/UrlCanonicalize.h"
#include "platform/win/winerror.h"

#include <curl/curl.h>
#include <fnmatch.h>

#include <algorithm>
#include <mutex>

namespace platform::inet
{
namespace
{
// libcurl's global state is set up by the first session, never while a library loads.
void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::vector<std::string> SplitList(const std::string& text, const char* separators)
{
    std::vector<std::string> items;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find_first_of(separators, at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            items.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return items;
}

bool Bypassed(const std::string& bypass, const std::string& host)
{
    for (const std::string& pattern : SplitList(bypass, " \t;,"))
    {
        if (pattern == "<local>")
        {
            if (host.find('.') == std::string::npos && host.find(':') == std::string::npos)
                return true;
        }
        else if (fnmatch(pattern.c_str(), host.c_str(), FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}

CURLM* AsMulti(void* multi)
{
    return static_cast<CURLM*>(multi);
}
} // namespace

std::shared_ptr<HttpSession> HttpSession::Create(const SessionSettings& settings)
{
    InitCurlOnce();
    return std::shared_ptr<HttpSession>(new HttpSession(settings));
}

HttpSession::HttpSession(const SessionSettings& settings) : m_settings(settings)
{
    m_multi = curl_multi_init();
}

HttpSession::~HttpSession()
{
    // Transfers hold the session, so none is left here.
    if (m_multi)
        curl_multi_cleanup(AsMulti(m_multi));
}

void HttpSession::Close()
{
    m_closed = true;
    std::vector<HttpTransfer*> live = m_live;
    for (HttpTransfer* transfer : live)
        transfer->Cancel(ERROR_INTERNET_OPERATION_CANCELLED);
}

std::optional<std::string> HttpSession::ProxyFor(const std::string& scheme,
                                                 const std::string& host) const
{
    switch (m_settings.accessType)
    {
    case INTERNET_OPEN_TYPE_DIRECT:
        return std::string();
    case INTERNET_OPEN_TYPE_PROXY:
        break;
    default:
        return std::nullopt;
    }
    if (Bypassed(m_settings.proxyBypass, host))
        return std::string();
    std::string general;
    for (const std::string& entry : SplitList(m_settings.proxy, " \t;"))
    {
        size_t equals = entry.find('=');
        if (equals == std::string::npos)
            general = entry;
        else if (entry.substr(0, equals) == scheme)
            return entry.substr(equals + 1);
    }
    return general;
}

void HttpSession::Register(HttpTransfer* transfer)
{
    m_live.push_back(transfer);
}

void HttpSession::Unregister(HttpTransfer* transfer)
{
    m_live.erase(std::remove(m_live.begin(), m_live.end(), transfer), m_live.end());
}

void HttpSession::FreeConnectionFor(const HttpTransfer& starting)
{
    std::string origin = starting.Origin();
    std::vector<HttpTransfer*> live = m_live;
    for (HttpTransfer* other : live)
        if (other != &starting && other->CanLendConnection() && other->Origin() == origin)
            other->Drain(false);
}

void HttpSession::CollectFinished()
{
    CURLMsg* message = nullptr;
    int left = 0;
    while ((message = curl_multi_info_read(AsMulti(m_multi), &left)) != nullptr)
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        HttpTransfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (transfer)
            transfer->Finished(message->data.result);
    }
}

DWORD HttpSession::Pump(HttpTransfer& target, const std::function<bool()>& done, DWORD idleLimit)
{
    using namespace std::chrono;
    for (;;)
    {
        if (done() || target.Done())
            return ERROR_SUCCESS;
        int running = 0;
        CURLMcode status = curl_multi_perform(AsMulti(m_multi), &running);
        CollectFinished();
        if (done() || target.Done())
            return ERROR_SUCCESS;
        if (status != CURLM_OK)
            return ERROR_INTERNET_INTERNAL_ERROR;
        int waitMs = 1000;
        if (idleLimit != 0 && target.Connected() && !target.Paused())
        {
            auto silent = duration_cast<milliseconds>(steady_clock::now() - target.LastActivity());
            if (silent.count() >= static_cast<long long>(idleLimit))
                return ERROR_INTERNET_TIMEOUT;
            waitMs = static_cast<int>(
                std::min<long long>(waitMs, static_cast<long long>(idleLimit) - silent.count()));
        }
        curl_multi_poll(AsMulti(m_multi), nullptr, 0, std::max(waitMs, 1), nullptr);
    }
}
} // namespace platform::inet
