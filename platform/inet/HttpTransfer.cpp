// One HTTP request on libcurl: options, callbacks, redirects, the body buffer.
#include "platform/inet/HttpTransfer.h"

#include "platform/inet/InternetErrors.h"
#include "platform/inet/UrlCanonicalize.h"
#include "platform/win/winerror.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace platform::inet
{
namespace
{
CURL* AsEasy(void* easy)
{
    return static_cast<CURL*>(easy);
}

std::string TrimLineEnd(const char* data, size_t size)
{
    while (size > 0 && (data[size - 1] == '\r' || data[size - 1] == '\n'))
        --size;
    return std::string(data, size);
}

size_t WriteBody(char* data, size_t size, size_t count, void* transfer)
{
    return static_cast<HttpTransfer*>(transfer)->OnBody(data, size * count);
}

size_t WriteHeader(char* data, size_t size, size_t count, void* transfer)
{
    return static_cast<HttpTransfer*>(transfer)->OnHeader(data, size * count);
}

int OnPrerequest(void* transfer, char*, char*, int, int)
{
    static_cast<HttpTransfer*>(transfer)->OnConnected();
    return CURL_PREREQFUNC_OK;
}

int Progress(void* transfer, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploadNow)
{
    static_cast<HttpTransfer*>(transfer)->OnProgress(uploadTotal, uploadNow);
    return 0;
}

bool IsRedirect(DWORD status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The Location resolved against the URL it came from; empty when it cannot be.
std::string ResolveLocation(const std::string& base, const std::string& location)
{
    CURLU* url = curl_url();
    std::string result;
    char* text = nullptr;
    if (curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(),
                     CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
        result = text;
    curl_free(text);
    curl_url_cleanup(url);
    return result;
}

bool IsUnlimited(DWORD timeout)
{
    return timeout == 0 || timeout == 0xFFFFFFFF;
}
} // namespace

HttpTransfer::HttpTransfer(std::shared_ptr<HttpSession> session) : m_session(std::move(session))
{
    m_session->Register(this);
}

HttpTransfer::~HttpTransfer()
{
    Detach();
    if (m_easy)
        curl_easy_cleanup(AsEasy(m_easy));
    curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
    m_session->Unregister(this);
}

DWORD HttpTransfer::IdleLimit() const
{
    const SessionSettings& settings = m_session->Settings();
    DWORD limit = m_uploadDone ? settings.receiveTimeout : settings.sendTimeout;
    return IsUnlimited(limit) ? 0 : limit;
}

bool HttpTransfer::FindHeader(const std::string& name, size_t index, std::string& value) const
{
    for (const std::string& line : m_headers)
    {
        size_t colon = line.find(':');
        if (colon == std::string::npos ||
            strcasecmp(line.substr(0, colon).c_str(), name.c_str()) != 0)
            continue;
        if (index-- > 0)
            continue;
        size_t start = line.find_first_not_of(" \t", colon + 1);
        value = start == std::string::npos ? std::string() : line.substr(start);
        return true;
    }
    return false;
}

std::string HttpTransfer::Origin() const
{
    UrlParts parts;
    SplitUrl(m_url, parts);
    return parts.schemeName + "://" + parts.server + ":" + std::to_string(parts.port);
}

bool HttpTransfer::CanLendConnection() const
{
    return m_inMulti && !m_done && m_headersDone &&
           (m_request.flags & INTERNET_FLAG_KEEP_CONNECTION);
}

DWORD HttpTransfer::Send(const HttpRequest& request)
{
    Detach();
    m_request = request;
    m_sent = true;
    std::string url = request.url;
    std::string verb = request.verb;
    std::string body = request.body;
    UrlParts first;
    SplitUrl(url, first);
    for (int redirects = 0;; ++redirects)
    {
        UrlParts here;
        SplitUrl(url, here);
        if (DWORD status = Start(url, verb, body, here.server == first.server))
            return Fail(status);
        if (DWORD status = m_session->Pump(
                *this, [this] { return m_headersDone; }, IdleLimit()))
            return Fail(status);
        // A failure after the response's headers (a body cut short) is the reader's to meet.
        if (m_error && !m_gotResponse)
            return m_error;
        if ((request.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) || !IsRedirect(m_status))
            return ERROR_SUCCESS;
        std::string location;
        if (!FindHeader("Location", 0, location) || location.empty())
            return ERROR_SUCCESS;
        std::string next = ResolveLocation(url, location);
        UrlParts target;
        if (next.empty() || SplitUrl(next, target) != ERROR_SUCCESS)
            return Fail(ERROR_HTTP_REDIRECT_FAILED);
        if (target.scheme != UrlScheme::Http && target.scheme != UrlScheme::Https)
            return Fail(ERROR_HTTP_REDIRECT_FAILED);
        if (here.scheme == UrlScheme::Http && target.scheme == UrlScheme::Https &&
            !(request.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS))
            return Fail(ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR);
        if (here.scheme == UrlScheme::Https && target.scheme == UrlScheme::Http &&
            !(request.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP))
            return Fail(ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR);
        if (redirects == kMaxRedirects)
            return Fail(ERROR_HTTP_REDIRECT_FAILED);
        if (m_status == 303 || ((m_status == 301 || m_status == 302) && verb == "POST"))
        {
            if (verb != "HEAD")
                verb = "GET";
            body.clear();
        }
        Drain(true);
        Detach();
        url = next;
    }
}

DWORD HttpTransfer::Start(const std::string& url, const std::string& verb, const std::string& body,
                          bool sendCredentials)
{
    if (m_session->IsClosed())
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    m_url = url;
    m_done = false;
    m_error = 0;
    m_connected = false;
    m_uploadDone = body.empty();
    m_uploaded = 0;
    m_paused = false;
    m_discard = false;
    m_headersDone = false;
    m_gotResponse = false;
    m_status = 0;
    m_statusLine.clear();
    m_headers.clear();
    m_buffer.clear();
    m_offset = 0;
    m_highWater = kBufferLimit;
    m_discarded = 0;
    m_received = 0;
    m_session->FreeConnectionFor(*this);

    if (!m_easy)
        m_easy = curl_easy_init();
    else
        curl_easy_reset(AsEasy(m_easy));
    CURL* easy = AsEasy(m_easy);
    if (!easy)
        return ERROR_NOT_ENOUGH_MEMORY;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, WriteHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnPrerequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBlock);

    const SessionSettings& settings = m_session->Settings();
    if (!IsUnlimited(settings.connectTimeout))
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(settings.connectTimeout));
    if (!settings.agent.empty())
        curl_easy_setopt(easy, CURLOPT_USERAGENT, settings.agent.c_str());
    UrlParts parts;
    SplitUrl(url, parts);
    if (auto proxy = m_session->ProxyFor(parts.schemeName, parts.server))
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy->c_str());
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE,
                     (m_request.flags & INTERNET_FLAG_KEEP_CONNECTION) ? 0L : 1L);
    if (m_request.flags & INTERNET_FLAG_IGNORE_CERT_CN_INVALID)
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     m_request.version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0
                                                     : CURL_HTTP_VERSION_1_1);
    if (!m_request.referer.empty())
        curl_easy_setopt(easy, CURLOPT_REFERER, m_request.referer.c_str());
    m_mayRetryAuth =
        sendCredentials && !m_request.user.empty() && !(m_request.flags & INTERNET_FLAG_NO_AUTH);
    if (m_mayRetryAuth)
    {
        curl_easy_setopt(easy, CURLOPT_USERNAME, m_request.user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, m_request.password.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }

    if (!body.empty())
    {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        if (verb != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }
    else if (verb == "GET")
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    else if (verb == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());

    curl_slist_free_all(static_cast<curl_slist*>(m_headerList));
    curl_slist* list = nullptr;
    list = curl_slist_append(
        list, m_request.accept.empty() ? "Accept:" : ("Accept: " + m_request.accept).c_str());
    list = curl_slist_append(list, "Expect:");
    for (const std::string& line : m_request.headers)
        list = curl_slist_append(list, line.c_str());
    m_headerList = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    if (curl_multi_add_handle(static_cast<CURLM*>(m_session->Multi()), easy) != CURLM_OK)
        return ERROR_INTERNET_INTERNAL_ERROR;
    m_inMulti = true;
    m_lastActivity = std::chrono::steady_clock::now();
    return ERROR_SUCCESS;
}

DWORD HttpTransfer::Fail(DWORD error)
{
    Detach();
    m_error = error;
    m_done = true;
    return error;
}

void HttpTransfer::Cancel(DWORD error)
{
    if (!m_done)
        Fail(error);
    else
        Detach();
}

void HttpTransfer::Detach()
{
    if (m_inMulti)
    {
        curl_multi_remove_handle(static_cast<CURLM*>(m_session->Multi()), AsEasy(m_easy));
        m_inMulti = false;
    }
    m_done = true;
}

void HttpTransfer::Finished(int curlCode)
{
    if (m_error == 0)
        m_error = InternetErrorFromCurl(curlCode);
    m_headersDone = true;
    Detach();
}

void HttpTransfer::Resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_lastActivity = std::chrono::steady_clock::now();
    if (m_inMulti)
        curl_easy_pause(AsEasy(m_easy), CURLPAUSE_CONT);
}

