// Inside the file layer: the object behind a file handle, the share-mode table of the
// process and the access rules for host files.
#pragma once

#include "platform/win/handles.h"
#include "platform/win/paths.h"
#include "platform/win/wintypes.h"

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace platform
{
// Rights an opener holds on a file, folded from the Win32 access mask.
struct FileRights
{
    bool read = false;
    bool write = false;
    bool append = false; // write only at the end
    bool remove = false; // DELETE access, also FILE_FLAG_DELETE_ON_CLOSE
    bool attributes = false;

    // May the opener write at all (anywhere, or at the end)?
    bool Writes() const { return write || append; }
};
FileRights RightsFromAccess(DWORD desiredAccess, DWORD flags);

class FileObject : public KernelObject
{
public:
    ~FileObject() override;
    bool Close() override;

    int fd = -1;
    std::string hostPath;
    FileRights rights;
    DWORD share = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    bool directory = false;
    bool deleteOnClose = false;
    bool registered = false; // entered into the share table
};

// Share table. Admit checks an opener against those already holding the file and enters it;
// false when they conflict (ERROR_SHARING_VIOLATION).
bool AdmitOpener(FileObject& file);
void ReleaseOpener(FileObject& file);
// May the file be deleted or renamed now: does every opener share delete access?
bool OpenersAllowDelete(dev_t dev, ino_t ino);

// Host access, with the permission bits honoured also for root (who would otherwise pass
// every check), so that a read-only or unreadable file behaves as on Windows for everyone.
bool HostMayRead(const struct stat& st);
bool HostMayWrite(const struct stat& st);
// May entries be created in or removed from this folder?
bool HostFolderWritable(const std::string& hostFolder);
// The folder part of a host path ("" for a bare name: the current folder).
std::string HostParent(const std::string& hostPath);
// True when a host call returned 0; otherwise sets the last error from errno.
bool HostOk(int rc);
// MapPath for a file call. False with ERROR_ACCESS_DENIED (as for any path the caller may not
// go through) when the mapped path lies in the root but a symbolic link along it leads out.
bool MapInsideRoot(LPCSTR windowsPath, std::string& hostPath, FinalLink final = FinalLink::Follow);
// ERROR_FILE_NOT_FOUND when the folder of a missing path exists, ERROR_PATH_NOT_FOUND otherwise.
DWORD MissingPathError(const std::string& hostPath);
} // namespace platform
