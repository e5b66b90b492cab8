// The engine's bridge to the RTF reader and writer and to plain text in a code page.
#pragma once

#include "platform/richedit/RichText.h"

#include <string>
#include <string_view>

namespace richedit
{
// Reads RTF bytes into out; false when no RTF reader is available or the bytes are not RTF.
bool ReadRtfDocument(std::string_view bytes, RichText& out);
// Writes text as RTF; empty when no RTF writer is available.
std::string WriteRtfDocument(const RichText& text);
// True when bytes begin with the RTF header "{\rtf".
bool LooksLikeRtf(std::string_view bytes);

// Engine text (CR paragraph ends) as code-page text with CR LF paragraph ends, and back (CR LF,
// lone CR and lone LF each become one paragraph end).
std::string ToCodePageText(std::u16string_view text, UINT codePage);
std::u16string ToEngineText(std::u16string_view text);
std::u16string WithCrLf(std::u16string_view text);
} // namespace richedit
