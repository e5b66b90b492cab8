// The module's settings decisions: what the INI file says about the log folder and the trace
// switch, and the daily log file's path. Plain functions, fed by InitInstance.
#pragma once

#include "platform/win/wintypes.h"

#include <string>

namespace module
{
inline constexpr const char* kIniPath = "C:\\tovan\\components\\ZOQ\\Quillaret\\Quillaret.ini";
inline constexpr const char* kIniSection = "LOG";
inline constexpr const char* kDefaultLogFolder =
    "C:\\Program Files\\tovan\\components\\ZOQ\\Quillaret\\log";
inline constexpr const char* kDefaultTrace = "OFF";
// Buffer sizes of the two INI reads: 259 characters of "LogPath", 4 of "TRACE".
inline constexpr DWORD kLogPathBuffer = 260;
inline constexpr DWORD kTraceBuffer = 5;
// "\Quillaret_YYYYMMDD.log"
inline constexpr size_t kDailyNameLength = 23;

// What was read from the settings file. Values are as the INI reader returned them (default
// when the key is missing, cut to the buffer).
struct SettingsRead
{
    bool fileExists = false;
    std::string logPath;
    std::string trace;
};

enum class LogFolderSource
{
    Settings,       // the "LogPath" value (or its default)
    NoSettingsFile, // the default, since there is no settings file
    EmptyLogPath,   // the default, since "LogPath" was empty: "" would name the root folder
    LogPathTooLong, // the default, since folder and daily name would not fit in MAX_PATH
};

struct LogSettings
{
    std::string logFolder;
    bool trace = false;
    LogFolderSource source = LogFolderSource::Settings;
};

// Only "ON", exactly and case-sensitively, switches the trace on.
bool TraceSwitchOn(const std::string& value);

// The log folder and trace switch. A "LogPath" that is empty, or so long that the folder and
// the daily file name would not fit in MAX_PATH (more than 236 characters), is replaced by the
// default folder rather than cut: a cut path would name some other folder.
LogSettings DecideLogSettings(const SettingsRead& read);

// The folder followed by "\Quillaret_%04d%02d%02d.log" for the given local date.
std::string LogFilePath(const std::string& folder, const SYSTEMTIME& today);

// The line logged after the banner when the default folder replaced "LogPath"; null when not.
const char* LogFolderNote(LogFolderSource source);
} // namespace module
