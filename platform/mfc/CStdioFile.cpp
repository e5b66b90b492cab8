// The buffered file stream on the platform's C library streams (TextModeFileBuf), attached to
// the handle CFile::Open made.
#include "platform/mfc/CStdioFile.h"

#include "platform/win/crtio.h"

#include <cstring>
#include <string>

// Runs a buffered text or binary stream over a file handle. Open lets CFile open the file, then
// attaches a TextModeFileBuf to the handle, and from there reading, writing and seeking go through
// that buffer. Stream hands the buffer out after checking that it exists and may go in the wanted
// direction. A set m_stream marks an open stream; Close, Abort and the destructor then close it
// and end in ReleaseStream, which also clears the base class's handle.
CStdioFile::CStdioFile() = default;

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    // Closes the buffer directly and not through Close, which throws on failure; an exception
    // leaving a destructor would end the program.
    if (m_stream)
    {
        m_stream->Close();
        ReleaseStream();
    }
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // A second Open is refused and leaves the stream that is already open untouched.
    if (m_stream)
    {
        if (pError)
        {
            pError->m_cause = CFileException::genericException;
            pError->m_lOsError = ERROR_INVALID_PARAMETER;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    // Text is the default; if both type bits are given, typeBinary wins.
    const bool text = !(nOpenFlags & typeBinary);
    // The type bits are taken out because the translation happens in the buffer, not in CFile.
    if (!CFile::Open(lpszFileName, nOpenFlags & ~static_cast<UINT>(typeText | typeBinary), pError))
        return FALSE;
    // With neither write bit set access is 0, which must equal modeRead for the stream to be
    // read-only. modeReadWrite differs from both compared values and so allows both directions.
    const UINT access = nOpenFlags & (modeWrite | modeReadWrite);
    m_canRead = access != modeWrite;
    m_canWrite = access != modeRead;
    m_stream = std::make_unique<platform::TextModeFileBuf>();
    m_stream->Attach(m_hFile, text, m_canRead, m_canWrite);
    return TRUE;
}

// Seek, GetPosition and GetLength pass false twice, as they need an open stream but no particular
// direction.
platform::TextModeFileBuf& CStdioFile::Stream(bool reading, bool writing) const
{
    if (!m_stream)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    if ((reading && !m_canRead) || (writing && !m_canWrite))
        AfxThrowFileException(CFileException::accessDenied, ERROR_ACCESS_DENIED, m_strFileName);
    return *m_stream;
}

// The buffer ends a failed read the same way as the end of the data, so the reading methods call
// this afterwards to tell the two apart. m_stream must be set, which their earlier call of Stream
// ensures.
void CStdioFile::CheckReadError() const
{
    if (DWORD error = m_stream->ReadError())
        AfxThrowFileException(CFileException::OsErrorToException(static_cast<LONG>(error)),
                              static_cast<LONG>(error), m_strFileName);
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        AfxThrowFileException(CFileException::genericException, ERROR_INVALID_PARAMETER,
                              m_strFileName);
    platform::TextModeFileBuf& stream = Stream(true, false);
    using traits = std::char_traits<char>;
    UINT n = 0;
    bool ended = false;
    // Keeps one place for the terminator: with nMax 4 the text "abcdef" gives "abc", and the next
    // call goes on at 'd'.
    while (n + 1 < nMax)
    {
        traits::int_type c = stream.sbumpc();
        if (traits::eq_int_type(c, traits::eof()))
        {
            ended = true;
            break;
        }
        lpsz[n++] = traits::to_char_type(c);
        if (c == '\n')
            break;
    }
    lpsz[n] = '\0';
    CheckReadError();
    // With nMax 1 the loop never runs and ended stays false, so sgetc looks at the next character
    // without taking it: null at the end of the data, an empty string otherwise.
    if (n == 0 && (ended || traits::eq_int_type(stream.sgetc(), traits::eof())))
        return nullptr;
    return lpsz;
}

BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    platform::TextModeFileBuf& stream = Stream(true, false);
    using traits = std::char_traits<char>;
    std::string line;
    bool any = false;
    for (;;)
    {
        traits::int_type c = stream.sbumpc();
        if (traits::eq_int_type(c, traits::eof()))
            break;
        // Set before the newline test, so a lone '\n' counts as a line. A last line without '\n'
        // counts too, and the call after it returns FALSE.
        any = true;
        if (c == '\n')
            break;
        line.push_back(traits::to_char_type(c));
    }
    // Throws before rString is assigned, so after a failed read the caller's string is empty and
    // the partial line is dropped.
    CheckReadError();
    rString = CString(line);
    return any ? TRUE : FALSE;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (!lpsz)
        AfxThrowFileException(CFileException::genericException, ERROR_INVALID_PARAMETER,
                              m_strFileName);
    Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    platform::TextModeFileBuf& stream = Stream(true, false);
    // Tested after Stream, so even an empty read throws on a closed or write-only stream.
    if (nCount == 0)
        return 0;
    std::streamsize got = stream.sgetn(static_cast<char*>(lpBuf), nCount);
    CheckReadError();
    return static_cast<UINT>(got);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    platform::TextModeFileBuf& stream = Stream(false, true);
    if (nCount == 0)
        return;
    // Success means that the buffer took the bytes; a failure to write them to the file may show
    // up only in Flush, GetLength or Close.
    if (stream.sputn(static_cast<const char*>(lpBuf), nCount) !=
        static_cast<std::streamsize>(nCount))
        ThrowLastError(CFileException::diskFull);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    platform::TextModeFileBuf& stream = Stream(false, false);
    // Counts on end being the largest of the three origins; what passes and is neither begin nor
    // current is taken as end.
    if (nFrom > end)
        AfxThrowFileException(CFileException::badSeek, ERROR_INVALID_PARAMETER, m_strFileName);
    const std::ios_base::seekdir dir = nFrom == begin     ? std::ios_base::beg
                                       : nFrom == current ? std::ios_base::cur
                                                          : std::ios_base::end;
    std::streampos position = stream.pubseekoff(lOff, dir);
    if (position == std::streampos(std::streamoff(-1)))
        ThrowLastError(CFileException::badSeek);
    return static_cast<ULONGLONG>(std::streamoff(position));
}

