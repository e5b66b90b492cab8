// Test support: a fresh platform root per test and the reset of every platform setting.
#include "platform/win/TestSupport.h"

#include "platform/win/PlatformRoot.h"
#include "platform/win/PlatformSettings.h"
#include "platform/win/clock.h"
#include "platform/win/winerror.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace platform
{
namespace
{
struct Hooks
{
    std::mutex mutex;
    std::vector<void (*)()> list;
};

Hooks& ResetHooks()
{
    // Built on first use, so AddResetHook works from the static initialisers of other source
    // files, whatever order they run in.
    static Hooks hooks;
    return hooks;
}

// Gives the owner full rights on every folder below path, so that removal cannot fail on a
// folder a test made unreadable or unwritable.
void OpenUp(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(path, ec)))
        return;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        OpenUp(it->path());
}

// Makes a new folder named <$TMPDIR or /tmp>/<prefix>XXXXXX.
std::string MakeTemporaryFolder(const char* prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        throw std::runtime_error("mkdtemp failed for " + pattern);
    return name.data();
}

// Removes a test's folder with everything in it, also read-protected entries. Symbolic links
// are removed, never followed.
void RemoveTestFolder(const std::string& path)
{
    std::error_code ec;
    OpenUp(path);
    std::filesystem::remove_all(path, ec);
}
} // namespace

namespace test
{
bool AddResetHook(void (*hook)())
{
    Hooks& hooks = ResetHooks();
    std::lock_guard<std::mutex> lock(hooks.mutex);
    hooks.list.push_back(hook);
    return true;
}

void ResetPlatformState()
{
    ResetClock();
    ResetSettings();
    SetLastError(ERROR_SUCCESS);
    std::vector<void (*)()> list;
    {
        Hooks& hooks = ResetHooks();
        std::lock_guard<std::mutex> lock(hooks.mutex);
        // The hooks run from a copy after the lock is released. A hook that calls AddResetHook
        // would otherwise deadlock on the mutex, which is not recursive.
        list = hooks.list;
    }
    for (auto hook : list)
        hook();
}
} // namespace test

ScopedTestRoot::ScopedTestRoot()
{
    if (const char* previous = std::getenv("QUILLARET_ROOT"))
    {
        m_hadPreviousRoot = true;
        m_previousRoot = previous;
    }
    m_path = MakeTemporaryFolder("quillaret-test-");
    setenv("QUILLARET_ROOT", m_path.c_str(), 1);
    test::ResetPlatformState();
    PrepareRoot();
}

ScopedTestRoot::~ScopedTestRoot()
{
    RemoveTestFolder(m_path);
    if (m_hadPreviousRoot)
        setenv("QUILLARET_ROOT", m_previousRoot.c_str(), 1);
    else
        unsetenv("QUILLARET_ROOT");
    test::ResetPlatformState();
}
ScopedOutsideFolder::ScopedOutsideFolder() : m_path(MakeTemporaryFolder("quillaret-outside-")) {}

ScopedOutsideFolder::~ScopedOutsideFolder()
{
    RemoveTestFolder(m_path);
}
} // namespace platform
