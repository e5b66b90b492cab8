// Reading a local file opened by a file URL.
#include "platform/mfc/CInternetLocalFile.h"

#include "platform/mfc/CInternetException.h"
#include "platform/win/fileapi.h"
#include "platform/win/handles.h"
#include "platform/win/winerror.h"

// Feeds the reading members of CInternetFile from a file handle. The constructor opens the handle
// or throws, ReadSource and SourceAvailable use it at its current position, and Close releases it
// through CloseSource.
CInternetLocalFile::CInternetLocalFile(LPCTSTR pstrPath, LPCTSTR pstrURL, DWORD_PTR dwContext)
    : CInternetFile(dwContext, pstrURL)
{
    m_hFile = CreateFileA(pstrPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE)
    {
        // Null is the value that CloseSource takes for no handle, so INVALID_HANDLE_VALUE is not
        // kept.
        m_hFile = nullptr;
        m_bClosed = true;
        AfxThrowInternetException(dwContext, GetLastError());
    }
}

CInternetLocalFile::~CInternetLocalFile()
{
    // Has to be called here: once the base class's destructor runs, CloseSource no longer resolves
    // to this class.
    Close();
}

UINT CInternetLocalFile::ReadSource(void* lpBuf, UINT nCount)
{
    DWORD read = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr))
        AfxThrowInternetException(m_dwContext, GetLastError());
    return read;
}

ULONGLONG CInternetLocalFile::SourceAvailable() const
{
    // Moving by zero from FILE_CURRENT reports the position without changing it. Size 100 at
    // position 30 gives 70.
    LARGE_INTEGER size{}, position{}, zero{};
    if (!GetFileSizeEx(m_hFile, &size) ||
        !SetFilePointerEx(m_hFile, zero, &position, FILE_CURRENT))
        AfxThrowInternetException(m_dwContext, GetLastError());
    // A file that shrank below the position gives 0 instead of a negative difference turned into a
    // huge unsigned number.
    return size.QuadPart > position.QuadPart ? size.QuadPart - position.QuadPart : 0;
}

void CInternetLocalFile::CloseSource()
{
    if (m_hFile)
        CloseHandle(m_hFile);
    m_hFile = nullptr;
}
