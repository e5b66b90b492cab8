// The rich edit engine's document: a RichText with the editing operations the control needs
// (replace a range by rich or plain text, slice, apply a character format, format lookup).
#pragma once

#include "platform/richedit/RichText.h"

#include <string>
#include <string_view>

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

class TextDocument
{
public:
    TextDocument();

    const RichText& Rich() const { return m_rich; }
    const std::u16string& Text() const { return m_rich.text; }
    LONG Length() const { return static_cast<LONG>(m_rich.text.size()); }

    // Replaces the whole content; runs are normalised (sorted, merged, first at 0).
    void SetRich(RichText rich);
    // The default character format: what empty documents and new text without a format get.
    const CharFormat& DefaultFormat() const { return m_rich.defaultFormat; }
    void SetDefaultFormat(const CharFormat& format) { m_rich.defaultFormat = format; }

    // The characters [start, end) with their formats, paragraph formats and objects, positions
    // relative to start. Positions are clamped to the text.
    RichText Slice(LONG start, LONG end) const;
    // Replaces [start, end) by insert (its positions relative to its own start). Objects and
    // formats of the removed range go; those of insert come in at start.
    void Replace(LONG start, LONG end, const RichText& insert);
    // Replaces [start, end) by plain text in one format.
    void Replace(LONG start, LONG end, std::u16string_view text, const CharFormat& format);

    // The format of the character at pos (the last character's for pos at the end; the default
    // format in an empty document).
    CharFormat FormatAt(LONG pos) const;
    // The format that text typed at pos takes: that of the character before pos, as editors do.
    CharFormat InsertionFormatAt(LONG pos) const;
    // Applies a change to every character of [start, end).
    void ApplyFormat(LONG start, LONG end, const FormatChange& change);
    // Detected URLs: within [start, end) the characters of the sorted, disjoint ranges become
    // links and the other detected links stop being links. Links with a target (from a
    // HYPERLINK field) stay as they are. One pass over the runs.
    void MarkDetectedLinks(LONG start, LONG end, const std::vector<std::pair<LONG, LONG>>& urls);
    // True when every character of [start, end) has the format bits of mask equal to those
    // of the first; fills the first character's format.
    DWORD CommonMask(LONG start, LONG end, CharFormat& first) const;

    // The index of the run holding pos (runs must not be empty).
    size_t RunIndexAt(LONG pos) const;

private:
    // Equal neighbouring runs are merged after edits; a whole new content (whose reader merges
    // its own runs) skips that comparison, which is most of the cost on long documents.
    enum class MergeRuns
    {
        Equal,
        SamePlaceOnly,
    };
    void Normalise(MergeRuns merge = MergeRuns::Equal);

    RichText m_rich;
};
} // namespace richedit
