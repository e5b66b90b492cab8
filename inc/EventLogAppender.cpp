// Event-log appender: the only part of the logging component that calls the system.
#include "inc/EventLogAppender.h"

#include "platform/eventlog/eventlog.h"

// Registers no event source yet: the source name is still "unknown" until Log::AddAppender sets
// it, so Write registers at the first line that passes the threshold.
EventLogAppender::EventLogAppender(int threshold, std::string pattern)
    : LogAppender(threshold, std::move(pattern))
{
}

EventLogAppender::~EventLogAppender()
{
    if (registered)
        CloseEventSource();
}

bool EventLogAppender::OpenEventSource()
{
    // The null server name means the local computer.
    HANDLE handle = RegisterEventSourceA(nullptr, source.c_str());
    if (handle == nullptr)
        return false;
    eventSource = handle;
    registered = true;
    return true;
}

bool EventLogAppender::CloseEventSource()
{
    if (!registered || eventSource == nullptr)
        return false;
    DeregisterEventSource(eventSource);
    eventSource = nullptr;
    registered = false;
    return true;
}

bool EventLogAppender::Write(const std::string& line, int)
{
    if (!registered && !OpenEventSource())
        return false;
    LPCSTR strings[] = {line.c_str()};
    // The level is ignored: each line becomes an error event with the line as its single insertion
    // string, without user or raw data.
    return ReportEventA(eventSource, EVENTLOG_ERROR_TYPE, Category, EventId, nullptr, 1, 0,
                        strings, nullptr) != FALSE;
}
