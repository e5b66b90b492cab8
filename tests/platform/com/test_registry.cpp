// The registry on disk: persistence across re-reads, names without case, deletion rules,
// enumeration and buffer conventions, the hive file format and damaged hive files.
#include "platform/com/RegistryHive.h"
#include "platform/com/winreg.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class Registry : public ::testing::Test
{
protected:
    // Opens (creating) a key under HKCU; closed at the end of the test.
    HKEY Create(const char* path)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        // EXPECT_EQ is used because the function returns a value and ASSERT_EQ works only in void
        // functions. On failure a null key is returned and the test goes on.
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, &disposition),
                  ERROR_SUCCESS);
        // TearDown closes the handles recorded here. A test that closes one itself, or resets the
        // platform state, has to take it off the list.
        m_keys.push_back(key);
        return key;
    }
    void SetString(HKEY key, const char* name, const char* text)
    {
        // The size of a REG_SZ value counts the NUL, hence strlen + 1.
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>(std::strlen(text) + 1)),
                  ERROR_SUCCESS);
    }
    // A failure comes back as text in angle brackets, such as <2> for a missing value, so a failed
    // comparison prints the error code.
    std::string GetString(HKEY key, const char* name)
    {
        char buffer[256] = {};
        DWORD size = sizeof buffer, type = 0;
        LSTATUS status =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        return status == ERROR_SUCCESS ? std::string(buffer) : "<" + std::to_string(status) + ">";
    }
    std::string HiveFile(const char* name) { return m_root.Path() + "/registry/" + name; }
    // Opened in binary mode so that hive files are compared byte for byte.
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void TearDown() override
    {
        // Results are ignored because some tests leave handles whose keys have been deleted
        // meanwhile.
        for (HKEY key : m_keys)
            RegCloseKey(key);
    }

    // Gives each test an empty registry. It is destroyed after TearDown has closed the keys.
    platform::ScopedTestRoot m_root;
    std::vector<HKEY> m_keys;
};

