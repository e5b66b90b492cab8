// The printer's device: PDF pages of an A4 sheet, written to a temporary file that takes the
// job's name at its end.
#include "platform/user/PrinterDevice.h"

#include "platform/user/printing.h"
#include "platform/win/FileBeside.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>

namespace platform
{
namespace
{
// The sheet in PDF points (1/72 inch) per device pixel.
constexpr double kPointsPerPixel = 72.0 / PrinterDevice::kDpi;

// Shared by all printer devices, hence atomic. Numbers start at 1, so a job number cannot be
// mistaken for SP_ERROR, and a start that fails later still uses one up.
std::atomic<int> g_jobs{0};

// The folder part of a path, Windows or POSIX ("" when it has none).
std::string FolderOf(const std::string& path)
{
    // Takes either separator, whichever comes last: "C:\out\a.pdf" gives "C:\out".
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool IsFolder(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Writes all of `bytes` to the job's file; false when a write fails.
bool WriteAll(HANDLE file, const std::string& bytes)
{
    const char* data = bytes.data();
    size_t length = bytes.size();
    while (length > 0)
    {
        DWORD written = 0;
        // WriteFile takes a 32-bit length, so long data goes out in parts of at most 1 GiB: 3 GiB
        // take at least three calls.
        const DWORD part = static_cast<DWORD>(std::min<size_t>(length, 1u << 30));
        // A call that succeeds but writes nothing counts as a failure; otherwise the loop would
        // not end.
        if (!WriteFile(file, data, part, &written, nullptr) || written == 0)
            return false;
        data += written;
        length -= written;
    }
    return true;
}
} // namespace

std::shared_ptr<PrinterDevice> PrinterDevice::Create(bool canPrint)
{
    std::shared_ptr<PrinterDevice> device(new PrinterDevice(canPrint));
    // The constructor cannot report failure, so fonts and surface are checked here and the caller
    // gets null instead of a half-made device.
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
    // A job still open at this point is dropped and its temporary file deleted, so a file cut
    // short does not take the output's name.
    if (InJob())
        AbortJob();
    cairo_surface_destroy(m_blank);
}

// Describes an A4 sheet, 210 by 297 mm, printable to its edges: the physical size equals the
// drawable size and the offsets are 0. NUMCOLORS is -1, as Windows reports for devices deeper than
// 8 bits.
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
    // Outside a page, drawing is dropped without an error, here and in the other drawing methods.
    if (!m_inPage || draw.text.empty())
        return;
    UsePlacedText(draw, m_placed, [&](const PlacedText& placed) {
        // The background goes first, so that the text lies over it.
        if (draw.opaque)
            m_document->FillRect(draw.x, draw.y, placed.width, placed.height, draw.background,
                                 draw.clip);
        m_document->Text(placed, draw.text, draw.color, draw.clip);
    });
}

void PrinterDevice::DrawShape(const ShapeDraw& draw)
{
    if (!m_inPage)
        return;
    const RECT& r = draw.rect;
    const double w = r.right - r.left;
    const double h = r.bottom - r.top;
    // An outline stands inside the rectangle, as wide as the pen.
    const double pen = std::max(1, draw.penWidth);
    // Draws the outline as four filled strips. Their thickness is held to the rectangle's size, so
    // a pen of 3 on a rectangle 2 high gives strips 2 high and does not spill out.
    auto frame = [&](COLORREF color) {
        if (w <= 0 || h <= 0)
            return;
        const double across = std::min(pen, w);
        const double down = std::min(pen, h);
        m_document->FillRect(r.left, r.top, w, down, color, draw.clip);
        m_document->FillRect(r.left, r.bottom - down, w, down, color, draw.clip);
        m_document->FillRect(r.left, r.top, across, h, color, draw.clip);
        m_document->FillRect(r.right - across, r.top, across, h, color, draw.clip);
    };
    switch (draw.kind)
    {
    case ShapeDraw::Kind::Fill:
        m_document->FillRect(r.left, r.top, w, h, draw.fill, draw.clip);
        break;
    case ShapeDraw::Kind::Frame:
        frame(draw.pen);
        break;
    case ShapeDraw::Kind::Rectangle:
        // Filled before framing, as the outline lies inside the same rectangle and would be
        // painted over.
        if (!draw.hollow)
            m_document->FillRect(r.left, r.top, w, h, draw.fill, draw.clip);
        if (!draw.noPen)
            frame(draw.pen);
        break;
    case ShapeDraw::Kind::Line:
        if (!draw.noPen)
        {
            // A line of an odd width is centred on the pixels, of an even one between them.
            const double half = static_cast<int>(pen) % 2 ? 0.5 : 0.0;
            // At y 10, a pen of 1 is centred on 10.5 and covers 10 to 11; a pen of 2 is centred on
            // 10 and covers 9 to 11.
            m_document->Line(r.left + half, r.top + half, r.right + half, r.bottom + half, pen,
                             draw.pen, draw.clip);
        }
        break;
    }
}

void PrinterDevice::DrawImage(const ImageDraw& draw)
{
    if (m_inPage)
        m_document->Image(draw.pixels, draw.width, draw.height, draw.dest, draw.clip);
}

bool PrinterDevice::Blit(const RECT& dest, Device& source, POINT from, const RECT& clip)
{
    auto* pixels = dynamic_cast<SurfaceDevice*>(&source);
    // False means the copy cannot be done: the source is no SurfaceDevice, is this printer itself,
    // or the destination is empty.
    if (!pixels || pixels == this || dest.right <= dest.left || dest.bottom <= dest.top)
        return false;
    // Reports success although nothing is drawn, in line with the other drawing calls outside a
    // page.
    if (!m_inPage)
        return true;
    const int w = dest.right - dest.left;
    const int h = dest.bottom - dest.top;
    const std::vector<uint32_t> copy = pixels->CopyPixels(from, w, h);
    if (copy.empty())
        return false;
    m_document->Image(copy.data(), w, h, dest, clip);
    return true;
}

cairo_surface_t* PrinterDevice::Target()
{
    // The pages go to m_document, so there is no page surface to hand out; callers get the 1 by 1
    // image.
    return m_blank;
}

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
        // The result is not looked at, since the folder may exist already; if it could not be
        // made, the IsFolder check below fails the job.
        CreateDirectoryA(spool.c_str(), nullptr);
        path = spool + "/print-" + std::to_string(job) + ".pdf";
    }
    const std::string folder = FolderOf(path);
    // A bare file name has no folder part to check. An output path that is itself a folder is
    // refused before anything is created.
    if ((!folder.empty() && !IsFolder(folder)) || IsFolder(path))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return SP_ERROR;
    }
    // A new file of the job's own beside the output, never one that is there already.
    std::string temporary;
    // Being in the same folder lets EndJob finish with a plain rename.
    HANDLE file = CreateFileBeside(path, ".~prn", temporary);
    if (file == INVALID_HANDLE_VALUE)
    {
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    // The job's members are set only once the file exists, so the failures above leave the device
    // as it was. The writer below uses this handle, which must stay open as long as the document
    // lives.
    m_file = file;
    m_temporary = temporary;
    m_output = path;
    m_aborted = false;
    // The document writes its pages on a thread of its own while the next ones are drawn.
    m_document = std::make_unique<PdfDocument>(
        [file](std::string& bytes) { return WriteAll(file, bytes); }, kWidth, kHeight,
        kPointsPerPixel);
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
    m_document->StartPage();
    return 1;
}

