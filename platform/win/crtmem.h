// The C library's heap query: the size of a block that malloc or new gave.
#pragma once

#include "platform/win/wintypes.h"

#include <cstddef>

extern "C"
{
    // The usable size of the block at p, at least what was asked for when it was allocated;
    // -1 (as the Windows library answers) for a null pointer.
    WINAPI_EXPORT size_t _msize(void* p);
}
