// The class library's URL parser and its service kinds.
#pragma once

#include "platform/inet/wininet.h"
#include "platform/mfc/CString.h"

#define AFX_INET_SERVICE_FTP INTERNET_SERVICE_FTP
#define AFX_INET_SERVICE_GOPHER INTERNET_SERVICE_GOPHER
#define AFX_INET_SERVICE_HTTP INTERNET_SERVICE_HTTP
#define AFX_INET_SERVICE_UNK 0x1000
#define AFX_INET_SERVICE_FILE (AFX_INET_SERVICE_UNK + 1)
#define AFX_INET_SERVICE_MAILTO (AFX_INET_SERVICE_UNK + 2)
#define AFX_INET_SERVICE_MID (AFX_INET_SERVICE_UNK + 3)
#define AFX_INET_SERVICE_CID (AFX_INET_SERVICE_UNK + 4)
#define AFX_INET_SERVICE_NEWS (AFX_INET_SERVICE_UNK + 5)
#define AFX_INET_SERVICE_NNTP (AFX_INET_SERVICE_UNK + 6)
#define AFX_INET_SERVICE_PROSPERO (AFX_INET_SERVICE_UNK + 7)
#define AFX_INET_SERVICE_TELNET (AFX_INET_SERVICE_UNK + 8)
#define AFX_INET_SERVICE_WAIS (AFX_INET_SERVICE_UNK + 9)
#define AFX_INET_SERVICE_AFS (AFX_INET_SERVICE_UNK + 10)
#define AFX_INET_SERVICE_HTTPS (AFX_INET_SERVICE_UNK + 11)

// Canonicalises the URL (platform/inet/UrlCanonicalize.h: a local path becomes a file URL,
// a blank becomes "%20") and splits it: the service kind, the server, the object (a web URL's
// path with its query, "/" when it has none; a file URL's local path) and the port (the URL's,
// else the service's default: 21, 70, 80, 443; else 0). Returns FALSE for an empty or
// unparsable address and for a scheme that is not a known service, with the kind
// AFX_INET_SERVICE_UNK and empty parts.
WINAPI_EXPORT BOOL AfxParseURL(LPCTSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject,
                 INTERNET_PORT& nPort);
// As AfxParseURL, with the user name and password of the URL, and the ICU_* canonicalisation
// flags (ICU_NO_ENCODE, ICU_DECODE, ICU_NO_META, ICU_ENCODE_SPACES_ONLY, ICU_BROWSER_MODE,
// ICU_ENCODE_PERCENT). ICU_USERNAME and ICU_ESCAPE are accepted: user and password always come
// back decoded.
WINAPI_EXPORT BOOL AfxParseURLEx(LPCTSTR pstrURL, DWORD& dwServiceType, CString& strServer, CString& strObject,
                   INTERNET_PORT& nPort, CString& strUsername, CString& strPassword,
                   DWORD dwFlags = 0);
