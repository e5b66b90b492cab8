// Platform settings from <root>/system.ini with test overrides.
#include "platform/win/PlatformSettings.h"

#include "platform/win/IniFile.h"
#include "platform/win/paths.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>

namespace platform
{
namespace
{
// Keeps one process-wide set of platform settings, filled from the ini file on first use and then
// served from memory. Getters and most overrides go through a helper that takes the lock, loads
// the file if needed and runs a small function on the settings. The code page is also mirrored in
// an atomic, so its frequent readers skip the lock once it is loaded. Resetting clears both
// copies, and the next use reads the file again.
constexpr UINT kSupportedCodePages[] = {949, 1252, 65001, 932, 936, 950, 1250, 1251};

struct Settings
{
    UINT codePage = 949;
    OsVersion version;
    std::string userName;
    int screenWidth = 1920;
    int screenHeight = 1080;
};

struct State
{
    std::mutex mutex;
    bool loaded = false;
    Settings settings;
    // Record sizes whose version query is to fail; independent of the file and emptied only by
    // ResetSettings.
    std::set<DWORD> failingVersionSizes;
};

State& TheState()
{
    static State state;
    return state;
}

// The code page is read on every IsDBCSLeadByte; kept apart so that reading it takes no lock.
std::atomic<UINT> g_codePage{0};

// The whole text must be a number that fits T: "949" parses, while "949x", an empty value, a
// leading "+" or an out-of-range number give nullopt. A null pointer, as Find returns for a
// missing key, gives nullopt too.
template <typename T> std::optional<T> ParseNumber(const std::string* text)
{
    if (!text)
        return std::nullopt;
    T value{};
    const char* end = text->data() + text->size();
    auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::string DefaultUserName()
{
    const char* user = std::getenv("USER");
    return user && *user ? user : "user";
}

// Starts from the defaults and replaces each one only when its key holds a usable value, so one
// bad entry does not affect the others. It runs under the settings lock and must not call the
// getters, which would take that lock again.
Settings ReadSettingsFile()
{
    Settings s;
    s.userName = DefaultUserName();
    std::optional<IniFile> ini = IniFile::Load(Root() + "/system.ini");
    if (!ini)
        return s;
    const char* kSection = "system";
    if (auto cp = ParseNumber<UINT>(ini->Find(kSection, "codepage"));
        cp && IsSupportedCodePage(*cp))
        s.codePage = *cp;
    if (const std::string* v = ini->Find(kSection, "version"))
    {
        size_t dot = v->find('.');
        // Without a dot, substr takes the whole text, so "10" means 10.0. "6.1.7601" leaves
        // "1.7601" as the minor part, which does not parse.
        std::string majorText = v->substr(0, dot);
        std::string minorText = dot == std::string::npos ? "0" : v->substr(dot + 1);
        auto major = ParseNumber<DWORD>(&majorText);
        auto minor = ParseNumber<DWORD>(&minorText);
        // Both parts must parse, so a half-valid version never mixes with the defaults.
        if (major && minor)
        {
            s.version.major = *major;
            s.version.minor = *minor;
        }
    }
    if (auto build = ParseNumber<DWORD>(ini->Find(kSection, "build")))
        s.version.build = *build;
    if (auto id = ParseNumber<DWORD>(ini->Find(kSection, "platform")))
        s.version.platformId = *id;
    if (const std::string* user = ini->Find(kSection, "user"); user && !user->empty())
        s.userName = *user;
    if (auto w = ParseNumber<int>(ini->Find(kSection, "screenwidth")); w && *w > 0)
        s.screenWidth = *w;
    if (auto h = ParseNumber<int>(ini->Find(kSection, "screenheight")); h && *h > 0)
        s.screenHeight = *h;
    return s;
}

// Runs f on the loaded settings under the lock.
template <typename F> auto WithSettings(F f)
{
    // The mutex is not recursive, so f must not call another function that locks it. Results are
    // returned by value, which lets callers use them after the lock is gone.
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.loaded)
    {
        state.settings = ReadSettingsFile();
        state.loaded = true;
        g_codePage.store(state.settings.codePage, std::memory_order_relaxed);
    }
    return f(state.settings);
}
} // namespace

bool IsSupportedCodePage(UINT codePage)
{
    for (UINT cp : kSupportedCodePages)
        if (cp == codePage)
            return true;
    return false;
}

UINT AnsiCodePage()
{
    // 0 means not loaded yet; it can serve as that mark because it is not a supported code page.
    // Relaxed order is enough, since no other data is read on the strength of this value.
    UINT cp = g_codePage.load(std::memory_order_relaxed);
    if (cp != 0)
        return cp;
    return WithSettings([](Settings& s) { return s.codePage; });
}

OsVersion ReportedVersion()
{
    return WithSettings([](Settings& s) { return s.version; });
}

std::string UserName()
{
    return WithSettings([](Settings& s) { return s.userName; });
}

int ScreenWidth()
{
    return WithSettings([](Settings& s) { return s.screenWidth; });
}

int ScreenHeight()
{
    return WithSettings([](Settings& s) { return s.screenHeight; });
}

// Reads the set directly rather than through WithSettings, so asking does not load the file.
bool VersionQueryAllowed(DWORD structSize)
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.failingVersionSizes.count(structSize) == 0;
}

namespace test
{
void ResetSettings()
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.loaded = false;
    state.settings = Settings();
    state.failingVersionSizes.clear();
    // Without this, AnsiCodePage would keep returning the old value and never reach the reload.
    g_codePage.store(0, std::memory_order_relaxed);
}

bool SetAnsiCodePage(UINT codePage)
{
    if (!IsSupportedCodePage(codePage))
        return false;
    // WithSettings loads the file before applying the change, so a later first read cannot
    // overwrite the override. The setters below rely on the same order.
    WithSettings(
        [codePage](Settings& s)
        {
            s.codePage = codePage;
            // Both copies must change together, because AnsiCodePage reads only the atomic once it
            // is nonzero.
            g_codePage.store(codePage, std::memory_order_relaxed);
            return 0;
        });
    return true;
}

// The service pack fields keep their values.
void SetVersion(DWORD major, DWORD minor, DWORD platformId, DWORD build)
{
    WithSettings(
        [&](Settings& s)
        {
            s.version.major = major;
            s.version.minor = minor;
            s.version.platformId = platformId;
            s.version.build = build;
            return 0;
        });
}

// Sizes add up over calls, and repeating one has no further effect.
void FailVersionQuery(DWORD structSize)
{
    State& state = TheState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.failingVersionSizes.insert(structSize);
}

void SetUserName(const std::string& name)
{
    WithSettings(
        [&](Settings& s)
        {
            s.userName = name;
            return 0;
        });
}

// Stores the sizes as given; the check for positive values applies only to those from the file.
void SetScreenSize(int width, int height)
{
    WithSettings(
        [&](Settings& s)
        {
            s.screenWidth = width;
            s.screenHeight = height;
            return 0;
        });
}
} // namespace test
} // namespace platform
