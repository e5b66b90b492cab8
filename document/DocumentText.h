// Texts of the document units that hold Korean: kept in UTF-8 in the source and used in the
// ANSI code page.
#pragma once

#include "platform/win/codepage.h"

#include <string>

namespace document
{
inline std::string Ansi(const char* utf8)
{
    return platform::Utf8ToAnsi(utf8);
}
} // namespace document
