// The rich text value that the RTF reader fills, the RTF writer reads and the editor engine edits:
// UTF-16 text with character-format runs, paragraph formats and embedded objects.
#pragma once

#include "platform/win/wintypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace richedit
{
// Marks inside RichText::text, as the rich edit control reports them.
constexpr char16_t kParagraphEnd = u'\r'; // \par, and the end of a table row's cell text
constexpr char16_t kLineBreak = u'\v';    // \line
constexpr char16_t kTab = u'\t';          // \tab, and between table cells
constexpr char16_t kPageBreak = u'\f';    // \page
constexpr char16_t kObject = u'\xFFFC';   // one embedded object (\pict, \object)

// Members are ordered so that a run is small (long documents hold hundreds of thousands) and
// the cheap fields are compared first.
struct CharFormat
{
    LONG sizeTwips = 200;           // character height in twips (\fs is half points: \fs20 = 200)
    COLORREF color = 0;             // text colour when !autoColor
    COLORREF highlight = 0;
    BYTE charset = 0;               // \fcharset of the font (0 ANSI, 129 Hangul, ...)
    bool autoColor = true;          // no \cf, or \cf0 with an auto first colour entry
    bool hasHighlight = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool link = false; // part of a hyperlink field result, or a detected URL
    std::u16string face = u"Arial"; // font face name
    std::u16string linkTarget; // the HYPERLINK field's target ("#name" for a bookmark); empty
                               // for a detected URL

    bool operator==(const CharFormat&) const = default;
};

// Indents beyond this are clamped to it, from RTF and from EM_SETPARAFORMAT alike: well past any
// page width, and far enough from the limits of LONG that sums of indents cannot overflow.
constexpr LONG kMaxIndentTwips = 31680 * 4;

// The place of a format in a table of distinct formats.
using FormatIndex = uint32_t;

struct ParaFormat
{
    LONG leftIndentTwips = 0;  // \li
    LONG rightIndentTwips = 0; // \ri
    LONG firstIndentTwips = 0; // \fi, relative to the left indent
    int alignment = 0;         // 0 left, 1 centre, 2 right, 3 justified (\ql \qc \qr \qj)
    bool inTable = false;      // \intbl
    // A table row's cells: the right edge of each (\cellx), from the row's left; the cells'
    // texts are separated by tabs.
    std::vector<LONG> cellEdgesTwips;

    bool operator==(const ParaFormat&) const = default;
};

struct EmbeddedObject
{
    enum class Kind
    {
        Picture, // \pict
        Object   // \object (with its \result, if any, kept in rtf)
    };
    Kind kind = Kind::Picture;
    std::string rtf;      // the whole group as it stood in the source, so the writer can put it back
    LONG widthTwips = 0;  // \picwgoal or \objw when given
    LONG heightTwips = 0; // \pichgoal or \objh when given
    int scaleX = 100;     // \picscalex, percent
    int scaleY = 100;     // \picscaley, percent
    LONG pictureWidth = 0;  // \picw: pixels of a bitmap (hundredths of a millimetre of a metafile)
    LONG pictureHeight = 0; // \pich
};

struct RichText
{
    std::u16string text;

    // Character formats: runs[i] applies from runs[i].start up to the next run's start, in
    // formats[runs[i].format]. The first run starts at 0 whenever text is not empty; runs are
    // sorted and never empty. Each distinct format is in formats once (as the reader makes
    // them), so runs stay small and a format is never copied per run.
    struct Run
    {
        LONG start = 0;
        FormatIndex format = 0;
    };
    std::vector<Run> runs;
    std::vector<CharFormat> formats;

    // Paragraph formats: paragraphs[i] applies to the paragraph containing paragraphStarts[i].
    struct Paragraph
    {
        LONG start = 0;
        ParaFormat format;
    };
    std::vector<Paragraph> paragraphs;

    // Embedded objects by the position of their kObject character.
    std::map<LONG, EmbeddedObject> objects;

    // The document's default character format (\deff and \fsN before any text).
    CharFormat defaultFormat;

    const CharFormat& RunFormat(size_t run) const { return formats[runs[run].format]; }
    // Appends a run starting at start in format, which joins formats unless an equal one is
    // there (found by a linear search: for text made a few runs at a time).
    void AddRun(LONG start, const CharFormat& format)
    {
        FormatIndex index = 0;
        while (index < formats.size() && !(formats[index] == format))
            ++index;
        if (index == formats.size())
            formats.push_back(format);
        runs.push_back({start, index});
    }
};
} // namespace richedit
