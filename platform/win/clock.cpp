// The platform clock: real time, or a set time that moves only when advanced or slept.
#include "platform/win/clock.h"

#include "platform/win/winerror.h"

#include <mutex>
#include <thread>

namespace
{
// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifference = 116444736000000000LL;

// The mutex guards the other fields, and each function that uses them locks it first. It is not
// recursive, so a function holding it must not call another one that locks. While set is true,
// wall time is unixMs and the tick count is tickAtSet plus tickAdvance; while it is false, readers
// take the real clocks instead.
struct ClockState
{
    std::mutex mutex;
    bool set = false;
    int64_t unixMs = 0;       // the set time
    uint64_t tickAtSet = 0;   // tick count when the clock was first set
    uint64_t tickAdvance = 0; // milliseconds advanced since then
};

// The state is built on the first call, which C++ makes thread-safe. The caller must lock its
// mutex before touching the other fields.
ClockState& Clock()
{
    static ClockState state;
    return state;
}

int64_t RealUnixMilliseconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The monotonic clock does not jump when the system's date is changed, so differences between tick
// counts remain usable as durations.
uint64_t RealTickMilliseconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

bool IsLeap(unsigned y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month is checked before it indexes kDays. 29 February passes in 2000 but not in 1900,
// because a century year must divide by 400. A leap second (60) is refused, and wDayOfWeek is
// ignored.
bool ValidSystemTime(const SYSTEMTIME& st)
{
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1)
        return false;
    unsigned days = kDays[st.wMonth - 1] + (st.wMonth == 2 && IsLeap(st.wYear) ? 1 : 0);
    return st.wDay <= days && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
           st.wMilliseconds < 1000;
}

// A SYSTEMTIME read as UTC fields, in milliseconds since 1970.
int64_t FieldsToUnixMs(const SYSTEMTIME& st)
{
    int64_t days = platform::DaysFromCivil(st.wYear, st.wMonth, st.wDay);
    // For 1970-01-02 01:02:03.004, days is 1, so 1502 minutes give 90120000 and the result is
    // 90123004.
    return ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 + st.wSecond * 1000LL +
           st.wMilliseconds;
}

// Floor division, so that instants before 1970 split into fields correctly.
int64_t FloorDiv(int64_t a, int64_t b)
{
    // C++ division rounds toward zero, so one is taken off when there is a remainder and the signs
    // differ: -1 / 1000 gives 0, corrected to -1, while -1000 / 1000 stays -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

SYSTEMTIME UnixMsToFields(int64_t unixMs)
{
    // Flooring keeps msOfDay within 0 to 86399999, as the unsigned time fields need. For -1, days
    // is -1 and msOfDay is 86399999: 1969-12-31 23:59:59.999.
    int64_t days = FloorDiv(unixMs, 86400000);
    int64_t msOfDay = unixMs - days * 86400000;
    int64_t y;
    unsigned m, d;
    platform::CivilFromDays(days, y, m, d);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    // days % 7 can be as low as -6, and adding 7 keeps the sum positive. Day -1 gives (-1 + 7 + 4)
    // % 7 = 3, a Wednesday.
    st.wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    st.wHour = static_cast<WORD>(msOfDay / 3600000);
    st.wMinute = static_cast<WORD>(msOfDay / 60000 % 60);
    st.wSecond = static_cast<WORD>(msOfDay / 1000 % 60);
    st.wMilliseconds = static_cast<WORD>(msOfDay % 1000);
    return st;
}

// The local time zone's offset from UTC, in seconds, at an instant.
long UtcOffsetAt(int64_t unixSeconds)
{
    time_t t = static_cast<time_t>(unixSeconds);
    struct tm local;
    // An instant that localtime_r cannot convert is treated as UTC.
    if (!localtime_r(&t, &local))
        return 0;
    return local.tm_gmtoff;
}

// The UTC instant of local wall-clock fields (mktime decides daylight saving).
int64_t LocalFieldsToUnixMs(const SYSTEMTIME& st)
{
    struct tm local
    {
    };
    // struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    local.tm_year = st.wYear - 1900;
    local.tm_mon = st.wMonth - 1;
    local.tm_mday = st.wDay;
    local.tm_hour = st.wHour;
    local.tm_min = st.wMinute;
    local.tm_sec = st.wSecond;
    // A value of 0 here would make mktime read summer wall times as standard time.
    local.tm_isdst = -1;
    time_t t = mktime(&local);
    // struct tm holds whole seconds only, so the milliseconds are added back afterwards.
    return static_cast<int64_t>(t) * 1000 + st.wMilliseconds;
}
} // namespace

namespace platform
{
// H. Hinnant's algorithms for the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so that a leap day falls at the end of its year; January and
    // February belong to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
    // negative years, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01, era is 4, yoe
    // 369, doy 306 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections remove leap days so that dividing by 365 gives the year. The last term
    // matters on an era's final day: for doe 146096 the quotient is 145999 / 365 = 399, where it
    // would otherwise reach 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based month back into 1 to 12. Day 11016 has doy 365 and mp 11, so m is 2
    // and d is 29; the next line moves the year from 1999 to 2000.
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

int64_t NowMilliseconds()
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.set ? c.unixMs : RealUnixMilliseconds();
}

std::time_t Now()
{
    // Rounds down rather than toward zero: 500 ms before 1970 is second -1, not 0.
    return static_cast<std::time_t>(FloorDiv(NowMilliseconds(), 1000));
}

FILETIME UnixMillisecondsToFileTime(int64_t unixMs)
{
    // One millisecond is 10000 ticks. Unix time 0 becomes 116444736000000000, stored as high word
    // 0x019DB1DE and low word 0xD53E8000.
    uint64_t ticks = static_cast<uint64_t>(unixMs * 10000 + kEpochDifference);
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

int64_t FileTimeToUnixMilliseconds(const FILETIME& ft)
{
    int64_t ticks =
        static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    // Ticks below a millisecond are dropped toward the past, also before 1970: one tick before the
    // epoch gives -1.
    return FloorDiv(ticks - kEpochDifference, 10000);
}

FILETIME TimespecToFileTime(const struct timespec& ts)
{
    // Nanoseconds are cut to 100 ns steps, so 1 s + 999999999 ns becomes 19999999 ticks after the
    // epoch and converts back as 1 s + 999999900 ns.
    uint64_t ticks = static_cast<uint64_t>(static_cast<int64_t>(ts.tv_sec) * 10000000 +
                                           ts.tv_nsec / 100 + kEpochDifference);
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

struct timespec FileTimeToTimespec(const FILETIME& ft)
{
    int64_t ticks =
        static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) -
        kEpochDifference;
    struct timespec ts;
    // Flooring keeps tv_nsec non-negative, as a timespec requires. One tick before 1970 becomes
    // second -1 with 999999900 ns.
    int64_t seconds = FloorDiv(ticks, 10000000);
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>((ticks - seconds * 10000000) * 100);
    return ts;
}

namespace test
{
void SetClock(int64_t unixMs)
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    // The tick base is taken only when the clock goes from real to set. Setting it again changes
    // wall time but leaves the tick count where it was.
    if (!c.set)
    {
        c.tickAtSet = RealTickMilliseconds();
        c.tickAdvance = 0;
    }
    c.set = true;
    c.unixMs = unixMs;
}

bool SetLocalTime(const SYSTEMTIME& localTime)
{
    if (!ValidSystemTime(localTime))
        return false;
    // SetClock takes the lock itself, so it must not be held here.
    SetClock(LocalFieldsToUnixMs(localTime));
    return true;
}

void AdvanceClock(int64_t milliseconds)
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.set)
    {
        c.set = true;
        c.unixMs = RealUnixMilliseconds();
        c.tickAtSet = RealTickMilliseconds();
        c.tickAdvance = 0;
    }
    c.unixMs += milliseconds;
    // Moving back changes wall time only, so ticks do not run backwards while the clock is set.
    // From 5000, advancing by 200 and then by -50 leaves unixMs at 5150 and tickAdvance at 200.
    if (milliseconds > 0)
        c.tickAdvance += static_cast<uint64_t>(milliseconds);
}

