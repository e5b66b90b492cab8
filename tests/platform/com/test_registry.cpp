// The registry on disk: persistence across re-reads, names without case, deletion rules,
// enumeration and buffer conventions, limits, processes sharing a root, writes only of what
// changed, the hive file format and damaged or unwritable hive files.
#include "platform/com/RegistryBatch.h"
#include "platform/com/RegistryHive.h"
#include "platform/com/winreg.h"
#include "platform/eventlog/eventlog.h"
#include "platform/win/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Exercises the registry calls against hive files kept as text below a temporary root, where each
// predefined key has a file of its own. A test makes keys and values through the API, then either
// reads them through another handle or calls ResetPlatformState, which drops the cached hives and
// forces a read from disk. Handles made by Create are collected in m_keys and closed in TearDown;
// a reset invalidates them, so tests that go on afterwards replace or empty the list. The
// RegistryHiveFormat tests skip the API and check the parser and serializer directly.
class Registry : public ::testing::Test
{
protected:
    // Opens (creating) a key under HKCU; closed at the end of the test.
    HKEY Create(const char* path)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        // The disposition is fetched but not checked, because this helper serves both to make new
        // keys and to open existing ones.
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, &disposition),
                  ERROR_SUCCESS);
        m_keys.push_back(key);
        return key;
    }
    void SetString(HKEY key, const char* name, const char* text)
    {
        // The size includes the terminating NUL, as the registry counts string data.
        ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                 static_cast<DWORD>(std::strlen(text) + 1)),
                  ERROR_SUCCESS);
    }
    std::string GetString(HKEY key, const char* name)
    {
        char buffer[256] = {};
        DWORD size = sizeof buffer, type = 0;
        LSTATUS status =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        // A failure comes back as its number in angle brackets, "<2>" for a missing value, so a
        // failed comparison shows the status instead of an empty string.
        return status == ERROR_SUCCESS ? std::string(buffer) : "<" + std::to_string(status) + ">";
    }
    std::string HiveFile(const char* name) { return m_root.Path() + "/registry/" + name; }
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void TearDown() override
    {
        for (HKEY key : m_keys)
            RegCloseKey(key);
    }

    platform::ScopedTestRoot m_root;
    std::vector<HKEY> m_keys;
};

TEST_F(Registry, ValuesSurviveReadingTheHiveAgain)
{
    HKEY key = Create("Software\\Quillaret\\Test\\Settings");
    // Quotes and backslashes delimit and escape text in the hive file, so they show whether
    // writing and reading undo each other.
    SetString(key, "Name", "value \"quoted\" \\ back");
    DWORD number = 0x1234;
    ASSERT_EQ(RegSetValueExA(key, "X", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4),
              ERROR_SUCCESS);
    const BYTE blob[] = {0, 1, 0xFF, '\n'};
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    // The literal's own NUL serves as the second terminator: 3 + 1 + 3 + 1 + 1 gives 9 bytes, all
    // of which sizeof counts.
    const char multi[] = "one\0two\0";
    ASSERT_EQ(RegSetValueExA(key, "List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi),
                             sizeof multi),
              ERROR_SUCCESS);
    ASSERT_TRUE(fs::exists(HiveFile("HKCU.reg")));

    platform::test::ResetPlatformState(); // forgets the hives and every handle
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\QUILLARET\\test\\settings", 0, KEY_READ,
                            &again),
              ERROR_SUCCESS);
    // Replaces the whole list, since the handles collected before the reset no longer exist.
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
    // Built with an explicit size, because a comparison up to the first NUL would see only "one".
    EXPECT_EQ(std::string(readMulti, size), std::string(multi, sizeof multi));
}

