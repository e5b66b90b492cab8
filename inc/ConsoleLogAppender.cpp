// Standard-output appender, over the C library's stdout: the module writes its first lines
// while it is being loaded, when a host written in C (or Python) has no C++ streams yet.
#include "inc/ConsoleLogAppender.h"

#include <cstdio>

ConsoleLogAppender::ConsoleLogAppender(int threshold, std::string pattern)
    : LogAppender(threshold, std::move(pattern))
{
}

bool ConsoleLogAppender::Write(const std::string& line, int)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // A closed or unconnected stdout must not silence later writes either.
    std::clearerr(stdout);
    return true;
}
