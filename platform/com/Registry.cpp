// The registry calls (RegCreateKeyExA ...) over the hives kept on disk: predefined roots, open
// key handles, path rules and limits, the Win32 buffer conventions, and batches of changes.
//
// Processes that share a root change a hive file under the registry lock (RegistryLock): each
// change reads the file again, changes it and writes it before the lock is released, so that
// the changes of every process survive. A batch holds the lock from its first change to its end
// and writes each changed hive once.
#include "platform/com/winreg.h"
#include "platform/com/RegistryBatch.h"
#include "platform/com/RegistryHive.h"
#include "platform/com/RegistryLock.h"
#include "platform/win/TestSupport.h"
#include "platform/win/clock.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform
{
namespace
{
// Answers the ANSI registry calls from trees of keys in memory, one per predefined root, each
// paired here with the file name of its hive. The exported functions check their arguments and
// mostly run a lambda through WithKey or WithKeyPath, which take the one registry lock and walk
// from the hive root to the key the handle names. Changes go into the tree first; SaveHive then
// saves the whole hive, a step several calls skip for volatile keys. The lock is not recursive, so
// such a lambda must not call an exported registry function.
struct HiveSlot
{
    HKEY predefined;
    const char* fileName;
};
// A root's index here is its hive number everywhere else, including in Registry::hives.
const HiveSlot kHives[] = {
    {HKEY_CLASSES_ROOT, "HKCR.reg"},   {HKEY_CURRENT_USER, "HKCU.reg"},
    {HKEY_LOCAL_MACHINE, "HKLM.reg"},  {HKEY_USERS, "HKU.reg"},
    {HKEY_CURRENT_CONFIG, "HKCC.reg"},
};
constexpr size_t kHiveCount = sizeof kHives / sizeof kHives[0];

// An open key: its hive and its path of names from the hive root. A handle keeps naming the
// same path; once that key is deleted, calls on the handle report ERROR_KEY_DELETED.
struct OpenKey
{
    size_t hive;
    // Empty for the hive root. Names are kept rather than key pointers, so deleting a key leaves
    // no handle with a dangling pointer, and creating the key again makes old handles to that path
    // work again.
    std::vector<std::string> path;
};

// Windows creates at most 32 levels of keys in one call.
constexpr size_t kMaxLevelsCreatedAtOnce = 32;

struct Registry
{
    std::mutex mutex;
    std::vector<RegistryHive> hives;
    std::unordered_map<uintptr_t, OpenKey> handles;
    uintptr_t nextHandle = 0x10000;
    int batches = 0;     // open RegistryBatch objects
    bool locked = false; // the registry lock is taken (or was tried) for this change or batch
    RegistryLock lock;

    Registry()
    {
        // Follows the order of kHives, so hives[i] belongs to kHives[i].
        for (const HiveSlot& slot : kHives)
            hives.emplace_back(slot.fileName);
    }
};

Registry& TheRegistry()
{
    // A local static is initialised once even when threads arrive here together.
    static Registry* registry = new Registry(); // outlives every static destructor
    return *registry;
}

void ReleaseLock(Registry& r)
{
    r.lock.Release();
    r.locked = false;
    for (RegistryHive& h : r.hives)
        h.LockReleased();
}

void ResetRegistry()
{
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.handles.clear();
    ReleaseLock(r);
    for (RegistryHive& h : r.hives)
        h.Unload();
}
const bool g_resetHook = test::AddResetHook(&ResetRegistry);

// The registry lock for one call: taken when first needed, released at the end of the call, or
// at the end of the batch when one is open.
class LockScope
{
public:
    explicit LockScope(Registry& r) : m_registry(r) {}
    ~LockScope()
    {
        if (m_took && m_registry.batches == 0)
            ReleaseLock(m_registry);
    }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

    void Take()
    {
        if (m_registry.locked)
            return;
        m_registry.lock.Acquire(); // without it the change goes on; its write says why
        m_registry.locked = true;
        m_took = true;
    }

private:
    Registry& m_registry;
    bool m_took = false;
};

bool PredefinedHive(HKEY key, size_t& hive)
{
    // Reads constant data alone, so RegCloseKey can call it without the lock. hive is set only
    // when the result is true.
    for (size_t i = 0; i < kHiveCount; ++i)
        if (kHives[i].predefined == key)
        {
            hive = i;
            return true;
        }
    return false;
}

// Resolves a handle to its hive and path. Caller holds the lock.
LSTATUS ResolveHandle(Registry& r, HKEY key, OpenKey& out)
{
    size_t hive = 0;
    // Predefined roots are tried first; they need no opening and resolve to an empty path.
    if (PredefinedHive(key, hive))
    {
        out = OpenKey{hive, {}};
        return ERROR_SUCCESS;
    }
    auto it = r.handles.find(reinterpret_cast<uintptr_t>(key));
    if (it == r.handles.end())
        return ERROR_INVALID_HANDLE;
    // A copy, so CreateOrOpen can extend the path without changing the handle it started from.
    out = it->second;
    return ERROR_SUCCESS;
}

// An empty path gives the starting key itself, and a missing name at any depth gives null. A null
// start is accepted when the path has names, and comes back as null when it has none.
RegistryKey* Walk(RegistryKey* key, const std::vector<std::string>& path)
{
    for (const std::string& name : path)
    {
        if (!key)
            return nullptr;
        key = key->Child(name);
    }
    return key;
}

// Splits a sub-key path at backslashes. A leading backslash or an empty name between two is an
// error; a trailing backslash is ignored; null is the empty path.
LSTATUS SplitPath(LPCSTR subKey, std::vector<std::string>& parts)
{
    parts.clear();
    if (!subKey || !*subKey)
        return ERROR_SUCCESS;
    if (*subKey == '\\')
        return ERROR_BAD_PATHNAME;
    std::string_view rest(subKey);
    while (!rest.empty())
    {
        size_t sep = rest.find('\\');
        std::string_view name = rest.substr(0, sep);
        if (name.empty())
            return ERROR_BAD_PATHNAME;
        // The limit applies to each name, not to the whole path.
        if (name.size() > MAX_KEY_LENGTH)
            return ERROR_INVALID_PARAMETER;
        parts.emplace_back(name);
        if (sep == std::string_view::npos)
            break;
        rest.remove_prefix(sep + 1);
    }
    return ERROR_SUCCESS;
}

enum class Access
{
    Read,
    Change,
};

// Runs f(registry, open key, key) on the key a handle names, under the process's registry
// mutex. A change runs under the registry lock on the hive as its file holds it now, and the
// hive is written after it (at the end of the batch when one is open); a read uses memory as
// long as the file has not changed.
template <typename F> LSTATUS WithKey(HKEY hKey, Access access, F&& f)
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.mutex);
    OpenKey open;
    LSTATUS status = ResolveHandle(r, hKey, open);
    if (status != ERROR_SUCCESS)
        return status;
    RegistryHive& hive = r.hives[open.hive];
    LockScope lock(r);
    RegistryKey* root = nullptr;
    if (access == Access::Read)
        root = &hive.Root();
    if (access == Access::Change || hive.Damaged())
    {
        lock.Take();
        root = &hive.Exact(); // mends a damaged file
    }
    RegistryKey* key = Walk(root, open.path);
    if (!key)
        return ERROR_KEY_DELETED;
    status = f(r, open, key);
    if (access == Access::Change && r.batches == 0)
    {
        LSTATUS saved = hive.Save();
        if (status == ERROR_SUCCESS)
            status = saved;
    }
    return status;
}