TEST_F(Registry, NamesIgnoreCaseButKeepTheirSpelling)
{
    // The first creation fixes the spelling. The second call, in other letters, opens the same key
    // and must not rename it.
    Create("Software\\MixedCase");
    HKEY same = Create("SOFTWARE\\mixedcase");
    SetString(same, "Value", "1");
    SetString(same, "VALUE", "2");
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(same, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // The second write went to the existing value instead of adding one beside it.
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(GetString(same, "value"), "2");

    HKEY software = Create("Software");
    char name[64];
    DWORD length = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(software, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "MixedCase");
    // The returned length leaves out the NUL: "MixedCase" has 9 characters.
    EXPECT_EQ(length, 9u);
}

TEST_F(Registry, DoubleByteTrailBytesAreNotFolded)
{
    // In code page 949 "\x81\x41" and "\x81\x61" are two different characters.
    HKEY upper = Create("Software\\\x81\x41");
    // The second byte of each name looks like "A" or "a" but is half of a double-byte character.
    // Folding case byte by byte would make both names equal, and "lower" would overwrite "upper"
    // in one shared key.
    HKEY lower = Create("Software\\\x81\x61");
    SetString(upper, nullptr, "upper");
    SetString(lower, nullptr, "lower");
    EXPECT_EQ(GetString(upper, nullptr), "upper");
    EXPECT_EQ(GetString(lower, nullptr), "lower");
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKeyA(Create("Software"), nullptr, nullptr, nullptr, &subKeys, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 2u);
}

TEST_F(Registry, DeletionFollowsWindowsRules)
{
    HKEY parent = Create("Software\\Parent");
    HKEY child = Create("Software\\Parent\\Child");
    // RegDeleteKeyA refuses a key that still has sub-keys; only RegDeleteTreeA below takes the
    // children along.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(parent, "Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(parent, "child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(parent, "Child"), ERROR_FILE_NOT_FOUND);
    // The handle outlives its key. Writing through it must fail and must not bring the deleted key
    // back.
    EXPECT_EQ(RegSetValueExA(child, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1),
              ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_ACCESS_DENIED) << "a hive root";

    SetString(parent, "v", "x");
    EXPECT_EQ(RegDeleteValueA(parent, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(parent, "v"), ERROR_FILE_NOT_FOUND);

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
    // Empty path components are refused, whether they come from a leading backslash or, as in the
    // next call, from a doubled one.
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
    // This test closes the handle itself, so it is taken off the list that TearDown closes.
    m_keys.pop_back();
    EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(opened), ERROR_INVALID_HANDLE);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Closed", 0, nullptr, 0, 0, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    // Closing a handle leaves the key in place, so creating it again reports an existing key.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);
}

TEST_F(Registry, QueriesReportSizesAndShortBuffers)
{
    HKEY key = Create("Software\\Sizes");
    SetString(key, "Text", "hello");
    DWORD size = 0, type = 0;
    // A null buffer asks for the size alone: "hello" and its NUL make 6 bytes.
    ASSERT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    char small[3] = {'x', 'x', 'x'};
    size = sizeof small;
    EXPECT_EQ(
        RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
        ERROR_MORE_DATA);
    // A short buffer still reports the full size, so a caller can allocate it and ask again.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // A buffer without a size cannot be bounded, so the call is refused before anything is copied.
    EXPECT_EQ(
        RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(small), nullptr),
        ERROR_INVALID_PARAMETER);

    // A string stored without its NUL is kept terminated.
    ASSERT_EQ(RegSetValueExA(key, "NoNul", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 3),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "NoNul", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    // 3 bytes were given and 4 are stored, the added one being the NUL. Readers may therefore
    // treat the data as a C string.
    EXPECT_EQ(size, 4u);
    DWORD shortDword = 1;
    // A DWORD value must have exactly its 4 bytes; 2 are refused and not padded.
    EXPECT_EQ(RegSetValueExA(key, "Bad", 0, REG_DWORD, reinterpret_cast<BYTE*>(&shortDword), 2),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, DefaultValuesThroughTheOldCalls)
{
    // The length argument is 0 and the text is still stored whole, so the call measures the string
    // itself. It also creates both levels of the path, which is why "Word.Application" can be
    // queried below without a default value of its own.
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, "Word.Application\\CLSID", REG_SZ, "{X}", 0),
              ERROR_SUCCESS);
    char buffer[16];
    LONG size = sizeof buffer;
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "word.application\\clsid", buffer, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "{X}");
    EXPECT_EQ(size, 4);
    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "Word.Application", buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "") << "a key without a default value reads as empty";
    EXPECT_EQ(RegQueryValueA(HKEY_CLASSES_ROOT, "Missing", buffer, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(fs::exists(HiveFile("HKCR.reg")));
    // Writing under one predefined key must not create the file of another.
    EXPECT_FALSE(fs::exists(HiveFile("HKCU.reg")));
}

TEST_F(Registry, EnumerationOrderAndEnd)
{
    HKEY key = Create("Software\\Enum");
    for (const char* name : {"beta", "Alpha", "gamma"})
        Create((std::string("Software\\Enum\\") + name).c_str());
    for (const char* name : {"z", "a", "m"})
        SetString(key, name, name);

    std::vector<std::string> keys, values;
    char name[64];
    for (DWORD i = 0;; ++i)
    {
        // The length goes in as the buffer's size and comes out as the name's length, so it has to
        // be set again on every turn; otherwise a short name would shrink the room for the next.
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
    // The two orders differ on purpose: sub-keys come sorted by name, while values keep the order
    // in which they were first set.
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(values, (std::vector<std::string>{"z", "a", "m"}));

    DWORD tiny = 3;
    // "Alpha" needs 6 bytes with its NUL and only 3 are offered.
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);
    DWORD subKeys = 0, maxSubKey = 0, count = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr,
                               &count, &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    // Name lengths exclude the NUL and data lengths include it: "Alpha" counts 5, the value name
    // "z" counts 1, and its one-letter data counts 2.
    EXPECT_EQ(maxSubKey, 5u);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(maxName, 1u);
    EXPECT_EQ(maxData, 2u);
}

TEST_F(Registry, ADamagedHiveKeepsEveryReadableKeyAndSaysOnceWhatWasLeftOut)
{
    // In the cases with header 1 a key line gives the full path, in those with header 2 a depth
    // and the key's own name. That is why losing "[1:Bad" also costs "[2:Below]", whose parent is
    // gone, while "[1:Software]" starts a new branch at depth 1 and is kept.
    struct
    {
        const char* what;
        std::string text;
        std::vector<std::string> kept; // keys (with a value "ok" of "yes" where it says "=")
        std::vector<std::string> gone;
        const char* said;
    } cases[] = {
        {"a value line cut short",
         "QUILLARET REGISTRY 1\n[Software]\n\"ok\"=sz:\"yes\"\n\"broken=sz:\n[Software\\After]\n",
         {"Software=", "Software\\After"},
         {},
         "1 line left out (line 4: a value line that cannot be read)"},
        {"a file cut off in its last line",
         "QUILLARET REGISTRY 2\n[]\n[1:Software]\n\"ok\"=sz:\"yes\"\n[2:Sub]\n\"tail\"=sz:\"cu",
         {"Software=", "Software\\Sub"},
         {},
         "line 6: a value line that cannot be read"},
        {"a key line without its end, with its values and sub-keys",
         "QUILLARET REGISTRY 2\n[]\n[1:Bad\n\"v\"=dword:00000001\n[2:Below]\n[1:Software]\n"
         "\"ok\"=sz:\"yes\"\n",
         {"Software="},
         {"Bad", "Bad\\Below"},
         "3 lines left out (line 3: a key line without its closing ]; line 4: a value of a key "
         "left out; line 5: a key whose parent key was left out)"},
        {"no registry at all",
         "\x7f"
         "ELF binary junk\n",
         {},
         {"Software"},
         "is not a registry file (line 1: no registry header); the hive starts empty"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Hides the fixture's root for one turn, so every case starts with its own registry folder
        // and the report of one does not reach the next.
        platform::ScopedTestRoot root;
        const std::string file = root.Path() + "/registry/HKCU.reg";
        fs::create_directories(root.Path() + "/registry");
        {
            std::ofstream(file, std::ios::binary) << c.text;
        }
        // The hive is read when a key in it is first opened, so capturing has to begin before the
        // loops below. For the case that keeps nothing, the lookup of a missing key triggers the
        // reading.
        testing::internal::CaptureStderr();
        for (const std::string& entry : c.kept)
        {
            bool withValue = entry.back() == '=';
            std::string path = withValue ? entry.substr(0, entry.size() - 1) : entry;
            HKEY key = nullptr;
            ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key),
                      ERROR_SUCCESS)
                << path;
            if (withValue)
            {
                EXPECT_EQ(GetString(key, "ok"), "yes") << path;
            }
            RegCloseKey(key);
        }
        for (const std::string& path : c.gone)
        {
            HKEY key = nullptr;
            EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key),
                      ERROR_FILE_NOT_FOUND)
                << path;
        }
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFile(file + ".bad"), c.text) << "the damaged file is kept beside the hive";
        std::vector<platform::EventLogEntry> events =
            platform::EventLogRecorder::Instance().Reports();
        // Several keys are opened in some cases, yet the damage is reported by the reading of the
        // file and not by each lookup.
        ASSERT_EQ(events.size(), 1u) << said;
        ASSERT_EQ(events[0].strings.size(), 1u);
        EXPECT_EQ(events[0].source, "Registry");
        EXPECT_EQ(events[0].type, EVENTLOG_WARNING_TYPE);
        EXPECT_THAT(events[0].strings[0], HasSubstr("the registry file " + file + " "));
        EXPECT_THAT(events[0].strings[0], HasSubstr(c.said));
        EXPECT_THAT(events[0].strings[0], HasSubstr("kept as " + file + ".bad"));
        EXPECT_EQ(said, "registry: " + events[0].strings[0] + "\n") << "said once, on stderr too";

        // The hive was written again with what it kept: read afresh, it says nothing more.
        platform::test::ResetPlatformState();
        testing::internal::CaptureStderr();
        HKEY fresh = nullptr;
        // Creating a key makes the hive be read and written again, which would bring up any damage
        // still in the file.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Fresh", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &fresh, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(fresh);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(platform::EventLogRecorder::Instance().Reports().empty());
        // A second damaged copy would mean that the repaired hive was found faulty again.
        EXPECT_FALSE(fs::exists(file + ".bad.1"));
        for (const std::string& entry : c.kept)
        {
            std::string path = entry.back() == '=' ? entry.substr(0, entry.size() - 1) : entry;
            HKEY key = nullptr;
            EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key),
                      ERROR_SUCCESS)
                << path;
            RegCloseKey(key);
        }
    }
}

