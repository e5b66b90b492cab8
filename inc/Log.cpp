// The logger, the level names and the line layout shared by all appenders.
#include "inc/Log.h"

#include "platform/win/clock.h"

#include <cstdio>
#include <ctime>

// Matches the level exactly, without rounding to a neighbour: 300 gives "warning", 350 gives
// "unknown". The names are padded to seven characters so that the text after them lines up.
const char* LogLevelName(int level)
{
    struct Name
    {
        int level;
        const char* text;
    };
    static const Name names[] = {
        {LogLevel::Debug, "debug  "},   {LogLevel::Info, "info   "},
        {LogLevel::Warning, "warning"}, {LogLevel::Error, "error  "},
        {LogLevel::Fatal, "fatal  "},
    };
    for (const Name& n : names)
        if (n.level == level)
            return n.text;
    return "unknown";
}

LogAppender::LogAppender(int threshold, std::string pattern)
    : threshold(threshold), pattern(std::move(pattern)), source("unknown")
{
}

// A level equal to the threshold passes: with 300, a 300 line is written and a 200 line is
// skipped. Skipping returns true, so Log::Write goes on to the next appender.
bool LogAppender::Append(int level, std::string message)
{
    if (level < threshold)
        return true;
    std::string line;
    FormatLine(level, message, line);
    return Write(line, level);
}

namespace
{
// Replaces the first occurrence of placeholder (if any) by value.
void SubstituteFirst(std::string& line, const char* placeholder, const std::string& value)
{
    size_t at = line.find(placeholder);
    // The length 2 is fixed, so a placeholder has to be two characters long, like "%d".
    if (at != std::string::npos)
        line.replace(at, 2, value);
}
} // namespace

bool LogAppender::FormatLine(int level, const std::string& message, std::string& line) const
{
    // The platform clock, so that a set test clock governs the time stamps.
    std::time_t now = platform::Now();
    std::tm local{};
    localtime_r(&now, &local);

    char date[32];
    char time[32];
    // tm counts years from 1900 and months from 0, so 124 and 0 print as "2024/01".
    std::snprintf(date, sizeof date, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);

    line = pattern;
    SubstituteFirst(line, "%d", date);
    SubstituteFirst(line, "%t", time);
    SubstituteFirst(line, "%e", LogLevelName(level));
    SubstituteFirst(line, "%s", source);
    SubstituteFirst(line, "%m", message);
    return true;
}

Log::Log(std::string name) : name(name.empty() ? std::string(__FILE__) : std::move(name)) {}

// The appender must not be null and must outlive its use by this logger, which keeps only the
// pointer. An appender added to two loggers shows the name of the last one.
bool Log::AddAppender(LogAppender* appender)
{
    appender->SetSource(name);
    appenders.push_back(appender);
    return true;
}

bool Log::Write(int level, std::string message)
{
    if (enabled == 0 || appenders.empty())
        return true;
    // The order of adding matters: once an appender fails, those after it do not get this line.
    // The next call starts again from the first.
    for (LogAppender* appender : appenders)
        if (!appender->Append(level, message))
            return false;
    return true;
}
