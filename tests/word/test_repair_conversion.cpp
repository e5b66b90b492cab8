// The repair conversion SaveAsWithWord: a Word of its own opens the source and saves it as the
// target under the progress window's checkpoints; Cancel stops it before the save; Word's
// errors are shown to the user and logged, and Word is quit.
#include "tests/support/InProcessControl.h"

#include "platform/user/MessageBox.h"
#include "progress/ProgressWnd.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// Calls SaveAsWithWord with a source and a target path and checks its result, log, Word calls,
// message boxes and the position of the progress bar. The fixture writes the source file and gives
// the control a progress window, which the conversion steps and asks about Cancel. Failures and
// clicks are prepared in the Word substitute before the call and take effect inside it. Words()
// also lists instances that have quit, so tests look at the running flag. kFolder must stay above
// the two paths built from it, as these globals are initialised in order.
const std::string kFolder = "C:\\Temp\\Quillaret";
const std::string kSource = kFolder + "\\20240102_030405_006.rtf";
const std::string kTarget = kFolder + "\\20240102_030405_006.doc";

// These three lines are logged before the paths are checked, so they are expected for empty paths
// as well.
std::vector<std::string> EntryLines(const std::string& source, const std::string& target)
{
    return {"SaveAsWithWord - in", "SaveAsWithWord - in Source: " + source,
            "SaveAsWithWord - in Target: " + target};
}

// The system's text for a status, as a COM error carries it.
std::string SystemText(SCODE sc)
{
    char text[1024] = {};
    COleException(sc).GetErrorMessage(text, sizeof text);
    return platform::AnsiToUtf8(text);
}

// Takes the first list by value, so it can be extended and returned while the caller's own list
// stays as it was.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The arguments of a journaled call as "<value type>=<value>".
std::vector<std::string> ArgumentsOf(const std::string& member)
{
    // Answers the first call of that name since the last Forget, and an empty list if there was
    // none.
    for (const auto& e : platform::word::test::Journal())
        if (e.member == member)
        {
            std::vector<std::string> args;
            for (const auto& a : e.arguments)
                args.push_back(std::to_string(a.valueType) + "=" + a.value);
            return args;
        }
    return {};
}

