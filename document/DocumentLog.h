// The document units' info lines, written to the module's logger when there is one.
#pragma once

#include "module/CQuillaretApp.h"
#include "platform/win/codepage.h"

#include <string>

namespace document
{
inline void LogInfo(const std::string& text)
{
    if (g_pLog != nullptr)
        g_pLog->Write(LogLevel::Info, text);
}

// Texts of this folder that hold Korean are kept in UTF-8 and used in the ANSI code page.
inline std::string Ansi(const char* utf8)
{
    return platform::Utf8ToAnsi(utf8);
}
} // namespace document