ULONGLONG CStdioFile::GetPosition() const
{
    platform::TextModeFileBuf& stream = Stream(false, false);
    // A move of 0 from the current position changes nothing and returns where the stream stands.
    std::streampos position = stream.pubseekoff(0, std::ios_base::cur);
    if (position == std::streampos(std::streamoff(-1)))
        ThrowLastError(CFileException::badSeek);
    return static_cast<ULONGLONG>(std::streamoff(position));
}

ULONGLONG CStdioFile::GetLength() const
{
    // What is buffered counts: it goes to the file first.
    if (Stream(false, false).pubsync() != 0)
        ThrowLastError(CFileException::diskFull);
    return CFile::GetLength();
}

void CStdioFile::Flush()
{
    if (m_stream && m_stream->pubsync() != 0)
        ThrowLastError(CFileException::diskFull);
}

// Called once the buffer is closed. Clearing the handle and m_bCloseOnDelete keeps the CFile
// destructor, which runs later, from closing the handle again.
void CStdioFile::ReleaseStream()
{
    m_stream.reset();
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_canRead = m_canWrite = false;
    m_strFileName.Empty();
}

void CStdioFile::Close()
{
    if (!m_stream)
    {
        CFile::Close();
        return;
    }
    bool ok = m_stream->pubsync() == 0;
    // Taken at once, since the Close below may overwrite the last error.
    DWORD error = ok ? 0 : GetLastError();
    // Close stands first in the condition so that it runs even after a failed pubsync; the first
    // error is the one kept.
    if (!m_stream->Close() && ok)
    {
        ok = false;
        error = GetLastError();
    }
    // Copied because ReleaseStream empties m_strFileName and the exception still needs it.
    CString name = m_strFileName;
    ReleaseStream();
    // Thrown last, when the object is already reset. If the system gave no error code, the cause
    // is diskFull with -1.
    if (!ok)
        AfxThrowFileException(error != 0
                                  ? CFileException::OsErrorToException(static_cast<LONG>(error))
                                  : static_cast<int>(CFileException::diskFull),
                              error != 0 ? static_cast<LONG>(error) : -1, name);
}

void CStdioFile::Abort()
{
    if (!m_stream)
    {
        CFile::Abort();
        return;
    }
    // The result is ignored: unlike Close, this path throws nothing for a failed close.
    m_stream->Close();
    ReleaseStream();
}
