// Helpers for the logging tests: a recording appender and a way to set the local time.
#pragma once

#include "inc/Log.h"

#include "platform/win/clock.h"

#include <string>
#include <vector>

// Records every line the base formats and hands it; counts the lines it is given; can be told to
// refuse lines.
class RecordingAppender : public LogAppender
{
public:
    explicit RecordingAppender(int threshold = 100, std::string pattern = "%d_%t | %s | %e | %m")
        : LogAppender(threshold, std::move(pattern))
    {
    }

    bool Append(int level, std::string message) override
    {
        ++calls;
        return LogAppender::Append(level, std::move(message));
    }

    std::vector<std::string> lines;
    int calls = 0;
    bool refuse = false;

protected:
    bool Write(const std::string& line, int) override
    {
        lines.push_back(line);
        return !refuse;
    }
};

inline void SetClockTo(int year, int month, int day, int hour, int minute, int second)
{
    platform::test::SetLocalTime(platform::test::LocalTime(year, month, day, hour, minute, second));
}