TEST_F(Registry, KeysBeyondTheDocumentedLimitsAreRefused)
{
    // Joins `count` copies of one name: levels("d", 3) is "d\d\d". The loop starts at 1 because
    // the path already holds the first.
    auto levels = [](const char* name, size_t count)
    {
        std::string path = name;
        for (size_t i = 1; i < count; ++i)
            path += std::string("\\") + name;
        return path;
    };
    // 512 levels below the hive root, made 32 at a time (the most one call may make).
    HKEY deepest = HKEY_CURRENT_USER;
    for (int i = 0; i < 16; ++i)
    {
        HKEY next = nullptr;
        ASSERT_EQ(RegCreateKeyExA(deepest, levels("d", 32).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &next, nullptr),
                  ERROR_SUCCESS)
            << i;
        // Intermediate handles are closed as soon as the next level exists, but the predefined key
        // the loop starts from is not ours to close.
        if (deepest != HKEY_CURRENT_USER)
            RegCloseKey(deepest);
        deepest = next;
    }
    m_keys.push_back(deepest);
    SetString(deepest, "depth", "512");

    // Limits are tried on both sides: level 513 against the 512 just made, 33 levels in one call
    // against 32, a name of 256 characters against 255. Every case below HKEY_CURRENT_USER has its
    // own first name, so the check for leftovers cannot stumble on another case's key.
    struct
    {
        const char* what;
        HKEY parent;
        std::string path;
        LSTATUS expected;
    } cases[] = {
        {"level 513", deepest, "one", ERROR_INVALID_PARAMETER},
        {"33 levels in one call", HKEY_CURRENT_USER, levels("w", 33), ERROR_INVALID_PARAMETER},
        {"32 levels in one call", HKEY_CURRENT_USER, levels("v", 32), ERROR_SUCCESS},
        {"50,000 levels", HKEY_CURRENT_USER, levels("h", 50000), ERROR_INVALID_PARAMETER},
        {"a name of 256 characters", HKEY_CURRENT_USER, "n\\" + std::string(256, 'x'),
         ERROR_INVALID_PARAMETER},
        {"a name of 255 characters", HKEY_CURRENT_USER, "m\\" + std::string(255, 'x'),
         ERROR_SUCCESS},
    };
    for (const auto& c : cases)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(c.parent, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  c.expected)
            << c.what;
        if (c.expected != ERROR_SUCCESS)
        {
            EXPECT_EQ(key, nullptr) << c.what;
            // Looks for the first level of the refused path. It must be absent, because the limits
            // are checked before any level is made; a half-built chain would remain otherwise.
            std::string first = c.path.substr(0, c.path.find('\\'));
            HKEY none = nullptr;
            if (c.parent == HKEY_CURRENT_USER)
            {
                EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, first.c_str(), 0, KEY_READ, &none),
                          ERROR_FILE_NOT_FOUND)
                    << c.what << ": nothing of it is made";
            }
        }
        if (key)
            RegCloseKey(key);
    }
    // The older call creates missing keys too, so it has to keep to the same limit of 32 levels.
    EXPECT_EQ(RegSetValueA(HKEY_CURRENT_USER, levels("s", 33).c_str(), REG_SZ, "x", 0),
              ERROR_INVALID_PARAMETER);
    const std::string longName(MAX_VALUE_NAME + 1, 'x');
    EXPECT_EQ(
        RegSetValueExA(deepest, longName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1),
        ERROR_INVALID_PARAMETER);

    // The file grows with the number of keys, not with their depth.
    platform::test::ResetPlatformState();
    m_keys.clear();
    HKEY again = nullptr;
    // The limit of 32 levels per call holds for creation only; an existing path of 512 levels
    // opens in one call.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, levels("d", 512).c_str(), 0, KEY_READ, &again),
              ERROR_SUCCESS);
    m_keys.push_back(again);
    EXPECT_EQ(GetString(again, "depth"), "512");
    // There are 512 keys named "d", 32 named "v" and the two of the 255-character case, 546 in
    // all. Writing full paths would take 512 x 512 = 262,144 characters for the "d" chain alone,
    // far above this bound of 16,384 bytes.
    EXPECT_LT(fs::file_size(HiveFile("HKCU.reg")), 16u * 1024u) << "about 550 keys";
}

