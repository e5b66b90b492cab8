// Editing operations on the rich edit engine's document.
#include "platform/richedit/TextDocument.h"

#include "platform/richedit/LargeBuffer.h"
#include "platform/richedit/richedit.h"

#include <algorithm>

namespace richedit
{
namespace
{
// Both ends are allowed: length itself is a valid position, the exclusive end of a range or the
// caret after the last character.
LONG Clamp(LONG pos, LONG length)
{
    return std::clamp<LONG>(pos, 0, length);
}

// The fields one CFM_* bit covers, for comparison and copying.
struct FormatField
{
    DWORD mask;
    bool (*equal)(const CharFormat&, const CharFormat&);
};

// CommonMask walks this table. A CFM_* bit without an entry is not compared, so it stays set in
// that method's result.
const FormatField kFields[] = {
    {CFM_BOLD, [](const CharFormat& a, const CharFormat& b) { return a.bold == b.bold; }},
    {CFM_ITALIC, [](const CharFormat& a, const CharFormat& b) { return a.italic == b.italic; }},
    {CFM_UNDERLINE,
     [](const CharFormat& a, const CharFormat& b) { return a.underline == b.underline; }},
    {CFM_STRIKEOUT, [](const CharFormat& a, const CharFormat& b) { return a.strike == b.strike; }},
    {CFM_LINK, [](const CharFormat& a, const CharFormat& b) { return a.link == b.link; }},
    {CFM_SIZE,
     [](const CharFormat& a, const CharFormat& b) { return a.sizeTwips == b.sizeTwips; }},
    {CFM_FACE, [](const CharFormat& a, const CharFormat& b) { return a.face == b.face; }},
    {CFM_CHARSET, [](const CharFormat& a, const CharFormat& b) { return a.charset == b.charset; }},
    {CFM_COLOR,
     [](const CharFormat& a, const CharFormat& b) {
         // Two automatic colours are equal whatever their color fields hold.
         return a.autoColor == b.autoColor && (a.autoColor || a.color == b.color);
     }},
    {CFM_BACKCOLOR,
     [](const CharFormat& a, const CharFormat& b) {
         // Likewise the highlight value counts only when both formats have a highlight.
         return a.hasHighlight == b.hasHighlight && (!a.hasHighlight || a.highlight == b.highlight);
     }},
};
// The on/off effects: the CFM_* bit that selects one and its CFE_* bit.
struct EffectBit
{
    bool CharFormat::*member;
    DWORD mask;
    DWORD effect;
};

// Colour and highlight are missing here because they carry a value besides their on/off bit;
// EffectsOf and ApplyTo treat them separately.
const EffectBit kEffects[] = {
    {&CharFormat::bold, CFM_BOLD, CFE_BOLD},
    {&CharFormat::italic, CFM_ITALIC, CFE_ITALIC},
    {&CharFormat::underline, CFM_UNDERLINE, CFE_UNDERLINE},
    {&CharFormat::strike, CFM_STRIKEOUT, CFE_STRIKEOUT},
    {&CharFormat::link, CFM_LINK, CFE_LINK},
};
} // namespace

DWORD EffectsOf(const CharFormat& format)
{
    DWORD effects = format.autoColor ? CFE_AUTOCOLOR : 0;
    for (const auto& bit : kEffects)
        if (format.*bit.member)
            effects |= bit.effect;
    return effects;
}

// Fields outside mask keep their value, so one change can run over differently formatted runs
// without levelling them.
void FormatChange::ApplyTo(CharFormat& format) const
{
    // A bit in mask but not in effects switches the effect off. With mask CFM_BOLD | CFM_ITALIC
    // and effects CFE_BOLD, bold goes on, italic goes off and underline stays as it was.
    for (const auto& bit : kEffects)
        if (mask & bit.mask)
            format.*bit.member = (effects & bit.effect) != 0;
    if (mask & CFM_SIZE)
        format.sizeTwips = values.sizeTwips;
    if (mask & CFM_FACE)
        format.face = values.face;
    if (mask & CFM_CHARSET)
        format.charset = values.charset;
    if (mask & CFM_COLOR)
    {
        // The automatic colour travels in effects, the explicit one in values. An automatic colour
        // is stored with color 0, so no earlier colour lingers.
        format.autoColor = (effects & CFE_AUTOCOLOR) != 0;
        format.color = format.autoColor ? 0 : values.color;
    }
    if (mask & CFM_BACKCOLOR)
    {
        // The effect bit has the opposite sense of the field: CFE_AUTOBACKCOLOR set means no
        // highlight.
        format.hasHighlight = (effects & CFE_AUTOBACKCOLOR) == 0;
        format.highlight = format.hasHighlight ? values.highlight : 0;
    }
}

TextDocument::TextDocument()
{
    // Gives the empty document its one run at 0, which RunIndexAt and its callers rely on.
    Normalise();
}

void TextDocument::SetRich(RichText rich)
{
    m_rich = std::move(rich);
    Normalise(MergeRuns::SamePlaceOnly);
}

// Restores the rules the other methods depend on: at least one run, the first at 0, starts
// strictly rising and inside the text; paragraph entries sorted and within the text; objects only
// on their placeholder character. It measures against the current text, so the text must be
// updated before the call.
void TextDocument::Normalise(MergeRuns merge)
{
    auto& runs = m_rich.runs;
    const LONG length = Length();
    auto byStart = [](const RichText::Run& a, const RichText::Run& b) { return a.start < b.start; };
    // New content from the reader is normal already: starts strictly rising inside the text,
    // the first at 0. Only that is checked then, in one pass that writes nothing.
    bool normal = merge == MergeRuns::SamePlaceOnly && !runs.empty() && runs.front().start == 0;
    for (size_t i = 1; normal && i < runs.size(); ++i)
        normal = runs[i].start > runs[i - 1].start && runs[i].start < length;
    // The sort must be stable: among runs with the same start, the one added last has to stay
    // last, because it wins below.
    if (!normal && !std::is_sorted(runs.begin(), runs.end(), byStart))
        std::stable_sort(runs.begin(), runs.end(), byStart);
    // One pass in place: a later run at the same place wins, equal neighbours merge.
    size_t out = normal ? runs.size() : 0;
    for (size_t i = out; i < runs.size(); ++i)
    {
        runs[i].start = Clamp(runs[i].start, length);
        if (out > 0 && runs[out - 1].start == runs[i].start)
        {
            if (out - 1 != i)
                runs[out - 1].format = std::move(runs[i].format);
            // The new format may now match the run before. With runs 0:A, 4:B, 4:A the third
            // replaces B by A, which equals the run at 0, so the entry at 4 is dropped and only
            // 0:A remains.
            if (merge == MergeRuns::Equal && out > 1 && runs[out - 2].format == runs[out - 1].format)
                --out;
            continue;
        }
        // Dropping the run is enough: the kept one before it reaches up to the next start.
        if (merge == MergeRuns::Equal && out > 0 && runs[out - 1].format == runs[i].format)
            continue;
        if (out != i)
            runs[out] = std::move(runs[i]);
        ++out;
    }
    runs.resize(out);
    // Runs that start at the very end cover nothing; keep one run for an empty document so
    // that its format is still known.
    while (runs.size() > 1 && runs.back().start >= length)
        runs.pop_back();
    if (runs.empty())
        runs.push_back({0, m_rich.defaultFormat});
    // Text before the first start would otherwise belong to no run; the first run is stretched to
    // cover it.
    runs.front().start = 0;

    auto& paras = m_rich.paragraphs;
    auto paraByStart = [](const RichText::Paragraph& a, const RichText::Paragraph& b) {
        return a.start < b.start;
    };
    // Unlike runs, paragraph entries with the same start are all kept, in the order they were
    // added.
    if (!std::is_sorted(paras.begin(), paras.end(), paraByStart))
        std::stable_sort(paras.begin(), paras.end(), paraByStart);
    // An entry may stand at length itself, where an empty last paragraph begins. Clamping cannot
    // disturb the sorted order.
    for (auto& p : paras)
        p.start = Clamp(p.start, length);

    for (auto it = m_rich.objects.begin(); it != m_rich.objects.end();)
    {
        // The range tests must come first, since they guard the index into the text.
        if (it->first < 0 || it->first >= length || m_rich.text[it->first] != kObject)
            it = m_rich.objects.erase(it);
        else
            ++it;
    }
}

// Finds the first run that starts after pos and steps back one. With starts 0, 5 and 9, pos 4
// gives index 0, pos 5 gives 1 and pos 20 gives 2; a negative pos gives 0.
size_t TextDocument::RunIndexAt(LONG pos) const
{
    const auto& runs = m_rich.runs;
    auto it = std::upper_bound(runs.begin(), runs.end(), pos,
                               [](LONG p, const RichText::Run& r) { return p < r.start; });
    return it == runs.begin() ? 0 : static_cast<size_t>(it - runs.begin() - 1);
}

CharFormat TextDocument::FormatAt(LONG pos) const
{
    if (m_rich.runs.empty())
        return m_rich.defaultFormat;
    const LONG length = Length();
    // The single run of an empty document answers here, not the default format: after all text is
    // deleted, it still holds the format that text had at its beginning.
    if (length == 0)
        return m_rich.runs.front().format;
    return m_rich.runs[RunIndexAt(std::min(Clamp(pos, length), length - 1))].format;
}

CharFormat TextDocument::InsertionFormatAt(LONG pos) const
{
    // At the start of the text there is no character before pos, so the first character's format
    // is used.
    return FormatAt(pos > 0 ? pos - 1 : 0);
}

// The ends may come in either order. The result can be handed to Replace to put the same content
// back.
RichText TextDocument::Slice(LONG start, LONG end) const
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    if (end < start)
        std::swap(start, end);
    RichText out;
    out.defaultFormat = m_rich.defaultFormat;
    out.text = m_rich.text.substr(start, end - start);
    // The first run may begin before start and is pulled up to 0. With runs at 0, 5 and 9,
    // Slice(6, 12) starts at the run at 5 and yields starts 0 and 3.
    for (size_t i = RunIndexAt(start); i < m_rich.runs.size() && m_rich.runs[i].start < end; ++i)
        out.runs.push_back({std::max<LONG>(m_rich.runs[i].start - start, 0), m_rich.runs[i].format});
    // Reached by an empty slice at a place where a run begins; the result still carries a format.
    if (out.runs.empty())
        out.runs.push_back({0, FormatAt(start)});
    // The paragraph format entry in force at start, and those that begin inside the slice.
    const auto& paras = m_rich.paragraphs;
    auto first = std::upper_bound(paras.begin(), paras.end(), start,
                                  [](LONG p, const RichText::Paragraph& q) { return p < q.start; });
    if (first != paras.begin())
        --first;
    // The comparison includes end, so an entry that begins right behind the slice comes along;
    // Replace accepts it with its own inclusive test.
    for (auto it = first; it != paras.end() && it->start <= end; ++it)
        out.paragraphs.push_back({std::max<LONG>(it->start - start, 0), it->format});
    for (auto it = m_rich.objects.lower_bound(start); it != m_rich.objects.end() && it->first < end;
         ++it)
        out.objects.emplace(it->first - start, it->second);
    return out;
}