class RepairConversion : public InProcessControl
{
protected:
    void SetUp() override
    {
        InProcessControl::SetUp();
        WriteFile(kSource, "{\\rtf1\\ansi Hello world\\par}");
        // The progress window as the loading operations set it up before a repair.
        ctrl->m_pProgressWnd = new CProgressWnd;
        ASSERT_TRUE(ctrl->m_pProgressWnd->Create(nullptr, "Progress", TRUE));
        // Eight steps of 125 would fill the bar. The conversion takes four of them, so a complete
        // run ends at 500.
        ctrl->m_pProgressWnd->SetRange(0, 1000, 1);
        ctrl->m_pProgressWnd->SetStep(125);
        Forget();
    }
    // The bar's position (read by setting it again).
    int Position()
    {
        int pos = ctrl->m_pProgressWnd->SetPos(0);
        ctrl->m_pProgressWnd->SetPos(pos);
        return pos;
    }
    // Presses the window's Cancel button, as a click the window system delivers.
    void PressCancel()
    {
        HWND window = ctrl->m_pProgressWnd->GetSafeHwnd();
        // 10 is the Cancel button's control ID, and the click message below must carry the same
        // number.
        HWND button = GetDlgItem(window, 10);
        ASSERT_NE(button, nullptr);
        // SendMessage returns after the window has handled the click, so the cancel is already set
        // when a hook calling this lets Word go on.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(10, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    }
};

TEST_F(RepairConversion, WordSavesTheSourceAsTheTargetAndQuits)
{
    EXPECT_TRUE(ctrl->SaveAsWithWord(kSource.c_str(), kTarget.c_str()));

    EXPECT_THAT(Logged(), ElementsAreArray(Concat(EntryLines(kSource, kTarget),
                                                  {"SaveAsWithWord - out and return TRUE"})));
    EXPECT_THAT(Calls(), ElementsAre("1 put Application.Visible", "1 get Application.Documents",
                                     "1 call Documents.Open", "1 call Document.SaveAs",
                                     "1 call Application.Quit"));
    // Type 2 is VT_I2, so true is passed as 1 and not as VARIANT_TRUE, which is -1. Type 8 is a
    // string, and type 10 with this value marks an omitted argument.
    const std::string f = "2=0", t = "2=1", m = "10=0x80020004", empty = "8=";
    // Sixteen arguments by position: the path comes first, and the single true is the twelfth,
    // Visible.
    EXPECT_THAT(ArgumentsOf("Documents.Open"),
                ElementsAre("8=" + kSource, f, f, f, m, m, f, m, m, m, m, t, m, m, m, m));
    // No FileFormat: the format is Word's choice.
    EXPECT_THAT(ArgumentsOf("Document.SaveAs"),
                ElementsAre("8=" + kTarget, m, f, empty, t, empty, f, f, f, f, f, f, f, f, f, f));
    // The first argument is SaveChanges; 0 is wdDoNotSaveChanges, so Word quits without asking
    // about changes.
    EXPECT_THAT(ArgumentsOf("Application.Quit"), ElementsAre(f, t, f));
    EXPECT_THAT(ReadFile(kTarget), ::testing::HasSubstr("Hello world"));
    // Four checkpoints of 125 each.
    EXPECT_EQ(Position(), 500);
    ASSERT_EQ(Words().size(), 1u);
    EXPECT_FALSE(Words()[0].running);
    EXPECT_EQ(Words()[0].caption, "Microsoft Word") << "a conversion's Word carries no mark";
    EXPECT_THAT(MessageBoxes(), IsEmpty());
}

TEST_F(RepairConversion, AnEmptyPathStartsNoWord)
{
    const std::pair<std::string, std::string> cases[] = {{"", kTarget}, {kSource, ""}, {"", ""}};
    for (const auto& [source, target] : cases)
    {
        Forget();
        EXPECT_FALSE(ctrl->SaveAsWithWord(source.c_str(), target.c_str()));
        EXPECT_THAT(Logged(), ElementsAreArray(EntryLines(source, target)));
        EXPECT_THAT(Calls(), IsEmpty());
    }
    // Null pointers are refused like empty strings. The Words() check that follows covers all four
    // calls.
    EXPECT_FALSE(ctrl->SaveAsWithWord(nullptr, nullptr));
    EXPECT_THAT(Words(), IsEmpty());
}

TEST_F(RepairConversion, WordThatCannotStartEndsTheConversion)
{
    platform::word::test::SetCreationFailure(CO_E_SERVER_EXEC_FAILURE);
    EXPECT_FALSE(ctrl->SaveAsWithWord(kSource.c_str(), kTarget.c_str()));
    EXPECT_THAT(Logged(), ElementsAreArray(Concat(EntryLines(kSource, kTarget),
                                                  {"SaveAsWithWord - Error CreateDispatch"})));
    EXPECT_FALSE(Exists(kTarget));
    // No checkpoint is passed before Word has started, so the bar has not moved.
    EXPECT_EQ(Position(), 0);
}

TEST_F(RepairConversion, CancelWhileWordOpensStopsBeforeTheSave)
{
    // The click arrives while Open is running, so Open still completes and the next checkpoint
    // stops the conversion. The bar shows 125 for the one checkpoint passed before it.
    platform::word::test::SetCallHook("Documents.Open", [this] { PressCancel(); });
    EXPECT_FALSE(ctrl->SaveAsWithWord(kSource.c_str(), kTarget.c_str()));
    // The hook holds this fixture's pointer and would outlive the test, so it is removed at once;
    // no TearDown here does it.
    platform::word::test::SetCallHook("Documents.Open", {});

    EXPECT_TRUE(ctrl->m_pProgressWnd->m_bCancelled);
    EXPECT_FALSE(IsWindowVisible(ctrl->m_pProgressWnd->GetSafeHwnd()));
    // A cancel adds no line of its own, neither an error nor an "out" line.
    EXPECT_THAT(Logged(), ElementsAreArray(EntryLines(kSource, kTarget)));
    EXPECT_THAT(Calls(), ElementsAre("1 put Application.Visible", "1 get Application.Documents",
                                     "1 call Documents.Open"));
    EXPECT_FALSE(Exists(kTarget));
    EXPECT_EQ(Position(), 125);
    // The cancelled conversion's Word is left as it is, not quit.
    ASSERT_EQ(Words().size(), 1u);
    EXPECT_TRUE(Words()[0].running);
}

TEST_F(RepairConversion, WordsErrorsAreShownLoggedAndWordIsQuit)
{
    struct Case
    {
        const char* name;
        std::string source;
        std::string target;
        std::function<void()> arm;
        std::string message;
        std::vector<std::string> lastLines; // after the error message's line
        // True only where quitting fails: by then SaveAs has already written the file, yet the
        // conversion still answers FALSE.
        bool targetWritten;
    } cases[] = {
        {"a missing source",
         kFolder + "\\missing.rtf",
         kTarget,
         [] {},
         "This file could not be found.\r\n(" + kFolder + "\\missing.rtf)",
         {},
         false},
        // The caller names the Word copy by turning every "rtf" of the path into "doc", so a
        // folder named with "rtf" gives a folder that does not exist.
        {"rtf in the folder's name",
         "C:\\rtfwork\\20240102_030405_006.rtf",
         "C:\\docwork\\20240102_030405_006.doc",
         [] {},
         "The document name or path is not valid.\r\n(C:\\docwork\\20240102_030405_006.doc)",
         {"SaveAsWithWord - out and return FALSE"},
         false},
        {"Word failing to quit",
         kSource,
         kTarget,
         [] { platform::word::test::FailNextCall("Application.Quit", 4198, "Command failed"); },
         "Command failed",
         {"Error occured while quitting word application.",
          "SaveAsWithWord - out and return FALSE"},
         true},
        {"a COM error while saving",
         kSource,
         kTarget,
         []
         { platform::word::test::FailNextCallWithStatus("Document.SaveAs", RPC_E_DISCONNECTED); },
         SystemText(RPC_E_DISCONNECTED),
         {"SaveAsWithWord - out and return FALSE"},
         false},
    };
    // Only C:\rtfwork is created. The source can therefore be opened, and the error comes from
    // saving into C:\docwork.
    CreateDirectoryA("C:\\rtfwork", nullptr);
    WriteFile("C:\\rtfwork\\20240102_030405_006.rtf", "{\\rtf1 text}");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case with the failing quit leaves a target behind; without this the next case would
        // find it and fail its check.
        DeleteFileA(kTarget.c_str());
        // Arms the failure first and clears the records after it; Forget has to leave an armed
        // failure in place.
        c.arm();
        Forget();
        const size_t wordsBefore = Words().size();

        EXPECT_FALSE(ctrl->SaveAsWithWord(c.source.c_str(), c.target.c_str()));

        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(platform::AnsiToUtf8(boxes[0].text), c.message);
        EXPECT_EQ(boxes[0].caption, std::string(app->m_pszAppName));
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_THAT(Logged(), ElementsAreArray(
                                  Concat(Concat(EntryLines(c.source, c.target),
                                                {"SaveAsWithWord - Error Message: " + c.message}),
                                         c.lastLines)));
        EXPECT_EQ(Exists(kTarget), c.targetWritten);
        // Earlier cases' instances stay in the list, so each case expects one more, and the last
        // entry is its own.
        ASSERT_EQ(Words().size(), wordsBefore + 1);
        EXPECT_FALSE(Words().back().running) << "Word is quit after the error";
    }
}

