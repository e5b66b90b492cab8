// Global and local memory blocks: fixed blocks are their own handle; moveable blocks have a
// handle of their own and are reached through Lock, with a lock count as on Windows.
#include "platform/win/winmem.h"

#include "platform/win/winerror.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace
{
// Keeps a process-wide table of heap blocks behind the Global and Local memory calls. The exported
// functions turn their handles into integers and pass them to internal helpers, which look the
// block up and work on it while holding one mutex. A moveable block keeps its handle when its data
// moves, while a fixed block's handle is its data address and changes with it. The Local functions
// forward to the Global ones, so their handles share one table.
struct Block
{
    void* data = nullptr;
    // The size last asked for, which can be less than the memory behind data: a zero-byte block
    // has one byte, and a shrink in ReAlloc lowers only this number.
    SIZE_T size = 0;
    bool moveable = false;
    // Stays 0 for fixed blocks; a non-zero count keeps ReAlloc from moving the data.
    UINT locks = 0;
};

// Both maps hold one entry per live block and must change together under the mutex, or
// GlobalHandle would return handles that no longer resolve.
struct Heap
{
    std::mutex mutex;
    std::unordered_map<uintptr_t, Block> blocks;     // by handle value
    std::unordered_map<uintptr_t, uintptr_t> byData; // data pointer -> handle value
    uintptr_t nextMoveable =
        0x10; // moveable handles: small multiples of 16, below any heap address
};

Heap& TheHeap()
{
    // Created on first use and never destroyed, so calls made during static destruction still find
    // the table.
    static Heap* heap = new Heap;
    return *heap;
}

void* AllocateData(SIZE_T bytes, UINT flags)
{
    // A zero-byte moveable block still needs a distinct address; allocate at least one byte.
    void* data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1)
                                         : std::malloc(bytes ? bytes : 1);
    return data;
}

uintptr_t Alloc(UINT flags, SIZE_T bytes)
{
    // Runs before the mutex is taken, so a failure leaves the table untouched and a large calloc
    // does not hold up other callers.
    void* data = AllocateData(bytes, flags);
    if (!data)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    Block block{data, bytes, (flags & GMEM_MOVEABLE) != 0, 0};
    uintptr_t handle;
    if (block.moveable)
    {
        // The first handle is 0x10, the next 0x20. Free does not give numbers back, so a stale
        // moveable handle fails the lookup instead of reaching a newer block.
        handle = heap.nextMoveable;
        heap.nextMoveable += 0x10;
    }
    else
        handle = reinterpret_cast<uintptr_t>(data);
    heap.blocks[handle] = block;
    heap.byData[reinterpret_cast<uintptr_t>(data)] = handle;
    return handle;
}

// Runs f on the block of a handle under the heap lock; the invalid-handle error otherwise.
template <typename F, typename R> R WithBlock(uintptr_t handle, R failure, F f)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    auto it = heap.blocks.find(handle);
    if (it == heap.blocks.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return failure;
    }
    // The mutex is still held and is not recursive, so f must not call Alloc, Free or anything
    // else that takes it. f gets the iterator rather than a copy so that it can change or erase
    // the entry.
    return f(heap, it);
}

void* Lock(uintptr_t handle)
{
    return WithBlock(handle, static_cast<void*>(nullptr),
                     [](Heap&, auto it)
                     {
                         Block& b = it->second;
                         // The count stops at 0xFF, which keeps it inside the mask GlobalFlags
                         // applies. A fixed block just returns its address uncounted.
                         if (b.moveable && b.locks < 0xFF)
                             ++b.locks;
                         return b.data;
                     });
}

// FALSE has several meanings that only the last error tells apart: ERROR_SUCCESS when the count
// has just reached 0 or the block is fixed, ERROR_NOT_LOCKED when a moveable block had no lock,
// ERROR_INVALID_HANDLE for an unknown handle. After two locks the first call returns TRUE and the
// second FALSE with ERROR_SUCCESS.
BOOL Unlock(uintptr_t handle)
{
    return WithBlock(handle, FALSE,
                     [](Heap&, auto it) -> BOOL
                     {
                         Block& b = it->second;
                         if (!b.moveable || b.locks == 0)
                         {
                             SetLastError(b.moveable ? ERROR_NOT_LOCKED : ERROR_SUCCESS);
                             return FALSE;
                         }
                         --b.locks;
                         if (b.locks == 0)
                         {
                             SetLastError(ERROR_SUCCESS);
                             return FALSE;
                         }
                         return TRUE;
                     });
}

// Zero can mean an empty block or an unknown handle; the last error is set only for the latter.
SIZE_T Size(uintptr_t handle)
{
    return WithBlock(handle, static_cast<SIZE_T>(0),
                     [](Heap&, auto it) { return it->second.size; });
}

// Returns 0 on success, the handle when it was not a live block.
uintptr_t Free(uintptr_t handle)
{
    // Freeing null counts as success and leaves the last error alone.
    if (handle == 0)
        return 0;
    void* data = nullptr;
    uintptr_t result = WithBlock(handle, handle,
                                 [&](Heap& heap, auto it) -> uintptr_t
                                 {
                                     data = it->second.data;
                                     heap.byData.erase(reinterpret_cast<uintptr_t>(data));
                                     heap.blocks.erase(it);
                                     return 0;
                                 });
    // Both map entries are gone by now, so a new block that gets this address cannot collide with
    // the old record. For an unknown handle data is still null, which std::free ignores.
    std::free(data);
    return result;
}

