// A PDF file written as its pages are drawn: each page's content stream (text as glyph ids,
// rectangles and lines as path operators, pictures as image objects) goes out when the page
// ends; the fonts used, each embedded once per document as a TrueType font of glyph ids
// (Identity-H, a subset of the font's file holding the glyphs drawn) with a ToUnicode map so that the text can be read back, go out at the end.
//
// Coordinates are device pixels, y downwards, `pointsPerPixel` points each, on a sheet of
// `width` x `height` pixels.
#pragma once

#include "platform/user/SurfaceDevice.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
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
    // Writes the page; false when its bytes could not be written.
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
    struct Object;
    int NewObject();
    void BeginObject(int number);
    void Write(std::string_view bytes);
    // Writes `bytes`, handing the string itself to the sink when it is large (a page's
    // content): it comes back empty, with room for more.
    void WriteOwn(std::string& bytes);
    void Flush();
    // Sets the clip of what is drawn next; CloseClip ends the state it is set in.
    void Clip(const RECT& clip);
    void CloseClip();
    // Ends the text object begun, before anything that is not text.
    void EndText();
    void Color(COLORREF color, bool stroke);
    Font* FontOf(cairo_scaled_font_t* scaled);
    void WriteFont(Font& font);

    Sink m_sink;
    int m_width;
    int m_height;
    double m_pointsPerPixel;
    bool m_failed = false;
    bool m_inPage = false;
    bool m_finished = false;
    size_t m_offset = 0;      // bytes written so far, the buffer's included
    std::string m_buffer;     // bytes not given to the sink yet
    std::vector<size_t> m_offsets; // of each object, by number - 1
    int m_pagesObject = 0;
    std::vector<int> m_pages;
    std::string m_content; // of the page begun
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
    std::vector<int> m_pageFonts;
    std::vector<int> m_pageImages;
    std::vector<std::unique_ptr<Font>> m_fonts;
    std::map<cairo_scaled_font_t*, Font*> m_fontOfScaled; // referenced while the document lives
    std::map<std::string, Font*> m_fontOfFace;
    cairo_scaled_font_t* m_lastScaled = nullptr; // the last one FontOf answered for
    Font* m_lastFont = nullptr;
    int m_images = 0;
};
} // namespace platform
