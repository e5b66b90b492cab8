// The C library's file streams over file handles: text-mode translation (CR LF -> LF, 0x1A
// ends the data; LF -> CR LF on writing) and binary mode.
#include "platform/win/crtio.h"

#include "platform/win/fileapi.h"

#include <algorithm>
#include <cstring>

namespace platform
{
namespace
{
// Serves three purposes: the size of the put area, the bytes Fill asks for in one read, and the
// request size from which xsgetn bypasses the get area.
constexpr size_t kChunk = 16384;
constexpr char kCtrlZ = 0x1A;

struct ParsedMode
{
    DWORD access = 0;
    DWORD disposition = 0;
    bool append = false;
    bool text = true;
    bool read = false;
    bool write = false;
};

// The first letter fixes direction and disposition; the letters after it only modify that choice.
// If both 'b' and 't' occur, the later one wins. A null mode, an unknown first letter or an
// unknown modifier gives false.
bool ParseMode(const char* mode, ParsedMode& m)
{
    if (!mode)
        return false;
    switch (mode[0])
    {
    case 'r':
        m.read = true;
        m.disposition = OPEN_EXISTING;
        break;
    case 'w':
        m.write = true;
        m.disposition = CREATE_ALWAYS;
        break;
    case 'a':
        m.write = true;
        m.append = true;
        m.disposition = OPEN_ALWAYS;
        break;
    default:
        return false;
    }
    for (const char* p = mode + 1; *p; ++p)
    {
        switch (*p)
        {
        case '+':
            // Adds the missing direction but keeps the disposition of the first letter: "r+" still
            // needs an existing file, and "w+" still empties one.
            m.read = m.write = true;
            break;
        case 'b':
            m.text = false;
            break;
        case 't':
            m.text = true;
            break;
        case 'c':
        case 'n':
        case 'N':
        case 'S':
        case 'R':
        case 'T':
        case 'D':
        case ' ':
            break; // commit, inheritance and caching hints: nothing to do here
        case ',':
            return true; // ",ccs=..." encodings are not translated here
        default:
            return false;
        }
    }
    m.access = (m.read ? GENERIC_READ : 0) | (m.write ? GENERIC_WRITE : 0);
    return true;
}

// The flag names what other openers are denied, the result what they are still allowed, so
// _SH_DENYWR turns into FILE_SHARE_READ. Any value not listed shares both reading and writing.
DWORD ShareFromFlag(int shareFlag)
{
    switch (shareFlag)
    {
    case _SH_DENYRW:
        return 0;
    case _SH_DENYWR:
        return FILE_SHARE_READ;
    case _SH_DENYRD:
        return FILE_SHARE_WRITE;
    default:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
}
} // namespace

// The result of Close is lost here. A caller that must know whether the last buffered characters
// reached the file has to call Close itself.
TextModeFileBuf::~TextModeFileBuf()
{
    Close();
}

bool TextModeFileBuf::Open(const std::string& windowsPath, const char* mode, int shareFlag)
{
    // Checked before CreateFileA, because a "w" mode would already have emptied the new file by
    // the time Attach refused it.
    if (m_file)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ParsedMode m;
    if (!ParseMode(mode, m))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HANDLE h = CreateFileA(windowsPath.c_str(), m.access, ShareFromFlag(shareFlag), nullptr,
                           m.disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    Attach(h, m.text, m.read, m.write);
    // Must come after Attach, which sets m_append to false.
    m_append = m.append;
    return true;
}

// On success the buffer owns the handle, and Close closes it. On false, because a file is already
// attached, the handle stays with the caller.
bool TextModeFileBuf::Attach(HANDLE file, bool text, bool canRead, bool canWrite)
{
    if (m_file)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    m_file = file;
    m_text = text;
    m_append = false;
    m_canRead = canRead;
    m_canWrite = canWrite;
    m_endOfData = false;
    m_readError = 0;
    m_get.clear();
    m_len.clear();
    m_raw.clear();
    // Only a starting value: the handle may stand anywhere in its file, and Fill takes the real
    // offset from the file position.
    m_getOffset = 0;
    m_put.assign(kChunk, '\0');
    setg(nullptr, nullptr, nullptr);
    // Without write access there is no put area, so each character written ends up in overflow,
    // which refuses it.
    if (m_canWrite)
        setp(m_put.data(), m_put.data() + m_put.size());
    else
        setp(nullptr, nullptr);
    return true;
}

// Returns false when nothing is attached, when the last flush fails or when the handle does not
// close. In each case the buffer is detached afterwards and can take another file.
bool TextModeFileBuf::Close()
{
    if (!m_file)
        return false;
    bool ok = FlushWrite();
    // CloseHandle stands before "&& ok" so that the handle is closed even after a failed flush.
    ok = CloseHandle(m_file) && ok;
    m_file = nullptr;
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    return ok;
}

bool TextModeFileBuf::FlushWrite()
{
    if (!m_file || !pbase() || pptr() == pbase())
        return true;
    const char* begin = pbase();
    const char* end = pptr();
    // Resets only the pointers; the characters between begin and end stay in m_put for the write
    // below. As the area is emptied first, a failed write is not repeated by the next flush.
    setp(m_put.data(), m_put.data() + m_put.size());
    return WriteThrough(begin, end);
}

// Writes a range that may lie in the put area or in the caller's own memory. On failure, pieces
// already written stay in the file.
bool TextModeFileBuf::WriteThrough(const char* begin, const char* end)
{
    // Repeated for each call, so that appended data lands at the end even after a seek or a read
    // has moved the file position.
    if (m_append)
        SetFilePointer(m_file, 0, nullptr, FILE_END);
    // A megabyte at a time; in text mode each LF is written as CR LF, the text between them
    // copied a line at a time.
    constexpr size_t kPiece = size_t(1) << 20;
    std::string translated;
    while (begin != end)
    {
        const char* pieceEnd = begin + std::min<size_t>(static_cast<size_t>(end - begin), kPiece);
        const char* from = begin;
        const char* to = pieceEnd;
        if (m_text)
        {
            translated.clear();
            // Twice the piece is the worst case, a piece made of LFs only, so the string does not
            // grow while it is filled.
            translated.reserve(static_cast<size_t>(pieceEnd - begin) * 2);
            for (const char* p = begin; p != pieceEnd;)
            {
                const void* lf = std::memchr(p, '\n', static_cast<size_t>(pieceEnd - p));
                if (lf == nullptr)
                {
                    translated.append(p, pieceEnd);
                    break;
                }
                // A CR already standing before the LF is copied like other text: "a\r\n" is
                // written as "a\r\r\n".
                translated.append(p, static_cast<const char*>(lf)).append("\r\n");
                p = static_cast<const char*>(lf) + 1;
            }
            from = translated.data();
            to = from + translated.size();
        }
        const DWORD size = static_cast<DWORD>(to - from);
        DWORD written = 0;
        // A short write counts as a failure, even when WriteFile itself reports success.
        if (!WriteFile(m_file, from, size, &written, nullptr) || written != size)
            return false;
        begin = pieceEnd;
    }
    return true;
}

// The raw file offset of the next character to be read. m_len holds, for each character in m_get,
// the raw bytes it came from: 2 for an LF made from CR LF, otherwise 1. With the get area starting
// at offset 100 and "a\n" read out of "a\r\n", the result is 100 + 1 + 2 = 103.
long long TextModeFileBuf::ReaderOffset() const
{
    long long offset = m_getOffset;
    if (eback())
        for (const char* p = eback(); p != gptr(); ++p)
            offset += m_len[static_cast<size_t>(p - eback())];
    return offset;
}

// Moves the file position back from the end of the read-ahead to the reader's place, so that a
// write or seek starts from there. It also lifts the end-of-data mark, so reading can be tried
// again.
bool TextModeFileBuf::DropReadAhead()
{
    m_endOfData = false;
    m_readError = 0;
    if (!eback() && m_raw.empty())
        return true; // the file stands where the reader does
    LARGE_INTEGER to;
    // Has to be taken before the get area and m_len are cleared, since it is computed from both.
    to.QuadPart = ReaderOffset();
    setg(nullptr, nullptr, nullptr);
    m_get.clear();
    m_len.clear();
    m_raw.clear();
    m_getOffset = to.QuadPart;
    return SetFilePointerEx(m_file, to, nullptr, FILE_BEGIN) != FALSE;
}

// Replaces the used-up get area with the next translated characters. Between calls, m_raw keeps
// bytes that were read but not translated: a CR at the end of a chunk, or the 0x1A and what
// follows it. Returns false when there is no character to deliver.
bool TextModeFileBuf::Fill()
{
    // The reader has used the whole get area: the next one starts at the first raw byte not
    // yet translated, which lies m_raw.size() bytes before the file position.
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(m_file, zero, &position, FILE_CURRENT))
        return false;
    m_getOffset = position.QuadPart - static_cast<long long>(m_raw.size());
    setg(nullptr, nullptr, nullptr);
    m_get.clear();
    m_len.clear();
    // Once the data has ended it stays ended, until DropReadAhead clears the mark.
    if (m_endOfData)
        return false;
    bool fileEnded = false;
    // One pass can yield no character, when the only raw byte is a CR whose successor is unknown;
    // the next pass then reads on.
    while (m_get.empty())
    {
        // Two raw bytes are enough to decide about a CR, so the file is read only when fewer are
        // left.
        if (m_raw.size() < 2 && !fileEnded)
        {
            size_t have = m_raw.size();
            m_raw.resize(have + kChunk);
            DWORD got = 0;
            // A failed read keeps what it got and ends the data there.
            bool failed =
                !ReadFile(m_file, m_raw.data() + have, static_cast<DWORD>(kChunk), &got, nullptr);
            if (failed)
                m_readError = GetLastError();
            m_raw.resize(have + got);
            fileEnded = got == 0 || failed;
        }
        if (m_raw.empty())
        {
            m_endOfData = true;
            return false;
        }
        // The bytes up to the next CR (or the 0x1A that ends the data) are taken as they are.
        const char* raw = m_raw.data();
        const size_t size = m_raw.size();
        // Translation ends at this index: the first 0x1A in text mode, otherwise the end of the
        // raw bytes.
        size_t stop = size;
        if (m_text)
            if (const void* z = std::memchr(raw, kCtrlZ, size))
                stop = static_cast<size_t>(static_cast<const char*>(z) - raw);
        size_t i = 0;
        while (i < stop)
        {
            size_t next = stop;
            if (m_text)
                if (const void* cr = std::memchr(raw + i, '\r', stop - i))
                    next = static_cast<size_t>(static_cast<const char*>(cr) - raw);
            m_get.insert(m_get.end(), raw + i, raw + next);
            m_len.insert(m_len.end(), next - i, 1);
            i = next;
            if (i == stop)
                break;
            if (i + 1 == size && !fileEnded)
                break; // decide once the next byte is known
            // "a\r\nb" gives the characters "a\nb" with the lengths 1, 2, 1. A CR followed by
            // anything else, or by the end of the file, is kept as a character of its own.
            if (i + 1 < size && raw[i + 1] == '\n')
            {
                m_get.push_back('\n');
                m_len.push_back(2);
                i += 2;
                continue;
            }
            m_get.push_back('\r');
            m_len.push_back(1);
            ++i;
        }
        if (stop < size && i == stop)
            m_endOfData = true; // the 0x1A stays unread, so that positions stay right
        // Drops only what was translated. If a chunk ends in "x\r", the CR stays, and the next
        // read puts its "\n" directly behind it.
        m_raw.erase(m_raw.begin(), m_raw.begin() + static_cast<std::ptrdiff_t>(i));
        if (m_endOfData)
            break;
    }
    if (m_get.empty())
        return false;
    // The stream now points into m_get, so these pointers must be reset before m_get is changed.
    setg(m_get.data(), m_get.data(), m_get.data() + m_get.size());
    return true;
}

// Turns CR LF into LF in place and returns the new end. A CR in the last place is left out and
// reported through heldCr, because only the caller can learn what follows it: "a\r\nb\r" becomes
// "a\nb" with heldCr true.
char* JoinLineEnds(char* begin, char* end, bool& heldCr)
{
    heldCr = false;
    char* out = begin;
    const char* in = begin;
    for (;;)
    {
        const void* cr = std::memchr(in, '\r', static_cast<size_t>(end - in));
        const char* stop = cr != nullptr ? static_cast<const char*>(cr) : end;
        // Nothing needs moving until the first CR LF has been shortened. After that, out lags
        // behind in and the ranges may overlap, hence memmove.
        if (out != in)
            std::memmove(out, in, static_cast<size_t>(stop - in));
        out += stop - in;
        in = stop;
        if (in == end)
            return out;
        if (in + 1 == end)
        {
            heldCr = true;
            return out;
        }
        if (in[1] == '\n')
        {
            *out++ = '\n';
            in += 2;
        }
        else
        {
            *out++ = '\r';
            // Steps over one byte only, so that in "\r\r\n" the second CR is still joined with its
            // LF.
            ++in;
        }
    }
}

// Reads straight into the caller's memory and translates there, without filling the get area. The
// caller must have used up the get area and flushed pending output first.
std::streamsize TextModeFileBuf::ReadDirect(char* s, std::streamsize n)
{
    // Only a CR waiting for the byte after it can be left over from the get area.
    if (m_endOfData || m_raw.size() > 1)
        return 0;
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(m_file, zero, &position, FILE_CURRENT))
        return 0;
    long long filePos = position.QuadPart;
    std::streamsize done = 0;
    while (done < n)
    {
        char* const at = s + done;
        const size_t room = static_cast<size_t>(n - done);
        const size_t held = m_raw.size();
        if (held >= room)
            break; // no room past the held CR: the get area decides it
        // The held CR goes in front of the new bytes, so that JoinLineEnds sees it together with
        // its successor.
        if (held != 0)
            at[0] = m_raw[0];
        const DWORD want = static_cast<DWORD>(std::min<size_t>(room - held, size_t(1) << 30));
        DWORD got = 0;
        // A failed read keeps what it got and ends the data there, as Fill does.
        const bool failed = !ReadFile(m_file, at + held, want, &got, nullptr);
        if (failed)
            m_readError = GetLastError();
        // Tracks the file position by count, which saves asking for it after each read.
        filePos += got;
        m_raw.clear();
        const bool fileEnded = got == 0 || failed;
        char* end = at + held + got;
        if (!m_text)
        {
            // Only text mode holds back a CR, so nothing but the new bytes counts here.
            done += static_cast<std::streamsize>(got);
            if (fileEnded)
            {
                m_endOfData = true;
                break;
            }
            continue;
        }
        bool cut = false;
        if (void* z = std::memchr(at, kCtrlZ, static_cast<size_t>(end - at)))
        {
            // The 0x1A and what follows stay unread, so that positions stay right.
            filePos -= end - static_cast<char*>(z);
            end = static_cast<char*>(z);
            cut = true;
            // With 100 bytes read and the 0x1A at index 40, the file position goes back by 60,
            // onto the 0x1A itself.
            LARGE_INTEGER back;
            back.QuadPart = filePos;
            if (!SetFilePointerEx(m_file, back, nullptr, FILE_BEGIN))
                return done;
        }
        bool heldCr = false;
        char* out = JoinLineEnds(at, end, heldCr);
        if (heldCr)
        {
            if (cut || fileEnded)
                *out++ = '\r'; // nothing follows it
            else
                m_raw.assign(1, '\r');
        }
        // Joined line ends make the text shorter than what was read; the loop fills the freed room
        // with another read.
        done = out - s;
        if (cut || fileEnded)
        {
            m_endOfData = m_raw.empty();
            break;
        }
    }
    // A held CR has been read from the file but not delivered, so the reader stands one byte
    // before the file position.
    m_getOffset = filePos - static_cast<long long>(m_raw.size());
    return done;
}

// Serves the request from the get area first, then takes the rest either through the base class,
// which refills by underflow, or through ReadDirect.
std::streamsize TextModeFileBuf::xsgetn(char* s, std::streamsize n)
{
    if (!m_file || !m_canRead || n <= 0)
        return 0;
    std::streamsize done = 0;
    if (gptr() != nullptr && gptr() < egptr())
    {
        done = std::min<std::streamsize>(egptr() - gptr(), n);
        std::memcpy(s, gptr(), static_cast<size_t>(done));
        gbump(static_cast<int>(done));
        if (done == n)
            return n;
    }
    // Less than a chunk goes through the get area; more is read where it is wanted.
    if (n - done < static_cast<std::streamsize>(kChunk))
        return done + std::streambuf::xsgetn(s + done, n - done);
    // Reading and writing share one file position, so pending output must be written before a read
    // moves it.
    if (pptr() != pbase() && !FlushWrite())
        return done;
    // The get area is used up: the reader stands behind its last character.
    m_getOffset = ReaderOffset();
    // m_raw is left alone: it may hold the CR that ReadDirect has to place before the next bytes.
    setg(nullptr, nullptr, nullptr);
    m_get.clear();
    m_len.clear();
    return done + ReadDirect(s + done, n - done);
}

TextModeFileBuf::int_type TextModeFileBuf::underflow()
{
    if (!m_file || !m_canRead)
        return traits_type::eof();
    if (gptr() && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (pptr() != pbase() && !FlushWrite())
        return traits_type::eof();
    if (!Fill())
        return traits_type::eof();
    return traits_type::to_int_type(*gptr());
}

TextModeFileBuf::int_type TextModeFileBuf::overflow(int_type ch)
{
    if (!m_file || !m_canWrite)
        return traits_type::eof();
    // The order matters: DropReadAhead first puts the file at the reader's place, and the flush
    // then writes there.
    if (!DropReadAhead() || !FlushWrite())
        return traits_type::eof();
    // An eof argument asks for the flush alone. Otherwise the character fits, because the put area
    // has just been emptied.
    if (!traits_type::eq_int_type(ch, traits_type::eof()))
    {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

// With 10 characters buffered and 20000 to write, 16374 fill the area, it is flushed, and the
// remaining 3626 stay buffered.
std::streamsize TextModeFileBuf::xsputn(const char* s, std::streamsize n)
{
    if (!m_file || !m_canWrite)
        return 0;
    if (eback() && !DropReadAhead())
        return 0;
    std::streamsize done = 0;
    while (done < n)
    {
        std::streamsize room = epptr() - pptr();
        // A write longer than the buffer goes to the file at once, in one piece.
        if (pptr() == pbase() && n - done >= room)
            return WriteThrough(s + done, s + n) ? n : done;
        if (room == 0)
        {
            if (!FlushWrite())
                return done;
            continue;
        }
        std::streamsize part = std::min(room, n - done);
        std::memcpy(pptr(), s + done, static_cast<size_t>(part));
        pbump(static_cast<int>(part));
        done += part;
    }
    return done;
}

int TextModeFileBuf::sync()
{
    if (!m_file)
        return -1;
    return FlushWrite() ? 0 : -1;
}

// Offsets count raw file bytes, in text mode too. Reading and writing share the position, so the
// open mode is ignored. Pending output is written first, as it belongs to the old position.
TextModeFileBuf::pos_type TextModeFileBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                   std::ios_base::openmode)
{
    if (!m_file || !FlushWrite())
        return pos_type(off_type(-1));
    // Noted before DropReadAhead clears the state it is computed from.
    long long reader = ReaderOffset();
    bool hadReadAhead = eback() != nullptr || !m_raw.empty();
    if (!DropReadAhead())
        return pos_type(off_type(-1));
    LARGE_INTEGER distance;
    LARGE_INTEGER result;
    DWORD method = FILE_BEGIN;
    if (dir == std::ios_base::cur)
    {
        // The position of the reader, not of the file's read-ahead.
        distance.QuadPart = (hadReadAhead ? reader : 0) + off;
        // Without read-ahead m_getOffset may be out of date, since writes do not update it, so the
        // file's own position is used.
        method = hadReadAhead ? FILE_BEGIN : FILE_CURRENT;
    }
    else
    {
        distance.QuadPart = off;
        method = dir == std::ios_base::end ? FILE_END : FILE_BEGIN;
    }
    if (!SetFilePointerEx(m_file, distance, &result, method))
        return pos_type(off_type(-1));
    m_getOffset = result.QuadPart;
    return pos_type(result.QuadPart);
}

TextModeFileBuf::pos_type TextModeFileBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

// The base starts with a null buffer because m_buf is not constructed yet at that point. init
// attaches it and clears the state, so failbit is set afterwards and stays until Open succeeds.
CrtFileStream::CrtFileStream() : std::iostream(nullptr)
{
    init(&m_buf);
    setstate(std::ios_base::failbit);
}

// A failed open shows only in the stream's failbit; the last error tells the cause.
CrtFileStream::CrtFileStream(const std::string& windowsPath, const char* mode, int shareFlag)
    : CrtFileStream()
{
    Open(windowsPath, mode, shareFlag);
}

// If a file is already open, the call fails and sets failbit, but that file stays attached.
bool CrtFileStream::Open(const std::string& windowsPath, const char* mode, int shareFlag)
{
    if (m_buf.Open(windowsPath, mode, shareFlag))
    {
        clear();
        return true;
    }
    setstate(std::ios_base::failbit);
    return false;
}

// Sets failbit also when no file was open.
void CrtFileStream::Close()
{
    if (!m_buf.Close())
        setstate(std::ios_base::failbit);
}
} // namespace platform
