// Handing a file to the user in a visible Word (ModifyWithWord), reading the working file again
// after they saved it there (Reload), and showing the Word document's current state (Refresh):
// the calls made on each Word, the files written, what the editor shows and Word's errors.
#include "tests/word/WordDocumentFixture.h"

#include "platform/user/MessageBox.h"
#include "platform/word/WordDesktop.h"

#include <gmock/gmock.h>

#include <cstring>

using ::testing::Contains;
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
    // n counts the Words in the order they were started, so it depends on the case: 2 when the
    // control's hidden Word is already there, 1 when no Word was started before.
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
    // The cast gives both elements the type const char*; a bare nullptr would leave the loop's
    // list without a single element type.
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
    // The change leaves Word's document unsaved, which is what brings Document.Save into the calls
    // below. With an unchanged copy that step is left out, as in the case where Word cannot start.
    ChangeInWord("world", "there");
    ctrl->ModifyWithWord(kWorkingCopy);

    // The order carries the result. Save has to come before Close, because Close is told not to
    // save and would drop "there"; Close has to come before Documents.Open, so that the hidden
    // Word has let go of the file when the visible one takes it.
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

    // wdDoNotSaveChanges as a 16-bit integer, the other two missing.
    EXPECT_THAT(ArgumentsOfEachCall("Document.Close"),
                ElementsAre(ElementsAre("2=0", "10=0x80020004", "10=0x80020004")));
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
    // Set after the working copy is open, because opening it needs a Word that starts. The failure
    // then meets the second Word, the one for the user.
    platform::word::test::SetCreationFailure(CO_E_SERVER_EXEC_FAILURE);
    ctrl->ModifyWithWord(kWorkingCopy);

    // The copy is unchanged, so Saved is asked and Save is skipped. Close has already happened
    // when the start fails, which leaves the file open in no Word.
    EXPECT_THAT(Calls(), ElementsAre("1 get Document.Saved", "1 call Document.Close"));
    ASSERT_EQ(Words().size(), 1u);
    EXPECT_THAT(Words()[0].documents, IsEmpty());
    const auto boxes = MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // A Word that cannot be started is reported to the user in a box and not logged; errors raised
    // by a Word that did start go the other way, to the log without a box.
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
        // The member whose next call fails. The rows follow ModifyWithWord's own order, and calls
        // ends with the failing call itself: for Document.Save it is Saved, Save and nothing
        // after.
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
        // Every row numbers its calls from 1 and counts its Words from none, so it needs a control
        // and Words of its own.
        NewControl();
        OpenWorkingCopy();
        ChangeInWord("world", "there");
        // Armed once the copy is open: opening it uses Documents.Open as well and would otherwise
        // take the failure meant for ModifyWithWord.
        FailNext(c.member, c.wordError);
        ctrl->ModifyWithWord(kWorkingCopy);

        EXPECT_THAT(Calls(), ElementsAreArray(c.calls)) << "the steps after the error are skipped";
        // The label in the log is the constructor's, although the error arises in ModifyWithWord.
        // The test fixes this text, so giving the method a label of its own would change the
        // expected line.
        EXPECT_THAT(Logged(), ElementsAre(ErrorLine("CQuillaretCtrl constructed", c.wordError)));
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
    // Three Words now: the hidden one, the visible one left empty by the failed attempt, and a new
    // visible one. A hand-over starts its own Word and does not reuse an earlier visible one.
    ASSERT_EQ(Words().size(), 3u);
    EXPECT_THAT(Words()[2].documents, ElementsAre(kWorkingCopy));
}
} // namespace