// Builds new lists from the old state and stores them at the end, because the format lookups need
// the old text and runs together.
void TextDocument::Replace(LONG start, LONG end, const RichText& insert)
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    if (end < start)
        std::swap(start, end);
    const LONG removed = end - start;
    const LONG added = static_cast<LONG>(insert.text.size());
    // Shift for everything behind the range. Replacing [3, 7) by two characters gives 2 - 4 = -2,
    // so a run at 9 moves to 7.
    const LONG delta = added - removed;

    // Character runs: those before start stay, the format at end continues after the insert.
    const CharFormat after = end < length ? FormatAt(end) : InsertionFormatAt(start);
    std::vector<RichText::Run> runs;
    runs.reserve(m_rich.runs.size() + insert.runs.size() + 1);
    for (const auto& run : m_rich.runs)
        if (run.start < start)
            runs.push_back(run);
    if (added > 0)
    {
        // An insert without runs takes the format that text typed at start would get.
        if (insert.runs.empty())
            runs.push_back({start, InsertionFormatAt(start)});
        for (const auto& run : insert.runs)
            if (run.start < added)
                runs.push_back({start + std::max<LONG>(run.start, 0), run.format});
    }
    // Restarts the format that was in force at end. When the range reaches the end of the text
    // this run covers nothing, and Normalise drops it unless the document is now empty.
    runs.push_back({start + added, after});
    // A run starting exactly at end is left out, as the run just added stands for it.
    for (const auto& run : m_rich.runs)
        if (run.start > end)
            runs.push_back({run.start + delta, run.format});

    // Paragraph formats: keep those outside the range, shift the later ones, add the insert's.
    std::vector<RichText::Paragraph> paras;
    // An entry at start survives a pure insertion but goes when characters are removed there. The
    // last loop tests removed the opposite way, so with start == end no entry is added twice.
    for (const auto& p : m_rich.paragraphs)
        if (p.start < start || (p.start == start && removed == 0))
            paras.push_back(p);
    for (const auto& p : insert.paragraphs)
        if (p.start <= added)
            paras.push_back({start + p.start, p.format});
    for (const auto& p : m_rich.paragraphs)
        if (p.start > end || (p.start == end && removed > 0))
            paras.push_back({p.start + delta, p.format});

    std::map<LONG, EmbeddedObject> objects;
    // Objects inside [start, end) match neither branch and so disappear with their characters.
    for (auto& [pos, object] : m_rich.objects)
    {
        if (pos < start)
            objects.emplace(pos, object);
        else if (pos >= end)
            objects.emplace(pos + delta, object);
    }
    for (const auto& [pos, object] : insert.objects)
        if (pos >= 0 && pos < added)
            objects.emplace(start + pos, object);

    // From here on the old state is overwritten; Normalise follows last because it checks
    // positions against the new length.
    m_rich.text.replace(start, removed, insert.text);
    m_rich.runs = std::move(runs);
    m_rich.paragraphs = std::move(paras);
    m_rich.objects = std::move(objects);
    Normalise();
}

