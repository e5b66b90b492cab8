// CInternetFile: a file opened through an internet session and read as a stream of bytes:
// Read, the two ReadString forms of the class library's text files, and GetLength. Nothing
// in the data is converted (no code-page or line-end translation; INTERNET_FLAG_TRANSFER_ASCII
// changes nothing for http and file URLs): downloaded RTF stays the bytes the server sent.
// It is a CStdioFile, as in the class library, so code reading a CStdioFile reads it alike;
// it holds no disk file of its own: the reading members go to the source, and the members that
// would write or move the position throw, as an internet file cannot be written or sought.
#pragma once

#include "platform/mfc/CStdioFile.h"
#include "platform/mfc/CString.h"
#include "platform/win/wintypes.h"

#include <string>

class WINAPI_EXPORT CInternetFile : public CStdioFile
{
public:
    ~CInternetFile() override = default;

    // Up to nCount bytes, waiting for some; 0 at the end. Errors throw CInternetException*.
    UINT Read(void* lpBuf, UINT nCount) override;
    // The next line without its '\n' (a '\r' before it stays); FALSE at the end when nothing
    // was read. Errors throw CInternetException*.
    BOOL ReadString(CString& rString) override;
    // The next line with its '\n', or its first nMax - 1 bytes, NUL-terminated in pstr; null at
    // the end when nothing was read (and for a null buffer or nMax 0).
    LPTSTR ReadString(LPTSTR pstr, UINT nMax) override;
    // The bytes that can be read now: waits for some when there are none yet, 0 at the end.
    ULONGLONG GetLength() const override;
    // The number of bytes handed out so far.
    ULONGLONG GetPosition() const override;
    // Ends the file; reading afterwards throws ERROR_INTERNET_INCORRECT_HANDLE_STATE.
    void Close() override;
    void Abort() override { Close(); }

    // The file is opened by its session, never by name: FALSE with genericException.
    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    // A downloaded file is read only: these throw CInternetException* with
    // ERROR_INTERNET_INVALID_OPERATION (Flush does nothing).
    void Write(const void* lpBuf, UINT nCount) override;
    void WriteString(LPCTSTR lpsz) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override {}

    // The URL the file was opened from (for http, the one the final response came from).
    virtual CString GetFileURL() const { return m_strURL; }
    DWORD_PTR GetContext() const { return m_dwContext; }

protected:
    CInternetFile(DWORD_PTR dwContext, LPCTSTR pstrURL);
    // Up to nCount bytes from the source, waiting for some; 0 at the end; throws on errors.
    virtual UINT ReadSource(void* lpBuf, UINT nCount) = 0;
    // The bytes the source can give without waiting (waiting for some when none are there).
    virtual ULONGLONG SourceAvailable() const = 0;
    virtual void CloseSource() = 0;
    void ThrowIfClosed() const;

    DWORD_PTR m_dwContext = 1;
    CString m_strURL;
    bool m_bClosed = false;

private:
    // Bytes read ahead by ReadString, handed out first.
    std::string m_readAhead;
    size_t m_readAt = 0;
    ULONGLONG m_delivered = 0;
    size_t ReadAhead(size_t wanted);
};
