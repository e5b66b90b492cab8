// The module's settings and folder decisions, fed with their inputs directly.
#include "module/ModuleFolders.h"
#include "module/ModuleSettings.h"

#include "platform/win/PlatformSettings.h"

#include <gtest/gtest.h>

using namespace module;

namespace
{
// These table-driven tests check decisions that take their inputs as arguments: the trace switch,
// log folder and daily file name, which files are stale, which working folder to use and how a
// Windows version is classified. No file, clock or registry has to be prepared. Times are built by
// splitting a signed tick count into the two 32-bit halves of a FILETIME, so ages can be written
// as plain arithmetic around one fixed moment. Many rows sit on either side of a limit, and a
// failing row prints its input.
FILETIME Ticks(int64_t ticks)
{
    FILETIME t;
    t.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
    t.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
    return t;
}
// FILETIME counts units of 100 nanoseconds, so one second is ten million ticks.
constexpr int64_t kSecond = 10000000;
constexpr int64_t kHour = 3600 * kSecond;
constexpr int64_t kDay = 24 * kHour;
// 2012-08-09 as a FILETIME, roughly; only differences matter.
constexpr int64_t kNow = 129889000000000000LL;
} // namespace

TEST(ModuleSettings, TraceIsOnOnlyForExactlyOn)
{
    // The match is case-sensitive and covers the whole value: a prefix test would accept "ONLY",
    // and trimming would accept "ON ".
    struct Case
    {
        const char* value;
        bool on;
    } cases[] = {
        {"ON", true}, {"on", false}, {"On", false}, {"1", false},
        {"ONLY", false}, {"OFF", false}, {"", false}, {"ON ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceSwitchOn(c.value), c.on) << c.value;
}

TEST(ModuleSettings, LogFolderAndTraceFromWhatWasRead)
{
    // The name adds 23 characters to the folder: a backslash and the 22 of
    // "Quillaret_20120809.log". So 236 + 23 = 259 leaves room for the terminator in 260 bytes,
    // while 237 is one too many.
    std::string fits(236, 'f');
    std::string tooLong(237, 'f');
    struct Case
    {
        // The first flag tells whether a settings file was found. When it is false, the path and
        // the "ON" beside it are both ignored.
        SettingsRead read;
        std::string folder;
        bool trace;
        LogFolderSource source;
    } cases[] = {
        {{false, "C:\\ignored", "ON"}, kDefaultLogFolder, false, LogFolderSource::NoSettingsFile},
        {{true, kDefaultLogFolder, "OFF"}, kDefaultLogFolder, false, LogFolderSource::Settings},
        {{true, "D:\\logs", "ON"}, "D:\\logs", true, LogFolderSource::Settings},
        {{true, "D:\\logs", "ONLY"}, "D:\\logs", false, LogFolderSource::Settings},
        {{true, "", "ON"}, kDefaultLogFolder, true, LogFolderSource::EmptyLogPath},
        {{true, fits, "OFF"}, fits, false, LogFolderSource::Settings},
        {{true, tooLong, "ON"}, kDefaultLogFolder, true, LogFolderSource::LogPathTooLong},
    };
    for (const Case& c : cases)
    {
        // Folder and trace are decided separately, so a rejected path still leaves trace on. In
        // the SYSTEMTIME used below, the third value is the day of the week, so 2012, 8, 4, 9
        // means 9 August.
        LogSettings s = DecideLogSettings(c.read);
        EXPECT_EQ(s.logFolder, c.folder) << c.read.logPath;
        EXPECT_EQ(s.trace, c.trace) << c.read.logPath;
        EXPECT_EQ(s.source, c.source) << c.read.logPath;
        // Whatever was read, the log-file path fits the 260-byte buffer.
        EXPECT_LE(LogFilePath(s.logFolder, SYSTEMTIME{2012, 8, 4, 9, 0, 0, 0, 0}).size(), 259u);
    }
    // A null note means there is nothing to report; of the fallbacks, only a rejected LogPath has
    // a text, not an absent settings file.
    EXPECT_EQ(LogFolderNote(LogFolderSource::Settings), nullptr);
    EXPECT_EQ(LogFolderNote(LogFolderSource::NoSettingsFile), nullptr);
    EXPECT_STREQ(LogFolderNote(LogFolderSource::LogPathTooLong),
                 "CQuillaretApp - LogPath is too long, the default log folder is used.");
    EXPECT_STREQ(LogFolderNote(LogFolderSource::EmptyLogPath),
                 "CQuillaretApp - LogPath is empty, the default log folder is used.");
}

TEST(ModuleSettings, DailyLogFileName)
{
    SYSTEMTIME day{};
    day.wYear = 2012;
    day.wMonth = 8;
    day.wDay = 9;
    EXPECT_EQ(LogFilePath("C:\\log", day), "C:\\log\\Quillaret_20120809.log");
    day.wYear = 2013;
    day.wMonth = 12;
    day.wDay = 31;
    EXPECT_EQ(LogFilePath("x", day), "x\\Quillaret_20131231.log");
    // With an empty folder the result is just the part appended to any folder, which ties
    // kDailyNameLength to the real format.
    EXPECT_EQ(LogFilePath("", day).size(), kDailyNameLength);
}

TEST(ModuleFolders, FilesFourDaysOldAreStale)
{
    struct Case
    {
        // Age is now minus the file's time, in ticks; negative values are files from the future.
        // The limit is four whole days, 345600 seconds, and reaching it exactly is already stale.
        int64_t age;
        bool stale;
    } cases[] = {
        {3 * kDay + 23 * kHour, false},
        {4 * kDay - kSecond, false},
        {4 * kDay - kSecond / 2, false}, // 345599.5 s: still 3 whole days
        {4 * kDay, true},
        {400 * kDay, true},
        {0, false},
        {-kDay, false},       // a time in the future
        {-400 * kDay, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsStale(Ticks(kNow), Ticks(kNow - c.age)), c.stale) << c.age / kSecond;
}

TEST(ModuleFolders, OnlyFilesOfTheListingAreDeleted)
{
    // The three folder entries are ten days old and would qualify by age, so only their folder
    // flag keeps them out. Of the files, 4 and 5 days are stale; 3 days 23 hours and the future
    // one are not. The result keeps the listing's order.
    std::vector<FolderEntry> listing = {
        {".", true, Ticks(kNow - 10 * kDay)},
        {"..", true, Ticks(kNow - 10 * kDay)},
        {"old.log", false, Ticks(kNow - 4 * kDay)},
        {"recent.log", false, Ticks(kNow - 3 * kDay - 23 * kHour)},
        {"sub", true, Ticks(kNow - 10 * kDay)},
        {"future.log", false, Ticks(kNow + kDay)},
        {"no extension", false, Ticks(kNow - 5 * kDay)},
    };
    EXPECT_EQ(StaleFiles(listing, Ticks(kNow)),
              (std::vector<std::string>{"old.log", "no extension"}));
    EXPECT_TRUE(StaleFiles({}, Ticks(kNow)).empty());
}

TEST(ModuleFolders, WorkingFolderByVersionAndProfile)
{
    // The strings are compared exactly, so the differing case of the drive letters is part of the
    // expectation.
    const std::vector<std::string> tempBranch = {"C:\\Temp", "c:\\Temp\\Quillaret"};
    struct Case
    {
        bool vista;
        std::optional<std::string> profile;
        std::string folder;
        // Folders to create, parents before children, since each one needs the one before it. The
        // profile folder itself is not in the list.
        std::vector<std::string> create;
    } cases[] = {
        {false, std::nullopt, "c:\\Temp\\Quillaret", tempBranch},
        {true,
         "C:\\users\\kim",
         "C:\\users\\kim\\AppData\\Local\\Temp\\Quillaret",
         {"C:\\users\\kim\\AppData", "C:\\users\\kim\\AppData\\Local",
          "C:\\users\\kim\\AppData\\Local\\Temp", "C:\\users\\kim\\AppData\\Local\\Temp\\Quillaret"}},
        // A profile that did not expand would name a folder relative to the current one, or
        // the root: the fixed folder is used instead.
        {true, std::nullopt, "c:\\Temp\\Quillaret", tempBranch},
        {true, "", "c:\\Temp\\Quillaret", tempBranch},
        {true, "%userprofile%", "c:\\Temp\\Quillaret", tempBranch},
    };
    for (const Case& c : cases)
    {
        WorkingFolder w = ChooseWorkingFolder(c.vista, c.profile);
        EXPECT_EQ(w.folder, c.folder) << c.profile.value_or("(none)");
        EXPECT_EQ(w.create, c.create) << c.profile.value_or("(none)");
    }
}

TEST(ModuleFolders, VersionLinesAndTheVistaTest)
{
    struct Case
    {
        DWORD platformId;
        DWORD major;
        DWORD minor;
        // Null means that no line is expected for this version.
        const char* line;
        // Judged from major and minor alone, so the row with VER_PLATFORM_WIN32_WINDOWS and 6.0
        // gives true although it has no line.
        bool vista;
    } cases[] = {
        {VER_PLATFORM_WIN32_NT, 6, 1, "IsVista - OS: WINDOWS_7", false},
        {VER_PLATFORM_WIN32_NT, 6, 0, "IsVista - OS: VISTA", true},
        {VER_PLATFORM_WIN32_NT, 5, 2, "IsVista - OS: WINDOWS SERVER 2003", false},
        {VER_PLATFORM_WIN32_NT, 5, 1, "IsVista - OS: WINDOWS XP", false},
        {VER_PLATFORM_WIN32_NT, 5, 0, "IsVista - OS: WINDOWS 2000", false},
        {VER_PLATFORM_WIN32_NT, 4, 0, "IsVista - OS: WINDOWS NT4", false},
        {VER_PLATFORM_WIN32_NT, 3, 51, "IsVista - OS: WINDOWS NT4", false},
        {VER_PLATFORM_WIN32_NT, 6, 2, nullptr, false},
        {VER_PLATFORM_WIN32_NT, 6, 3, nullptr, false},
        {VER_PLATFORM_WIN32_NT, 10, 0, nullptr, true},
        {VER_PLATFORM_WIN32_NT, 5, 3, nullptr, false},
        {VER_PLATFORM_WIN32_WINDOWS, 6, 0, nullptr, true},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, nullptr, false},
    };
    for (const Case& c : cases)
    {
        const char* line = VersionLine(c.platformId, c.major, c.minor);
        // The null case needs a pointer comparison; the other needs EXPECT_STREQ, because
        // EXPECT_EQ on two char pointers would compare addresses instead of text.
        if (c.line == nullptr)
            EXPECT_EQ(line, nullptr) << c.major << "." << c.minor;
        else
            EXPECT_STREQ(line, c.line) << c.major << "." << c.minor;
        EXPECT_EQ(IsVistaVersion(c.major, c.minor), c.vista) << c.major << "." << c.minor;
    }
}