// With an empty text this is a plain deletion: the other overload ignores the insert's runs when
// nothing is added, so format has no effect.
void TextDocument::Replace(LONG start, LONG end, std::u16string_view text, const CharFormat& format)
{
    RichText insert;
    insert.text = std::u16string(text);
    insert.runs.push_back({0, format});
    Replace(start, end, insert);
}

// Cuts the runs at start and end, changes the pieces between and lets Normalise merge what became
// equal. One run 0:A in ten characters, changed over [3, 6), becomes 0:A, 3:changed, 6:A.
void TextDocument::ApplyFormat(LONG start, LONG end, const FormatChange& change)
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    if (start >= end)
        return;
    std::vector<RichText::Run> runs;
    runs.reserve(m_rich.runs.size() + 2);
    const size_t firstIndex = RunIndexAt(start);
    for (size_t i = 0; i < firstIndex; ++i)
        runs.push_back(m_rich.runs[i]);
    const CharFormat afterEnd = FormatAt(end);
    for (size_t i = firstIndex; i < m_rich.runs.size() && m_rich.runs[i].start < end; ++i)
    {
        CharFormat format = m_rich.runs[i].format;
        // The part of the first run that lies before start keeps its old format.
        if (m_rich.runs[i].start < start)
            runs.push_back(m_rich.runs[i]);
        change.ApplyTo(format);
        runs.push_back({std::max(start, m_rich.runs[i].start), format});
    }
    if (end < length)
    {
        runs.push_back({end, afterEnd});
        // The run holding end is skipped, since its remainder was added just above.
        for (size_t i = RunIndexAt(end) + 1; i < m_rich.runs.size(); ++i)
            runs.push_back(m_rich.runs[i]);
    }
    m_rich.runs = std::move(runs);
    Normalise();
}

