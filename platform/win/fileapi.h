// Files and folders with Win32 names and semantics: CreateFileA with share modes enforced
// between the openers in this process, reading and writing, attributes, times, searches.
// Every path goes through platform::MapPath.
#pragma once

#include "platform/win/handles.h"
#include "platform/win/winerror.h"
#include "platform/win/wintypes.h"

#include <string>

// Gives callers Win32-style file access as C functions, with the constants and structs they take.
// CreateFileA turns a path into a handle, which the reading, writing, seeking, size and time calls
// then take until CloseHandle ends it. Reads, writes, seeks and SetEndOfFile share the file
// position kept with that handle, so their order matters. Deleting, moving, copying and attribute
// calls take paths instead, and a search runs from FindFirstFileA through FindNextFileA to
// FindClose.
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define GENERIC_EXECUTE 0x20000000L
#define GENERIC_ALL 0x10000000L
// As a macro this replaces the bare word DELETE in any source that includes the header, so an
// enumerator of that name would not compile after it.
#define DELETE 0x00010000L
#define FILE_READ_DATA 0x0001
#define FILE_WRITE_DATA 0x0002
#define FILE_APPEND_DATA 0x0004
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_WRITE_ATTRIBUTES 0x0100

#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004

// Plain numbers, not bits, so exactly one is passed: CREATE_NEW | CREATE_ALWAYS is 3, which reads
// as OPEN_EXISTING.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040

#define FILE_TYPE_UNKNOWN 0x0000
#define FILE_TYPE_DISK 0x0001
#define FILE_TYPE_CHAR 0x0002
#define FILE_TYPE_PIPE 0x0003
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
// All 32 bits are set, so compare with this before testing a single bit; otherwise a failed lookup
// passes the FILE_ATTRIBUTE_DIRECTORY test and looks like a folder.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

// The flags start at 0x02000000, above the attribute bits, so both fit in the one
// dwFlagsAndAttributes argument. The top four have the same values as GENERIC_READ to GENERIC_ALL,
// so the two arguments must not be mixed up.
#define FILE_FLAG_WRITE_THROUGH 0x80000000
#define FILE_FLAG_OVERLAPPED 0x40000000
#define FILE_FLAG_NO_BUFFERING 0x20000000
#define FILE_FLAG_RANDOM_ACCESS 0x10000000
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_DELETE_ON_CLOSE 0x04000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
// Also a valid low half: position 0x1FFFFFFFF gives the same 0xFFFFFFFF, so when a high part is in
// use only GetLastError tells failure from success. INVALID_FILE_SIZE has the same overlap.
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008

typedef struct _OVERLAPPED
{
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    // The union and struct are named, so callers write ov.u.s.Offset. A 64-bit file offset is
    // split over the two halves: 0x100000000 is Offset 0 and OffsetHigh 1.
    union
    {
        struct
        {
            DWORD Offset;
            DWORD OffsetHigh;
        } s;
        PVOID Pointer;
    } u;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The high half comes first; widen it to 64 bits before shifting it left by 32 and adding
    // nFileSizeLow.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;

extern "C"
{
    HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                              LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                              DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                              HANDLE hTemplateFile);
    // Success with zero bytes read is how the end of a file shows, so a read loop must test the
    // count as well as the result.
    BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                         LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
    BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                          LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);
    DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LPLONG lpDistanceToMoveHigh,
                                DWORD dwMoveMethod);
    BOOL WINAPI SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                                 PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod);
    BOOL WINAPI SetEndOfFile(HANDLE hFile);
    DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
    BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
    // FILE_TYPE_DISK for a file or folder, FILE_TYPE_CHAR for a character device,
    // FILE_TYPE_PIPE for a pipe or socket; FILE_TYPE_UNKNOWN (with ERROR_INVALID_HANDLE for a
    // handle that is not a file's) otherwise.
    DWORD WINAPI GetFileType(HANDLE hFile);
    BOOL WINAPI FlushFileBuffers(HANDLE hFile);
    BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
    BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
    BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags);
    BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
    BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
    BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
    HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
    BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
    BOOL WINAPI FindClose(HANDLE hFindFile);
    DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
    BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes);
    BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                            LPFILETIME lpLastWriteTime);
    BOOL WINAPI SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime,
                            const FILETIME* lpLastAccessTime, const FILETIME* lpLastWriteTime);
    DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
    // With uUnique 0 the file is also created, which reserves the name; any other value only
    // builds the name. No length is passed, so the buffer must hold MAX_PATH characters.
    UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                                 LPSTR lpTempFileName);
    DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
    BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName);
    // lpFilePart receives a pointer into lpBuffer, so it is good only as long as that buffer.
    DWORD WINAPI GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer,
                                  LPSTR* lpFilePart);
}

// These rename every later use of the word, class methods included: a method declared as CopyFile
// becomes CopyFileA, and a source without this header would look for a different name.
#define CreateFile CreateFileA
#define DeleteFile DeleteFileA
#define MoveFile MoveFileA
#define MoveFileEx MoveFileExA
#define CopyFile CopyFileA
#define CreateDirectory CreateDirectoryA
#define RemoveDirectory RemoveDirectoryA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define GetFileAttributes GetFileAttributesA
#define SetFileAttributes SetFileAttributesA
#define GetTempPath GetTempPathA
#define GetTempFileName GetTempFileNameA
#define GetCurrentDirectory GetCurrentDirectoryA
#define SetCurrentDirectory SetCurrentDirectoryA
#define GetFullPathName GetFullPathNameA

namespace platform
{
// The host file descriptor behind a file handle, or -1 (for other layers that need to read
// or map a file directly; the handle keeps owning it).
int FileDescriptor(HANDLE file);
// The host path a file handle was opened with.
std::string FileHostPath(HANDLE file);
} // namespace platform
