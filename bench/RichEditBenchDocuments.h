// Generated documents for the rich edit benchmarks: formatted Korean and Latin RTF with tables
// and a picture, plain ASCII RTF, and documents of many short lines.
#pragma once

#include "platform/win/wintypes.h"

#include <cstddef>
#include <string>

namespace bench
{
// RTF of about targetBytes: paragraphs of Korean (code page 949 \'hh pairs) and Latin text with
// bold, italic, size and colour changes, a table every few paragraphs and one picture.
std::string FormattedRtf(size_t targetBytes);
// RTF of about targetBytes of plain ASCII paragraphs, no formatting.
std::string AsciiRtf(size_t targetBytes);
// Plain text of the given number of short lines, each ending in CR LF.
std::string ManyLinesText(size_t lines);

// An EDITSTREAM callback pair over strings: the cookie of ReadStringSource is a StringSource,
// read from its offset on; the cookie of AppendToString is a std::string the bytes are added to.
struct StringSource
{
    const std::string* data;
    size_t offset = 0;
};
DWORD CALLBACK ReadStringSource(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb);
DWORD CALLBACK AppendToString(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb);

// Streams the RTF into a new "RichEdit50W" window (the module must be loaded) and out again,
// in memory only; returns what came out.
std::string StreamThroughRichEditWindow(const std::string& rtf);
} // namespace bench
