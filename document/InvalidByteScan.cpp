// The invalid-byte scan. Each byte is judged on its own (the byte after a lead byte is judged
// like any other), so the scan tests wide blocks of bytes at once and looks at single bytes
// only in the block that holds the first invalid one.
#include "document/InvalidByteScan.h"

#include "platform/win/codepage.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace document
{
namespace
{
bool IsInvalid(unsigned char byte, const LeadByteTable& leadBytes)
{
    if (leadBytes[byte])
        return false;
    const signed char value = static_cast<signed char>(byte);
    return value < 32 && value != 0 && value != 10;
}

std::optional<size_t> ScanBytes(const unsigned char* bytes, size_t from, size_t to,
                                const LeadByteTable& leadBytes)
{
    for (size_t i = from; i < to; ++i)
        if (IsInvalid(bytes[i], leadBytes))
            return i;
    return std::nullopt;
}

#if defined(__GNUC__)
// The lead bytes as at most two runs of values: first value and span (last - first).
struct LeadRuns
{
    int count = 0;
    unsigned char first[2] = {0, 0};
    unsigned char span[2] = {0, 0};
};

// False when the lead bytes make more than two runs (no code page the platform has does).
bool FindLeadRuns(const LeadByteTable& leadBytes, LeadRuns& runs)
{
    for (int value = 0; value < 256;)
    {
        if (!leadBytes[value])
        {
            ++value;
            continue;
        }
        int last = value;
        while (last + 1 < 256 && leadBytes[last + 1])
            ++last;
        if (runs.count == 2)
            return false;
        runs.first[runs.count] = static_cast<unsigned char>(value);
        runs.span[runs.count] = static_cast<unsigned char>(last - value);
        ++runs.count;
        value = last + 1;
    }
    return true;
}

// Vectors of N bytes, unsigned and signed, and the same bits as 64-bit words.
template <size_t N> struct Vectors
{
    typedef unsigned char Bytes __attribute__((vector_size(N)));
    typedef signed char SignedBytes __attribute__((vector_size(N)));
    typedef unsigned long long Words __attribute__((vector_size(N)));
};

constexpr size_t kBlock = 128;
constexpr size_t kWideBlock = 256; // for 64-byte vectors

// The start of the first block of kBlock bytes that may hold an invalid byte, or the end of the
// last whole block; for lead bytes in `Runs` runs, with vectors of N bytes. Compiled once per
// instruction set (below).
template <size_t N, int Runs>
__attribute__((always_inline)) inline size_t FindInvalidBlock(const unsigned char* bytes,
                                                              size_t size, const LeadRuns& runs)
{
    using Bytes = typename Vectors<N>::Bytes;
    using SignedBytes = typename Vectors<N>::SignedBytes;
    using Words = typename Vectors<N>::Words;
    size_t at = 0;
    for (; at + kBlock <= size; at += kBlock)
    {
        Bytes invalid = {};
        for (size_t lane = 0; lane < kBlock; lane += N)
        {
            Bytes b;
            std::memcpy(&b, bytes + at + lane, N);
            // Below 32 as a signed number: the control characters and every byte >= 0x80.
            Bytes suspect = (Bytes)((SignedBytes)b < 32);
            Bytes allowed = (Bytes)(b == 0) | (Bytes)(b == 10);
            for (int run = 0; run < Runs; ++run)
                allowed |= (Bytes)((Bytes)(b - runs.first[run]) <= runs.span[run]);
            invalid |= suspect & ~allowed;
        }
        Words words = (Words)invalid;
        unsigned long long any = 0;
        for (size_t w = 0; w < N / 8; ++w)
            any |= words[w];
        if (any != 0)
            return at;
    }
    return at;
}

using BlockScan = size_t (*)(const unsigned char*, size_t, const LeadRuns&);
struct BlockScans
{
    BlockScan byRuns[3];
};

template <int Runs>
size_t FindInvalidBlockBaseline(const unsigned char* bytes, size_t size, const LeadRuns& runs)
{
    return FindInvalidBlock<16, Runs>(bytes, size, runs);
}
const BlockScans kBaseline = {
    {FindInvalidBlockBaseline<0>, FindInvalidBlockBaseline<1>, FindInvalidBlockBaseline<2>}};

#if defined(__x86_64__)
template <int Runs>
__attribute__((target("avx2"))) size_t FindInvalidBlockAvx2(const unsigned char* bytes, size_t size,
                                                            const LeadRuns& runs)
{
    return FindInvalidBlock<32, Runs>(bytes, size, runs);
}
const BlockScans kAvx2 = {
    {FindInvalidBlockAvx2<0>, FindInvalidBlockAvx2<1>, FindInvalidBlockAvx2<2>}};

// With AVX-512 each test narrows a mask of 64 bytes: below 32 as a signed number, then not 0,
// not 10 and outside each run of lead bytes.
template <int Runs>
__attribute__((target("avx512f,avx512bw"))) size_t
FindInvalidBlockAvx512(const unsigned char* bytes, size_t size, const LeadRuns& runs)
{
    const __m512i below = _mm512_set1_epi8(32);
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lineFeed = _mm512_set1_epi8(10);
    __m512i first[2], span[2];
    for (int run = 0; run < Runs; ++run)
    {
        first[run] = _mm512_set1_epi8(static_cast<char>(runs.first[run]));
        span[run] = _mm512_set1_epi8(static_cast<char>(runs.span[run]));
    }
    size_t at = 0;
    for (; at + kWideBlock <= size; at += kWideBlock)
    {
        __mmask64 invalid = 0;
        for (size_t lane = 0; lane < kWideBlock; lane += 64)
        {
            const __m512i b = _mm512_loadu_si512(bytes + at + lane);
            __mmask64 k = _mm512_cmplt_epi8_mask(b, below);
            k = _mm512_mask_cmpneq_epi8_mask(k, b, zero);
            k = _mm512_mask_cmpneq_epi8_mask(k, b, lineFeed);
            for (int run = 0; run < Runs; ++run)
                k = _mm512_mask_cmpgt_epu8_mask(k, _mm512_sub_epi8(b, first[run]), span[run]);
            invalid |= k;
        }
        if (invalid != 0)
            return at;
    }
    return at;
}
const BlockScans kAvx512 = {
    {FindInvalidBlockAvx512<0>, FindInvalidBlockAvx512<1>, FindInvalidBlockAvx512<2>}};
#endif

bool Supports(ScanKernel kernel)
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    switch (kernel)
    {
    case ScanKernel::Avx512:
        return __builtin_cpu_supports("avx512bw");
    case ScanKernel::Avx2:
        return __builtin_cpu_supports("avx2");
    default:
        return true;
    }
#else
    return kernel == ScanKernel::Baseline || kernel == ScanKernel::Best;
#endif
}

// The kernels for the widest instruction set this processor has.
const BlockScans& BestBlockScans()
{
#if defined(__x86_64__)
    if (Supports(ScanKernel::Avx512))
        return kAvx512;
    if (Supports(ScanKernel::Avx2))
        return kAvx2;
#endif
    return kBaseline;
}

const BlockScans& BlockScansFor(ScanKernel kernel)
{
    switch (kernel)
    {
#if defined(__x86_64__)
    case ScanKernel::Avx512:
        return kAvx512;
    case ScanKernel::Avx2:
        return kAvx2;
#endif
    case ScanKernel::Baseline:
        return kBaseline;
    default:
    {
        static const BlockScans& best = BestBlockScans();
        return best;
    }
    }
}
#endif
} // namespace

