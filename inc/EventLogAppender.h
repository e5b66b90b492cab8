// The appender that reports each line to the event log as an error-type event.
#pragma once

#include "inc/Log.h"

class EventLogAppender : public LogAppender
{
public:
    static constexpr unsigned short Category = 1500;
    static constexpr unsigned long EventId = 0;

    EventLogAppender(int threshold, std::string pattern);
    ~EventLogAppender() override;

    // Registers the event source named by this appender's source; false when that fails.
    bool OpenEventSource();
    // Deregisters a registered source; false when nothing was registered.
    bool CloseEventSource();

    bool IsRegistered() const { return registered; }

protected:
    // Registers lazily on the first passing line; a failed registration fails this line and
    // is tried again with the next.
    bool Write(const std::string& line, int level) override;

private:
    void* eventSource = nullptr;
    bool registered = false;
};
