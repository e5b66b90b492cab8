// The part of a TrueType font file a PDF needs for the glyphs it draws: the outlines of every
// other glyph emptied (glyph ids unchanged, so the content's glyph ids stay valid), the
// components of composite glyphs kept, and only the tables a PDF reader renders with.
#pragma once

#include "platform/win/PlatformExport.h"

#include <set>
#include <string>
#include <string_view>

namespace platform
{
// The subset of `font` (a TrueType file with glyf outlines) keeping the glyphs in `used` and
// glyph 0; empty when the file is not one this can read, so that the caller embeds it whole.
WINAPI_EXPORT std::string SubsetTrueType(std::string_view font, const std::set<unsigned>& used);
} // namespace platform
