// The rich edit engine's document: UTF-16 text in a gap buffer, character runs and paragraph
// formats as indices into tables of distinct formats, embedded objects by position, and the
// editing operations the control needs. An edit changes only the entries around it and tells
// the document's observers (the layout) what changed.
#pragma once

#include "platform/richedit/FormatTable.h"
#include "platform/richedit/RichText.h"
#include "platform/richedit/SplitVector.h"
#include "platform/richedit/StepVector.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace richedit
{
// Which fields of a CharFormat a format change sets (the CFM_* mask of a CHARFORMAT).
struct FormatChange
{
    DWORD mask = 0;     // CFM_* bits
    DWORD effects = 0;  // CFE_* bits for the effect bits in mask
    CharFormat values;  // face, charset, size, colour for the value bits in mask

    // Applies the change to one format.
    void ApplyTo(CharFormat& format) const;
};

// The CFE_* effect bits of a format (bold, italic, underline, strikeout, link, auto colour).
DWORD EffectsOf(const CharFormat& format);

class TextDocument;

// What an edit changed, as the document tells its observers.
struct DocumentChange
{
    enum class Kind
    {
        Text,       // [start, start + removed) became [start, start + inserted)
        Format,     // formats of [start, start + inserted) changed in what they measure
        Appearance, // formats of [start, start + inserted) changed in how they look only
        Whole,      // everything is new (a new content, a new default format)
    };
    Kind kind = Kind::Whole;
    LONG start = 0;
    LONG removed = 0;
    LONG inserted = 0;
};

class DocumentObserver
{
public:
    virtual ~DocumentObserver() = default;
    virtual void DocumentChanged(const TextDocument& document, const DocumentChange& change) = 0;
};

class TextDocument
{
public:
    TextDocument();
    ~TextDocument();
    TextDocument(const TextDocument&) = delete;
    TextDocument& operator=(const TextDocument&) = delete;

    void AddObserver(DocumentObserver* observer) { m_observers.push_back(observer); }
    void RemoveObserver(DocumentObserver* observer);

    LONG Length() const { return static_cast<LONG>(m_text.size()); }
    char16_t CharAt(LONG pos) const { return m_text[static_cast<size_t>(pos)]; }
    // The characters [start, end) as one array (clamped). Valid until the next edit.
    std::u16string_view Range(LONG start, LONG end) const;
    // The whole text (moves the gap to the end: costs what lies after the last edit).
    std::u16string_view Text() const { return Range(0, Length()); }

    // Replaces the whole content; runs are normalised (sorted, merged, first at 0).
    void SetRich(RichText rich);
    // The default character format: what empty documents and new text without a format get.
    const CharFormat& DefaultFormat() const { return m_default; }
    void SetDefaultFormat(const CharFormat& format) { m_default = format; }
    // Applies change to the default format; text in the old default format follows it (its
    // entry of the format table changes in place, nothing is copied).
    void ChangeDefaultFormat(const FormatChange& change);

    // The characters [start, end) with their formats, paragraph formats and objects, positions
    // relative to start. Positions are clamped to the text.
    RichText Slice(LONG start, LONG end) const;
    // Replaces [start, end) by insert (its positions relative to its own start). Objects and
    // formats of the removed range go; those of insert come in at start.
    void Replace(LONG start, LONG end, const RichText& insert);
    // Replaces [start, end) by plain text in one format.
    void Replace(LONG start, LONG end, std::u16string_view text, const CharFormat& format);

    // Runs: run i starts at RunStart(i) in Format(RunFormat(i)).
    size_t RunCount() const { return m_runs.size(); }
    LONG RunStart(size_t run) const { return m_runs.Key(run); }
    FormatIndex RunFormat(size_t run) const { return m_runs.Raw(run).format; }
    const CharFormat& Format(FormatIndex index) const { return m_formats[index]; }
    // Changes whenever a format index changes meaning (new content, new default format).
    uint64_t FormatGeneration() const { return m_formats.Generation(); }
    // The index of the run holding pos.
    size_t RunIndexAt(LONG pos) const;

    // The format of the character at pos (the last character's for pos at the end; the first
    // run's in an empty document).
    const CharFormat& FormatAt(LONG pos) const { return m_formats[FormatIndexAt(pos)]; }
    FormatIndex FormatIndexAt(LONG pos) const;
    // The format that text typed at pos takes: that of the character before pos, as editors do.
    const CharFormat& InsertionFormatAt(LONG pos) const { return FormatAt(pos > 0 ? pos - 1 : 0); }
    // Applies a change to every character of [start, end).
    void ApplyFormat(LONG start, LONG end, const FormatChange& change);
    // Detected URLs: within [start, end) the characters of the sorted, disjoint ranges become
    // links and the other detected links stop being links. Links with a target (from a
    // HYPERLINK field) stay as they are.
    void MarkDetectedLinks(LONG start, LONG end, const std::vector<std::pair<LONG, LONG>>& urls);
    // True when every character of [start, end) has the format bits of mask equal to those
    // of the first; fills the first character's format.
    DWORD CommonMask(LONG start, LONG end, CharFormat& first) const;

    // The paragraph format in force at pos: the last entry starting at or before it.
    ParaFormat ParagraphFormatAt(LONG pos) const;
    // Gives the paragraph starting at paragraphStart its own entry with format; the paragraphs
    // after it keep theirs.
    void SetParagraphFormat(LONG paragraphStart, const ParaFormat& format);
    // Where the paragraph format in force at pos may change next: the start of the next
    // entry, or Length() + 1 when there is none.
    LONG ParagraphFormatEnd(LONG pos) const;
    size_t ParagraphEntryCount() const { return m_paragraphs.size(); }

    // Embedded objects: the number in [start, end), and the one at pos (nullptr when none).
    LONG ObjectCount(LONG start, LONG end) const;
    const EmbeddedObject* ObjectAt(LONG pos) const;

    // Counts kept up to date by every edit, so length questions cost nothing.
    LONG ParagraphEndCount() const { return m_paragraphEnds; }
    // Bytes of the text in codePage (resolved, not CP_ACP), paragraph ends as CR LF when crlf;
    // what converting the text would give, without converting it. 0 for an unknown code page.
    LONG CodePageLength(UINT codePage, bool crlf) const;

private:
    struct ParagraphEntry
    {
        LONG start = 0;
        FormatIndex format = 0;
    };
    struct ObjectEntry
    {
        LONG start = 0;
        EmbeddedObject object;
    };
    // Bytes in one code page of the text's non-ASCII characters, kept once asked for.
    struct CodePageCount
    {
        UINT codePage = 0;
        bool known = true;
        LONG bytes = 0;
        std::vector<unsigned char> widths; // bytes of each UTF-16 unit; 0 until measured
    };

    void Notify(const DocumentChange& change);
    // Merges equal neighbours and drops runs that cover nothing among runs [from, to).
    void TidyRuns(size_t from, size_t to);
    // Index of the table format for a format of another table, through a small cache.
    FormatIndex Import(const RichText& source, FormatIndex index, std::vector<FormatIndex>& cache);
    // Counting: what the characters starting in [start, end) add to the counts (sign -1
    // takes them off). Bytes are counted per character, a surrogate pair being one.
    void Count(LONG start, LONG end, int sign);
    LONG CharBytes(CodePageCount& count, LONG pos, LONG& next) const;
    void CountAll();

    mutable SplitVector<char16_t, std::u16string> m_text;
    StepVector<RichText::Run, &RichText::Run::start> m_runs;
    StepVector<ParagraphEntry, &ParagraphEntry::start> m_paragraphs;
    StepVector<ObjectEntry, &ObjectEntry::start> m_objects;
    FormatTable<CharFormat, CharFormatHash> m_formats;
    FormatTable<ParaFormat, ParaFormatHash> m_paraFormats;
    CharFormat m_default;
    LONG m_paragraphEnds = 0;
    LONG m_nonAscii = 0;
    mutable std::vector<std::unique_ptr<CodePageCount>> m_codePages;
    std::vector<DocumentObserver*> m_observers;
};
} // namespace richedit
