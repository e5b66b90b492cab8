// Handing a file to the user in a visible Word (ModifyWithWord), reading the working file again
// after they saved it there (Reload), and showing the Word document's current state (Refresh):
// the calls made on each Word, the files written, what the editor shows and Word's errors.
#include "tests/word/WordDocumentFixture.h"

#include "platform/user/MessageBox.h"
#include "platform/word/WordDesktop.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace
{
namespace person = platform::word::person;

const char* const kBadFileName = "파일명이 올바르지 않습니다.";
const char* const kWordNotStarted = "MS Word를 실행하지 못하였습니다.\n";

class EditInWord : public WordDocumentFixture
{
};

// ModifyWithWord's calls on the visible Word numbered n.
std::vector<std::string> VisibleWordCalls(int n)
{
    const std::string w = std::to_string(n) + " ";
    return {w + "put Application.Visible", w + "get Application.Documents",
            w + "call Documents.Open"};
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(EditInWord, ModifyWithWordWithoutANameSaysSoAndLeavesWordAlone)
{
    OpenWorkingCopy();
    for (const char* name : {"", static_cast<const char*>(nullptr)})
    {
        Forget();
        ctrl->ModifyWithWord(name);
        const auto boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(platform::AnsiToUtf8(boxes[0].text), kBadFileName);
        EXPECT_EQ(boxes[0].caption, "Quillaret");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(boxes[0].owner, ctrl->GetSafeHwnd());
        EXPECT_THAT(Calls(), IsEmpty());
        EXPECT_THAT(Logged(), IsEmpty());
        ASSERT_EQ(Words().size(), 1u);
        EXPECT_THAT(Words()[0].documents, ElementsAre(kWorkingCopy)) << "the copy stays open";
    }
}

TEST_F(EditInWord, ModifyWithWordSavesAndClosesTheCopyThenOpensTheFileInAVisibleWord)
{
    OpenWorkingCopy();
    ChangeInWord("world", "there");
    ctrl->ModifyWithWord(kWorkingCopy);

    EXPECT_THAT(Calls(), ElementsAreArray(Concat({"1 get Document.Saved", "1 call Document.Save",
                                                  "1 call Document.Close"},
                                                 VisibleWordCalls(2))));
    EXPECT_THAT(ReadFile(kWorkingCopy), HasSubstr("Hello there")) << "saved before it was closed";
    const auto words = Words();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_THAT(words[0].documents, IsEmpty()) << "the hidden Word holds the file no more";
    EXPECT_FALSE(words[0].visible);
    EXPECT_TRUE(words[1].running) << "the user's Word stays";
    EXPECT_TRUE(words[1].visible);
    EXPECT_THAT(words[1].documents, ElementsAre(kWorkingCopy));
    EXPECT_THAT(Logged(), IsEmpty());
    EXPECT_THAT(MessageBoxes(), IsEmpty());
    EXPECT_EQ(AfxWaitCursorCount(), 0);

    // The Document.Close argument: wdDoNotSaveChanges as a 16-bit integer, the others missing.
    for (const auto& e : platform::word::test::Journal())
        if (e.member == "Document.Close")
        {
            ASSERT_EQ(e.arguments.size(), 3u);
            EXPECT_EQ(e.arguments[0].valueType, VT_I2);
            EXPECT_EQ(e.arguments[0].value, "0");
            EXPECT_EQ(e.arguments[1].value, "0x80020004");
            EXPECT_EQ(e.arguments[2].value, "0x80020004");
        }
}

TEST_F(EditInWord, ModifyWithWordWithoutAWorkingCopyOnlyStartsTheVisibleWord)
{
    ctrl->ModifyWithWord(kWorkingCopy);
    EXPECT_THAT(Calls(), ElementsAreArray(VisibleWordCalls(1)));
    ASSERT_EQ(Words().size(), 1u);
    EXPECT_TRUE(Words()[0].visible);
    EXPECT_THAT(Words()[0].documents, ElementsAre(kWorkingCopy));
}

TEST_F(EditInWord, ModifyWithWordWhenWordCannotStartHasClosedTheCopyAlready)
{
    OpenWorkingCopy();
    platform::word::test::SetCreationFailure(CO_E_SERVER_EXEC_FAILURE);
    ctrl->ModifyWithWord(kWorkingCopy);

    EXPECT_THAT(Calls(), ElementsAre("1 get Document.Saved", "1 call Document.Close"));
    ASSERT_EQ(Words().size(), 1u);
    EXPECT_THAT(Words()[0].documents, IsEmpty());
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(platform::AnsiToUtf8(boxes[0].text), kWordNotStarted);
    EXPECT_EQ(boxes[0].caption, "Quillaret");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    EXPECT_THAT(Logged(), IsEmpty());
    EXPECT_EQ(AfxWaitCursorCount(), 0);
}

TEST_F(EditInWord, ModifyWithWordLogsWordsErrorsUnderTheConstructorsLabel)
{
    struct Case
    {
        const char* member;
        long wordError; // 0: a COM status
        std::vector<std::string> calls;
        size_t words; // Words started within the case
    } cases[] = {
        {"Document.Saved", 5825, {"1 get Document.Saved"}, 1},
        {"Document.Save", 4198, {"1 get Document.Saved", "1 call Document.Save"}, 1},
        {"Document.Close", 0,
         {"1 get Document.Saved", "1 call Document.Save", "1 call Document.Close"}, 1},
        {"Application.Visible", 0,
         {"1 get Document.Saved", "1 call Document.Save", "1 call Document.Close",
          "2 put Application.Visible"},
         2},
        {"Documents.Open", 5174,
         Concat({"1 get Document.Saved", "1 call Document.Save", "1 call Document.Close"},
                VisibleWordCalls(2)),
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.member);
        NewControl();
        OpenWorkingCopy();
        ChangeInWord("world", "there");
        if (c.wordError != 0)
            platform::word::test::FailNextCall(c.member, c.wordError, WordText(c.wordError));
        else
            platform::word::test::FailNextCallWithStatus(c.member, RPC_E_DISCONNECTED);
        ctrl->ModifyWithWord(kWorkingCopy);

        EXPECT_THAT(Calls(), ElementsAreArray(c.calls)) << "the steps after the error are skipped";
        const std::string line =
            c.wordError != 0 ? "CQuillaretCtrl constructed - Run-time error '" +
                                   std::to_string(c.wordError) + "': " + WordText(c.wordError)
                             : "CQuillaretCtrl constructed - COM Error: " +
                                   SystemText(RPC_E_DISCONNECTED);
        EXPECT_THAT(Logged(), ElementsAre(line));
        EXPECT_THAT(MessageBoxes(), IsEmpty());
        EXPECT_EQ(AfxWaitCursorCount(), 0);
        EXPECT_EQ(Words().size(), c.words);
    }
}

TEST_F(EditInWord, ModifyWithWordOfAMissingFileLogsWordsErrorAndTheControlGoesOn)
{
    OpenWorkingCopy();
    const char* missing = "C:\\Temp\\Quillaret\\missing.rtf";
    ctrl->ModifyWithWord(missing);

    EXPECT_THAT(Logged(), ElementsAre("CQuillaretCtrl constructed - Run-time error '5174': " +
                                      WordText(5174) + "\r\n(" + missing + ")"));
    ASSERT_EQ(Words().size(), 2u);
    EXPECT_TRUE(Words()[1].visible) << "the user's Word is up, without the file";
    EXPECT_THAT(Words()[1].documents, IsEmpty());
    EXPECT_EQ(AfxWaitCursorCount(), 0);

    // The control works on: its working copy opens again in its Word and can be handed over.
    ctrl->OpenWord(kWorkingCopy);
    EXPECT_THAT(Words()[0].documents, ElementsAre(kWorkingCopy));
    Forget();
    ctrl->ModifyWithWord(kWorkingCopy);
    EXPECT_THAT(Logged(), IsEmpty());
    ASSERT_EQ(Words().size(), 3u);
    EXPECT_THAT(Words()[2].documents, ElementsAre(kWorkingCopy));
}
} // namespace
