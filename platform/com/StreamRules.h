// The seek and copy rules shared by the platform's streams.
#pragma once

#include "platform/com/objidl.h"

#include <algorithm>
#include <vector>

namespace platform
{
// The position IStream::Seek moves to from `position` in a stream of `size` bytes; an unknown
// origin or a position before the start is STG_E_INVALIDFUNCTION.
inline HRESULT SeekTarget(uint64_t position, uint64_t size, LARGE_INTEGER move, DWORD origin,
                          uint64_t& target)
{
    int64_t base = 0;
    switch (origin)
    {
    case STREAM_SEEK_SET:
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<int64_t>(position);
        break;
    case STREAM_SEEK_END:
        base = static_cast<int64_t>(size);
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    if (move.QuadPart > 0 && base > INT64_MAX - move.QuadPart)
        return STG_E_INVALIDFUNCTION;
    int64_t result = base + move.QuadPart;
    if (result < 0)
        return STG_E_INVALIDFUNCTION;
    target = static_cast<uint64_t>(result);
    return S_OK;
}

// IStream::Seek on a stream whose place is `position`: moves it and reports the new place.
inline HRESULT SeekStream(uint64_t& position, uint64_t size, LARGE_INTEGER move, DWORD origin,
                          ULARGE_INTEGER* newPosition)
{
    uint64_t target = 0;
    HRESULT hr = SeekTarget(position, size, move, origin, target);
    if (FAILED(hr))
        return hr;
    position = target;
    if (newPosition)
        newPosition->QuadPart = position;
    return S_OK;
}

// IStream::CopyTo on `source`, which holds `available` bytes after its place: reads at most cb
// of them through the source's own Read (so that its access rules hold) and writes what was read
// to dest. The bytes are taken first, so dest may be a clone of the source.
inline HRESULT CopyStreamTo(IStream* source, uint64_t available, IStream* dest, ULARGE_INTEGER cb,
                            ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten)
{
    if (pcbRead)
        pcbRead->QuadPart = 0;
    if (pcbWritten)
        pcbWritten->QuadPart = 0;
    if (!dest)
        return STG_E_INVALIDPOINTER;
    uint64_t n = std::min<uint64_t>(cb.QuadPart, available);
    std::vector<BYTE> chunk(n ? n : 1);
    ULONG read = 0;
    HRESULT hr = source->Read(chunk.data(), static_cast<ULONG>(n), &read);
    if (FAILED(hr))
        return hr;
    ULONG written = 0;
    hr = dest->Write(chunk.data(), read, &written);
    if (pcbRead)
        pcbRead->QuadPart = read;
    if (pcbWritten)
        pcbWritten->QuadPart = written;
    return hr;
}
} // namespace platform
