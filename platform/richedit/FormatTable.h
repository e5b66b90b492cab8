// The distinct character or paragraph formats of a document, each kept once: runs and paragraph
// entries hold an index into the table, so a format is never copied per run and equal formats
// have equal indices.
#pragma once

#include "platform/richedit/RichText.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace richedit
{
struct CharFormatHash
{
    size_t operator()(const CharFormat& f) const
    {
        size_t h = std::hash<std::u16string>()(f.face) ^ std::hash<std::u16string>()(f.linkTarget);
        for (long v : {static_cast<long>(f.charset), static_cast<long>(f.sizeTwips),
                       static_cast<long>(f.color), static_cast<long>(f.highlight)})
            h = h * 1000003u ^ static_cast<size_t>(v);
        return h * 31u + (f.autoColor | f.hasHighlight << 1 | f.bold << 2 | f.italic << 3 |
                          f.underline << 4 | f.strike << 5 | f.link << 6);
    }
};

struct ParaFormatHash
{
    size_t operator()(const ParaFormat& f) const
    {
        size_t h = 0;
        for (long v : {static_cast<long>(f.leftIndentTwips), static_cast<long>(f.rightIndentTwips),
                       static_cast<long>(f.firstIndentTwips), static_cast<long>(f.alignment),
                       static_cast<long>(f.inTable)})
            h = h * 1000003u ^ static_cast<size_t>(v);
        for (LONG edge : f.cellEdgesTwips)
            h = h * 1000003u ^ static_cast<size_t>(edge);
        return h;
    }
};

template <class Format, class Hash>
class FormatTable
{
public:
    size_t size() const { return m_formats.size(); }
    // Entries stay where they are while the table grows (a deque), so references to them do
    // not go stale when a format is added.
    const Format& operator[](FormatIndex index) const { return m_formats[index]; }

    // The index of format, added when it is new.
    FormatIndex Intern(const Format& format)
    {
        auto it = m_index.find(format);
        if (it != m_index.end())
            return it->second;
        const auto index = static_cast<FormatIndex>(m_formats.size());
        m_formats.push_back(format);
        m_index.emplace(format, index);
        return index;
    }

    // Takes formats as the whole table; returns for each of them the index it has now (equal
    // formats share the first one's).
    std::vector<FormatIndex> Assign(std::vector<Format> formats)
    {
        m_formats.clear();
        m_index.clear();
        ++m_generation;
        std::vector<FormatIndex> remap;
        remap.reserve(formats.size());
        for (auto& format : formats)
            remap.push_back(Intern(format));
        return remap;
    }

    // Changes the format at index in place: everything that refers to it follows. Returns the
    // index of an equal format already in the table (which then should be used instead), or
    // index itself.
    FormatIndex Change(FormatIndex index, const Format& format)
    {
        ++m_generation;
        auto old = m_index.find(m_formats[index]);
        if (old != m_index.end() && old->second == index)
            m_index.erase(old);
        m_formats[index] = format;
        auto [it, added] = m_index.emplace(format, index);
        return it->second;
    }

    // Changes whenever an entry changes meaning (not when one is added), so those who cache
    // something per index know when to start afresh.
    uint64_t Generation() const { return m_generation; }

private:
    std::deque<Format> m_formats;
    std::unordered_map<Format, FormatIndex, Hash> m_index;
    uint64_t m_generation = 0;
};
} // namespace richedit
