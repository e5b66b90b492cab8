// INI files with the Win32 private-profile calls: case-insensitive sections and keys, values
// trimmed of blanks, ";" comments, CR LF or LF lines, a UTF-8 byte-order mark ignored.
#pragma once

#include "platform/win/wintypes.h"

extern "C"
{
    // Documented semantics: lpAppName null lists the section names and lpKeyName null the key
    // names of the section, each NUL-terminated with a second NUL at the end; a missing key,
    // section or file (also one that cannot be read) gives lpDefault (null: "") with its
    // trailing blanks removed. The result is cut to the buffer: nSize-1 characters and a NUL,
    // return nSize-1 (nSize-2 for the lists). A file name without a folder is looked up in
    // C:\Windows.
    DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                          LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
    // The value's leading decimal integer (an optional sign, then digits); 0 when it does not
    // start with one; nDefault when the key is missing.
    UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault,
                                      LPCSTR lpFileName);
    // Sets a key (creating file and section as needed), removes a key (lpString null) or a
    // whole section (lpKeyName null); every other line is kept as it was.
    BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                           LPCSTR lpFileName);
    DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize,
                                                LPCSTR lpFileName);
}

#define GetPrivateProfileString GetPrivateProfileStringA
#define GetPrivateProfileInt GetPrivateProfileIntA
#define WritePrivateProfileString WritePrivateProfileStringA
#define GetPrivateProfileSectionNames GetPrivateProfileSectionNamesA
