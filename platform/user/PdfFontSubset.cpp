// TrueType subsets for PDF: the table directory read, glyf and loca built again with only the
// glyphs used (and their components), head told of the long loca, checksums made again.
#include "platform/user/PdfFontSubset.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace platform
{
namespace
{
// Packs four characters big-endian, as U32 reads a tag from the directory, so the two compare as
// numbers: "glyf" gives 0x676C7966. The uint8_t casts keep a negative char from spreading its sign
// bits.
uint32_t Tag(const char* t)
{
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint8_t(t[3]);
}

struct Reader
{
    std::string_view bytes;
    // Subtracts rather than testing at + n, which could wrap round for large values.
    bool Has(size_t at, size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
    // Unchecked, as is U32: the caller must have proved the range first, with Has or a table
    // length.
    uint16_t U16(size_t at) const
    {
        return static_cast<uint16_t>(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
    }
    uint32_t U32(size_t at) const { return uint32_t(U16(at)) << 16 | U16(at + 2); }
};

void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 255);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v >> 16));
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
}

void Set32(std::string& out, size_t at, uint32_t v)
{
    out[at] = static_cast<char>(v >> 24);
    out[at + 1] = static_cast<char>((v >> 16) & 255);
    out[at + 2] = static_cast<char>((v >> 8) & 255);
    out[at + 3] = static_cast<char>(v & 255);
}

// Adds big-endian words modulo 2^32, with zeros for the bytes missing at the end: 5 bytes make two
// words, the second being the last byte shifted left by 24.
uint32_t CheckSum(std::string_view data, size_t at, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4)
    {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (i + k < length ? uint8_t(data[at + i + k]) : 0u);
        sum += word;
    }
    return sum;
}

// The tables a PDF reader renders the glyphs of a CIDFontType2 font with (no cmap, name or
// post: the content gives glyph ids, the ToUnicode map the text).
bool Kept(uint32_t tag)
{
    static const char* const tags[] = {"head", "hhea", "hmtx", "maxp", "loca", "glyf", "cvt ",
                                       "fpgm", "prep", "OS/2"};
    for (const char* t : tags)
        if (Tag(t) == tag)
            return true;
    return false;
}
} // namespace

