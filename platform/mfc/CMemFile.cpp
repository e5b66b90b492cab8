// The memory file: a malloc'd block that grows in steps, or a caller's block.
#include "platform/mfc/CMemFile.h"

#include <cstdlib>
#include <cstring>
#include <limits>

// Keeps a file's bytes in one contiguous block and tracks a position, a data length and a block
// size. The data length stays within the block size, while the position may lie past both. Read
// copies out from the position. Write and SetLength first have GrowFile enlarge the block if
// needed, then have ZeroFrom clear bytes not yet written, and then set the new length. Attach
// clears m_bAutoDelete so that the caller's block is not freed here; Close and Detach set it again
// for the next block.
CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    if (m_lpBuffer && m_bAutoDelete)
        std::free(m_lpBuffer); // a destructor cannot reach an override of Free
    m_lpBuffer = nullptr;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    // Must come first: it frees the old block by the old ownership flag, before the fields below
    // are overwritten.
    Close();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer ? nBufferSize : 0;
    m_nGrowBytes = nGrowBytes;
    m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
    m_nPosition = 0;
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    BYTE* block = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return block;
}

BYTE* CMemFile::Alloc(SIZE_T nBytes)
{
    return static_cast<BYTE*>(std::malloc(nBytes));
}

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    return static_cast<BYTE*>(std::realloc(lpMem, nBytes));
}

BYTE* CMemFile::Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, SIZE_T nBytes)
{
    return static_cast<BYTE*>(std::memcpy(lpMemTarget, lpMemSource, nBytes));
}

void CMemFile::Free(BYTE* lpMem)
{
    std::free(lpMem);
}

void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    // Rounds up without adding to dwNewLen first, which could overflow: 2500 bytes in steps of
    // 1024 give 2 + 1 = 3 steps, so 3072 bytes.
    SIZE_T steps = dwNewLen / m_nGrowBytes + (dwNewLen % m_nGrowBytes != 0 ? 1 : 0);
    if (steps > std::numeric_limits<SIZE_T>::max() / m_nGrowBytes)
        AfxThrowMemoryException();
    SIZE_T size = steps * m_nGrowBytes;
    // The result goes into a local first: when std::realloc fails, the old block and its sizes are
    // still valid and the file stays usable after the throw.
    BYTE* block = m_lpBuffer ? Realloc(m_lpBuffer, size) : Alloc(size);
    if (!block)
        AfxThrowMemoryException();
    m_lpBuffer = block;
    m_nBufferSize = size;
}

void CMemFile::ZeroFrom(SIZE_T from, SIZE_T newEnd)
{
    if (newEnd > from)
        std::memset(m_lpBuffer + from, 0, newEnd - from);
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0 || m_nPosition >= m_nFileSize)
        return 0;
    SIZE_T n = m_nFileSize - m_nPosition;
    if (n > nCount)
        n = nCount;
    Memcpy(static_cast<BYTE*>(lpBuf), m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (m_nPosition > std::numeric_limits<SIZE_T>::max() - nCount)
        AfxThrowMemoryException();
    SIZE_T newEnd = m_nPosition + nCount;
    if (newEnd > m_nBufferSize)
        GrowFile(newEnd);
    // Clears something just when the position lies past the data: length 10 and position 15 zero
    // bytes 10 to 14.
    ZeroFrom(m_nFileSize, m_nPosition);
    Memcpy(m_lpBuffer + m_nPosition, static_cast<const BYTE*>(lpBuf), nCount);
    m_nPosition = newEnd;
    if (m_nPosition > m_nFileSize)
        m_nFileSize = m_nPosition;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = nFrom == begin     ? 0
                    : nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                    : nFrom == end     ? static_cast<LONGLONG>(m_nFileSize)
                                       : -1;
    // Tested before adding, so the sum cannot overflow: from base 10 an offset of -10 passes and
    // -11 throws. An unknown origin has base -1 and throws too.
    if (base < 0 || (lOff < 0 && lOff < -base) ||
        (lOff > 0 && lOff > std::numeric_limits<LONGLONG>::max() - base))
        AfxThrowFileException(CFileException::badSeek);
    m_nPosition = static_cast<SIZE_T>(base + lOff);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > std::numeric_limits<SIZE_T>::max())
        AfxThrowMemoryException();
    SIZE_T length = static_cast<SIZE_T>(dwNewLen);
    if (length > m_nBufferSize)
        GrowFile(length);
    // Starts at the old length, so bytes left over from an earlier cut do not reappear when the
    // file is extended.
    ZeroFrom(m_nFileSize, length);
    if (m_nPosition > length)
        m_nPosition = length;
    m_nFileSize = length;
}

void CMemFile::Close()
{
    if (m_lpBuffer && m_bAutoDelete)
        Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
    m_strFileName.Empty();
}
