// The parts of a Windows path that the file classes hand out: the folder part, the name after
// the last separator and the title (the name without its extension).
#pragma once

#include "platform/mfc/CString.h"

namespace platform
{
// The length of the drive and folder part of a path, up to and including its last separator
// ('\', '/' or a drive's ':'): 5 for "C:\a\b.txt", 0 for "b.txt".
inline int RootLengthOfPath(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            return i + 1;
    return 0;
}

// "C:\a\b.txt" -> "b.txt".
inline CString FileNameOfPath(const CString& path)
{
    return path.Mid(RootLengthOfPath(path));
}

// "b.tar.gz" -> "b.tar": the extension starts at the last dot, as the C library's _splitpath
// has it.
inline CString FileTitleOfName(const CString& name)
{
    int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}
} // namespace platform