TEST_F(Registry, AHiveFileWithATooDeepOrTooLongKeyKeepsWhatIsValid)
{
    // "Deep" is level 1 and the loop adds 49,999 more, which a reader that recursed per level
    // might not survive.
    std::string deep = "Deep";
    for (int i = 1; i < 50000; ++i)
        deep += "\\d";
    const std::string text = "QUILLARET REGISTRY 1\n[Software\\Good]\n\"ok\"=sz:\"yes\"\n[" + deep +
                             "]\n\"lost\"=sz:\"x\"\n[Long\\" + std::string(300, 'x') +
                             "]\n[Software\\After]\n\"ok\"=sz:\"yes\"\n";
    fs::create_directories(m_root.Path() + "/registry");
    {
        std::ofstream(HiveFile("HKCU.reg"), std::ios::binary) << text;
    }
    testing::internal::CaptureStderr();
    for (const char* path : {"Software\\Good", "Software\\After"})
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS) << path;
        m_keys.push_back(key);
        EXPECT_EQ(GetString(key, "ok"), "yes");
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, HasSubstr("3 lines left out (line 4: a key deeper than 512 levels; line 5: "
                                "a value of a key left out; line 6: a key name longer than 255 "
                                "characters)"));
    // The keys on the way to the deep one are kept as far as they may go.
    HKEY key = nullptr;
    // "Deep" has 4 characters and each "\d" has 2, so 4 + 2 x 511 covers exactly 512 levels. One
    // more level must not be found.
    std::string kept = deep.substr(0, 4 + 2 * 511);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kept.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (kept + "\\d").c_str(), 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // Only the overlong name is refused; its parent on the same line is valid and stays.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Long", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ReadFile(HiveFile("HKCU.reg.bad")), text);
    EXPECT_LT(fs::file_size(HiveFile("HKCU.reg")), 16u * 1024u)
        << "written again, without recursion";
}

