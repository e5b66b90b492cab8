// Reading an internet file: bytes and lines over the source's reads.
#include "platform/mfc/CInternetFile.h"

#include "platform/inet/wininet.h"
#include "platform/mfc/CInternetException.h"

#include <algorithm>
#include <cstring>

namespace
{
// Hands out bytes and lines from a source that a derived class supplies through ReadSource. The
// ReadString forms fill m_readAhead in chunks of this size, and m_readAt marks its first byte not
// yet handed out. Read and GetLength turn to those bytes before the source, so calls of different
// kinds can be mixed without losing or reordering data. m_delivered counts what callers received,
// not what was read ahead.
const size_t kChunk = 4096;
}

CInternetFile::CInternetFile(DWORD_PTR dwContext, LPCTSTR pstrURL)
    : m_dwContext(dwContext), m_strURL(pstrURL)
{
    m_strFileName = pstrURL;
}

void CInternetFile::ThrowIfClosed() const
{
    if (m_bClosed)
        AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
}

size_t CInternetFile::ReadAhead(size_t wanted)
{
    // Used bytes are erased only when nothing follows them or when 65536 (16 * 4096) have
    // gathered, so that short lines do not move the rest of the buffer at every refill.
    if (m_readAt > 0 && (m_readAt == m_readAhead.size() || m_readAt >= 16 * kChunk))
    {
        m_readAhead.erase(0, m_readAt);
        m_readAt = 0;
    }
    size_t before = m_readAhead.size();
    // Grows for the full request, then cuts back to what came: 100 bytes held, 4096 wanted and 10
    // received leave 110.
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
    // Bytes read ahead are returned alone, without topping up from the source: 3 pending and
    // nCount 10 return 3. A short count is therefore not the end; only 0 is.
    size_t pending = m_readAhead.size() - m_readAt;
    if (pending > 0)
    {
        size_t n = std::min<size_t>(pending, nCount);
        std::memcpy(lpBuf, m_readAhead.data() + m_readAt, n);
        m_readAt += n;
        m_delivered += n;
        return static_cast<UINT>(n);
    }
    UINT got = ReadSource(lpBuf, nCount);
    m_delivered += got;
    return got;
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
            // The line feed counts as delivered though it is left out of the string: "ab\ncd"
            // yields "ab" and moves both counters by 3.
            m_delivered += newline + 1 - m_readAt;
            m_readAt = newline + 1;
            return TRUE;
        }
        // Lets the next search start at the new bytes. It is counted from m_readAt, as ReadAhead
        // may erase the front of the buffer and shift positions.
        scanned = m_readAhead.size() - m_readAt;
        if (ReadAhead(kChunk) == 0)
            break;
    }
    // The source ended without a line feed, so what remains is the last line.
    size_t rest = m_readAhead.size() - m_readAt;
    rString = CString(m_readAhead.data() + m_readAt, static_cast<int>(rest));
    m_readAt = m_readAhead.size();
    m_delivered += rest;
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
        // Refills only once the buffer is used up, so a line already there never waits for the
        // source.
        if (m_readAt == m_readAhead.size() && ReadAhead(kChunk) == 0)
            break;
        any = true;
        char c = m_readAhead[m_readAt++];
        pstr[taken++] = c;
        if (c == '\n')
            break;
    }
    pstr[taken] = '\0';
    m_delivered += taken;
    // With nMax 1 there is room for the NUL only: the result is an empty string, not null, and the
    // source is not asked.
    return any || limit == 0 ? pstr : nullptr;
}

ULONGLONG CInternetFile::GetLength() const
{
    ThrowIfClosed();
    size_t pending = m_readAhead.size() - m_readAt;
    // Counts the bytes read ahead or those of the source, not their sum, which matches what the
    // next Read draws on.
    return pending > 0 ? pending : SourceAvailable();
}

void CInternetFile::Close()
{
    if (m_bClosed)
        return;
    // Set before CloseSource, so a repeated Close returns early and the source is closed once.
    m_bClosed = true;
    m_readAhead.clear();
    m_readAt = 0;
    CloseSource();
}

ULONGLONG CInternetFile::GetPosition() const
{
    ThrowIfClosed();
    return m_delivered;
}

BOOL CInternetFile::Open(LPCTSTR lpszFileName, UINT, CFileException* pError)
{
    if (pError)
    {
        pError->m_cause = CFileException::genericException;
        pError->m_lOsError = ERROR_INTERNET_INVALID_OPERATION;
        pError->m_strFileName = lpszFileName;
    }
    return FALSE;
}

void CInternetFile::Write(const void*, UINT)
{
    // Checked first, so that a closed file reports its state and not the unsupported operation.
    ThrowIfClosed();
    AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INVALID_OPERATION);
}

void CInternetFile::WriteString(LPCTSTR)
{
    ThrowIfClosed();
    AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INVALID_OPERATION);
}

ULONGLONG CInternetFile::Seek(LONGLONG, UINT)
{
    ThrowIfClosed();
    AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INVALID_OPERATION);
}

void CInternetFile::SetLength(ULONGLONG)
{
    ThrowIfClosed();
    AfxThrowInternetException(m_dwContext, ERROR_INTERNET_INVALID_OPERATION);
}
