// CMemFile: a file held in memory, as the class library's: it grows in steps of nGrowBytes,
// or works in a block the caller attaches. The memory comes from malloc and realloc (Alloc,
// Realloc and Free may be overridden), so an attached block that is to grow must come from
// malloc too.
#pragma once

#include "platform/mfc/CFile.h"

class WINAPI_EXPORT CMemFile : public CFile
{
public:
    // An empty file that grows in steps of nGrowBytes.
    explicit CMemFile(UINT nGrowBytes = 1024);
    // As CMemFile() followed by Attach.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Frees the memory the file allocated itself; an attached block stays the caller's.
    ~CMemFile() override;

    // Uses a caller's block. With nGrowBytes 0 its bytes are the file, which may not grow past
    // nBufferSize (that throws CMemoryException*); otherwise the file starts empty and grows in
    // steps of nGrowBytes. Any memory the file held before is let go as by Close.
    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // Hands the memory block to the caller (who frees it with free; it may have moved if it
    // grew) and empties the file.
    BYTE* Detach();

    UINT Read(void* lpBuf, UINT nCount) override;
    // Writes at the position, growing the file; a gap left by a seek past the end reads as
    // zeros.
    void Write(const void* lpBuf, UINT nCount) override;
    // A position past the end is kept (the file grows when written there); before the start
    // throws badSeek.
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override { return m_nFileSize; }
    // Cuts or extends the file (new bytes read as zeros); a position past the new end moves to
    // it.
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetPosition() const override { return m_nPosition; }
    void Flush() override {}
    // Empties the file and frees the memory it allocated itself.
    void Close() override;
    void Abort() override { Close(); }

protected:
    virtual BYTE* Alloc(SIZE_T nBytes);
    virtual BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes);
    virtual BYTE* Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, SIZE_T nBytes);
    virtual void Free(BYTE* lpMem);
    // Makes the block hold at least dwNewLen bytes, in whole steps of m_nGrowBytes; throws
    // CMemoryException* when the file may not grow or memory runs out.
    virtual void GrowFile(SIZE_T dwNewLen);

    UINT m_nGrowBytes = 0;
    SIZE_T m_nPosition = 0;
    SIZE_T m_nBufferSize = 0;
    SIZE_T m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    BOOL m_bAutoDelete = TRUE; // the block was allocated here and is freed here

private:
    // Zeros the bytes from the end of the data up to newEnd (a gap or an extension).
    void ZeroFrom(SIZE_T from, SIZE_T newEnd);
};