void ResetClock()
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.set = false;
    c.unixMs = 0;
    c.tickAtSet = 0;
    c.tickAdvance = 0;
}

bool ClockIsSet()
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.set;
}
} // namespace test
} // namespace platform

extern "C" WINAPI_EXPORT void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    if (lpSystemTime)
        *lpSystemTime = UnixMsToFields(platform::NowMilliseconds());
}

extern "C" WINAPI_EXPORT void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    if (!lpSystemTime)
        return;
    // One reading serves both the offset lookup and the fields, so the two cannot fall on
    // different sides of a daylight saving change.
    int64_t ms = platform::NowMilliseconds();
    *lpSystemTime = UnixMsToFields(ms + UtcOffsetAt(FloorDiv(ms, 1000)) * 1000LL);
}

extern "C" WINAPI_EXPORT void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime)
{
    if (lpSystemTimeAsFileTime)
        *lpSystemTimeAsFileTime = platform::UnixMillisecondsToFileTime(platform::NowMilliseconds());
}

extern "C" WINAPI_EXPORT BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime,
                                                          LPFILETIME lpFileTime)
{
    // The pointers are tested before the fields are read, and on failure the output is left
    // untouched.
    if (!lpSystemTime || !lpFileTime || !ValidSystemTime(*lpSystemTime))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFileTime = platform::UnixMillisecondsToFileTime(FieldsToUnixMs(*lpSystemTime));
    return TRUE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime,
                                                          LPSYSTEMTIME lpSystemTime)
{
    // FILETIME values at or above 0x8000000000000000 are invalid for this call.
    if (!lpFileTime || !lpSystemTime || (lpFileTime->dwHighDateTime & 0x80000000u))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpSystemTime = UnixMsToFields(platform::FileTimeToUnixMilliseconds(*lpFileTime));
    return TRUE;
}