// Walks runs and URLs side by side, each index only moving forward; this needs urls sorted and
// disjoint. One run over 20 characters with the URL 5..12 is cut into 0..5, 5..12 as a link, and
// 12..20.
void TextDocument::MarkDetectedLinks(LONG start, LONG end,
                                     const std::vector<std::pair<LONG, LONG>>& urls)
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    if (start >= end)
        return;
    // Cut points: the range ends, the URL ends and the run starts in between. The old runs
    // are moved into the new list (a run cut in pieces is copied for all but its last piece).
    auto& old = m_rich.runs;
    std::vector<RichText::Run> runs;
    ReserveLarge(runs, old.size() + 2 * urls.size() + 2);
    const size_t first = RunIndexAt(start);
    const size_t last = RunIndexAt(end);
    // Copied before the loop, which may move this run's format away.
    CharFormat afterEnd = end < length ? old[last].format : CharFormat();
    runs.insert(runs.end(), std::make_move_iterator(old.begin()),
                std::make_move_iterator(old.begin() + static_cast<std::ptrdiff_t>(first)));
    // The run holding start may begin before it: that part keeps its format.
    if (old[first].start < start)
        runs.push_back(old[first]);
    size_t run = first;
    size_t url = 0;
    LONG pos = start;
    while (pos < end)
    {
        while (run + 1 < old.size() && old[run + 1].start <= pos)
            ++run;
        // URL ends are exclusive: one that ends at pos no longer covers it.
        while (url < urls.size() && urls[url].second <= pos)
            ++url;
        const bool inUrl = url < urls.size() && urls[url].first <= pos;
        const LONG runEnd = run + 1 < old.size() ? old[run + 1].start : length;
        // The nearest cut after pos. Runs and URLs that end at or before pos were skipped above,
        // so next is greater than pos and the loop advances.
        LONG next = std::min(end, runEnd);
        if (url < urls.size())
            next = std::min(next, inUrl ? urls[url].second : urls[url].first);
        // Reaching the run's end or the range's end means that no later piece needs this run, so
        // its format can be moved.
        if (next >= std::min(end, runEnd))
            runs.push_back(std::move(old[run])); // its last piece
        else
            runs.push_back(old[run]);
        // The piece still carries the start of the run it came from.
        runs.back().start = pos;
        // Without a target the flag is also cleared outside URLs, which removes links detected
        // earlier.
        if (runs.back().format.linkTarget.empty())
            runs.back().format.link = inUrl;
        pos = next;
    }
    if (end < length)
    {
        runs.push_back({end, std::move(afterEnd)});
        // Continues behind the run holding end, whose tail has just been added with the saved
        // format.
        runs.insert(runs.end(), std::make_move_iterator(old.begin() + static_cast<std::ptrdiff_t>(last) + 1),
                    std::make_move_iterator(old.end()));
    }
    m_rich.runs = std::move(runs);
    // Merges neighbouring pieces that ended up equal, so cuts that changed nothing do not pile up.
    Normalise();
}

// Returns the mask of fields that agree over the whole range. If bold covers 0..5 and not 5..9,
// CommonMask(2, 9) comes back without CFM_BOLD. An empty range leaves the mask full.
DWORD TextDocument::CommonMask(LONG start, LONG end, CharFormat& first) const
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    first = FormatAt(start);
    // CFM_BACKCOLOR is added by hand because CFM_ALL does not contain it.
    DWORD mask = CFM_ALL | CFM_BACKCOLOR;
    // Starts one run further on, as first already holds the format of the run at start.
    for (size_t i = RunIndexAt(start) + 1; i < m_rich.runs.size() && m_rich.runs[i].start < end; ++i)
        for (const auto& field : kFields)
            if (!field.equal(first, m_rich.runs[i].format))
                mask &= ~field.mask;
    return mask;
}
} // namespace richedit
