// The file error messages: each cause's message box (or none) and the log line, shown through
// the scripted desktop.
#include "platform/mfc/CFileException.h"
#include "tests/document/DocumentTest.h"

namespace documenttest
{
namespace
{
// Hands the control's GetFileObjectError a CFileException for one cause at a time and checks the
// two things it leaves behind: the message box in the scripted desktop's journal and the line in
// the log. The table of causes drives the main test, which expects the log line for every row but
// a box only where the row has a text. The other tests look at the line as it stands in the log
// file and at the bytes of one message.
const char* const kPath = "C:\\documents\\report.rtf";
const char* const kUnexpected = "예기치 못한 오류가 발생하였습니다.";
const char* const kAlreadyOpen =
    "해당 파일이 이미 열려있습니다. 열려 있는 파일을 닫고 다시 실행하여 주세요.";

struct CauseCase
{
    // A plain int, so that the table can also hold values that name no cause: 15 is one past
    // endOfFile and -1 lies below none. Both must stay without a box.
    int cause;
    const char* messageUtf8; // null: no message box
};

// Cause -> message; the missing-file and bad-path messages end in the path after "경로: ".
const CauseCase kCauses[] = {
    {CFileException::none, nullptr},
    {CFileException::genericException, kUnexpected},
    {CFileException::fileNotFound,
     "파일을 찾을 수 없습니다.\nRtf 파일 경로가 올바른지 확인하여 주십시오.\n\n경로: "
     "C:\\documents\\report.rtf"},
    {CFileException::badPath,
     "파일 경로가 잘못 지정되었습니다.\nRtf 파일 경로가 올바른지 확인하여 주십시오.\n\n경로: "
     "C:\\documents\\report.rtf"},
    {CFileException::tooManyOpenFiles, "파일을 열 수 있는 허용 범위를 넘었습니다."},
    {CFileException::accessDenied, "파일 접근이 거부되었습니다."},
    {CFileException::invalidFile, "잘못된 파일의 접근을 요청하였습니다."},
    {CFileException::removeCurrentDir, nullptr},
    {CFileException::directoryFull, nullptr},
    {CFileException::badSeek, "잘못된 파일로의 접근입니다."},
    {CFileException::hardIO, "예기치 못한 하드웨어 장애가 발생하였습니다."},
    {CFileException::sharingViolation, kAlreadyOpen},
    {CFileException::lockViolation, kAlreadyOpen},
    {CFileException::diskFull, kUnexpected},
    {CFileException::endOfFile, nullptr},
    {15, nullptr},
    {-1, nullptr},
};

class FileErrorTest : public DocumentTest
{
};

TEST_F(FileErrorTest, EachCauseShowsItsMessageAndLogsTheCall)
{
    for (const CauseCase& c : kCauses)
    {
        SCOPED_TRACE("cause " + std::to_string(c.cause));
        platform::DefaultScriptedDesktop().ClearJournal();
        ClearLog();
        // The file name shown is the one passed, not the one the error carries.
        CFileException error(c.cause, 2, "C:\\elsewhere\\other.rtf");
        m_ctrl->GetFileObjectError(error, kPath);
        EXPECT_EQ(Logged(), (std::vector<std::string>{
                                std::string("CQuillaretCtrl::GetFileObjectError(CFileException "
                                            "&e, FileName: ") +
                                kPath + ")"}));
        // The log line has been checked by now, so silent causes must log too. For them the whole
        // journal has to be empty.
        if (c.messageUtf8 == nullptr)
        {
            EXPECT_TRUE(platform::DefaultScriptedDesktop().Journal().empty());
            continue;
        }
        // Guards the indexing below. A failure here leaves the whole test, so the causes after it
        // are not tried.
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].text, Ansi(c.messageUtf8));
        EXPECT_EQ(Shown()[0].caption, "Quillaret");
        EXPECT_EQ(Shown()[0].type, 0x30u); // MB_OK | MB_ICONEXCLAMATION
    }
}

TEST_F(FileErrorTest, TheCallReachesTheLogFile)
{
    // The error is given a cause and no file name, so the path in the log line can come only from
    // the argument.
    CFileException error(CFileException::fileNotFound);
    m_ctrl->GetFileObjectError(error, kPath);
    EXPECT_NE(LogFileText().find(std::string(" | CQuillaretCtrl | info    | "
                                             "CQuillaretCtrl::GetFileObjectError(CFileException "
                                             "&e, FileName: ") +
                                 kPath + ")\r\n"),
              std::string::npos)
        << LogFileText();
}

TEST_F(FileErrorTest, TheMessageIsCodePage949Text)
{
    // The bytes the user sees: code page 949, not UTF-8.
    CFileException error(CFileException::accessDenied);
    m_ctrl->GetFileObjectError(error, kPath);
    ASSERT_EQ(Shown().size(), 1u);
    // The bytes are written out instead of going through Ansi, which the table test uses for its
    // expected texts. Each Korean syllable takes two bytes here, while the spaces and the full
    // stop stay single bytes.
    EXPECT_EQ(Shown()[0].text, "\xC6\xC4\xC0\xCF \xC1\xA2\xB1\xD9\xC0\xCC "
                               "\xB0\xC5\xBA\xCE\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.");
}
} // namespace
} // namespace documenttest
