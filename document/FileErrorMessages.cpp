// CQuillaretCtrl: the user's message for a file that could not be opened, by the file error's
// cause.
#include "control/CQuillaretCtrl.h"

#include "control/ControlLog.h"
#include "document/DocumentText.h"
#include "platform/mfc/CFileException.h"
#include "platform/user/MessageBox.h"

namespace
{
struct FileErrorText
{
    int cause;
    const char* textUtf8;
    bool withPath; // the file name follows the text
};

// Causes without a row (none, removeCurrentDir, directoryFull, endOfFile and any other) show
// nothing.
const FileErrorText kFileErrorTexts[] = {
    {CFileException::genericException, "예기치 못한 오류가 발생하였습니다.", false},
    {CFileException::fileNotFound,
     "파일을 찾을 수 없습니다.\nRtf 파일 경로가 올바른지 확인하여 주십시오.\n\n경로: ", true},
    {CFileException::badPath,
     "파일 경로가 잘못 지정되었습니다.\nRtf 파일 경로가 올바른지 확인하여 주십시오.\n\n경로: ",
     true},
    {CFileException::tooManyOpenFiles, "파일을 열 수 있는 허용 범위를 넘었습니다.", false},
    {CFileException::accessDenied, "파일 접근이 거부되었습니다.", false},
    {CFileException::invalidFile, "잘못된 파일의 접근을 요청하였습니다.", false},
    {CFileException::badSeek, "잘못된 파일로의 접근입니다.", false},
    {CFileException::hardIO, "예기치 못한 하드웨어 장애가 발생하였습니다.", false},
    {CFileException::sharingViolation,
     "해당 파일이 이미 열려있습니다. 열려 있는 파일을 닫고 다시 실행하여 주세요.", false},
    {CFileException::lockViolation,
     "해당 파일이 이미 열려있습니다. 열려 있는 파일을 닫고 다시 실행하여 주세요.", false},
    {CFileException::diskFull, "예기치 못한 오류가 발생하였습니다.", false},
};
} // namespace

void CQuillaretCtrl::GetFileObjectError(const CFileException& e, LPCTSTR FileName)
{
    const char* name = FileName != nullptr ? FileName : "";
    LogInfoFormat("CQuillaretCtrl::GetFileObjectError(CFileException &e, FileName: %s)", name);
    for (const FileErrorText& row : kFileErrorTexts)
    {
        if (row.cause != e.m_cause)
            continue;
        std::string text = document::Ansi(row.textUtf8);
        if (row.withPath)
            text += name;
        MessageBox(text.c_str(), "Quillaret", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
}
