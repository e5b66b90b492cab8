// The event-log calls: registration, reports with all their fields, deregistration, the
// recorder's journal, forced failures, and the system log taking every kind of event.
#include "platform/eventlog/eventlog.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/handles.h"
#include "platform/win/winerror.h"

#include <gtest/gtest.h>

using platform::EventLogEntry;
using platform::EventLogRecorder;
using Kind = platform::EventLogEntry::Kind;

namespace
{
// Makes the ANSI event-log calls and reads back what EventLogRecorder noted about them. A
// registration returns a handle, reports and the deregistration use it, and refused calls are
// expected among the entries as well, in call order. The recorder is one shared instance, so the
// exact entry counts hold only when a test starts with it empty. Last-error values are read
// directly after the failing call, before another call can replace them.
class EventLog : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
    EventLogRecorder& recorder = EventLogRecorder::Instance();
};
} // namespace

TEST_F(EventLog, RecordsRegistrationReportAndDeregistrationInOrder)
{
    HANDLE h = RegisterEventSourceA(nullptr, "CQuillaretCtrl");
    ASSERT_NE(h, nullptr);
    LPCSTR strings[] = {
        "2012-08-09_13:05:07.042 | CQuillaretCtrl | INFO    | CQuillaretApp created."};
    // The 1500 is in the category position and the 0 after it is the event id. The 1 counts the
    // strings, and the next 0 is the size of the raw data.
    ASSERT_TRUE(ReportEventA(h, EVENTLOG_ERROR_TYPE, 1500, 0, nullptr, 1, 0, strings, nullptr));
    ASSERT_TRUE(DeregisterEventSource(h));

    std::vector<EventLogEntry> entries = recorder.Entries();
    ASSERT_EQ(entries.size(), 3u);
    struct Row
    {
        Kind kind;
        bool succeeded;
    } expected[] = {{Kind::Register, true}, {Kind::Report, true}, {Kind::Deregister, true}};
    // Reports and deregistrations are given only the handle, yet their entries must carry the
    // source name, so it has to be looked up from the registration.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(entries[i].kind, expected[i].kind) << i;
        EXPECT_EQ(entries[i].succeeded, expected[i].succeeded) << i;
        EXPECT_EQ(entries[i].handle, h) << i;
        EXPECT_EQ(entries[i].source, "CQuillaretCtrl") << i;
    }
    // The null server passed at registration is recorded as an empty string.
    EXPECT_EQ(entries[0].server, "");
    const EventLogEntry& report = entries[1];
    EXPECT_EQ(report.type, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(report.category, 1500);
    EXPECT_EQ(report.eventId, 0u);
    EXPECT_FALSE(report.hasUserSid);
    ASSERT_EQ(report.strings.size(), 1u);
    EXPECT_EQ(report.strings[0], strings[0]);
    EXPECT_TRUE(report.rawData.empty());
    // Reports returns just the entries of the Report kind, here one out of three.
    EXPECT_EQ(recorder.Reports().size(), 1u);
}

