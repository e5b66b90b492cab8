// Printer device contexts and print jobs (gdi32 and winspool names): CreateDC and CreateIC for
// a printer, StartDoc, StartPage, EndPage, EndDoc, AbortDoc, and the default printer's name.
//
// The system has one printer, "Quillaret PDF" (the default printer), which prints each page of
// a job as a page of a PDF file: A4 portrait at 600 dots per inch, the whole sheet printable
// (PHYSICALOFFSETX/Y 0). A job's file is written beside its name under a temporary name and
// takes its name at EndDoc, so a job that is aborted, or whose DC is deleted before EndDoc,
// leaves no file. DOCINFO's lpszOutput names the file (a Windows path is mapped as every path
// of the platform); without it the pages go to <root>/spool/print-N.pdf, N the job's number.
// A DC made by CreateIC measures like the printer's but cannot print.
//
// Failures answer as documented (0 or SP_ERROR) and set the last error:
// ERROR_INVALID_PRINTER_NAME for a printer that is not there, ERROR_INVALID_HANDLE for a DC
// that is not a printer's, ERROR_INVALID_PARAMETER for a call out of order (StartPage before
// StartDoc or inside a page, EndPage outside a page, StartDoc inside a job, EndDoc or AbortDoc
// without one), ERROR_PATH_NOT_FOUND for an output file in a folder that does not exist, and
// ERROR_WRITE_FAULT when the file cannot be written. EndDoc ends a page still open.
#pragma once

#include "platform/user/wingdi.h"
#include "platform/win/winerror.h"

#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)

#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define TECHNOLOGY 2
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif
#ifndef ERROR_WRITE_FAULT
#define ERROR_WRITE_FAULT 29L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif

// The one printer's name.
#define QUILLARET_PRINTER_NAME "Quillaret PDF"

typedef struct _DOCINFOA
{
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
} DOCINFOA, *LPDOCINFOA;

typedef struct _DOCINFOW
{
    int cbSize;
    LPCWSTR lpszDocName;
    LPCWSTR lpszOutput;
    LPCWSTR lpszDatatype;
    DWORD fwType;
} DOCINFOW, *LPDOCINFOW;
typedef DOCINFOA DOCINFO;

// Printer settings are not kept: a DEVMODE passed to CreateDC is ignored.
typedef struct _devicemodeA DEVMODEA;
typedef struct _devicemodeW DEVMODEW;

extern "C"
{
    // lpszDevice names the printer ("Quillaret PDF"; the driver's name is not looked at);
    // lpszDriver "DISPLAY" with no device is the screen.
    HDC WINAPI CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR pszPort,
                         const DEVMODEA* pdm);
    HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort,
                         const DEVMODEW* pdm);
    HDC WINAPI CreateICA(LPCSTR pszDriver, LPCSTR pszDevice, LPCSTR pszPort, const DEVMODEA* pdm);
    HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort,
                         const DEVMODEW* pdm);
    int WINAPI StartDocA(HDC hdc, const DOCINFOA* lpdi);
    int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi);
    int WINAPI StartPage(HDC hdc);
    int WINAPI EndPage(HDC hdc);
    int WINAPI EndDoc(HDC hdc);
    int WINAPI AbortDoc(HDC hdc);
    // The default printer's name; *pcchBuffer is the room in characters, the terminator
    // included, and is set to the length needed when the room is short.
    BOOL WINAPI GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer);
    BOOL WINAPI GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer);
}
