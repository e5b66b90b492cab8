// The TextRtf setter's paths that need no editor window, and the two stream-in callbacks.
#include "document/LoadingSteps.h"
#include "tests/document/DocumentTest.h"

#include "platform/mfc/CMemFile.h"
#include "platform/mfc/DispatchArgs.h"

#include <gmock/gmock.h>

namespace documenttest
{
namespace
{
using ::testing::ElementsAre;

// What each call of the callback delivers, until it delivers nothing.
template <typename Cookie> std::vector<LONG> Deliveries(EDITSTREAMCALLBACK callback, Cookie& cookie,
                                                        LONG size, std::string& taken)
{
    // Calls the callback the way a rich edit control does when it streams text in: the cookie as
    // an integer, a buffer, the most bytes wanted and a place for the count. The final count is
    // kept as well, so an expected list ends in 0.
    std::vector<LONG> counts;
    // The limit ends the loop for a callback that never reports the end.
    for (int i = 0; i < 100; ++i)
    {
        // A caller's size must not exceed these 16 bytes.
        BYTE buffer[16] = {};
        // If the callback leaves the count unset, -1 ends the loop and shows up in the list.
        LONG got = -1;
        EXPECT_EQ(callback(reinterpret_cast<DWORD_PTR>(&cookie), buffer, size, &got), 0u);
        counts.push_back(got);
        // Without the lower bound, a count of -1 would turn into a huge size_t.
        taken.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(std::max<LONG>(got, 0)));
        if (got <= 0)
            break;
    }
    return counts;
}

TEST(StreamInCallbacks, AStringIsDeliveredInPiecesOfTheBufferSize)
{
    StringStreamSource source{"0123456789", 0};
    std::string taken;
    EXPECT_THAT(Deliveries(CQuillaretCtrl::EditStreamInString, source, 4, taken),
                ElementsAre(4, 4, 2, 0));
    EXPECT_EQ(taken, "0123456789");
    // NUL bytes are text like any other.
    StringStreamSource withNul{std::string_view("a\0b", 3), 0};
    // Deliveries appends, so the first string's bytes would otherwise still be in front.
    taken.clear();
    EXPECT_THAT(Deliveries(CQuillaretCtrl::EditStreamInString, withNul, 16, taken),
                ElementsAre(3, 0));
    EXPECT_EQ(taken, std::string("a\0b", 3));
}

TEST(StreamInCallbacks, AFileDeliversWhatItsReadGives)
{
    BYTE bytes[] = "{\\rtf1 abc}";
    // The array has 12 bytes with its terminating zero. A length of 11 leaves that zero out, which
    // gives 4 + 4 + 3.
    CMemFile file(bytes, 11);
    std::string taken;
    EXPECT_THAT(Deliveries(CQuillaretCtrl::EditStreamInFile, file, 4, taken),
                ElementsAre(4, 4, 3, 0));
    EXPECT_EQ(taken, "{\\rtf1 abc}");
    // The bytes are the test's own local array, so the file gives them up before it is destroyed.
    file.Detach();
}

class TextRtfTest : public DocumentTest
{
};

TEST_F(TextRtfTest, AnEmptyTextChangesNothingAndLogsOnlyItsEntry)
{
    m_ctrl->m_strRtf = "{\\rtf1 before}";
    m_ctrl->m_strFileName = "c:\\Temp\\Quillaret\\20240131_081502_045.rtf";
    ClearLog();
    // An allocated string of length zero and a null BSTR must act alike. Each call leaves an entry
    // line and no exit line, hence two equal lines below.
    BSTR empty = SysAllocString(u"");
    m_ctrl->SetTextRtf(empty);
    m_ctrl->SetTextRtf(nullptr);
    SysFreeString(empty);
    EXPECT_THAT(Logged(), ElementsAre("SetTextRtf - in", "SetTextRtf - in"));
    EXPECT_EQ(m_ctrl->m_strRtf.Str(), "{\\rtf1 before}");
    EXPECT_EQ(m_ctrl->m_strFileName.Str(), "c:\\Temp\\Quillaret\\20240131_081502_045.rtf");
    EXPECT_TRUE(std::filesystem::is_empty(Host(kWorkingFolder)));
}

TEST_F(TextRtfTest, SetRtfLogsItsEntryAndExit)
{
    ClearLog();
    m_ctrl->SetRTF(CString("{\\rtf1 x}"));
    EXPECT_THAT(Logged(), ElementsAre("SetRTF - in", "SetRTF - out"));
}
} // namespace
} // namespace documenttest
