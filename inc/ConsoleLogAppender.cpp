// Standard-output appender.
#include "inc/ConsoleLogAppender.h"

#include <iostream>

ConsoleLogAppender::ConsoleLogAppender(int threshold, std::string pattern)
    : LogAppender(threshold, std::move(pattern))
{
}

bool ConsoleLogAppender::Append(int level, std::string message)
{
    if (level < threshold)
        return true;
    std::string line;
    FormatLine(level, message, line);
    std::cout << line << std::endl;
    // A closed or unconnected stdout must not silence later writes either.
    std::cout.clear();
    return true;
}
