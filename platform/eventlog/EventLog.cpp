// The event-log calls onto syslog, each call also entered into the recorder.
#include "platform/eventlog/eventlog.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/handles.h"
#include "platform/win/winerror.h"

#include <mutex>
#include <syslog.h>

// Carries the event-log calls onto syslog and keeps a record of them for tests. Registering makes
// a handle whose object holds the source name; reporting looks that name up, joins the strings and
// writes them under it; deregistering drops the handle. Each call records one entry, whether it
// succeeds or fails. Registering and reporting take a planned failure only once their arguments
// have passed the checks, so a bad call does not use it up. The recorder's state and the syslog
// connection have separate locks, which are not held together.
#define RPC_S_SERVER_UNAVAILABLE 1722L

namespace platform
{
namespace
{
class EventSource : public KernelObject
{
public:
    std::string name;
};

struct RecorderState
{
    std::mutex mutex;
    std::vector<EventLogEntry> entries;
    bool failRegistration = false;
    DWORD registrationError = 0;
    bool failReport = false;
    DWORD reportError = 0;
};

// Allocated once and not freed, so it can be used from static initialisers and while the process
// is shutting down.
RecorderState& State()
{
    static RecorderState* state = new RecorderState;
    return *state;
}

// syslog keeps the ident pointer; one open source name is kept alive here. Made on first use
// and never destroyed, like the recorder: a module that is loaded, or still loaded at exit,
// reports while libraries start and stop.
struct SyslogIdent
{
    std::mutex mutex;
    std::string ident;
};

SyslogIdent& Syslog()
{
    static SyslogIdent* state = new SyslogIdent;
    return *state;
}

void WriteSyslog(const std::string& source, int priority, const std::string& text)
{
    SyslogIdent& s = Syslog();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.ident != source)
    {
        closelog();
        s.ident = source;
        openlog(s.ident.c_str(), LOG_PID | LOG_NDELAY, LOG_USER);
    }
    syslog(priority, "%s", text.c_str());
}

// Types without a case of their own fall to LOG_INFO: audit success (0x0008) gives LOG_INFO, while
// audit failure (0x0010) gives LOG_ERR.
int PriorityOf(WORD type)
{
    switch (type)
    {
    case EVENTLOG_ERROR_TYPE:
    case EVENTLOG_AUDIT_FAILURE:
        return LOG_ERR;
    case EVENTLOG_WARNING_TYPE:
        return LOG_WARNING;
    default:
        return LOG_INFO;
    }
}

const bool g_resetRegistered = test::AddResetHook([] { EventLogRecorder::Instance().Clear(); });
} // namespace

EventLogRecorder& EventLogRecorder::Instance()
{
    static EventLogRecorder recorder;
    return recorder;
}

std::vector<EventLogEntry> EventLogRecorder::Entries() const
{
    RecorderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.entries;
}

std::vector<EventLogEntry> EventLogRecorder::Reports() const
{
    std::vector<EventLogEntry> reports;
    // Entries returns a copy, so its elements can be moved from without touching the recorder, and
    // the lock is already released during the filtering.
    for (EventLogEntry& e : Entries())
        if (e.kind == EventLogEntry::Kind::Report)
            reports.push_back(std::move(e));
    return reports;
}

void EventLogRecorder::Clear()
{
    RecorderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries.clear();
    // Lowering the flags is enough; the stored error codes are read only while their flag is set.
    s.failRegistration = false;
    s.failReport = false;
}

void EventLogRecorder::FailNextRegistration(DWORD error)
{
    RecorderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failRegistration = true;
    s.registrationError = error;
}

void EventLogRecorder::FailNextReport(DWORD error)
{
    RecorderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.failReport = true;
    s.reportError = error;
}

void EventLogRecorder::Record(EventLogEntry entry)
{
    RecorderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries.push_back(std::move(entry));
}

// Testing and lowering the flag under one lock means a planned failure goes to a single caller.
// When none is planned, error is left untouched, so the caller keeps its ERROR_SUCCESS.
bool EventLogRecorder::TakeRegistrationFailure(DWORD& error)
{
    RecorderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.failRegistration)
        return false;
    s.failRegistration = false;
    error = s.registrationError;
    return true;
}

bool EventLogRecorder::TakeReportFailure(DWORD& error)
{
    RecorderState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.failReport)
        return false;
    s.failReport = false;
    error = s.reportError;
    return true;
}
} // namespace platform

using platform::EventLogEntry;
using platform::EventLogRecorder;