uintptr_t ReAlloc(uintptr_t handle, SIZE_T bytes, UINT flags)
{
    if (flags & GMEM_MODIFY)
        return WithBlock(handle, static_cast<uintptr_t>(0), [&](Heap&, auto) { return handle; });
    return WithBlock(handle, static_cast<uintptr_t>(0),
                     [&](Heap& heap, auto it) -> uintptr_t
                     {
                         Block& b = it->second;
                         // A fixed block may move only when GMEM_MOVEABLE allows it; a locked
                         // moveable block may not move at all. Either way a new block is made and
                         // the content copied.
                         bool mayMove = b.moveable ? b.locks == 0 : (flags & GMEM_MOVEABLE) != 0;
                         // Shrinking needs no permission to move, since the address stays. Memory
                         // given up this way is not remembered: going from 100 to 40 and then to
                         // 60 bytes counts as growth and must pass the mayMove test.
                         if (bytes <= b.size)
                         {
                             b.size = bytes;
                             return handle;
                         }
                         if (!mayMove)
                         {
                             SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                             return 0;
                         }
                         // bytes is at least 1 here because it exceeds the old size. On failure
                         // realloc leaves the old data in place, so the handle stays valid. The
                         // held mutex keeps Alloc from registering the released address before the
                         // maps are updated.
                         void* data = std::realloc(b.data, bytes);
                         if (!data)
                         {
                             SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                             return 0;
                         }
                         // Relies on b.size still being the old size: growing from 16 to 24 bytes
                         // clears bytes 16 to 23.
                         if (flags & GMEM_ZEROINIT)
                             std::memset(static_cast<char*>(data) + b.size, 0, bytes - b.size);
                         heap.byData.erase(reinterpret_cast<uintptr_t>(b.data));
                         // Copied because b refers into the map entry that the erase below
                         // destroys for a fixed block.
                         Block moved = b;
                         moved.data = data;
                         moved.size = bytes;
                         uintptr_t newHandle = handle;
                         if (!moved.moveable)
                         {
                             // A fixed block is filed under its address, so the caller must go on
                             // with the returned handle; a moveable block's entry is overwritten
                             // under the same key.
                             heap.blocks.erase(it);
                             newHandle = reinterpret_cast<uintptr_t>(data);
                         }
                         heap.blocks[newHandle] = moved;
                         heap.byData[reinterpret_cast<uintptr_t>(data)] = newHandle;
                         return newHandle;
                     });
}

template <typename H> uintptr_t Value(H h)
{
    return reinterpret_cast<uintptr_t>(h);
}
} // namespace

namespace platform
{
size_t LiveMemoryBlocks()
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    return heap.blocks.size();
}
} // namespace platform

extern "C" WINAPI_EXPORT HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    return reinterpret_cast<HGLOBAL>(Alloc(uFlags, dwBytes));
}

extern "C" WINAPI_EXPORT HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    return reinterpret_cast<HGLOBAL>(ReAlloc(Value(hMem), dwBytes, uFlags));
}

extern "C" WINAPI_EXPORT LPVOID WINAPI GlobalLock(HGLOBAL hMem)
{
    return Lock(Value(hMem));
}

extern "C" WINAPI_EXPORT BOOL WINAPI GlobalUnlock(HGLOBAL hMem)
{
    return Unlock(Value(hMem));
}

extern "C" WINAPI_EXPORT SIZE_T WINAPI GlobalSize(HGLOBAL hMem)
{
    return Size(Value(hMem));
}

extern "C" WINAPI_EXPORT UINT WINAPI GlobalFlags(HGLOBAL hMem)
{
    // Reports the lock count alone. GMEM_INVALID_HANDLE lies outside the count's bits, so failure
    // cannot be mistaken for a count.
    return WithBlock(Value(hMem), static_cast<UINT>(GMEM_INVALID_HANDLE),
                     [](Heap&, auto it) { return it->second.locks & GMEM_LOCKCOUNT; });
}

extern "C" WINAPI_EXPORT HGLOBAL WINAPI GlobalHandle(LPCVOID pMem)
{
    Heap& heap = TheHeap();
    std::lock_guard<std::mutex> lock(heap.mutex);
    // Matches only the start address of a block; a pointer into its middle is not found.
    auto it = heap.byData.find(reinterpret_cast<uintptr_t>(pMem));
    if (it == heap.byData.end())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(it->second);
}

extern "C" WINAPI_EXPORT HGLOBAL WINAPI GlobalFree(HGLOBAL hMem)
{
    return reinterpret_cast<HGLOBAL>(Free(Value(hMem)));
}

// The local heap is the global heap, as on Win32.
extern "C" WINAPI_EXPORT HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    // The flags pass unchanged because LMEM_MOVEABLE and LMEM_ZEROINIT have the same values as
    // their GMEM counterparts.
    return GlobalAlloc(uFlags, uBytes);
}

extern "C" WINAPI_EXPORT HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags)
{
    return GlobalReAlloc(static_cast<HGLOBAL>(hMem), uBytes, uFlags);
}

extern "C" WINAPI_EXPORT LPVOID WINAPI LocalLock(HLOCAL hMem)
{
    return GlobalLock(static_cast<HGLOBAL>(hMem));
}

extern "C" WINAPI_EXPORT BOOL WINAPI LocalUnlock(HLOCAL hMem)
{
    return GlobalUnlock(static_cast<HGLOBAL>(hMem));
}

extern "C" WINAPI_EXPORT SIZE_T WINAPI LocalSize(HLOCAL hMem)
{
    return GlobalSize(static_cast<HGLOBAL>(hMem));
}

extern "C" WINAPI_EXPORT HLOCAL WINAPI LocalFree(HLOCAL hMem)
{
    return GlobalFree(static_cast<HGLOBAL>(hMem));
}
