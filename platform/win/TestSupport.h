// Test support: a fresh platform root per test, with every platform setting at its default;
// includes the test interfaces of the settings and the clock.
#pragma once

#include "platform/win/PlatformSettings.h"
#include "platform/win/clock.h"

#include <string>

namespace platform
{
// Makes a fresh folder (mkdtemp), points QUILLARET_ROOT at it, creates the standard Windows
// folders in it (C:\Windows, C:\users\<login>\AppData\Local\Temp) and resets the clock, the
// platform settings, the last error and the event-log recorder. The destructor removes the
// folder with everything in it (also read-protected entries) and restores the previous
// QUILLARET_ROOT.
class WINAPI_EXPORT ScopedTestRoot
{
public:
    ScopedTestRoot();
    ~ScopedTestRoot();
    ScopedTestRoot(const ScopedTestRoot&) = delete;
    ScopedTestRoot& operator=(const ScopedTestRoot&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    std::string m_previousRoot;
    bool m_hadPreviousRoot = false;
};

// A fresh folder outside the root (beside it, in $TMPDIR or /tmp), removed with everything in
// it by the destructor: the place that tests of paths which must not leave the root watch.
class WINAPI_EXPORT ScopedOutsideFolder
{
public:
    ScopedOutsideFolder();
    ~ScopedOutsideFolder();
    ScopedOutsideFolder(const ScopedOutsideFolder&) = delete;
    ScopedOutsideFolder& operator=(const ScopedOutsideFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

namespace test
{
// Registers a function that every ScopedTestRoot calls at construction, after the built-in
// resets, so that other platform layers (registry, window system, ...) start each test clean.
// Returns true, so that it can initialise a static.
bool AddResetHook(void (*hook)());
// Runs the resets of a ScopedTestRoot without changing the root.
WINAPI_EXPORT void ResetPlatformState();
} // namespace test
} // namespace platform
