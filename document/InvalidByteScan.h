// The invalid-byte scan of RTF text: bytes that the rich edit window cannot take unchanged,
// judged one by one against the ANSI code page's lead bytes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace document
{
// Which byte values are lead bytes of a double-byte character, one entry per value.
using LeadByteTable = std::array<bool, 256>;

// The lead bytes of the system's ANSI code page (IsDBCSLeadByte), as they stand now.
LeadByteTable AnsiLeadBytes();

// The instruction sets the wide part of the scan is built for; Best is the widest that this
// processor has. The others are for tests and comparisons.
enum class ScanKernel
{
    Best,
    Baseline, // the compiler's default vector instructions (SSE2 on x86-64)
    Avx2,
    Avx512,
};

// Whether this processor runs the kernel.
bool KernelAvailable(ScanKernel kernel);

// The position of the first invalid byte of the text, or nothing when every byte is valid.
// A lead byte is valid and the byte after it is judged like any other. Any other byte is
// invalid when, read as a signed 8-bit number, it is below 32 and neither 0 nor 10: the
// control characters except NUL and line feed, and every byte of 0x80 or more that is not a
// lead byte.
std::optional<size_t> FindInvalidRtfByte(std::string_view text, const LeadByteTable& leadBytes,
                                         ScanKernel kernel = ScanKernel::Best);
} // namespace document
