// Room for the large arrays a long document needs (its text, its runs, its streamed bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>

namespace richedit
{
// Asks the kernel to back the untouched memory [first, first + bytes) with huge pages, so
// filling tens of megabytes costs a few page faults instead of thousands. Only whole 2 MB
// pages inside the range are advised; smaller ranges and kernels without transparent huge
// pages are left as they are. The memory's contents and use do not change.
inline void AdviseHugePages(void* first, size_t bytes)
{
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    if (bytes < 2 * kHuge)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(first) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(first) + bytes) & ~(kHuge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Reserves room for count elements in a container still empty, advised as above.
template <class Container>
void ReserveLarge(Container& container, size_t count)
{
    container.reserve(count);
    AdviseHugePages(container.data() + container.size(),
                    (container.capacity() - container.size()) * sizeof(*container.data()));
}
} // namespace richedit
