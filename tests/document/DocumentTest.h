// A control in a started module, in a fresh root: the module's real start chooses the working
// folder, the log's lines are recorded, and the scripted desktop answers the message boxes.
#pragma once

#include "control/CQuillaretCtrl.h"
#include "module/CQuillaretApp.h"
#include "platform/user/Desktop.h"
#include "platform/user/MessageBox.h"
#include "platform/win/TestSupport.h"
#include "platform/win/clock.h"
#include "platform/win/codepage.h"
#include "tests/inc/LogTestSupport.h"
#include "tests/support/WinTestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace documenttest
{
// The working folder that the module chooses on the default Windows version (6.1).
inline const std::string kWorkingFolder = "c:\\Temp\\Quillaret";
inline const std::string kLogFolder = "C:\\logs";

// Code-page text of a UTF-8 literal, in the code page set now.
inline std::string Ansi(const char* utf8)
{
    return platform::Utf8ToAnsi(utf8);
}

using platform::test::LocalTime;

struct ShownMessage
{
    std::string text;
    std::string caption;
    UINT type = 0;
};

class DocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::DefaultScriptedDesktop().Reset();
        // Tracing on, so that the module's logger writes every line, to a log file in C:\logs.
        std::filesystem::create_directories(Host("C:\\tovan\\components\\ZOQ\\Quillaret"));
        std::filesystem::create_directories(Host(kLogFolder));
        wintest::WriteHostFile("C:\\tovan\\components\\ZOQ\\Quillaret\\Quillaret.ini",
                               "[LOG]\r\nLogPath=" + kLogFolder + "\r\nTRACE=ON\r\n");
        m_app = std::make_unique<CQuillaretApp>();
        ASSERT_TRUE(m_app->InitInstance());
        ASSERT_NE(g_pLog, nullptr);
        g_pLog->AddAppender(&m_log);
        m_ctrl = new CQuillaretCtrl;
        m_log.lines.clear();
        ASSERT_EQ(m_ctrl->m_pApp->m_strTempFolder.Str(), kWorkingFolder);
        ASSERT_TRUE(wintest::HostExists(kWorkingFolder));
    }
    void TearDown() override
    {
        if (m_ctrl != nullptr)
            m_ctrl->ExternalRelease();
        m_ctrl = nullptr;
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        platform::DefaultScriptedDesktop().Reset();
    }

    // The messages of the lines logged since the control was made, without date, time, source
    // and level.
    std::vector<std::string> Logged() const
    {
        std::vector<std::string> messages;
        for (const std::string& line : m_log.lines)
        {
            size_t at = 0;
            for (int field = 0; field < 3 && at != std::string::npos; ++field)
            {
                at = line.find(" | ", at);
                if (at != std::string::npos)
                    at += 3;
            }
            messages.push_back(at == std::string::npos ? line : line.substr(at));
        }
        return messages;
    }
    void ClearLog() { m_log.lines.clear(); }

    // The text of the module's daily log file (the one file in the log folder).
    std::string LogFileText() const
    {
        std::string text;
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(Host(kLogFolder)))
            text += wintest::ReadHostFile(entry.path().string());
        return text;
    }

    // The message boxes shown since the test began.
    static std::vector<ShownMessage> Shown()
    {
        std::vector<ShownMessage> shown;
        for (const platform::DesktopEvent& e : platform::DefaultScriptedDesktop().Journal())
            if (e.kind == "MessageBox")
                shown.push_back({e.text, e.caption, e.type});
        return shown;
    }

    static std::string Host(const std::string& windowsPath)
    {
        return platform::MapPath(windowsPath);
    }

    platform::ScopedTestRoot m_root;
    RecordingAppender m_log;
    std::unique_ptr<CQuillaretApp> m_app;
    CQuillaretCtrl* m_ctrl = nullptr;
};
} // namespace documenttest
