// The Windows C library's file streams: text mode (CR LF -> LF and 0x1A ends the data on
// reading, LF -> CR LF on writing) and binary mode, as an std::streambuf over a file handle,
// opened by a Windows path with an fopen mode ("r", "w", "a", "r+", "w+", "a+", plus "t"/"b").
#pragma once

#include "platform/win/wintypes.h"

#include <istream>
#include <streambuf>
#include <string>
#include <vector>

// Share flags of _fsopen.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40

namespace platform
{
// Text-mode reading's line ends over a buffer in place: each CR LF of [begin, end) becomes one
// LF, the bytes between carriage returns moved down in whole. A CR in the last place is left
// out and told in heldCr, since what it is depends on the byte after it. Returns the end of
// what was kept.
WINAPI_EXPORT char* JoinLineEnds(char* begin, char* end, bool& heldCr);

class WINAPI_EXPORT TextModeFileBuf : public std::streambuf
{
public:
    TextModeFileBuf() = default;
    ~TextModeFileBuf() override;
    TextModeFileBuf(const TextModeFileBuf&) = delete;
    TextModeFileBuf& operator=(const TextModeFileBuf&) = delete;

    // Opens a file as fopen/_fsopen do (default share: read and write, like fopen). A mode
    // without "b" is text mode. Returns false and leaves the buffer closed (GetLastError tells
    // why) when the mode is invalid or the file cannot be opened.
    bool Open(const std::string& windowsPath, const char* mode, int shareFlag = _SH_DENYNO);
    // Takes over a file handle opened elsewhere (as _open_osfhandle and _fdopen do), with the
    // given translation and directions; Close closes it. False when a file is already open.
    bool Attach(HANDLE file, bool text, bool canRead, bool canWrite);
    // Flushes and closes; false when the flush or the close failed.
    bool Close();
    bool IsOpen() const { return m_file != nullptr; }
    bool IsTextMode() const { return m_text; }
    HANDLE Handle() const { return m_file; }
    // The Win32 error of a failed read that stopped the reader (which otherwise looks like the
    // end of the data), 0 when there was none; cleared by a seek.
    DWORD ReadError() const { return m_readError; }

protected:
    int_type underflow() override;
    // A long read goes from the file straight into the caller's buffer, translated there.
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    int_type overflow(int_type ch) override;
    int sync() override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    bool FlushWrite();
    // Writes the bytes to the file (LF as CR LF in text mode), past the buffer.
    bool WriteThrough(const char* begin, const char* end);
    // Forgets what was read ahead and puts the file position where the reader stands.
    bool DropReadAhead();
    // Reads and translates more of the file into the get area; false at the end of the data.
    bool Fill();
    // Reads up to n characters past the get area, which must be empty, into s: the file's bytes
    // land in s and CR LF pairs are taken together there. Returns how many characters arrived.
    std::streamsize ReadDirect(char* s, std::streamsize n);
    // The file offset of the reader's next character.
    long long ReaderOffset() const;

    HANDLE m_file = nullptr;
    bool m_text = true;
    bool m_append = false;
    bool m_canRead = false;
    bool m_canWrite = false;
    bool m_endOfData = false; // 0x1A seen in text mode, or end of file
    DWORD m_readError = 0;
    std::vector<char> m_get;          // translated characters for the reader
    std::vector<unsigned char> m_len; // raw bytes behind each of them (2 for CR LF)
    long long m_getOffset = 0;        // file offset of m_get[0]
    std::vector<char> m_raw;          // raw bytes read but not yet translated
    std::vector<char> m_put;          // characters written, not yet stored
};

// An iostream over a TextModeFileBuf. A file that cannot be opened leaves the stream failed
// (no exception).
class WINAPI_EXPORT CrtFileStream : public std::iostream
{
public:
    CrtFileStream();
    CrtFileStream(const std::string& windowsPath, const char* mode, int shareFlag = _SH_DENYNO);
    bool Open(const std::string& windowsPath, const char* mode, int shareFlag = _SH_DENYNO);
    void Close();
    bool IsOpen() const { return m_buf.IsOpen(); }
    TextModeFileBuf* rdbuf() { return &m_buf; }

private:
    TextModeFileBuf m_buf;
};
} // namespace platform
