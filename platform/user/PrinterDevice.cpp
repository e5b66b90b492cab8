// The printer's device: PDF pages of an A4 sheet, written to a temporary file that takes the
// job's name at its end.
#include "platform/user/PrinterDevice.h"

#include "platform/user/printing.h"
#include "platform/win/FileBeside.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <atomic>

namespace platform
{
namespace
{
// The sheet in PDF points (1/72 inch) per device pixel.
constexpr double kPointsPerPixel = 72.0 / PrinterDevice::kDpi;

std::atomic<int> g_jobs{0};

// The folder part of a path, Windows or POSIX ("" when it has none).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

std::shared_ptr<PrinterDevice> PrinterDevice::Create(bool canPrint)
{
    std::shared_ptr<PrinterDevice> device(new PrinterDevice(canPrint));
    if (!device->HasFonts() || cairo_surface_status(device->m_blank) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return device;
}

PrinterDevice::PrinterDevice(bool canPrint)
    : SurfaceDevice(kDpi, kDpi, kPointsPerPixel), m_canPrint(canPrint),
      m_blank(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1))
{
}

PrinterDevice::~PrinterDevice()
{
    if (InJob())
        AbortJob();
    cairo_surface_destroy(m_blank);
}

int PrinterDevice::Caps(int index)
{
    switch (index)
    {
    case TECHNOLOGY:
        return DT_RASPRINTER;
    case HORZSIZE:
        return 210;
    case VERTSIZE:
        return 297;
    case HORZRES:
    case PHYSICALWIDTH:
        return kWidth;
    case VERTRES:
    case PHYSICALHEIGHT:
        return kHeight;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY:
        return 0;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kDpi;
    case BITSPIXEL:
        return 24;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return -1;
    default:
        return SurfaceDevice::Caps(index);
    }
}

void PrinterDevice::DrawText(const TextDraw& draw)
{
    if (m_inPage)
        SurfaceDevice::DrawText(draw);
}

void PrinterDevice::DrawShape(const ShapeDraw& draw)
{
    if (m_inPage)
        SurfaceDevice::DrawShape(draw);
}

void PrinterDevice::DrawImage(const ImageDraw& draw)
{
    if (m_inPage)
        SurfaceDevice::DrawImage(draw);
}

cairo_surface_t* PrinterDevice::Target()
{
    return m_inPage ? m_pdf : m_blank;
}

bool PrinterDevice::WriteBytes(const unsigned char* data, unsigned int length)
{
    while (length > 0 && !m_writeFailed)
    {
        DWORD written = 0;
        if (!WriteFile(m_file, data, length, &written, nullptr) || written == 0)
            m_writeFailed = true;
        data += written;
        length -= written;
    }
    return !m_writeFailed;
}

struct PdfStream
{
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length)
    {
        return static_cast<PrinterDevice*>(closure)->WriteBytes(data, length)
                   ? CAIRO_STATUS_SUCCESS
                   : CAIRO_STATUS_WRITE_ERROR;
    }
};

int PrinterDevice::StartJob(const std::string& output)
{
    if (!m_canPrint || InJob())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    const int job = ++g_jobs;
    std::string path = output;
    if (path.empty())
    {
        const std::string spool = Root() + "/spool";
        CreateDirectoryA(spool.c_str(), nullptr);
        path = spool + "/print-" + std::to_string(job) + ".pdf";
    }
    const std::string folder = FolderOf(path);
    if ((!folder.empty() && !IsFolder(folder)) || IsFolder(path))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return SP_ERROR;
    }
    // A new file of the job's own beside the output, never one that is there already.
    std::string temporary;
    HANDLE file = CreateFileBeside(path, ".~prn", temporary);
    if (file == INVALID_HANDLE_VALUE)
    {
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    m_file = file;
    m_temporary = temporary;
    m_output = path;
    m_writeFailed = false;
    m_pdf = cairo_pdf_surface_create_for_stream(&PdfStream::Write, this,
                                                kWidth * kPointsPerPixel,
                                                kHeight * kPointsPerPixel);
    if (cairo_surface_status(m_pdf) != CAIRO_STATUS_SUCCESS)
    {
        AbortJob();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return SP_ERROR;
    }
    return job;
}

int PrinterDevice::StartSheet()
{
    if (!InJob() || m_inPage)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    m_inPage = true;
    // The sheet is white paper, drawn first: every operation drawn on it after lies inside
    // one rectangle drawn natively, which keeps cairo's accounting of the page's natively
    // drawn area one rectangle rather than a region growing with each glyph run.
    cairo_t* cr = cairo_create(m_pdf);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return 1;
}

int PrinterDevice::EndSheet()
{
    if (!m_inPage)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    m_inPage = false;
    cairo_surface_show_page(m_pdf);
    if (m_writeFailed || cairo_surface_status(m_pdf) != CAIRO_STATUS_SUCCESS)
    {
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    return 1;
}

bool PrinterDevice::CloseJob()
{
    m_inPage = false;
    bool ok = true;
    if (m_pdf)
    {
        cairo_surface_finish(m_pdf);
        ok = cairo_surface_status(m_pdf) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(m_pdf);
        m_pdf = nullptr;
    }
    if (m_file)
    {
        ok = CloseHandle(m_file) && ok;
        m_file = nullptr;
    }
    return ok && !m_writeFailed;
}

int PrinterDevice::EndJob()
{
    if (!InJob())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    if (m_inPage && EndSheet() <= 0)
    {
        AbortJob();
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    const bool written = CloseJob();
    if (!written || !MoveFileExA(m_temporary.c_str(), m_output.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        DeleteFileA(m_temporary.c_str());
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    return 1;
}

int PrinterDevice::AbortJob()
{
    if (!InJob())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // What the surface still writes while it closes goes nowhere.
    m_writeFailed = true;
    CloseJob();
    DeleteFileA(m_temporary.c_str());
    return 1;
}
} // namespace platform
