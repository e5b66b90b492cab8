// The console, file and event-log appenders: their targets, thresholds and failure rules.
#include "inc/ConsoleLogAppender.h"
#include "inc/EventLogAppender.h"
#include "inc/FileLogAppender.h"
#include "tests/inc/LogTestSupport.h"

#include "platform/eventlog/eventlog.h"
#include "platform/win/TestSupport.h"
#include "platform/win/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// These tests drive the console, file and event-log appenders, either through a Log that holds
// their addresses or by calling Append directly, and compare what reaches each target with fixed
// text. A pinned clock makes the date and time predictable, and a scoped test root turns the
// Windows paths into host paths. The return values matter as much as the output: a line below the
// threshold or lost to an unusable file still counts as success, while a refused event-log
// registration or report does not.
const char* const kPattern = "%d_%t | %s | %e | %m";
// Level 200 prints as "info" padded to seven characters, and the separator's own space follows,
// hence four spaces before the bar. The second field is the name given to the Log or to SetSource.
const char* const kLine1 = "2012/08/09_14:03:05 | CQuillaretCtrl | info    | one";
const char* const kLine2 = "2012/08/09_14:03:05 | CQuillaretCtrl | info    | two";

class AppenderTest : public ::testing::Test
{
protected:
    // The clock must be set before a line is formatted, because kLine1 and kLine2 contain this
    // exact second. The folder is made here because the file appender does not create missing
    // ones.
    void SetUp() override
    {
        SetClockTo(2012, 8, 9, 14, 3, 5);
        std::filesystem::create_directories(platform::MapPath("C:\\logs"));
    }

