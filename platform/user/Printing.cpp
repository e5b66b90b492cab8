// Printer device contexts and their print jobs (CreateDC, StartDoc ... EndDoc), and the default
// printer's name, on the printer device.
#include "platform/user/printing.h"

#include "platform/user/Gdi.h"
#include "platform/user/PrinterDevice.h"
#include "platform/user/winuser.h"
#include "platform/win/codepage.h"
#include "platform/win/winerror.h"

#include <cstring>
#include <strings.h>

namespace
{
using platform::PrinterDevice;

// A null text matches no name, so a caller's driver or device can be passed on unchecked. Case is
// ignored: "display" counts as "DISPLAY".
bool Named(LPCSTR text, const char* name)
{
    return text && strcasecmp(text, name) == 0;
}

// Shared by the four CreateDC and CreateIC entry points. `canPrint` is what tells the two kinds
// apart: the device stores it, and PrinterOf turns away a context made with false.
HDC CreatePrinterContext(LPCSTR driver, LPCSTR device, bool canPrint)
{
    // CreateDC("DISPLAY", ...) is a DC of the whole screen; for a printer the driver's name
    // is not looked at, as GDI does not.
    if (Named(driver, "DISPLAY") && (!device || !*device))
        return canPrint ? GetDC(nullptr) : CreateCompatibleDC(nullptr);
    // A null or empty device ends here too unless the driver was "DISPLAY": there is no fallback
    // to the default printer.
    if (!Named(device, QUILLARET_PRINTER_NAME))
    {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    std::shared_ptr<PrinterDevice> printer = PrinterDevice::Create(canPrint);
    if (!printer)
    {
        SetLastError(ERROR_NOT_READY);
        return nullptr;
    }
    HDC dc = platform::CreateDeviceDc(printer);
    // The handle exists only once the DC is made, so the owner is set afterwards. Until then
    // PrinterOf would refuse the DC, because it compares the handle with Owner().
    printer->SetOwner(dc);
    return dc;
}

// Null and the empty string both come out empty, so a caller that must tell them apart tests the
// original pointer.
std::string Narrow(LPCWSTR text)
{
    return text ? platform::FromUtf16(std::u16string_view(text), CP_ACP) : std::string();
}

HDC CreateWidePrinterContext(LPCWSTR driver, LPCWSTR device, bool canPrint)
{
    // Named locals keep the converted text alive while CreatePrinterContext reads it through
    // c_str().
    const std::string narrowDriver = Narrow(driver);
    const std::string narrowDevice = Narrow(device);
    return CreatePrinterContext(driver ? narrowDriver.c_str() : nullptr,
                                device ? narrowDevice.c_str() : nullptr, canPrint);
}

// The printer device of a printer DC; null (and ERROR_INVALID_HANDLE) for any other DC, an
// information context among them.
PrinterDevice* PrinterOf(HDC hdc)
{
    platform::gdi::Dc* dc = platform::gdi::FindDc(hdc);
    auto* printer = dc ? dynamic_cast<PrinterDevice*>(dc->device.get()) : nullptr;
    // The device alone is not enough: another DC that shares it has a different handle and may not
    // run its job.
    if (!printer || printer->Owner() != hdc || !printer->CanPrint())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return printer;
}

// Sizes count characters, not bytes, in both instantiations. For a name of 7 letters `needed` is
// 8, whether Char is one byte or two.
template <class Char> BOOL DefaultPrinter(Char* buffer, LPDWORD size)
{
    static const char name[] = QUILLARET_PRINTER_NAME;
    const DWORD needed = sizeof name; // with the terminator
    if (!size)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null buffer asks for the size: the call fails, but `*size` then tells the caller how much
    // to allocate before calling again.
    if (!buffer || *size < needed)
    {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    for (DWORD i = 0; i < needed; ++i)
        buffer[i] = static_cast<Char>(name[i]);
    *size = needed;
    return TRUE;
}
} // namespace

extern "C"
{
    WINAPI_EXPORT HDC WINAPI CreateDCA(LPCSTR pwszDriver, LPCSTR pwszDevice, LPCSTR,
                                       const DEVMODEA*)
    {
        // The port and DEVMODE arguments are unnamed and have no effect; sheet size and resolution
        // are constants of the device.
        return CreatePrinterContext(pwszDriver, pwszDevice, true);
    }

    WINAPI_EXPORT HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR,
                                       const DEVMODEW*)
    {
        return CreateWidePrinterContext(pwszDriver, pwszDevice, true);
    }

    WINAPI_EXPORT HDC WINAPI CreateICA(LPCSTR pszDriver, LPCSTR pszDevice, LPCSTR,
                                       const DEVMODEA*)
    {
        return CreatePrinterContext(pszDriver, pszDevice, false);
    }

    WINAPI_EXPORT HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR,
                                       const DEVMODEW*)
    {
        return CreateWidePrinterContext(pszDriver, pszDevice, false);
    }

    WINAPI_EXPORT int WINAPI StartDocA(HDC hdc, const DOCINFOA* lpdi)
    {
        PrinterDevice* printer = PrinterOf(hdc);
        if (!printer)
            return SP_ERROR;
        // The DC is checked before `lpdi`, so a call wrong in both reports ERROR_INVALID_HANDLE.
        if (!lpdi)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        return printer->StartJob(lpdi->lpszOutput ? lpdi->lpszOutput : "");
    }

    WINAPI_EXPORT int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi)
    {
        // Tested first because the fields are read below. PrinterOf still runs, so that a bad DC
        // takes precedence over the null pointer as in StartDocA.
        if (!lpdi)
        {
            if (!PrinterOf(hdc))
                return SP_ERROR;
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        // `info` only points into these strings, so they have to live until StartDocA returns.
        const std::string name = Narrow(lpdi->lpszDocName);
        const std::string output = Narrow(lpdi->lpszOutput);
        DOCINFOA info{};
        info.cbSize = sizeof info;
        info.lpszDocName = name.c_str();
        info.lpszOutput = lpdi->lpszOutput ? output.c_str() : nullptr;
        return StartDocA(hdc, &info);
    }

    WINAPI_EXPORT int WINAPI StartPage(HDC hdc)
    {
        // PrinterOf has already set the last error when it answers null, so SP_ERROR is all that
        // is left to return.
        PrinterDevice* printer = PrinterOf(hdc);
        return printer ? printer->StartSheet() : SP_ERROR;
    }

    WINAPI_EXPORT int WINAPI EndPage(HDC hdc)
    {
        PrinterDevice* printer = PrinterOf(hdc);
        return printer ? printer->EndSheet() : SP_ERROR;
    }

    WINAPI_EXPORT int WINAPI EndDoc(HDC hdc)
    {
        PrinterDevice* printer = PrinterOf(hdc);
        return printer ? printer->EndJob() : SP_ERROR;
    }

    WINAPI_EXPORT int WINAPI AbortDoc(HDC hdc)
    {
        PrinterDevice* printer = PrinterOf(hdc);
        return printer ? printer->AbortJob() : SP_ERROR;
    }

    WINAPI_EXPORT BOOL WINAPI GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer)
    {
        return DefaultPrinter(pszBuffer, pcchBuffer);
    }

    WINAPI_EXPORT BOOL WINAPI GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer)
    {
        return DefaultPrinter(pszBuffer, pcchBuffer);
    }
}
