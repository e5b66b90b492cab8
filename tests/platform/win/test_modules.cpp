// Modules: built-in modules by name with load and unload callbacks, real shared objects by
// path with reference counts, missing modules and procedures.
#include "platform/win/libloader.h"

#include "platform/win/TestSupport.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"
#include "platform/win/winerror.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Checks loading, lookup and release of modules, both built-in ones that consist of callbacks and
// real shared objects opened by path. The fixture registers a built-in TestEdit.dll whose
// callbacks count in these two variables, so a test can tell a true load or unload from a mere
// change in the reference count. Each successful load needs its own FreeLibrary, and the module
// goes away only with the last one.
int g_loads = 0;
int g_unloads = 0;
INT_PTR WINAPI Answer()
{
    return 7;
}

class Modules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters are global and outlive each fixture, so they start again from zero here.
        g_loads = g_unloads = 0;
        // The first callback's result decides whether the load succeeds; counting before comparing
        // makes it always true here. The last one resolves names and knows only "Answer".
        platform::RegisterBuiltinModule(
            "TestEdit.dll", [] { return ++g_loads > 0; }, [] { ++g_unloads; },
            [](const char* name) -> FARPROC
            { return std::string(name) == "Answer" ? &Answer : nullptr; });
    }
    // Registrations outlast a single test, so this one is withdrawn by name, even when a test has
    // replaced it.
    void TearDown() override { platform::UnregisterBuiltinModule("TestEdit.dll"); }

    platform::ScopedTestRoot root;
};
} // namespace

