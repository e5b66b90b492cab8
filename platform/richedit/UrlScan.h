// The URL scan of automatic URL detection (EM_AUTOURLDETECT): where in a piece of text the
// addresses are that become links.
#pragma once

#include "platform/win/wintypes.h"

#include <string_view>
#include <utility>
#include <vector>

namespace richedit
{
// The URLs in text (whole paragraphs) as sorted, disjoint [start, end) ranges, positions plus
// offset: a scheme (http://, https://, mailto:, file:) or "www." not inside a word, followed by
// at least one character, up to the first character that cannot be part of a URL; closing
// punctuation at the end belongs to the sentence.
std::vector<std::pair<LONG, LONG>> FindUrls(std::u16string_view text, LONG offset);
} // namespace richedit
