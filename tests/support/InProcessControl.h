// A control made in the test's own process from the module's code (linked without its DLL
// entry): a fresh root with a working folder, the Word substitute installed, the module's
// logger recording the messages it is given, and the Word substitute's journal and the
// scripted desktop as the test's eyes. The module object is the test's, not started.
#pragma once

#include "control/CQuillaretCtrl.h"
#include "module/CQuillaretApp.h"
#include "module/QuillaretResources.h"

#include "platform/user/Desktop.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"
#include "platform/word/WordServer.h"
#include "platform/word/WordTestInterface.h"
#include "progress/ProgressWnd.h"
#include "tests/inc/LogTestSupport.h"
#include "tests/support/DesktopJournal.h"
#include "tests/support/WinTestHelpers.h"
#include "word/WordArgument.h"
#include "word/WordOperations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The control with its protected window handlers reachable.
class InProcessCtrl : public CQuillaretCtrl
{
public:
    using CQuillaretCtrl::OnDestroy;
};

class InProcessControl : public ::testing::Test
{
protected:
    static constexpr const char* kWorkingFolder = "C:\\Temp\\Quillaret";

    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(platform::word::RegisterWordServer(), 0);
        platform::DefaultScriptedDesktop().Reset();
        InstallModuleResources();
        app = std::make_unique<CQuillaretApp>();
        app->AttachInstance(nullptr, "quillaret");
        app->m_strTempFolder = kWorkingFolder;
        CreateDirectoryA("C:\\Temp", nullptr);
        CreateDirectoryA(kWorkingFolder, nullptr);
        log.AddAppender(&recorder);
        previousLog = g_pLog;
        g_pLog = &log;
        firstInstance = static_cast<int>(platform::word::test::Instances().size()) + 1;
        ctrl = new InProcessCtrl;
        Forget();
    }
    void TearDown() override
    {
        delete ctrl->m_pProgressWnd;
        ctrl->m_pProgressWnd = nullptr;
        ctrl->ExternalRelease();
        g_pLog = previousLog;
        platform::word::test::SetCreationFailure(S_OK);
        QuitEveryWord();
        app.reset();
        RemoveModuleResources();
        platform::DefaultScriptedDesktop().Reset();
        CoUninitialize();
    }

    // Forgets the log lines, the Word calls and the desktop's journal so far.
    void Forget()
    {
        recorder.lines.clear();
        platform::word::test::ClearJournal();
        platform::DefaultScriptedDesktop().ClearJournal();
    }

    // The messages logged since the last Forget, as UTF-8.
    std::vector<std::string> Logged() const
    {
        std::vector<std::string> out;
        for (const std::string& line : recorder.lines)
            out.push_back(platform::AnsiToUtf8(line));
        return out;
    }

    // The Word calls since the last Forget, as "<instance> <get|put|call> <Object.Member>"
    // (instances numbered from 1 within the test).
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> out;
        for (const auto& e : platform::word::test::Journal())
        {
            const char* kind = e.kind == DISPATCH_PROPERTYGET   ? "get"
                               : e.kind == DISPATCH_PROPERTYPUT ? "put"
                                                                : "call";
            out.push_back(std::to_string(e.instance - firstInstance + 1) + " " + kind + " " +
                          e.member);
        }
        return out;
    }

    // The Word instances started within the test.
    std::vector<platform::word::test::InstanceInfo> Words() const
    {
        auto all = platform::word::test::Instances();
        return std::vector<platform::word::test::InstanceInfo>(all.begin() + (firstInstance - 1),
                                                               all.end());
    }

    // A Word started the way a user or another program starts one; the test owns it.
    std::unique_ptr<Application> StartWord(bool visible, const char* caption = nullptr)
    {
        auto word = std::make_unique<Application>();
        EXPECT_TRUE(word->CreateDispatch("Word.Application"));
        word->SetVisible(visible ? TRUE : FALSE);
        if (caption != nullptr)
            word->SetCaption(caption);
        return word;
    }

    // Quits every Word the running-object table still knows, so that the next test starts
    // without one.
    static void QuitEveryWord()
    {
        for (int i = 0; i < 100; ++i)
        {
            CLSID clsid{};
            IUnknown* running = nullptr;
            if (FAILED(CLSIDFromProgID(u"Word.Application", &clsid)) ||
                FAILED(GetActiveObject(clsid, nullptr, &running)))
                return;
            IDispatch* dispatch = nullptr;
            running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
            running->Release();
            Application word(dispatch);
            WordArgument save = WordArgument::Short(wdDoNotSaveChanges),
                         m = WordArgument::Missing();
            word.Quit(&save, &m, &m);
        }
    }

    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        wintest::WriteHostFile(path, bytes);
    }
    static std::string ReadFile(const std::string& path) { return wintest::ReadHostFile(path); }
    static bool Exists(const std::string& path) { return wintest::HostExists(path); }
    // The message boxes shown since the last Forget.
    static std::vector<platform::DesktopEvent> MessageBoxes()
    {
        return wintest::ShownMessageBoxes();
    }
    // The arguments of each journaled call of the member ("Find.Execute") since the last
    // Forget, as "<VARTYPE of the value>=<value>".
    static std::vector<std::vector<std::string>> ArgumentsOfEachCall(const std::string& member)
    {
        std::vector<std::vector<std::string>> out;
        for (const auto& e : platform::word::test::Journal())
        {
            if (e.member != member)
                continue;
            std::vector<std::string> args;
            for (const auto& a : e.arguments)
                args.push_back(std::to_string(a.valueType) + "=" + a.value);
            out.push_back(args);
        }
        return out;
    }
    static std::string Ansi(const char* utf8) { return platform::Utf8ToAnsi(utf8); }

    platform::ScopedTestRoot root;
    std::unique_ptr<CQuillaretApp> app;
    Log log{"CQuillaretCtrl"};
    RecordingAppender recorder{100, "%m"};
    Log* previousLog = nullptr;
    int firstInstance = 1;
    InProcessCtrl* ctrl = nullptr;
};
