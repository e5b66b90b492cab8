// A PDF file written as its pages are drawn: each page's content stream (text as glyph ids,
// rectangles and lines as path operators, pictures as image objects) goes out when the page
// ends; the fonts used, each embedded once per document as a TrueType font of glyph ids
// (Identity-H, a subset of the font's file holding the glyphs drawn) with a ToUnicode map so that the text can be read back, go out at the end.
//
// What is drawn on a page is kept as compact records (glyphs with their font's resource and
// widths resolved, colours, clips, shapes, placed pictures) and the page's content stream is
// formatted and written from them on a thread of the document, while the next page is drawn.
// The fonts and their bookkeeping stay with the drawing thread; the file's bytes and their
// offsets with the document's thread until it has written every page handed over.
//
// Coordinates are device pixels, y downwards, `pointsPerPixel` points each, on a sheet of
// `width` x `height` pixels.
#pragma once

#include "platform/user/SurfaceDevice.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform
{
class WINAPI_EXPORT PdfDocument
{
public:
    // Where the file's bytes go, in order; false once they cannot be written. The sink may take
    // the string's bytes, leaving it empty or with the room of bytes it took before.
    using Sink = std::function<bool(std::string& bytes)>;

    PdfDocument(Sink sink, int width, int height, double pointsPerPixel);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    void StartPage();
    // Hands the page over to be written; false once bytes of the file could not be written
    // (found out at a later page or at Finish when the failure comes after the hand-over).
    bool EndPage();
    // Writes the fonts, the page tree and the file's trailer; false when something could not be
    // written. Nothing is written after.
    bool Finish();
    bool InPage() const { return m_inPage; }

    // Drawing on the page begun. `clip` empty: anywhere.
    void Text(const PlacedText& placed, std::u16string_view text, COLORREF color,
              const RECT& clip);
    void FillRect(double left, double top, double width, double height, COLORREF color,
                  const RECT& clip);
    void Line(double x1, double y1, double x2, double y2, double width, COLORREF color,
              const RECT& clip);
    // A picture of `width` x `height` premultiplied ARGB pixels into `dest`.
    void Image(const uint32_t* pixels, int width, int height, const RECT& dest, const RECT& clip);

private:
    struct Font;
    struct Page;
    int NewObject();

    // The document's thread: formats and writes the pages handed over, in order.
    void Run();
    // Waits until every page handed over is written.
    void Drain();
    void WritePage(Page& page);

    // The file, written by the document's thread while pages are handed over and by Finish
    // once they are all written.
    void BeginObject(int number);
    void Write(std::string_view bytes);
    // Writes `bytes`, handing the string itself to the sink when it is large (a page's
    // content): it comes back empty, with room for more.
    void WriteOwn(std::string& bytes);
    void Flush();
    // A page's content stream, from its records: the clip of what is drawn next (CloseClip
    // ends the state it is set in), the end of the text object begun, the colours.
    void Clip(const RECT& clip);
    void CloseClip();
    void EndText();
    void Color(COLORREF color, bool stroke);
    void FormatText(const Page& page, size_t op);

    // The drawing thread's.
    Font* FontOf(cairo_scaled_font_t* scaled);
    void WriteFont(Font& font);

    Sink m_sink;
    int m_width;
    int m_height;
    double m_pointsPerPixel;
    bool m_inPage = false;
    bool m_finished = false;
    int m_objects = 0; // numbered so far
    int m_pagesObject = 0;
    std::vector<int> m_pages;
    std::unique_ptr<Page> m_page; // the page begun
    std::vector<int> m_pageFonts;
    std::vector<int> m_pageImages;
    std::vector<std::unique_ptr<Font>> m_fonts;
    std::map<cairo_scaled_font_t*, Font*> m_fontOfScaled; // referenced while the document lives
    std::map<std::string, Font*> m_fontOfFace;
    cairo_scaled_font_t* m_lastScaled = nullptr; // the last one FontOf answered for
    Font* m_lastFont = nullptr;

    // Writing the file.
    std::atomic<bool> m_failed{false};
    size_t m_offset = 0;      // bytes written so far, the buffer's included
    std::string m_buffer;     // bytes not given to the sink yet
    std::vector<size_t> m_offsets; // of each object, by number - 1
    std::string m_content; // of the page being formatted
    // The saved state the page's drawing is in: its clip (empty: none), the colours and the
    // font set in it so far, and whether a text object is open in it.
    bool m_clipOpen = false;
    RECT m_clip{};
    bool m_fillKnown = false;
    COLORREF m_fill = 0;
    bool m_strokeKnown = false;
    COLORREF m_stroke = 0;
    int m_textFont = 0;
    bool m_inText = false; // a text object is open
    // The text matrix's scale last written, and its numbers as written.
    double m_matrix[4] = {0, 0, 0, 0};
    std::string m_matrixText;

    // Pages handed over to the document's thread, and written ones kept for their room.
    static constexpr size_t kMostPending = 4;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::unique_ptr<Page>> m_pending;
    std::vector<std::unique_ptr<Page>> m_spare;
    bool m_writing = false; // the thread holds a page taken from m_pending
    bool m_stop = false;
    std::thread m_thread;
};
} // namespace platform
