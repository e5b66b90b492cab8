// The platform clock: set and advanced by tests, Sleep without waiting, time conversions and
// file times that agree with it.
#include "platform/win/clock.h"

#include "platform/win/TestSupport.h"
#include "platform/win/fileapi.h"
#include "tests/support/WinTestHelpers.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Runs a test in a given time zone and restores the previous one.
class ScopedTimeZone
{
public:
    // Saves the current TZ before replacing it, then calls tzset, because the C library's
    // conversions may otherwise keep using the zone they read earlier.
    explicit ScopedTimeZone(const char* tz)
    {
        if (const char* old = std::getenv("TZ"))
        {
            // Tells a TZ that was unset from one that was set but empty, so the destructor can
            // unset it instead of leaving an empty value behind.
            m_had = true;
            // Copied into a string, since the pointer from getenv may no longer be valid after
            // setenv.
            m_old = old;
        }
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

// wDayOfWeek stays 0 from the initialiser, whatever the date is.
SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms)
{
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

// Leaves out wDayOfWeek, which Make doesn't fill in. EXPECT rather than ASSERT lets one call
// report every field that differs.
void ExpectSame(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    EXPECT_EQ(a.wYear, b.wYear);
    EXPECT_EQ(a.wMonth, b.wMonth);
    EXPECT_EQ(a.wDay, b.wDay);
    EXPECT_EQ(a.wHour, b.wHour);
    EXPECT_EQ(a.wMinute, b.wMinute);
    EXPECT_EQ(a.wSecond, b.wSecond);
    EXPECT_EQ(a.wMilliseconds, b.wMilliseconds);
}
} // namespace

TEST(Clock, SetLocalTimeIsReportedWithMillisecondsAndStandsStill)
{
    platform::ScopedTestRoot root;
    // POSIX TZ offsets count westward, so "KST-9" is nine hours ahead of UTC.
    ScopedTimeZone tz("KST-9");
    ASSERT_TRUE(platform::test::SetLocalTime(Make(2012, 8, 9, 13, 5, 7, 42)));
    SYSTEMTIME local;
    GetLocalTime(&local);
    ExpectSame(local, Make(2012, 8, 9, 13, 5, 7, 42));
    EXPECT_EQ(local.wDayOfWeek, 4); // a Thursday
    SYSTEMTIME utc;
    GetSystemTime(&utc);
    // 13:05 local less nine hours is 04:05 UTC on the same day.
    ExpectSame(utc, Make(2012, 8, 9, 4, 5, 7, 42));
    EXPECT_EQ(platform::Now(), 1344485107);
    EXPECT_EQ(platform::NowMilliseconds(), 1344485107042LL);
}

TEST(Clock, AdvanceAndSleepMoveTheSetClockAcrossDayBoundaries)
{
    platform::ScopedTestRoot root;
    ScopedTimeZone tz("UTC0");
    ASSERT_TRUE(platform::test::SetLocalTime(Make(2012, 12, 31, 23, 59, 59, 900)));
    ULONGLONG ticks = GetTickCount64();
    Sleep(150); // must not wait: the clock is set
    SYSTEMTIME local;
    GetLocalTime(&local);
    // 59.900 s plus 0.150 s is 60.050 s, which carries through minute, hour, day, month and year
    // and leaves 50 ms.
    ExpectSame(local, Make(2013, 1, 1, 0, 0, 0, 50));
    EXPECT_EQ(GetTickCount64() - ticks, 150u);
    // 59 days are January's 31 and the 28 of February 2013, so the date lands on 1 March. The
    // product, 5097600000, doesn't fit in 32 bits, hence the LL.
    platform::test::AdvanceClock(86400000LL * 59);
    GetLocalTime(&local);
    ExpectSame(local, Make(2013, 3, 1, 0, 0, 0, 50));
}

TEST(Clock, RejectsInvalidTimes)
{
    platform::ScopedTestRoot root;
    struct Case
    {
        SYSTEMTIME st;
        const char* what;
    } cases[] = {
        {Make(2013, 2, 29, 0, 0, 0, 0), "29 February outside a leap year"},
        {Make(2012, 13, 1, 0, 0, 0, 0), "month 13"},
        {Make(2012, 1, 1, 24, 0, 0, 0), "hour 24"},
        {Make(2012, 1, 1, 0, 0, 0, 1000), "1000 ms"},
        {Make(1600, 1, 1, 0, 0, 0, 0), "before 1601"},
    };
    // Each case has one thing wrong with it, and both the conversion and the clock setter must
    // refuse it.
    for (const Case& c : cases)
    {
        FILETIME ft;
        EXPECT_FALSE(SystemTimeToFileTime(&c.st, &ft)) << c.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
        EXPECT_FALSE(platform::test::SetLocalTime(c.st)) << c.what;
    }
    FILETIME leap;
    SYSTEMTIME feb29 = Make(2012, 2, 29, 0, 0, 0, 0);
    EXPECT_TRUE(SystemTimeToFileTime(&feb29, &leap));
}

TEST(Clock, FileTimeConversionsRoundTrip)
{
    platform::ScopedTestRoot root;
    ScopedTimeZone tz("KST-9");
    struct Case
    {
        SYSTEMTIME st;
        ULONGLONG fileTime; // 100 ns since 1601, independently known values
    } cases[] = {
        {Make(1601, 1, 1, 0, 0, 0, 0), 0},
        {Make(1970, 1, 1, 0, 0, 0, 0), 116444736000000000ULL},
        {Make(2012, 8, 9, 4, 5, 7, 42), 116444736000000000ULL + 13444851070420000ULL},
    };
    for (const Case& c : cases)
    {
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
        // The high half is widened before the shift, as shifting a 32-bit value by 32 is
        // undefined.
        EXPECT_EQ((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, c.fileTime);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        ExpectSame(back, c.st);
    }
    SYSTEMTIME utc = Make(2012, 8, 9, 20, 0, 0, 0);
    FILETIME ft, local, again;
    SystemTimeToFileTime(&utc, &ft);
    ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &local));
    SYSTEMTIME localFields;
    FileTimeToSystemTime(&local, &localFields);
    // 20:00 plus nine hours passes midnight, so the day changes too.
    ExpectSame(localFields, Make(2012, 8, 10, 5, 0, 0, 0)); // KST is UTC+9
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &again));
    EXPECT_EQ(CompareFileTime(&ft, &again), 0);
}

