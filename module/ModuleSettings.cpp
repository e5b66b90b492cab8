// Settings decisions of the module start.
#include "module/ModuleSettings.h"

#include <cstdio>

namespace module
{
// Turns the values read from the INI file into a log folder, a trace flag and the reason for the
// folder, and builds the dated log path. The recorded reason later selects the note to log, if
// there is one.
bool TraceSwitchOn(const std::string& value)
{
    return value == "ON";
}

LogSettings DecideLogSettings(const SettingsRead& read)
{
    LogSettings settings;
    // Without a file the trace stays off, whatever read.trace holds.
    if (!read.fileExists)
    {
        settings.logFolder = kDefaultLogFolder;
        settings.source = LogFolderSource::NoSettingsFile;
        return settings;
    }
    settings.trace = TraceSwitchOn(read.trace);
    if (read.logPath.empty())
    {
        settings.logFolder = kDefaultLogFolder;
        settings.source = LogFolderSource::EmptyLogPath;
    }
    else if (read.logPath.size() + kDailyNameLength > MAX_PATH - 1)
    {
        // A folder of 236 characters gives 236 + 23 = 259 and is kept; 237 gives 260, which leaves
        // no room in MAX_PATH for the terminating NUL.
        settings.logFolder = kDefaultLogFolder;
        settings.source = LogFolderSource::LogPathTooLong;
    }
    else
    {
        settings.logFolder = read.logPath;
    }
    return settings;
}

std::string LogFilePath(const std::string& folder, const SYSTEMTIME& today)
{
    char name[64];
    std::snprintf(name, sizeof name, "\\Quillaret_%04d%02d%02d.log", today.wYear, today.wMonth,
                  today.wDay);
    return folder + name;
}

const char* LogFolderNote(LogFolderSource source)
{
    switch (source)
    {
    case LogFolderSource::EmptyLogPath:
        return "CQuillaretApp - LogPath is empty, the default log folder is used.";
    case LogFolderSource::LogPathTooLong:
        return "CQuillaretApp - LogPath is too long, the default log folder is used.";
    case LogFolderSource::Settings:
    case LogFolderSource::NoSettingsFile:
        break;
    }
    return nullptr;
}
} // namespace module
