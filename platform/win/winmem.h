// Global and local memory blocks (GlobalAlloc, LocalAlloc and friends) with Win32 semantics:
// fixed blocks are their own handle, moveable blocks are reached through GlobalLock.
#pragma once

#include "platform/win/wintypes.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_INVALID_HANDLE 0x8000
#define GMEM_LOCKCOUNT 0x00FF
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define LMEM_FIXED 0x0000
#define LMEM_MOVEABLE 0x0002
#define LMEM_ZEROINIT 0x0040
#define LMEM_MODIFY 0x0080
#define LMEM_INVALID_HANDLE 0x8000
#define LHND (LMEM_MOVEABLE | LMEM_ZEROINIT)
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)

extern "C"
{
    HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
    HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
    LPVOID WINAPI GlobalLock(HGLOBAL hMem);
    BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
    SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
    UINT WINAPI GlobalFlags(HGLOBAL hMem);
    HGLOBAL WINAPI GlobalHandle(LPCVOID pMem);
    HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);

    HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
    HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags);
    LPVOID WINAPI LocalLock(HLOCAL hMem);
    BOOL WINAPI LocalUnlock(HLOCAL hMem);
    SIZE_T WINAPI LocalSize(HLOCAL hMem);
    HLOCAL WINAPI LocalFree(HLOCAL hMem);
}

namespace platform
{
// How many global and local blocks are allocated and not yet freed (for leak checks in tests).
WINAPI_EXPORT size_t LiveMemoryBlocks();
} // namespace platform
