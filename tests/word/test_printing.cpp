// Printing the Word document of the working copy: the log lines outside and inside the host's
// batch, a cancelled batch, a document saved first or not, Word errors while printing and a
// control without a document. The log, the Word substitute's journal, its print spool and the
// scripted desktop are the eyes.
#include "tests/support/InProcessControl.h"

#include "platform/mfc/CCmdTarget.h"
#include "platform/user/MessageBox.h"
#include "platform/user/winuser.h"
#include "tests/platform/word/WordFixture.h"
#include "word/WordErrorLog.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// Runs the control's Print against a substitute Word and compares the complete log, the complete
// list of Word calls and the spooled jobs with what is expected. The fixture opens a small working
// copy in Word and then calls Forget, so a test sees just what happens after that. Cases that
// share one control also call Forget right before Print, after their own preparation. The log
// texts below are compared whole and in order; kCancelled is UTF-8, so message box texts are
// converted from ANSI before the comparison.
const char* const kPrintIn = "Print - in";
const char* const kPrintOut = "Print - out";
const char* const kWordIn = "PrintWithWord - in";
const char* const kPrinted = "PrintWithWord - printed successfully.";
const char* const kWordOut = "PrintWithWord - out";
const char* const kCancelled = "문서 인쇄를 취소하였습니다.";

class Printing : public InProcessControl
{
protected:
    void SetUp() override
    {
        InProcessControl::SetUp();
        ctrl->m_strRtf = "{\\rtf1\\ansi Hello world\\par}";
        // The working copy has to exist before OpenWord, which is given its path in m_strFileName.
        // Both steps are asserted, because without an open document Print takes another path and
        // the tests would check the wrong thing.
        ASSERT_TRUE(ctrl->CreateBackupDoc(ctrl->m_strRtf));
        ctrl->OpenWord(ctrl->m_strFileName);
        ASSERT_NE(ctrl->m_wordDoc.m_lpDispatch, nullptr);
        Forget();
    }
    void TearDown() override
    {
        // The substitute's hooks outlive a test, and one test's hook refers to a local variable of
        // its loop. Clearing it here also covers a test that an ASSERT ended early.
        platform::word::test::SetCallHook("Document.PrintOut", {});
        InProcessControl::TearDown();
    }

    // The print jobs Word wrote, by number from 1.
    static int Jobs()
    {
        // Counts upwards until a number has no .rtf: job-1 and job-2 give 2, an empty spool gives
        // 0. A gap in the numbers would hide the jobs after it.
        int n = 0;
        while (
            Exists(platform::word::test::SpoolFolder() + "/job-" + std::to_string(n + 1) + ".rtf"))
            ++n;
        return n;
    }
    static std::string Job(int n, const char* ext)
    {
        return ReadFile(platform::word::test::SpoolFolder() + "/job-" + std::to_string(n) + ext);
    }
    int BarPosition()
    {
        // SetPos answers the position it replaces, so a bar at 25 is set to 0, answers 25 and is
        // set back to 25. The progress window must exist.
        int pos = ctrl->m_pProgressWnd->SetPos(0);
        ctrl->m_pProgressWnd->SetPos(pos);
        return pos;
    }
    // Esc typed while the host's batch window pumps: the batch is cancelled.
    void CancelBatch()
    {
        // Posting only queues the key; the window handles it when PumpMessages runs. A failed
        // ASSERT here leaves this helper only, not the test that called it.
        PostMessageA(ctrl->m_pProgressWnd->GetSafeHwnd(), WM_CHAR, VK_ESCAPE, 0);
        ctrl->m_pProgressWnd->PumpMessages();
        ASSERT_TRUE(ctrl->m_pProgressWnd->m_bCancelled);
    }
};

enum class Batch
{
    None,
    Open,
    Cancelled,
};

