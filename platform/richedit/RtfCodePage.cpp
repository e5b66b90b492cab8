// Code-page lookup tables for the RTF reader and writer, built from iconv once per code page.
#include "platform/richedit/RtfCodePage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>

namespace richedit
{
namespace
{
struct CodePageName
{
    UINT number;
    const char* iconvName;
    // Lead-byte ranges of a double-byte code page as Windows defines them (pairs of first and
    // last byte), empty for single-byte ones.
    const char* leadRanges;
};

// The code pages RTF documents name through \ansicpg, \cpg and the \fcharset table.
constexpr CodePageName kCodePages[] = {
    {437, "CP437", ""},
    {850, "CP850", ""},
    {874, "CP874", ""},
    {932, "CP932", "\x81\x9f\xe0\xfc"},
    {936, "CP936", "\x81\xfe"},
    {949, "CP949", "\x81\xfe"},
    {950, "CP950", "\x81\xfe"},
    {1250, "CP1250", ""},
    {1251, "CP1251", ""},
    {1252, "CP1252", ""},
    {1253, "CP1253", ""},
    {1254, "CP1254", ""},
    {1255, "CP1255", ""},
    {1256, "CP1256", ""},
    {1257, "CP1257", ""},
    {1258, "CP1258", ""},
    {1361, "JOHAB", "\x84\xd3\xd8\xde\xe0\xf9"},
    {10000, "MACINTOSH", ""},
    {20127, "ASCII", ""},
    {28591, "ISO-8859-1", ""},
    {28592, "ISO-8859-2", ""},
    {28595, "ISO-8859-5", ""},
    {51949, "EUC-KR", "\xa1\xfe"},
};

constexpr UINT kSymbol = 42;
constexpr UINT kUtf8 = 65001;

// One conversion of a few bytes at a time. A conversion that went through ends flushed, in
// the initial state, so only one that failed has to be reset before the next (tens of
// thousands are made for a double-byte code page).
class Converter
{
public:
    explicit Converter(iconv_t cd) : m_cd(cd) {}

    // The number of UTF-16 units, or -1 for an invalid sequence and -2 for an incomplete one.
    int ConvertOne(const char* bytes, size_t count, char16_t* out, size_t outUnits)
    {
        if (!m_clean)
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        m_clean = false;
        char* in = const_cast<char*>(bytes);
        size_t inLeft = count;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = outUnits * sizeof(char16_t);
        if (iconv(m_cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return errno == EINVAL ? -2 : -1;
        if (inLeft != 0)
            return -1;
        // Code pages with combining marks (1255, 1258) hold a base letter back until flushed.
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return -1;
        m_clean = true;
        return static_cast<int>((outUnits * sizeof(char16_t) - outLeft) / sizeof(char16_t));
    }

private:
    iconv_t m_cd;
    bool m_clean = false;
};
} // namespace

const RtfCodePage* RtfCodePage::Get(UINT codePage)
{
    static std::mutex lock;
    static std::map<UINT, std::unique_ptr<RtfCodePage>> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto found = cache.find(codePage);
    if (found != cache.end())
        return found->second.get();
    std::unique_ptr<RtfCodePage> page(new RtfCodePage(codePage));
    if (!page->Build())
        page.reset();
    return cache.emplace(codePage, std::move(page)).first->second.get();
}

bool RtfCodePage::Build()
{
    for (int b = 0; b < 256; ++b)
    {
        m_length[b] = 1;
        m_single[b] = b < 0x80 ? static_cast<char16_t>(b) : kNone;
    }
    if (m_number == kSymbol)
    {
        for (int b = 0x80; b < 256; ++b)
            m_single[b] = static_cast<char16_t>(0xF000 + b);
        BuildReverse();
        return true;
    }
    if (m_number == kUtf8)
    {
        m_type = Type::Utf8;
        for (int b = 0xC2; b <= 0xDF; ++b)
            m_length[b] = 2;
        for (int b = 0xE0; b <= 0xEF; ++b)
            m_length[b] = 3;
        for (int b = 0xF0; b <= 0xF4; ++b)
            m_length[b] = 4;
        return true;
    }

    const CodePageName* name = nullptr;
    for (const CodePageName& entry : kCodePages)
        if (entry.number == m_number)
            name = &entry;
    if (name == nullptr)
        return false;
    iconv_t cd = iconv_open("UTF-16LE", name->iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;

    Converter converter(cd);
    for (const char* range = name->leadRanges; range[0] != 0 && range[1] != 0; range += 2)
        for (int b = static_cast<BYTE>(range[0]); b <= static_cast<BYTE>(range[1]); ++b)
            m_length[b] = 2;
    char16_t units[4];
    for (int b = 0x80; b < 256; ++b)
    {
        const char byte = static_cast<char>(b);
        if (m_length[b] == 1 && converter.ConvertOne(&byte, 1, units, 4) == 1)
            m_single[b] = units[0];
    }
    if (name->leadRanges[0] != 0)
    {
        m_type = Type::DoubleByte;
        m_pairs.assign(65536, kNone);
        for (int lead = 0x80; lead < 256; ++lead)
        {
            if (m_length[lead] != 2)
                continue;
            for (int trail = 0x21; trail < 256; ++trail)
            {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                if (converter.ConvertOne(pair, 2, units, 4) == 1)
                    m_pairs[lead * 256 + trail] = units[0];
            }
        }
    }
    iconv_close(cd);
    BuildReverse();
    return true;
}

void RtfCodePage::BuildReverse()
{
    m_back.assign(65536, 0);
    // Pairs first, then single bytes, so a character with both forms is written as one byte.
    if (m_type == Type::DoubleByte)
        for (size_t i = m_pairs.size(); i-- > 0;)
            if (m_pairs[i] != kNone)
                m_back[m_pairs[i]] = static_cast<WORD>(i);
    for (int b = 255; b > 0; --b)
        if (m_single[b] != kNone && m_length[b] == 1)
            m_back[m_single[b]] = static_cast<WORD>(b);
}

char32_t RtfCodePage::DecodeUtf8(const BYTE* bytes, int count) const
{
    if (count == 1)
        return bytes[0] < 0x80 ? bytes[0] : kInvalid;
    char32_t cp = bytes[0] & (0x7F >> count);
    for (int i = 1; i < count; ++i)
    {
        if ((bytes[i] & 0xC0) != 0x80)
            return kInvalid;
        cp = (cp << 6) | (bytes[i] & 0x3F);
    }
    static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[count] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kInvalid;
    return cp;
}

bool RtfCodePage::Encode(char16_t ch, std::string& out) const
{
    if (m_type == Type::Utf8 || m_back.empty())
        return false;
    WORD bytes = m_back[ch];
    if (bytes == 0)
        return false;
    if (bytes > 0xFF)
        out.push_back(static_cast<char>(bytes >> 8));
    out.push_back(static_cast<char>(bytes & 0xFF));
    return true;
}
} // namespace richedit
