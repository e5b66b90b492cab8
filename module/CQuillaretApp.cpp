// The module object: start and stop of the control module, wired to the platform calls.
#include "module/CQuillaretApp.h"

#include "module/ModuleFolders.h"
#include "module/ModuleSettings.h"
#include "module/QuillaretResources.h"
#include "platform/mfc/AfxOle.h"
#include "platform/user/MessageBox.h"
#include "platform/win/clock.h"
#include "platform/win/fileapi.h"
#include "platform/win/libloader.h"
#include "platform/win/message.h"
#include "platform/win/processenv.h"
#include "platform/win/profile.h"

#include <cstdio>
#include <cstring>

// Starts and stops the control module: it brings up COM, reads the settings, clears old logs,
// builds the logger and picks the working folder. These four globals are filled by InitInstance
// and emptied by ExitInstance, and the logger refers to the three appenders without owning them.
// Constructing the module entry object at the end of the unit triggers the start, and destroying
// it triggers the stop.
Log* g_pLog = nullptr;
ConsoleLogAppender* g_pConsoleAppender = nullptr;
FileLogAppender* g_pFileAppender = nullptr;
EventLogAppender* g_pEventLogAppender = nullptr;

namespace
{
const char* const kLogName = "CQuillaretCtrl";
const char* const kPattern = "%d_%t | %s | %e | %m";
const int kThreshold = 100;

// Does nothing without a logger, so callers need no check of their own.
void LogInfo(const char* text)
{
    if (g_pLog != nullptr)
        g_pLog->Write(LogLevel::Info, text);
}

// bufferSize counts the terminating null and must be at least 1. The call returns the length
// without that null, so the text is cut to n characters; a size of 8 holds at most 7.
std::string ReadIniString(const char* key, const char* defaultValue, DWORD bufferSize)
{
    std::string buffer(bufferSize, '\0');
    DWORD n = GetPrivateProfileStringA(module::kIniSection, key, defaultValue, buffer.data(),
                                       bufferSize, module::kIniPath);
    buffer.resize(n < bufferSize ? n : bufferSize - 1);
    return buffer;
}

bool FileExists(const char* path)
{
    // A path that cannot be queried and a path that names a folder both count as no file.
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The system's English text for a Win32 error, without its line end; "error N" when it has none.
std::string ErrorText(DWORD error)
{
    char text[256] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text,
                             sizeof text, nullptr);
    std::string result(text, n < sizeof text ? n : 0);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r'))
        result.pop_back();
    return result.empty() ? "error " + std::to_string(error) : result;
}

// The file appender drops every line of a log file it could not open; this one line says so on
// standard error and in the event log, laid out as the other lines of the log.
void ReportUnusableLogFile(const char* path, DWORD error)
{
    std::string text = std::string("CQuillaretApp - The log file could not be opened, nothing is "
                                   "written to it: ") +
                       path + " (" + ErrorText(error) + ")";
    std::string line;
    g_pEventLogAppender->FormatLine(LogLevel::Info, text, line);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    g_pEventLogAppender->Append(LogLevel::Info, text);
}

std::optional<std::string> ExpandUserProfile()
{
    char expanded[MAX_PATH] = "";
    DWORD n = ExpandEnvironmentStringsA("%userprofile%", expanded, sizeof expanded);
    // The returned size includes the terminating null, so a value above the buffer size means the
    // text did not fit. An undefined variable is no failure here: the text keeps its percent
    // signs, and ChooseWorkingFolder rejects it.
    if (n == 0 || n > sizeof expanded)
        return std::nullopt;
    return std::string(expanded);
}
} // namespace

CQuillaretApp::CQuillaretApp() : m_szLogFolder{}, m_osvi{}, m_bTrace(FALSE) {}

