// Writes a RichText (or a range of it) as RTF that the reader, the editor and Word read back.
#pragma once

#include "platform/richedit/RichText.h"

#include <string>
#include <string_view>

namespace richedit
{
// Character positions [start, end) of the text; end -1 (or past the text) means its end.
struct RtfRange
{
    LONG start = 0;
    LONG end = -1;
};

struct RtfWriteOptions
{
    // The \ansicpg of the output and the code page of \u fallbacks; 0 = the platform's ANSI
    // code page.
    UINT codePage = 0;
};

// The output is 7-bit ASCII with LF after each \par: header with \ansicpg, a font table with
// \fcharset (face names in the charset's code page as \'hh), a colour table whose first entry
// is auto, then the body with flat \plain... formatting at each run change and \pard... at each
// paragraph format change.
// Non-ASCII text is written as \'hh in the code page of the run's font charset when it has the
// character (so Korean in a \fcharset129 font stays \'hh pairs, as Word and WordPad write it),
// else as \uN followed by the \ansicpg bytes of the character (\ucN counts them) or '?'.
// Objects are written back from their kept source; link runs with a target become
// {\field{\*\fldinst HYPERLINK "target"}{\fldrslt ...}}.
WINAPI_EXPORT std::string WriteRtf(const RichText& text, RtfRange range = {},
                     const RtfWriteOptions& options = {});

// The 7-bit form in which the writer puts a kept group (an object's source) back: \binN data
// as hex digits, other bytes of 0x80 and more as \'hh, carriage returns and other control bytes
// (which RTF ignores outside \bin data, but which end a control word) as line feeds. Its meaning
// for a reader is unchanged, and the control's invalid-byte scan passes it.
WINAPI_EXPORT std::string RtfSevenBit(std::string_view source);
} // namespace richedit
