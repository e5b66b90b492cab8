// Code-page conversion. Each code page's mapping is read from iconv once, into a byte table
// (and a lead/trail table for double-byte code pages) and a reverse table, so that converting a
// large document costs a table look-up per character; ASCII runs are copied directly. UTF-8 is
// decoded and encoded here, with U+FFFD for each invalid sequence as Windows does.
#include "platform/win/codepage.h"

#include "platform/win/PlatformSettings.h"
#include "platform/win/winerror.h"

#include <array>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace platform
{
namespace
{
// U+FFFF is a noncharacter, so it can mark an empty slot without clashing with a character that
// the tables hold.
constexpr char16_t kUnmapped = 0xFFFF;
// No code page below has 0xFF as a lead byte, so no double-byte code can equal this marker.
constexpr uint16_t kNoBytes = 0xFFFF;
constexpr char16_t kReplacement = 0xFFFD;

// Both ends belong to the range. Loops over it count in unsigned, not unsigned char, so that a
// range ending at 0xFF would still terminate.
struct LeadRange
{
    unsigned char first;
    unsigned char last;
};

struct CodePageInfo
{
    UINT number;
    const char* iconvName;
    std::span<const LeadRange> leads; // empty: single-byte code page
};

// Constant data, so that the table is there before any code runs at load time.
constexpr LeadRange kLeads81FE[] = {{0x81, 0xFE}};
constexpr LeadRange kLeads932[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
// The position of a row is also its index into the caches in TableFor and IsLeadByte, which size
// themselves from this array.
constexpr CodePageInfo kCodePages[] = {
    {949, "CP949", kLeads81FE}, {932, "CP932", kLeads932}, {936, "CP936", kLeads81FE},
    {950, "CP950", kLeads81FE}, {1252, "CP1252", {}},      {1250, "CP1250", {}},
    {1251, "CP1251", {}},
};

// One code page's tables. single[b]: the character of byte b (kUnmapped when b is a lead byte
// or has no character); pair[(lead << 8) | trail]: the character of a double-byte sequence;
// reverse[c]: the bytes of character c (one byte: 0x00bb; two: (lead << 8) | trail).
struct Table
{
    std::array<char16_t, 256> single{};
    std::array<bool, 256> lead{};
    // Stays empty for a single-byte code page, so test dbcs before indexing it.
    std::vector<char16_t> pair;
    // Has 65536 entries once built, so any char16_t can index it without a range check.
    std::vector<uint16_t> reverse;
    bool dbcs = false;
};

// Finds only code pages that work through a table. UTF-8 and the symbol code page give nullptr
// here and are handled apart by the callers.
const CodePageInfo* FindInfo(UINT cp)
{
    for (const CodePageInfo& info : kCodePages)
        if (info.number == cp)
            return &info;
    return nullptr;
}

// Converts one byte sequence with iconv; kUnmapped unless it makes exactly one UTF-16 unit.
char16_t ConvertOne(iconv_t cd, const unsigned char* bytes, size_t length)
{
    // Puts the converter back into its initial state, because one descriptor serves all sequences
    // and an earlier one may have failed halfway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {static_cast<char>(bytes[0]), length > 1 ? static_cast<char>(bytes[1]) : '\0'};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = length;
    size_t outLeft = sizeof out;
    // An invalid sequence and an incomplete one, such as a lone lead byte, both return -1 here.
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return kUnmapped;
    // A converter may hold a character back to see whether the next one combines with it; this
    // call makes it write out what it holds.
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return kUnmapped;
    // outLeft has shrunk by the bytes written. A surrogate pair or two characters would take four
    // bytes and can't be stored in one table slot.
    if (sizeof out - outLeft != 2)
        return kUnmapped;
    // The output is little-endian: bytes 0x30 0x04 give 0x0430. The casts to unsigned char keep a
    // byte of 0x80 or more from being sign-extended into the high half.
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                 (static_cast<unsigned char>(out[1]) << 8));
}

// Fills the forward tables through iconv, then derives the reverse table from them. Returns
// nullptr when iconv has no converter for the code page.
std::unique_ptr<Table> BuildTable(const CodePageInfo& info)
{
    iconv_t cd = iconv_open("UTF-16LE", info.iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    auto t = std::make_unique<Table>();
    t->dbcs = !info.leads.empty();
    // The lead flags must be set before the single-byte loop below, which uses them to leave lead
    // bytes unmapped.
    for (const LeadRange& r : info.leads)
        for (unsigned b = r.first; b <= r.last; ++b)
            t->lead[b] = true;
    for (unsigned b = 0; b < 256; ++b)
    {
        unsigned char byte = static_cast<unsigned char>(b);
        t->single[b] = t->lead[b] ? kUnmapped : ConvertOne(cd, &byte, 1);
    }
    if (info.number == 1252)
    {
        // Windows maps the five bytes that 1252 leaves undefined onto the C1 controls.
        for (unsigned b : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du})
            if (t->single[b] == kUnmapped)
                t->single[b] = static_cast<char16_t>(b);
    }
    if (t->dbcs)
    {
        // Only rows of lead bytes are filled below, from trail 0x21 up; every other slot keeps
        // kUnmapped, so any two bytes can be looked up.
        t->pair.assign(65536, kUnmapped);
        for (unsigned lead = 0; lead < 256; ++lead)
        {
            if (!t->lead[lead])
                continue;
            for (unsigned trail = 0x21; trail < 256; ++trail)
            {
                unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                          static_cast<unsigned char>(trail)};
                t->pair[(lead << 8) | trail] = ConvertOne(cd, bytes, 2);
            }
        }
    }
    iconv_close(cd);
    t->reverse.assign(65536, kNoBytes);
    // The first entry wins: if two bytes stand for the same character, the lower one is used for
    // encoding.
    for (unsigned b = 0; b < 256; ++b)
        if (t->single[b] != kUnmapped && t->reverse[t->single[b]] == kNoBytes)
            t->reverse[t->single[b]] = static_cast<uint16_t>(b);
    // Runs after the single bytes, so a character that has a one-byte form keeps it; among
    // double-byte codes the lowest wins. All these codes have a lead of 0x81 or more and so exceed
    // 0xFF, which is how EncodeTable tells them from single bytes.
    if (t->dbcs)
        for (unsigned code = 0; code < 65536; ++code)
            if (t->pair[code] != kUnmapped && t->reverse[t->pair[code]] == kNoBytes)
                t->reverse[t->pair[code]] = static_cast<uint16_t>(code);
    return t;
}

// Builds a table on first use and keeps it in static storage. The table isn't changed after that,
// so callers read it without the lock, which is taken once per conversion rather than per
// character. Returns nullptr for an unlisted code page or one that iconv can't convert.
const Table* TableFor(UINT cp)
{
    static std::mutex mutex;
    static std::unique_ptr<Table> tables[std::size(kCodePages)];
    static bool built[std::size(kCodePages)] = {};
    for (size_t i = 0; i < std::size(kCodePages); ++i)
    {
        if (kCodePages[i].number != cp)
            continue;
        std::lock_guard<std::mutex> lock(mutex);
        if (!built[i])
        {
            tables[i] = BuildTable(kCodePages[i]);
            // Set even when BuildTable returned nullptr, so a missing converter is looked for once
            // and not on every call.
            built[i] = true;
        }
        return tables[i].get();
    }
    return nullptr;
}

// Does a surrogate pair start at in[i]?
bool PairAt(std::u16string_view in, size_t i)
{
    // The index i must be inside the string; the bound on i + 1 is tested before the second unit
    // is read, so a high surrogate at the very end gives false.
    return in[i] >= 0xD800 && in[i] <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
           in[i + 1] <= 0xDFFF;
}

// Expects c to be at most 0x10FFFF, which DecodeUtf8 ensures. Example: U+1F600 less 0x10000 is
// 0xF600; its upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000)
        out.push_back(static_cast<char16_t>(c));
    else
    {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

// Input that has no character: one U+FFFD in its place, or false when it fails the conversion.
bool PutReplacement(std::u16string& out, InvalidInput mode)
{
    // The last error isn't set here; the false travels up through the decoder to Translated, which
    // sets it.
    if (mode == InvalidInput::Fail)
        return false;
    out.push_back(kReplacement);
    return true;
}

// A conversion's outcome; a failure sets the last error to "no translation".
bool Translated(bool ok)
{
    if (!ok)
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return ok;
}

// UTF-8 to UTF-16; each maximal invalid subsequence becomes one U+FFFD (or fails).
bool DecodeUtf8(std::string_view in, std::u16string& out, InvalidInput mode)
{
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    size_t n = in.size();
    size_t i = 0;
    while (i < n)
    {
        unsigned char b = s[i];
        if (b < 0x80)
        {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t need;
        char32_t c;
        // Bounds for the first continuation byte only; later ones may be anything from 0x80 to
        // 0xBF. Some lead bytes narrow them below.
        unsigned char lo = 0x80, hi = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only start an overlong form of an ASCII
        // character; they end in the last branch, as do stray continuation bytes and 0xF5 and
        // above.
        if (b >= 0xC2 && b <= 0xDF)
        {
            need = 1;
            c = b & 0x1F;
        }
        else if (b >= 0xE0 && b <= 0xEF)
        {
            need = 2;
            c = b & 0x0F;
            // After 0xE0, a continuation below 0xA0 would encode a value under 0x800, which has a
            // shorter form.
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F; // no surrogates
        }
        else if (b >= 0xF0 && b <= 0xF4)
        {
            need = 3;
            c = b & 0x07;
            // 0xF0 needs at least 0x90 to reach U+10000, and 0xF4 at most 0x8F to stay within
            // U+10FFFF.
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        }
        else
        {
            if (!PutReplacement(out, mode))
                return false;
            ++i;
            continue;
        }
        // j counts the bytes accepted so far, the lead included. Example: E2 82 AC starts with c =
        // 2, becomes 0x82 and then 0x20AC, and the loop ends with j = 3, above need = 2.
        size_t j = 1;
        for (; j <= need; ++j)
        {
            if (i + j >= n)
                break;
            unsigned char t = s[i + j];
            if (t < (j == 1 ? lo : 0x80) || t > (j == 1 ? hi : 0xBF))
                break;
            c = (c << 6) | (t & 0x3F);
        }
        // The loop stopped early, at the end of input or at a byte that doesn't fit. Only the
        // accepted bytes are skipped and the offending one is read afresh: E2 82 41 gives one
        // U+FFFD and then "A".
        if (j <= need)
        {
            if (!PutReplacement(out, mode))
                return false;
            i += j;
            continue;
        }
        AppendUtf16(out, c);
        i += need + 1;
    }
    return true;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD (or fails).
bool EncodeUtf8(std::u16string_view in, std::string& out, InvalidInput mode)
{
    for (size_t i = 0; i < in.size(); ++i)
    {
        char32_t c = in[i];
        if (c < 0x80)
        {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (PairAt(in, i))
        {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
            // increment steps over the low surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            if (mode == InvalidInput::Fail)
                return false;
            // Continues into the three-byte branch below and comes out as EF BF BD.
            c = kReplacement;
        }
        if (c < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

// Decodes with a built table. When it fails, out keeps the characters decoded before the bad byte.
bool DecodeTable(const Table& t, std::string_view in, std::u16string& out, InvalidInput mode)
{
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    size_t n = in.size();
    size_t i = 0;
    while (i < n)
    {
        unsigned char b = s[i];
        // ASCII bypasses the table, so these bytes keep their value whatever iconv reports for
        // them.
        if (b < 0x80)
        {
            out.push_back(b);
            ++i;
            continue;
        }
        // A pair without a character falls through to the single-byte path instead of consuming
        // both bytes. Example: 0x81 0x20 in code page 932 gives U+FFFD and then a space. A lead
        // byte at the end of the input takes the same path.
        if (t.dbcs && t.lead[b] && i + 1 < n)
        {
            char16_t c = t.pair[(static_cast<unsigned>(b) << 8) | s[i + 1]];
            if (c != kUnmapped)
            {
                out.push_back(c);
                i += 2;
                continue;
            }
        }
        char16_t c = t.lead[b] ? kUnmapped : t.single[b];
        if (c == kUnmapped)
        {
            // A lead byte without a valid trail, or a byte without a character: one U+FFFD,
            // and the following byte is read on its own, so that no text after it is lost.
            if (mode == InvalidInput::Fail)
                return false;
            c = kReplacement;
        }
        out.push_back(c);
        ++i;
    }
    return true;
}

// UTF-16 to a table code page; usedDefault tells whether a character had no bytes.
void EncodeTable(const Table& t, std::u16string_view in, std::string& out,
                 const std::string& defaultChar, bool& usedDefault)
{
    for (size_t i = 0; i < in.size(); ++i)
    {
        char16_t c = in[i];
        if (c < 0x80)
        {
            // A run of ASCII is copied in one go: most RTF is nothing else.
            size_t end = i + 1;
            while (end < in.size() && in[end] < 0x80)
                ++end;
            const size_t at = out.size();
            out.resize(at + (end - i));
            char* to = out.data() + at;
            for (size_t k = i; k < end; ++k)
                *to++ = static_cast<char>(in[k]);
            // Points at the last character of the run, since the loop's own increment moves on to
            // the next one.
            i = end - 1;
            continue;
        }
        uint16_t bytes = t.reverse[c];
        if (bytes == kNoBytes)
        {
            // A surrogate pair is one character and gets one default character.
            if (PairAt(in, i))
                ++i;
            out += defaultChar;
            // Only ever set to true here, so the caller must start it at false.
            usedDefault = true;
        }
        else if (bytes > 0xFF)
        {
            out.push_back(static_cast<char>(bytes >> 8));
            out.push_back(static_cast<char>(bytes & 0xFF));
        }
        else
            out.push_back(static_cast<char>(bytes));
    }
}

// Converts to UTF-16 with the code page resolved; false with the last error set on failure.
bool ToWide(UINT cp, std::string_view in, std::u16string& out, InvalidInput mode)
{
    if (cp == CP_UTF8)
        return Translated(DecodeUtf8(in, out, mode));
    // Symbol bytes from 0x20 up move to the private use area, 0x41 becoming U+F041, while control
    // characters such as line breaks keep their value. Every byte has a result, so mode plays no
    // part.
    if (cp == CP_SYMBOL)
    {
        for (unsigned char b : in)
            out.push_back(b < 0x20 ? b : static_cast<char16_t>(0xF000 + b));
        return true;
    }
    const Table* t = TableFor(cp);
    if (!t)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return Translated(DecodeTable(*t, in, out, mode));
}

// The counterpart of ToWide; cp must be resolved already. defaultChar and usedDefault matter only
// for the symbol and table code pages, as UTF-8 can encode every character.
bool FromWide(UINT cp, std::u16string_view in, std::string& out, InvalidInput mode,
              const std::string& defaultChar, bool& usedDefault)
{
    if (cp == CP_UTF8)
        return Translated(EncodeUtf8(in, out, mode));
    if (cp == CP_SYMBOL)
    {
        for (char16_t c : in)
        {
            // Reverses the mapping in ToWide: U+F041 becomes 0x41. An ordinary "A", U+0041, lies
            // outside the symbol range and gets the default character.
            if (c < 0x20)
                out.push_back(static_cast<char>(c));
            else if (c >= 0xF020 && c <= 0xF0FF)
                out.push_back(static_cast<char>(c - 0xF000));
            else
            {
                out += defaultChar;
                usedDefault = true;
            }
        }
        return true;
    }
    const Table* t = TableFor(cp);
    if (!t)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    EncodeTable(*t, in, out, defaultChar, usedDefault);
    // EncodeTable runs to the end whatever the mode is; in Fail mode a single default character
    // then turns the whole conversion into a failure.
    return Translated(!(usedDefault && mode == InvalidInput::Fail));
}

// True for empty text. The cast matters where char is signed, because bytes from 0x80 up would
// compare as negative.
bool AllAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
} // namespace

// Replaces the symbolic values with real numbers. Any other number is returned as it is, supported
// or not, so callers still have to check it.
UINT ResolveCodePage(UINT cp)
{
    if (cp == CP_ACP || cp == CP_THREAD_ACP)
        return AnsiCodePage();
    if (cp == CP_OEMCP)
        return GetOEMCP();
    if (cp == CP_MACCP)
        return 10000;
    return cp;
}

// Answers from the lead ranges alone, without iconv or the lock in TableFor. Code pages without a
// row, UTF-8 among them, have no lead bytes and give false.
bool IsLeadByte(UINT cp, unsigned char b)
{
    // One 256-entry table per code page, made from the lead ranges above; the invalid-byte
    // scan asks this for every byte of a document.
    static const auto kLeadTables = []
    {
        std::array<std::array<bool, 256>, std::size(kCodePages)> tables{};
        for (size_t i = 0; i < std::size(kCodePages); ++i)
            for (const LeadRange& r : kCodePages[i].leads)
                for (unsigned v = r.first; v <= r.last; ++v)
                    tables[i][v] = true;
        return tables;
    }();
    if (cp == CP_ACP || cp == CP_THREAD_ACP)
        cp = AnsiCodePage();
    else
        cp = ResolveCodePage(cp);
    for (size_t i = 0; i < std::size(kCodePages); ++i)
        if (kCodePages[i].number == cp)
            return kLeadTables[i][b];
    return false;
}

bool TryToUtf16(std::string_view text, UINT cp, std::u16string& out, InvalidInput mode)
{
    out.clear();
    cp = ResolveCodePage(cp);
    // Pure ASCII needs no table, so none is built for it. The code page is still checked so that
    // an unknown one fails, and the symbol code page must not take this path because it moves even
    // ASCII bytes to U+F0xx.
    if (AllAscii(text) && (cp == CP_UTF8 || FindInfo(cp)))
    {
        out.assign(text.begin(), text.end());
        return true;
    }
    // Enough for every code page, since no branch produces more UTF-16 units than it reads bytes;
    // four UTF-8 bytes give two units.
    out.reserve(text.size());
    return ToWide(cp, text, out, mode);
}

bool TryFromUtf16(std::u16string_view text, UINT cp, std::string& out, InvalidInput mode)
{
    out.clear();
    cp = ResolveCodePage(cp);
    // Covers the double-byte code pages; UTF-8 can need three bytes for one unit, and the string
    // then grows by itself.
    out.reserve(text.size() * 2);
    bool usedDefault = false;
    return FromWide(cp, text, out, mode, "?", usedDefault);
}

// Bad bytes become U+FFFD. An unsupported code page yields an empty string, and only the last
// error tells that apart from empty input.
std::u16string ToUtf16(std::string_view text, UINT cp)
{
    std::u16string out;
    TryToUtf16(text, cp, out, InvalidInput::Replace);
    return out;
}

// Characters that the code page lacks become "?"; as in ToUtf16, an unsupported code page gives an
// empty string.
std::string FromUtf16(std::u16string_view text, UINT cp)
{
    std::string out;
    TryFromUtf16(text, cp, out, InvalidInput::Replace);
    return out;
}

// Goes through UTF-16, so losses on both sides add up: bytes invalid in the source are replaced
// first, then characters missing from the target.
std::string ConvertCodePage(std::string_view text, UINT from, UINT to)
{
    return FromUtf16(ToUtf16(text, from), to);
}

std::string Utf8ToAnsi(std::string_view utf8)
{
    return ConvertCodePage(utf8, CP_UTF8, CP_ACP);
}

std::string AnsiToUtf8(std::string_view ansi)
{
    return ConvertCodePage(ansi, CP_ACP, CP_UTF8);
}
} // namespace platform

extern "C" WINAPI_EXPORT UINT WINAPI GetACP(void)
{
    return platform::AnsiCodePage();
}

extern "C" WINAPI_EXPORT UINT WINAPI GetOEMCP(void)
{
    // The double-byte systems use their ANSI code page for the console too.
    switch (UINT acp = platform::AnsiCodePage())
    {
    case 1252:
        return 437;
    case 1250:
        return 852;
    case 1251:
        return 866;
    default:
        return acp;
    }
}

// Checks the number as given, without ResolveCodePage, so a symbolic value such as CP_ACP gives
// FALSE.
extern "C" WINAPI_EXPORT BOOL WINAPI IsValidCodePage(UINT CodePage)
{
    return CodePage == CP_UTF8 || CodePage == CP_SYMBOL || platform::FindInfo(CodePage) ? TRUE
                                                                                        : FALSE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI IsDBCSLeadByte(BYTE TestChar)
{
    return platform::IsLeadByte(CP_ACP, TestChar) ? TRUE : FALSE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar)
{
    return platform::IsLeadByte(CodePage, TestChar) ? TRUE : FALSE;
}

extern "C" WINAPI_EXPORT int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags,
                                                        LPCCH lpMultiByteStr, int cbMultiByte,
                                                        LPWSTR lpWideCharStr, int cchWideChar)
{
    if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && !lpWideCharStr) ||
        (cchWideChar > 0 && static_cast<const void*>(lpMultiByteStr) == lpWideCharStr))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Of the accepted flags only MB_ERR_INVALID_CHARS changes the result here; any bit outside the
    // list is refused.
    if (dwFlags & ~static_cast<DWORD>(MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS |
                                      MB_ERR_INVALID_CHARS))
    {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // With -1 the terminating null is converted and counted too: "ab" has length 3 and returns 3.
    // With an explicit length no terminator is added.
    size_t length =
        cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    UINT cp = platform::ResolveCodePage(CodePage);
    platform::InvalidInput mode = (dwFlags & MB_ERR_INVALID_CHARS)
                                      ? platform::InvalidInput::Fail
                                      : platform::InvalidInput::Replace;
    std::u16string wide;
    wide.reserve(length);
    // ToWide has already set the last error when it fails.
    if (!platform::ToWide(cp, std::string_view(lpMultiByteStr, length), wide, mode))
        return 0;
    // A size of zero asks for the length needed, in UTF-16 units. The text is converted in full to
    // find it.
    if (cchWideChar == 0)
        return static_cast<int>(wide.size());
    // Checked before anything is copied, so a buffer that is too small is left untouched.
    if (wide.size() > static_cast<size_t>(cchWideChar))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpWideCharStr, wide.data(), wide.size() * sizeof(WCHAR));
    return static_cast<int>(wide.size());
}

extern "C" WINAPI_EXPORT int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags,
                                                        LPCWCH lpWideCharStr, int cchWideChar,
                                                        LPSTR lpMultiByteStr, int cbMultiByte,
                                                        LPCCH lpDefaultChar,
                                                        LPBOOL lpUsedDefaultChar)
{
    if (!lpWideCharStr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && !lpMultiByteStr) ||
        (cbMultiByte > 0 && static_cast<const void*>(lpMultiByteStr) == lpWideCharStr))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Resolved before the checks below, because they depend on the real code page and CP_ACP may
    // stand for UTF-8.
    UINT cp = platform::ResolveCodePage(CodePage);
    if (cp == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar))
    {
        SetLastError(ERROR_INVALID_PARAMETER); // documented: must be null for UTF-8
        return 0;
    }
    // After this check, Fail mode can only reach EncodeUtf8; the table code pages report losses
    // through lpUsedDefaultChar.
    if ((dwFlags & WC_ERR_INVALID_CHARS) && cp != CP_UTF8)
    {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    size_t length = 0;
    // The increment happens before the test takes effect, so the terminator is counted: u"ab"
    // gives 3.
    if (cchWideChar == -1)
        while (lpWideCharStr[length++])
        {
        }
    else
        length = static_cast<size_t>(cchWideChar);
    platform::InvalidInput mode = (dwFlags & WC_ERR_INVALID_CHARS)
                                      ? platform::InvalidInput::Fail
                                      : platform::InvalidInput::Replace;
    std::string defaultChar = "?";
    // A null pointer or an empty string keeps "?". The second byte is read only after a lead byte,
    // and a null there limits the copy to one byte.
    if (lpDefaultChar && *lpDefaultChar)
    {
        // The default character is one character of the code page: one byte, or a lead and a
        // trail byte.
        size_t n = platform::IsLeadByte(cp, static_cast<unsigned char>(lpDefaultChar[0])) &&
                           lpDefaultChar[1]
                       ? 2
                       : 1;
        defaultChar.assign(lpDefaultChar, n);
    }
    std::string bytes;
    bytes.reserve(length * 2);
    bool usedDefault = false;
    if (!platform::FromWide(cp, std::u16string_view(lpWideCharStr, length), bytes, mode,
                            defaultChar, usedDefault))
        return 0;
    // Written before the size checks, so the caller gets it for a length query and also when the
    // buffer turns out too small.
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    if (cbMultiByte == 0)
        return static_cast<int>(bytes.size());
    if (bytes.size() > static_cast<size_t>(cbMultiByte))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpMultiByteStr, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}