TEST(Clock, FileAgesAgreeWithTheSetClock)
{
    platform::ScopedTestRoot root;
    const time_t now = 1344485107;
    // SetClock takes milliseconds, while now is in seconds.
    platform::test::SetClock(now * 1000LL);
    wintest::WriteHostFile("C:\\old.log", "x");
    // Set after the write, which would itself change the modification time. 4 * 86400 s puts it
    // exactly four days before the clock.
    wintest::SetHostMtime("C:\\old.log", now - 4 * 86400);

    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("C:\\old.log", &data);
    // An ASSERT, because data is read below and is only filled in when the file is found.
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    FILETIME nowFt;
    GetSystemTimeAsFileTime(&nowFt);
    LONGLONG age = platform::FileTimeToUnixMilliseconds(nowFt) -
                   platform::FileTimeToUnixMilliseconds(data.ftLastWriteTime);
    // 345600000 ms / 1000 / 86400 gives 4, but the division drops any remainder under a day. The
    // next check compares whole seconds and is stricter.
    EXPECT_EQ(age / 1000 / 86400, 4);
    EXPECT_EQ(platform::Now() - platform::FileTimeToUnixMilliseconds(data.ftLastWriteTime) / 1000,
              4 * 86400);
}

TEST(Clock, RealClockRunsWhenNotSet)
{
    platform::ScopedTestRoot root;
    EXPECT_FALSE(platform::test::ClockIsSet());
    ULONGLONG before = GetTickCount64();
    Sleep(20);
    // The bound is below the 20 ms asked for, to allow for a coarse tick. There is no upper bound,
    // since a busy machine may wake the thread late.
    EXPECT_GE(GetTickCount64() - before, 15u);
    // The two clocks are read one after the other and may fall in different seconds, so a small
    // difference is accepted.
    EXPECT_NEAR(static_cast<double>(platform::Now()), static_cast<double>(time(nullptr)), 2.0);
}