LeadByteTable AnsiLeadBytes()
{
    LeadByteTable table{};
    for (int value = 0; value < 256; ++value)
        table[value] = IsDBCSLeadByte(static_cast<BYTE>(value)) != FALSE;
    return table;
}

bool KernelAvailable(ScanKernel kernel)
{
#if defined(__GNUC__)
    return Supports(kernel);
#else
    return kernel == ScanKernel::Best || kernel == ScanKernel::Baseline;
#endif
}

std::optional<size_t> FindInvalidRtfByte(std::string_view text, const LeadByteTable& leadBytes,
                                         ScanKernel kernel)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t from = 0;
#if defined(__GNUC__)
    LeadRuns runs;
    if (FindLeadRuns(leadBytes, runs))
    {
        // The wide scan passes over valid blocks and stops at a block that may hold an invalid
        // byte; that block is then looked at byte by byte, and the wide scan goes on after it
        // if the block was clean after all.
        const BlockScan scan = BlockScansFor(kernel).byRuns[runs.count];
        for (;;)
        {
            const size_t start = from + scan(bytes + from, text.size() - from, runs);
            const size_t to = std::min(text.size(), start + kWideBlock);
            if (std::optional<size_t> found = ScanBytes(bytes, start, to, leadBytes))
                return found;
            if (to == text.size())
                return std::nullopt;
            from = to;
        }
    }
#endif
    return ScanBytes(bytes, from, text.size(), leadBytes);
}
} // namespace document