// As WithKey, for a sub-key path below the key (split as SplitPath does), passed as `parts`.
template <typename F> LSTATUS WithKeyPath(HKEY hKey, LPCSTR subKey, Access access, F&& f)
{
    std::vector<std::string> parts;
    LSTATUS status = SplitPath(subKey, parts);
    if (status != ERROR_SUCCESS)
        return status;
    return WithKey(hKey, access,
                   [&](Registry& r, OpenKey& open, RegistryKey* key)
                   { return f(r, open, key, parts); });
}

HKEY NewHandle(Registry& r, OpenKey open)
{
    // The caller holds the lock. Values run 0x10000, 0x10004, 0x10008 and so on.
    uintptr_t value = r.nextHandle;
    r.nextHandle += 4;
    r.handles.emplace(value, std::move(open));
    return reinterpret_cast<HKEY>(value);
}

void Touch(RegistryKey& key)
{
    // RegEnumKeyExA and RegQueryInfoKeyA report this time.
    GetSystemTimeAsFileTime(&key.lastWrite);
}

bool IsStringType(DWORD type)
{
    // CopyData may add a NUL to these types, and RegQueryValueA returns a default value only if it
    // has one of them.
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Copies value data into a caller's buffer with the RegQueryValueEx conventions: no buffer
// asks for the size, a short buffer gives ERROR_MORE_DATA with the size needed. String data
// gets a terminating NUL when the buffer has room for it beyond the stored bytes.
LSTATUS CopyData(const RegistryValue& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    // Without a count the buffer's size is unknown.
    if (lpData && !lpcbData)
        return ERROR_INVALID_PARAMETER;
    // Set before any size test, so the type is reported even when the data does not fit or is not
    // asked for.
    if (lpType)
        *lpType = v.type;
    DWORD size = static_cast<DWORD>(v.data.size());
    if (!lpcbData)
        return ERROR_SUCCESS;
    if (!lpData)
    {
        *lpcbData = size;
        return ERROR_SUCCESS;
    }
    // Nothing is copied in this case: with 6 bytes stored and a buffer of 4, the caller gets
    // ERROR_MORE_DATA and the count 6, and can try again.
    if (*lpcbData < size)
    {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (size)
        std::memcpy(lpData, v.data.data(), size);
    // Three stored bytes without a NUL and a buffer of 8 get a zero at index 3, yet the count
    // returned is still 3. With a buffer of exactly 3 no zero is added. Testing size == 0 first
    // keeps back() from being called on an empty vector.
    if (IsStringType(v.type) && *lpcbData > size && (size == 0 || v.data.back() != 0))
        lpData[size] = 0;
    *lpcbData = size;
    return ERROR_SUCCESS;
}

// Copies a name into a character buffer: *count is the buffer size in, the length out.
LSTATUS CopyName(const std::string& name, LPSTR buffer, LPDWORD count)
{
    if (!buffer || !count)
        return ERROR_INVALID_PARAMETER;
    // The buffer needs room for the NUL too, so a name of 3 characters needs a count of at least
    // 4. Unlike CopyData, a failure leaves the count unchanged.
    if (*count <= name.size())
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = 0;
    *count = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

LSTATUS CreateOrOpen(HKEY hKey, LPCSTR lpSubKey, bool create, DWORD options, PHKEY phkResult,
                     LPDWORD lpdwDisposition)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    LSTATUS status = WithKeyPath(
        hKey, lpSubKey, create ? Access::Change : Access::Read,
        [&](Registry& r, OpenKey& open, RegistryKey* key,
            const std::vector<std::string>& parts) -> LSTATUS
        {
            // The keys that exist already; the rest are made only when all of them can be.
            size_t existing = 0;
            for (; existing < parts.size(); ++existing)
            {
                RegistryKey* child = key->Child(parts[existing]);
                if (!child)
                    break;
                open.path.push_back(child->name);
                key = child;
            }
            size_t fresh = parts.size() - existing;
            if (fresh && !create)
                return ERROR_FILE_NOT_FOUND;
            if (fresh &&
                (open.path.size() + fresh > kMaxRegistryDepth || fresh > kMaxLevelsCreatedAtOnce))
                return ERROR_INVALID_PARAMETER;
            if (fresh && key->isVolatile && !(options & REG_OPTION_VOLATILE))
                return ERROR_CHILD_MUST_BE_VOLATILE;
            for (size_t i = existing; i < parts.size(); ++i)
            {
                auto made = std::make_unique<RegistryKey>();
                made->name = parts[i];
                made->isVolatile = (options & REG_OPTION_VOLATILE) != 0;
                Touch(*made);
                RegistryKey* child = made.get();
                key->children[FoldRegistryName(parts[i])] = std::move(made);
                open.path.push_back(child->name);
                key = child;
            }
            if (lpdwDisposition)
                *lpdwDisposition = fresh ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
            *phkResult = NewHandle(r, std::move(open));
            return ERROR_SUCCESS;
        });
    if (status != ERROR_SUCCESS && *phkResult)
    {
        // The key was made, but could not be written: the call fails and keeps no handle.
        RegCloseKey(*phkResult);
        *phkResult = nullptr;
    }
    return status;
}

LSTATUS SetValue(HKEY hKey, LPCSTR name, DWORD type, const BYTE* data, DWORD size)
{
    if (size && !data)
        return ERROR_INVALID_PARAMETER;
    if (name && std::strlen(name) > MAX_VALUE_NAME)
        return ERROR_INVALID_PARAMETER;
    if (((type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && size != 4) ||
        (type == REG_QWORD && size != 8))
        return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> bytes(data, data + size);
    // Strings are kept terminated even when the caller's count left the NUL out.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (bytes.empty() || bytes.back() != 0))
        bytes.push_back(0);
    if (type == REG_MULTI_SZ)
    {
        if (bytes.empty() || bytes.back() != 0)
            bytes.push_back(0);
        if (bytes.size() < 2 || bytes[bytes.size() - 2] != 0)
            bytes.push_back(0);
    }
    return WithKey(hKey, Access::Change,
                   [&](Registry& r, OpenKey& open, RegistryKey* key) -> LSTATUS
                   {
                       std::string valueName = name ? name : "";
                       if (RegistryValue* existing = key->FindValue(valueName))
                       {
                           existing->type = type;
                           existing->data = std::move(bytes);
                       }
                       else
                           key->values.push_back(RegistryValue{valueName, type, std::move(bytes)});
                       Touch(*key);
                       return ERROR_SUCCESS;
                   });
}

void CountsOf(const RegistryKey& key, DWORD& maxSubKey, DWORD& maxValueName, DWORD& maxValue)
{
    maxSubKey = maxValueName = maxValue = 0;
    for (const auto& [folded, child] : key.children)
        maxSubKey = std::max(maxSubKey, static_cast<DWORD>(child->name.size()));
    for (const RegistryValue& v : key.values)
    {
        maxValueName = std::max(maxValueName, static_cast<DWORD>(v.name.size()));
        maxValue = std::max(maxValue, static_cast<DWORD>(v.data.size()));
    }
}
} // namespace

RegistryBatch::RegistryBatch()
{
    Registry& r = TheRegistry();
    std::lock_guard guard(r.mutex);
    ++r.batches;
}

LSTATUS RegistryBatch::Commit()
{
    if (!m_open)
        return ERROR_SUCCESS;
    m_open = false;
    Registry& r = TheRegistry();
    std::lock_guard guard(r.mutex);
    if (--r.batches > 0)
        return ERROR_SUCCESS;
    LSTATUS status = ERROR_SUCCESS;
    if (r.locked)
    {
        // Only hives read under the lock in this batch can hold its changes.
        for (RegistryHive& hive : r.hives)
        {
            LSTATUS saved = hive.CheckedUnderLock() ? hive.Save() : ERROR_SUCCESS;
            if (status == ERROR_SUCCESS)
                status = saved;
        }
        ReleaseLock(r);
    }
    return status;
}
} // namespace platform

using namespace platform;

extern "C"
{
    WINAPI_EXPORT LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR,
                                                 DWORD dwOptions, REGSAM,
                                                 const LPSECURITY_ATTRIBUTES, PHKEY phkResult,
                                                 LPDWORD lpdwDisposition)
    {
        // The access mask, class and security attributes have no effect, and REG_OPTION_VOLATILE
        // is the one option examined.
        return CreateOrOpen(hKey, lpSubKey, true, dwOptions, phkResult, lpdwDisposition);
    }

    WINAPI_EXPORT LSTATUS WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
    {
        return CreateOrOpen(hKey, lpSubKey, true, REG_OPTION_NON_VOLATILE, phkResult, nullptr);
    }

    WINAPI_EXPORT LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM,
                                               PHKEY phkResult)
    {
        // With create false a missing name gives ERROR_FILE_NOT_FOUND and the options are not
        // read.
        return CreateOrOpen(hKey, lpSubKey, false, 0, phkResult, nullptr);
    }

    WINAPI_EXPORT LSTATUS WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
    {
        return CreateOrOpen(hKey, lpSubKey, false, 0, phkResult, nullptr);
    }

    WINAPI_EXPORT LSTATUS WINAPI RegCloseKey(HKEY hKey)
    {
        size_t hive = 0;
        // Closing a predefined root succeeds and changes nothing; it can go on being used.
        if (PredefinedHive(hKey, hive))
            return ERROR_SUCCESS;
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        // erase returns how many entries it removed, so closing the same handle twice gives
        // ERROR_INVALID_HANDLE the second time.
        return r.handles.erase(reinterpret_cast<uintptr_t>(hKey)) ? ERROR_SUCCESS
                                                                  : ERROR_INVALID_HANDLE;
    }

    WINAPI_EXPORT LSTATUS WINAPI RegFlushKey(HKEY hKey)
    {
        // Every change is written at once (or with its batch): nothing waits to be flushed.
        return WithKey(hKey, Access::Change,
                       [](Registry&, OpenKey&, RegistryKey*) { return ERROR_SUCCESS; });
    }

    WINAPI_EXPORT LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved,
                                                DWORD dwType, const BYTE* lpData, DWORD cbData)
    {
        if (Reserved)
            return ERROR_INVALID_PARAMETER;
        return SetValue(hKey, lpValueName, dwType, lpData, cbData);
    }

    WINAPI_EXPORT LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                                  LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
    {
        if (lpReserved)
            return ERROR_INVALID_PARAMETER;
        return WithKey(hKey, Access::Read,
                       [&](Registry& r, OpenKey& open, RegistryKey* key) -> LSTATUS
                       {
                           RegistryValue* v = key->FindValue(lpValueName ? lpValueName : "");
                           if (!v)
                               return ERROR_FILE_NOT_FOUND;
                           return CopyData(*v, lpType, lpData, lpcbData);
                       });
    }

    // The sub-key is created when missing; cbData is ignored, the text runs to its NUL.
    WINAPI_EXPORT LSTATUS WINAPI RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType,
                                              LPCSTR lpData, DWORD)
    {
        if (dwType != REG_SZ || !lpData)
            return ERROR_INVALID_PARAMETER;
        RegistryBatch batch; // the key and its value are written together
        HKEY target = hKey;
        bool opened = lpSubKey && *lpSubKey;
        if (opened)
        {
            LSTATUS status = RegCreateKeyA(hKey, lpSubKey, &target);
            if (status != ERROR_SUCCESS)
                return status;
        }
        LSTATUS status = SetValue(target, nullptr, REG_SZ, reinterpret_cast<const BYTE*>(lpData),
                                  static_cast<DWORD>(std::strlen(lpData) + 1));
        if (opened)
            RegCloseKey(target);
        LSTATUS written = batch.Commit();
        return status != ERROR_SUCCESS ? status : written;
    }

    // The default value of a sub-key; a key without one reads as the empty string.
    WINAPI_EXPORT LSTATUS WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData,
                                                PLONG lpcbData)
    {
        if (lpData && !lpcbData)
            return ERROR_INVALID_PARAMETER;
        return WithKeyPath(hKey, lpSubKey, Access::Read,
                           [&](Registry& r, OpenKey& open, RegistryKey* key,
                               const std::vector<std::string>& parts) -> LSTATUS
                           {
                               key = Walk(key, parts);
                               if (!key)
                                   return ERROR_FILE_NOT_FOUND;
                               RegistryValue empty{"", REG_SZ, {0}};
                               RegistryValue* v = key->FindValue("");
                               if (!v || !IsStringType(v->type))
                                   v = &empty;
                               if (!lpcbData)
                                   return ERROR_SUCCESS;
                               if (*lpcbData < 0)
                                   return ERROR_INVALID_PARAMETER;
                               DWORD size = static_cast<DWORD>(*lpcbData);
                               LSTATUS status =
                                   CopyData(*v, nullptr, reinterpret_cast<LPBYTE>(lpData), &size);
                               *lpcbData = static_cast<LONG>(size);
                               return status;
                           });
    }

    WINAPI_EXPORT LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey)
    {
        if (!lpSubKey)
            return ERROR_INVALID_PARAMETER;
        return WithKeyPath(hKey, lpSubKey, Access::Change,
                           [&](Registry& r, OpenKey& open, RegistryKey* key,
                               const std::vector<std::string>& parts) -> LSTATUS
                           {
                               std::vector<std::string> full = open.path;
                               full.insert(full.end(), parts.begin(), parts.end());
                               if (full.empty())
                                   return ERROR_ACCESS_DENIED; // a hive root cannot be deleted
                               RegistryKey* parent =
                                   Walk(&r.hives[open.hive].Root(),
                                        std::vector<std::string>(full.begin(), full.end() - 1));
                               RegistryKey* victim = parent ? parent->Child(full.back()) : nullptr;
                               if (!victim)
                                   return ERROR_FILE_NOT_FOUND;
                               if (!victim->children.empty())
                                   return ERROR_ACCESS_DENIED;
                               parent->children.erase(FoldRegistryName(full.back()));
                               Touch(*parent);
                               return ERROR_SUCCESS;
                           });
    }

    WINAPI_EXPORT LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey)
    {
        return WithKeyPath(
            hKey, lpSubKey, Access::Change,
            [&](Registry& r, OpenKey& open, RegistryKey* key,
                const std::vector<std::string>& parts) -> LSTATUS
            {
                if (parts.empty())
                {
                    key->children.clear();
                    key->values.clear();
                }
                else
                {
                    RegistryKey* parent =
                        Walk(key, std::vector<std::string>(parts.begin(), parts.end() - 1));
                    if (!parent || !parent->Child(parts.back()))
                        return ERROR_FILE_NOT_FOUND;
                    parent->children.erase(FoldRegistryName(parts.back()));
                    key = parent;
                }
                Touch(*key);
                return ERROR_SUCCESS;
            });
    }

    WINAPI_EXPORT LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName)
    {
        return WithKey(hKey, Access::Change,
                       [&](Registry& r, OpenKey& open, RegistryKey* key) -> LSTATUS
                       {
                           RegistryValue* v = key->FindValue(lpValueName ? lpValueName : "");
                           if (!v)
                               return ERROR_FILE_NOT_FOUND;
                           key->values.erase(key->values.begin() + (v - key->values.data()));
                           Touch(*key);
                           return ERROR_SUCCESS;
                       });
    }

    // Sub-keys come in order of their names, without regard to case.
    WINAPI_EXPORT LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName,
                                               LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                                               LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
    {
        if (lpReserved || !lpName || !lpcchName)
            return ERROR_INVALID_PARAMETER;
        return WithKey(hKey, Access::Read,
                       [&](Registry& r, OpenKey& open, RegistryKey* key) -> LSTATUS
                       {
                           if (dwIndex >= key->children.size())
                               return ERROR_NO_MORE_ITEMS;
                           auto it = key->children.begin();
                           std::advance(it, dwIndex);
                           const RegistryKey& child = *it->second;
                           LSTATUS status = CopyName(child.name, lpName, lpcchName);
                           if (status != ERROR_SUCCESS)
                               return status;
                           if (lpClass && lpcchClass && *lpcchClass > 0)
                           {
                               lpClass[0] = 0;
                               *lpcchClass = 0;
                           }
                           if (lpftLastWriteTime)
                               *lpftLastWriteTime = child.lastWrite;
                           return ERROR_SUCCESS;
                       });
    }

    WINAPI_EXPORT LSTATUS WINAPI RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName)
    {
        // cchName is this function's own copy, so the length written back through its address is
        // dropped.
        return RegEnumKeyExA(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
    }

    // Values come in their order of creation.
    WINAPI_EXPORT LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName,
                                               LPDWORD lpcchValueName, LPDWORD lpReserved,
                                               LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
    {
        if (lpReserved || !lpValueName || !lpcchValueName)
            return ERROR_INVALID_PARAMETER;
        return WithKey(hKey, Access::Read,
                       [&](Registry& r, OpenKey& open, RegistryKey* key) -> LSTATUS
                       {
                           if (dwIndex >= key->values.size())
                               return ERROR_NO_MORE_ITEMS;
                           const RegistryValue& v = key->values[dwIndex];
                           LSTATUS status = CopyName(v.name, lpValueName, lpcchValueName);
                           if (status != ERROR_SUCCESS)
                               return status;
                           return CopyData(v, lpType, lpData, lpcbData);
                       });
    }

    WINAPI_EXPORT LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass,
                                                  LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                                  LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                                  LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                                  LPDWORD lpcbMaxValueLen,
                                                  LPDWORD lpcbSecurityDescriptor,
                                                  PFILETIME lpftLastWriteTime)
    {
        if (lpReserved)
            return ERROR_INVALID_PARAMETER;
        return WithKey(hKey, Access::Read,
                       [&](Registry& r, OpenKey& open, RegistryKey* key) -> LSTATUS
                       {
                           DWORD maxSubKey, maxValueName, maxValue;
                           CountsOf(*key, maxSubKey, maxValueName, maxValue);
                           if (lpClass && lpcchClass && *lpcchClass > 0)
                               lpClass[0] = 0;
                           if (lpcchClass)
                               *lpcchClass = 0;
                           if (lpcSubKeys)
                               *lpcSubKeys = static_cast<DWORD>(key->children.size());
                           if (lpcbMaxSubKeyLen)
                               *lpcbMaxSubKeyLen = maxSubKey;
                           if (lpcbMaxClassLen)
                               *lpcbMaxClassLen = 0;
                           if (lpcValues)
                               *lpcValues = static_cast<DWORD>(key->values.size());
                           if (lpcbMaxValueNameLen)
                               *lpcbMaxValueNameLen = maxValueName;
                           if (lpcbMaxValueLen)
                               *lpcbMaxValueLen = maxValue;
                           if (lpcbSecurityDescriptor)
                               *lpcbSecurityDescriptor = 0;
                           if (lpftLastWriteTime)
                               *lpftLastWriteTime = key->lastWrite;
                           return ERROR_SUCCESS;
                       });
    }
}