TEST_F(Registry, ValuesSurviveReadingTheHiveAgain)
{
    HKEY key = Create("Software\\Quillaret\\Test\\Settings");
    // Quotes and backslashes have a meaning in the hive text, so this value survives only if
    // writing escapes them and reading undoes it.
    SetString(key, "Name", "value \"quoted\" \\ back");
    DWORD number = 0x1234;
    ASSERT_EQ(RegSetValueExA(key, "X", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4),
              ERROR_SUCCESS);
    // Holds a zero, a high byte and a line feed, any of which would break a value stored as plain
    // text lines.
    const BYTE blob[] = {0, 1, 0xFF, '\n'};
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // The compiler adds a NUL after the two written ones, so sizeof gives 9: two terminated
    // strings and the NUL that closes the list.
    const char multi[] = "one\0two\0";
    ASSERT_EQ(RegSetValueExA(key, "List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi),
                             sizeof multi),
              ERROR_SUCCESS);
    // No key has been closed yet, so the hive must have been written by the set calls themselves.
    ASSERT_TRUE(fs::exists(HiveFile("HKCU.reg")));

    platform::test::ResetPlatformState(); // forgets the hives and every handle
    HKEY again = nullptr;
    // The path differs from the created one in case, so the names read back from disk must be
    // matched without case too.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\QUILLARET\\test\\settings", 0, KEY_READ,
                            &again),
              ERROR_SUCCESS);
    // Replaces the handles from before the reset, which are no longer valid, so TearDown closes
    // just the new one.
    m_keys = {again};
    EXPECT_EQ(GetString(again, "name"), "value \"quoted\" \\ back");
    DWORD readNumber = 0, size = 4, type = 0;
    ASSERT_EQ(
        RegQueryValueExA(again, "x", nullptr, &type, reinterpret_cast<BYTE*>(&readNumber), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(readNumber, 0x1234u);
    BYTE readBlob[8];
    size = sizeof readBlob;
    ASSERT_EQ(RegQueryValueExA(again, "Blob", nullptr, &type, readBlob, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(size, sizeof blob);
    EXPECT_EQ(std::memcmp(readBlob, blob, sizeof blob), 0);
    char readMulti[16];
    size = sizeof readMulti;
    ASSERT_EQ(
        RegQueryValueExA(again, "List", nullptr, &type, reinterpret_cast<BYTE*>(readMulti), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(std::string(readMulti, size), std::string(multi, sizeof multi));
}

TEST_F(Registry, NamesIgnoreCaseButKeepTheirSpelling)
{
    Create("Software\\MixedCase");
    // Opens the key created above instead of making a second one. The enumeration below shows that
    // the first spelling is kept.
    HKEY same = Create("SOFTWARE\\mixedcase");
    SetString(same, "Value", "1");
    SetString(same, "VALUE", "2");
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(same, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // The second write replaced the first, as Value and VALUE are one name.
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(GetString(same, "value"), "2");

    HKEY software = Create("Software");
    char name[64];
    DWORD length = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(software, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "MixedCase");
    // On input the length is the buffer size, on output the characters without the NUL: MixedCase
    // has 9.
    EXPECT_EQ(length, 9u);
}

TEST_F(Registry, DoubleByteTrailBytesAreNotFolded)
{
    // In code page 949 "\x81\x41" and "\x81\x61" are two different characters.
    HKEY upper = Create("Software\\\x81\x41");
    // The trail bytes 0x41 and 0x61 are the ASCII codes of A and a. Folding byte by byte would
    // turn this path into the one above, and the key would be opened instead of created.
    HKEY lower = Create("Software\\\x81\x61");
    // A null name means the key's default value.
    SetString(upper, nullptr, "upper");
    SetString(lower, nullptr, "lower");
    EXPECT_EQ(GetString(upper, nullptr), "upper");
    EXPECT_EQ(GetString(lower, nullptr), "lower");
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKeyA(Create("Software"), nullptr, nullptr, nullptr, &subKeys, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // Both keys sit directly under Software, and the root is new for this test, so a count of 1
    // would mean that they were merged.
    EXPECT_EQ(subKeys, 2u);
}

TEST_F(Registry, DeletionFollowsWindowsRules)
{
    HKEY parent = Create("Software\\Parent");
    HKEY child = Create("Software\\Parent\\Child");
    // A key that still has subkeys cannot be deleted with this call; RegDeleteTreeA below is the
    // one that removes a whole branch.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(parent, "Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(parent, "child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(parent, "Child"), ERROR_FILE_NOT_FOUND);
    // The child was deleted while this handle was open. The handle itself is still known, so the
    // error is key deleted and not invalid handle.
    EXPECT_EQ(RegSetValueExA(child, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED) << "a hive root";

    SetString(parent, "v", "x");
    EXPECT_EQ(RegDeleteValueA(parent, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(parent, "v"), ERROR_FILE_NOT_FOUND);

    // One call creates Tree, A and B, so the deletion has two levels to remove below the named
    // key.
    Create("Software\\Tree\\A\\B");
    EXPECT_EQ(RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tree"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tree", 0, KEY_READ, &gone),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(gone, nullptr);
}

TEST_F(Registry, BadPathsAndHandlesAreReported)
{
    HKEY key = nullptr;
    // A leading backslash and a doubled one both produce an empty key name, which is refused
    // before anything is created.
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "\\Leading", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_BAD_PATHNAME);
    EXPECT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "a\\\\b", 0, nullptr, 0, 0, nullptr, &key, nullptr),
        ERROR_BAD_PATHNAME);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Nowhere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x4242));
    EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(bogus, "x", nullptr, nullptr, nullptr, nullptr),
              ERROR_INVALID_HANDLE);
    HKEY opened = Create("Software\\Closed");
    // The test closes this handle itself. Left in the list it would be closed again by TearDown,
    // when its value might belong to another key.
    m_keys.pop_back();
    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(opened), ERROR_INVALID_HANDLE);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Closed", 0, nullptr, 0, 0, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    // The key was created above and outlives its closed handle, so the second call opens it and
    // says so.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
}

TEST_F(Registry, QueriesReportSizesAndShortBuffers)
{
    HKEY key = Create("Software\\Sizes");
    SetString(key, "Text", "hello");
    DWORD size = 0, type = 0;
    // Without a data buffer the call only reports the size: 5 letters and the NUL make 6.
    ASSERT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    char small[3] = {'x', 'x', 'x'};
    size = sizeof small;
    // Three bytes cannot hold the value, so the call fails but still stores the 6 bytes needed,
    // and the caller can retry with a buffer of that size.
    EXPECT_EQ(
        RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
        ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // A data buffer without a size is refused, because the call could not know how much fits.
    EXPECT_EQ(
        RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
        ERROR_INVALID_PARAMETER);

    // A string stored without its NUL is kept terminated.
    ASSERT_EQ(RegSetValueExA(key, "NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "NoNul", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // Three bytes were stored and 4 are reported, because the missing NUL was added.
    EXPECT_EQ(size, 4u);
    DWORD shortDword = 1;
    // A REG_DWORD must have 4 bytes of data; 2 are refused.
    EXPECT_EQ(RegSetValueExA(key, "Bad", 0, REG_DWORD, reinterpret_cast<BYTE*>(&shortDword), 2),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, DefaultValuesThroughTheOldCalls)
{
    // Also creates the parent key Word.Application, which gets no default value of its own; the
    // query further down relies on that.
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "Word.Application\\CLSID", REG_SZ, "{X}", 0),
              ERROR_SUCCESS);
    char buffer[16];
    LONG size = sizeof buffer;
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "word.application\\clsid", buffer, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "{X}");
    // Three characters and the NUL. The size is counted the same way as for RegQueryValueExA.
    EXPECT_EQ(size, 4);
    // The previous call overwrote size with 4, so the full buffer size has to be set again.
    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "Word.Application", buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "") << "a key without a default value reads as empty";
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "Missing", buffer, &size), ERROR_FILE_NOT_FOUND);
    // Each root key has its own hive file, and a file appears only once something is written: HKCU
    // was not touched, so it has none.
    EXPECT_TRUE(fs::exists(HiveFile("HKCR.reg")));
    EXPECT_FALSE(fs::exists(HiveFile("HKCU.reg")));
}

