// One registry hive in memory (keys with case-insensitive, case-preserving names and their
// values) and its text file: reading, writing atomically, and detecting outside changes.
#pragma once

#include "platform/win/wintypes.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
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

    RegistryKey* Child(std::string_view name) const;
    RegistryValue* FindValue(std::string_view name);
};

// Key and value names compare without case: ASCII letters are folded, and the trail bytes of
// double-byte characters of the ANSI code page are left alone.
std::string FoldRegistryName(std::string_view name);

class RegistryHive
{
public:
    explicit RegistryHive(std::string fileName) : m_fileName(std::move(fileName)) {}

    // The root key, (re)loaded first when the root folder changed or the file changed on disk
    // since it was last read or written. A file that does not parse is moved aside
    // ("<name>.bad", "<name>.bad.1", ...) and the hive starts empty.
    RegistryKey& Root();
    // Writes the hive to its file (temporary file, then rename). False on failure.
    bool Save();
    // Forgets what is in memory; the next Root() reads the file again.
    void Unload();

    // The text form and its reading (exposed for tests of the format).
    static std::string Serialize(const RegistryKey& root);
    static bool Parse(std::string_view text, RegistryKey& root);

private:
    std::string FilePath() const;
    void Load();
    bool FileChanged() const;
    void RememberFileState();

    std::string m_fileName;
    std::unique_ptr<RegistryKey> m_root;
    std::string m_loadedFrom; // file path the memory belongs to
    bool m_haveStamp = false;
    int64_t m_stampTime = 0;
    int64_t m_stampSize = -1;
    uint64_t m_stampInode = 0;
};
} // namespace platform
