// Editing operations on the rich edit engine's document: each changes the entries around the
// edit in place and merges neighbours at its edges only.
#include "platform/richedit/TextDocument.h"

#include "platform/richedit/richedit.h"
#include "platform/win/codepage.h"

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
    m_runs.Assign({{0, m_formats.Intern(m_default)}});
}

TextDocument::~TextDocument() = default;

void TextDocument::RemoveObserver(DocumentObserver* observer)
{
    std::erase(m_observers, observer);
}

void TextDocument::Notify(const DocumentChange& change)
{
    for (DocumentObserver* observer : m_observers)
        observer->DocumentChanged(*this, change);
}

std::u16string_view TextDocument::Range(LONG start, LONG end) const
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    if (end <= start)
        return {};
    return {m_text.Range(static_cast<size_t>(start), static_cast<size_t>(end - start)),
            static_cast<size_t>(end - start)};
}

void TextDocument::SetRich(RichText rich)
{
    const LONG length = static_cast<LONG>(rich.text.size());
    m_default = rich.defaultFormat;
    // The table: equal formats share one index (the reader makes each once already).
    const std::vector<FormatIndex> remap = m_formats.Assign(std::move(rich.formats));
    const FormatIndex fallback = m_formats.Intern(m_default);
    auto& runs = rich.runs;
    bool same = true;
    for (auto& run : runs)
    {
        const FormatIndex index = run.format < remap.size() ? remap[run.format] : fallback;
        same = same && index == run.format;
        run.format = index;
    }
    // New content from the reader is normal already: starts strictly rising inside the text,
    // the first at 0, neighbours different. Only that is checked then, in one pass.
    bool normal = same && !runs.empty() && runs.front().start == 0;
    for (size_t i = 1; normal && i < runs.size(); ++i)
        normal = runs[i].start > runs[i - 1].start && runs[i].start < length &&
                 runs[i].format != runs[i - 1].format;
    if (!normal)
    {
        auto byStart = [](const RichText::Run& a, const RichText::Run& b) { return a.start < b.start; };
        if (!std::is_sorted(runs.begin(), runs.end(), byStart))
            std::stable_sort(runs.begin(), runs.end(), byStart);
        // A later run at the same place wins, equal neighbours merge, runs that start at the
        // very end cover nothing.
        size_t out = 0;
        for (size_t i = 0; i < runs.size(); ++i)
        {
            runs[i].start = Clamp(runs[i].start, length);
            if (out > 0 && runs[out - 1].start == runs[i].start)
            {
                runs[out - 1].format = runs[i].format;
                if (out > 1 && runs[out - 2].format == runs[out - 1].format)
                    --out;
                continue;
            }
            if (out > 0 && runs[out - 1].format == runs[i].format)
                continue;
            runs[out++] = runs[i];
        }
        runs.resize(out);
        while (runs.size() > 1 && runs.back().start >= length)
            runs.pop_back();
        if (runs.empty())
            runs.push_back({0, fallback});
        runs.front().start = 0;
    }
    m_runs.Assign(std::move(runs));

    auto& paras = rich.paragraphs;
    auto paraByStart = [](const RichText::Paragraph& a, const RichText::Paragraph& b) {
        return a.start < b.start;
    };
    if (!std::is_sorted(paras.begin(), paras.end(), paraByStart))
        std::stable_sort(paras.begin(), paras.end(), paraByStart);
    m_paraFormats.Assign({});
    std::vector<ParagraphEntry> entries;
    entries.reserve(paras.size());
    for (const auto& p : paras)
        entries.push_back({Clamp(p.start, length), m_paraFormats.Intern(p.format)});
    m_paragraphs.Assign(std::move(entries));

    std::vector<ObjectEntry> objects;
    for (auto& [pos, object] : rich.objects)
        if (pos >= 0 && pos < length && rich.text[static_cast<size_t>(pos)] == kObject)
            objects.push_back({pos, std::move(object)});
    m_objects.Assign(std::move(objects));

    m_text.Assign(std::move(rich.text));
    CountAll();
    Notify({DocumentChange::Kind::Whole, 0, 0, Length()});
}

size_t TextDocument::RunIndexAt(LONG pos) const
{
    const size_t after = m_runs.UpperBound(pos);
    return after == 0 ? 0 : after - 1;
}

FormatIndex TextDocument::FormatIndexAt(LONG pos) const
{
    const LONG length = Length();
    if (length == 0)
        return m_runs.Raw(0).format;
    return m_runs.Raw(RunIndexAt(std::min(Clamp(pos, length), length - 1))).format;
}

