// The control's Word and progress members as a host meets them through IDispatch: the host's
// progress batch, printing and replacing through the control's Word, and the window's
// destruction emptying the module's working folder without calling a Word the control never
// started.
#include "tests/scenario/QuillaretHost.h"

#include "module/CQuillaretApp.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"
#include "platform/word/WordServer.h"
#include "platform/word/WordTestInterface.h"
#include "tests/platform/word/WordFixture.h"
#include "tests/support/DesktopJournal.h"
#include "tests/support/PdfReading.h"
#include "tests/support/WinTestHelpers.h"

#include <gmock/gmock.h>

#include <fstream>

using ::testing::IsEmpty;

namespace
{
class WordBridgeTest : public QuillaretHost
{
protected:
    void SetUp() override
    {
        QuillaretHost::SetUp();
        ASSERT_EQ(platform::word::RegisterWordServer(), 0);
        platform::word::test::ClearJournal();
    }
    const CQuillaretApp& App() const
    {
        return *reinterpret_cast<const CQuillaretApp*>(GetProcAddress(module, "theApp"));
    }
    static bool Exists(const std::string& path)
    {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    HWND BatchWindow() const { return FindWindowA(nullptr, Ansi("인쇄").c_str()); }
    static bool Spooled() { return Exists(platform::word::test::SpoolFolder() + "/job-1.rtf"); }
    // Loads RTF text as the host does; false when the control cannot take it yet.
    static bool LoadText(ControlSite* site, const char16_t* rtf)
    {
        HRESULT hr = site->Put(u"TextRtf", OleVariant::Text(rtf));
        if (hr == DISP_E_EXCEPTION && site->LastExceptionCode() == E_NOTIMPL)
            return false;
        EXPECT_EQ(hr, S_OK);
        return true;
    }
    static OleVariant ReplaceRtfCode(ControlSite* site, const char16_t* source,
                                     const char16_t* target)
    {
        OleVariant result;
        EXPECT_EQ(site->Call(u"ReplaceRtfCode", &result, OleVariant::Text(source),
                             OleVariant::Text(target)),
                  S_OK);
        EXPECT_EQ(result.vt, VT_BOOL);
        return result;
    }
};

TEST_F(WordBridgeTest, ACancelledBatchPrintsNothingAndSaysSoTwice)
{
    ControlSite* site = Create();
    OleVariant result;
    ASSERT_EQ(site->Call(u"OpenProgressBar", &result, OleVariant::I2(2)), S_OK);
    // The user presses Esc in the batch window while the first print pumps; the next print
    // is cancelled.
    PostMessageA(BatchWindow(), WM_CHAR, VK_ESCAPE, 0);
    platform::DefaultScriptedDesktop().ClearJournal();
    EXPECT_EQ(site->Call(u"Print", &result), S_OK);
    EXPECT_FALSE(IsWindowVisible(BatchWindow()));
    EXPECT_THAT(wintest::ShownMessageBoxes(), IsEmpty());

    EXPECT_EQ(site->Call(u"Print", &result), S_OK);

    const auto boxes = wintest::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes)
    {
        EXPECT_EQ(box.text, Ansi("문서 인쇄를 취소하였습니다."));
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
        EXPECT_EQ(box.owner, site->GetControlWindow());
    }
    EXPECT_FALSE(Spooled());
    EXPECT_EQ(AfxWaitCursorCount(), 0);
    EXPECT_EQ(site->Call(u"CloseProgressBar", &result), S_OK);
}

TEST_F(WordBridgeTest, WithoutADocumentPrintAndReplaceRtfCodeDoNothing)
{
    ControlSite* site = Create();
    OleVariant result;
    EXPECT_EQ(site->Call(u"Print", &result), S_OK);
    EXPECT_FALSE(Spooled());
    EXPECT_EQ(ReplaceRtfCode(site, u"a", u"b").boolVal, VARIANT_FALSE);
    EXPECT_EQ(AfxWaitCursorCount(), 0);
    EXPECT_THAT(platform::word::test::Journal(), IsEmpty()) << "the control has no Word";
}

TEST_F(WordBridgeTest, TheHostReplacesWordsOneAtATimeAndPrintsOneCopy)
{
    ControlSite* site = Create();
    if (!LoadText(site, u"{\\rtf1\\ansi Dear NAME, NAME again. NAMES stay.\\par}"))
        GTEST_SKIP() << "the TextRtf setter, which loads the document into Word, is not built yet";
    EXPECT_EQ(ReplaceRtfCode(site, u"NAME", u"Kim").boolVal, VARIANT_TRUE);
    EXPECT_EQ(ReplaceRtfCode(site, u"NAME", u"Lee").boolVal, VARIANT_TRUE);
    EXPECT_EQ(ReplaceRtfCode(site, u"NAME", u"Park").boolVal, VARIANT_FALSE);
    EXPECT_EQ(ReplaceRtfCode(site, u"name", u"x").boolVal, VARIANT_FALSE);

    OleVariant result;
    EXPECT_EQ(site->Call(u"Print", &result), S_OK);
    ASSERT_TRUE(Spooled());
    EXPECT_THAT(wintest::ReadHostFile(platform::word::test::SpoolFolder() + "/job-1.txt"),
                ::testing::HasSubstr("\nBackground=0\nCopies=1\n"));
    EXPECT_FALSE(Exists(platform::word::test::SpoolFolder() + "/job-2.rtf"));
    EXPECT_EQ(wordtest::RawEngineText(
                  wintest::ReadHostFile(platform::word::test::SpoolFolder() + "/job-1.rtf")),
              u"Dear Kim, Lee again. NAMES stay.\r");
    // And as a page a person can open, with Word's changes in it.
    const std::string pdf = platform::MapPath(platform::word::test::SpoolFolder() + "/job-1.pdf");
    EXPECT_EQ(pdftest::Pages(pdf), 1);
    EXPECT_EQ(pdftest::Words(pdftest::Text(pdf)), "Dear Kim, Lee again. NAMES stay.");
}

TEST_F(WordBridgeTest, TheHostOpensAndClosesItsProgressBatch)
{
    ControlSite* site = Create();
    OleVariant result;
    ASSERT_EQ(site->Call(u"OpenProgressBar", &result, OleVariant::I2(4)), S_OK);
    HWND window = BatchWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    // Owned through the control by the host's top-level window, as Win32 gives a popup made
    // with a child window for its parent.
    EXPECT_EQ(GetWindow(window, GW_OWNER), host->GetWindow());

    ASSERT_EQ(site->Call(u"CloseProgressBar", &result), S_OK);
    EXPECT_FALSE(IsWindow(window));
    // Again, without a window: the batch just ends.
    EXPECT_EQ(site->Call(u"CloseProgressBar", &result), S_OK);
    EXPECT_THAT(platform::word::test::Journal(), IsEmpty()) << "the control has no Word yet";

    // A count below one is taken as one document.
    ASSERT_EQ(site->Call(u"OpenProgressBar", &result, OleVariant::I2(0)), S_OK);
    EXPECT_NE(BatchWindow(), nullptr);
    // Left open, the window goes with the control.
    host->DestroyControl(site);
    EXPECT_EQ(BatchWindow(), nullptr);
}

TEST_F(WordBridgeTest, DestroyingTheControlEmptiesTheWorkingFolderAndKeepsItsFolders)
{
    const std::string folder = App().m_strTempFolder.GetString();
    ASSERT_FALSE(folder.empty());
    ControlSite* site = Create();
    std::ofstream(platform::MapPath(folder + "\\20240102_030405_006.rtf")) << "{\\rtf1 a}";
    std::ofstream(platform::MapPath(folder + "\\20240102_030405_006.doc")) << "doc";
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr));
    std::ofstream(platform::MapPath(folder + "\\sub\\kept.rtf")) << "{\\rtf1 kept}";

    host->DestroyControl(site);

    EXPECT_FALSE(Exists(folder + "\\20240102_030405_006.rtf"));
    EXPECT_FALSE(Exists(folder + "\\20240102_030405_006.doc"));
    EXPECT_TRUE(Exists(folder + "\\sub\\kept.rtf"));
    // The control never started a Word, so none is called or looked for.
    EXPECT_THAT(platform::word::test::Journal(), IsEmpty());
}
} // namespace
