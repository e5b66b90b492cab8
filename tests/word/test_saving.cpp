// Saving the control's Word document: in place only when Word has unsaved changes
// (SaveRtfFile), and under a name the user chooses in the Save As dialog, which then becomes
// the control's document (SaveRtfFileAs). Word's errors are logged under SaveRtfFile's label.
#include "tests/word/WordDocumentFixture.h"

#include "platform/user/MessageBox.h"

#include <gmock/gmock.h>

#include <functional>
#include <sys/stat.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace
{
// Adds nothing to the base fixture and only gives the tests of saving in place a suite of their
// own. They follow one pattern: open the working copy, change the text in Word or leave it, call
// SaveRtfFile, then compare Word's calls, the log and the file on disk.
class Saving : public WordDocumentFixture
{
};

// SaveRtfFile asks Word for Document.Saved and calls Document.Save only on a false answer. A
// document without changes thus costs one call and leaves its file untouched.
TEST_F(Saving, SaveRtfFileSavesOnlyADocumentWithUnsavedChanges)
{
    OpenWorkingCopy();
    ctrl->SaveRtfFile();
    EXPECT_THAT(Calls(), ElementsAre("1 get Document.Saved")) << "a saved document is not saved";
    EXPECT_THAT(Logged(), ElementsAre("SaveRtfFile - in", "SaveRtfFile - out"));
    // A count of zero means that each wait cursor that was begun has also been ended. The error
    // tests check the same, because an exception must not leave the hourglass standing.
    EXPECT_EQ(AfxWaitCursorCount(), 0);

    // Changes the text in Word alone: the document becomes "Hello there" while the file still says
    // "Hello world", which makes Word report it as unsaved.
    ChangeInWord("world", "there");
    ctrl->SaveRtfFile();
    EXPECT_THAT(Calls(), ElementsAre("1 get Document.Saved", "1 call Document.Save"));
    EXPECT_THAT(ReadFile(kWorkingCopy), HasSubstr("Hello there"));
    EXPECT_THAT(Logged(), ElementsAre("SaveRtfFile - in", "SaveRtfFile - out"));
    EXPECT_EQ(AfxWaitCursorCount(), 0);
}

// With an empty connection the property reads as FALSE, which looks like unsaved changes, but a
// Save on it makes no call either. The two log lines are all that remains of the request.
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
    } cases[] = {
        {"Document.Saved", 5825},
        {"Document.Saved", 0},
        {"Document.Save", 4198},
        {"Document.Save", 0},
    };
    // One document serves all rows. As none of the failures gets to a completed save, the change
    // stays pending and each row again starts from an unsaved document.
    OpenWorkingCopy();
    ChangeInWord("world", "there");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.member) + (c.wordError ? " Word error" : " COM error"));
        FailNext(c.member, c.wordError);
        Forget();
        ctrl->SaveRtfFile();
        // The error line stands between in and out: the exception is caught inside SaveRtfFile,
        // which still runs to its end and does not pass it to the caller.
        EXPECT_THAT(Logged(), ElementsAre("SaveRtfFile - in", ErrorLine("SaveRtfFile", c.wordError),
                                          "SaveRtfFile - out"));
        EXPECT_EQ(AfxWaitCursorCount(), 0);
        EXPECT_THAT(MessageBoxes(), IsEmpty()) << "nothing is shown to the user";
        EXPECT_THAT(ReadFile(kWorkingCopy), Not(HasSubstr("there"))) << "nothing was saved";
    }
}
} // namespace