FormatIndex TextDocument::Import(const RichText& source, FormatIndex index,
                                 std::vector<FormatIndex>& cache)
{
    constexpr FormatIndex kNone = ~FormatIndex{0};
    if (index >= source.formats.size())
        return m_formats.Intern(source.defaultFormat);
    if (cache.size() < source.formats.size())
        cache.resize(source.formats.size(), kNone);
    if (cache[index] == kNone)
        cache[index] = m_formats.Intern(source.formats[index]);
    return cache[index];
}

RichText TextDocument::Slice(LONG start, LONG end) const
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    if (end < start)
        std::swap(start, end);
    RichText out;
    out.defaultFormat = m_default;
    out.text = std::u16string(Range(start, end));
    // The slice's own table: the formats its runs use, each once.
    std::vector<std::pair<FormatIndex, FormatIndex>> used;
    auto local = [&](FormatIndex index) {
        for (const auto& [from, to] : used)
            if (from == index)
                return to;
        const auto to = static_cast<FormatIndex>(out.formats.size());
        out.formats.push_back(m_formats[index]);
        used.push_back({index, to});
        return to;
    };
    for (size_t i = RunIndexAt(start); i < m_runs.size() && RunStart(i) < end; ++i)
        out.runs.push_back({std::max<LONG>(RunStart(i) - start, 0), local(RunFormat(i))});
    if (out.runs.empty())
        out.runs.push_back({0, local(FormatIndexAt(start))});
    // The paragraph format entry in force at start, and those that begin inside the slice.
    size_t first = m_paragraphs.UpperBound(start);
    if (first > 0)
        --first;
    for (size_t i = first; i < m_paragraphs.size() && m_paragraphs.Key(i) <= end; ++i)
        out.paragraphs.push_back({std::max<LONG>(m_paragraphs.Key(i) - start, 0),
                                  m_paraFormats[m_paragraphs.Raw(i).format]});
    for (size_t i = m_objects.LowerBound(start); i < m_objects.size() && m_objects.Key(i) < end; ++i)
        out.objects.emplace(m_objects.Key(i) - start, m_objects.Raw(i).object);
    return out;
}

void TextDocument::Replace(LONG start, LONG end, const RichText& insert)
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    if (end < start)
        std::swap(start, end);
    const LONG removed = end - start;
    const LONG added = static_cast<LONG>(insert.text.size());
    const LONG delta = added - removed;
    if (removed == 0 && added == 0)
        return;

    // Character runs: those before start stay, the format at end continues after the insert.
    std::vector<FormatIndex> cache;
    const FormatIndex after = end < length ? FormatIndexAt(end) : FormatIndexAt(start > 0 ? start - 1 : 0);
    const FormatIndex typed = FormatIndexAt(start > 0 ? start - 1 : 0);
    std::vector<RichText::Run> fresh;
    if (added > 0)
    {
        if (insert.runs.empty())
            fresh.push_back({start, typed});
        for (const auto& run : insert.runs)
            if (run.start < added)
                fresh.push_back({start + std::max<LONG>(run.start, 0), Import(insert, run.format, cache)});
    }
    // Runs of an insert made by hand may come in any order; a later one at a place wins.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const RichText::Run& a, const RichText::Run& b) { return a.start < b.start; });
    fresh.push_back({start + added, after});
    const size_t firstRun = m_runs.LowerBound(start);
    const size_t pastRuns = m_runs.UpperBound(end);
    m_runs.Erase(firstRun, pastRuns - firstRun);
    m_runs.Shift(firstRun, {delta});
    m_runs.Insert(firstRun, fresh.data(), fresh.size());

    // Paragraph formats: keep those outside the range, shift the later ones, add the insert's.
    // An entry at start stays when nothing is removed; one at end goes on after the insert.
    const size_t firstPara = removed == 0 ? m_paragraphs.UpperBound(start) : m_paragraphs.LowerBound(start);
    const size_t pastPara = removed == 0 ? firstPara : m_paragraphs.LowerBound(end);
    std::vector<ParagraphEntry> paras;
    for (const auto& p : insert.paragraphs)
        if (p.start <= added)
            paras.push_back({start + std::max<LONG>(p.start, 0), m_paraFormats.Intern(p.format)});
    std::stable_sort(paras.begin(), paras.end(),
                     [](const ParagraphEntry& a, const ParagraphEntry& b) { return a.start < b.start; });
    m_paragraphs.Erase(firstPara, pastPara - firstPara);
    m_paragraphs.Shift(firstPara, {delta});
    m_paragraphs.Insert(firstPara, paras.data(), paras.size());

    // Objects: those of the removed range go, the insert's come in.
    const size_t firstObject = m_objects.LowerBound(start);
    const size_t pastObjects = m_objects.LowerBound(end);
    m_objects.Erase(firstObject, pastObjects - firstObject);
    m_objects.Shift(firstObject, {delta});
    size_t at = firstObject;
    for (const auto& [pos, object] : insert.objects)
        if (pos >= 0 && pos < added && insert.text[static_cast<size_t>(pos)] == kObject)
            m_objects.Insert(at++, {start + pos, object});

    // The text, and the counts of what left and came.
    const LONG countFrom = std::max<LONG>(start - 1, 0);
    Count(countFrom, std::min(end + 1, length), -1);
    m_text.Replace(static_cast<size_t>(start), static_cast<size_t>(removed), insert.text.data(),
                   static_cast<size_t>(added));
    Count(countFrom, std::min(start + added + 1, Length()), 1);

    TidyRuns(firstRun > 0 ? firstRun - 1 : 0, firstRun + fresh.size() + 1);
    Notify({DocumentChange::Kind::Text, start, removed, added});
}

