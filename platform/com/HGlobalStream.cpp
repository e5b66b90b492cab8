// Streams over global memory: CreateStreamOnHGlobal and GetHGlobalFromStream. The memory block
// is kept exactly as large as the stream, so GlobalSize tells the data's length; clones share
// the block and the block is freed with the last stream when the creator asked for that.
#include "platform/com/ComObject.h"
#include "platform/com/ole2.h"
#include "platform/com/StreamRules.h"
#include "platform/win/winmem.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace
{
// Serves IStream calls from a global memory block that a stream and its clones hold jointly
// through this struct. Handle and size are common to them, while each stream has its own position,
// so data written through one is visible to the others. Reads and writes lock the memory just for
// the copy, and size changes go through Resize, which may replace the handle. Each stream also
// records its address in a global set, by which GetHGlobalFromStream recognises streams of this
// kind.
struct SharedBlock
{
    HGLOBAL handle = nullptr;
    bool deleteOnRelease = false;
    // Length of the data in bytes; it bounds reads and must follow each reallocation.
    uint64_t size = 0;

    ~SharedBlock()
    {
        if (deleteOnRelease && handle)
            GlobalFree(handle);
    }
};

// Checked before a size is narrowed to SIZE_T.
constexpr uint64_t kMaxSize = 0x7FFFFFFF;

class HGlobalStream;
std::mutex g_streamsMutex;
std::set<const void*> g_streams; // our stream objects, for GetHGlobalFromStream

class HGlobalStream final : public platform::ComObject<HGlobalStream, IStream>
{
public:
    explicit HGlobalStream(std::shared_ptr<SharedBlock> block) : m_block(std::move(block))
    {
        std::lock_guard lock(g_streamsMutex);
        // The IStream address is stored because that is the pointer callers pass back.
        g_streams.insert(static_cast<IStream*>(this));
    }

    HGLOBAL Handle() const { return m_block->handle; }

    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (!pv)
            return STG_E_INVALIDPOINTER;
        // SetSize can leave the position beyond the end, where a plain subtraction would wrap.
        // With size 10, position 8 and cb 5, available is 2 and the read returns 2 bytes with
        // S_OK.
        uint64_t available = m_position < m_block->size ? m_block->size - m_position : 0;
        ULONG n = static_cast<ULONG>(std::min<uint64_t>(cb, available));
        // With nothing to copy the memory is not locked, so a null lock cannot turn end of stream
        // into an error.
        if (n)
        {
            auto* data = static_cast<BYTE*>(GlobalLock(m_block->handle));
            if (!data)
                return E_OUTOFMEMORY;
            std::memcpy(pv, data + m_position, n);
            GlobalUnlock(m_block->handle);
        }
        m_position += n;
        if (pcbRead)
            *pcbRead = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        if (cb == 0)
            return S_OK;
        if (m_position + cb > kMaxSize)
            return STG_E_MEDIUMFULL;
        // Writing beyond the end fills the gap with zeros: size 4, position 10 and cb 2 resize to
        // 12, then bytes 10 and 11 are written.
        if (m_position + cb > m_block->size)
        {
            HRESULT hr = Resize(m_position + cb);
            if (FAILED(hr))
                return hr;
        }
        // Locked after Resize, which can move the data.
        auto* data = static_cast<BYTE*>(GlobalLock(m_block->handle));
        if (!data)
            return E_OUTOFMEMORY;
        std::memcpy(data + m_position, pv, cb);
        GlobalUnlock(m_block->handle);
        m_position += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* newPosition) override
    {
        return platform::SeekStream(m_position, m_block->size, move, origin, newPosition);
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override
    {
        if (size.QuadPart > kMaxSize)
            return STG_E_MEDIUMFULL;
        // Shrinking leaves every stream's position where it was.
        return Resize(size.QuadPart);
    }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* dest, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                     ULARGE_INTEGER* pcbWritten) override
    {
        uint64_t available = m_position < m_block->size ? m_block->size - m_position : 0;
        return platform::CopyStreamTo(this, available, dest, cb, pcbRead, pcbWritten);
    }
    // Writes reach the memory at once, so nothing is pending to commit or undo.
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD) override
    {
        if (!pstatstg)
            return STG_E_INVALIDPOINTER;
        // Zeroing also leaves the name pointer null, so the caller has no name to free.
        std::memset(pstatstg, 0, sizeof *pstatstg);
        pstatstg->type = STGTY_STREAM;
        pstatstg->cbSize.QuadPart = m_block->size;
        pstatstg->grfMode = STGM_READWRITE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        // The clone starts at this position, then moves independently.
        auto* clone = new HGlobalStream(m_block);
        clone->m_position = m_position;
        *ppstm = clone;
        return S_OK;
    }

    ~HGlobalStream()
    {
        std::lock_guard lock(g_streamsMutex);
        g_streams.erase(static_cast<IStream*>(this));
    }

private:
    HRESULT Resize(uint64_t size)
    {
        // On failure the old handle and size stay in force.
        HGLOBAL grown = GlobalReAlloc(m_block->handle, static_cast<SIZE_T>(size), GMEM_MOVEABLE);
        if (!grown)
            return E_OUTOFMEMORY;
        // Kept in the shared block so that clones follow the new handle.
        m_block->handle = grown;
        if (size > m_block->size)
        {
            auto* data = static_cast<BYTE*>(GlobalLock(grown));
            if (data)
            {
                // Only the added bytes are cleared, which needs the old size; hence size is
                // updated afterwards.
                std::memset(data + m_block->size, 0, size - m_block->size);
                GlobalUnlock(grown);
            }
        }
        m_block->size = size;
        return S_OK;
    }

    std::shared_ptr<SharedBlock> m_block;
    uint64_t m_position = 0;
};
} // namespace

extern "C"
{
    WINAPI_EXPORT HRESULT STDAPICALLTYPE CreateStreamOnHGlobal(HGLOBAL hGlobal,
                                                               BOOL fDeleteOnRelease,
                                                               LPSTREAM* ppstm)
    {
        if (!ppstm)
            return E_INVALIDARG;
        *ppstm = nullptr;
        auto block = std::make_shared<SharedBlock>();
        if (hGlobal)
        {
            block->handle = hGlobal;
            block->size = GlobalSize(hGlobal);
        }
        else
        {
            block->handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, 0);
            if (!block->handle)
                return E_OUTOFMEMORY;
        }
        // The flag also covers a handle the caller supplied.
        block->deleteOnRelease = fDeleteOnRelease != FALSE;
        *ppstm = new HGlobalStream(std::move(block));
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal)
    {
        if (!pstm || !phglobal)
            return E_INVALIDARG;
        *phglobal = nullptr;
        {
            // The address is looked up before the downcast, so another kind of IStream is refused.
            // The stream keeps ownership of the handle returned, and a later resize may replace
            // it.
            std::lock_guard lock(g_streamsMutex);
            if (!g_streams.count(pstm))
                return E_INVALIDARG;
        }
        *phglobal = static_cast<HGlobalStream*>(pstm)->Handle();
        return S_OK;
    }
}
