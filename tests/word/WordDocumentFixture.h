// A control with its window (and so its editor window) in a parent window of the test, its
// working copy written to the working folder and opened in the control's own hidden Word, and
// the clock set so that working-file names and Word's waits are known. Helpers change the
// document in Word, read the editor's text and look at the wait cursor.
#pragma once

#include "tests/support/InProcessControl.h"

#include "editor/DocEdit.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/user/winuser.h"
#include "platform/win/clock.h"
#include "platform/win/libloader.h"
#include "platform/word/WordErrors.h"
#include "word/WordDocumentCalls.h"

#include <algorithm>

// The control with the class library's window creation reachable.
class WindowedCtrl : public InProcessCtrl
{
public:
    using COleControl::CreateControlWindow;
};

class WordDocumentFixture : public InProcessControl
{
protected:
    static constexpr const char* kWorkingCopy = "C:\\Temp\\Quillaret\\20240102_030405_006.rtf";
    static constexpr const char* kDocumentText = "{\\rtf1\\ansi Hello world\\par}";

    void SetUp() override
    {
        InProcessControl::SetUp();
        ASSERT_TRUE(
            platform::test::SetLocalTime(platform::test::LocalTime(2024, 1, 31, 8, 15, 2, 45)));
        ASSERT_NE(LoadLibraryA("MSFTEDIT.DLL"), nullptr);
        parent = CreateWindowExA(0, "Static", "", WS_OVERLAPPED, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(parent, nullptr);
        NewControl();
    }

    // A new control with its window in place of the one there was, whose window's destruction
    // quits its Word and empties the working folder; no Word runs, the working copy is written
    // again and the Word instances are counted from the next one.
    void NewControl()
    {
        if (ctrl->GetSafeHwnd() != nullptr)
            ctrl->DestroyWindow();
        ctrl->ExternalRelease();
        QuitEveryWord();
        firstInstance = static_cast<int>(platform::word::test::Instances().size()) + 1;
        windowed = new WindowedCtrl;
        ctrl = windowed;
        ASSERT_TRUE(windowed->CreateControlWindow(parent, RECT{0, 0, 400, 300}));
        ASSERT_NE(ctrl->m_pEdit, nullptr);
        ASSERT_NE(ctrl->m_pEdit->GetSafeHwnd(), nullptr);
        WriteFile(kWorkingCopy, kDocumentText);
        Forget();
    }
    void TearDown() override
    {
        // The window's destruction quits the control's Word and empties the working folder.
        if (ctrl->GetSafeHwnd() != nullptr)
            ctrl->DestroyWindow();
        if (parent != nullptr)
            DestroyWindow(parent);
        InProcessControl::TearDown();
        platform::test::ResetClock();
    }

    // The working copy made the control's document as a loader leaves it: the file name kept,
    // the file open in the control's Word, the editor showing its text.
    void OpenWorkingCopy(const char* path = kWorkingCopy)
    {
        ctrl->m_strFileName = path;
        ctrl->OpenWord(path);
        ASSERT_FALSE(ctrl->m_wordDoc.m_lpDispatch == nullptr);
        ctrl->SetString("Hello world");
        Forget();
    }

    // Replaces the first `what` (a whole word) by `with` in the control's Word document, as
    // ReplaceRtfCode does; the document is then unsaved.
    void ChangeInWord(const char* what, const char* with)
    {
        ctrl->m_wordSelection.SetRange(ctrl->m_nWordSelStart, ctrl->m_nWordSelEnd);
        ASSERT_TRUE(ReplaceFirstWholeWord(ctrl->m_wordFind, what, with));
        Forget();
    }

    // The editor window's text, as UTF-8, without the paragraph mark that ends a document
    // streamed in.
    std::string EditorText() const
    {
        CString text;
        ctrl->m_pEdit->GetWindowText(text);
        std::string utf8 = platform::AnsiToUtf8(text.GetString());
        if (utf8.size() >= 2 && utf8.compare(utf8.size() - 2, 2, "\r\n") == 0)
            utf8.resize(utf8.size() - 2);
        return utf8;
    }

    // The files directly in the working folder, by name.
    std::vector<std::string> WorkingFiles() const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data{};
        HANDLE find = FindFirstFileA((std::string(kWorkingFolder) + "\\*.rtf").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do
            names.push_back(data.cFileName);
        while (FindNextFileA(find, &data));
        FindClose(find);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The system's text for a status, as a COM error's log line carries it (UTF-8).
    static std::string SystemText(SCODE sc)
    {
        char text[1024] = {};
        COleException(sc).GetErrorMessage(text, sizeof text);
        return platform::AnsiToUtf8(text);
    }
    // Word's description for one of its error numbers, as a dispatch error's line carries it.
    static std::string WordText(long number)
    {
        return platform::word::WordErrorDescription(number);
    }

    // The next call of the member fails: with Word's error of that number, or (0) with a COM
    // status.
    static void FailNext(const char* member, long wordError)
    {
        if (wordError != 0)
            platform::word::test::FailNextCall(member, wordError, WordText(wordError));
        else
            platform::word::test::FailNextCallWithStatus(member, RPC_E_DISCONNECTED);
    }
    // The line the automation-error convention logs for FailNext's error under the label.
    static std::string ErrorLine(const std::string& label, long wordError)
    {
        return wordError != 0 ? label + " - Run-time error '" + std::to_string(wordError) +
                                    "': " + WordText(wordError)
                              : label + " - COM Error: " + SystemText(RPC_E_DISCONNECTED);
    }

    WindowedCtrl* windowed = nullptr;
    HWND parent = nullptr;
};