void TextDocument::Replace(LONG start, LONG end, std::u16string_view text, const CharFormat& format)
{
    RichText insert;
    insert.text = std::u16string(text);
    insert.AddRun(0, format);
    Replace(start, end, insert);
}

void TextDocument::TidyRuns(size_t from, size_t to)
{
    // Among runs from .. to: of runs at the same place the later one wins, and equal
    // neighbours become one run.
    size_t last = std::min(to, m_runs.size() - 1);
    size_t i = from;
    while (i < last)
    {
        if (m_runs.Key(i + 1) <= m_runs.Key(i))
        {
            m_runs.Erase(i, 1);
            --last;
            if (i > 0)
                --i; // the run before may equal this one now
            continue;
        }
        if (m_runs.Raw(i).format == m_runs.Raw(i + 1).format)
        {
            m_runs.Erase(i + 1, 1);
            --last;
            continue;
        }
        ++i;
    }
    // Runs that start at the very end cover nothing; an empty document keeps one, so that
    // its format is still known.
    while (m_runs.size() > 1 && m_runs.Key(m_runs.size() - 1) >= Length())
        m_runs.Erase(m_runs.size() - 1, 1);
    if (m_runs.Key(0) != 0)
    {
        RichText::Run first = m_runs.Get(0);
        first.start = 0;
        m_runs.Set(0, first);
    }
}

void TextDocument::ApplyFormat(LONG start, LONG end, const FormatChange& change)
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    if (start >= end)
        return;
    // Cut the runs at start and end, then change the formats of the runs between.
    const FormatIndex atEnd = FormatIndexAt(end);
    size_t first = RunIndexAt(start);
    if (RunStart(first) < start)
    {
        m_runs.Insert(first + 1, RichText::Run{start, RunFormat(first)});
        ++first;
    }
    size_t past = m_runs.LowerBound(end);
    if (end < length && (past == m_runs.size() || RunStart(past) != end))
        m_runs.Insert(past, RichText::Run{end, atEnd});
    for (size_t i = first; i < past; ++i)
    {
        CharFormat format = m_formats[RunFormat(i)];
        change.ApplyTo(format);
        m_runs.Raw(i).format = m_formats.Intern(format);
    }
    TidyRuns(first > 0 ? first - 1 : 0, past + 1);
    Notify({DocumentChange::Kind::Format, start, end - start, end - start});
}

void TextDocument::ChangeDefaultFormat(const FormatChange& change)
{
    const CharFormat oldDefault = m_default;
    change.ApplyTo(m_default);
    if (Length() == 0)
    {
        // An empty document takes the change whatever its one run's format.
        CharFormat format = m_formats[m_runs.Raw(0).format];
        change.ApplyTo(format);
        m_runs.Raw(0).format = m_formats.Intern(format);
        m_formats.Intern(m_default);
        Notify({DocumentChange::Kind::Whole, 0, 0, 0});
        return;
    }
    // Text in the old default format follows the default: its table entry changes.
    const FormatIndex old = m_formats.Intern(oldDefault);
    const FormatIndex now = m_formats.Change(old, m_default);
    if (now != old)
    {
        // The new default was in the table already: its runs and the old default's are one
        // format now, and neighbours in the two merge.
        for (size_t i = 0; i < m_runs.size(); ++i)
            if (m_runs.Raw(i).format == old)
                m_runs.Raw(i).format = now;
        TidyRuns(0, m_runs.size());
    }
    Notify({DocumentChange::Kind::Whole, 0, 0, Length()});
}

