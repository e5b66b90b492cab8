// The control's Word and progress members as a host meets them through IDispatch: the host's
// progress batch, and the window's destruction emptying the module's working folder without
// calling a Word the control never started.
#include "tests/scenario/QuillaretHost.h"

#include "module/CQuillaretApp.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"
#include "platform/word/WordServer.h"
#include "platform/word/WordTestInterface.h"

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
};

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
