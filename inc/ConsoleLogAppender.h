// The appender that writes each line to standard output.
#pragma once

#include "inc/Log.h"

class ConsoleLogAppender : public LogAppender
{
public:
    ConsoleLogAppender(int threshold, std::string pattern);
    // Writes the line and an end-of-line that flushes; an unconnected stdout is no error.
    bool Append(int level, std::string message) override;
};