TEST_F(Registry, ChangesOfManyProcessesSharingTheRootAllSurvive)
{
    constexpr int kProcesses = 50;
    SetString(Create("Software\\Shared"), "before", "1"); // every process starts from this hive
    // The pipe serves as a starting gate: nothing is written to it, and a read returns only when
    // every copy of its write end is closed. That makes the processes collide on the hive as
    // closely as possible.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kProcesses; ++i)
    {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            // Each child inherits a copy of the write end. If it kept its own open, its read would
            // wait forever.
            close(gate[1]);
            char c;
            (void)!read(gate[0], &c, 1); // they all start at once, when the gate closes
            std::string name = "Software\\Shared\\Process" + std::to_string(i);
            HKEY key = nullptr;
            LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr);
            DWORD index = static_cast<DWORD>(i);
            if (status == ERROR_SUCCESS)
                status = RegSetValueExA(key, "index", 0, REG_DWORD,
                                        reinterpret_cast<const BYTE*>(&index), 4);
            // _exit ends the child without running the destructors and exit handlers of the test
            // process it was copied from, which would otherwise act on state shared with the
            // parent.
            _exit(status == ERROR_SUCCESS ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    // Closing the parent's write end opens the gate; until then the children that reached their
    // read are held there.
    close(gate[1]);
    for (pid_t pid : children)
    {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Forgets what this process has cached, so the counts below come from the file the children
    // wrote.
    platform::test::ResetPlatformState();
    m_keys.clear();
    HKEY shared = Create("Software\\Shared");
    DWORD subKeys = 0;
    ASSERT_EQ(RegQueryInfoKeyA(shared, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // All 50 keys must be there. If a process wrote back only the hive it had read at its start,
    // the last writer would erase the keys of the others.
    EXPECT_EQ(subKeys, static_cast<DWORD>(kProcesses));
    EXPECT_EQ(GetString(shared, "before"), "1");
    for (int i = 0; i < kProcesses; ++i)
    {
        HKEY key = Create(("Software\\Shared\\Process" + std::to_string(i)).c_str());
        DWORD index = 0, size = 4;
        EXPECT_EQ(RegQueryValueExA(key, "index", nullptr, nullptr, reinterpret_cast<BYTE*>(&index),
                                   &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(index, static_cast<DWORD>(i));
    }
    // A leftover temporary file would mean that a write was begun and not carried through to its
    // final name.
    for (const auto& entry : fs::directory_iterator(m_root.Path() + "/registry"))
        EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos)
            << "no temporary file is left: " << entry.path();
}

TEST_F(Registry, WritesThatChangeNothingLeaveTheFileAlone)
{
    HKEY key = Create("Software\\Quiet");
    SetString(key, "v", "same");
    // The baseline for all that follows: setting an equal value, opening an existing key in other
    // letters, flushing without changes and failed deletions must not move this counter.
    size_t writes = platform::test::RegistryFileWrites();
    SetString(key, "v", "same");
    Create("SOFTWARE\\quiet");
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteTreeA(key, "Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::test::RegistryFileWrites(), writes);

    {
        // While a batch is open, changes stay in memory. Ten new keys and their ten values are 20
        // changes, and Commit turns them into a single write.
        platform::RegistryBatch batch;
        for (int i = 0; i < 10; ++i)
            SetString(Create(("Software\\Quiet\\Sub" + std::to_string(i)).c_str()), "n", "1");
        EXPECT_EQ(platform::test::RegistryFileWrites(), writes) << "nothing before the end";
        EXPECT_EQ(batch.Commit(), ERROR_SUCCESS);
    }
    EXPECT_EQ(platform::test::RegistryFileWrites(), writes + 1);
    ASSERT_EQ(RegSetValueA(HKEY_CURRENT_USER, "Software\\New", REG_SZ, "x", 0), ERROR_SUCCESS);
    // RegSetValueA makes the key and sets its default value, yet the counter moves by one, from
    // writes + 1 to writes + 2.
    EXPECT_EQ(platform::test::RegistryFileWrites(), writes + 2) << "the key and its value at once";
    platform::test::ResetPlatformState();
    m_keys.clear();
    // Reads the last key of the batch from disk, proving that the single write held its content
    // and not just that it happened.
    EXPECT_EQ(GetString(Create("Software\\Quiet\\Sub9"), "n"), "1");
}

TEST_F(Registry, AnUnwritableRegistrySaysWhereAndWhyOnce)
{
    {
        // A plain file takes the place of the registry folder, so creating a hive below it fails
        // for any user, including one whom file modes do not bind.
        std::ofstream(m_root.Path() + "/registry") << "a file where the folder should be";
    }
    const std::string file = m_root.Path() + "/registry/HKCU.reg";
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Nowhere", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_PATH_NOT_FOUND);
    // A key that could not be saved is not handed out, so a caller cannot go on with one that
    // exists only in memory.
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegSetValueA(HKEY_CURRENT_USER, "Software\\Nowhere", REG_SZ, "x", 0),
              ERROR_PATH_NOT_FOUND);
    const std::string message = "cannot write the registry file " + file + ": Not a directory";
    // Two calls failed, but the text must match a single line: the same failure is reported once
    // and not at every attempt.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "registry: " + message + "\n");
    std::vector<platform::EventLogEntry> events = platform::EventLogRecorder::Instance().Reports();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EVENTLOG_ERROR_TYPE);
    EXPECT_EQ(events[0].strings, std::vector<std::string>{message});
}

TEST_F(Registry, VolatileKeysStayWhenAnotherProcessWritesTheHive)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Session", 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    m_keys.push_back(key);
    SetString(key, "v", "in memory");
    // The child writes the hive from its own copy of the memory. The parent must then take in that
    // file without dropping its volatile key, which the file does not contain.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(RegSetValueA(HKEY_CURRENT_USER, "Lasting", REG_SZ, "other", 0) == ERROR_SUCCESS ? 0
                                                                                              : 1);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    char buffer[16];
    LONG size = sizeof buffer;
    // This query makes the parent notice the changed file; the check of the volatile value has to
    // come after it to mean anything.
    ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, "Lasting", buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "other") << "the other process's change is read";
    EXPECT_EQ(GetString(key, "v"), "in memory");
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
    // A lasting key below a volatile one would have no parent in the file, so it is refused.
    EXPECT_EQ(
        RegCreateKeyExA(key, "Lasting", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
        ERROR_CHILD_MUST_BE_VOLATILE);
    // Writing a lasting key makes sure that a hive file exists and was saved while the volatile
    // key was in memory. Otherwise the search below would pass on a file that was never written.
    SetString(Create("Lasting"), "v", "on disk");
    EXPECT_EQ(ReadFile(HiveFile("HKCU.reg")).find("Volatile"), std::string::npos);
    platform::test::ResetPlatformState();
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
    // The new text has 13 characters in place of 6, so the file changes in size as well as in
    // content.
    text.replace(at, 6, "after, longer");
    {
        std::ofstream(HiveFile("HKCU.reg"), std::ios::binary) << text;
    }
    // Read through the handle opened before the edit: an open handle follows the file and is not
    // tied to the tree it was opened on.
    EXPECT_EQ(GetString(key, "v"), "after, longer");
}

TEST_F(Registry, EachRootHasItsOwnRegistry)
{
    SetString(Create("Software\\First"), "v", "1");
    {
        // A nested root takes over until the end of this block. The key made in the outer root
        // must be invisible here and found again afterwards, so cached hives must not leak from
        // one root to the other.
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
    // Children are stored under the upper-case form of their name, while `name` keeps the spelling
    // that is written out. The "]" is there because it also closes a key line and therefore has to
    // be escaped.
    auto& child = tree.children["A]B"];
    child = std::make_unique<platform::RegistryKey>();
    child->name = "a]b";
    auto& empty = child->children["EMPTY"];
    empty = std::make_unique<platform::RegistryKey>();
    empty->name = "Empty";
    // The values cover what a quoted string cannot simply carry: control and double-byte
    // characters, a NUL inside the text, an empty list, and a type number without a name that has
    // no data. An empty value name stands for the default value.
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
    ASSERT_TRUE(platform::RegistryHive::Parse(text, back).Clean()) << text;
    // Writing the parsed tree again must give the same text, so saving a hive that was merely read
    // does not alter it.
    EXPECT_EQ(platform::RegistryHive::Serialize(back), text);
    platform::RegistryKey* a = back.Child("A]b");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "a]b");
    ASSERT_NE(a->Child("empty"), nullptr);
    // Fatal on purpose, because the loop indexes both lists by the same number.
    ASSERT_EQ(a->values.size(), child->values.size());
    for (size_t i = 0; i < a->values.size(); ++i)
    {
        EXPECT_EQ(a->values[i].name, child->values[i].name);
        EXPECT_EQ(a->values[i].type, child->values[i].type) << a->values[i].name;
        EXPECT_EQ(a->values[i].data, child->values[i].data) << a->values[i].name;
    }
}

TEST(RegistryHiveFormat, ReadsTheFirstFormat)
{
    // Keys appear here with their full path, and "%5d" stands for "]". Read and written again,
    // "[Software\A%5db]" becomes "[1:Software]" followed by "[2:A%5db]".
    const char* text = "QUILLARET REGISTRY 1\n[]\n@=sz:\"root\"\n[Software]\n[Software\\A%5db]\n"
                       "\"v\"=dword:0000000a\n[Other]\n";
    platform::RegistryKey root;
    ASSERT_TRUE(platform::RegistryHive::Parse(text, root).Clean());
    // The first lookup may give null, so the second is made only when "Software" was found; a
    // parser failure then ends in the assertion below and not in a crash.
    platform::RegistryKey* a =
        root.Child("software") ? root.Child("software")->Child("a]b") : nullptr;
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->values.size(), 1u);
    // The text 0000000a is the number 10, kept as four bytes with the lowest first.
    EXPECT_EQ(a->values[0].data, (std::vector<BYTE>{10, 0, 0, 0}));
    // Old files are read but written in the new format only. "Other" now precedes "Software"
    // because keys are written in sorted order.
    EXPECT_EQ(platform::RegistryHive::Serialize(root),
              "QUILLARET REGISTRY 2\n[]\n@=sz:\"root\"\n[1:Other]\n[1:Software]\n[2:A%5db]\n"
              "\"v\"=dword:0000000a\n");
}

TEST(RegistryHiveFormat, LeavesOutWhatItCannotReadAndKeepsTheRest)
{
    struct
    {
        std::string text;
        const char* problem; // the first problem named
    } cases[] = {
        {"", "the file is empty"},
        {"NOT A HIVE\n", "line 1: no registry header"},
        {"QUILLARET REGISTRY 1\n\"v\"=sz:\"x\"\n", "line 2: a value before any key"},
        {"QUILLARET REGISTRY 1\n[K]\n\"v\"=dword:12\n", "line 3: a value line that cannot be read"},
        {"QUILLARET REGISTRY 1\n[K]\n\"v\"=hex(3):0g\n",
         "line 3: a value line that cannot be read"},
        {"QUILLARET REGISTRY 1\n[K]\n\"v\"=sz:\"open\n",
         "line 3: a value line that cannot be read"},
        {"QUILLARET REGISTRY 1\n[K]\n\"v\"=nonsense:1\n",
         "line 3: a value line that cannot be read"},
        {"QUILLARET REGISTRY 1\n[K\\\\L]\n", "line 2: an empty key name"},
        {"QUILLARET REGISTRY 1\n[K\\%zz]\n", "line 2: a bad %-escape in a key name"},
        {"QUILLARET REGISTRY 2\n[]\n[2:K]\n", "line 3: a key whose parent key was left out"},
        {"QUILLARET REGISTRY 2\n[]\n[K]\n", "line 3: a key line without its depth"},
        {"QUILLARET REGISTRY 2\n[]\n[1:K\n", "line 3: a key line without its closing ]"},
        {"QUILLARET REGISTRY 2\n[]\n[1:K]\n\"" + std::string(MAX_VALUE_NAME + 1, 'n') +
             "\"=sz:\"\"\n",
         "line 4: a value name longer than 16,383 characters"},
    };
    for (const auto& c : cases)
    {
        platform::RegistryKey root;
        // Without a line end, find gives npos, and npos + 1 wraps to 0, so the header is empty.
        // That makes the empty file an unrecognised one without a special case.
        std::string header = c.text.substr(0, c.text.find('\n') + 1);
        bool recognised = header.rfind("QUILLARET REGISTRY ", 0) == 0;
        // What follows the damage is kept.
        std::string after = header == "QUILLARET REGISTRY 1\n" ? "[After]\n\"ok\"=sz:\"yes\"\n"
                                                               : "[1:After]\n\"ok\"=sz:\"yes\"\n";
        // The intact key is added only behind a known header, in the notation of that header's
        // format. It must survive whatever damage comes before it, whereas after an unknown header
        // nothing is read at all.
        platform::RegistryParseResult result =
            platform::RegistryHive::Parse(c.text + (recognised ? after : ""), root);
        EXPECT_FALSE(result.Clean()) << c.text;
        EXPECT_EQ(result.recognised, recognised) << c.text;
        // Guards the access to the first entry. Later problems may follow from the first one, so
        // only that is compared.
        ASSERT_FALSE(result.firstProblems.empty()) << c.text;
        EXPECT_EQ(result.firstProblems[0], c.problem) << c.text;
        if (recognised)
        {
            platform::RegistryKey* kept = root.Child("After");
            ASSERT_NE(kept, nullptr) << c.text;
            ASSERT_EQ(kept->values.size(), 1u) << c.text;
        }
    }
}

TEST(RegistryHiveFormat, ADeepTreeIsWrittenLinearlyAndWithoutRecursion)
{
    platform::RegistryKey root;
    platform::RegistryKey* key = &root;
    // Builds a single chain with one child per level down to the greatest depth allowed, the worst
    // case for code that descends level by level.
    for (size_t depth = 1; depth <= platform::kMaxRegistryDepth; ++depth)
    {
        auto& slot = key->children["K"];
        slot = std::make_unique<platform::RegistryKey>();
        slot->name = "k";
        key = slot.get();
    }
    std::string text = platform::RegistryHive::Serialize(root);
    // A line holds only the depth and the key's own name, so even "[512:k]" with its line end is 8
    // characters and ten per level suffice. With full paths the size would grow with the square of
    // the depth.
    EXPECT_LT(text.size(), 10u * platform::kMaxRegistryDepth);
    platform::RegistryKey back;
    ASSERT_TRUE(platform::RegistryHive::Parse(text, back).Clean());
    EXPECT_EQ(platform::RegistryHive::Serialize(back), text);
}
} // namespace