namespace
{
// The name as it looks with its extension. A test that enters "C:\\docs\\chosen" expects this same
// file.
const char* const kChosen = "C:\\docs\\chosen.rtf";

// SaveRtfFileAs runs its dialog inside the call, so a test queues the person's file choices and
// answers beforehand and they are used up in order. Afterwards the desktop's journal shows what
// was asked, and GetFileName and the editor show which document the control holds.
class SavingAs : public WordDocumentFixture
{
protected:
    // The folder must be there before a dialog runs: the dialog asks for an existing path, and
    // Word needs a place to write to.
    void SetUp() override
    {
        WordDocumentFixture::SetUp();
        CreateDirectoryA("C:\\docs", nullptr);
    }
    platform::ScriptedDesktop& Person() { return platform::DefaultScriptedDesktop(); }
    // Picks the file dialogs out of the desktop's journal, in the order they were shown.
    std::vector<platform::DesktopEvent> FileDialogs() const
    {
        std::vector<platform::DesktopEvent> out;
        for (const auto& e : platform::DefaultScriptedDesktop().Journal())
            if (e.kind == "FileDialog")
                out.push_back(e);
        return out;
    }
    BOOL EditorModified() { return static_cast<BOOL>(ctrl->m_pEdit->SendMessage(EM_GETMODIFY, 0, 0)); }
    std::string FileName()
    {
        // GetFileName hands over a BSTR that belongs to the caller. It is copied into a CString
        // before it is freed, and the copy is then converted to UTF-8 for comparing.
        BSTR name = ctrl->GetFileName();
        std::string text = platform::AnsiToUtf8(CString(name).GetString());
        SysFreeString(name);
        return text;
    }
};

TEST_F(SavingAs, CancelledDialogCallsNoWordAndMarksTheEditorModified)
{
    OpenWorkingCopy();
    // Cleared first, so that the flag found set at the end can only come from the cancelled
    // SaveRtfFileAs.
    ctrl->m_pEdit->SendMessage(EM_SETMODIFY, FALSE, 0);
    // An empty choice stands for a dialog that the person cancels.
    Person().QueueFileChoice(std::nullopt);
    ctrl->SaveRtfFileAs();

    const auto dialogs = FileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].filter, "rtf files(*.rtf)|*.rtf|");
    // OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST; the class library adds its explorer-style bits.
    EXPECT_EQ(dialogs[0].type & 0xFFFFu, 0x802u);
    EXPECT_EQ(dialogs[0].text, "") << "no initial file name";
    EXPECT_THAT(Calls(), IsEmpty());
    // Unlike SaveRtfFile, this method writes no in and out lines, so a run without errors leaves
    // the log empty.
    EXPECT_THAT(Logged(), IsEmpty());
    EXPECT_TRUE(EditorModified());
    EXPECT_EQ(FileName(), kWorkingCopy);
}

TEST_F(SavingAs, ANameWithoutExtensionGetsRtfAndTheSavedFileBecomesTheDocument)
{
    OpenWorkingCopy();
    ChangeInWord("world", "there");
    Person().QueueFileChoice(std::string("C:\\docs\\chosen"));
    ctrl->SaveRtfFileAs();

    ASSERT_TRUE(Exists(kChosen));
    EXPECT_THAT(ReadFile(kChosen), HasSubstr("Hello there"));
    // SaveAs writes the changed text to the new name only. The old working copy keeps what was
    // last saved in it.
    EXPECT_THAT(ReadFile(kWorkingCopy), Not(HasSubstr("there"))) << "the copy stays as it was";
    // The saved file is loaded as every local file is: through a new working copy of it,
    // which Word opens and GetFileName names.
    const std::string loaded = FileName();
    // The control does not work on the chosen file itself. It names a further copy, so later edits
    // in Word do not touch the file the person just saved.
    EXPECT_NE(loaded, kWorkingCopy);
    EXPECT_THAT(ReadFile(loaded), HasSubstr("Hello there"));
    EXPECT_EQ(EditorText(), "Hello there");
    const auto calls = Calls();
    // Only the first two calls are fixed, SaveAs and then Close; what follows them belongs to
    // loading the new copy. The size is asserted because both are read by index.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "1 call Document.SaveAs");
    EXPECT_EQ(calls[1], "1 call Document.Close");
    const auto words = Words();
    ASSERT_FALSE(words.empty());
    EXPECT_THAT(words[0].documents, Contains(loaded)) << "opened again in the control's Word";
    EXPECT_EQ(AfxWaitCursorCount(), 0);

    // Word's SaveAs arguments: the name, Word's format, no lock, no passwords, among the recent
    // files, and false (16-bit 0) for the ten options after WritePassword.
    std::vector<std::string> saveAs = {"8=" + std::string(kChosen), "10=0x80020004", "2=0", "8=",
                                       "2=1", "8="};
    // Six arguments are spelled out and resize adds ten times "2=0", which makes the sixteen that
    // SaveAs takes.
    saveAs.resize(16, "2=0");
    EXPECT_THAT(ArgumentsOfEachCall("Document.SaveAs"), ElementsAre(ElementsAreArray(saveAs)));
}

