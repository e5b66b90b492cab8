// Byte-to-UTF-16 tables of the code pages RTF text can be written in, built once per code page.
#pragma once

#include "platform/win/wintypes.h"

#include <string>

namespace richedit
{
// One code page as lookup tables, so the RTF reader and writer convert a character with an
// array index instead of a conversion call. Tables are built from iconv on first use and then
// shared (read-only) for the life of the process. Code page 42 is the symbol "code page":
// bytes 0x80-0xFF map to U+F080-U+F0FF as the symbol fonts expect; 65001 is UTF-8.
class WINAPI_EXPORT RtfCodePage
{
public:
    static constexpr char32_t kInvalid = 0xFFFFFFFF;

    // The tables of a code page, or nullptr when the platform cannot convert it.
    static const RtfCodePage* Get(UINT codePage);

    UINT Number() const { return m_number; }
    // How many bytes the character starting with this byte takes: 2 for a lead byte of a
    // double-byte code page, 2 to 4 for a UTF-8 lead byte, else 1.
    int SequenceLength(BYTE first) const { return m_length[first]; }
    // Decodes one whole sequence (count bytes, count == SequenceLength(bytes[0])); kInvalid
    // when the code page has no character there.
    char32_t Decode(const BYTE* bytes, int count) const
    {
        if (m_type == Type::SingleByte)
            return m_single[bytes[0]] == kNone ? kInvalid : m_single[bytes[0]];
        if (m_type == Type::DoubleByte)
        {
            const char16_t unit = count == 1 ? (m_length[bytes[0]] == 1 ? m_single[bytes[0]] : kNone)
                                             : m_pairs[bytes[0] * 256 + bytes[1]];
            return unit == kNone ? kInvalid : unit;
        }
        return DecodeUtf8(bytes, count);
    }
    // A double-byte code page's characters of two bytes by lead * 256 + trail, kNoUnit where
    // there is none; nullptr for other code pages. For loops that decode many pairs.
    static constexpr char16_t kNoUnit = 0xFFFF;
    const char16_t* PairTable() const
    {
        return m_type == Type::DoubleByte ? m_pairs.data() : nullptr;
    }
    // Appends the bytes of one UTF-16 unit in this code page; false (and nothing appended)
    // when the code page has no such character. UTF-8 is not encoded here.
    bool Encode(char16_t ch, std::string& out) const;

    RtfCodePage(const RtfCodePage&) = delete;
    RtfCodePage& operator=(const RtfCodePage&) = delete;

private:
    enum class Type
    {
        SingleByte,
        DoubleByte,
        Utf8,
    };
    static constexpr char16_t kNone = kNoUnit;

    explicit RtfCodePage(UINT number) : m_number(number) {}
    char32_t DecodeUtf8(const BYTE* bytes, int count) const;
    bool Build();
    void BuildReverse();

    UINT m_number;
    Type m_type = Type::SingleByte;
    BYTE m_length[256] = {};
    char16_t m_single[256] = {};    // 0xFFFF where undefined
    std::u16string m_pairs;         // DoubleByte: lead * 256 + trail, 0xFFFF where undefined
    std::basic_string<WORD> m_back; // UTF-16 unit -> bytes (lead << 8 | trail, or the byte);
                                    // 0 where the code page has no such character
};
} // namespace richedit