std::string SubsetTrueType(std::string_view font, const std::set<unsigned>& used)
{
    const Reader r{font};
    if (!r.Has(0, 12))
        return std::string();
    const uint32_t version = r.U32(0);
    // OpenType fonts with CFF outlines ("OTTO") and font collections ("ttcf") end here with an
    // empty result.
    if (version != 0x00010000 && version != Tag("true"))
        return std::string();
    const uint16_t count = r.U16(4);
    if (!r.Has(12, size_t(count) * 16))
        return std::string();
    struct Table
    {
        uint32_t offset, length;
    };
    std::map<uint32_t, Table> tables;
    for (uint16_t i = 0; i < count; ++i)
    {
        const size_t at = 12 + size_t(i) * 16;
        const Table t{r.U32(at + 8), r.U32(at + 12)};
        // Once a table is known to lie within the file, later reads need checking only against its
        // length. If a tag is repeated, the last entry wins.
        if (!r.Has(t.offset, t.length))
            return std::string();
        tables[r.U32(at)] = t;
    }
    const auto head = tables.find(Tag("head"));
    const auto maxp = tables.find(Tag("maxp"));
    const auto loca = tables.find(Tag("loca"));
    const auto glyf = tables.find(Tag("glyf"));
    if (head == tables.end() || maxp == tables.end() || loca == tables.end() ||
        glyf == tables.end() || head->second.length < 54 || maxp->second.length < 6)
        return std::string();
    const unsigned glyphs = r.U16(maxp->second.offset + 4);
    const bool longLoca = r.U16(head->second.offset + 50) != 0;
    // loca holds one entry more than there are glyphs, so locate(g + 1) is valid for the last
    // glyph too.
    if (loca->second.length < (size_t(glyphs) + 1) * (longLoca ? 4 : 2))
        return std::string();
    // The short format stores half the offset: an entry of 300 means byte 600 of glyf.
    auto locate = [&](unsigned g) -> uint32_t {
        const size_t at = loca->second.offset;
        return longLoca ? r.U32(at + size_t(g) * 4) : uint32_t(r.U16(at + size_t(g) * 2)) * 2;
    };

    // The glyphs kept: those used, glyph 0, and the components of composites, transitively.
    std::vector<bool> keep(glyphs, false);
    std::vector<unsigned> pending;
    // Marking before queueing lets a glyph in at most once, so composites that refer to each other
    // cannot loop. Ids beyond the font's glyph count are dropped.
    auto add = [&](unsigned g) {
        if (g < glyphs && !keep[g])
        {
            keep[g] = true;
            pending.push_back(g);
        }
    };
    add(0);
    for (unsigned g : used)
        add(g);
    while (!pending.empty())
    {
        const unsigned g = pending.back();
        pending.pop_back();
        const uint32_t start = locate(g), end = locate(g + 1);
        // Equal offsets mean a glyph without an outline. Ten bytes is the glyph header: a contour
        // count and four box coordinates, 2 bytes each.
        if (end <= start || end > glyf->second.length || end - start < 10)
            continue;
        size_t at = glyf->second.offset + start;
        const size_t limit = glyf->second.offset + end;
        if (static_cast<int16_t>(r.U16(at)) >= 0)
            continue; // a simple glyph
        at += 10;
        for (;;)
        {
            if (at + 4 > limit)
                break;
            const uint16_t flags = r.U16(at);
            add(r.U16(at + 2));
            // Steps over one component record, whose size depends on its flags. With 0x0029 that
            // is 4 bytes of flags and id, 4 of wide arguments and 2 of scale, 10 in all, and bit
            // 0x0020 says another record follows.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008)
                at += 2;
            else if (flags & 0x0040)
                at += 4;
            else if (flags & 0x0080)
                at += 8;
            if (!(flags & 0x0020))
                break;
        }
    }

    std::string newGlyf;
    std::string newLoca;
    for (unsigned g = 0; g < glyphs; ++g)
    {
        // Written for dropped glyphs as well, so ids keep their places. If glyph 0 takes 50 bytes
        // (52 padded), glyph 1 is dropped and glyph 2 takes 20, loca reads 0, 52, 52, 72.
        Put32(newLoca, static_cast<uint32_t>(newGlyf.size()));
        const uint32_t start = locate(g), end = locate(g + 1);
        if (keep[g] && end > start && end <= glyf->second.length)
        {
            newGlyf.append(font, glyf->second.offset + start, end - start);
            while (newGlyf.size() % 4)
                newGlyf += '\0';
        }
    }
    Put32(newLoca, static_cast<uint32_t>(newGlyf.size()));
    std::string newHead(font.substr(head->second.offset, head->second.length));
    Set32(newHead, 8, 0); // checkSumAdjustment, set below
    newHead[50] = 0;
    newHead[51] = 1; // long offsets

    std::map<uint32_t, std::string> out;
    // The map iterates in ascending tag order, which is the order the table directory has to be
    // in.
    for (const auto& [tag, t] : tables)
        if (Kept(tag))
            out[tag] = tag == Tag("glyf")   ? newGlyf
                       : tag == Tag("loca") ? newLoca
                       : tag == Tag("head") ? newHead
                                            : std::string(font.substr(t.offset, t.length));
    const uint16_t n = static_cast<uint16_t>(out.size());
    uint16_t power = 1, log2 = 0;
    // Finds the largest power of two not above n, for the directory's search fields: 10 tables
    // give power 8 and log2 3, so 128, 3 and 32 are written.
    while (power * 2 <= n)
    {
        power = static_cast<uint16_t>(power * 2);
        ++log2;
    }
    std::string file;
    Put32(file, 0x00010000);
    Put16(file, n);
    Put16(file, static_cast<uint16_t>(power * 16));
    Put16(file, log2);
    Put16(file, static_cast<uint16_t>(n * 16 - power * 16));
    size_t offset = 12 + size_t(n) * 16;
    size_t headAt = 0;
    for (const auto& [tag, data] : out)
    {
        Put32(file, tag);
        Put32(file, CheckSum(data, 0, data.size()));
        Put32(file, static_cast<uint32_t>(offset));
        Put32(file, static_cast<uint32_t>(data.size()));
        if (tag == Tag("head"))
            headAt = offset;
        // The entry records the unpadded length while the next offset is rounded up to 4, so 54
        // bytes advance it by 56. The loop below pads the same way, in the same order, to land on
        // these offsets.
        offset += (data.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, data] : out)
    {
        file += data;
        while (file.size() % 4)
            file += '\0';
    }
    // The head field was zero while the sum was taken, as the format requires. Storing the
    // difference makes the whole file add up to 0xB1B0AFBA.
    Set32(file, headAt + 8, 0xB1B0AFBAu - CheckSum(file, 0, file.size()));
    return file;
}
} // namespace platform