// The overwrite question belongs to the dialog and is settled before Word is called. After No the
// old file is therefore intact and Word's journal is empty.
TEST_F(SavingAs, AnExistingNameIsOverwrittenOnlyWhenThePersonSaysYes)
{
    WriteFile(kChosen, "{\\rtf1\\ansi Old file\\par}");
    OpenWorkingCopy();
    ChangeInWord("world", "there");
    // No: the dialog asks again, and the person cancels there.
    Person().QueueFileChoice(std::string(kChosen));
    // The script runs choice, No, and then a cancelled choice for the dialog that comes up again.
    // Without that third entry the second dialog would have no scripted reply.
    Person().QueueAnswer(IDNO);
    Person().QueueFileChoice(std::nullopt);
    ctrl->SaveRtfFileAs();
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, "chosen.rtf already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadFile(kChosen), "{\\rtf1\\ansi Old file\\par}");
    EXPECT_THAT(Calls(), IsEmpty());

    Forget();
    Person().QueueFileChoice(std::string(kChosen));
    Person().QueueAnswer(IDYES);
    ctrl->SaveRtfFileAs();
    EXPECT_EQ(MessageBoxes().size(), 1u);
    EXPECT_THAT(ReadFile(kChosen), HasSubstr("Hello there"));
    // The control now holds a copy made from the overwritten file, so the new text is found under
    // its name too.
    EXPECT_THAT(ReadFile(FileName()), HasSubstr("Hello there"));
}

TEST_F(SavingAs, WordsErrorsAreLoggedAndTheStepsAfterThemSkipped)
{
    struct Case
    {
        const char* member;
        long wordError; // 0: a COM status
        std::vector<std::string> calls;
        // SaveAs writes the file before Close is called. A failing Close therefore leaves the
        // chosen file on disk although the control does not go on to load it.
        bool saved; // the chosen file was written
    } cases[] = {
        {"Document.SaveAs", 5356, {"1 call Document.SaveAs"}, false},
        {"Document.SaveAs", 0, {"1 call Document.SaveAs"}, false},
        {"Document.Close", 4198, {"1 call Document.SaveAs", "1 call Document.Close"}, true},
        {"Document.Close", 0, {"1 call Document.SaveAs", "1 call Document.Close"}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.member) + (c.wordError != 0 ? " Word error" : " COM error"));
        NewControl();
        // The rows in which Close fails leave this file behind. If it stayed, the next dialog
        // would ask about overwriting, and the check for its existence would prove nothing.
        DeleteFileA(kChosen);
        OpenWorkingCopy();
        // A marker in the editor: loading would replace it with the document's text, so finding it
        // again shows that the loading step was skipped.
        ctrl->SetString("shown before");
        FailNext(c.member, c.wordError);
        Person().QueueFileChoice(std::string(kChosen));
        ctrl->SaveRtfFileAs();

        EXPECT_THAT(Calls(), ElementsAreArray(c.calls));
        EXPECT_THAT(Logged(), ElementsAre(ErrorLine("SaveRtfFile", c.wordError)));
        EXPECT_EQ(Exists(kChosen), c.saved);
        EXPECT_EQ(FileName(), kWorkingCopy) << "nothing was loaded";
        EXPECT_EQ(EditorText(), "shown before");
        EXPECT_EQ(AfxWaitCursorCount(), 0);
    }
}

// Saving is skipped for lack of a document, but loading goes ahead with the chosen name. As no
// such file exists, no copy can be made from it: the control ends up with the chosen name itself
// and the user gets a message.
TEST_F(SavingAs, WithoutAWordDocumentTheChosenNameIsStillLoaded)
{
    ctrl->m_strFileName = kWorkingCopy;
    Person().QueueFileChoice(std::string(kChosen));
    ctrl->SaveRtfFileAs();
    EXPECT_THAT(Calls(), Not(Contains("1 call Document.SaveAs")));
    EXPECT_EQ(FileName(), kChosen);
    EXPECT_FALSE(Exists(kChosen));
    EXPECT_FALSE(MessageBoxes().empty()) << "the loading says that the file is missing";
}

