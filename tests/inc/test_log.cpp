// The logger and the line layout: level names, substitution order, the failing-appender rule.
#include "tests/inc/LogTestSupport.h"

#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Checks how a Log passes a line through its appenders and how an appender builds the text from a
// pattern. Some tests go through Log::Write, to see order, thresholds and results; others call
// FormatLine directly, to look at the substitution alone. The fixture sets a known local time
// before each test, so whole lines can be compared. RecordingAppender counts its calls apart from
// the lines it keeps, which tells a line dropped by the threshold from one that was never offered.
const char* const kPattern = "%d_%t | %s | %e | %m";

class LogTest : public ::testing::Test
{
protected:
    // Runs after the root member has been constructed, so the time is set inside the new test
    // root.
    void SetUp() override { SetClockTo(2012, 8, 9, 14, 3, 5); }
    platform::ScopedTestRoot root;
};
} // namespace

TEST_F(LogTest, ModuleLineHasTheFixedFormat)
{
    Log log("CQuillaretCtrl");
    RecordingAppender appender;
    log.AddAppender(&appender);
    EXPECT_TRUE(log.Write(200, "CQuillaretApp created."));
    ASSERT_EQ(appender.lines.size(), 1u);
    // The level name is padded to seven characters, so "info" is followed by three spaces of
    // padding and one from the pattern.
    EXPECT_EQ(appender.lines[0],
              "2012/08/09_14:03:05 | CQuillaretCtrl | info    | CQuillaretApp created.");
}

TEST_F(LogTest, DateAndTimeArePaddedWithZeros)
{
    SetClockTo(2001, 1, 2, 3, 4, 5);
    RecordingAppender appender(100, "%d_%t");
    std::string line;
    appender.FormatLine(200, "x", line);
    EXPECT_EQ(line, "2001/01/02_03:04:05");
}

// Only the exact levels have names: 150 lies between debug and info but gives "unknown" and is not
// rounded to a neighbour.
TEST_F(LogTest, LevelNamesAreSevenCharacters)
{
    struct Case
    {
        int level;
        const char* name;
    } cases[] = {
        {100, "debug  "}, {200, "info   "}, {300, "warning"}, {400, "error  "},
        {500, "fatal  "}, {150, "unknown"}, {0, "unknown"},   {-200, "unknown"},
    };
    RecordingAppender appender(-1000, "[%e]");
    for (const Case& c : cases)
    {
        std::string line;
        EXPECT_TRUE(appender.FormatLine(c.level, "m", line));
        EXPECT_EQ(line, std::string("[") + c.name + "]") << c.level;
    }
}

// There is no escape for a percent sign: in "%%d" the first one stays and the "%d" after it is
// replaced, giving "%2012/08/09".
TEST_F(LogTest, SubstitutesEachPlaceholderOnceInFixedOrder)
{
    struct Case
    {
        const char* pattern;
        const char* message;
        const char* line;
    } cases[] = {
        // Placeholders inside the message stay literal, since the message goes in last.
        {kPattern, "100% %d %s %m %t %e", "2012/08/09_14:03:05 | src | info    | 100% %d %s %m %t %e"},
        // Only the first "%d" gets the date.
        {"%d %d", "m", "2012/08/09 %d"},
        {"plain text", "m", "plain text"},
        {"%", "m", "%"},
        {"%m%m", "a", "a%m"},
        {"%%d", "m", "%2012/08/09"},
        // The level name is put in before the source, so a source holding "%e" stays literal.
        {"%s %e", "m", "src info   "},
        {"", "m", ""},
    };
    for (const Case& c : cases)
    {
        RecordingAppender a(100, c.pattern);
        a.SetSource("src");
        // The old content shows that FormatLine replaces the string and does not append to it;
        // even an empty pattern must leave it empty.
        std::string line = "old content";
        a.FormatLine(200, c.message, line);
        EXPECT_EQ(line, c.line) << c.pattern;
    }
}

TEST_F(LogTest, LaterSearchesRunOverTheSubstitutedText)
{
    // "%e" is looked for before "%s", so one inside the source survives; "%m" is looked for
    // after "%s", so the first "%m" may be one that the source brought in.
    struct Case
    {
        const char* source;
        const char* line;
    } cases[] = {
        {"a%eb", "a%eb|msg"},
        {"s%m", "smsg|%m"},
    };
    // For the source "s%m" the pattern "%s|%m" first becomes "s%m|%m". The message then replaces
    // the first "%m", which came from the source, and the pattern's own one is left: "smsg|%m".
    for (const Case& c : cases)
    {
        RecordingAppender a(100, "%s|%m");
        a.SetSource(c.source);
        std::string line;
        a.FormatLine(200, "msg", line);
        EXPECT_EQ(line, c.line) << c.source;
    }
}