BOOL CQuillaretApp::InitInstance()
{
    if (!AfxOleInit())
    {
        MessageBoxA(nullptr, "Could not initialize COM services", "Quillaret",
                    MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    AfxEnableControlContainer();
    BOOL result = COleControlModule::InitInstance();

    m_szLogFolder[0] = '\0';
    m_strIniPath = module::kIniPath;

    module::SettingsRead read;
    read.fileExists = FileExists(module::kIniPath);
    if (read.fileExists)
    {
        read.logPath =
            ReadIniString("LogPath", module::kDefaultLogFolder, module::kLogPathBuffer);
        read.trace = ReadIniString("TRACE", module::kDefaultTrace, module::kTraceBuffer);
    }
    module::LogSettings settings = module::DecideLogSettings(read);
    m_bTrace = settings.trace ? TRUE : FALSE;
    std::snprintf(m_szLogFolder, sizeof m_szLogFolder, "%s", settings.logFolder.c_str());
    CreateDirectoryA(m_szLogFolder, nullptr);

    DeleteStaleFiles(m_szLogFolder);

    SYSTEMTIME today;
    GetLocalTime(&today);
    // DecideLogSettings made sure that folder and daily name fit.
    std::snprintf(m_szLogFolder, sizeof m_szLogFolder, "%s",
                  module::LogFilePath(settings.logFolder, today).c_str());

    g_pLog = new Log(kLogName);
    g_pConsoleAppender = new ConsoleLogAppender(kThreshold, kPattern);
    g_pFileAppender = new FileLogAppender(kThreshold, kPattern, m_szLogFolder);
    const DWORD fileLogError = g_pFileAppender->IsOpen() ? ERROR_SUCCESS : GetLastError();
    g_pEventLogAppender = new EventLogAppender(kThreshold, kPattern);
    g_pLog->AddAppender(g_pConsoleAppender);
    g_pLog->AddAppender(g_pFileAppender);
    g_pLog->AddAppender(g_pEventLogAppender);

    LogInfo("######################################################");
    LogInfo("CQuillaretApp created.");
    if (const char* note = module::LogFolderNote(settings.source))
        LogInfo(note);
    if (!g_pFileAppender->IsOpen())
        ReportUnusableLogFile(m_szLogFolder, fileLogError);

    bool vista = IsVista() != FALSE;
    module::WorkingFolder working =
        module::ChooseWorkingFolder(vista, vista ? ExpandUserProfile() : std::nullopt);
    m_strTempFolder = working.folder.c_str();
    for (const std::string& folder : working.create)
        CreateDirectoryA(folder.c_str(), nullptr);

    if (m_bTrace)
    {
        LogInfo("CQuillaretApp - Log Class Enabled.");
        g_pLog->SetEnabled(1);
    }
    else
    {
        LogInfo("CQuillaretApp - Log Class Disabled.");
        g_pLog->SetEnabled(0);
    }
    return result;
}

int CQuillaretApp::ExitInstance()
{
    // After a failed start there is no logger.
    if (g_pLog != nullptr)
    {
        // Undoes the switch-off from InitInstance so that the final line gets through.
        if (!m_bTrace)
            g_pLog->SetEnabled(1);
        LogInfo("ExitInstance");
    }
    // The logger goes first because it holds pointers to the appenders deleted below.
    delete g_pLog;
    g_pLog = nullptr;
    delete g_pFileAppender;
    g_pFileAppender = nullptr;
    delete g_pEventLogAppender;
    g_pEventLogAppender = nullptr;
    // Destroyed as well: the module may be unloaded and loaded again in one process, and an
    // appender left behind would be lost memory each time.
    delete g_pConsoleAppender;
    g_pConsoleAppender = nullptr;
    return COleControlModule::ExitInstance();
}

BOOL CQuillaretApp::IsVista()
{
    LogInfo("IsVista - in");
    std::memset(&m_osvi, 0, sizeof m_osvi);
    // GetVersionExA reads this size to learn which structure it was given. The larger one is tried
    // first, and the plain size is the fallback.
    m_osvi.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&m_osvi)))
    {
        m_osvi.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&m_osvi)))
        {
            LogInfo("IsVista - Unknown windows version");
            return FALSE;
        }
    }
    // A version without a line of its own is simply not logged.
    if (const char* line =
            module::VersionLine(m_osvi.dwPlatformId, m_osvi.dwMajorVersion, m_osvi.dwMinorVersion))
        LogInfo(line);
    LogInfo("IsVista - out");
    return module::IsVistaVersion(m_osvi.dwMajorVersion, m_osvi.dwMinorVersion) ? TRUE : FALSE;
}

void CQuillaretApp::DeleteStaleFiles(CString strFolder)
{
    FILETIME now;
    // This time is in UTC, as are the last-write times in the listing, so the ages do not depend
    // on the time zone.
    GetSystemTimeAsFileTime(&now);

    // The whole listing is collected before the first deletion, so the search does not run over a
    // changing folder. If the search cannot start, the list stays empty and nothing is deleted.
    std::vector<module::FolderEntry> listing;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((strFolder + "\\*.*").GetString(), &data);
    if (find != INVALID_HANDLE_VALUE)
    {
        do
        {
            listing.push_back({data.cFileName,
                               (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                               data.ftLastWriteTime});
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    for (const std::string& name : module::StaleFiles(listing, now))
        DeleteFileA((strFolder + "\\" + name.c_str()).GetString());
}