int PrinterDevice::EndSheet()
{
    if (!m_inPage)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // Cleared before the result is known, so after a failed write the page is closed but the job
    // stays open, for the caller to end or abort.
    m_inPage = false;
    if (!m_document->EndPage())
    {
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    return 1;
}

bool PrinterDevice::CloseJob(bool complete)
{
    m_inPage = false;
    bool ok = true;
    if (m_document)
    {
        if (complete)
            ok = m_document->Finish();
        // The document goes before the handle is closed, because its writer thread uses that
        // handle. An abandoned job skips Finish.
        m_document.reset();
    }
    if (m_file)
    {
        // CloseHandle stands first so that it runs even when ok is already false.
        ok = CloseHandle(m_file) && ok;
        m_file = nullptr;
    }
    return ok && !m_aborted;
}

int PrinterDevice::EndJob()
{
    if (!InJob())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // A page left open is ended as part of the job, so its content is not lost.
    if (m_inPage && EndSheet() <= 0)
    {
        AbortJob();
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    const bool written = CloseJob(true);
    // The move happens only after a complete write, so a failed job leaves an existing output file
    // untouched; a good one replaces it.
    if (!written || !MoveFileExA(m_temporary.c_str(), m_output.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        DeleteFileA(m_temporary.c_str());
        // Set after the deletion, which may change the last error itself.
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
    // Makes CloseJob report failure. The file is closed before it is deleted, so no writer still
    // holds it.
    m_aborted = true;
    CloseJob(false);
    DeleteFileA(m_temporary.c_str());
    return 1;
}
} // namespace platform
