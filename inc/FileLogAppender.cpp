// Daily-file appender over the C library's text-mode file stream (LF is written as CR LF).
#include "inc/FileLogAppender.h"

#include "platform/win/crtio.h"

FileLogAppender::FileLogAppender(int threshold, std::string pattern, const std::string& fileName)
    : LogAppender(threshold, std::move(pattern)), stream(new platform::CrtFileStream(fileName, "a"))
{
    // Flush after every insertion, so each line reaches the file at once.
    *stream << std::unitbuf;
}

FileLogAppender::~FileLogAppender()
{
    delete stream;
}

bool FileLogAppender::IsOpen() const
{
    return stream->IsOpen();
}

bool FileLogAppender::Write(const std::string& line, int)
{
    *stream << line << "\n";
    return true;
}
