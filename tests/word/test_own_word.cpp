// The control's own hidden Word: which running Word it adopts and which it leaves alone, the
// working copy opened in it, and what the window's destruction quits and deletes. The log
// lines and the Word substitute's journal are the eyes.
#include "tests/support/InProcessControl.h"

#include "platform/win/clock.h"
#include "word/WordErrorLog.h"

#include <algorithm>

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// What CreateWordApp logs reads as a path: kCreate opens it, kGotRunning and kQueried follow when
// a running Word was found, then kConnected if it is adopted or kDetached if it is let go.
// kStarted follows when a new Word was started.
const char* const kCreate = "CQuillaretCtrl::CreateWordApp() - Create Word Application";
const char* const kGotRunning =
    "CQuillaretCtrl::CreateWordApp() - Success Get Running Word Applications.";
const char* const kQueried = "CQuillaretCtrl::CreateWordApp() - Success QueryInterface.";
const char* const kConnected =
    "CQuillaretCtrl::CreateWordApp() - Connect Running Word Application.";
const char* const kDetached = "CQuillaretCtrl::CreateWordApp() - DetachDispatch.";
// The system's text for success in the Korean code page, as FormatMessage ends it.
const char* const kStarted =
    "CQuillaretCtrl::CreateWordApp() - CreateDispatch Result Msg: 작업을 완료했습니다.\r\n";
const char* const kQuitting =
    "CQuillaretCtrl::OnDestroy() - Quillaret에서 실행한 Word Applications을 종료합니다.";
const char* const kSearching =
    "CQuillaretCtrl::OnDestroy() - Automation으로 실행한 남아있는 Word Application을 검색합니다.";
const char* const kNotFound = "CQuillaretCtrl::OnDestroy() - Word Application not found.";
// Logged for a running Word of whatever kind that the search finds, a visible one of the user's
// included; whether it is quit is decided after this line.
const char* const kFoundLeftover =
    "CQuillaretCtrl::OnDestroy() - Success Get Running Word Applications.";

