// Module start and stop through a real load and unload of libquillaret.so in a fresh root,
// read back from the real log file, the event-log recorder and the desktop's journal.
#include "module/CQuillaretApp.h"

#include "platform/com/combase.h"
#include "platform/eventlog/eventlog.h"
#include "platform/user/Desktop.h"
#include "platform/win/PlatformSettings.h"
#include "platform/win/TestSupport.h"
#include "platform/win/clock.h"
#include "platform/win/fileapi.h"
#include "platform/win/libloader.h"
#include "platform/win/paths.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Each test prepares files and settings in a fresh root, loads the module, and compares what the
// load and the later unload left behind with expected text. The load itself reads the settings and
// writes the start lines, so every condition has to be in place before Load. Results come from two
// sides: the log file, event log, streams and journal, and the module's own objects fetched by
// symbol name while it is loaded. The clock is pinned in SetUp, which is why the dated file name
// and the time stamp can be plain constants.
const char* const kIni = "C:\\tovan\\components\\ZOQ\\Quillaret\\Quillaret.ini";
const char* const kDefaultFolder = "C:\\Program Files\\tovan\\components\\ZOQ\\Quillaret\\log";
const char* const kDailyName = "\\Quillaret_20120809.log";
// This prefix and kDailyName both follow from the time set in SetUp: 9 August 2012, 14:03:05 gives
// 20120809 in the file name and 2012/08/09_14:03:05 here. Change one and the other two must change
// with it. The spaces after "info" belong to the compared text.
const char* const kStamp = "2012/08/09_14:03:05 | CQuillaretCtrl | info    | ";

// The order is part of the contract, and tests address lines by position: the first two come
// before anything said about the settings or the log file, so extra lines are inserted at index 2,
// and the last one is swapped for the "Enabled" text when the trace is on. A new line at either
// end shifts those positions.
const std::vector<std::string> kStart = {
    "######################################################",
    "CQuillaretApp created.",
    "IsVista - in",
    "IsVista - OS: WINDOWS_7",
    "IsVista - out",
    "CQuillaretApp - Log Class Disabled.",
};