TEST_F(RepairConversion, ALongErrorTextIsLoggedCutTo259Bytes)
{
    // 400 bytes are well over the limit. The 259 counts the message text alone; the log line's
    // prefix comes on top.
    const std::string description(400, 'x');
    platform::word::test::FailNextCall("Document.SaveAs", 4198, description);
    EXPECT_FALSE(ctrl->SaveAsWithWord(kSource.c_str(), kTarget.c_str()));
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, description) << "the user sees all of it";
    EXPECT_THAT(Logged(),
                ::testing::Contains("SaveAsWithWord - Error Message: " + std::string(259, 'x')));
}

TEST_F(RepairConversion, WithoutAProgressWindowTheConversionStillRuns)
{
    delete ctrl->m_pProgressWnd;
    // The control looks at this pointer, so deleting the window is not enough: it must be null for
    // the conversion to run without checkpoints.
    ctrl->m_pProgressWnd = nullptr;
    EXPECT_TRUE(ctrl->SaveAsWithWord(kSource.c_str(), kTarget.c_str()));
    EXPECT_TRUE(Exists(kTarget));
}

TEST_F(RepairConversion, AnErrorBeforeTheOpenReachesTheCaller)
{
    // The same status during SaveAs is caught, shown and logged by the conversion. Fetching
    // Documents comes before the part whose errors it handles, so here the exception passes
    // through without a message box.
    platform::word::test::FailNextCallWithStatus("Application.Documents", RPC_E_DISCONNECTED);
    bool thrown = false;
    try
    {
        ctrl->SaveAsWithWord(kSource.c_str(), kTarget.c_str());
    }
    catch (COleException* e)
    {
        thrown = true;
        EXPECT_EQ(e->m_sc, RPC_E_DISCONNECTED);
        // MFC exceptions are thrown as pointers, and whoever catches one without passing it on
        // must free it with Delete.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_THAT(MessageBoxes(), IsEmpty());
}
} // namespace