namespace
{
// The working-file name the fixture's clock gives, and one millisecond later.
const char* const kRefreshed = "C:\\Temp\\Quillaret\\20240131_081502_045.rtf";
const char* const kRefreshedLater = "C:\\Temp\\Quillaret\\20240131_081502_046.rtf";

class ReloadAndRefresh : public WordDocumentFixture
{
};

TEST_F(ReloadAndRefresh, ReloadWithoutARunningWordOnlyLogs)
{
    // The name is set by hand, so that the absence of a running Word is the sole reason to stop.
    // Reload leaves before ReadRtfFile, which is why neither its lines nor "Reload() - out" are
    // logged.
    ctrl->m_strFileName = kWorkingCopy;
    ctrl->SetString("shown before");
    Forget();
    ctrl->Reload();
    EXPECT_THAT(Logged(), ElementsAre("Reload() - in", "No word Applications are running"));
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_EQ(EditorText(), "shown before");
}

TEST_F(ReloadAndRefresh, ReloadShowsTheFileAsItIsOnDiskAndOpensItAgainInWord)
{
    OpenWorkingCopy();
    WriteFile(kWorkingCopy, "{\\rtf1\\ansi Changed outside\\par}");
    ctrl->Reload();

    EXPECT_EQ(EditorText(), "Changed outside");
    EXPECT_EQ(ctrl->m_strRtf.Str(), "{\\rtf1\\ansi Changed outside\\par}");
    EXPECT_EQ(ctrl->m_pRawRtf, nullptr) << "the raw buffer is freed once streamed";
    const auto logged = Logged();
    ASSERT_GE(logged.size(), 4u);
    EXPECT_EQ(logged.front(), "Reload() - in");
    EXPECT_EQ(logged[1], "ReadRtfFile - in");
    EXPECT_EQ(logged[2], "ReadRtfFile - out and return TRUE");
    EXPECT_THAT(logged, Contains("OpenWord - 종료2"));
    EXPECT_EQ(logged.back(), "Reload() - out");
    EXPECT_THAT(Calls(), Contains("1 call Documents.Open"));
    EXPECT_EQ(Words()[0].documents.back(), kWorkingCopy);
}

TEST_F(ReloadAndRefresh, ReloadOfAFileThatCannotBeReadLeavesTheEditorAlone)
{
    OpenWorkingCopy();
    ctrl->SetString("shown before");
    // A raw buffer left from an earlier read is not the file's: it is not shown either.
    ctrl->m_pRawRtf = new BYTE[32]();
    // The text is 13 bytes long and the remaining 19 of the 32 were zeroed by new, so the stale
    // text is terminated and would be shown if Reload streamed whatever the buffer holds.
    std::memcpy(ctrl->m_pRawRtf, "{\\rtf1 stale}", 13);
    // A Word is running, so Reload passes that check and fails at reading. The failed read ends it
    // there, before the editor is touched.
    ctrl->m_strFileName = "C:\\Temp\\Quillaret\\missing.rtf";
    Forget();
    ctrl->Reload();

    EXPECT_EQ(EditorText(), "shown before");
    EXPECT_THAT(Logged(), Contains("ReadRtfFile - out and return FALSE"));
    EXPECT_THAT(Logged(), ::testing::Not(Contains("Reload() - out")));
    EXPECT_EQ(MessageBoxes().size(), 1u) << "the file error's message";
}

TEST_F(ReloadAndRefresh, ReloadRightAfterModifyWithWordShowsWhatTheHiddenWordSaved)
{
    OpenWorkingCopy();
    ChangeInWord("world", "there");
    ctrl->ModifyWithWord(kWorkingCopy);
    // The user need not save anything for this: ModifyWithWord had the hidden Word save "there"
    // before the visible one opened the file, so the disk is already up to date.
    ctrl->Reload();
    EXPECT_EQ(EditorText(), "Hello there");
}

TEST_F(ReloadAndRefresh, ThePersonsEditInTheVisibleWordReachesTheEditorByReload)
{
    OpenWorkingCopy();
    ctrl->ModifyWithWord(kWorkingCopy);
    const auto visible = person::VisibleWords();
    ASSERT_EQ(visible.size(), 1u);
    ASSERT_EQ(visible[0].documents.size(), 1u);
    EXPECT_EQ(visible[0].documents[0].path, kWorkingCopy);
    const int word = visible[0].index;
    ASSERT_TRUE(person::Replace(word, "world", "from Word"));
    Forget();
    ctrl->Reload();
    EXPECT_EQ(EditorText(), "Hello world") << "not saved yet: the file is as it was";

    ASSERT_TRUE(person::Save(word));
    ctrl->Reload();
    EXPECT_EQ(EditorText(), "Hello from Word");
    EXPECT_TRUE(Words()[1].running) << "the user's Word is never quit by the control";
}

TEST_F(ReloadAndRefresh, ReloadCarriesOnAfterWordsErrorInOpenWord)
{
    OpenWorkingCopy();
    WriteFile(kWorkingCopy, "{\\rtf1\\ansi Changed outside\\par}");
    // Fails the next Documents.Open, which is the one Reload makes through OpenWord. The error
    // stays inside OpenWord, under the label SetTextRtf, so Reload still reaches its last line and
    // the editor shows the file.
    platform::word::test::FailNextCall("Documents.Open", 5792, WordText(5792));
    ctrl->Reload();
    EXPECT_THAT(Logged(), Contains("SetTextRtf - Run-time error '5792': " + WordText(5792)))
        << "OpenWord reports its own errors";
    EXPECT_EQ(EditorText(), "Changed outside");
    EXPECT_EQ(Logged().back(), "Reload() - out");
}

TEST_F(ReloadAndRefresh, RefreshShowsTheWordDocumentFromANewWorkingFile)
{
    OpenWorkingCopy();
    ChangeInWord("world", "there");
    ctrl->SetString("typed but never in Word");
    Forget();
    ctrl->Refresh();

    EXPECT_EQ(EditorText(), "Hello there") << "what was typed is gone";
    ASSERT_TRUE(Exists(kRefreshed));
    EXPECT_THAT(ReadFile(kRefreshed), HasSubstr("Hello there"));
    EXPECT_EQ(ctrl->m_strFileName.Str(), kWorkingCopy) << "the file name stays the earlier copy";
    // SaveAs is the whole exchange with Word: the new file is then read from disk and streamed
    // into the editor, as the log order of ReadRtfFile, then SetRTF, shows.
    EXPECT_THAT(Calls(), ElementsAre("1 call Document.SaveAs"));
    EXPECT_THAT(Logged(), ElementsAre("ReadRtfFile - in", "ReadRtfFile - out and return TRUE",
                                      "SetRTF - in", "SetRTF - out"));
    EXPECT_EQ(ctrl->m_pRawRtf, nullptr);
    EXPECT_THAT(Words()[0].documents, Contains(kRefreshed)) << "Word's document was renamed";

    // SaveRtfFile now writes the refreshed file; Reload reads the earlier copy.
    ChangeInWord("there", "again");
    ctrl->SaveRtfFile();
    EXPECT_THAT(ReadFile(kRefreshed), HasSubstr("Hello again"));
    EXPECT_EQ(ReadFile(kWorkingCopy), kDocumentText);
    ctrl->Reload();
    EXPECT_EQ(EditorText(), "Hello world");
}

TEST_F(ReloadAndRefresh, TwoRefreshesInOneMillisecondWriteTheSameFile)
{
    OpenWorkingCopy();
    ctrl->Refresh();
    ChangeInWord("world", "there");
    // The test clock stands still, so both calls build the name ending in 081502_045 and the
    // second overwrites the first file.
    ctrl->Refresh();
    EXPECT_THAT(Calls(), ElementsAre("1 call Document.SaveAs"));
    EXPECT_EQ(platform::word::test::Journal()[0].arguments[0].value, kRefreshed)
        << "the second save goes to the file the first one wrote";
    EXPECT_THAT(WorkingFiles(), ElementsAre("20240102_030405_006.rtf", "20240131_081502_045.rtf"));
    EXPECT_EQ(EditorText(), "Hello there");

    platform::test::AdvanceClock(1);
    ctrl->Refresh();
    EXPECT_TRUE(Exists(kRefreshedLater));
}

TEST_F(ReloadAndRefresh, RefreshLogsWordsErrorsUnderSaveRtfFileAndStops)
{
    for (long wordError : {4198L, 0L})
    {
        SCOPED_TRACE(wordError);
        NewControl();
        OpenWorkingCopy();
        ctrl->SetString("shown before");
        Forget();
        // SaveAs is the first step, so its failure stops Refresh before the read: no ReadRtfFile
        // line follows and the editor keeps its text.
        FailNext("Document.SaveAs", wordError);
        ctrl->Refresh();
        EXPECT_THAT(Logged(), ElementsAre(ErrorLine("SaveRtfFile", wordError)));
        EXPECT_EQ(EditorText(), "shown before");
        EXPECT_FALSE(Exists(kRefreshed));
        EXPECT_THAT(MessageBoxes(), IsEmpty());
    }
}

TEST_F(ReloadAndRefresh, RefreshWithoutAWordDocumentReportsTheMissingFileOnly)
{
    ctrl->SetString("shown before");
    Forget();
    ctrl->Refresh();
    // Without a document SaveAs is skipped, yet Refresh still tries to read the name it has built.
    // Nothing wrote that file, so the read fails and gives the logged error and the box.
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_THAT(Logged(), ElementsAre("ReadRtfFile - in",
                                      "CQuillaretCtrl::GetFileObjectError(CFileException &e, "
                                      "FileName: " + std::string(kRefreshed) + ")",
                                      "ReadRtfFile - out and return FALSE"));
    EXPECT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(EditorText(), "shown before");
}

TEST_F(ReloadAndRefresh, RefreshRefusesAWorkingFolderTooLongForTheName)
{
    // 236 bytes: the name would need 261 with its terminating zero.
    const std::string folder = "C:\\Temp\\" + std::string(120, 'a') + "\\" + std::string(107, 'b');
    // 8 characters up to and including the backslash after Temp, then 120, a backslash and 107
    // make 236. A backslash and the 23 characters of 20240131_081502_045.rtf bring it to 260, and
    // the terminating zero to 261, one more than MAX_PATH.
    ASSERT_EQ(folder.size(), 236u);
    CreateDirectoryA(("C:\\Temp\\" + std::string(120, 'a')).c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    app->m_strTempFolder = folder.c_str();
    OpenWorkingCopy();
    ctrl->SetString("shown before");
    Forget();
    ctrl->Refresh();

    EXPECT_THAT(Calls(), IsEmpty()) << "Word is not asked to write a cut name";
    EXPECT_THAT(Logged(), ElementsAre("Refresh - the working folder's path is too long for a "
                                      "file name: " +
                                      folder + "\\20240131_081502_045.rtf"));
    EXPECT_EQ(EditorText(), "shown before");
    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    int files = 0;
    // FindFirstFileA has already filled data with the first entry, hence the do-while. The entries
    // . and .. carry the directory attribute and add 0, so an empty folder gives 0.
    if (find != INVALID_HANDLE_VALUE)
    {
        do
            files += (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : 1;
        while (FindNextFileA(find, &data));
        FindClose(find);
    }
    EXPECT_EQ(files, 0);
    EXPECT_THAT(WorkingFiles(), ElementsAre("20240102_030405_006.rtf"));
    // Destroying a control empties the folder named here, so the usual one is put back before the
    // test ends.
    app->m_strTempFolder = kWorkingFolder;
}
} // namespace
