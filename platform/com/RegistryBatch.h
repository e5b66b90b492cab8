// A group of registry changes written together, such as one self-registration.
#pragma once

#include "platform/com/winreg.h"

namespace platform
{
// While a batch is open in the process, the registry lock is held from the first change on,
// changes stay in memory, and the end of the outermost batch writes each changed hive once.
// Batches nest; every registry call of the process (any thread) joins the open batch. A change
// inside a batch answers as its call would, except that the failure to write it comes from
// Commit() of the outermost batch.
class WINAPI_EXPORT RegistryBatch
{
public:
    RegistryBatch();
    ~RegistryBatch() { Commit(); }
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;

    // Ends the batch (again: nothing). For the outermost batch: writes the changed hives and
    // releases the lock; ERROR_SUCCESS, or the error of the first hive that could not be written.
    // An inner batch answers ERROR_SUCCESS: its changes are written with the outermost.
    LSTATUS Commit();

private:
    bool m_open = true;
};
} // namespace platform
