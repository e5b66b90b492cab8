// Reading a document file: text-mode translation into the raw buffer and the text, files that
// cannot be opened, and a large file.
#include "platform/mfc/CFile.h"
#include "tests/document/DocumentTest.h"

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace documenttest
{
namespace
{
const std::vector<std::string> kReadTrue = {"ReadRtfFile - in",
                                            "ReadRtfFile - out and return TRUE"};
const char* const kDocument = "C:\\documents\\report.rtf";

class ReadRtfFileTest : public DocumentTest
{
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        fs::create_directories(Host("C:\\documents"));
    }
    // The raw buffer's bytes up to the length of the file and its terminating zero.
    std::string RawBytes(size_t fileLength) const
    {
        return std::string(reinterpret_cast<const char*>(m_ctrl->m_pRawRtf), fileLength + 1);
    }
};

TEST_F(ReadRtfFileTest, ReadsWithTextModeTranslation)
{
    struct ReadCase
    {
        const char* name;
        std::string file;
        std::string text; // what the text receives
        std::string raw;  // the raw buffer's bytes (file length + 1, zero-filled)
        bool validAfter;  // the text passes the invalid-byte scan
    };
    const std::string korean = "\xC7\xD1\xB1\xB9\xBE\xEE";
    const ReadCase cases[] = {
        {"CR LF line ends", "{\\rtf1\r\n" + korean + "\r\n}\r\n", "{\\rtf1\n" + korean + "\n}\n",
         std::string("{\\rtf1\n" + korean + "\n}\n") + std::string(4, '\0'), true},
        {"a lone carriage return", "{\\rtf1 a\rb}", "{\\rtf1 a\rb}",
         std::string("{\\rtf1 a\rb}") + '\0', false},
        {"0x1A in the middle",
         std::string("{\\rtf1 a\x1A"
                     "b}"),
         "{\\rtf1 a", std::string("{\\rtf1 a") + std::string(4, '\0'), true},
        {"a zero byte", std::string("{\\rtf1 a\0b}", 11), "{\\rtf1 a",
         std::string("{\\rtf1 a\0b}", 11) + '\0', true},
        {"an empty file", "", "", std::string(1, '\0'), true},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        wintest::WriteHostFile(kDocument, c.file);
        ClearLog();
        CString text = "left over";
        ASSERT_TRUE(m_ctrl->ReadRtfFile(kDocument, text));
        EXPECT_EQ(text.Str(), c.text);
        ASSERT_NE(m_ctrl->m_pRawRtf, nullptr);
        EXPECT_EQ(RawBytes(c.file.size()), c.raw);
        EXPECT_EQ(Logged(), kReadTrue);
        EXPECT_EQ(m_ctrl->IsValidRtfDoc(text), c.validAfter ? TRUE : FALSE);
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ReadRtfFileTest, EachReadReplacesTheRawBuffer)
{
    wintest::WriteHostFile(kDocument, "{\\rtf1 a much longer first document}");
    CString text;
    ASSERT_TRUE(m_ctrl->ReadRtfFile(kDocument, text));
    wintest::WriteHostFile(kDocument, "{\\rtf1 b}");
    ASSERT_TRUE(m_ctrl->ReadRtfFile(kDocument, text));
    EXPECT_EQ(text.Str(), "{\\rtf1 b}");
    EXPECT_EQ(RawBytes(9), std::string("{\\rtf1 b}") + '\0');
}

struct OpenFailure
{
    const char* name;
    std::string messageUtf8; // the message box's text before the path, if the path follows
    bool withPath;
};

// A file that cannot be opened leaves the text and the raw buffer as they were, shows the
// message for the cause and logs the failure.
class ReadFailureTest : public ReadRtfFileTest
{
protected:
    void ExpectFailure(const std::string& path, const std::string& messageUtf8, bool withPath)
    {
        wintest::WriteHostFile("C:\\documents\\earlier.rtf", "{\\rtf1 earlier}");
        CString text;
        ASSERT_TRUE(m_ctrl->ReadRtfFile("C:\\documents\\earlier.rtf", text));
        BYTE* raw = m_ctrl->m_pRawRtf;
        platform::DefaultScriptedDesktop().ClearJournal();
        ClearLog();

        EXPECT_FALSE(m_ctrl->ReadRtfFile(path.c_str(), text));
        EXPECT_EQ(text.Str(), "{\\rtf1 earlier}");
        EXPECT_EQ(m_ctrl->m_pRawRtf, raw);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw)), "{\\rtf1 earlier}");
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].text, Ansi(messageUtf8.c_str()) + (withPath ? path : ""));
        EXPECT_EQ(Shown()[0].caption, "Quillaret");
        EXPECT_EQ(Shown()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(Logged(),
                  (std::vector<std::string>{"ReadRtfFile - in",
                                            "CQuillaretCtrl::GetFileObjectError(CFileException &e, "
                                            "FileName: " +
                                                path + ")",
                                            "ReadRtfFile - out and return FALSE"}));
    }
};

