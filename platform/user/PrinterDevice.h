// The device of the system's printer: an A4 portrait sheet at 600 dots per inch whose pages
// are pages of a PDF file, written directly (PdfDocument.h): text measured and shaped as the
// surface device does it (pango), written as the glyphs it placed, shapes and pictures as PDF
// paths and images, in device pixels. The print job (StartDoc ... EndDoc) lives here; printing.h describes the calls.
//
// 600 dots per inch: the layout measures in whole device pixels, and at this resolution a
// pixel is 1/600 inch, so that a line measured character by character comes out where pango
// sets it. The whole sheet is printable: a PDF has no edge the printer cannot reach.
#pragma once

#include "platform/user/PdfDocument.h"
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
    // The pixels of a bitmap are drawn on the page as a picture.
    bool Blit(const RECT& dest, Device& source, POINT from, const RECT& clip) override;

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
    bool InJob() const { return m_document != nullptr; }
    bool InPage() const { return m_inPage; }

protected:
    cairo_surface_t* Target() override;
    SIZE PixelSize() override { return SIZE{kWidth, kHeight}; }

private:
    explicit PrinterDevice(bool canPrint);
    // Finishes the PDF (when `complete`) and closes the file; true when everything was written.
    bool CloseJob(bool complete);

    bool m_canPrint;
    HDC m_owner = nullptr;
    cairo_surface_t* m_blank = nullptr; // what the surface device measures on, never shown
    std::unique_ptr<PdfDocument> m_document; // the job's pages
    HANDLE m_file = nullptr;            // the temporary file the pages are written to
    std::string m_temporary;
    std::string m_output;
    bool m_aborted = false;
    bool m_inPage = false;
    PlacedText m_placed; // the text drawn, its room kept for the next
};
} // namespace platform
