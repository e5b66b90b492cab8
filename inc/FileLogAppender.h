// The appender that writes each line to one text file, opened for appending.
#pragma once

#include "inc/Log.h"

namespace platform
{
class CrtFileStream;
}

class FileLogAppender : public LogAppender
{
public:
    // Opens (or creates) the file in append, text mode; no folder is created. A file that
    // cannot be opened leaves the stream failed and every line is dropped silently.
    FileLogAppender(int threshold, std::string pattern, const std::string& fileName);
    ~FileLogAppender() override;

    // Whether the file was opened; when not, every line is dropped.
    bool IsOpen() const;

protected:
    // Each line ends with CR LF in the file and is there as soon as Append returns.
    bool Write(const std::string& line, int level) override;

private:
    platform::CrtFileStream* stream;
};