TEST_F(Printing, TheLogLinesOutsideAndInsideTheHostsBatch)
{
    struct Case
    {
        const char* name;
        Batch batch;
        std::vector<std::string> lines;
        std::vector<std::string> calls;
        int jobs;
        size_t cancelNotes;
        // The -1 of the case without a batch is never compared: that case checks that there is no
        // window instead.
        int barAfter; // of the batch's window (two documents: 25 a checkpoint)
    } cases[] = {
        {"outside a batch",
         Batch::None,
         {kPrintIn, kWordIn, kPrinted, kWordOut, kPrintOut},
         {"1 get Document.Saved", "1 call Document.PrintOut"},
         1,
         0,
         -1},
        {"inside a batch",
         Batch::Open,
         {kPrintIn, kWordIn, kPrinted, kWordOut, kPrintOut},
         {"1 get Document.Saved", "1 call Document.PrintOut"},
         1,
         0,
         25},
        // The note is shown by PrintWithWord and again by Print; nothing is printed.
        {"in a cancelled batch", Batch::Cancelled, {kPrintIn, kWordIn}, {}, 0, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The spool keeps the jobs of earlier cases, so each case counts the difference: the
        // second one goes from 1 job to 2.
        int jobsBefore = Jobs();
        if (c.batch != Batch::None)
            ctrl->OpenProgressBar(2);
        if (c.batch == Batch::Cancelled)
            CancelBatch();
        // The wait cursor is up while Word prints.
        int waitWhilePrinting = -1;
        // The hook runs inside PrintOut, the one moment the raised cursor can be seen, since the
        // count is back to 0 when Print returns. The value stays -1 if PrintOut is never called,
        // which sets "not printed" apart from "printed without a wait cursor".
        platform::word::test::SetCallHook("Document.PrintOut",
                                          [&] { waitWhilePrinting = AfxWaitCursorCount(); });
        // Drops what opening or cancelling the batch recorded, so the lists below hold Print's own
        // entries.
        Forget();

        ctrl->Print();

        EXPECT_THAT(Logged(), ElementsAreArray(c.lines));
        EXPECT_THAT(Calls(), ElementsAreArray(c.calls));
        EXPECT_EQ(Jobs() - jobsBefore, c.jobs);
        EXPECT_EQ(AfxWaitCursorCount(), 0) << "the wait cursor is ended on every way out";
        EXPECT_EQ(waitWhilePrinting, c.jobs == 1 ? 1 : -1);
        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), c.cancelNotes);
        for (const auto& box : boxes)
        {
            EXPECT_EQ(platform::AnsiToUtf8(box.text), kCancelled);
            EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
        }
        if (c.batch == Batch::None)
            EXPECT_EQ(ctrl->m_pProgressWnd, nullptr) << "no progress window is touched";
        else
            EXPECT_EQ(BarPosition(), c.barAfter);
        ctrl->CloseProgressBar();
        // CloseProgressBar closed the documents of a batch; open the working copy again.
        ctrl->OpenWord(ctrl->m_strFileName);
    }
}

// The journal writes an argument as type=value: 2 is VT_I2, 3 is VT_I4, and 10 is VT_ERROR with
// DISP_E_PARAMNOTFOUND, the standard mark for an omitted optional argument. PrintOut takes 18
// arguments by position, Background first and Copies eighth, so a shifted argument fails the
// comparison. The single inner list also proves a single call.
TEST_F(Printing, OneCopyInTheForegroundToWordsPrinter)
{
    ctrl->Print();

    // Background false as a 16-bit 0, Copies 1 as a 32-bit integer, the rest missing.
    const std::string m = "10=0x80020004";
    EXPECT_THAT(
        ArgumentsOfEachCall("Document.PrintOut"),
        ElementsAre(ElementsAre("2=0", m, m, m, m, m, m, "3=1", m, m, m, m, m, m, m, m, m, m)));
    for (const auto& e : platform::word::test::Journal())
    {
        if (e.member != "Document.PrintOut")
            continue;
        // The type checked here is that of the argument as passed, a reference; the types 2, 3 and
        // 10 above belong to the values behind it.
        for (const auto& a : e.arguments)
            EXPECT_EQ(a.type, VT_BYREF | VT_VARIANT) << "every argument a VARIANT by reference";
    }

    ASSERT_EQ(Jobs(), 1);
    EXPECT_EQ(Job(1, ".txt"), "Document=" + std::string(ctrl->m_strFileName.GetString()) +
                                  "\nBackground=0\n"
                                  "Copies=1\n");
    // The paragraph end \par comes back as \r, Word's paragraph mark.
    EXPECT_EQ(platform::AnsiToUtf8(platform::FromUtf16(wordtest::RawEngineText(Job(1, ".rtf")))),
              "Hello world\r");
}

