// CStdioFile: a buffered file stream as the class library's, over the C library's text and
// binary modes: in text mode (the default, or typeText) CR LF reads as LF, 0x1A ends the data
// and LF writes as CR LF; typeBinary reads and writes the bytes as they are. Positions and the
// length are those of the bytes in the file, as ftell gives them.
//
// Opened with modeCreate | modeNoTruncate the stream writes where its position stands (seek to
// the end to append), as a CFile does.
#pragma once

#include "platform/mfc/CFile.h"

#include <memory>

namespace platform
{
class TextModeFileBuf;
}

class WINAPI_EXPORT CStdioFile : public CFile
{
public:
    CStdioFile();
    // Opens the file; throws a CFileException* when it cannot.
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    // Closes the stream, ignoring any error of the close.
    ~CStdioFile() override;

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

    // Reads a line of at most nMax - 1 characters into lpsz, keeping its '\n' when it fits, and
    // terminates it; null at the end of the data when nothing was read.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    // Reads a whole line, however long, without its '\n'; FALSE at the end of the data when
    // nothing was read (an empty line is TRUE).
    virtual BOOL ReadString(CString& rString);
    // Writes the text without its terminating NUL.
    virtual void WriteString(LPCTSTR lpsz);

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void Flush() override;
    // Writes what is buffered and closes; throws (diskFull, or the system's cause) when the
    // buffered data could not be written, after the object is closed.
    void Close() override;
    void Abort() override;

private:
    // The open stream; throws invalidFile when there is none, accessDenied when the stream may
    // not go that way.
    platform::TextModeFileBuf& Stream(bool reading, bool writing) const;
    // Throws when the last read stopped at a failed read.
    void CheckReadError() const;
    void ReleaseStream();

    std::unique_ptr<platform::TextModeFileBuf> m_stream;
    bool m_canRead = false;
    bool m_canWrite = false;
};