bool HttpTransfer::LongerThanADrain() const
{
    std::string length;
    if (!m_gotResponse || !FindHeader("Content-Length", 0, length))
        return false;
    char* end = nullptr;
    const unsigned long long announced = std::strtoull(length.c_str(), &end, 10);
    return end != length.c_str() && announced > m_received &&
           announced - m_received > kDrainLimit;
}

void HttpTransfer::Drain(bool discard)
{
    // A body known to be longer than a drain may read would keep its connection busy all
    // the same: it is not read on.
    if (!m_inMulti || m_done || LongerThanADrain())
        return;
    if (discard)
    {
        m_buffer.clear();
        m_offset = 0;
    }
    m_discard = discard;
    size_t start = discard ? m_discarded : Buffered();
    m_highWater = start + kDrainLimit;
    Resume();
    m_session->Pump(
        *this, [&] { return (discard ? m_discarded : Buffered()) - start >= kDrainLimit; },
        kDrainIdle);
    m_highWater = kBufferLimit;
}

void HttpTransfer::Close()
{
    if (CanLendConnection())
        Drain(true);
    Detach();
    m_buffer.clear();
    m_offset = 0;
}

DWORD HttpTransfer::WaitForData()
{
    if (!m_sent)
        return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
    if (Buffered() == 0 && !m_done)
    {
        Resume();
        if (DWORD status = m_session->Pump(
                *this, [this] { return Buffered() > 0; }, IdleLimit()))
            return Fail(status);
    }
    return ERROR_SUCCESS;
}

