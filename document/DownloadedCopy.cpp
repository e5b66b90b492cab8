// Downloading an http document into the working folder.
#include "document/DownloadedCopy.h"

#include "platform/inet/UrlCanonicalize.h"
#include "platform/mfc/CHttpFile.h"
#include "platform/mfc/CInternetConnection.h"
#include "platform/mfc/CInternetException.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/win/fileapi.h"

#include <cstring>
#include <memory>
#include <string>

namespace
{
bool IsDeviceName(const std::string& name)
{
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
           base[3] >= '1' && base[3] <= '9';
}

// A name that stays one plain file directly inside the folder.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (unsigned char c : name)
        if (c < 32 || c == 127 || std::strchr("/\\<>:\"|?*", c))
            return false;
    if (name.back() == '.' || name.back() == ' ')
        return false;
    return !IsDeviceName(name);
}

bool IsSuccess(CHttpFile& file)
{
    DWORD status = 0;
    return file.QueryInfoStatusCode(status) && status >= 200 && status < 300;
}

// Copies the answer into the open text file; CR LF pairs arrive as line feeds, which the
// text-mode file writes as CR LF again. FALSE when it grows beyond the limit.
bool CopyAnswer(CStdioFile& from, CStdioFile& to)
{
    char buffer[16384];
    ULONGLONG total = 0;
    bool pendingCr = false;
    std::string chunk;
    while (UINT n = from.Read(buffer, sizeof buffer))
    {
        total += n;
        if (total > kMaxDownloadBytes)
            return false;
        chunk.clear();
        // A CR waits for the next byte; the bytes up to the next CR go as they are.
        for (const char *p = buffer, *end = buffer + n; p != end;)
        {
            if (pendingCr && *p != '\n')
                chunk += '\r';
            pendingCr = *p == '\r';
            if (pendingCr)
            {
                ++p;
                continue;
            }
            const void* cr = std::memchr(p, '\r', static_cast<size_t>(end - p));
            const char* stop = cr != nullptr ? static_cast<const char*>(cr) : end;
            chunk.append(p, stop);
            p = stop;
        }
        to.Write(chunk.data(), static_cast<UINT>(chunk.size()));
    }
    if (pendingCr)
        to.Write("\r", 1);
    return true;
}
} // namespace

CString DownloadedCopyName(const CString& strObject)
{
    std::string path = strObject.Str();
    path = path.substr(0, path.find_first_of("?#"));
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return kUnnamedDownload;
    if (!IsPlainFileName(name) || !IsPlainFileName(platform::inet::PercentDecode(name)))
        return CString();
    return CString(name);
}

DownloadOutcome DownloadDocument(CInternetSession& session, const CString& strUrl,
                                 const CString& strServer, const CString& strObject,
                                 INTERNET_PORT nPort, const CString& strFolder, CString& strPath,
                                 CFileException* pError)
{
    const CString name = DownloadedCopyName(strObject);
    if (name.IsEmpty())
        return DownloadOutcome::UnsafeName;
    const CString target = strFolder + "\\" + name;
    const CString partial = target + ".part";
    bool created = false;
    try
    {
        std::unique_ptr<CHttpConnection> connection(
            session.GetHttpConnection(strServer, nPort, nullptr, nullptr));
        if (!connection)
            return DownloadOutcome::NoConnection;
        std::unique_ptr<CHttpFile> request(connection->OpenRequest(
            CHttpConnection::HTTP_VERB_GET, strObject, nullptr, 1, nullptr, nullptr,
            INTERNET_FLAG_KEEP_CONNECTION));
        if (!request)
            return DownloadOutcome::NoConnection;
        if (!request->SendRequest() || !IsSuccess(*request))
            return DownloadOutcome::NotAnswered;

        std::unique_ptr<CStdioFile> answer(
            session.OpenURL(strUrl, 1, INTERNET_FLAG_TRANSFER_ASCII, nullptr, 0));
        auto* http = dynamic_cast<CHttpFile*>(answer.get());
        if (!http || !IsSuccess(*http))
            return DownloadOutcome::NoFile;

        CStdioFile copy;
        if (!copy.Open(partial, CFile::modeCreate | CFile::modeWrite | CFile::typeText, pError))
        {
            // The user is told of the copy by its own name, not the temporary one.
            if (pError)
                pError->m_strFileName = target;
            return DownloadOutcome::CannotCreate;
        }
        created = true;
        const bool whole = CopyAnswer(*answer, copy);
        copy.Close();
        if (!whole)
        {
            DeleteFileA(partial);
            return DownloadOutcome::TooLarge;
        }
        if (!MoveFileExA(partial, target, MOVEFILE_REPLACE_EXISTING))
        {
            DeleteFileA(partial);
            if (pError)
            {
                DWORD error = GetLastError();
                pError->m_cause = CFileException::OsErrorToException(static_cast<LONG>(error));
                pError->m_lOsError = static_cast<LONG>(error);
                pError->m_strFileName = target;
            }
            return DownloadOutcome::CannotCreate;
        }
    }
    catch (CInternetException* e)
    {
        e->Delete();
        if (created)
            DeleteFileA(partial);
        return DownloadOutcome::InternetError;
    }
    catch (CFileException* e)
    {
        if (pError)
        {
            pError->m_cause = e->m_cause;
            pError->m_lOsError = e->m_lOsError;
            pError->m_strFileName = target;
        }
        e->Delete();
        if (created)
            DeleteFileA(partial);
        return DownloadOutcome::CannotCreate;
    }
    strPath = target;
    return DownloadOutcome::Downloaded;
}
