// The invalid-byte scan. Each byte is judged on its own (the byte after a lead byte is judged
// like any other), so the scan tests wide blocks of bytes at once and looks at single bytes
// only in the block that holds the first invalid one.
#include "document/InvalidByteScan.h"

#include "platform/win/codepage.h"

#include <cstring>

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
// The lead bytes as at most two runs of values: first value and span (last - first). An
// unused run is {0, 0}: it matches only the byte 0, which is valid anyway.
struct LeadRuns
{
    unsigned char first[2] = {0, 0};
    unsigned char span[2] = {0, 0};
};

// False when the lead bytes make more than two runs (no code page the platform has does).
bool FindLeadRuns(const LeadByteTable& leadBytes, LeadRuns& runs)
{
    int count = 0;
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
        if (count == 2)
            return false;
        runs.first[count] = static_cast<unsigned char>(value);
        runs.span[count] = static_cast<unsigned char>(last - value);
        ++count;
        value = last + 1;
    }
    return true;
}

typedef unsigned char Bytes32 __attribute__((vector_size(32)));
typedef signed char SignedBytes32 __attribute__((vector_size(32)));
typedef unsigned long long Words4 __attribute__((vector_size(32)));

constexpr size_t kBlock = 128;

// The start of the first block of kBlock bytes that holds an invalid byte, or the end of the
// last whole block. Compiled once per instruction set (below).
__attribute__((always_inline)) inline size_t FindInvalidBlock(const unsigned char* bytes,
                                                              size_t size, const LeadRuns& runs)
{
    size_t at = 0;
    for (; at + kBlock <= size; at += kBlock)
    {
        Bytes32 invalid = {};
        for (size_t lane = 0; lane < kBlock; lane += sizeof(Bytes32))
        {
            Bytes32 b;
            std::memcpy(&b, bytes + at + lane, sizeof b);
            // Below 32 as a signed number: the control characters and every byte >= 0x80.
            Bytes32 suspect = (Bytes32)((SignedBytes32)b < 32);
            Bytes32 allowed = (Bytes32)(b == 0) | (Bytes32)(b == 10) |
                              (Bytes32)((Bytes32)(b - runs.first[0]) <= runs.span[0]) |
                              (Bytes32)((Bytes32)(b - runs.first[1]) <= runs.span[1]);
            invalid |= suspect & ~allowed;
        }
        Words4 words = (Words4)invalid;
        if ((words[0] | words[1] | words[2] | words[3]) != 0)
            return at;
    }
    return at;
}

using BlockScan = size_t (*)(const unsigned char*, size_t, const LeadRuns&);

size_t FindInvalidBlockBaseline(const unsigned char* bytes, size_t size, const LeadRuns& runs)
{
    return FindInvalidBlock(bytes, size, runs);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t FindInvalidBlockAvx2(const unsigned char* bytes, size_t size,
                                                            const LeadRuns& runs)
{
    return FindInvalidBlock(bytes, size, runs);
}
#endif

BlockScan ChooseBlockScan()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return FindInvalidBlockAvx2;
#endif
    return FindInvalidBlockBaseline;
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

std::optional<size_t> FindInvalidRtfByte(std::string_view text, const LeadByteTable& leadBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t from = 0;
#if defined(__GNUC__)
    LeadRuns runs;
    if (FindLeadRuns(leadBytes, runs))
    {
        // The bytes before `from` are valid; the first invalid byte, if any, is in the block
        // at `from` or in the tail after the whole blocks.
        static const BlockScan scan = ChooseBlockScan();
        from = scan(bytes, text.size(), runs);
    }
#endif
    return ScanBytes(bytes, from, text.size(), leadBytes);
}
} // namespace document