TEST_F(EventLog, ReportsOnDeregisteredOrBadHandlesFail)
{
    HANDLE h = RegisterEventSourceA(nullptr, "CQuillaretCtrl");
    ASSERT_TRUE(DeregisterEventSource(h));
    LPCSTR strings[] = {"line"};
    // The handle has been given up, so both a report and a second deregistration must fail with
    // the same error.
    EXPECT_FALSE(ReportEventA(h, EVENTLOG_ERROR_TYPE, 1500, 0, nullptr, 1, 0, strings, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(DeregisterEventSource(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HANDLE other = RegisterEventSourceA(nullptr, "Other");
    // The handle is good this time, but the call promises two strings and passes no array, which
    // is a bad parameter.
    EXPECT_FALSE(ReportEventA(other, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 2, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    DeregisterEventSource(other);
    // Both refused reports are in the journal. The failed deregistration is not among them because
    // it is of another kind.
    std::vector<EventLogEntry> reports = recorder.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[0].succeeded);
    EXPECT_FALSE(reports[1].succeeded);
}

TEST_F(EventLog, RegistrationNeedsASourceOnTheLocalComputer)
{
    EXPECT_EQ(RegisterEventSourceA(nullptr, ""), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegisterEventSourceA("\\\\server", "CQuillaretCtrl"), nullptr);
    EXPECT_EQ(GetLastError(), 1722u);
    // Refused registrations are recorded too, so the second entry is the one that named a server.
    std::vector<EventLogEntry> entries = recorder.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].server, "\\\\server");
    EXPECT_FALSE(entries[1].succeeded);
}

TEST_F(EventLog, ForcedFailuresHitOnlyTheNextCall)
{
    // Without an argument the forced error is ERROR_LOG_FILE_FULL; the report below passes its own
    // code instead. Each is used up by one call, so the same call repeated succeeds.
    recorder.FailNextRegistration();
    EXPECT_EQ(RegisterEventSourceA(nullptr, "CQuillaretCtrl"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOG_FILE_FULL));
    HANDLE h = RegisterEventSourceA(nullptr, "CQuillaretCtrl");
    ASSERT_NE(h, nullptr);

    recorder.FailNextReport(ERROR_ACCESS_DENIED);
    LPCSTR strings[] = {"line"};
    EXPECT_FALSE(ReportEventA(h, EVENTLOG_ERROR_TYPE, 1500, 0, nullptr, 1, 0, strings, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(ReportEventA(h, EVENTLOG_ERROR_TYPE, 1500, 0, nullptr, 1, 0, strings, nullptr));
    DeregisterEventSource(h);

    std::vector<EventLogEntry> entries = recorder.Entries();
    // The five entries are the refused registration, the good one, the refused report, the good
    // one and the deregistration.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_FALSE(entries[0].succeeded);
    EXPECT_TRUE(entries[1].succeeded);
    EXPECT_FALSE(entries[2].succeeded);
    EXPECT_EQ(entries[2].strings, std::vector<std::string>{"line"}); // recorded all the same
    EXPECT_TRUE(entries[3].succeeded);
}

TEST_F(EventLog, EveryEventKindReachesTheSystemLog)
{
    HANDLE h = RegisterEventSourceA(nullptr, "QuillaretTest");
    ASSERT_NE(h, nullptr);
    // The A functions take text in the ANSI code page, so the UTF-8 literal is converted first.
    // The string must outlive the calls because the array holds only a pointer into it.
    std::string korean = platform::Utf8ToAnsi("한글 로그 줄");
    LPCSTR strings[] = {korean.c_str(), "second"};
    unsigned char raw[] = {1, 2, 3};
    for (WORD type :
         {EVENTLOG_ERROR_TYPE, EVENTLOG_WARNING_TYPE, EVENTLOG_INFORMATION_TYPE, EVENTLOG_SUCCESS})
        EXPECT_TRUE(ReportEventA(h, type, 7, 99, nullptr, 2, sizeof raw, strings, raw)) << type;
    // A report with neither strings nor raw data is valid as long as both counts are 0. With the
    // four from the loop this makes five reports.
    EXPECT_TRUE(ReportEventA(h, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 0, 0, nullptr, nullptr));
    DeregisterEventSource(h);
    std::vector<EventLogEntry> reports = recorder.Reports();
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[0].rawData, (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(reports[0].strings[0], korean);
    // The fourth type in the loop is EVENTLOG_SUCCESS, whose value is 0, so this shows that a zero
    // type is accepted and kept.
    EXPECT_EQ(reports[3].type, EVENTLOG_SUCCESS);
}

TEST_F(EventLog, TestRootStartsWithAnEmptyRecorder)
{
    RegisterEventSourceA(nullptr, "CQuillaretCtrl");
    // Arms a failure that no report uses up before the reset. The report after the reset must
    // succeed, which shows that the reset drops pending failures along with the entries.
    recorder.FailNextReport();
    platform::test::ResetPlatformState();
    EXPECT_TRUE(recorder.Entries().empty());
    HANDLE h = RegisterEventSourceA(nullptr, "CQuillaretCtrl");
    LPCSTR strings[] = {"x"};
    EXPECT_TRUE(ReportEventA(h, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr));
    DeregisterEventSource(h);
}
