// Downloading an http document into the working folder.
#include "document/DownloadedCopy.h"

#include "platform/inet/UrlCanonicalize.h"
#include "platform/mfc/CHttpFile.h"
#include "platform/mfc/CInternetConnection.h"
#include "platform/mfc/CInternetException.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/win/crtio.h"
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
} // namespace

bool CopyAnswerAsText(CFile& from, CStdioFile& to)
{
    // Large blocks, each written once; one byte in front for a CR held from the block before.
    constexpr UINT kBlock = 1u << 20;
    const std::unique_ptr<char[]> buffer(new char[kBlock + 1]);
    char* const start = buffer.get() + 1;
    ULONGLONG total = 0;
    bool pendingCr = false;
    while (UINT n = from.Read(start, kBlock))
    {
        total += n;
        if (total > kMaxDownloadBytes)
            return false;
        // A CR held from the block before goes in front unless this block starts with its
        // line feed; the block's own pairs are joined in place.
        char* kept = start;
        if (pendingCr && *start != '\n')
            *--kept = '\r';
        char* const out = platform::JoinLineEnds(start, start + n, pendingCr);
        to.Write(kept, static_cast<UINT>(out - kept));
    }
    if (pendingCr)
        to.Write("\r", 1);
    return true;
}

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
        // Its answer is not read: closed now, a short one leaves its connection to the next
        // request, a long one stops coming.
        request->Close();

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
        const bool whole = CopyAnswerAsText(*answer, copy);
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