// Takes `a` by value, so a test extends its own copy and the shared kStart stays as it is.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ModuleStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before any load, because the start lines are stamped while the library is
        // being loaded.
        ASSERT_TRUE(platform::test::SetLocalTime(platform::test::LocalTime(2012, 8, 9, 14, 3, 5)));
        // The scripted desktop is shared by the whole process, so entries left by an earlier test
        // would spoil a check that counts them.
        platform::DefaultScriptedDesktop().ClearJournal();
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body early with the module still loaded. Without this
        // unload the next LoadLibraryA would only find the library already present, and its start
        // code would not run again.
        if (m_module != nullptr)
            Unload();
        platform::SetComInitializeFailure(S_OK);
        platform::DefaultScriptedDesktop().ClearJournal();
    }

    // Module start happens inside LoadLibraryA, so there is no later point at which settings could
    // still take effect. The fatal assertion returns only from this helper; the calling test goes
    // on with a null m_module.
    void Load()
    {
        m_module = LoadLibraryA(QUILLARET_MODULE_PATH);
        ASSERT_NE(m_module, nullptr);
    }
    void Unload()
    {
        ASSERT_TRUE(FreeLibrary(m_module));
        // Cleared before the check below, so that TearDown does not free the same handle a second
        // time.
        m_module = nullptr;
        // The module is really gone, so its unload ran.
        void* still = dlopen(QUILLARET_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "libquillaret.so stayed loaded";
        // A dlopen with RTLD_NOLOAD that finds the library also takes a reference of its own. It
        // has to be given back, or the library would stay loaded for the tests that follow.
        if (still != nullptr)
            dlclose(still);
    }
    // The symbol's address is the object itself, so one cast is enough. The reference is usable
    // only between Load and Unload, since the object lives inside the library.
    CQuillaretApp& App()
    {
        return *reinterpret_cast<CQuillaretApp*>(GetProcAddress(m_module, "theApp"));
    }
    // Here the symbol is a pointer variable, so its address is a Log** and is read once to get the
    // logger. The result is null when the start stopped before a logger was made, as in the COM
    // failure test.
    Log* Logger() { return *reinterpret_cast<Log**>(GetProcAddress(m_module, "g_pLog")); }

    static std::string Host(const std::string& windowsPath) { return platform::MapPath(windowsPath); }
    static void MakeFolders(const std::string& windowsPath)
    {
        fs::create_directories(Host(windowsPath));
    }
    static void WriteFile(const std::string& windowsPath, const std::string& bytes)
    {
        // Makes missing parent folders first, so a test can write kIni without preparing its
        // folder.
        fs::create_directories(fs::path(Host(windowsPath)).parent_path());
        std::ofstream(Host(windowsPath), std::ios::binary) << bytes;
    }
    static void WriteIni(const std::string& logPath, const std::string& trace)
    {
        WriteFile(kIni, "[LOG]\r\nLogPath=" + logPath + "\r\nTRACE=" + trace + "\r\n");
    }
    static std::string ReadFile(const std::string& windowsPath)
    {
        std::ifstream in(Host(windowsPath), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The messages of the log file, each line checked for its CR LF and time stamp.
    static std::vector<std::string> LogMessages(const std::string& logFile)
    {
        // A missing file reads as empty text and gives an empty list, so comparing with a
        // non-empty list also proves that the file exists.
        std::string text = ReadFile(logFile);
        std::vector<std::string> messages;
        size_t pos = 0;
        while (pos < text.size())
        {
            size_t end = text.find("\r\n", pos);
            EXPECT_NE(end, std::string::npos) << "line without CR LF";
            // The rest of the text has no line end to advance past, so the loop has to stop here
            // once the failure is recorded.
            if (end == std::string::npos)
                break;
            std::string line = text.substr(pos, end - pos);
            EXPECT_EQ(line.find('\n'), std::string::npos);
            EXPECT_EQ(line.rfind(kStamp, 0), 0u) << line;
            // The start is capped at the line's length because substr throws when it begins beyond
            // the end. A damaged line of 3 characters gives an empty message and a recorded
            // failure instead of an exception.
            messages.push_back(line.substr(std::min(line.size(), std::string(kStamp).size())));
            pos = end + 2;
        }
        return messages;
    }
    static bool IsFolder(const std::string& windowsPath)
    {
        return fs::is_directory(Host(windowsPath));
    }
    static FILETIME Ago(int64_t seconds)
    {
        // A negative argument gives a time in the future: -86400 is one day ahead.
        return platform::UnixMillisecondsToFileTime(platform::NowMilliseconds() - seconds * 1000);
    }
    static void SetLastWrite(const std::string& windowsPath, const FILETIME& time)
    {
        HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << windowsPath;
        ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
        CloseHandle(file);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the module is unloaded
    // while its root still exists.
    platform::ScopedTestRoot root;
    HMODULE m_module = nullptr;
};
} // namespace

TEST_F(ModuleStartTest, NoSettingsFileUsesTheDefaultsAndStillWritesTheStartLines)
{
    // Only the parent of the log folder is made. The log lines read below prove that the module
    // adds the last level, "log", itself.
    MakeFolders("C:\\Program Files\\tovan\\components\\ZOQ\\Quillaret");
    Load();
    // Despite its name, m_szLogFolder holds the full path of the daily log file, folder and file
    // name together.
    EXPECT_STREQ(App().m_szLogFolder, (std::string(kDefaultFolder) + kDailyName).c_str());
    EXPECT_EQ(App().m_strIniPath, kIni);
    EXPECT_FALSE(App().m_bTrace);
    EXPECT_EQ(App().m_hInstance, m_module);
    EXPECT_STREQ(App().m_pszAppName, "quillaret");
    EXPECT_EQ(Logger()->Enabled(), 0);
    EXPECT_EQ(LogMessages(std::string(kDefaultFolder) + kDailyName), kStart);
    Unload();
    EXPECT_EQ(LogMessages(std::string(kDefaultFolder) + kDailyName),
              Concat(kStart, {"ExitInstance"}));
}

TEST_F(ModuleStartTest, EveryLineGoesToTheEventLogAsAnErrorEvent)
{
    // No folder is prepared, so the log file cannot be opened and the event log is the place where
    // the lines can still be read.
    Load();
    Unload();
    auto& recorder = platform::EventLogRecorder::Instance();
    std::vector<platform::EventLogEntry> entries = recorder.Entries();
    // front() and back() need a non-empty list, so this check has to be a fatal one. The register
    // and deregister entries then enclose all the reports.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries.front().kind, platform::EventLogEntry::Kind::Register);
    EXPECT_EQ(entries.front().source, "CQuillaretCtrl");
    EXPECT_EQ(entries.back().kind, platform::EventLogEntry::Kind::Deregister);
    std::vector<std::string> messages;
    for (const platform::EventLogEntry& report : recorder.Reports())
    {
        EXPECT_EQ(report.type, EVENTLOG_ERROR_TYPE);
        EXPECT_EQ(report.category, 1500);
        EXPECT_EQ(report.eventId, 0u);
        ASSERT_EQ(report.strings.size(), 1u);
        EXPECT_EQ(report.strings[0].rfind(kStamp, 0), 0u);
        messages.push_back(report.strings[0].substr(std::string(kStamp).size()));
    }
    // Without the default folder's parent there is no log file, which the event log is told,
    // but nothing else is missing.
    std::vector<std::string> expected = Concat(kStart, {"ExitInstance"});
    // The note about the log file follows the banner and the "created" line, hence index 2. With
    // six start lines, the note and "ExitInstance", eight reports are expected.
    expected.insert(expected.begin() + 2,
                    std::string("CQuillaretApp - The log file could not be opened, nothing is "
                                "written to it: ") +
                        kDefaultFolder + kDailyName + " (The system cannot find the path specified.)");
    EXPECT_EQ(messages, expected);
    EXPECT_FALSE(fs::exists(Host(kDefaultFolder)));
}

TEST_F(ModuleStartTest, StartLinesAlsoGoToStandardOutput)
{
    testing::internal::CaptureStdout();
    Load();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string(kStamp) + "CQuillaretApp created.\n"), std::string::npos)
        << out;
}

