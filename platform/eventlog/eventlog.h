// The Windows event-log calls onto the system log (the source as ident, error-type events at
// LOG_ERR), with a recorder that tests read and hooks that make the next call fail.
#pragma once

#include "platform/win/wintypes.h"

#include <string>
#include <vector>

#define EVENTLOG_SUCCESS 0x0000
#define EVENTLOG_ERROR_TYPE 0x0001
#define EVENTLOG_WARNING_TYPE 0x0002
#define EVENTLOG_INFORMATION_TYPE 0x0004
#define EVENTLOG_AUDIT_SUCCESS 0x0008
#define EVENTLOG_AUDIT_FAILURE 0x0010

typedef void* PSID;

extern "C"
{
    // lpUNCServerName must be null (the local computer); another server fails with
    // RPC_S_SERVER_UNAVAILABLE (1722). A null or empty source fails with
    // ERROR_INVALID_PARAMETER.
    HANDLE WINAPI RegisterEventSourceA(LPCSTR lpUNCServerName, LPCSTR lpSourceName);
    BOOL WINAPI DeregisterEventSource(HANDLE hEventLog);
    // Writes one syslog line: the insertion strings joined by blanks. Error events go at
    // LOG_ERR, warnings at LOG_WARNING, the rest at LOG_INFO.
    BOOL WINAPI ReportEventA(HANDLE hEventLog, WORD wType, WORD wCategory, DWORD dwEventID,
                             PSID lpUserSid, WORD wNumStrings, DWORD dwDataSize, LPCSTR* lpStrings,
                             LPVOID lpRawData);
}

#define RegisterEventSource RegisterEventSourceA
#define ReportEvent ReportEventA

namespace platform
{
// One call seen by the event log, in the order the calls came.
struct EventLogEntry
{
    enum class Kind
    {
        Register,
        Deregister,
        Report,
    };
    Kind kind = Kind::Report;
    bool succeeded = false;
    HANDLE handle = nullptr; // the handle returned or passed
    std::string server;      // Register: the server name given ("" for null)
    std::string source;      // the event source's name
    WORD type = 0;           // Report: the fields as passed
    WORD category = 0;
    DWORD eventId = 0;
    bool hasUserSid = false;
    std::vector<std::string> strings;
    std::vector<unsigned char> rawData;
};

class WINAPI_EXPORT EventLogRecorder
{
public:
    // The process's recorder; ScopedTestRoot clears it.
    static EventLogRecorder& Instance();

    std::vector<EventLogEntry> Entries() const;
    std::vector<EventLogEntry> Reports() const; // only the Report entries
    void Clear();                               // entries and pending failures

    // The next RegisterEventSourceA (or ReportEventA) fails with this error; once each.
    void FailNextRegistration(DWORD error = 1502 /* ERROR_LOG_FILE_FULL */);
    void FailNextReport(DWORD error = 1502 /* ERROR_LOG_FILE_FULL */);

    // Called by the event-log calls.
    void Record(EventLogEntry entry);
    bool TakeRegistrationFailure(DWORD& error);
    bool TakeReportFailure(DWORD& error);

private:
    EventLogRecorder() = default;
};
} // namespace platform
