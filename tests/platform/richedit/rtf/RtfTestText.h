// Test helpers for the RTF reader and writer: UTF-8 <-> UTF-16 and reading a snippet.
#pragma once

#include "platform/richedit/RtfReader.h"

#include <string>
#include <string_view>

namespace richedit::test
{
std::u16string U(std::string_view utf8);
std::string Utf8(std::u16string_view text);
// Reads rtf with the given default code page (and invalid-text handling).
RichText Read(std::string_view rtf, UINT codePage = 1252, RtfReadResult* result = nullptr,
              RtfInvalidText invalid = RtfInvalidText::Replace);
// The text of the run at index i.
std::u16string RunText(const RichText& text, size_t i);
} // namespace richedit::test