    // Reads bytes unchanged, so the CR LF endings can be compared. A file that cannot be opened
    // yields an empty string, which shows up as a failed comparison.
    static std::string ReadHostFile(const std::string& windowsPath)
    {
        std::ifstream in(platform::MapPath(windowsPath), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool HostFileExists(const std::string& windowsPath)
    {
        return std::filesystem::exists(platform::MapPath(windowsPath));
    }

    // Built with the fixture, so it already exists when SetUp maps and creates the log folder.
    platform::ScopedTestRoot root;
};
} // namespace

TEST_F(AppenderTest, ConsoleWritesOneLinePerMessage)
{
    Log log("CQuillaretCtrl");
    ConsoleLogAppender console(100, kPattern);
    log.AddAppender(&console);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(log.Write(200, "one"));
    // With threshold 100, level 50 is skipped, yet Write returns true: filtering is not a failure.
    EXPECT_TRUE(log.Write(50, "below"));
    EXPECT_TRUE(log.Write(200, "two"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(kLine1) + "\n" + kLine2 + "\n");
}

TEST_F(AppenderTest, FileLinesEndWithCrLfAndAreThereAtOnce)
{
    Log log("CQuillaretCtrl");
    FileLogAppender file(100, kPattern, "C:\\logs\\Quillaret_20120809.log");
    log.AddAppender(&file);
    EXPECT_TRUE(log.Write(200, "one"));
    // Read while the appender still holds the file open.
    EXPECT_EQ(ReadHostFile("C:\\logs\\Quillaret_20120809.log"), std::string(kLine1) + "\r\n");
    EXPECT_TRUE(log.Write(200, "two"));
    EXPECT_EQ(ReadHostFile("C:\\logs\\Quillaret_20120809.log"),
              std::string(kLine1) + "\r\n" + kLine2 + "\r\n");
    // 99 is the highest level still below the threshold of 100, so the file must stay at two
    // lines.
    EXPECT_TRUE(log.Write(99, "below"));
    EXPECT_EQ(ReadHostFile("C:\\logs\\Quillaret_20120809.log"),
              std::string(kLine1) + "\r\n" + kLine2 + "\r\n");
}

TEST_F(AppenderTest, FileIsAppendedToOnRestart)
{
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before an appender opens it.
        std::ofstream(platform::MapPath("C:\\logs\\day.log"), std::ios::binary) << "earlier\r\n";
    }
    // Each pass builds and destroys its own appender, standing in for one run of the program.
    // Truncating on open would leave only the last line.
    for (const char* message : {"one", "two"})
    {
        Log log("CQuillaretCtrl");
        FileLogAppender file(100, kPattern, "C:\\logs\\day.log");
        log.AddAppender(&file);
        log.Write(200, message);
    }
    EXPECT_EQ(ReadHostFile("C:\\logs\\day.log"),
              std::string("earlier\r\n") + kLine1 + "\r\n" + kLine2 + "\r\n");
}

TEST_F(AppenderTest, FileInMissingFolderIsSilentlyDropped)
{
    FileLogAppender file(100, kPattern, "C:\\missing\\folder\\x.log");
    // Level 200 passes the threshold, so true here means that the loss of the line itself is not
    // reported.
    EXPECT_TRUE(file.Append(200, "lost"));
    EXPECT_TRUE(file.Append(200, "lost again"));
    EXPECT_FALSE(HostFileExists("C:\\missing"));
}

TEST_F(AppenderTest, UnwritableFileIsLeftAsItWas)
{
    // A folder where the file is expected refuses every writer, root included; a read-only
    // file refuses those whose rights follow file modes.
    std::string folder = platform::MapPath("C:\\logs\\folder.log");
    // The nested folder lets the check further down show that the contents survived as well as the
    // folder itself.
    std::filesystem::create_directories(folder + "/inside");
    std::string readOnly = platform::MapPath("C:\\logs\\ro.log");
    {
        std::ofstream(readOnly, std::ios::binary) << "kept\r\n";
    }
    chmod(readOnly.c_str(), 0444);
    // A privileged user can write in spite of mode 0444, so the read-only case runs only where
    // access confirms that the mode is enforced.
    const bool modesApply = access(readOnly.c_str(), W_OK) != 0;

    {
        FileLogAppender file(100, kPattern, "C:\\logs\\folder.log");
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(file.Append(200, "lost"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/inside"));

    if (modesApply)
    {
        FileLogAppender file(100, kPattern, "C:\\logs\\ro.log");
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(file.Append(200, "lost"));
    }
    EXPECT_EQ(ReadHostFile("C:\\logs\\ro.log"), "kept\r\n");
    chmod(readOnly.c_str(), 0644);

    // An ordinary path in the same folder opens, so the false results above come from the targets
    // and not from the setup.
    FileLogAppender usable(100, kPattern, "C:\\logs\\usable.log");
    EXPECT_TRUE(usable.IsOpen());
}

TEST_F(AppenderTest, EventLogRegistersLazilyAndReportsErrorEvents)
{
    // The inner scope ends the appender's life before the entries are read, since its destruction
    // adds the final Deregister. The expected order is Register, two Reports, Deregister: four
    // entries.
    auto& recorder = platform::EventLogRecorder::Instance();
    {
        Log log("CQuillaretCtrl");
        EventLogAppender events(100, kPattern);
        log.AddAppender(&events);
        EXPECT_TRUE(log.Write(50, "below"));
        EXPECT_TRUE(recorder.Entries().empty()) << "a line below the threshold registers nothing";
        EXPECT_FALSE(events.IsRegistered());

        EXPECT_TRUE(log.Write(200, "one"));
        EXPECT_TRUE(log.Write(200, "two"));
        EXPECT_TRUE(events.IsRegistered());
    }
    std::vector<platform::EventLogEntry> entries = recorder.Entries();
    // An assertion that stops the test, because the fixed indexes up to 3 below would otherwise
    // run past a shorter list.
    ASSERT_EQ(entries.size(), 4u);
    using Kind = platform::EventLogEntry::Kind;
    EXPECT_EQ(entries[0].kind, Kind::Register);
    EXPECT_EQ(entries[0].source, "CQuillaretCtrl");
    EXPECT_EQ(entries[0].server, "");
    const char* lines[] = {kLine1, kLine2};
    for (int i = 0; i < 2; ++i)
    {
        const platform::EventLogEntry& report = entries[1 + i];
        EXPECT_EQ(report.kind, Kind::Report);
        EXPECT_EQ(report.handle, entries[0].handle) << "later lines reuse the handle";
        EXPECT_EQ(report.type, EVENTLOG_ERROR_TYPE);
        EXPECT_EQ(report.category, 1500);
        EXPECT_EQ(report.eventId, 0u);
        EXPECT_FALSE(report.hasUserSid);
        EXPECT_EQ(report.strings, std::vector<std::string>{lines[i]});
        EXPECT_TRUE(report.rawData.empty());
    }
    EXPECT_EQ(entries[3].kind, Kind::Deregister);
    EXPECT_EQ(entries[3].handle, entries[0].handle);
}

TEST_F(AppenderTest, FailedRegistrationFailsTheLineAndIsRetried)
{
    auto& recorder = platform::EventLogRecorder::Instance();
    EventLogAppender events(100, kPattern);
    // No Log is involved here to supply the source name, so it is set by hand.
    events.SetSource("CQuillaretCtrl");
    recorder.FailNextRegistration();
    EXPECT_FALSE(events.Append(200, "one"));
    EXPECT_FALSE(events.IsRegistered());
    EXPECT_TRUE(recorder.Reports().empty());

    // The refusal applied to one attempt only. This line registers afresh, and "one" is not
    // queued: the single report holds "two".
    EXPECT_TRUE(events.Append(200, "two"));
    EXPECT_TRUE(events.IsRegistered());
    ASSERT_EQ(recorder.Reports().size(), 1u);
    EXPECT_EQ(recorder.Reports()[0].strings, std::vector<std::string>{kLine2});

    // A refused report fails its own line only, and the next one goes through.
    recorder.FailNextReport();
    EXPECT_FALSE(events.Append(200, "three"));
    EXPECT_TRUE(events.Append(200, "four"));
}

TEST_F(AppenderTest, CloseEventSourceOnlyWhenRegistered)
{
    EventLogAppender events(100, kPattern);
    events.SetSource("CQuillaretCtrl");
    // Closing reports whether there was a registration to close, so it is false both before
    // opening and on a second close.
    EXPECT_FALSE(events.CloseEventSource());
    EXPECT_TRUE(events.OpenEventSource());
    EXPECT_TRUE(events.CloseEventSource());
    EXPECT_FALSE(events.IsRegistered());
    EXPECT_FALSE(events.CloseEventSource());
}

TEST_F(AppenderTest, EventLogLastInTheListFailsOnlyItsOwnCopy)
{
    // Console and file copies are already written when the event log refuses the line.
    auto& recorder = platform::EventLogRecorder::Instance();
    Log log("CQuillaretCtrl");
    RecordingAppender first(100, "%m");
    FileLogAppender file(100, "%m", "C:\\logs\\f.log");
    EventLogAppender events(100, kPattern);
    log.AddAppender(&first);
    log.AddAppender(&file);
    log.AddAppender(&events);
    recorder.FailNextRegistration();
    // The event log's refusal makes the whole Write return false, although the two appenders added
    // earlier have kept the line.
    EXPECT_FALSE(log.Write(200, "one"));
    EXPECT_TRUE(log.Write(200, "two"));
    EXPECT_EQ(first.lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(ReadHostFile("C:\\logs\\f.log"), "one\r\ntwo\r\n");
    EXPECT_EQ(recorder.Reports().size(), 1u);
}
