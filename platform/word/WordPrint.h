// How the Word substitute prints a document: every page as a page of a PDF file on the
// system's printer (A4 portrait), inside the document's own margins, laid out by the rich edit
// engine one page at a time (EM_FORMATRANGE).
#pragma once

#include "platform/word/EngineDocument.h"

#include <string>
#include <string_view>

namespace platform::word
{
// Page margins in twips. Without margins of its own a document gets the RTF format's defaults,
// which are also Word's of the time: 1.25 inches left and right, 1 inch top and bottom.
struct PageMargins
{
    LONG left = 1800;
    LONG right = 1800;
    LONG top = 1440;
    LONG bottom = 1440;

    bool operator==(const PageMargins&) const = default;
};

// The margins an RTF document sets for its pages: \margl \margr \margt \margb, or a first
// section's \marglsxn ... where the document sets none, read from the document's header (up to
// its first paragraph; ignorable destinations and binary data skipped). A margin that is
// negative, or margins that would leave less than an inch of text across or down an A4
// sheet, give way to the defaults on that side of the page.
WINAPI_EXPORT PageMargins ReadPageMargins(std::string_view rtf);

// Prints the content to a PDF file at `path` (written whole or not at all): one page for an
// empty document, a new page where the text fills one or a page break asks for it. Throws
// WordError kPathNotValid for a folder that is not there (or a folder's name), kCommandFailed
// when the printer refuses the job or the file cannot be written.
WINAPI_EXPORT void PrintDocument(EngineDocument& content, const PageMargins& margins,
                                 const std::string& title, const std::string& path);
} // namespace platform::word
