// One registry hive in memory (keys with case-insensitive, case-preserving names and their
// values) and its text file: reading what can be read, writing atomically and only when the text
// changed, and detecting outside changes.
#pragma once

#include "platform/win/wintypes.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
// Nesting a hive allows below its root (Windows: "a registry tree can be 512 levels deep").
constexpr size_t kMaxRegistryDepth = 512;

struct RegistryValue
{
    std::string name; // empty: the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegistryKey
{
    std::string name;
    bool isVolatile = false; // kept in memory only, never written to the file
    FILETIME lastWrite{};
    std::map<std::string, std::unique_ptr<RegistryKey>> children; // by folded name
    std::vector<RegistryValue> values;                            // in order of creation

    WINAPI_EXPORT RegistryKey* Child(std::string_view name) const;
    RegistryValue* FindValue(std::string_view name);
};

// Key and value names compare without case: ASCII letters are folded, and the trail bytes of
// double-byte characters of the ANSI code page are left alone.
std::string FoldRegistryName(std::string_view name);

// What reading a hive's text left out. Every line that can be read is kept.
struct RegistryParseResult
{
    bool recognised = false; // the text starts with a hive header; if not, nothing was read
    size_t linesLeftOut = 0; // lines that could not be read, or whose key was left out
    std::vector<std::string> firstProblems; // "line 7: <why>", for the first few of them

    bool Clean() const { return recognised && linesLeftOut == 0; }
};

class RegistryHive
{
public:
    explicit RegistryHive(std::string fileName) : m_fileName(std::move(fileName)) {}

    // The root key for reading: (re)loaded first when the root folder changed or, unless the
    // caller holds the registry lock since Exact(), when the file's size, time or inode changed
    // since it was last read or written.
    RegistryKey& Root();
    // The root key as the file holds it now, for a change: the caller holds the registry lock,
    // and the file is read again and compared with the text memory came from, so that no change
    // of another process is missed. A damaged file is mended here: its readable keys are kept,
    // the file as it was is kept beside it ("<name>.bad", "<name>.bad.1", ...), the hive is
    // written again and what was left out is said once (standard error and the event log).
    RegistryKey& Exact();
    // The registry lock was released: the next Root() checks the file again.
    void LockReleased() { m_exact = false; }
    bool CheckedUnderLock() const { return m_exact; }
    // The file as last read holds lines that could not be read; Exact() mends it.
    bool Damaged() const { return m_damaged; }
    // Writes the hive to its file when its text differs from the file's (ReplaceHostFile: a
    // temporary file created exclusively beside it, then renamed over it). ERROR_SUCCESS, or the
    // Win32 error of the failure, which is also said once on standard error and in the event
    // log, with the file's path and the system's reason.
    LONG Save();
    // Forgets what is in memory; the next Root() reads the file again.
    void Unload();

    // The text form and its reading (exposed for tests of the format). Parse keeps every key
    // and value it can read and never fails as a whole; see RegistryParseResult.
    WINAPI_EXPORT static std::string Serialize(const RegistryKey& root);
    WINAPI_EXPORT static RegistryParseResult Parse(std::string_view text, RegistryKey& root);

private:
    std::string FilePath() const;
    void Load(const std::string& text, bool exists, int readError);
    void ReadFile(std::string& text, bool& exists, int& error) const;
    bool FileChanged() const;
    void RememberFileState();
    void Mend();

    std::string m_fileName;
    std::unique_ptr<RegistryKey> m_root;
    std::string m_loadedFrom; // file path the memory belongs to
    std::string m_text;       // the file's text as last read or written; empty: no file
    bool m_exact = false;     // checked against the file under the registry lock
    int m_keepFile = 0;       // errno that makes the file stay as it is: it exists but cannot
                              // be read, or its damaged text could not be kept aside
    bool m_damaged = false;
    RegistryParseResult m_damage;
    std::string m_reportedFailure; // the write failure said last, so that it is said once
    bool m_haveStamp = false;
    int64_t m_stampTime = 0;
    int64_t m_stampSize = -1;
    uint64_t m_stampInode = 0;
};

namespace test
{
// How many times a hive file has been written in this process.
WINAPI_EXPORT size_t RegistryFileWrites();
} // namespace test
} // namespace platform
