// The registry, kept on disk as one text file per hive under <root>/registry (the format is
// described in RegistryHive.cpp): keys, values, enumeration and deletion with Win32 names and error
// codes.
#pragma once

#include "platform/win/wintypes.h"
#include "platform/win/winerror.h"

// Gives module code the Win32 registry interface: a caller starts from a predefined root, opens or
// creates a sub-key, works with its values through the resulting handle and closes that handle
// with RegCloseKey. Status comes back as the return value, with zero for success, so results are
// compared with ERROR_ codes and not tested as booleans. The unsuffixed names are macros for the
// char versions.
typedef LONG LSTATUS;
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;
typedef LONG* PLONG;

// The cast through LONG comes first so that the value is sign-extended. With a 32-bit LONG and
// 64-bit pointers this handle becomes 0xFFFFFFFF80000000, and a root built without that step would
// not compare equal.
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)((LONG)0x80000005))

// Value types.
#define REG_NONE 0
#define REG_SZ 1
// Text that may hold environment references such as %PATH%. The type only marks them; expanding is
// left to the reader.
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
// Same number as REG_DWORD, so a switch cannot have a case for both.
#define REG_DWORD_LITTLE_ENDIAN 4
#define REG_DWORD_BIG_ENDIAN 5
#define REG_LINK 6
// NUL-terminated strings one after another, closed by an additional NUL: "a" and "b" take five
// bytes, 61 00 62 00 00.
#define REG_MULTI_SZ 7
#define REG_QWORD 11
#define REG_QWORD_LITTLE_ENDIAN 11

// Access rights (accepted and not enforced: every key is readable and writable).
#define DELETE 0x00010000L
#define READ_CONTROL 0x00020000L
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_ALL 0x001F0000L
#define SYNCHRONIZE 0x00100000L
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
// READ_CONTROL with query value, enumerate sub-keys and notify: 0x20000 + 0x1 + 0x8 + 0x10.
#define KEY_READ 0x20019
// READ_CONTROL with set value and create sub-key: 0x20000 + 0x2 + 0x4.
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
// The low 0x3F joins the six key rights from KEY_QUERY_VALUE to KEY_CREATE_LINK. SYNCHRONIZE and
// the two WOW64 view bits are outside this mask.
#define KEY_ALL_ACCESS 0xF003F

// Creation options and dispositions.
#define REG_OPTION_RESERVED 0x00000000L
// Zero, so it cannot be tested with a bit mask; a key is non-volatile when REG_OPTION_VOLATILE is
// absent.
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_OPTION_CREATE_LINK 0x00000002L
#define REG_OPTION_BACKUP_RESTORE 0x00000004L
#define REG_OPTION_OPEN_LINK 0x00000008L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

// Registry error codes beyond winerror.h.
#ifndef ERROR_NO_MORE_ITEMS
#define ERROR_NO_MORE_ITEMS 259L
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_BADDB
#define ERROR_BADDB 1009L
#endif
#ifndef ERROR_BADKEY
#define ERROR_BADKEY 1010L
#endif
#ifndef ERROR_CANTOPEN
#define ERROR_CANTOPEN 1011L
#endif
#ifndef ERROR_CANTREAD
#define ERROR_CANTREAD 1012L
#endif
#ifndef ERROR_CANTWRITE
#define ERROR_CANTWRITE 1013L
#endif
#ifndef ERROR_REGISTRY_CORRUPT
#define ERROR_REGISTRY_CORRUPT 1015L
#endif
#ifndef ERROR_CHILD_MUST_BE_VOLATILE
#define ERROR_CHILD_MUST_BE_VOLATILE 1021L
#endif
#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

// Maximum lengths (characters) of a key name and a value name.
#define MAX_KEY_LENGTH 255
// Neither limit counts the terminating NUL, so a buffer for the longest value name needs 16384
// characters and one for the longest key name 256.
#define MAX_VALUE_NAME 16383

extern "C"
{
    // A key lies at most 512 levels below its hive root, one call makes at most 32 levels, and
    // a key name has at most MAX_KEY_LENGTH characters: beyond, ERROR_INVALID_PARAMETER and
    // nothing is made. A change whose hive file cannot be written fails with the system's
    // error (ERROR_PATH_NOT_FOUND, ERROR_DISK_FULL, ...), said once on stderr and in the event
    // log with the file's path; what was changed stays in memory and goes with the next write.
    LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                   DWORD dwOptions, REGSAM samDesired,
                                   const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                   PHKEY phkResult, LPDWORD lpdwDisposition);
    LSTATUS WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
    LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                 PHKEY phkResult);
    LSTATUS WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
    LSTATUS WINAPI RegCloseKey(HKEY hKey);
    LSTATUS WINAPI RegFlushKey(HKEY hKey);

    // cbData counts bytes and, for the string types, includes the terminating NUL: "abc" is stored
    // with 4.
    LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                  const BYTE* lpData, DWORD cbData);
    // lpcbData holds the buffer size on entry and the data size on return. A null lpData asks for
    // the size, which lets the caller allocate before a second call.
    LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                    LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
    // The default value of a sub-key (created when missing, on setting), as a REG_SZ.
    LSTATUS WINAPI RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData,
                                DWORD cbData);
    LSTATUS WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData);

    // Fails with ERROR_ACCESS_DENIED on a key that has sub-keys, as on Windows.
    LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
    // Deletes a key with all its sub-keys and values (a null sub-key: the key's contents).
    LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey);
    LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);

    // Call with dwIndex 0, 1, 2 and so on until ERROR_NO_MORE_ITEMS. lpcchName is overwritten with
    // the length of the name found, so set it back to the buffer size before the next call.
    // Deleting keys during the walk shifts the indices.
    LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                 LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                 PFILETIME lpftLastWriteTime);
    // The buffer size goes in by value here, so it needs no resetting between calls.
    LSTATUS WINAPI RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
    LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName,
                                 LPDWORD lpcchValueName, LPDWORD lpReserved, LPDWORD lpType,
                                 LPBYTE lpData, LPDWORD lpcbData);
    LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass,
                                    LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                    LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                    LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                    LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                    PFILETIME lpftLastWriteTime);
}

// These are plain text replacements: a method or variable with one of these names is renamed too
// wherever this header is included.
#define RegCreateKeyEx RegCreateKeyExA
#define RegCreateKey RegCreateKeyA
#define RegOpenKeyEx RegOpenKeyExA
#define RegOpenKey RegOpenKeyA
#define RegSetValueEx RegSetValueExA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValue RegSetValueA
#define RegQueryValue RegQueryValueA
#define RegDeleteKey RegDeleteKeyA
#define RegDeleteTree RegDeleteTreeA
#define RegDeleteValue RegDeleteValueA
#define RegEnumKeyEx RegEnumKeyExA
#define RegEnumKey RegEnumKeyA
#define RegEnumValue RegEnumValueA
#define RegQueryInfoKey RegQueryInfoKeyA