// The lines of OpenWord after the control's Word is there.
std::vector<std::string> OpenLines()
{
    std::vector<std::string> lines;
    // Twelve numbered lines, 5 to 16, and the closing one make thirteen. A failing Documents.Open
    // ends the numbers at 6 but still gives the closing line.
    for (int step = 5; step <= 16; ++step)
        lines.push_back("OpenWord - " + std::to_string(step));
    lines.push_back("OpenWord - 종료2");
    return lines;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// OpenWord's calls on the Word numbered n, after it was found or started.
std::vector<std::string> OpenCalls(int n)
{
    const std::string w = std::to_string(n) + " ";
    return {w + "put Application.DisplayScrollBars",
            w + "get Application.Documents",
            w + "call Documents.Open",
            w + "get Application.Selection",
            w + "get Selection.Start",
            w + "get Selection.End",
            w + "call Selection.SetRange",
            w + "get Selection.Find"};
}

class OwnWord : public InProcessControl
{
protected:
    void SetUp() override
    {
        InProcessControl::SetUp();
        WriteFile(kDocument, "{\\rtf1\\ansi Hello world\\par}");
    }
    static constexpr const char* kDocument = "C:\\Temp\\Quillaret\\20240102_030405_006.rtf";
};

// Which other Word is running before the control looks. The mark is LoadRtf within the caption,
// not the whole caption: "Document1 - LoadRtf" counts as marked.
enum class Running
{
    Nothing,
    VisibleWord,
    HiddenMarkedWord,
    HiddenUnmarkedWord,
};

TEST_F(OwnWord, CreateWordAppAdoptsOnlyAHiddenMarkedWord)
{
    // The number before a call tells whose it is: with another Word running, that one is 1 and a
    // Word started by the control is 2. Adoption therefore shows as puts on 1, and refusal as gets
    // on 1 followed by puts on 2.
    struct Case
    {
        const char* name;
        Running running;
        std::vector<std::string> lines;
        std::vector<std::string> calls;
        size_t words; // started within the case, the test's own included
    } cases[] = {
        {"no Word running",
         Running::Nothing,
         {kCreate, kStarted},
         {"1 put Application.Visible", "1 put Application.Caption"},
         1},
        {"a visible Word",
         Running::VisibleWord,
         {kCreate, kGotRunning, kQueried, kDetached, kStarted},
         {"1 get Application.Caption", "1 get Application.Visible", "2 put Application.Visible",
          "2 put Application.Caption"},
         2},
        {"a hidden Word marked LoadRtf",
         Running::HiddenMarkedWord,
         {kCreate, kGotRunning, kQueried, kConnected},
         {"1 get Application.Caption", "1 get Application.Visible", "1 put Application.Visible",
          "1 put Application.Caption"},
         1},
        {"a hidden Word without the mark",
         Running::HiddenUnmarkedWord,
         {kCreate, kGotRunning, kQueried, kDetached, kStarted},
         {"1 get Application.Caption", "1 get Application.Visible", "2 put Application.Visible",
          "2 put Application.Caption"},
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuitEveryWord();
        // Words that have quit stay among the instances, so counting starts after them: with three
        // instances already there, the next one is the fourth and this row calls it 1.
        firstInstance = static_cast<int>(platform::word::test::Instances().size()) + 1;
        std::unique_ptr<Application> other;
        if (c.running == Running::VisibleWord)
            other = StartWord(true);
        else if (c.running == Running::HiddenMarkedWord)
            other = StartWord(false, "Document1 - LoadRtf");
        else if (c.running == Running::HiddenUnmarkedWord)
            other = StartWord(false);
        InProcessCtrl* control = new InProcessCtrl;
        Forget();

        EXPECT_TRUE(control->CreateWordApp());
        // True for an adopted Word as well as for a started one; OnDestroy goes by this flag when
        // it decides whether to look for a Word to quit.
        EXPECT_TRUE(control->m_bOwnWord);
        EXPECT_THAT(Logged(), ElementsAreArray(c.lines));
        EXPECT_THAT(Calls(), ElementsAreArray(c.calls));
        const auto words = Words();
        ASSERT_EQ(words.size(), c.words);
        // The control's Word is hidden and carries the mark; any other Word is as it was.
        EXPECT_FALSE(words.back().visible);
        // The whole caption, also after adoption: the Word found as "Document1 - LoadRtf" has been
        // renamed to the bare mark.
        EXPECT_EQ(words.back().caption, "LoadRtf");
        if (c.words == 2)
        {
            EXPECT_TRUE(words[0].running);
            EXPECT_EQ(words[0].visible, c.running == Running::VisibleWord);
            EXPECT_EQ(words[0].caption, "Microsoft Word");
        }
        control->ExternalRelease();
    }
}

TEST_F(OwnWord, OpenWordOpensTheWorkingCopyAndKeepsItsSelection)
{
    ctrl->OpenWord(kDocument);

    EXPECT_THAT(Logged(), ElementsAreArray(Concat({kCreate, kStarted}, OpenLines())));
    EXPECT_THAT(Calls(),
                ElementsAreArray(Concat({"1 put Application.Visible", "1 put Application.Caption"},
                                        OpenCalls(1))));
    // Documents.Open with the control's arguments: not read-only, not among the recent files,
    // no conversion prompt, no revert, visible; the rest missing.
    const auto journal = platform::word::test::Journal();
    const auto open = std::find_if(journal.begin(), journal.end(),
                                   [](const auto& e) { return e.member == "Documents.Open"; });
    ASSERT_NE(open, journal.end());
    std::vector<std::string> args;
    // Each argument becomes its VARIANT type and value: 8 is a string, 2 a 16-bit integer, 10 an
    // error code, with which Automation marks an argument left out. The list below is positional
    // and has sixteen entries, so one argument more or less moves the rest.
    for (const auto& a : open->arguments)
        args.push_back(std::to_string(a.valueType) + "=" + a.value);
    const std::string f = "2=0", t = "2=1", m = "10=0x80020004";
    EXPECT_THAT(args, ElementsAre(std::string("8=") + kDocument, f, f, f, m, m, f, m, m, m, m, t, m,
                                  m, m, m));

    EXPECT_EQ(ctrl->m_nWordSelStart, 0);
    EXPECT_EQ(ctrl->m_nWordSelEnd, 0);
    EXPECT_NE(ctrl->m_wordDoc.m_lpDispatch, nullptr);
    EXPECT_NE(ctrl->m_wordFind.m_lpDispatch, nullptr);
    ASSERT_EQ(Words().size(), 1u);
    EXPECT_THAT(Words()[0].documents, ElementsAre(kDocument));
}

TEST_F(OwnWord, OpenWordAgainAdoptsTheControlsHiddenWordAndStartsNoSecond)
{
    ctrl->OpenWord(kDocument);
    Forget();
    ctrl->OpenWord(kDocument);

    EXPECT_THAT(Logged(), ElementsAreArray(
                              Concat({kCreate, kGotRunning, kQueried, kConnected}, OpenLines())));
    // The first get asks the Word that the control already holds; the Caption and Visible after it
    // belong to the search for a running Word, which finds the same one. That is why Visible is
    // read twice before the puts.
    EXPECT_THAT(Calls(),
                ElementsAreArray(Concat({"1 get Application.Visible", "1 get Application.Caption",
                                         "1 get Application.Visible", "1 put Application.Visible",
                                         "1 put Application.Caption"},
                                        OpenCalls(1))));
    EXPECT_EQ(Words().size(), 1u);
}

TEST_F(OwnWord, OpenWordOfAMissingFileLogsWordsErrorAndKeepsTheDocument)
{
    ctrl->OpenWord(kDocument);
    // Kept for comparison alone, without a reference of its own, so it must not be called through.
    LPDISPATCH before = ctrl->m_wordDoc.m_lpDispatch;
    Forget();
    ctrl->OpenWord("C:\\Temp\\Quillaret\\missing.rtf");

    EXPECT_THAT(Logged(),
                ElementsAre(kCreate, kGotRunning, kQueried, kConnected, "OpenWord - 5",
                            "OpenWord - 6",
                            "SetTextRtf - Run-time error '5174': This file could not be found.\r\n"
                            "(C:\\Temp\\Quillaret\\missing.rtf)",
                            "OpenWord - 종료2"));
    // Open fails before a new document would replace m_wordDoc, so the old one stays. The
    // selection is different: both ends are at -1 and not at the 0 of a successful opening.
    EXPECT_EQ(ctrl->m_wordDoc.m_lpDispatch, before);
    EXPECT_EQ(ctrl->m_nWordSelStart, -1);
    EXPECT_EQ(ctrl->m_nWordSelEnd, -1);
}

TEST_F(OwnWord, WithoutWordNothingIsOpenedAndTheControlGoesOn)
{
    struct Case
    {
        const char* name;
        bool uninstalled; // else Word is installed but cannot start
        HRESULT expected;
    } cases[] = {
        {"Word not installed", true, CO_E_CLASSSTRING},
        {"Word cannot start", false, CO_E_SERVER_EXEC_FAILURE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The order of the two cases matters: the first takes Word's registration away and the
        // second puts it back before it makes the start fail.
        if (c.uninstalled)
            ASSERT_EQ(platform::word::UnregisterWordServer(), 0);
        else
        {
            ASSERT_EQ(platform::word::RegisterWordServer(), 0);
            platform::word::test::SetCreationFailure(CO_E_SERVER_EXEC_FAILURE);
        }
        Forget();
        ctrl->OpenWord(kDocument);
        COleException status;
        Application probe;
        // The probe repeats the failing start to get its status, from which the expected text is
        // built. The log is thus compared with the system's own message and not with a fixed
        // wording.
        EXPECT_FALSE(probe.CreateDispatch("Word.Application", &status));
        EXPECT_EQ(status.m_sc, c.expected);
        const std::string reason = platform::AnsiToUtf8(SystemMessageText(status.m_sc).GetString());
        EXPECT_FALSE(reason.empty());
        EXPECT_THAT(Logged(),
                    ElementsAre(kCreate, "CQuillaretCtrl::CreateWordApp() - CreateDispatch Result "
                                         "Msg: " +
                                             reason));
        EXPECT_FALSE(ctrl->m_bOwnWord);
        EXPECT_EQ(ctrl->m_wordApp.m_lpDispatch, nullptr);
        EXPECT_THAT(Words(), IsEmpty());
        platform::word::test::SetCreationFailure(S_OK);
    }
    // The window's destruction still empties the folder, and calls no Word.
    Forget();
    ctrl->OnDestroy();
    EXPECT_FALSE(Exists(kDocument));
    EXPECT_THAT(Logged(), IsEmpty());
}

TEST_F(OwnWord, AFailingLookAtARunningWordLeavesThatWordAlone)
{
    // The user's hidden Word is the active one; the control's own is started beside it.
    auto user = StartWord(false);
    ctrl->OpenWord(kDocument);
    ASSERT_TRUE(ctrl->m_bOwnWord);
    ASSERT_EQ(Words().size(), 2u);
    // Loading again, the caption of the active Word cannot be read.
    platform::word::test::FailNextCallWithStatus("Application.Caption", RPC_E_DISCONNECTED);
    Forget();
    ctrl->OpenWord(kDocument);

    // Both must be cleared together. If the flag stayed TRUE while m_wordApp still held the Word
    // that was being looked at, the destruction below would quit the user's Word.
    EXPECT_FALSE(ctrl->m_bOwnWord);
    EXPECT_EQ(ctrl->m_wordApp.m_lpDispatch, nullptr);
    // Destroying the window then quits nothing: the user's Word runs on.
    Forget();
    ctrl->OnDestroy();
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_TRUE(Words()[0].running);
}

TEST_F(OwnWord, OnDestroyQuitsTheControlsWordAndAMarkedLeftover)
{
    struct Case
    {
        const char* name;
        // The leftover is found by the search after the control's own Word has quit, and is quit
        // in turn because it is hidden and marked.
        bool leftover;        // a hidden marked Word of an earlier control runs too
        // Asking Visible finds the Word shown, so it is not quit. The search then meets the same
        // Word again, reads Caption and Visible, and leaves it for the same reason: two looks and
        // no Quit.
        bool userMadeVisible; // the user made the control's Word visible meanwhile
        bool userWord;        // a visible Word of the user runs too
        std::vector<std::string> lines;
        std::vector<std::string> calls;
        std::vector<bool> running; // afterwards, by instance
        // The flag falls to FALSE in the row where the search quits a leftover; in the other rows
        // it keeps the TRUE from OpenWord.
        BOOL ownWordAfter;
    } cases[] = {
        {"only the control's Word",
         false,
         false,
         false,
         {kQuitting, kSearching, kNotFound},
         {"1 get Application.Visible", "1 call Application.Quit"},
         {false},
         TRUE},
        {"and a leftover marked Word",
         true,
         false,
         false,
         {kQuitting, kSearching, kFoundLeftover},
         {"1 get Application.Visible", "1 call Application.Quit", "2 get Application.Caption",
          "2 get Application.Visible", "2 call Application.Quit"},
         {false, false},
         FALSE},
        {"made visible by the user",
         false,
         true,
         false,
         {kQuitting, kSearching, kFoundLeftover},
         {"1 get Application.Visible", "1 get Application.Caption", "1 get Application.Visible"},
         {true},
         TRUE},
        {"and the user's visible Word",
         false,
         false,
         true,
         {kQuitting, kSearching, kFoundLeftover},
         {"1 get Application.Visible", "1 call Application.Quit", "2 get Application.Caption",
          "2 get Application.Visible"},
         {false, true},
         TRUE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuitEveryWord();
        firstInstance = static_cast<int>(platform::word::test::Instances().size()) + 1;
        InProcessCtrl* control = new InProcessCtrl;
        // Written in each pass, because the OnDestroy of the row before has emptied the folder.
        WriteFile(kDocument, "{\\rtf1\\ansi Hello world\\par}");
        control->OpenWord(kDocument);
        ASSERT_TRUE(control->m_bOwnWord);
        std::unique_ptr<Application> other;
        // Has to start after OpenWord: a hidden marked Word that was there earlier would be
        // adopted as the control's own, and no leftover would remain.
        if (c.leftover)
            other = StartWord(false, "LoadRtf");
        if (c.userWord)
            other = StartWord(true);
        if (c.userMadeVisible)
        {
            Application sameWord;
            // FALSE turns off the automatic release, so sameWord's destructor does not give up a
            // reference that belongs to the control.
            sameWord.AttachDispatch(control->m_wordApp.m_lpDispatch, FALSE);
            sameWord.SetVisible(TRUE);
        }
        platform::test::SetClock(1'700'000'000'000);
        // The clock has just been set, and the difference taken below is exactly the wait: 1000 ms
        // after a Quit, 0 when nothing was quit. The row with the leftover quits two Words and
        // still takes 1000, so the wait comes once.
        const ULONGLONG before = GetTickCount64();
        Forget();

        control->OnDestroy();

        EXPECT_THAT(Logged(), ElementsAreArray(c.lines));
        EXPECT_THAT(Calls(), ElementsAreArray(c.calls));
        // The wait after quitting is on the platform's clock.
        EXPECT_EQ(GetTickCount64() - before, c.userMadeVisible ? 0u : 1000u);
        const auto words = Words();
        ASSERT_EQ(words.size(), c.running.size());
        for (size_t i = 0; i < words.size(); ++i)
            EXPECT_EQ(words[i].running, c.running[i]) << "Word " << i + 1;
        EXPECT_EQ(control->m_bOwnWord, c.ownWordAfter);
        EXPECT_EQ(control->m_pEdit, nullptr);
        control->ExternalRelease();
        platform::test::ResetClock();
    }
}

TEST_F(OwnWord, OnDestroyWithoutItsOwnWordCallsNoWord)
{
    // The Word here is hidden and marked, just what the search would quit. A control that has no
    // Word of its own does not search, so this one survives.
    auto user = StartWord(false, "LoadRtf");
    Forget();
    ctrl->OnDestroy();
    EXPECT_THAT(Calls(), IsEmpty());
    EXPECT_THAT(Logged(), IsEmpty());
    EXPECT_TRUE(Words()[0].running);
}

TEST_F(OwnWord, TheWorkingFolderIsEmptiedButItsFoldersStay)
{
    const std::string folder = kWorkingFolder;
    // The deletion goes by folder and not by name: files of other controls and of other kinds go
    // too, but it does not descend into sub or climb to Temp.
    WriteFile(folder + "\\20240102_030405_007.rtf", "{\\rtf1 other control's copy}");
    WriteFile(folder + "\\notes.txt", "x");
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
    WriteFile(folder + "\\sub\\kept.rtf", "{\\rtf1 kept}");
    WriteFile("C:\\Temp\\beside.rtf", "{\\rtf1 beside}");

    ctrl->OnDestroy();

    EXPECT_FALSE(Exists(kDocument));
    EXPECT_FALSE(Exists(folder + "\\20240102_030405_007.rtf"));
    EXPECT_FALSE(Exists(folder + "\\notes.txt"));
    EXPECT_TRUE(Exists(folder + "\\sub"));
    EXPECT_EQ(ReadFile(folder + "\\sub\\kept.rtf"), "{\\rtf1 kept}");
    EXPECT_EQ(ReadFile("C:\\Temp\\beside.rtf"), "{\\rtf1 beside}");
}

TEST_F(OwnWord, NoWorkingFolderMeansNothingIsDeleted)
{
    // An empty folder would make the pattern "\*.*", the root of the current drive.
    WriteFile("C:\\top.rtf", "{\\rtf1 top}");
    // With the name empty there is no folder to clean, so the control's own copy stays as well.
    app->m_strTempFolder.Empty();
    ctrl->OnDestroy();
    EXPECT_EQ(ReadFile("C:\\top.rtf"), "{\\rtf1 top}");
    EXPECT_TRUE(Exists(kDocument));
}
} // namespace
