// CQuillaretApp: the control module's application object (settings, logging, working folder),
// and the module-wide logger with its three appenders.
#pragma once

#include "inc/ConsoleLogAppender.h"
#include "inc/EventLogAppender.h"
#include "inc/FileLogAppender.h"
#include "inc/Log.h"
#include "platform/mfc/COleControlModule.h"
#include "platform/mfc/CString.h"
#include "platform/win/version.h"

class CQuillaretApp : public COleControlModule
{
public:
    CQuillaretApp();

    // Starts COM, reads the settings, cleans the log folder, creates the logger and chooses
    // the working folder. FALSE when COM cannot start.
    BOOL InitInstance() override;
    // Writes "ExitInstance" whatever the trace switch, then destroys the logging objects.
    int ExitInstance() override;

    // Fills m_osvi and logs the version; TRUE for a 6.0-like version (major >= 6, minor 0).
    BOOL IsVista();
    // Deletes the files directly in the folder last written 4 days ago or earlier.
    void DeleteStaleFiles(CString strFolder);

    char m_szLogFolder[MAX_PATH];
    OSVERSIONINFOEXA m_osvi;
    CString m_strTempFolder;
    CString m_strIniPath;
    BOOL m_bTrace;
};

// The module's application object.
extern CQuillaretApp theApp;

// Created by InitInstance, destroyed by ExitInstance; null outside that time.
extern Log* g_pLog;
extern ConsoleLogAppender* g_pConsoleAppender;
extern FileLogAppender* g_pFileAppender;
extern EventLogAppender* g_pEventLogAppender;