// Windows converts with the time zone's bias in force now; here the bias in force at the
// converted instant is used, so that file times agree with GetLocalTime across daylight saving.
extern "C" WINAPI_EXPORT BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime,
                                                             LPFILETIME lpLocalFileTime)
{
    if (!lpFileTime || !lpLocalFileTime)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int64_t ms = platform::FileTimeToUnixMilliseconds(*lpFileTime);
    *lpLocalFileTime =
        platform::UnixMillisecondsToFileTime(ms + UtcOffsetAt(FloorDiv(ms, 1000)) * 1000LL);
    return TRUE;
}

extern "C" WINAPI_EXPORT BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime,
                                                             LPFILETIME lpFileTime)
{
    if (!lpLocalFileTime || !lpFileTime)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The split is used only to recover the wall-clock digits; LocalFieldsToUnixMs then reads them
    // in the local zone.
    SYSTEMTIME fields = UnixMsToFields(platform::FileTimeToUnixMilliseconds(*lpLocalFileTime));
    // The split already yields a proper month, day and time, so in effect this tests the year
    // against 1601 to 30827.
    if (!ValidSystemTime(fields))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpFileTime = platform::UnixMillisecondsToFileTime(LocalFieldsToUnixMs(fields));
    return TRUE;
}

extern "C" WINAPI_EXPORT LONG WINAPI CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    // Widening before the shift is necessary, since a DWORD cannot be shifted by 32. Both pointers
    // must be valid.
    uint64_t x = (static_cast<uint64_t>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    uint64_t y = (static_cast<uint64_t>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : (x > y ? 1 : 0);
}

extern "C" WINAPI_EXPORT ULONGLONG WINAPI GetTickCount64(void)
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.set ? c.tickAtSet + c.tickAdvance : RealTickMilliseconds();
}

extern "C" WINAPI_EXPORT DWORD WINAPI GetTickCount(void)
{
    // Keeps the low 32 bits, so the count wraps after about 49.7 days. Unsigned subtraction still
    // gives short spans: 0x10 - 0xFFFFFFF0 = 0x20, or 32 ms.
    return static_cast<DWORD>(GetTickCount64());
}

extern "C" WINAPI_EXPORT void WINAPI Sleep(DWORD dwMilliseconds)
{
    // Both calls lock the clock's mutex themselves, so Sleep must not hold it. With a set clock no
    // real time is spent: wall time and ticks jump by the requested amount.
    if (platform::test::ClockIsSet())
    {
        platform::test::AdvanceClock(dwMilliseconds);
        return;
    }
    // Zero only offers the processor to other threads.
    if (dwMilliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}
