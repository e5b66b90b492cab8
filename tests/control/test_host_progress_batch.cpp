// The host's progress batch on the control: OpenProgressBar's window and step, the checkpoint
// each batch document passes twice, Esc cancelling the batch, and CloseProgressBar with and
// without a window and with the documents left open in the control's Word.
#include "tests/support/InProcessControl.h"

#include "platform/user/MessageBox.h"
#include "platform/user/winuser.h"
#include "progress/ProgressWnd.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
class HostProgressBatch : public InProcessControl
{
protected:
    CProgressWnd* Window() const { return ctrl->m_pProgressWnd; }
    HWND WindowHandle() const { return Window() != nullptr ? Window()->GetSafeHwnd() : nullptr; }
    int Position()
    {
        int pos = Window()->SetPos(0);
        Window()->SetPos(pos);
        return pos;
    }
    static std::string Text(HWND hwnd)
    {
        char text[256] = {};
        GetWindowTextA(hwnd, text, sizeof text);
        return platform::AnsiToUtf8(text);
    }
};

TEST_F(HostProgressBatch, FourDocumentsStepByTwelveToNinetySix)
{
    ctrl->OpenProgressBar(4);

    EXPECT_EQ(ctrl->m_nHostProgressStep, 12);
    EXPECT_TRUE(ctrl->m_bHostProgress);
    ASSERT_NE(WindowHandle(), nullptr);
    EXPECT_TRUE(IsWindowVisible(WindowHandle()));
    EXPECT_EQ(Text(WindowHandle()), "인쇄") << "themed: the caption shows no percentage";
    EXPECT_EQ(Text(GetDlgItem(WindowHandle(), 11)),
              "문서를 출력하고 있습니다.\n\n취소를 원하시면 취소버튼을 눌러주세요");
    EXPECT_EQ(Position(), 0);
    EXPECT_THAT(Logged(), IsEmpty());

    // Each document: its text is set, then it is printed.
    for (int checkpoint = 0; checkpoint < 8; ++checkpoint)
        EXPECT_TRUE(ctrl->HostProgressCheckpoint(checkpoint % 2 == 0));
    EXPECT_EQ(Position(), 96);
    EXPECT_THAT(MessageBoxes(), IsEmpty());
}

TEST_F(HostProgressBatch, EscWhileItPumpsCancelsTheNextDocument)
{
    ctrl->OpenProgressBar(3);
    ASSERT_TRUE(ctrl->HostProgressCheckpoint(TRUE));
    // Esc is typed while the first document is being printed.
    PostMessageA(WindowHandle(), WM_CHAR, VK_ESCAPE, 0);
    EXPECT_TRUE(ctrl->HostProgressCheckpoint(FALSE));
    EXPECT_TRUE(Window()->m_bCancelled);
    EXPECT_FALSE(IsWindowVisible(WindowHandle()));
    const int cancelledAt = Position();

    EXPECT_FALSE(ctrl->HostProgressCheckpoint(TRUE));
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(platform::AnsiToUtf8(boxes[0].text), "문서 인쇄를 취소하였습니다.");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(Position(), cancelledAt) << "the skipped document does not step the bar";
    EXPECT_FALSE(IsWindowVisible(WindowHandle()));
}

TEST_F(HostProgressBatch, OutsideABatchTheCheckpointDoesNothing)
{
    EXPECT_TRUE(ctrl->HostProgressCheckpoint(TRUE));
    // A repair's own progress window is no batch either.
    ctrl->m_pProgressWnd = new CProgressWnd;
    ASSERT_TRUE(Window()->Create(nullptr, "Progress", TRUE));
    Window()->SetRange(0, 1000, 1);
    Window()->SetStep(125);
    EXPECT_TRUE(ctrl->HostProgressCheckpoint(TRUE));
    EXPECT_EQ(Position(), 0);
}

