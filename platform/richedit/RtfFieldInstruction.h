// Field instructions of RTF \field groups: the target of a HYPERLINK field.
#pragma once

#include <string>
#include <string_view>

namespace richedit
{
// The target of a HYPERLINK field instruction (HYPERLINK "url" \l "name" \o "tip"): the URL,
// "#name" for a \l bookmark, both joined when both are given; empty for other fields.
std::u16string RtfHyperlinkTarget(std::u16string_view instruction);
} // namespace richedit