// Targets Word cannot write: its error is logged, and nothing that was on disk is lost or cut.
TEST_F(SavingAs, ATargetWordCannotWriteLosesNothing)
{
    struct Case
    {
        const char* name;
        // Sets up the obstacle just before the save; undo takes it away again. The lambdas share
        // the folder name and the handle by reference, so both are declared ahead of the table.
        std::function<void()> prepare;
        std::string path;
        long wordError;
        std::function<void()> undo;
    };
    const std::string roFolder = "C:\\docs\\shut";
    HANDLE held = INVALID_HANDLE_VALUE;
    Case cases[] = {
        {"a read-only folder",
         [&]
         {
             CreateDirectoryA(roFolder.c_str(), nullptr);
             WriteFile(roFolder + "\\chosen.rtf", "{\\rtf1 kept}");
             // The file is written before the folder loses its write permission, because
             // afterwards it could not be created.
             chmod(platform::MapPath(roFolder).c_str(), 0555);
         },
         roFolder + "\\chosen.rtf", 4198,
         [&] { chmod(platform::MapPath(roFolder).c_str(), 0755); }},
        {"a path naming a folder",
         [&] { CreateDirectoryA("C:\\docs\\folder.rtf", nullptr); }, "C:\\docs\\folder.rtf",
         5273, [] {}},
        {"a file another opener holds",
         [&]
         {
             WriteFile("C:\\docs\\held.rtf", "{\\rtf1 kept}");
             // Sharing is granted for reading only: the test can still read the file to compare
             // it, while an attempt to write to it fails as long as the handle is open.
             held = CreateFileA("C:\\docs\\held.rtf", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
             ASSERT_NE(held, INVALID_HANDLE_VALUE);
         },
         "C:\\docs\\held.rtf", 5356, [&] { CloseHandle(held); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewControl();
        OpenWorkingCopy();
        ChangeInWord("world", "there");
        ctrl->SetString("shown before");
        c.prepare();
        const bool existed = Exists(c.path);
        const std::string before = existed ? ReadFile(c.path) : "";
        Person().QueueFileChoice(c.path);
        // An existing file brings up the overwrite question and needs an answer. For the folder
        // none is queued, since an unused answer would be left over for a later dialog.
        if (existed && !(GetFileAttributesA(c.path.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
            Person().QueueAnswer(IDYES); // replace it, as the dialog asks
        ctrl->SaveRtfFileAs();

        const std::vector<std::string> logged = Logged();
        ASSERT_EQ(logged.size(), 1u);
        // Compares the label and Word's error number only, as the message text after them differs
        // from row to row.
        EXPECT_THAT(logged[0], StartsWith("SaveRtfFile - Run-time error '" +
                                          std::to_string(c.wordError) + "': "));
        EXPECT_THAT(Calls(), ElementsAre("1 call Document.SaveAs")) << "nothing closed";
        if (existed && !(GetFileAttributesA(c.path.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
        {
            EXPECT_EQ(ReadFile(c.path), before);
        }
        EXPECT_EQ(ReadFile(kWorkingCopy), kDocumentText);
        EXPECT_EQ(FileName(), kWorkingCopy);
        EXPECT_EQ(EditorText(), "shown before");
        // The document is still open in Word and can be saved where it is.
        Forget();
        // The failed SaveAs has neither renamed the document nor marked it as saved. Word still
        // reports changes, and Save writes them to the working copy as if nothing had been tried.
        ctrl->SaveRtfFile();
        EXPECT_THAT(Calls(), ElementsAre("1 get Document.Saved", "1 call Document.Save"));
        EXPECT_THAT(ReadFile(kWorkingCopy), HasSubstr("Hello there"));
        // Comes last, so that the obstacle holds during all the checks, including the save in
        // place. It gives back the write permission or closes the handle.
        c.undo();
    }
}
} // namespace
