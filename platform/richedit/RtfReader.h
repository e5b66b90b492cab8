// Reads RTF bytes into a RichText: text, character runs, paragraph formats and embedded objects.
#pragma once

#include "platform/richedit/RichText.h"

#include <cstddef>
#include <string_view>

namespace richedit
{
// What becomes of bytes that are not a character of their code page (and of stray control
// bytes and unpaired surrogates).
enum class RtfInvalidText
{
    Replace, // U+FFFD in the text
    Drop,    // left out, as Word does when it opens such a document
};

struct RtfReadOptions
{
    // The code page of text until the document names one with \ansicpg; 0 = the platform's
    // ANSI code page.
    UINT defaultCodePage = 0;
    RtfInvalidText invalidText = RtfInvalidText::Replace;
};

// What the reader met on the way. Reading never fails: whatever text is readable is kept.
struct RtfReadResult
{
    bool missingHeader = false;   // the bytes do not start with "{\rtf"; read as RTF anyway
    size_t unclosedGroups = 0;    // groups still open when the input ended
    size_t groupsBeyondCap = 0;   // groups nested deeper than the state stack keeps
    size_t invalidCharacters = 0; // invalid bytes, control bytes, unpaired surrogates
    size_t truncatedBinary = 0;   // \binN whose N went past the end of the input
    bool trailingContent = false; // bytes other than white space after the document's end
    size_t objects = 0;           // pictures and objects read as embedded objects
    size_t fields = 0;
};

// The state stack holds at most this many groups; deeper groups share the innermost kept
// state, so what they change stays until that state's own group closes.
constexpr size_t kRtfMaxGroupDepth = 10000;

// Parses a whole RTF document into out (which is replaced).
//
// Choices where RTF leaves room:
// - \'hh and literal 8-bit bytes decode by the current font's \fcharset (or its \cpg), else
//   \ansicpg, else options.defaultCodePage; a double-byte lead byte pairs with the next byte.
// - \par, \sect, \row and \nestrow end a paragraph (u'\r'); \cell and \nestcell put a tab
//   between cells (the tab after the last cell of a row becomes the row's paragraph end);
//   \line is u'\v', \page u'\f'.
// - Headers, footers, footnotes, annotations, the info group, style sheet, list tables and
//   the other destinations the editor does not show are skipped, as is hidden text (\v).
//   \pntext and \listtext are kept: they carry the list numbers the editor would not draw
//   otherwise.
// - A field keeps its result text; the result of a HYPERLINK field is marked link, with the
//   target in CharFormat::linkTarget ("#name" for a \l bookmark).
// - \pict and \object become one U+FFFC each, keeping the group's source from that word on
//   ("{\pict ...}"), with the format of the text around it; an object's \result is part of
//   that source and is not read as text. \nonshppict (the old readers'
//   copy of a \shppict picture) is skipped.
// - Input without the "{\rtf" header is read as RTF all the same (its plain text survives);
//   the document ends where its first group closes; groups left open end with the input.
// - Paragraph formats are taken at each paragraph end; paragraphs holds one entry where the
//   format changes (the first at 0). defaultFormat is the \deff font at the first text's size.
// - Each distinct character format is made once, into out.formats; a run holds its index
//   (RichText::RunFormat(i) is the format of run i), and neighbouring runs differ.
WINAPI_EXPORT RtfReadResult ReadRtf(std::string_view bytes, const RtfReadOptions& options, RichText& out);
} // namespace richedit