TEST_F(ModuleStartTest, OnlyExactlyOnSwitchesTheTraceOn)
{
    // The values next to "ON" rule out looser comparisons: "on" one that ignores case, "1" a
    // numeric reading and "ONLY" a prefix match.
    struct Case
    {
        const char* value;
        bool on;
    } cases[] = {{"ON", true}, {"on", false}, {"1", false}, {"ONLY", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Runs on the same day append to one file, so the folder is emptied to leave just this
        // case's lines in it.
        fs::remove_all(Host("C:\\logs"));
        MakeFolders("C:\\logs");
        WriteIni("C:\\logs", c.value);
        Load();
        EXPECT_EQ(App().m_bTrace, c.on ? TRUE : FALSE);
        EXPECT_EQ(Logger()->Enabled(), c.on ? 1 : 0);
        // With the trace off this line is dropped while the start and exit lines are still
        // written, so the switch governs later Write calls and not the module's own start and stop
        // messages.
        Logger()->Write(200, "probe");
        Unload();
        std::vector<std::string> expected = kStart;
        expected.back() = c.on ? "CQuillaretApp - Log Class Enabled."
                               : "CQuillaretApp - Log Class Disabled.";
        if (c.on)
            expected.push_back("probe");
        expected.push_back("ExitInstance");
        EXPECT_EQ(LogMessages(std::string("C:\\logs") + kDailyName), expected);
    }
}

TEST_F(ModuleStartTest, StaleFilesAreDeletedBeforeTheLogOpens)
{
    MakeFolders("C:\\logs\\sub");
    WriteIni("C:\\logs", "OFF");
    // Age decides, not the name: "anything" goes at 30 days. Four full days, 345,600 seconds, is
    // already stale, while 3 days and 23 hours, 342,000 seconds, is not. A time in the future
    // counts as fresh, and files in sub-folders are not visited.
    struct Case
    {
        const char* name;
        int64_t ageSeconds;
        bool kept;
    } cases[] = {
        {"C:\\logs\\Quillaret_20120805.log", 4 * 86400, false},
        {"C:\\logs\\anything", 30 * 86400, false},
        {"C:\\logs\\Quillaret_20120806.log", 3 * 86400 + 23 * 3600, true},
        {"C:\\logs\\future.log", -86400, true},
        {"C:\\logs\\sub\\old.log", 30 * 86400, true},
    };
    for (const Case& c : cases)
    {
        WriteFile(c.name, "x");
        // Set after the content is written, because writing renews the last-write time.
        SetLastWrite(c.name, Ago(c.ageSeconds));
    }
    // An old folder is not a stale file either.
    struct timespec times[2] = {platform::FileTimeToTimespec(Ago(30 * 86400)),
                                platform::FileTimeToTimespec(Ago(30 * 86400))};
    // Done after the loop, since creating old.log inside the folder renewed the folder's own time.
    ASSERT_EQ(utimensat(AT_FDCWD, Host("C:\\logs\\sub").c_str(), times, 0), 0);
    Load();
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(Host(c.name)), c.kept) << c.name;
    EXPECT_TRUE(IsFolder("C:\\logs\\sub"));
    EXPECT_EQ(LogMessages(std::string("C:\\logs") + kDailyName), kStart);
}