void TextDocument::MarkDetectedLinks(LONG start, LONG end,
                                     const std::vector<std::pair<LONG, LONG>>& urls)
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    if (start >= end)
        return;
    // The runs of [start, end) cut at every URL edge, each piece a link or not.
    const FormatIndex atEnd = FormatIndexAt(end);
    const size_t first = RunIndexAt(start);
    const size_t last = m_runs.LowerBound(end); // the first run at or after end
    std::vector<RichText::Run> pieces;
    size_t run = first;
    size_t url = 0;
    LONG pos = start;
    while (pos < end)
    {
        while (run + 1 < m_runs.size() && RunStart(run + 1) <= pos)
            ++run;
        while (url < urls.size() && urls[url].second <= pos)
            ++url;
        const bool inUrl = url < urls.size() && urls[url].first <= pos;
        const LONG runEnd = run + 1 < m_runs.size() ? RunStart(run + 1) : length;
        LONG next = std::min(end, runEnd);
        if (url < urls.size())
            next = std::min(next, inUrl ? urls[url].second : urls[url].first);
        FormatIndex index = RunFormat(run);
        const CharFormat& format = m_formats[index];
        if (format.linkTarget.empty() && format.link != inUrl)
        {
            CharFormat changed = format;
            changed.link = inUrl;
            index = m_formats.Intern(changed);
        }
        pieces.push_back({pos, index});
        pos = next;
    }
    if (end < length)
        pieces.push_back({end, atEnd});
    // The run holding start may begin before it: that part keeps its format.
    const size_t keep = RunStart(first) < start ? first + 1 : first;
    const size_t past = end < length ? last + (last < m_runs.size() && RunStart(last) == end ? 1 : 0)
                                     : m_runs.size();
    m_runs.Erase(keep, past - keep);
    m_runs.Insert(keep, pieces.data(), pieces.size());
    TidyRuns(keep > 0 ? keep - 1 : 0, keep + pieces.size() + 1);
    Notify({DocumentChange::Kind::Appearance, start, end - start, end - start});
}

DWORD TextDocument::CommonMask(LONG start, LONG end, CharFormat& first) const
{
    const LONG length = Length();
    start = Clamp(start, length);
    end = Clamp(end, length);
    first = FormatAt(start);
    DWORD mask = CFM_ALL | CFM_BACKCOLOR;
    for (size_t i = RunIndexAt(start) + 1; i < m_runs.size() && RunStart(i) < end; ++i)
        for (const auto& field : kFields)
            if (!field.equal(first, m_formats[RunFormat(i)]))
                mask &= ~field.mask;
    return mask;
}

ParaFormat TextDocument::ParagraphFormatAt(LONG pos) const
{
    const size_t after = m_paragraphs.UpperBound(pos);
    return after == 0 ? ParaFormat() : m_paraFormats[m_paragraphs.Raw(after - 1).format];
}

void TextDocument::SetParagraphFormat(LONG paragraphStart, const ParaFormat& format)
{
    // The paragraph after this one keeps the format it had: it gets an entry of its own when
    // it has none (it took this paragraph's).
    LONG end = paragraphStart;
    const LONG length = Length();
    while (end < length && CharAt(end) != kParagraphEnd)
        ++end;
    const LONG next = end + 1;
    if (next < length && ParagraphFormatEnd(paragraphStart) > next)
    {
        const ParaFormat kept = ParagraphFormatAt(next);
        m_paragraphs.Insert(m_paragraphs.LowerBound(next), ParagraphEntry{next, m_paraFormats.Intern(kept)});
    }
    const size_t first = m_paragraphs.LowerBound(paragraphStart);
    const size_t past = m_paragraphs.UpperBound(paragraphStart);
    m_paragraphs.Erase(first, past - first);
    m_paragraphs.Insert(first, ParagraphEntry{paragraphStart, m_paraFormats.Intern(format)});
    // Indents and alignment place the lines: the paragraph is laid out again.
    Notify({DocumentChange::Kind::Format, paragraphStart, 0, std::min(end + 1, length) - paragraphStart});
}

