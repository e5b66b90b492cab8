// The device of the system's printer: an A4 portrait sheet at 600 dots per inch whose pages
// are pages of a PDF file, drawn by the surface device (pango text, cairo shapes) in device
// pixels. The print job (StartDoc ... EndDoc) lives here; printing.h describes the calls.
//
// 600 dots per inch: the layout measures in whole device pixels, and at this resolution a
// pixel is 1/600 inch, so that a line measured character by character comes out where pango
// sets it. The whole sheet is printable: a PDF has no edge the printer cannot reach.
#pragma once

#include "platform/user/SurfaceDevice.h"

#include <memory>
#include <string>

namespace platform
{
class PrinterDevice : public SurfaceDevice
{
public:
    static constexpr int kDpi = 600;
    // A4, 210 x 297 mm, in device pixels.
    static constexpr int kWidth = 4961;
    static constexpr int kHeight = 7016;

    // A printer device, or null when the fonts cannot be configured. An information context's
    // device (`canPrint` false) measures as the printer's and refuses jobs.
    static std::shared_ptr<PrinterDevice> Create(bool canPrint);
    // An unfinished job ends with its device: its temporary file is removed.
    ~PrinterDevice() override;

    int Caps(int index) override;
    // Drawing reaches the sheet inside a page only.
    void DrawText(const TextDraw& draw) override;
    void DrawShape(const ShapeDraw& draw) override;
    void DrawImage(const ImageDraw& draw) override;

    // The DC that may run jobs on this device (the one CreateDC made).
    void SetOwner(HDC dc) { m_owner = dc; }
    HDC Owner() const { return m_owner; }
    bool CanPrint() const { return m_canPrint; }

    // The job, as StartDoc, StartPage, EndPage, EndDoc and AbortDoc: each answers what that
    // call answers and sets the last error when it fails. `output` is the file's path (empty:
    // <root>/spool/print-N.pdf).
    int StartJob(const std::string& output);
    int StartSheet();
    int EndSheet();
    int EndJob();
    int AbortJob();
    bool InJob() const { return m_pdf != nullptr; }
    bool InPage() const { return m_inPage; }

protected:
    cairo_surface_t* Target() override;
    SIZE PixelSize() override { return SIZE{kWidth, kHeight}; }

private:
    explicit PrinterDevice(bool canPrint);
    // Closes the PDF surface and the file; true when everything was written.
    bool CloseJob();
    // The PDF surface's output, to the job's file; false once a write has failed.
    friend struct PdfStream;
    bool WriteBytes(const unsigned char* data, unsigned int length);

    bool m_canPrint;
    HDC m_owner = nullptr;
    cairo_surface_t* m_blank = nullptr; // what draws between pages, never shown
    cairo_surface_t* m_pdf = nullptr;   // the job's pages
    HANDLE m_file = nullptr;            // the temporary file the pages are written to
    std::string m_temporary;
    std::string m_output;
    bool m_writeFailed = false;
    bool m_inPage = false;
};
} // namespace platform