TEST_F(Printing, ADocumentWithChangesIsSavedFirstASavedOneIsNot)
{
    struct Case
    {
        const char* name;
        bool changed;
        std::vector<std::string> calls;
    } cases[] = {
        {"saved", false, {"1 get Document.Saved", "1 call Document.PrintOut"}},
        {"changed in Word",
         true,
         {"1 get Document.Saved", "1 call Document.Save", "1 call Document.PrintOut"}},
    };
    const std::string workingCopy = ctrl->m_strFileName.GetString();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.changed)
        {
            // The edit goes through Word and is not yet in the file, which makes Word report
            // unsaved changes. It comes before Forget so that its own calls stay out of the
            // expected list.
            ASSERT_TRUE(ctrl->ReplaceText("world", "there"));
        }
        // Read just before Print, so the unchanged case can compare the file byte for byte.
        const std::string before = ReadFile(workingCopy);
        Forget();

        ctrl->Print();

        EXPECT_THAT(Calls(), ElementsAreArray(c.calls));
        const std::string after = ReadFile(workingCopy);
        const std::string shown =
            platform::AnsiToUtf8(platform::FromUtf16(wordtest::RawEngineText(after)));
        if (c.changed)
        {
            EXPECT_EQ(shown, "Hello there\r") << "the working copy holds the change";
        }
        else
        {
            EXPECT_EQ(after, before) << "the working copy is not written";
        }
        EXPECT_THAT(Logged(), ElementsAre(kPrintIn, kWordIn, kPrinted, kWordOut, kPrintOut));
    }
}

TEST_F(Printing, AWordErrorWhilePrintingIsLoggedAndPrintEndsNormally)
{
    struct Case
    {
        const char* name;
        const char* member;
        bool dispatchError; // Word's own error, else a COM status
        // A failing call is journaled too. When the question for Saved fails, the list ends there:
        // neither Save nor PrintOut follows.
        std::vector<std::string> calls;
    } cases[] = {
        {"Word's error while printing",
         "Document.PrintOut",
         true,
         {"1 get Document.Saved", "1 call Document.PrintOut"}},
        {"Word gone while printing",
         "Document.PrintOut",
         false,
         {"1 get Document.Saved", "1 call Document.PrintOut"}},
        {"Word's error while asking for changes", "Document.Saved", true, {"1 get Document.Saved"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        // The two kinds of failure are logged in different forms: Word's own error with its number
        // and description, a COM status with the system's text, which is looked up here rather
        // than written out.
        if (c.dispatchError)
        {
            platform::word::test::FailNextCall(c.member, 4198, "Command failed");
            error = "PrintWithWord - Run-time error '4198': Command failed";
        }
        else
        {
            platform::word::test::FailNextCallWithStatus(c.member, RPC_E_DISCONNECTED);
            error = "PrintWithWord - COM Error: " +
                    platform::AnsiToUtf8(SystemMessageText(RPC_E_DISCONNECTED).GetString());
        }
        Forget();

        ctrl->Print();

        // Unlike a cancelled batch, an error still gives both "out" lines.
        EXPECT_THAT(Logged(), ElementsAre(kPrintIn, kWordIn, error, kWordOut, kPrintOut));
        EXPECT_THAT(Calls(), ElementsAreArray(c.calls));
        EXPECT_EQ(Jobs(), 0);
        EXPECT_EQ(AfxWaitCursorCount(), 0);
        EXPECT_THAT(MessageBoxes(), IsEmpty()) << "the user is told nothing";
    }
}

TEST_F(Printing, WithoutADocumentInWordNothingIsPrintedAndTheLogSaysSo)
{
    // A second control beside the fixture's, whose document stays open in Word; the empty call
    // list shows that Print does not fall back on that one. The object is reference counted and
    // ends with ExternalRelease, and the checks before it are EXPECTs so that it is reached.
    InProcessCtrl* empty = new InProcessCtrl;
    Forget();

    empty->Print();

    EXPECT_THAT(Logged(),
                ElementsAre(kPrintIn, kWordIn,
                            "PrintWithWord - no document is open in Word; nothing is printed.",
                            kWordOut, kPrintOut));
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(Jobs(), 0);
    empty->ExternalRelease();
}

TEST_F(Printing, EveryDocumentOfABatchStepsTheBarTwice)
{
    // Four documents: each is loaded (its checkpoint), then printed (the second one).
    ctrl->OpenProgressBar(4);
    for (int document = 0; document < 4; ++document)
    {
        ASSERT_TRUE(ctrl->HostProgressCheckpoint(TRUE));
        ctrl->Print();
    }
    // Four documents with two steps each make eight steps. 100 / 8 is 12 in whole numbers, and 8 *
    // 12 = 96, so the bar stops short of 100.
    EXPECT_EQ(BarPosition(), 96);
    EXPECT_EQ(Jobs(), 4);
    EXPECT_TRUE(IsWindowVisible(ctrl->m_pProgressWnd->GetSafeHwnd()));
    EXPECT_THAT(MessageBoxes(), IsEmpty());
}
} // namespace
