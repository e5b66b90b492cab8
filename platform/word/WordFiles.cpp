// Document files of the Word substitute, through the platform's Win32 file calls (which map
// Windows paths into the root and keep the share modes of every opener in the process).
#include "platform/word/WordFiles.h"

#include "platform/win/FileBeside.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"
#include "platform/win/winerror.h"
#include "platform/word/WordErrors.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

#include <strings.h>

namespace platform::word
{
namespace
{
// One file as it was last written: its size and digest stand in for its contents, so the bytes
// themselves need not be kept.
struct WrittenDocument
{
    std::string file; // the mapped path
    size_t size = 0;
    uint64_t digest = 0;
};

// Once a ninth file is remembered the oldest entry is dropped, and IsEngineWritten then answers
// false for it.
constexpr size_t kWrittenDocumentsKept = 8;

// Held for each use of the list below. Both are local statics, so they are built on first use,
// whatever the order of static initialisation.
std::mutex& WrittenLock()
{
    static std::mutex lock;
    return lock;
}

std::deque<WrittenDocument>& Written()
{
    static std::deque<WrittenDocument> written;
    return written;
}

// 64 bits from four lanes that each take every fourth 8-byte word (multiply, rotate,
// multiply), folded and mixed at the end: a 14 MB document in about a millisecond.
uint64_t Digest(std::string_view bytes)
{
    constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
    constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
    uint64_t lanes[4] = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    const char* p = bytes.data();
    size_t left = bytes.size();
    // Takes whole blocks of 32 bytes; for 70 bytes that is two blocks, leaving 6 for the byte loop
    // below. memcpy avoids unaligned reads.
    for (; left >= 32; p += 32, left -= 32)
        for (int i = 0; i < 4; ++i)
        {
            uint64_t word;
            std::memcpy(&word, p + 8 * i, 8);
            lanes[i] = std::rotl(lanes[i] + word * kPrime2, 31) * kPrime1;
        }
    // The length is mixed in as well as the lanes. Words are read in the machine's own byte order,
    // so a digest is only good for comparing within the process.
    uint64_t h = std::rotl(lanes[0], 1) + std::rotl(lanes[1], 7) + std::rotl(lanes[2], 12) +
                 std::rotl(lanes[3], 18) + bytes.size();
    for (; left > 0; ++p, --left)
        h = std::rotl(h ^ (static_cast<unsigned char>(*p) * kPrime1), 11) * kPrime2;
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    return h;
}
// Accepts both separators. A bare name gives ".", and a root keeps its slash: "C:\a.doc" gives
// "C:\", because "C:" alone would mean the current folder of that drive.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos)
        return ".";
    if (slash == 0 || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Tells the two reasons for a missing file apart: its folder does not exist, or only the file does
// not.
[[noreturn]] void ThrowForMissing(const std::string& path)
{
    if (!IsFolder(FolderOf(path)))
        ThrowWordError(kPathNotValid, path);
    ThrowWordError(kFileNotFound, path);
}
} // namespace

// RTF is accepted by its opening characters after any white space, without looking further. Other
// contents are judged by their first 64 KB at most.
bool LooksLikeDocument(const std::string& bytes)
{
    if (bytes.empty())
        return false;
    std::string_view head(bytes);
    size_t start = head.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && head.substr(start, 5) == "{\\rtf")
        return true;
    // Anything else is read as text: it must look like text.
    head = head.substr(0, 65536);
    size_t controls = 0;
    for (unsigned char c : head)
    {
        // A single null byte marks the contents as binary, which also turns away UTF-16 text with
        // plain Latin letters.
        if (c == 0)
            return false;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f')
            ++controls;
    }
    // Fewer than one byte in eight may be a control character: of 80 bytes, 9 pass (72 < 80) and
    // 10 do not (80 < 80 is false).
    return controls * 8 < head.size();
}

// Returns the whole contents or throws a WordError. Checking the attributes first lets a missing
// file or a folder get its own error before anything is opened.
std::string ReadDocumentFile(const std::string& path)
{
    if (path.empty())
        ThrowWordError(kPathNotValid);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        ThrowForMissing(path);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        ThrowWordError(kPathNotValid, path);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        // The file can vanish between the attribute check and the opening, so the reason is worked
        // out again.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            ThrowForMissing(path);
        ThrowWordError(kCommandFailed, path);
    }
    // Read straight into a string of the file's size (one more, to see the end at once);
    // a file that grows meanwhile is read to its end all the same.
    std::string bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0)
        bytes.resize(static_cast<size_t>(size.QuadPart) + 1);
    bool ok = true;
    size_t have = 0;
    for (;;)
    {
        // A file of 100 bytes gets a buffer of 101: the first read fills 100, the second returns 0
        // and ends the loop without growing. An empty file, or one whose size is unknown, starts
        // at 64 KB here.
        if (have == bytes.size())
            bytes.resize(std::max<size_t>(bytes.size() * 2, size_t(1) << 16));
        // Capped at 1 GB a read, so that the count fits a DWORD.
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - have, 1u << 30));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + have, want, &read, nullptr))
        {
            ok = false;
            break;
        }
        if (read == 0)
            break;
        have += read;
    }
    // Drops the spare room, and the handle is closed before any of the throws below.
    bytes.resize(have);
    CloseHandle(file);
    if (!ok)
        ThrowWordError(kCommandFailed, path);
    if (!LooksLikeDocument(bytes))
        ThrowWordError(kFileCorrupted, path);
    return bytes;
}

