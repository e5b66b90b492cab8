// The HTTP file: request headers, sending, response headers and the body's reads.
#include "platform/mfc/CHttpFile.h"

#include "platform/mfc/CInternetException.h"
#include "platform/win/winerror.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

using platform::inet::HttpRequest;
using platform::inet::HttpSession;
using platform::inet::HttpTransfer;

namespace
{
// The header name of each HTTP_QUERY_* level that stands for one header.
struct HeaderLevel
{
    DWORD level;
    const char* name;
};

const HeaderLevel kHeaderLevels[] = {
    {HTTP_QUERY_MIME_VERSION, "MIME-Version"},
    {HTTP_QUERY_CONTENT_TYPE, "Content-Type"},
    {HTTP_QUERY_CONTENT_TRANSFER_ENCODING, "Content-Transfer-Encoding"},
    {HTTP_QUERY_CONTENT_ID, "Content-ID"},
    {HTTP_QUERY_CONTENT_DESCRIPTION, "Content-Description"},
    {HTTP_QUERY_CONTENT_LENGTH, "Content-Length"},
    {HTTP_QUERY_CONTENT_LANGUAGE, "Content-Language"},
    {HTTP_QUERY_ALLOW, "Allow"},
    {HTTP_QUERY_PUBLIC, "Public"},
    {HTTP_QUERY_DATE, "Date"},
    {HTTP_QUERY_EXPIRES, "Expires"},
    {HTTP_QUERY_LAST_MODIFIED, "Last-Modified"},
    {HTTP_QUERY_MESSAGE_ID, "Message-ID"},
    {HTTP_QUERY_URI, "URI"},
    {HTTP_QUERY_DERIVED_FROM, "Derived-From"},
    {HTTP_QUERY_COST, "Cost"},
    {HTTP_QUERY_LINK, "Link"},
    {HTTP_QUERY_PRAGMA, "Pragma"},
    {HTTP_QUERY_CONNECTION, "Connection"},
    {HTTP_QUERY_ACCEPT, "Accept"},
    {HTTP_QUERY_ACCEPT_CHARSET, "Accept-Charset"},
    {HTTP_QUERY_ACCEPT_ENCODING, "Accept-Encoding"},
    {HTTP_QUERY_ACCEPT_LANGUAGE, "Accept-Language"},
    {HTTP_QUERY_AUTHORIZATION, "Authorization"},
    {HTTP_QUERY_CONTENT_ENCODING, "Content-Encoding"},
    {HTTP_QUERY_FORWARDED, "Forwarded"},
    {HTTP_QUERY_FROM, "From"},
    {HTTP_QUERY_IF_MODIFIED_SINCE, "If-Modified-Since"},
    {HTTP_QUERY_LOCATION, "Location"},
    {HTTP_QUERY_ORIG_URI, "Orig-URI"},
    {HTTP_QUERY_REFERER, "Referer"},
    {HTTP_QUERY_RETRY_AFTER, "Retry-After"},
    {HTTP_QUERY_SERVER, "Server"},
    {HTTP_QUERY_TITLE, "Title"},
    {HTTP_QUERY_USER_AGENT, "User-Agent"},
    {HTTP_QUERY_WWW_AUTHENTICATE, "WWW-Authenticate"},
    {HTTP_QUERY_PROXY_AUTHENTICATE, "Proxy-Authenticate"},
    {HTTP_QUERY_ACCEPT_RANGES, "Accept-Ranges"},
    {HTTP_QUERY_SET_COOKIE, "Set-Cookie"},
    {HTTP_QUERY_COOKIE, "Cookie"},
};

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Header lines of a CR LF (or LF) separated text, blank lines left out.
std::vector<std::string> HeaderLines(const char* text, size_t length)
{
    std::vector<std::string> lines;
    std::string all(text, length);
    size_t at = 0;
    while (at <= all.size())
    {
        size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        std::string line = Trim(all.substr(at, end - at));
        if (!line.empty())
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

std::string HeaderName(const std::string& line)
{
    return Trim(line.substr(0, line.find(':')));
}

std::string HeaderValue(const std::string& line)
{
    size_t colon = line.find(':');
    return colon == std::string::npos ? std::string() : Trim(line.substr(colon + 1));
}

size_t TextLength(LPCTSTR text, long long given)
{
    return given < 0 || given == 0 ? std::strlen(text) : static_cast<size_t>(given);
}
} // namespace

CHttpFile::CHttpFile(std::shared_ptr<HttpSession> session, const HttpRequest& request,
                     LPCTSTR pstrObject, DWORD_PTR dwContext)
    : CInternetFile(dwContext, request.url.c_str()),
      m_transfer(std::make_unique<HttpTransfer>(std::move(session))), m_request(request),
      m_strVerb(request.verb.c_str()), m_strObject(pstrObject)
{
}

CHttpFile::~CHttpFile()
{
    Close();
}

BOOL CHttpFile::AddRequestHeaders(LPCTSTR pstrHeaders, DWORD dwFlags, int dwHeadersLen)
{
    if (!pstrHeaders || (dwHeadersLen == 0 && *pstrHeaders == '\0'))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> lines =
        HeaderLines(pstrHeaders, TextLength(pstrHeaders, dwHeadersLen));
    if (lines.empty())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string>& headers = m_request.headers;
    for (const std::string& line : lines)
    {
        std::string name = HeaderName(line);
        if (name.empty() || line.find(':') == std::string::npos)
        {
            SetLastError(ERROR_HTTP_INVALID_HEADER);
            return FALSE;
        }
        auto same = [&](const std::string& h) { return EqualNoCase(HeaderName(h), name); };
        auto existing = std::find_if(headers.begin(), headers.end(), same);
        if (dwFlags & HTTP_ADDREQ_FLAG_REPLACE)
        {
            headers.erase(std::remove_if(headers.begin(), headers.end(), same), headers.end());
            if (!HeaderValue(line).empty())
                headers.push_back(line);
        }
        else if (dwFlags & HTTP_ADDREQ_FLAG_ADD)
        {
            if (existing != headers.end() && (dwFlags & HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA))
                *existing += ", " + HeaderValue(line);
            else
                headers.push_back(line);
        }
        else if (existing != headers.end())
        {
            SetLastError(ERROR_HTTP_HEADER_ALREADY_EXISTS);
            return FALSE;
        }
        else
            headers.push_back(line);
    }
    return TRUE;
}

BOOL CHttpFile::AddRequestHeaders(CString& str, DWORD dwFlags)
{
    return AddRequestHeaders(str, dwFlags, str.GetLength());
}

void CHttpFile::Send(const std::vector<std::string>& extraHeaders, std::string body)
{
    HttpRequest request = m_request;
    request.headers.insert(request.headers.end(), extraHeaders.begin(), extraHeaders.end());
    request.body = std::move(body);
    if (DWORD error = m_transfer->Send(request))
        AfxThrowInternetException(m_dwContext, error);
}

BOOL CHttpFile::SendRequest(LPCTSTR pstrHeaders, DWORD dwHeadersLen, LPVOID lpOptional,
                            DWORD dwOptionalLen)
{
    if (m_bClosed)
    {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    std::vector<std::string> extra;
    if (pstrHeaders)
    {
        long long given = dwHeadersLen == 0xFFFFFFFF ? -1 : static_cast<long long>(dwHeadersLen);
        extra = HeaderLines(pstrHeaders, TextLength(pstrHeaders, given));
    }
    std::string body;
    if (lpOptional && dwOptionalLen > 0)
        body.assign(static_cast<const char*>(lpOptional), dwOptionalLen);
    Send(extra, std::move(body));
    return TRUE;
}

BOOL CHttpFile::SendRequest(CString& strHeaders, LPVOID lpOptional, DWORD dwOptionalLen)
{
    return SendRequest(strHeaders.IsEmpty() ? nullptr : static_cast<LPCTSTR>(strHeaders),
                       static_cast<DWORD>(strHeaders.GetLength()), lpOptional, dwOptionalLen);
}

bool CHttpFile::QueryText(DWORD dwInfoLevel, const std::string& customName, LPDWORD lpdwIndex,
                          std::string& text) const
{
    DWORD level = dwInfoLevel & HTTP_QUERY_HEADER_MASK;
    DWORD index = lpdwIndex ? *lpdwIndex : 0;
    bool request = (dwInfoLevel & HTTP_QUERY_FLAG_REQUEST_HEADERS) != 0;
    if (!request && (!m_transfer->Sent() || m_transfer->StatusCode() == 0))
    {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        return false;
    }
    const std::string& statusLine = m_transfer->StatusLine();
    const std::vector<std::string>& headers = m_transfer->ResponseHeaders();
    std::string name;
    switch (level)
    {
    case HTTP_QUERY_STATUS_CODE:
    case HTTP_QUERY_STATUS_TEXT:
    case HTTP_QUERY_VERSION:
    case HTTP_QUERY_RAW_HEADERS:
    case HTTP_QUERY_RAW_HEADERS_CRLF:
    case HTTP_QUERY_REQUEST_METHOD:
        if (index != 0 || (request && level != HTTP_QUERY_REQUEST_METHOD))
        {
            SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
            return false;
        }
        if (level == HTTP_QUERY_STATUS_CODE)
            text = std::to_string(m_transfer->StatusCode());
        else if (level == HTTP_QUERY_VERSION)
            text = statusLine.substr(0, statusLine.find(' '));
        else if (level == HTTP_QUERY_STATUS_TEXT)
        {
            size_t first = statusLine.find(' ');
            size_t second = first == std::string::npos ? first : statusLine.find(' ', first + 1);
            text = second == std::string::npos ? std::string() : statusLine.substr(second + 1);
        }
        else if (level == HTTP_QUERY_REQUEST_METHOD)
            text = m_request.verb;
        else
        {
            std::string end =
                level == HTTP_QUERY_RAW_HEADERS_CRLF ? std::string("\r\n") : std::string(1, '\0');
            text = statusLine + end;
            for (const std::string& line : headers)
                text += line + end;
            text += end;
        }
        if (lpdwIndex)
            *lpdwIndex = index + 1;
        return true;
    case HTTP_QUERY_CUSTOM:
        name = customName;
        break;
    default:
        for (const HeaderLevel& row : kHeaderLevels)
            if (row.level == level)
                name = row.name;
        if (name.empty())
        {
            SetLastError(ERROR_HTTP_INVALID_QUERY_REQUEST);
            return false;
        }
    }
    bool found = false;
    if (request)
    {
        DWORD seen = 0;
        for (const std::string& line : m_request.headers)
            if (EqualNoCase(HeaderName(line), name) && seen++ == index)
            {
                text = HeaderValue(line);
                found = true;
                break;
            }
    }
    else
        found = !name.empty() && m_transfer->FindHeader(name, index, text);
    if (!found)
    {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return false;
    }
    if (lpdwIndex)
        *lpdwIndex = index + 1;
    return true;
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, LPVOID lpvBuffer, LPDWORD lpdwBufferLength,
                          LPDWORD lpdwIndex) const
{
    if (!lpdwBufferLength)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string custom;
    if ((dwInfoLevel & HTTP_QUERY_HEADER_MASK) == HTTP_QUERY_CUSTOM && lpvBuffer)
        custom.assign(static_cast<const char*>(lpvBuffer),
                      strnlen(static_cast<const char*>(lpvBuffer), *lpdwBufferLength));
    DWORD index = lpdwIndex ? *lpdwIndex : 0;
    std::string text;
    if (!QueryText(dwInfoLevel, custom, &index, text))
        return FALSE;
    if (dwInfoLevel & HTTP_QUERY_FLAG_NUMBER)
    {
        if (!lpvBuffer || *lpdwBufferLength < sizeof(DWORD))
        {
            *lpdwBufferLength = sizeof(DWORD);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        DWORD value = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
        std::memcpy(lpvBuffer, &value, sizeof value);
        *lpdwBufferLength = sizeof(DWORD);
    }
    else
    {
        if (!lpvBuffer || *lpdwBufferLength < text.size() + 1)
        {
            *lpdwBufferLength = static_cast<DWORD>(text.size() + 1);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(lpvBuffer, text.c_str(), text.size() + 1);
        *lpdwBufferLength = static_cast<DWORD>(text.size());
    }
    if (lpdwIndex)
        *lpdwIndex = index;
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, CString& str, LPDWORD lpdwIndex) const
{
    std::string text;
    if (!QueryText(dwInfoLevel & ~HTTP_QUERY_FLAG_NUMBER, str.Str(), lpdwIndex, text))
        return FALSE;
    str = CString(text);
    return TRUE;
}

BOOL CHttpFile::QueryInfo(DWORD dwInfoLevel, DWORD& dwResult, LPDWORD lpdwIndex) const
{
    DWORD length = sizeof(DWORD);
    return QueryInfo(dwInfoLevel | HTTP_QUERY_FLAG_NUMBER, &dwResult, &length, lpdwIndex);
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& dwStatusCode) const
{
    return QueryInfo(HTTP_QUERY_STATUS_CODE, dwStatusCode);
}

CString CHttpFile::GetFileURL() const
{
    return m_transfer->Sent() ? CString(m_transfer->Url().c_str()) : m_strURL;
}

UINT CHttpFile::ReadSource(void* lpBuf, UINT nCount)
{
    size_t read = 0;
    if (DWORD error = m_transfer->Read(lpBuf, nCount, read))
        AfxThrowInternetException(m_dwContext, error);
    return static_cast<UINT>(read);
}

ULONGLONG CHttpFile::SourceAvailable() const
{
    size_t bytes = 0;
    if (DWORD error = m_transfer->Available(bytes))
        AfxThrowInternetException(m_dwContext, error);
    return bytes;
}

void CHttpFile::CloseSource()
{
    m_transfer->Close();
}