extern "C" WINAPI_EXPORT HANDLE WINAPI RegisterEventSourceA(LPCSTR lpUNCServerName,
                                                            LPCSTR lpSourceName)
{
    // The entry is filled before the checks so that a refused call is recorded with what was
    // passed. Null names become empty strings, since a std::string cannot be built from null.
    EventLogEntry entry;
    entry.kind = EventLogEntry::Kind::Register;
    entry.server = lpUNCServerName ? lpUNCServerName : "";
    entry.source = lpSourceName ? lpSourceName : "";
    DWORD error = ERROR_SUCCESS;
    if (!lpSourceName || !*lpSourceName)
        error = ERROR_INVALID_PARAMETER;
    else if (lpUNCServerName && *lpUNCServerName)
        error = RPC_S_SERVER_UNAVAILABLE; // only the local computer's log is kept here
    else
        EventLogRecorder::Instance().TakeRegistrationFailure(error);
    if (error != ERROR_SUCCESS)
    {
        // Record before SetLastError, so that nothing done while recording can disturb the error
        // the caller reads.
        EventLogRecorder::Instance().Record(entry);
        SetLastError(error);
        return nullptr;
    }
    auto source = std::make_shared<platform::EventSource>();
    source->name = lpSourceName;
    HANDLE handle = platform::RegisterHandle(source);
    entry.succeeded = true;
    entry.handle = handle;
    EventLogRecorder::Instance().Record(entry);
    return handle;
}

extern "C" WINAPI_EXPORT BOOL WINAPI DeregisterEventSource(HANDLE hEventLog)
{
    EventLogEntry entry;
    entry.kind = EventLogEntry::Kind::Deregister;
    entry.handle = hEventLog;
    auto source = platform::LookupHandleAs<platform::EventSource>(hEventLog);
    if (!source)
    {
        EventLogRecorder::Instance().Record(entry);
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    entry.source = source->name;
    entry.succeeded = true;
    platform::UnregisterHandle(hEventLog);
    EventLogRecorder::Instance().Record(entry);
    return TRUE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI ReportEventA(HANDLE hEventLog, WORD wType, WORD wCategory,
                                                  DWORD dwEventID, PSID lpUserSid, WORD wNumStrings,
                                                  DWORD dwDataSize, LPCSTR* lpStrings,
                                                  LPVOID lpRawData)
{
    EventLogEntry entry;
    entry.kind = EventLogEntry::Kind::Report;
    entry.handle = hEventLog;
    entry.type = wType;
    entry.category = wCategory;
    entry.eventId = dwEventID;
    entry.hasUserSid = lpUserSid != nullptr;
    DWORD error = ERROR_SUCCESS;
    auto source = platform::LookupHandleAs<platform::EventSource>(hEventLog);
    if (!source)
        error = ERROR_INVALID_HANDLE;
    else if ((wNumStrings && !lpStrings) || (dwDataSize && !lpRawData))
        error = ERROR_INVALID_PARAMETER;
    // Strings and data are copied only after the pointer checks; a count of 0 permits a null
    // pointer.
    if (error == ERROR_SUCCESS)
    {
        entry.source = source->name;
        for (WORD i = 0; i < wNumStrings; ++i)
        {
            // A null string fails the call, but the strings before it stay in the recorded entry:
            // for {"a", null, "b"} it holds only "a". The raw data is still copied.
            if (!lpStrings[i])
            {
                error = ERROR_INVALID_PARAMETER;
                break;
            }
            entry.strings.emplace_back(lpStrings[i]);
        }
        if (dwDataSize)
        {
            const auto* raw = static_cast<const unsigned char*>(lpRawData);
            entry.rawData.assign(raw, raw + dwDataSize);
        }
    }
    if (error == ERROR_SUCCESS)
        EventLogRecorder::Instance().TakeReportFailure(error);
    if (error != ERROR_SUCCESS)
    {
        EventLogRecorder::Instance().Record(entry);
        SetLastError(error);
        return FALSE;
    }
    std::string text;
    // The blank goes in only when text is not empty: {"", "a", "b"} gives "a b", while {"a", "",
    // "b"} puts two blanks between a and b.
    for (const std::string& s : entry.strings)
    {
        if (!text.empty())
            text += ' ';
        text += s;
    }
    // The strings are ANSI code-page text; the system log takes UTF-8.
    platform::WriteSyslog(platform::AnsiToUtf8(source->name), platform::PriorityOf(wType),
                          platform::AnsiToUtf8(text));
    entry.succeeded = true;
    EventLogRecorder::Instance().Record(entry);
    return TRUE;
}