// Writes to a temporary file and then moves it over the target, so a failed write leaves the
// existing document as it was.
void WriteDocumentFile(const std::string& path, const std::string& bytes)
{
    if (path.empty())
        ThrowWordError(kPathNotValid);
    if (!IsFolder(FolderOf(path)) || IsFolder(path))
        ThrowWordError(kPathNotValid, path);
    // A new file of our own beside the target, never one that is there already.
    std::string temporary;
    HANDLE file = CreateFileBeside(path, ".~wrd", temporary);
    if (file == INVALID_HANDLE_VALUE)
        ThrowWordError(kCommandFailed, path);
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size())
    {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        // A short write counts as a failure, even when the call itself succeeds.
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
        done += written;
    }
    // CloseHandle stands first so that it runs even after a failed write; its own failure counts
    // too, as the file may not be complete.
    ok = CloseHandle(file) && ok;
    if (!ok)
    {
        DeleteFileA(temporary.c_str());
        ThrowWordError(kCommandFailed, path);
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        // Read before DeleteFileA, which could replace the error code. A sharing violation means
        // that another opener holds the target.
        const DWORD error = GetLastError();
        DeleteFileA(temporary.c_str());
        ThrowWordError(error == ERROR_SHARING_VIOLATION ? kFileInUse : kCommandFailed, path);
    }
}
// Mapping and hashing are done before the lock is taken, which keeps it short.
void RememberEngineWritten(const std::string& path, const std::string& bytes)
{
    WrittenDocument entry{MapPath(path), bytes.size(), Digest(bytes)};
    std::lock_guard<std::mutex> hold(WrittenLock());
    std::deque<WrittenDocument>& written = Written();
    // An earlier entry for the same file, compared without case, is removed first. This keeps one
    // entry per file and makes the rewritten file the newest, so it is dropped last.
    written.erase(std::remove_if(written.begin(), written.end(),
                                 [&](const WrittenDocument& w)
                                 { return strcasecmp(w.file.c_str(), entry.file.c_str()) == 0; }),
                  written.end());
    written.push_back(std::move(entry));
    if (written.size() > kWrittenDocumentsKept)
        written.pop_front();
}

// True only if the bytes match what was last remembered for that file. With one entry per file the
// first match decides, and the digest is computed only when the sizes agree.
bool IsEngineWritten(const std::string& path, const std::string& bytes)
{
    const std::string file = MapPath(path);
    std::lock_guard<std::mutex> hold(WrittenLock());
    for (const WrittenDocument& w : Written())
        if (strcasecmp(w.file.c_str(), file.c_str()) == 0)
            return w.size == bytes.size() && w.digest == Digest(bytes);
    return false;
}
} // namespace platform::word