DWORD HttpTransfer::Read(void* buffer, size_t size, size_t& read)
{
    read = 0;
    if (m_sent && Buffered() == 0 && !m_done && size > 0)
    {
        // Nothing is buffered: what arrives is received straight into the reader's buffer,
        // and only what does not fit there is buffered.
        m_target = static_cast<char*>(buffer);
        m_targetRoom = size;
        m_targetFilled = 0;
        Resume();
        const DWORD status = m_session->Pump(
            *this, [this] { return m_targetFilled > 0 || Buffered() > 0; }, IdleLimit());
        read = m_targetFilled;
        m_target = nullptr;
        m_targetRoom = m_targetFilled = 0;
        if (status != ERROR_SUCCESS)
        {
            // The bytes that came before the failure are read first.
            Fail(status);
            return read > 0 ? ERROR_SUCCESS : status;
        }
        if (read > 0)
        {
            if (Buffered() < m_highWater)
                Resume();
            return ERROR_SUCCESS;
        }
    }
    if (DWORD status = WaitForData())
        return status;
    read = std::min(size, Buffered());
    if (read > 0)
    {
        std::memcpy(buffer, m_buffer.data() + m_offset, read);
        m_offset += read;
        if (m_offset == m_buffer.size())
        {
            m_buffer.clear();
            m_offset = 0;
        }
        else if (m_offset > kBufferLimit && m_offset * 2 > m_buffer.size())
        {
            m_buffer.erase(0, m_offset);
            m_offset = 0;
        }
    }
    if (Buffered() < m_highWater)
        Resume();
    if (read == 0 && m_done)
        return m_error;
    return ERROR_SUCCESS;
}

DWORD HttpTransfer::Available(size_t& bytes)
{
    bytes = 0;
    if (DWORD status = WaitForData())
        return status;
    bytes = Buffered();
    return bytes == 0 && m_done ? m_error : ERROR_SUCCESS;
}

size_t HttpTransfer::OnBody(const char* data, size_t size)
{
    m_lastActivity = std::chrono::steady_clock::now();
    m_headersDone = true;
    m_gotResponse = true;
    if (m_discard)
    {
        m_discarded += size;
        m_received += size;
        return size;
    }
    if (m_target != nullptr && Buffered() == 0 && m_targetFilled < m_targetRoom)
    {
        const size_t n = std::min(size, m_targetRoom - m_targetFilled);
        std::memcpy(m_target + m_targetFilled, data, n);
        m_targetFilled += n;
        m_buffer.append(data + n, size - n);
        m_received += size;
        return size;
    }
    if (Buffered() >= m_highWater)
    {
        m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    m_buffer.append(data, size);
    m_received += size;
    return size;
}

size_t HttpTransfer::OnHeader(const char* data, size_t size)
{
    m_lastActivity = std::chrono::steady_clock::now();
    std::string line = TrimLineEnd(data, size);
    if (line.rfind("HTTP/", 0) == 0)
    {
        m_headers.clear();
        m_statusLine = line;
        size_t space = line.find(' ');
        m_status = space == std::string::npos
                       ? 0
                       : static_cast<DWORD>(std::strtoul(line.c_str() + space + 1, nullptr, 10));
    }
    else if (line.empty())
    {
        bool interim = m_status >= 100 && m_status < 200;
        bool challenge = m_mayRetryAuth && (m_status == 401 || m_status == 407);
        if (!interim && !challenge)
            m_headersDone = m_gotResponse = true;
    }
    else
        m_headers.push_back(line);
    return size;
}

void HttpTransfer::OnConnected()
{
    m_connected = true;
    m_lastActivity = std::chrono::steady_clock::now();
}

void HttpTransfer::OnProgress(long long uploadTotal, long long uploadNow)
{
    if (uploadNow != m_uploaded)
    {
        m_uploaded = uploadNow;
        m_lastActivity = std::chrono::steady_clock::now();
    }
    if (uploadTotal > 0 && uploadNow >= uploadTotal)
        m_uploadDone = true;
}
} // namespace platform::inet