TEST_F(HostProgressBatch, ACountBelowOneIsABatchOfOneAndIsLogged)
{
    for (short nMax : {0, -3})
    {
        Forget();
        ctrl->OpenProgressBar(nMax);
        EXPECT_EQ(ctrl->m_nHostProgressStep, 50);
        EXPECT_THAT(Logged(), ElementsAre("OpenProgressBar - nMax " + std::to_string(nMax) +
                                          " is no document count; a batch of 1 is shown"));
        EXPECT_TRUE(ctrl->HostProgressCheckpoint(TRUE));
        EXPECT_EQ(Position(), 50);
    }
}

TEST_F(HostProgressBatch, ASecondOpenReplacesTheWindow)
{
    ctrl->OpenProgressBar(2);
    HWND first = WindowHandle();
    ctrl->HostProgressCheckpoint(TRUE);
    ctrl->OpenProgressBar(5);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(ctrl->m_nHostProgressStep, 10);
    EXPECT_EQ(Position(), 0);
}

TEST_F(HostProgressBatch, CloseFillsTheBarDestroysTheWindowAndRemembersWhereItWas)
{
    ctrl->OpenProgressBar(4);
    HWND window = WindowHandle();
    SetWindowPos(window, nullptr, 120, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Forget();

    ctrl->CloseProgressBar();

    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ctrl->m_pProgressWnd, nullptr);
    EXPECT_FALSE(ctrl->m_bHostProgress);
    EXPECT_EQ(app->GetProfileInt("Settings", "X", -1), 120u);
    EXPECT_EQ(app->GetProfileInt("Settings", "Y", -1), 80u);
    // No Word of the control: no Word call.
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_THAT(Logged(), IsEmpty());

    // Without a window it only ends the batch.
    ctrl->m_bHostProgress = TRUE;
    ctrl->CloseProgressBar();
    EXPECT_FALSE(ctrl->m_bHostProgress);
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(HostProgressBatch, CloseClosesTheDocumentsLeftInTheControlsWord)
{
    const std::string document = std::string(kWorkingFolder) + "\\20240102_030405_006.rtf";
    WriteFile(document, "{\\rtf1\\ansi Hello\\par}");
    ctrl->OpenWord(document.c_str());
    ctrl->OpenProgressBar(1);
    Forget();

    ctrl->CloseProgressBar();

    EXPECT_THAT(Calls(), ElementsAre("1 get Documents.Count", "1 call Documents.Close",
                                     "1 put Application.Visible"));
    const auto journal = platform::word::test::Journal();
    ASSERT_EQ(journal.size(), 3u);
    std::vector<std::string> closeArgs;
    for (const auto& a : journal[1].arguments)
        closeArgs.push_back(std::to_string(a.valueType) + "=" + a.value);
    EXPECT_THAT(closeArgs, ElementsAre("2=0", "2=0", "10=0x80020004"));
    EXPECT_THAT(Words()[0].documents, IsEmpty());
    EXPECT_TRUE(Words()[0].running);
    EXPECT_THAT(Logged(), IsEmpty());

    // With none left open, nothing more is closed.
    Forget();
    ctrl->CloseProgressBar();
    EXPECT_THAT(Calls(), ElementsAre("1 get Documents.Count"));
}

TEST_F(HostProgressBatch, WordErrorsWhileClosingAreLoggedAndTheCloseEnds)
{
    const std::string document = std::string(kWorkingFolder) + "\\20240102_030405_006.rtf";
    WriteFile(document, "{\\rtf1\\ansi Hello\\par}");
    ctrl->OpenWord(document.c_str());
    ctrl->OpenProgressBar(1);
    platform::word::test::FailNextCall("Documents.Close", 4198, "Command failed");
    Forget();

    ctrl->CloseProgressBar();

    EXPECT_THAT(Logged(), ElementsAre("SetTextRtf - Run-time error '4198': Command failed"));
    EXPECT_THAT(Calls(), ElementsAre("1 get Documents.Count", "1 call Documents.Close"));
    EXPECT_EQ(ctrl->m_pProgressWnd, nullptr);
    EXPECT_FALSE(ctrl->m_bHostProgress);
}
} // namespace