TEST_F(Modules, BuiltinModulesLoadByNameWithoutCaseAndCountReferences)
{
    HMODULE a = LoadLibraryA("TESTEDIT.DLL");
    ASSERT_NE(a, nullptr);
    // Upper case, a full system path and a name without extension all reach the same module. The
    // load callback runs once, and three references are now held.
    HMODULE b = LoadLibraryA("C:\\Windows\\System32\\testedit.dll");
    HMODULE c = LoadLibraryA("TestEdit");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(g_loads, 1);
    // Asking for the handle adds no reference: the three frees below are enough to unload.
    EXPECT_EQ(GetModuleHandleA("testedit.dll"), a);
    FARPROC answer = GetProcAddress(a, "Answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 7);
    EXPECT_EQ(GetProcAddress(a, "Missing"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    char name[MAX_PATH];
    EXPECT_GT(GetModuleFileNameA(a, name, sizeof name), 0u);
    // The reported path is the system folder with the name in lower case, whichever spelling was
    // used for loading.
    EXPECT_STREQ(name, "C:\\Windows\\System32\\testedit.dll");

    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(g_unloads, 0);
    EXPECT_TRUE(FreeLibrary(c));
    EXPECT_EQ(g_unloads, 1);
    EXPECT_EQ(GetModuleHandleA("testedit.dll"), nullptr);
    // The handle died with the last reference, so one free too many is reported as an error.
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Modules, FailingLoadCallbackFailsTheLoad)
{
    platform::RegisterBuiltinModule(
        "Broken.dll", [] { return false; }, nullptr, nullptr);
    EXPECT_EQ(LoadLibraryA("broken.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    // TearDown withdraws only TestEdit.dll, so this registration has to be removed here.
    platform::UnregisterBuiltinModule("Broken.dll");
}

TEST_F(Modules, UnknownModulesAreNotFound)
{
    for (const char* name :
         {"UxTheme.dll", "uxtheme", "C:\\Windows\\System32\\nothere.dll", "/no/such/library.so"})
    {
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << name;
    }
    EXPECT_EQ(GetModuleHandleA("UxTheme.dll"), nullptr);
}

TEST_F(Modules, SubstituteRegistrationReplacesTheEarlierOne)
{
    int substituteLoads = 0;
    // The callback refers to a local variable by reference, so it must not run after this test
    // returns.
    platform::RegisterBuiltinModule(
        "TestEdit.dll", [&] { return ++substituteLoads > 0; }, nullptr, nullptr);
    HMODULE h = LoadLibraryA("TestEdit.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(substituteLoads, 1);
    EXPECT_EQ(g_loads, 0);
    FreeLibrary(h);
}

TEST_F(Modules, RealSharedObjectsLoadByPathAndUnloadAtTheLastFree)
{
    HMODULE a = LoadLibraryA(TEST_MODULE_PATH);
    ASSERT_NE(a, nullptr) << TEST_MODULE_PATH;
    // The generic procedure type returns INT_PTR, so the address is converted to the function's
    // true signature before it is called.
    auto answer = reinterpret_cast<int (*)()>(
        reinterpret_cast<void*>(GetProcAddress(a, "QuillaretTestAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    HMODULE b = LoadLibraryA(TEST_MODULE_PATH);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetModuleHandleA(TEST_MODULE_PATH), a);
    char name[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(a, name, sizeof name), std::string(TEST_MODULE_PATH).size());
    EXPECT_STREQ(name, TEST_MODULE_PATH);
    char small[8];
    // A path that is cut off returns the buffer size itself, and the last byte is still a
    // terminator.
    EXPECT_EQ(GetModuleFileNameA(a, small, sizeof small), 8u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[7], '\0');

    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(GetModuleHandleA(TEST_MODULE_PATH), a); // one reference left
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(GetModuleHandleA(TEST_MODULE_PATH), nullptr); // unloaded
}

// A module is loaded through a symbolic link in the root only when it leads elsewhere inside.
TEST_F(Modules, LinksOutOfTheRootDoNotLoad)
{
    namespace fs = std::filesystem;
    const fs::path module = TEST_MODULE_PATH;
    const fs::path driveC = platform::MapPath("C:\\");
    fs::create_directory_symlink(module.parent_path(), driveC / "linked");
    ASSERT_TRUE(CreateDirectoryA("C:\\mods", nullptr));
    ASSERT_TRUE(CopyFileA(TEST_MODULE_PATH, "C:\\mods\\answer.dll", FALSE));
    fs::create_directory_symlink("mods", driveC / "inside");
    const std::string out = "C:\\linked\\" + module.filename().string();
    EXPECT_EQ(LoadLibraryA(out.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HMODULE h = LoadLibraryA("C:\\inside\\answer.dll");
    EXPECT_NE(h, nullptr);
    FreeLibrary(h);
}

TEST_F(Modules, RealSharedObjectsLoadByWindowsPath)
{
    ASSERT_TRUE(CreateDirectoryA("C:\\mods", nullptr));
    // The object is copied onto the test drive so that it has a Windows path, which is also the
    // form in which its name is reported.
    ASSERT_TRUE(CopyFileA(TEST_MODULE_PATH, "C:\\mods\\answer.dll", FALSE));
    HMODULE h = LoadLibraryA("C:\\mods\\answer.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_NE(GetProcAddress(h, "QuillaretTestAnswer"), nullptr);
    char name[MAX_PATH];
    GetModuleFileNameA(h, name, sizeof name);
    EXPECT_STREQ(name, "C:\\mods\\answer.dll");
    EXPECT_TRUE(FreeLibrary(h));
    // A file that is no shared object does not load.
    ASSERT_TRUE(CopyFileA("C:\\mods\\answer.dll", "C:\\mods\\text.dll", FALSE));
    // CREATE_ALWAYS empties the copied object before the 7 bytes are written. The file exists, so
    // the load must fail for its format and not as a missing module.
    HANDLE f =
        CreateFileA("C:\\mods\\text.dll", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put;
    WriteFile(f, "not elf", 7, &put, nullptr);
    CloseHandle(f);
    EXPECT_EQ(LoadLibraryA("C:\\mods\\text.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
}

TEST_F(Modules, ProgramAndAddressLookups)
{
    HMODULE program = GetModuleHandleA(nullptr);
    EXPECT_NE(program, nullptr);
    char name[MAX_PATH];
    EXPECT_GT(GetModuleFileNameA(nullptr, name, sizeof name), 0u);
    EXPECT_NE(std::string(name).find("test_platform_win"), std::string::npos);
    // Any address inside a loaded library identifies it; here a function's own address is used,
    // and no FreeLibrary follows.
    HMODULE platformLib = platform::ModuleFromAddress(reinterpret_cast<const void*>(&LoadLibraryA));
    ASSERT_NE(platformLib, nullptr);
    EXPECT_GT(GetModuleFileNameA(platformLib, name, sizeof name), 0u);
    EXPECT_NE(std::string(name).find("libquillaret_platform"), std::string::npos);
    EXPECT_NE(GetProcAddress(platformLib, "LoadLibraryA"), nullptr);
    // A made-up handle must yield null instead of being followed as a pointer.
    EXPECT_EQ(GetProcAddress(reinterpret_cast<HMODULE>(0x1234), "x"), nullptr);
}