LONG TextDocument::ParagraphFormatEnd(LONG pos) const
{
    const size_t after = m_paragraphs.UpperBound(pos);
    return after < m_paragraphs.size() ? m_paragraphs.Key(after) : Length() + 1;
}

LONG TextDocument::ObjectCount(LONG start, LONG end) const
{
    if (end <= start)
        return 0;
    return static_cast<LONG>(m_objects.LowerBound(end) - m_objects.LowerBound(start));
}

const EmbeddedObject* TextDocument::ObjectAt(LONG pos) const
{
    const size_t i = m_objects.LowerBound(pos);
    return i < m_objects.size() && m_objects.Key(i) == pos ? &m_objects.Raw(i).object : nullptr;
}

// ---- counts ----

void TextDocument::CountAll()
{
    // Local counters, so the loop runs over the text alone (and the compiler can widen it).
    const std::u16string_view text = Text();
    LONG ends = 0;
    LONG nonAscii = 0;
    for (char16_t ch : text)
    {
        ends += ch == kParagraphEnd;
        nonAscii += ch >= 0x80;
    }
    m_paragraphEnds = ends;
    m_nonAscii = nonAscii;
    m_codePages.clear();
}

LONG TextDocument::CharBytes(CodePageCount& count, LONG pos, LONG& next) const
{
    const char16_t ch = m_text[static_cast<size_t>(pos)];
    next = pos + 1;
    const bool high = (ch & 0xFC00) == 0xD800;
    if (high && next < Length() && (m_text[static_cast<size_t>(next)] & 0xFC00) == 0xDC00)
    {
        // A surrogate pair: one character, measured whole.
        const char16_t pair[2] = {ch, m_text[static_cast<size_t>(next)]};
        ++next;
        return static_cast<LONG>(platform::FromUtf16(std::u16string_view(pair, 2), count.codePage).size());
    }
    unsigned char& width = count.widths[ch];
    if (width == 0)
        width = static_cast<unsigned char>(std::max<size_t>(
            1, platform::FromUtf16(std::u16string_view(&ch, 1), count.codePage).size()));
    return width;
}

void TextDocument::Count(LONG start, LONG end, int sign)
{
    for (LONG pos = start; pos < end; ++pos)
    {
        const char16_t ch = m_text[static_cast<size_t>(pos)];
        m_paragraphEnds += sign * (ch == kParagraphEnd);
        m_nonAscii += sign * (ch >= 0x80);
    }
    for (auto& count : m_codePages)
    {
        if (!count->known)
            continue;
        // Characters starting in [start, end): a low surrogate after its high one belongs to
        // the character before.
        LONG pos = start;
        if (pos > 0 && (m_text[static_cast<size_t>(pos)] & 0xFC00) == 0xDC00 &&
            (m_text[static_cast<size_t>(pos - 1)] & 0xFC00) == 0xD800)
            ++pos;
        while (pos < end)
        {
            if (m_text[static_cast<size_t>(pos)] < 0x80)
            {
                ++pos;
                continue;
            }
            LONG next = pos;
            count->bytes += sign * CharBytes(*count, pos, next);
            pos = next;
        }
    }
}

LONG TextDocument::CodePageLength(UINT codePage, bool crlf) const
{
    CodePageCount* count = nullptr;
    for (auto& c : m_codePages)
        if (c->codePage == codePage)
            count = c.get();
    if (!count && m_nonAscii > 0)
    {
        auto made = std::make_unique<CodePageCount>();
        made->codePage = codePage;
        std::string probe;
        made->known = platform::TryFromUtf16(u"a", codePage, probe, platform::InvalidInput::Replace);
        made->widths.assign(0x10000, 0);
        count = made.get();
        m_codePages.push_back(std::move(made));
        if (count->known)
        {
            const std::u16string_view text = Text();
            for (LONG pos = 0; pos < Length();)
            {
                if (text[static_cast<size_t>(pos)] < 0x80)
                {
                    ++pos;
                    continue;
                }
                LONG next = pos;
                count->bytes += CharBytes(*count, pos, next);
                pos = next;
            }
        }
    }
    if (count && !count->known)
        return 0;
    if (!count)
    {
        std::string probe;
        if (!platform::TryFromUtf16(u"a", codePage, probe, platform::InvalidInput::Replace))
            return 0;
    }
    return Length() - m_nonAscii + (count ? count->bytes : 0) + (crlf ? m_paragraphEnds : 0);
}
} // namespace richedit
