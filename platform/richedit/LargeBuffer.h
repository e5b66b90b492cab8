// Room for the large arrays a long document needs (its text, its runs, its streamed bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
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

// Bytes that grow at their end, as a stream's bytes arrive: mapped memory on huge pages that
// is never filled before it is written.
class GrowingBytes
{
public:
    GrowingBytes() = default;
    ~GrowingBytes()
    {
        if (m_data)
            munmap(m_data, m_capacity);
    }
    GrowingBytes(const GrowingBytes&) = delete;
    GrowingBytes& operator=(const GrowingBytes&) = delete;

    // Room for n more bytes at the end; returns where they go.
    char* Extend(size_t n)
    {
        if (m_size + n > m_capacity)
        {
            // The first room is a large reservation of address space, of which only what is
            // written ever takes memory, so the bytes of any ordinary stream stay where they
            // are; past it, a mapping twice as large with the bytes copied over.
            size_t capacity = m_capacity ? m_capacity * 2 : kReservation;
            while (capacity < m_size + n)
                capacity *= 2;
            void* data = mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            // Where address space is counted as memory (strict overcommit), only what is needed.
            for (size_t smaller = capacity / 2; data == MAP_FAILED && smaller >= m_size + n; smaller /= 2)
            {
                capacity = smaller;
                data = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            }
            if (data == MAP_FAILED)
                throw std::bad_alloc();
            AdviseHugePages(data, capacity);
            if (m_data)
            {
                std::memcpy(data, m_data, m_size);
                munmap(m_data, m_capacity);
            }
            m_data = static_cast<char*>(data);
            m_capacity = capacity;
        }
        return m_data + m_size;
    }
    // The n bytes after the end that Extend gave room for now belong to the bytes.
    void Commit(size_t n) { m_size += n; }
    std::string_view View() const { return {m_data, m_size}; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    static constexpr size_t kReservation = size_t{1} << 30;
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
} // namespace richedit
