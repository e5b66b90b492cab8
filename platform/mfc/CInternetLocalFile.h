// CInternetLocalFile: a local file that CInternetSession::OpenURL opened for a file URL, read
// through the platform's file layer (so a Windows path maps onto the platform root). The class
// library returns a CStdioFile here; this class gives the same reading members.
#pragma once

#include "platform/mfc/CInternetFile.h"

class WINAPI_EXPORT CInternetLocalFile : public CInternetFile
{
public:
    ~CInternetLocalFile() override;

private:
    friend class CInternetSession;
    // Opens the path for reading; throws CInternetException* with the file layer's error
    // (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ...) when it cannot.
    CInternetLocalFile(LPCTSTR pstrPath, LPCTSTR pstrURL, DWORD_PTR dwContext);

    UINT ReadSource(void* lpBuf, UINT nCount) override;
    ULONGLONG SourceAvailable() const override;
    void CloseSource() override;

    HANDLE m_hFile = nullptr;
};
