// The process's table of kernel handles (files, find searches, event sources, ...) and
// CloseHandle. Handle values are never reused, so a stale handle is reported as invalid.
#pragma once

#include "platform/win/wintypes.h"

#include <memory>

extern "C"
{
    BOOL WINAPI CloseHandle(HANDLE hObject);
}

namespace platform
{
// An object behind a handle. Close runs when the handle is closed; false reports a failure of
// the close itself (the handle is gone either way).
class KernelObject
{
public:
    virtual ~KernelObject() = default;
    virtual bool Close() { return true; }
};

// Enters an object into the table and returns its new handle.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
// The object behind a handle, or null for a closed, unknown or pseudo handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <typename T> std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Removes a handle from the table and returns its object (null if it was not there).
std::shared_ptr<KernelObject> UnregisterHandle(HANDLE handle);
} // namespace platform
