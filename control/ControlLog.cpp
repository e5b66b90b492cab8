// The control's trace lines on the module's logger.
#include "control/ControlLog.h"

#include "module/CQuillaretApp.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// Passes info lines to the shared logger g_pLog and drops them while it is null.
void LogInfo(const char* text)
{
    if (g_pLog != nullptr)
        g_pLog->Write(LogLevel::Info, text != nullptr ? text : "");
}

void LogInfoFormat(const char* format, ...)
{
    if (g_pLog == nullptr)
        return;
    va_list args;
    va_start(args, format);
    va_list measure;
    // The measuring pass uses up its list, so it gets a copy and args stays fresh for the second
    // pass.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative length, meaning formatting failed, gives an empty line that is still logged.
    std::string line(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    g_pLog->Write(LogLevel::Info, std::move(line));
}
