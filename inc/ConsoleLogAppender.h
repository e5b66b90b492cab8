// The appender that writes each line to standard output.
#pragma once

#include "inc/Log.h"

class ConsoleLogAppender : public LogAppender
{
public:
    ConsoleLogAppender(int threshold, std::string pattern);

protected:
    // Writes the line and an end-of-line, then flushes; an unconnected stdout is no error.
    bool Write(const std::string& line, int level) override;
};