TEST_F(LogTest, AppenderOutsideALoggerPrintsUnknownSource)
{
    RecordingAppender appender(100, "%s");
    std::string line;
    appender.FormatLine(200, "m", line);
    EXPECT_EQ(line, "unknown");
}

TEST_F(LogTest, AddAppenderCopiesTheNameAtThatMoment)
{
    Log log("First");
    RecordingAppender appender(100, "%s");
    EXPECT_TRUE(log.AddAppender(&appender));
    EXPECT_EQ(appender.Source(), "First");
    // Write does not copy the logger's name again, so a source set after AddAppender stays in
    // force.
    appender.SetSource("Changed");
    log.Write(200, "m");
    EXPECT_EQ(appender.lines.at(0), "Changed");
}

TEST_F(LogTest, EmptyNameBecomesTheSourcePathOfTheLoggingUnit)
{
    Log log("");
    // Only a fragment is compared, since the rest of a source path depends on where the build
    // runs.
    EXPECT_NE(log.Name().find("inc/Log"), std::string::npos) << log.Name();
}

TEST_F(LogTest, DisabledOrEmptyLoggerWritesNothingAndSucceeds)
{
    Log empty("x");
    EXPECT_TRUE(empty.Write(200, "m"));

    Log log("x");
    RecordingAppender appender;
    log.AddAppender(&appender);
    // With a refusing appender, a true result from the disabled logger can only mean that the
    // appender was not asked. Once enabled, the same Write returns false.
    appender.refuse = true;
    log.SetEnabled(0);
    EXPECT_TRUE(log.Write(200, "m"));
    EXPECT_EQ(appender.calls, 0);

    log.SetEnabled(1);
    EXPECT_FALSE(log.Write(200, "m"));
    EXPECT_EQ(appender.calls, 1);
}

TEST_F(LogTest, AppendersRunInInsertionOrderAndBelowThresholdCountsAsSuccess)
{
    Log log("x");
    RecordingAppender high(300, "%m");
    RecordingAppender low(100, "%m");
    log.AddAppender(&high);
    log.AddAppender(&low);
    EXPECT_TRUE(log.Write(200, "info"));
    EXPECT_TRUE(high.lines.empty());
    // The appender was called but kept no line: the threshold is applied inside Append, not by the
    // logger.
    EXPECT_EQ(high.calls, 1);
    EXPECT_EQ(low.lines, std::vector<std::string>{"info"});
    // A level of 150 passes a threshold of 100.
    EXPECT_TRUE(log.Write(150, "between"));
    EXPECT_EQ(low.lines.back(), "between");
}

TEST_F(LogTest, FailingAppenderStopsTheLine)
{
    Log log("x");
    RecordingAppender first(100, "%m");
    RecordingAppender middle(100, "%m");
    RecordingAppender last(100, "%m");
    log.AddAppender(&first);
    log.AddAppender(&middle);
    log.AddAppender(&last);
    middle.refuse = true;
    EXPECT_FALSE(log.Write(200, "one"));
    EXPECT_EQ(first.lines, std::vector<std::string>{"one"});
    // RecordingAppender stores the line before it returns its refusal, so the middle one has "one"
    // as well. The logger stops there, and the last appender is not called at all.
    EXPECT_EQ(middle.lines, std::vector<std::string>{"one"});
    EXPECT_TRUE(last.lines.empty());
    EXPECT_EQ(last.calls, 0);

    // The next line goes through again once the appender accepts.
    middle.refuse = false;
    EXPECT_TRUE(log.Write(200, "two"));
    EXPECT_EQ(last.lines, std::vector<std::string>{"two"});
}

TEST_F(LogTest, EnabledSwitchTakesEffectFromTheNextWrite)
{
    Log log("x");
    RecordingAppender appender(100, "%m");
    log.AddAppender(&appender);
    log.Write(200, "a");
    log.SetEnabled(0);
    log.Write(200, "b");
    log.SetEnabled(5); // any non-zero value enables
    log.Write(200, "c");
    // The line written while disabled is dropped for good; it is not held back until the logger is
    // enabled again.
    EXPECT_EQ(appender.lines, (std::vector<std::string>{"a", "c"}));
}