TEST_F(ModuleStartTest, WorkingFolderFollowsTheVersion)
{
    std::string profile = "C:\\users\\" + platform::UserName();
    // In these cases the minor number picks the folder: 6.0 and 10.0 share the one in the profile,
    // 6.1 and 6.2 the fixed one. 10.0 and 6.2 have no version line, yet "in" and "out" still frame
    // the gap.
    struct Case
    {
        DWORD major;
        DWORD minor;
        std::string folder;
        const char* versionLine; // null: none
    } cases[] = {
        {6, 1, "c:\\Temp\\Quillaret", "IsVista - OS: WINDOWS_7"},
        {6, 0, profile + "\\AppData\\Local\\Temp\\Quillaret", "IsVista - OS: VISTA"},
        {10, 0, profile + "\\AppData\\Local\\Temp\\Quillaret", nullptr},
        {6, 2, "c:\\Temp\\Quillaret", nullptr},
    };
    MakeFolders("C:\\logs");
    WriteIni("C:\\logs", "OFF");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        // Both possible working folders are removed, so the IsFolder check below shows that this
        // very load created the right one.
        fs::remove_all(Host("C:\\Temp"));
        fs::remove_all(Host(profile + "\\AppData"));
        fs::remove(Host(std::string("C:\\logs") + kDailyName));
        platform::test::SetVersion(c.major, c.minor);
        Load();
        EXPECT_EQ(App().m_strTempFolder, c.folder.c_str());
        EXPECT_TRUE(IsFolder(c.folder));
        EXPECT_EQ(App().m_osvi.dwMajorVersion, c.major);
        EXPECT_EQ(App().m_osvi.dwMinorVersion, c.minor);
        std::vector<std::string> expected = {kStart[0], kStart[1], "IsVista - in"};
        if (c.versionLine)
            expected.push_back(c.versionLine);
        expected.push_back("IsVista - out");
        expected.push_back(kStart.back());
        // Read before Unload, so "ExitInstance" is not yet in the file.
        EXPECT_EQ(LogMessages(std::string("C:\\logs") + kDailyName), expected);
        Unload();
    }
}

TEST_F(ModuleStartTest, FailedVersionQueryTakesTheFixedWorkingFolder)
{
    MakeFolders("C:\\logs");
    WriteIni("C:\\logs", "OFF");
    platform::test::FailVersionQuery(156);
    platform::test::FailVersionQuery(148);
    Load();
    EXPECT_EQ(App().m_strTempFolder, "c:\\Temp\\Quillaret");
    EXPECT_TRUE(IsFolder("c:\\Temp\\Quillaret"));
    // The failed query replaces both the version line and "IsVista - out" with a single message,
    // and the start still goes on to its last line.
    EXPECT_EQ(LogMessages(std::string("C:\\logs") + kDailyName),
              (std::vector<std::string>{kStart[0], kStart[1], "IsVista - in",
                                        "IsVista - Unknown windows version", kStart.back()}));
}

TEST_F(ModuleStartTest, TwoLoadsOnOneDayShareTheLogFile)
{
    MakeFolders("C:\\logs");
    WriteIni("C:\\logs", "OFF");
    Load();
    Unload();
    platform::test::AdvanceClock(0);
    Load();
    Unload();
    std::vector<std::string> run = Concat(kStart, {"ExitInstance"});
    // The second load appends and does not truncate: 7 lines from each run, 14 in all.
    EXPECT_EQ(LogMessages(std::string("C:\\logs") + kDailyName), Concat(run, run));
}

