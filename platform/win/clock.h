// The one clock of the platform: system and local time, file-time conversions, tick counts and
// Sleep. Tests can set it and advance it; while set it stands still except when advanced.
#pragma once

#include "platform/win/wintypes.h"

#include <cstdint>
#include <ctime>

extern "C"
{
    void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);
    void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);
    void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
    BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
    BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
    BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
    BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);
    LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2);
    DWORD WINAPI GetTickCount(void);
    ULONGLONG WINAPI GetTickCount64(void);
    void WINAPI Sleep(DWORD dwMilliseconds);
}

namespace platform
{
// Now, as seconds since 1970 (UTC) and as milliseconds since 1970.
WINAPI_EXPORT std::time_t Now();
WINAPI_EXPORT int64_t NowMilliseconds();

// Conversions between Unix milliseconds and FILETIME (100 ns units since 1601, UTC).
WINAPI_EXPORT FILETIME UnixMillisecondsToFileTime(int64_t unixMs);
WINAPI_EXPORT int64_t FileTimeToUnixMilliseconds(const FILETIME& fileTime);
// Unix seconds plus nanoseconds (a struct timespec) to FILETIME and back.
FILETIME TimespecToFileTime(const struct timespec& ts);
WINAPI_EXPORT struct timespec FileTimeToTimespec(const FILETIME& fileTime);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

namespace test
{
// Sets the clock to a local time (interpreted in the process's TZ). Returns false for an
// invalid SYSTEMTIME.
WINAPI_EXPORT bool SetLocalTime(const SYSTEMTIME& localTime);
// A local time by its parts, as SetLocalTime takes it.
inline SYSTEMTIME LocalTime(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int millisecond = 0)
{
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    t.wSecond = static_cast<WORD>(second);
    t.wMilliseconds = static_cast<WORD>(millisecond);
    return t;
}
// Sets the clock to an instant given in Unix milliseconds (UTC).
WINAPI_EXPORT void SetClock(int64_t unixMs);
// Moves the set clock forward (or back, for a negative amount); sets it at "now" first if it
// was not set.
WINAPI_EXPORT void AdvanceClock(int64_t milliseconds);
// Back to the real clock.
WINAPI_EXPORT void ResetClock();
WINAPI_EXPORT bool ClockIsSet();
} // namespace test
} // namespace platform