TEST_F(Registry, EnumerationOrderAndEnd)
{
    HKEY key = Create("Software\\Enum");
    // Created out of alphabetical order on purpose: subkeys come back sorted, while the values
    // written next come back in the order they were set.
    for (const char* name : {"beta", "Alpha", "gamma"})
        Create((std::string("Software\\Enum\\") + name).c_str());
    for (const char* name : {"z", "a", "m"})
        SetString(key, name, name);

    std::vector<std::string> keys, values;
    char name[64];
    for (DWORD i = 0;; ++i)
    {
        // Set again in each round, because the call replaces the buffer size with the length of
        // the name it returned.
        DWORD length = sizeof name;
        LSTATUS status = RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        keys.push_back(name);
    }
    for (DWORD i = 0;; ++i)
    {
        DWORD length = sizeof name, type = 0;
        char data[8];
        DWORD dataSize = sizeof data;
        LSTATUS status = RegEnumValueA(key, i, name, &length, nullptr, &type,
                                       reinterpret_cast<BYTE*>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_STREQ(data, name);
        values.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(values, (std::vector<std::string>{"z", "a", "m"}));

    // Alpha needs 6 characters with its NUL, so 3 are too few.
    DWORD tiny = 3;
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    DWORD subKeys = 0, maxSubKey = 0, count = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr,
                               &count, &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    // Name lengths leave out the NUL, so Alpha and gamma give 5. Data sizes include it, so a
    // one-letter string gives 2 for maxData.
    EXPECT_EQ(maxSubKey, 5u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(maxName, 1u);
    EXPECT_EQ(maxData, 2u);
}

TEST_F(Registry, DamagedHiveIsSetAsideAndNothingIsLost)
{
    // No registry call has been made yet in this root, so the directory has to be created by hand.
    fs::create_directories(m_root.Path() + "/registry");
    // The header and the key are well formed, but the value name has no closing quote, so the file
    // as a whole cannot be parsed.
    const std::string junk = "QUILLARET REGISTRY 1\n[Software]\n\"broken=sz:\n";
    {
        std::ofstream(HiveFile("HKCU.reg"), std::ios::binary) << junk;
    }
    HKEY key = nullptr;
    // The damaged hive counts as empty, so even the Software key that could be read from it is not
    // found.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    ASSERT_TRUE(fs::exists(HiveFile("HKCU.reg.bad")));
    EXPECT_EQ(ReadFile(HiveFile("HKCU.reg.bad")), junk);
    // Writes a new HKCU.reg. The reset after it proves that the new hive can be read back and that
    // the copy stays beside it unchanged.
    key = Create("Software\\Fresh");
    SetString(key, "ok", "yes");
    platform::test::ResetPlatformState();
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Fresh", 0, KEY_READ, &again),
              ERROR_SUCCESS);
    m_keys = {again};
    EXPECT_EQ(GetString(again, "ok"), "yes");
    EXPECT_EQ(ReadFile(HiveFile("HKCU.reg.bad")), junk) << "the set-aside file is kept";
}

TEST_F(Registry, VolatileKeysAreNotWritten)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Volatile", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    m_keys.push_back(key);
    SetString(key, "v", "in memory");
    HKEY child = nullptr;
    // A lasting key below a volatile one would lose its parent at the next start, so creating it
    // is refused.
    EXPECT_EQ(
        RegCreateKeyExA(key, "Lasting", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
        ERROR_CHILD_MUST_BE_VOLATILE);
    // An ordinary key forces the hive to be written, so the search below has a file to look at and
    // does not pass merely because none exists.
    SetString(Create("Lasting"), "v", "on disk");
    EXPECT_EQ(ReadFile(HiveFile("HKCU.reg")).find("Volatile"), std::string::npos);
    platform::test::ResetPlatformState();
    // The reset made the recorded handles invalid, so there is nothing left for TearDown to close.
    m_keys.clear();
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Volatile", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, ChangesMadeToTheFileAreSeen)
{
    HKEY key = Create("Software\\Outside");
    SetString(key, "v", "before");
    std::string text = ReadFile(HiveFile("HKCU.reg"));
    size_t at = text.find("before");
    ASSERT_NE(at, std::string::npos);
    // The new text is 7 bytes longer than the old, so the change shows in the file's size as well
    // as in its time stamp.
    text.replace(at, 6, "after, longer");
    {
        std::ofstream(HiveFile("HKCU.reg"), std::ios::binary) << text;
    }
    // Read through the handle opened before the file was changed: an open key must follow the new
    // content and not keep serving a cached value.
    EXPECT_EQ(GetString(key, "v"), "after, longer");
}

TEST_F(Registry, EachRootHasItsOwnRegistry)
{
    SetString(Create("Software\\First"), "v", "1");
    {
        // A nested root replaces the outer one until the end of this block. The open below must
        // then find the first registry again, with its key intact.
        platform::ScopedTestRoot other;
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\First", 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND);
    }
    HKEY back = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\First", 0, KEY_READ, &back),
              ERROR_SUCCESS);
    RegCloseKey(back);
}

TEST(RegistryHiveFormat, RoundTripsEveryKindOfValue)
{
    platform::ScopedTestRoot root;
    platform::RegistryKey tree;
    // The map is indexed by the name in upper case, and the spelling to keep goes into name. The
    // closing bracket checks that it does not end the key's header line early.
    auto& child = tree.children["A]B"];
    child = std::make_unique<platform::RegistryKey>();
    child->name = "a]b";
    auto& empty = child->children["EMPTY"];
    empty = std::make_unique<platform::RegistryKey>();
    empty->name = "Empty";
    // Each entry is name, type and raw bytes. Among them are the unnamed default value, control
    // and high bytes, a string with a NUL inside, an empty list, and an unknown type without data.
    child->values = {
        {"", REG_SZ, {'x', 0}},
        {"ctl", REG_SZ, {'\t', '"', '\\', 0x7F, 0xB0, 0xA1, 0}},
        {"inner nul", REG_SZ, {'a', 0, 'b', 0}},
        {"exp", REG_EXPAND_SZ, {'%', 'x', '%', 0}},
        {"multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}},
        {"emptymulti", REG_MULTI_SZ, {0}},
        {"dw", REG_DWORD, {1, 2, 3, 4}},
        {"qw", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"odd", 0x1234, {}},
    };
    std::string text = platform::RegistryHive::Serialize(tree);
    platform::RegistryKey back;
    ASSERT_TRUE(platform::RegistryHive::Parse(text, back)) << text;
    // Writing the parsed tree again must give identical text, so neither order nor escaping
    // changes from one save to the next.
    EXPECT_EQ(platform::RegistryHive::Serialize(back), text);
    platform::RegistryKey* a = back.Child("A]b");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "a]b");
    ASSERT_NE(a->Child("empty"), nullptr);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(a->values.size(), child->values.size());
    for (size_t i = 0; i < a->values.size(); ++i)
    {
        EXPECT_EQ(a->values[i].name, child->values[i].name);
        EXPECT_EQ(a->values[i].type, child->values[i].type) << a->values[i].name;
        EXPECT_EQ(a->values[i].data, child->values[i].data) << a->values[i].name;
    }
}

TEST(RegistryHiveFormat, RejectsMalformedText)
{
    // Each text breaks one rule of the format. The parser has to refuse the whole text, because a
    // hive accepted in part would lose the rest at the next save.
    const char* bad[] = {
        "",
        "NOT A HIVE\n",
        "QUILLARET REGISTRY 1\n\"v\"=sz:\"x\"\n",       // value before any key
        "QUILLARET REGISTRY 1\n[K]\n\"v\"=dword:12\n",  // short dword
        "QUILLARET REGISTRY 1\n[K]\n\"v\"=hex(3):0g\n", // not hex
        "QUILLARET REGISTRY 1\n[K]\n\"v\"=sz:\"open\n", // unterminated
        "QUILLARET REGISTRY 1\n[K\\\\L]\n",             // empty key name
        "QUILLARET REGISTRY 1\n[K]\n\"v\"=nonsense:1\n",
    };
    for (const char* text : bad)
    {
        // A new tree for each text, so nothing stored before a parse failed carries over to the
        // next one.
        platform::RegistryKey root;
        EXPECT_FALSE(platform::RegistryHive::Parse(text, root)) << text;
    }
}
} // namespace
