// The process's handle table and CloseHandle.
#include "platform/win/handles.h"

#include "platform/win/winerror.h"

#include <mutex>
#include <unordered_map>

namespace platform
{
namespace
{
// The mutex guards both the map and next. Starting at 0x1000 keeps the first handles away from
// null.
struct Table
{
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
    uintptr_t next = 0x1000;
};

Table& TheTable()
{
    static Table* table = new Table; // outlives static objects that close handles at exit
    return *table;
}
} // namespace

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    uintptr_t value = t.next;
    // The counter only grows, which is what keeps a closed value from being handed out again:
    // 0x1000 is followed by 0x1004.
    t.next += 4; // multiples of four, like Windows handles
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    // The caller gets a shared reference, so the object survives even if another thread closes the
    // handle meanwhile.
    return it == t.objects.end() ? nullptr : it->second;
}

std::shared_ptr<KernelObject> UnregisterHandle(HANDLE handle)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end())
        return nullptr;
    std::shared_ptr<KernelObject> object = std::move(it->second);
    t.objects.erase(it);
    return object;
}
} // namespace platform

extern "C" WINAPI_EXPORT BOOL WINAPI CloseHandle(HANDLE hObject)
{
    // Removal comes first, so of two threads closing one handle only one obtains the object. Close
    // then runs without the table's lock and may use the table itself.
    std::shared_ptr<platform::KernelObject> object = platform::UnregisterHandle(hObject);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return object->Close() ? TRUE : FALSE;
}