TEST_F(ModuleStartTest, ComFailureShowsTheMessageAndStartsNothing)
{
    // The log folder exists here, so the missing log file checked at the end comes from the
    // stopped start and not from a path that could not be opened.
    MakeFolders(kDefaultFolder);
    platform::SetComInitializeFailure(E_OUTOFMEMORY);
    Load();
    const auto& journal = platform::DefaultScriptedDesktop().Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].kind, "MessageBox");
    EXPECT_EQ(journal[0].text, "Could not initialize COM services");
    EXPECT_EQ(journal[0].caption, "Quillaret");
    EXPECT_EQ(journal[0].type, 48u);
    EXPECT_EQ(journal[0].owner, nullptr);
    // The library itself loads even though its start gave up, and the Unload below has to work
    // without a logger.
    EXPECT_EQ(Logger(), nullptr);
    Unload();
    EXPECT_FALSE(fs::exists(Host(std::string(kDefaultFolder) + kDailyName)));
    EXPECT_TRUE(platform::EventLogRecorder::Instance().Entries().empty());
}

TEST_F(ModuleStartTest, OddSettingsFilesStillStartTheModule)
{
    const std::string longPath = "C:\\" + std::string(300, 'L');
    // A missing LogPath falls back to the default silently, while an empty or overlong one adds a
    // line. The first case surrounds valid settings with junk and spaces that must not hide them;
    // the Korean one pairs a path of double-byte characters with a TRACE value of 5000 letters,
    // which is simply not "ON".
    struct Case
    {
        const char* what;
        std::string ini;
        std::string logFolder;
        std::vector<std::string> extra; // lines after "CQuillaretApp created."
        bool trace;
    } cases[] = {
        {"byte-order mark and junk lines",
         "\xEF\xBB\xBF[LOG]\r\njunk without equals\r\n;comment\r\n=novalue\r\n[[x\r\n"
         "LogPath = C:\\logs \r\nTRACE=ON\r\n\x01\x02\xFF\r\n",
         "C:\\logs", {}, true},
        {"a LogPath too long for the file name", "[LOG]\nLogPath=" + longPath + "\nTRACE=OFF\n",
         kDefaultFolder, {"CQuillaretApp - LogPath is too long, the default log folder is used."},
         false},
        {"an empty LogPath", "[LOG]\nLogPath=\n", kDefaultFolder,
         {"CQuillaretApp - LogPath is empty, the default log folder is used."}, false},
        {"a Korean folder name", "[LOG]\r\nLogPath=C:\\\xB7\xCE\xB1\xD7\r\nTRACE=" +
                                     std::string(5000, 'O') + "\r\n",
         "C:\\\xB7\xCE\xB1\xD7", {}, false},
        {"no LOG section", "[OTHER]\r\nLogPath=C:\\logs\r\n", kDefaultFolder, {}, false},
    };
    MakeFolders("C:\\logs");
    MakeFolders("C:\\Program Files\\tovan\\components\\ZOQ\\Quillaret");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(Host("C:\\logs"));
        // Removes only the last folder level, which the module creates again when the case falls
        // back to the default.
        fs::remove_all(Host(kDefaultFolder));
        MakeFolders("C:\\logs");
        WriteFile(kIni, c.ini);
        Load();
        std::string logFile = c.logFolder + kDailyName;
        EXPECT_STREQ(App().m_szLogFolder, logFile.c_str());
        EXPECT_EQ(App().m_bTrace, c.trace ? TRUE : FALSE);
        Unload();
        std::vector<std::string> expected = {kStart[0], kStart[1]};
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        // Copies just the three IsVista lines. The notes on LogPath come before them, and the
        // trace line is added separately because it depends on the case.
        expected.insert(expected.end(), kStart.begin() + 2, kStart.end() - 1);
        expected.push_back(c.trace ? "CQuillaretApp - Log Class Enabled."
                                   : "CQuillaretApp - Log Class Disabled.");
        expected.push_back("ExitInstance");
        EXPECT_EQ(LogMessages(logFile), expected);
    }
}

