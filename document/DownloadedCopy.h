// The download of an http document into the working folder: the name of the downloaded copy
// and the transfer itself (two GET requests, the first kept alive, then the copy written line
// by line through a temporary file).
#pragma once

#include "platform/mfc/CFileException.h"
#include "platform/mfc/CInternetSession.h"
#include "platform/mfc/CStdioFile.h"
#include "platform/mfc/CString.h"

// The most a downloaded document may hold; a longer answer is refused as a whole.
constexpr ULONGLONG kMaxDownloadBytes = 32ull * 1024 * 1024;
// The name given to the copy of a URL whose path ends in "/".
constexpr const char* kUnnamedDownload = "download.rtf";

// The name of the downloaded copy: the last segment of the URL's path (the object without its
// query or fragment, after its last "/"), or kUnnamedDownload when that is empty. Empty when
// the segment could leave the working folder or name something other than a plain file there,
// as written or with its percent escapes decoded: "." and "..", a "/" or "\", a control
// character, one of <>:"|?*, a trailing dot or blank, or a device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, with or without an extension).
CString DownloadedCopyName(const CString& strObject);

// Copies an answer into a file open as text, as the download does, in large reads: a CR LF
// pair goes in as one line feed (which the file writes as CR LF), any other CR as itself.
// FALSE, the copy cut short, when the answer grows beyond kMaxDownloadBytes.
bool CopyAnswerAsText(CFile& from, CStdioFile& to);

enum class DownloadOutcome
{
    Downloaded,   // the copy is complete under its name
    UnsafeName,   // DownloadedCopyName refused the URL; nothing was sent
    NoConnection, // the connection or the request object could not be made
    NotAnswered,  // the first request failed, or the server answered other than 2xx
    NoFile,       // the second request gave no file, or an answer other than 2xx
    TooLarge,     // the document is longer than kMaxDownloadBytes
    InternetError, // a CInternetException during a step (a timeout, a broken transfer, a
                   // redirect away from http)
    CannotCreate, // the copy could not be created or written; the file error is in *pError
};

// Downloads the http document strObject of strServer:nPort (strUrl is the whole address) into
// strFolder and returns the copy's path in strPath. The first request (GET with
// INTERNET_FLAG_KEEP_CONNECTION) only proves that the server answers; the second (OpenURL with
// INTERNET_FLAG_TRANSFER_ASCII) is copied. The copy is written as text (a line feed as CR LF,
// a CR LF that came as such read as one line feed), so that it reads back as the document's
// text. It is written under the name followed by ".part" and renamed when complete: whatever
// fails, no partial copy is left, and a copy of the same name from before stays as it was.
// Internet exceptions are caught and disposed of.
DownloadOutcome DownloadDocument(CInternetSession& session, const CString& strUrl,
                                 const CString& strServer, const CString& strObject,
                                 INTERNET_PORT nPort, const CString& strFolder, CString& strPath,
                                 CFileException* pError = nullptr);
