// The appender that writes each line to one text file, opened for appending.
#pragma once

#include "inc/Log.h"

#include <iosfwd>

class FileLogAppender : public LogAppender
{
public:
    // Opens (or creates) the file in append, text mode; no folder is created. A file that
    // cannot be opened leaves the stream failed and every line is dropped silently.
    FileLogAppender(int threshold, std::string pattern, const std::string& fileName);
    ~FileLogAppender() override;

    // Each line ends with CR LF in the file and is there as soon as Append returns.
    bool Append(int level, std::string message) override;

private:
    std::ostream* stream;
};
