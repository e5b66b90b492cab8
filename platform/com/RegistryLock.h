// The lock that processes sharing a platform root take around each read-change-write of a hive
// file, so that no process writes a hive over another's change it has not read.
#pragma once

#include <string>

namespace platform
{
// An exclusive flock on <root>/registry/registry.lock. The file is opened afresh by each
// Acquire, so a forked child never shares its parent's lock. One lock guards every hive of the
// root: a change touches one or two hives, and one lock cannot deadlock against another.
class RegistryLock
{
public:
    RegistryLock() = default;
    ~RegistryLock() { Release(); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

    // Waits for the lock, creating the registry folder and the lock file when missing. False
    // when they cannot be made or opened: then no hive file can be written either, and the
    // change goes on without the lock (its write fails and says why).
    bool Acquire();
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
} // namespace platform
