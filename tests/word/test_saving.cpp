// Saving the control's Word document: in place only when Word has unsaved changes
// (SaveRtfFile), and under a name the user chooses in the Save As dialog, which then becomes
// the control's document (SaveRtfFileAs). Word's errors are logged under SaveRtfFile's label.
#include "tests/word/WordDocumentFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace
{
class Saving : public WordDocumentFixture
{
};

TEST_F(Saving, SaveRtfFileSavesOnlyADocumentWithUnsavedChanges)
{
    OpenWorkingCopy();
    ctrl->SaveRtfFile();
    EXPECT_THAT(Calls(), ElementsAre("1 get Document.Saved")) << "a saved document is not saved";
    EXPECT_THAT(Logged(), ElementsAre("SaveRtfFile - in", "SaveRtfFile - out"));
    EXPECT_EQ(AfxWaitCursorCount(), 0);

    ChangeInWord("world", "there");
    ctrl->SaveRtfFile();
    EXPECT_THAT(Calls(), ElementsAre("1 get Document.Saved", "1 call Document.Save"));
    EXPECT_THAT(ReadFile(kWorkingCopy), HasSubstr("Hello there"));
    EXPECT_THAT(Logged(), ElementsAre("SaveRtfFile - in", "SaveRtfFile - out"));
    EXPECT_EQ(AfxWaitCursorCount(), 0);
}

TEST_F(Saving, SaveRtfFileWithoutAWordDocumentOnlyLogs)
{
    ctrl->SaveRtfFile();
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_THAT(Logged(), ElementsAre("SaveRtfFile - in", "SaveRtfFile - out"));
    EXPECT_THAT(MessageBoxes(), IsEmpty());
}

TEST_F(Saving, SaveRtfFileLogsWordsErrorsAndEnds)
{
    struct Case
    {
        const char* member;
        long wordError; // Word's error number; 0: the call fails with a COM status
        std::string line;
    } cases[] = {
        {"Document.Saved", 5825, "SaveRtfFile - Run-time error '5825': " + WordText(5825)},
        {"Document.Saved", 0, "SaveRtfFile - COM Error: " + SystemText(RPC_E_DISCONNECTED)},
        {"Document.Save", 4198, "SaveRtfFile - Run-time error '4198': " + WordText(4198)},
        {"Document.Save", 0, "SaveRtfFile - COM Error: " + SystemText(RPC_E_DISCONNECTED)},
    };
    OpenWorkingCopy();
    ChangeInWord("world", "there");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.member) + (c.wordError ? " Word error" : " COM error"));
        if (c.wordError != 0)
            platform::word::test::FailNextCall(c.member, c.wordError, WordText(c.wordError));
        else
            platform::word::test::FailNextCallWithStatus(c.member, RPC_E_DISCONNECTED);
        Forget();
        ctrl->SaveRtfFile();
        EXPECT_THAT(Logged(), ElementsAre("SaveRtfFile - in", c.line, "SaveRtfFile - out"));
        EXPECT_EQ(AfxWaitCursorCount(), 0);
        EXPECT_THAT(MessageBoxes(), IsEmpty()) << "nothing is shown to the user";
        EXPECT_THAT(ReadFile(kWorkingCopy), Not(HasSubstr("there"))) << "nothing was saved";
    }
}
} // namespace