TEST_F(ModuleStartTest, AnUnusableLogFileIsToldOnStandardErrorAndInTheEventLog)
{
    const std::string note =
        "CQuillaretApp - The log file could not be opened, nothing is written to it: ";
    struct Case
    {
        const char* what;
        std::string logFolder;
        std::string reason;
        bool needsModes; // only where file modes bind the tests' user (not root)
    } cases[] = {
        {"a file where the log folder is expected", "C:\\logs\\file",
         "The system cannot find the path specified.", false},
        {"a folder where the log file is expected", "C:\\logs\\daily",
         "Access is denied.", false},
        {"a read-only log folder", "C:\\logs\\readonly", "Access is denied.", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(Host("C:\\logs"));
        MakeFolders("C:\\logs");
        WriteFile("C:\\logs\\file", "not a folder\r\n");
        MakeFolders(std::string("C:\\logs\\daily") + kDailyName);
        MakeFolders("C:\\logs\\readonly");
        chmod(Host("C:\\logs\\readonly").c_str(), 0555);
        // Root may write whatever the mode says, which would let the log open. The case is skipped
        // when the folder is still writable after the chmod.
        if (c.needsModes && access(Host("C:\\logs\\readonly").c_str(), W_OK) == 0)
            continue;
        WriteIni(c.logFolder, "ON");
        // The whole list of reports is compared below, so those of the previous case have to go
        // first.
        platform::EventLogRecorder::Instance().Clear();

        testing::internal::CaptureStderr();
        Load();
        std::string err = testing::internal::GetCapturedStderr();
        const std::string text = note + c.logFolder + kDailyName + " (" + c.reason + ")";
        // An exact match: the one note and nothing else reaches standard error, although the start
        // lines are reported to the event log as well.
        EXPECT_EQ(err, kStamp + text + "\n");

        std::vector<std::string> messages;
        for (const platform::EventLogEntry& report : platform::EventLogRecorder::Instance().Reports())
            messages.push_back(report.strings.at(0).substr(std::string(kStamp).size()));
        std::vector<std::string> expected = kStart;
        expected.back() = "CQuillaretApp - Log Class Enabled.";
        expected.insert(expected.begin() + 2, text);
        EXPECT_EQ(messages, expected);
        Unload();
        // Gives the folder its write permission back before its tree is removed.
        chmod(Host("C:\\logs\\readonly").c_str(), 0755);
        // The obstacles must be just as they were: the file with its content, the folders without
        // a new entry.
        EXPECT_EQ(ReadFile("C:\\logs\\file"), "not a folder\r\n");
        EXPECT_TRUE(fs::is_empty(Host(std::string("C:\\logs\\daily") + kDailyName)));
        EXPECT_TRUE(fs::is_empty(Host("C:\\logs\\readonly")));
    }
}

TEST_F(ModuleStartTest, AUsableLogFileIsNotToldOfOnStandardError)
{
    MakeFolders("C:\\logs");
    WriteIni("C:\\logs", "ON");
    testing::internal::CaptureStderr();
    Load();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(LogMessages(std::string("C:\\logs") + kDailyName).size(), kStart.size());
}

TEST_F(ModuleStartTest, UnwritableTargetsAreIgnored)
{
    // A log folder whose parent is missing, then a read-only log file and an unreadable INI.
    WriteIni("C:\\no\\such\\folder", "ON");
    Load();
    // The module adds one folder level at most, so a path with several missing levels is left
    // uncreated.
    EXPECT_FALSE(fs::exists(Host("C:\\no")));
    Unload();

    MakeFolders("C:\\logs");
    WriteIni("C:\\logs", "OFF");
    std::string logFile = std::string("C:\\logs") + kDailyName;
    WriteFile(logFile, "kept\r\n");
    chmod(Host(logFile).c_str(), 0444);
    chmod(Host(kIni).c_str(), 0);
    // Asked after the chmod: a user not bound by file modes, such as root, can still write, and
    // the checks that depend on the modes are then left out.
    bool modesApply = access(Host(logFile).c_str(), W_OK) != 0;
    Load();
    // An unreadable INI reads as defaults.
    if (modesApply)
    {
        EXPECT_STREQ(App().m_szLogFolder, (std::string(kDefaultFolder) + kDailyName).c_str());
    }
    Unload();
    EXPECT_EQ(ReadFile(logFile), "kept\r\n");
    chmod(Host(logFile).c_str(), 0644);
    chmod(Host(kIni).c_str(), 0644);
    if (modesApply)
    {
        // With the INI readable again, the read-only file is the target and stays as it was.
        chmod(Host(logFile).c_str(), 0444);
        Load();
        // The configured path is still the one recorded, even though the file behind it cannot be
        // opened for writing.
        EXPECT_STREQ(App().m_szLogFolder, logFile.c_str());
        Unload();
        EXPECT_EQ(ReadFile(logFile), "kept\r\n");
        chmod(Host(logFile).c_str(), 0644);
    }
}
