// The C library's heap query on the C library's allocator.
#include "platform/win/crtmem.h"

#include <malloc.h>

extern "C" size_t _msize(void* p)
{
    return p != nullptr ? malloc_usable_size(p) : static_cast<size_t>(-1);
}
