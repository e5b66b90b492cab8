// Reading an internet file: bytes and lines over the source's reads.
#include "platform/mfc/CInternetFile.h"

#include "platform/inet/wininet.h"
#include "platform/mfc/CInternetException.h"

#include <algorithm>
#include <cstring>

namespace
{
const size_t kChunk = 4096;
}

CInternetFile::CInternetFile(DWORD_PTR dwContext, LPCTSTR pstrURL)
    : m_dwContext(dwContext), m_strURL(pstrURL)
{
}

void CInternetFile::ThrowIfClosed() const
{
    if (m_bClosed)
        AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
}

size_t CInternetFile::ReadAhead(size_t wanted)
{
    if (m_readAt > 0 && (m_readAt == m_readAhead.size() || m_readAt >= 16 * kChunk))
    {
        m_readAhead.erase(0, m_readAt);
        m_readAt = 0;
    }
    size_t before = m_readAhead.size();
    m_readAhead.resize(before + wanted);
    UINT got = ReadSource(&m_readAhead[before], static_cast<UINT>(wanted));
    m_readAhead.resize(before + got);
    return got;
}

UINT CInternetFile::Read(void* lpBuf, UINT nCount)
{
    ThrowIfClosed();
    if (nCount == 0)
        return 0;
    size_t pending = m_readAhead.size() - m_readAt;
    if (pending > 0)
    {
        size_t n = std::min<size_t>(pending, nCount);
        std::memcpy(lpBuf, m_readAhead.data() + m_readAt, n);
        m_readAt += n;
        return static_cast<UINT>(n);
    }
    return ReadSource(lpBuf, nCount);
}

BOOL CInternetFile::ReadString(CString& rString)
{
    ThrowIfClosed();
    size_t scanned = 0; // bytes after m_readAt known to hold no line feed
    for (;;)
    {
        size_t newline = m_readAhead.find('\n', m_readAt + scanned);
        if (newline != std::string::npos)
        {
            rString = CString(m_readAhead.data() + m_readAt, static_cast<int>(newline - m_readAt));
            m_readAt = newline + 1;
            return TRUE;
        }
        scanned = m_readAhead.size() - m_readAt;
        if (ReadAhead(kChunk) == 0)
            break;
    }
    size_t rest = m_readAhead.size() - m_readAt;
    rString = CString(m_readAhead.data() + m_readAt, static_cast<int>(rest));
    m_readAt = m_readAhead.size();
    return rest > 0 ? TRUE : FALSE;
}

LPTSTR CInternetFile::ReadString(LPTSTR pstr, UINT nMax)
{
    ThrowIfClosed();
    if (!pstr || nMax == 0)
        return nullptr;
    size_t limit = nMax - 1;
    size_t taken = 0;
    bool any = false;
    while (taken < limit)
    {
        if (m_readAt == m_readAhead.size() && ReadAhead(kChunk) == 0)
            break;
        any = true;
        char c = m_readAhead[m_readAt++];
        pstr[taken++] = c;
        if (c == '\n')
            break;
    }
    pstr[taken] = '\0';
    return any || limit == 0 ? pstr : nullptr;
}

ULONGLONG CInternetFile::GetLength() const
{
    ThrowIfClosed();
    size_t pending = m_readAhead.size() - m_readAt;
    return pending > 0 ? pending : SourceAvailable();
}

void CInternetFile::Close()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    m_readAhead.clear();
    m_readAt = 0;
    CloseSource();
}