TEST_F(ReadFailureTest, AMissingFileNamesThePath)
{
    ExpectFailure(
        "C:\\documents\\missing.rtf",
        "파일을 찾을 수 없습니다.\nRtf 파일 경로가 올바른지 확인하여 주십시오.\n\n경로: ", true);
}

TEST_F(ReadFailureTest, AMissingFolderNamesThePath)
{
    ExpectFailure("C:\\nowhere\\report.rtf",
                  "파일 경로가 잘못 지정되었습니다.\nRtf 파일 경로가 올바른지 확인하여 주십시오."
                  "\n\n경로: ",
                  true);
}

TEST_F(ReadFailureTest, AFolderIsRefusedAccess)
{
    fs::create_directories(Host("C:\\documents\\folder.rtf"));
    ExpectFailure("C:\\documents\\folder.rtf", "파일 접근이 거부되었습니다.", false);
}

// A device has no document to read (/dev/zero never ends): it is an invalid file, refused
// before anything is read or handed on to Word.
TEST_F(ReadFailureTest, ADeviceIsAnInvalidFile)
{
    for (const char* device : {"/dev/zero", "/dev/null"})
    {
        SCOPED_TRACE(device);
        ExpectFailure(device, "잘못된 파일의 접근을 요청하였습니다.", false);
    }
}

TEST_F(ReadFailureTest, AFileHeldOpenWithoutSharingIsAlreadyOpen)
{
    // Another opener that lets nobody else in: refused whoever runs the test, root included.
    wintest::WriteHostFile(kDocument, "{\\rtf1 held}");
    CFile holder;
    ASSERT_TRUE(holder.Open(kDocument, CFile::modeReadWrite | CFile::shareExclusive));
    ExpectFailure(kDocument,
                  "해당 파일이 이미 열려있습니다. 열려 있는 파일을 닫고 다시 실행하여 주세요.",
                  false);
    holder.Close();
    CString text;
    EXPECT_TRUE(m_ctrl->ReadRtfFile(kDocument, text));
    EXPECT_EQ(text.Str(), "{\\rtf1 held}");
}

TEST_F(ReadRtfFileTest, ReadsALargeFile)
{
    // 24 MB of CR LF lines with Korean text: every line arrives with a line feed alone.
    const std::string line = "{\\f1 \xC7\xD1\xB1\xB9\xBE\xEE \\par text of a long document}";
    std::string file;
    std::string expected;
    file.reserve(25u << 20);
    expected.reserve(25u << 20);
    size_t lines = 0;
    while (file.size() < (24u << 20))
    {
        std::string numbered = line + std::to_string(lines++);
        file += numbered + "\r\n";
        expected += numbered + "\n";
    }
    wintest::WriteHostFile(kDocument, file);
    CString text;
    ASSERT_TRUE(m_ctrl->ReadRtfFile(kDocument, text));
    ASSERT_EQ(static_cast<size_t>(text.GetLength()), expected.size());
    EXPECT_TRUE(text.Str() == expected);
    // The raw buffer holds the same bytes and zeros after them up to the file's length.
    EXPECT_EQ(std::memcmp(m_ctrl->m_pRawRtf, expected.data(), expected.size()), 0);
    const BYTE* rest = m_ctrl->m_pRawRtf + expected.size();
    EXPECT_TRUE(std::all_of(rest, rest + (file.size() - expected.size() + 1),
                            [](BYTE b) { return b == 0; }));
    EXPECT_TRUE(m_ctrl->IsValidRtfDoc(text));
}
} // namespace
} // namespace documenttest
