// A PDF file written directly: objects numbered as they are needed, each page's content stream
// written when the page ends, the fonts (subsets of their files, once per document) at the end.
#include "platform/user/PdfDocument.h"

#include "platform/user/PdfFontSubset.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <span>

namespace platform
{
namespace
{
// Bytes kept before they go to the sink.
constexpr size_t kBufferBytes = 1 << 20;
// A string of at least this many bytes goes to the sink as it is, not through the buffer.
constexpr size_t kOwnBytes = 16 << 10;

// Appends the decimal digits without a locale, which could put separators into the file. The
// longest 64-bit value takes 20 characters with its sign, so the buffer always suffices.
void AppendInt(std::string& out, long long value)
{
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, end);
}

// The nearest integer, halves away from zero (as llround, without its call, and without a
// branch on the sign, which the adjustments between glyphs change from one to the next).
long long RoundToInteger(double value)
{
    // The cast cuts towards zero, so half a unit is added in the value's own direction first: 2.5
    // becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3.
    return static_cast<long long>(value + std::copysign(0.5, value));
}

// A number with at most two decimals, trailing zeros left out, written at `at` (room for 24
// bytes); answers its end.
char* FormatNumber(char* at, double value)
{
    // Rounded once, as whole hundredths, and then split: 12.5 becomes 1250 and is written "12.5",
    // 0.05 becomes 5 and is written "0.05".
    long long hundredths = RoundToInteger(value * 100.0);
    // The sign is tested after rounding, so -0.004 becomes plain "0" and not "-0".
    if (hundredths < 0)
    {
        *at++ = '-';
        hundredths = -hundredths;
    }
    at = std::to_chars(at, at + 21, hundredths / 100).ptr;
    const int fraction = static_cast<int>(hundredths % 100);
    if (fraction)
    {
        *at++ = '.';
        *at++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10)
            *at++ = static_cast<char>('0' + fraction % 10);
    }
    return at;
}

void AppendNumber(std::string& out, double value)
{
    // FormatNumber writes no terminating zero; its returned end is the only mark of the length.
    char buf[24];
    out.append(buf, FormatNumber(buf, value));
}

// Numbers each followed by a space, then an operator.
void AppendOperation(std::string& out, std::initializer_list<double> numbers, const char* op)
{
    // Room for eight numbers of up to 24 characters, each with its space. A longer list is passed
    // on in pieces by the check in the loop.
    char buf[8 * 25];
    char* at = buf;
    for (double n : numbers)
    {
        if (at + 25 > buf + sizeof buf)
        {
            out.append(buf, at);
            at = buf;
        }
        at = FormatNumber(at, n);
        *at++ = ' ';
    }
    out.append(buf, at);
    out += op;
}

void AppendHex4(std::string& out, unsigned value)
{
    // Always four digits, leading zeros kept, since the codes in the CMap are two bytes wide: 65
    // gives "0041".
    static const char digits[] = "0123456789ABCDEF";
    out += digits[(value >> 12) & 15];
    out += digits[(value >> 8) & 15];
    out += digits[(value >> 4) & 15];
    out += digits[value & 15];
}

// The glyphs of a text object, gathered in a buffer of their own and added to the page's
// content a few hundred at a time rather than a character at a time. Glyphs one after the
// other share one string: <hhhhhhhh>.
class ContentWriter
{
public:
    // The target is held by reference and trails behind the buffer. Code that appends to it
    // directly must call Flush first, or its bytes land before text written earlier.
    explicit ContentWriter(std::string& out) : m_out(out) {}
    ~ContentWriter() { Flush(); }
    ContentWriter(const ContentWriter&) = delete;
    ContentWriter& operator=(const ContentWriter&) = delete;

    void Put(std::string_view bytes)
    {
        // Operators and numbers may not stand inside a hexadecimal string, so an open one ends
        // here.
        CloseGlyphs();
        Room(bytes.size());
        // Too long for the buffer. Room has just emptied it, so appending straight to the target
        // keeps the order.
        if (bytes.size() > sizeof m_bytes)
        {
            m_out.append(bytes);
            return;
        }
        std::memcpy(m_bytes + m_length, bytes.data(), bytes.size());
        m_length += bytes.size();
    }
    void Int(long long value)
    {
        CloseGlyphs();
        Room(24);
        m_length = static_cast<size_t>(
            std::to_chars(m_bytes + m_length, m_bytes + sizeof m_bytes, value).ptr - m_bytes);
    }
    // A glyph id, two bytes in hexadecimal.
    void Glyph(unsigned index)
    {
        static const char digits[] = "0123456789ABCDEF";
        // Four digits and perhaps the opening '<'. Room keeps one byte more for the '>' that must
        // follow at some point.
        Room(5);
        char* p = m_bytes + m_length;
        if (!m_inGlyphs)
        {
            *p++ = '<';
            m_inGlyphs = true;
        }
        p[0] = digits[(index >> 12) & 15];
        p[1] = digits[(index >> 8) & 15];
        p[2] = digits[(index >> 4) & 15];
        p[3] = digits[index & 15];
        m_length = static_cast<size_t>(p + 4 - m_bytes);
    }
    // Everything written so far, to the page's content.
    void Flush()
    {
        CloseGlyphs();
        m_out.append(m_bytes, m_length);
        m_length = 0;
    }

private:
    void CloseGlyphs()
    {
        if (!m_inGlyphs)
            return;
        // Cleared before Room is called; otherwise Room would close the string as well and open a
        // new one.
        m_inGlyphs = false;
        Room(1);
        m_bytes[m_length++] = '>';
    }
    // Room for `bytes` more (a string of glyphs open at the end is closed and opened again).
    void Room(size_t bytes)
    {
        // The extra byte is what lets the closing '>' below be written without a check of its own.
        if (m_length + bytes + 1 <= sizeof m_bytes)
            return;
        // A string cut by a full buffer becomes two: <0041 goes out as <0041> and the next glyph
        // follows in a new one. In a TJ array neighbouring strings show the same as one, so
        // nothing moves.
        const bool inGlyphs = m_inGlyphs;
        if (inGlyphs)
        {
            m_bytes[m_length++] = '>';
            m_inGlyphs = false;
        }
        m_out.append(m_bytes, m_length);
        m_length = 0;
        if (inGlyphs)
        {
            m_bytes[m_length++] = '<';
            m_inGlyphs = true;
        }
    }
    std::string& m_out;
    char m_bytes[4096];
    size_t m_length = 0;
    bool m_inGlyphs = false; // a string of glyphs is open
};

// A PDF name's characters: letters, digits and a few marks, the rest left out.
std::string NameOf(const char* text)
{
    std::string name;
    // Stops at 100 characters and accepts null. "DejaVu Sans" becomes "DejaVuSans"; a space or
    // slash would end the name early in the file. With nothing left the name is "Font", as a PDF
    // name here must not be empty.
    for (const char* c = text; c && *c && name.size() < 100; ++c)
        if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') ||
            *c == '-' || *c == '_' || *c == '+')
            name += *c;
    return name.empty() ? std::string("Font") : name;
}

std::string Deflate(const std::string& data)
{
    // compressBound gives the largest size the result can have; compress2 then sets `length` to
    // the real one. Level 1 favours speed. An empty result means failure, and the caller then
    // stores the data uncompressed.
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    std::string out(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  1) != Z_OK)
        return std::string();
    out.resize(length);
    return out;
}
} // namespace

// One face as the document embeds it, shared by the scaled fonts of that face in whatever size. It
// belongs to the drawing thread: the writing thread works from the copies of resource numbers and
// widths in Page, so glyphs can be added here without a lock.
struct PdfDocument::Font
{
    int resource = 0; // /F<resource>
    int object = 0;   // the Type0 font's object
    cairo_scaled_font_t* scaled = nullptr; // referenced: the face is read through it at the end
    bool trueType = true; // glyf outlines (FontFile2); otherwise OpenType CFF (FontFile3)
    std::string name;
    double unitsPerEm = 1000;
    int ascent = 0, descent = 0; // in thousandths of the em
    int bbox[4] = {0, 0, 0, 0};
    struct Glyph
    {
        // Taken from the face when the glyph is first drawn, then reused for later uses and for
        // the /W array.
        int width = 0; // thousandths of the em
        // The UTF-16 text the glyph stood for where it first had one. It goes into the ToUnicode
        // map, which readers use for searching and copying; empty leaves the glyph out of that
        // map.
        std::u16string text;
    };
    // Ordered by glyph id, the order in which WriteFont lists them. A map's entries stay where
    // they are when others are added, which the pointers in `used` depend on.
    std::map<unsigned, Glyph> glyphs;
    // Each glyph id's entry in `glyphs` once it is used, looked up without the map.
    std::vector<Glyph*> used;
};

// What was drawn on a page, as the document's thread formats it, and the page's objects.
struct PdfDocument::Page
{
    enum class Kind : uint8_t
    {
        Text,
        Fill,
        Line,
        Image
    };
    struct Op
    {
        Kind kind;
        COLORREF color;
        RECT clip;
        // Fill: left, top, width, height. Line: x1, y1, x2, y2, width. Image: its rectangle.
        double values[5];
        // Text: its bars and runs (from, count each); Image: the image's object.
        uint32_t first[2];
        // Indexed as `first`: 0 for the bars, 1 for the runs. Both are ranges in the page's
        // vectors and not pointers, because those vectors move as they grow.
        uint32_t count[2];
    };
    struct Run
    {
        int resource;
        double matrix[4]; // the font's: xx, yx, xy, yy
        uint32_t first;   // of its glyphs
        uint32_t count;
    };
    struct Glyph
    {
        double x, y;
        unsigned index;
        int width; // thousandths of the em
    };
    std::vector<Op> ops;
    std::vector<std::array<double, 4>> bars;
    std::vector<Run> runs;
    std::vector<Glyph> glyphs;
    // Objects written before the page's content (its pictures): number, what follows its head.
    std::vector<std::pair<int, std::string>> objects;
    int contents = 0;
    int page = 0;
    std::string dictionary; // the page object's

    // Clearing the vectors keeps their memory, which is why pages are reused through m_spare. The
    // two object numbers are left, since EndPage sets both anew.
    void Clear()
    {
        ops.clear();
        bars.clear();
        runs.clear();
        glyphs.clear();
        objects.clear();
        dictionary.clear();
    }
};

PdfDocument::PdfDocument(Sink sink, int width, int height, double pointsPerPixel)
    : m_sink(std::move(sink)), m_width(width), m_height(height), m_pointsPerPixel(pointsPerPixel)
{
    // The second line is a comment of four bytes above 127, which tells programs that the file
    // holds binary data.
    Write("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
    // The page tree is numbered now because every page names it as its parent, but it is written
    // in Finish, when all the pages are known.
    m_pagesObject = NewObject();
    m_page = std::make_unique<Page>();
    // Started last: from here on the thread uses the members, and the header must already be
    // written, as Write has no lock.
    m_thread = std::thread([this] { Run(); });
}

PdfDocument::~PdfDocument()
{
    // Pages not written yet are left: a document not finished is not a file.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so the thread cannot miss it between testing its condition and
        // going to sleep. Run looks at m_stop before the queue, so at most the page in hand is
        // still finished.
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
    // FontOf took one reference for each key of this map and another for each Font; both are given
    // back, after the thread has ended.
    for (auto& [scaled, font] : m_fontOfScaled)
        cairo_scaled_font_destroy(scaled);
    for (auto& font : m_fonts)
        cairo_scaled_font_destroy(font->scaled);
}

int PdfDocument::NewObject()
{
    // Numbers start at 1, since object 0 is reserved in the cross-reference table. Only the
    // drawing side calls this; the writing thread uses numbers already handed out, so the counter
    // needs no lock.
    return ++m_objects;
}

// The writing thread. It takes pages in the order they were ended and holds the mutex only for the
// queue, not while a page is formatted and written.
void PdfDocument::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;)
    {
        m_changed.wait(lock, [this] { return m_stop || !m_pending.empty(); });
        if (m_stop)
            return;
        std::unique_ptr<Page> page = std::move(m_pending.front());
        m_pending.pop_front();
        // Set before the lock is released. The queue may be empty while the last page is still
        // being written, and without this flag Drain would return too early.
        m_writing = true;
        lock.unlock();
        WritePage(*page);
        // Cleared here, outside the lock, so that the drawing thread gets back a page ready for
        // use.
        page->Clear();
        lock.lock();
        m_writing = false;
        m_spare.push_back(std::move(page));
        // Wakes both kinds of waiter: EndPage, waiting for room in the queue, and Drain, waiting
        // for the end.
        m_changed.notify_all();
    }
}

void PdfDocument::Drain()
{
    // After this the thread is asleep and touches neither the buffer, the offsets nor the sink, so
    // Finish may use them from its own thread. That holds as long as no further page is queued.
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pending.empty() && !m_writing; });
}

void PdfDocument::BeginObject(int number)
{
    // Objects are not written in the order of their numbers: object 1, the page tree, comes near
    // the end. Writing object 7 first makes the list seven long, with zeros for those to come.
    if (m_offsets.size() < static_cast<size_t>(number))
        m_offsets.resize(static_cast<size_t>(number), 0);
    m_offsets[static_cast<size_t>(number - 1)] = m_offset;
    std::string head;
    AppendInt(head, number);
    head += " 0 obj\n";
    Write(head);
}

void PdfDocument::Write(std::string_view bytes)
{
    // Counts the bytes passed in and not those sent, so that m_offset is the place in the file
    // even while bytes wait in the buffer. The cross-reference table is built from it.
    m_offset += bytes.size();
    if (m_failed)
        return;
    if (bytes.size() >= kBufferBytes)
    {
        // What is buffered comes earlier in the file and must go first. The large piece is then
        // handed over in a string of its own.
        Flush();
        std::string own(bytes);
        if (!m_failed && !m_sink(own))
            m_failed = true;
        return;
    }
    m_buffer.append(bytes);
    if (m_buffer.size() >= kBufferBytes)
        Flush();
}

void PdfDocument::WriteOwn(std::string& bytes)
{
    // Small strings are gathered in the buffer to save calls of the sink. In both cases the
    // caller's string is empty afterwards.
    if (bytes.size() < kOwnBytes)
    {
        Write(bytes);
        bytes.clear();
        return;
    }
    // The buffered bytes come first in the file. This path skips Write, so it has to advance
    // m_offset itself.
    Flush();
    m_offset += bytes.size();
    if (!m_failed && !m_sink(bytes))
        m_failed = true;
    bytes.clear();
}

void PdfDocument::Flush()
{
    // One failed call of the sink makes the document fail for good: later bytes are dropped, and
    // Finish reports it.
    if (!m_failed && !m_buffer.empty() && !m_sink(m_buffer))
        m_failed = true;
    m_buffer.clear();
}

void PdfDocument::StartPage()
{
    // Starting twice keeps the page already open, and a finished document takes no more pages. The
    // drawing calls test m_inPage and do nothing outside a page.
    if (m_inPage || m_finished)
        return;
    m_inPage = true;
    m_page->Clear();
    m_pageFonts.clear();
    m_pageImages.clear();
}

bool PdfDocument::EndPage()
{
    if (!m_inPage)
        return false;
    m_inPage = false;
    Page& p = *m_page;
    // Both numbers are assigned here on the drawing thread, since the dictionary below must name
    // the content before the other thread has written it.
    p.contents = NewObject();
    p.page = NewObject();
    std::string& s = p.dictionary;
    s = "<< /Type /Page /Parent ";
    AppendInt(s, m_pagesObject);
    s += " 0 R /MediaBox [0 0 ";
    // The sheet in points: 800 pixels at 0.75 points each give 600.
    AppendNumber(s, m_width * m_pointsPerPixel);
    s += ' ';
    AppendNumber(s, m_height * m_pointsPerPixel);
    s += "] /Contents ";
    AppendInt(s, p.contents);
    s += " 0 R /Resources << /ProcSet [/PDF /Text /ImageC]";
    if (!m_pageFonts.empty())
    {
        s += " /Font <<";
        for (int resource : m_pageFonts)
        {
            s += " /F";
            AppendInt(s, resource);
            s += ' ';
            // Resource numbers start at 1 and follow the order of m_fonts, hence the index one
            // lower. The font object is only referred to; WriteFont writes it in Finish.
            AppendInt(s, m_fonts[static_cast<size_t>(resource - 1)]->object);
            s += " 0 R";
        }
        s += " >>";
    }
    if (!m_pageImages.empty())
    {
        s += " /XObject <<";
        for (int image : m_pageImages)
        {
            s += " /Im";
            AppendInt(s, image);
            s += ' ';
            // An image's object number also serves as its resource name, so object 12 is /Im12,
            // and WritePage can name it from the number alone.
            AppendInt(s, image);
            s += " 0 R";
        }
        s += " >>";
    }
    s += " >> >>\nendobj\n";
    // The list gives the order of the pages in the finished file.
    m_pages.push_back(p.page);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // A slow disk holds the drawing back rather than letting pages pile up.
        m_changed.wait(lock, [this] { return m_pending.size() < kMostPending; });
        m_pending.push_back(std::move(m_page));
        // The page just handed over is gone from m_page. A page the thread has finished with takes
        // its place, keeping its memory; if there is none, one is made below, outside the lock.
        if (!m_spare.empty())
        {
            m_page = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    m_changed.notify_all();
    if (!m_page)
        m_page = std::make_unique<Page>();
    return !m_failed;
}

// Runs on the writing thread and reads the page and members that this thread alone uses while it
// runs. The pictures go out first as whole objects, then the drawing is formatted into m_content,
// because the stream's length must stand before the stream.
void PdfDocument::WritePage(Page& p)
{
    for (const auto& [number, object] : p.objects)
    {
        BeginObject(number);
        Write(object);
    }
    m_content.clear();
    // Each content stream begins with the default graphics state, so nothing remembered from the
    // page before may suppress an operator here.
    m_clipOpen = false;
    m_inText = false;
    m_fillKnown = false;
    m_strokeKnown = false;
    m_textFont = 0;
    // Device pixels, y downwards, from the sheet's top left corner.
    AppendNumber(m_content, m_pointsPerPixel);
    // The matrix turns y over and moves it by the sheet's height. With 0.75 points per pixel and
    // 1000 pixels, y = 0 lands at 750, the top, and y = 1000 at 0.
    m_content += " 0 0 ";
    AppendNumber(m_content, -m_pointsPerPixel);
    m_content += " 0 ";
    AppendNumber(m_content, m_height * m_pointsPerPixel);
    m_content += " cm\n";
    for (size_t i = 0; i < p.ops.size(); ++i)
    {
        const Page::Op& op = p.ops[i];
        const double* v = op.values;
        switch (op.kind)
        {
        case Page::Kind::Text:
            FormatText(p, i);
            break;
        case Page::Kind::Fill:
            Clip(op.clip);
            // Path operators are not allowed inside a text object, so an open one ends before the
            // rectangle, the line or the picture.
            EndText();
            Color(op.color, false);
            AppendOperation(m_content, {v[0], v[1], v[2], v[3]}, "re f\n");
            break;
        case Page::Kind::Line:
            Clip(op.clip);
            EndText();
            Color(op.color, true);
            // The width is written with every line, so no line depends on the one before it.
            AppendOperation(m_content, {v[4]}, "w ");
            AppendOperation(m_content, {v[0], v[1]}, "m ");
            AppendOperation(m_content, {v[2], v[3]}, "l S\n");
            break;
        case Page::Kind::Image:
        {
            Clip(op.clip);
            EndText();
            // The image's unit square, its first row at the top.
            const long long left = static_cast<long long>(v[0]), top = static_cast<long long>(v[1]),
                            right = static_cast<long long>(v[2]),
                            bottom = static_cast<long long>(v[3]);
            // Saved and restored around the picture, so its matrix does not affect what follows.
            // An image fills the unit square with its last row at y = 0; for a target of 10, 20,
            // 110, 70 the matrix is 100 0 0 -50 10 70, which puts that row at 70 and the first at
            // 20.
            m_content += "q\n";
            AppendInt(m_content, right - left);
            m_content += " 0 0 ";
            AppendInt(m_content, -(bottom - top));
            m_content += ' ';
            AppendInt(m_content, left);
            m_content += ' ';
            AppendInt(m_content, bottom);
            m_content += " cm /Im";
            AppendInt(m_content, op.first[0]);
            m_content += " Do\nQ\n";
            break;
        }
        }
    }
    // Ends an open text object and gives back the saved state, so each BT has its ET and each q
    // its Q within the stream.
    CloseClip();
    std::string s;
    BeginObject(p.contents);
    s = "<< /Length ";
    AppendInt(s, static_cast<long long>(m_content.size()));
    s += " >>\nstream\n";
    Write(s);
    // Empties m_content, so its length had to be written before. A long content goes to the sink
    // directly and not through the buffer.
    WriteOwn(m_content);
    Write("\nendstream\nendobj\n");
    BeginObject(p.page);
    Write(p.dictionary);
    m_content.clear();
}

void PdfDocument::Clip(const RECT& clip)
{
    // Drawing stays inside one saved state while the clip it asks for stays the same: the
    // clip (and the colours set in it) are written when they change only.
    const bool clipped = clip.right > clip.left && clip.bottom > clip.top;
    // An empty rectangle means "no clip" and not "nothing visible". All such rectangles become the
    // same zero one, so they compare equal and share one saved state.
    const RECT wanted = clipped ? clip : RECT{};
    if (m_clipOpen && wanted.left == m_clip.left && wanted.top == m_clip.top &&
        wanted.right == m_clip.right && wanted.bottom == m_clip.bottom)
        return;
    // A clip can only be made smaller within a state, so a different one needs the old state
    // restored first. That also ends the text, since q and Q may not stand inside a text object.
    CloseClip();
    m_clipOpen = true;
    m_clip = wanted;
    m_content += "q\n";
    // "W n" makes the rectangle the clip without painting it. Without a clip the state is saved
    // all the same, so CloseClip has its Q to write.
    if (clipped)
    {
        AppendInt(m_content, clip.left);
        m_content += ' ';
        AppendInt(m_content, clip.top);
        m_content += ' ';
        AppendInt(m_content, clip.right - clip.left);
        m_content += ' ';
        AppendInt(m_content, clip.bottom - clip.top);
        m_content += " re W n\n";
    }
}

void PdfDocument::EndText()
{
    if (m_inText)
        m_content += "ET\n";
    m_inText = false;
}

void PdfDocument::CloseClip()
{
    EndText();
    if (m_clipOpen)
        m_content += "Q\n";
    m_clipOpen = false;
    // Q brings back the colours and the font from before the q. They must count as unknown, or the
    // next text would leave out an operator it needs.
    m_fillKnown = false;
    m_strokeKnown = false;
    m_textFont = 0;
}

void PdfDocument::Color(COLORREF color, bool stroke)
{
    // PDF keeps separate colours for filling and for lines. Each is remembered by itself, so
    // changing one does not cause the other to be written again.
    bool& known = stroke ? m_strokeKnown : m_fillKnown;
    COLORREF& current = stroke ? m_stroke : m_fill;
    if (known && current == color)
        return;
    known = true;
    current = color;
    const int parts[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    for (int part : parts)
    {
        // Thousandths of full intensity, written as a fraction.
        const int thousandths = (part * 1000 + 127) / 255;
        // The sum rounds to the nearest thousandth: 128 gives (128000 + 127) / 255 = 502, written
        // ".502". 0 and 255 come out as exactly 0 and 1000 and take one digit each.
        if (thousandths >= 1000)
            m_content += '1';
        else if (thousandths == 0)
            m_content += '0';
        else
        {
            char digits[5] = {'.', char('0' + thousandths / 100), char('0' + thousandths / 10 % 10),
                              char('0' + thousandths % 10), 0};
            m_content += digits;
        }
        m_content += ' ';
    }
    m_content += stroke ? "RG\n" : "rg\n";
}

// Finds the embedded font for a scaled font: first the one used last, then those met before, then
// by the face's names and glyph count. Null for a font that is not FreeType's or not in an SFNT
// file; Text leaves such a run out.
PdfDocument::Font* PdfDocument::FontOf(cairo_scaled_font_t* scaled)
{
    // Text comes a run at a time, mostly in the font of the run before.
    if (scaled == m_lastScaled)
        return m_lastFont;
    // The map holds a reference to each key, so an address stays that of the same font and cannot
    // be given to a new one while the document lives.
    auto found = m_fontOfScaled.find(scaled);
    if (found != m_fontOfScaled.end())
    {
        m_lastScaled = scaled;
        m_lastFont = found->second;
        return found->second;
    }
    if (cairo_scaled_font_get_type(scaled) != CAIRO_FONT_TYPE_FT)
        return nullptr;
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (!face)
        return nullptr;
    Font* font = nullptr;
    FT_ULong glyf = 0;
    const bool sfnt = FT_IS_SFNT(face);
    if (sfnt)
    {
        const char* postscript = FT_Get_Postscript_Name(face);
        // Two sizes of one face are different scaled fonts with the same key, so the face is
        // embedded once. The newlines keep the parts from running together.
        std::string key = std::string(postscript ? postscript : "") + '\n' +
                          (face->family_name ? face->family_name : "") + '\n' +
                          (face->style_name ? face->style_name : "") + '\n' +
                          std::to_string(face->num_glyphs);
        auto same = m_fontOfFace.find(key);
        if (same != m_fontOfFace.end())
            font = same->second;
        else
        {
            auto made = std::make_unique<Font>();
            made->resource = static_cast<int>(m_fonts.size()) + 1;
            made->object = NewObject();
            made->scaled = cairo_scaled_font_reference(scaled);
            // Asked for with no buffer and a length of 0, FreeType returns only the table's
            // length. A font without a `glyf` table is treated as one with CFF outlines.
            made->trueType = FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyf) == 0 && glyf;
            made->name = NameOf(postscript ? postscript : face->family_name);
            made->unitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
            // The descriptor counts in thousandths of the em: an ascender of 1900 in a face of
            // 2048 units becomes 928.
            const double scale = 1000.0 / made->unitsPerEm;
            made->ascent = static_cast<int>(std::lround(face->ascender * scale));
            made->descent = static_cast<int>(std::lround(face->descender * scale));
            made->bbox[0] = static_cast<int>(std::lround(face->bbox.xMin * scale));
            made->bbox[1] = static_cast<int>(std::lround(face->bbox.yMin * scale));
            made->bbox[2] = static_cast<int>(std::lround(face->bbox.xMax * scale));
            made->bbox[3] = static_cast<int>(std::lround(face->bbox.yMax * scale));
            font = made.get();
            m_fontOfFace.emplace(std::move(key), font);
            m_fonts.push_back(std::move(made));
        }
    }
    cairo_ft_scaled_font_unlock_face(scaled);
    if (font)
    {
        // A second reference, apart from the one in Font, since the key may be another size than
        // the font kept for the face. The destructor releases both.
        m_fontOfScaled.emplace(cairo_scaled_font_reference(scaled), font);
        m_lastScaled = scaled;
        m_lastFont = font;
    }
    return font;
}

// Records the text for the writing thread and copies all it needs, so the caller's placement and
// string may go afterwards. The fonts and widths are settled here, on the drawing thread.
void PdfDocument::Text(const PlacedText& placed, std::u16string_view text, COLORREF color,
                       const RECT& clip)
{
    if (!m_inPage || (placed.runs.empty() && placed.bars.empty()))
        return;
    Page& p = *m_page;
    Page::Op op{};
    op.kind = Page::Kind::Text;
    op.color = color;
    op.clip = clip;
    op.first[0] = static_cast<uint32_t>(p.bars.size());
    op.count[0] = static_cast<uint32_t>(placed.bars.size());
    p.bars.insert(p.bars.end(), placed.bars.begin(), placed.bars.end());
    op.first[1] = static_cast<uint32_t>(p.runs.size());
    for (const PlacedRun& run : placed.runs)
    {
        if (run.count == 0)
            continue;
        const std::span<const PlacedGlyph> glyphs(placed.glyphs.data() + run.first, run.count);
        Font* font = FontOf(run.font);
        if (!font)
            continue;
        // Listed once per page, in order of first use; EndPage makes the page's font resources
        // from this list.
        if (std::find(m_pageFonts.begin(), m_pageFonts.end(), font->resource) == m_pageFonts.end())
            m_pageFonts.push_back(font->resource);
        cairo_matrix_t m;
        cairo_scaled_font_get_font_matrix(run.font, &m);
        p.runs.push_back(Page::Run{font->resource,
                                   {m.xx, m.yx, m.xy, m.yy},
                                   static_cast<uint32_t>(p.glyphs.size()),
                                   static_cast<uint32_t>(glyphs.size())});
        // The widths of glyphs not used before come from the face.
        FT_Face face = nullptr;
        for (const PlacedGlyph& g : glyphs)
        {
            // TrueType glyph ids are 16 bits.
            const unsigned index = static_cast<unsigned>(g.index) & 0xFFFF;
            // The table grows to the highest id seen, and null marks a glyph not drawn yet. It
            // saves a search of the map for each character.
            if (index >= font->used.size())
                font->used.resize(size_t(index) + 1, nullptr);
            Font::Glyph*& glyph = font->used[index];
            if (!glyph)
            {
                glyph = &font->glyphs[index];
                // The face is locked at the first new glyph of the run only and unlocked after the
                // loop. Most runs of a long document need no lock.
                if (!face)
                    face = cairo_ft_scaled_font_lock_face(run.font);
                // The advance is read in font units, free of size and hinting, so it is the same
                // for all sizes: 1139 units of 2048 are 556 thousandths.
                FT_Fixed advance = 0;
                if (face && FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) == 0)
                    glyph->width =
                        static_cast<int>(std::lround(double(advance) * 1000.0 / font->unitsPerEm));
            }
            // The first text a glyph stood for is kept. Glyphs with no text units of their own,
            // and ranges beyond the end of the text, add nothing.
            if (g.units && glyph->text.empty() && g.unit + g.units <= text.size())
                glyph->text = std::u16string(text.substr(g.unit, g.units));
            p.glyphs.push_back(Page::Glyph{g.x, g.y, index, glyph->width});
        }
        if (face)
            cairo_ft_scaled_font_unlock_face(run.font);
    }
    // Counted from what was added, because empty runs and runs without a usable font were skipped.
    op.count[1] = static_cast<uint32_t>(p.runs.size()) - op.first[1];
    p.ops.push_back(op);
}

void PdfDocument::FormatText(const Page& page, size_t at)
{
    const Page::Op& op = page.ops[at];
    Clip(op.clip);
    // The bars are filled rectangles, which may not stand in a text object. Without bars the open
    // one goes on, and a change of colour is allowed inside it.
    if (op.count[0])
        EndText();
    Color(op.color, false);
    for (uint32_t i = 0; i < op.count[0]; ++i)
    {
        const auto& bar = page.bars[op.first[0] + i];
        AppendOperation(m_content, {bar[0], bar[1], bar[2], bar[3]}, "re f\n");
    }
    for (uint32_t r = 0; r < op.count[1]; ++r)
    {
        const Page::Run& run = page.runs[op.first[1] + r];
        const std::span<const Page::Glyph> glyphs(page.glyphs.data() + run.first, run.count);
        const double* m = run.matrix; // xx, yx, xy, yy
        // Only upright text moves along x alone, which is the one direction the numbers in a TJ
        // array can correct. For turned or slanted runs each glyph gets a matrix of its own.
        const bool upright = m[1] == 0 && m[2] == 0 && m[0] > 0;
        // Thousandths of the em per pixel, for the adjustments between glyphs.
        const double thousandthsPerPixel = 1000.0 / m[0];
        // One text object holds the texts drawn one after the other.
        if (!m_inText)
        {
            m_content += "BT\n";
            m_inText = true;
        }
        // The font stays set from one text object to the next within the saved state.
        if (run.resource != m_textFont)
        {
            // The size is set to 1 because the real size is in the text matrix, so one font
            // setting serves all sizes of a face.
            m_content += "/F";
            AppendInt(m_content, run.resource);
            m_content += " 1 Tf\n";
            m_textFont = run.resource;
        }
        ContentWriter out(m_content);
        // Glyph space is y upwards: the font's matrix with its y turned over.
        auto place = [&](double x, double y) {
            // The matrix goes straight into m_content, so what the writer still holds must be
            // there first.
            out.Flush();
            // The page already has y downwards and glyphs have it upwards, so the second column
            // changes sign: an upright font of 40 pixels is written 40 0 0 -40. The formatted text
            // is kept, as runs of the same font follow one another.
            const double matrix[4] = {m[0], m[1], -m[2], -m[3]};
            if (m_matrixText.empty() || !std::equal(matrix, matrix + 4, m_matrix))
            {
                std::copy(matrix, matrix + 4, m_matrix);
                m_matrixText.clear();
                AppendOperation(m_matrixText, {matrix[0], matrix[1], matrix[2], matrix[3]}, "");
            }
            m_content += m_matrixText;
            AppendOperation(m_content, {x, y}, "Tm\n[");
        };
        // Where the glyphs of a TJ stand, in thousandths of the em from where it starts: the
        // pen after the glyphs and adjustments written (a whole number), and each glyph's own
        // place, so that an adjustment is worked out from the glyph's place and the pen alone.
        double origin = 0;
        long long pen = 0;
        double line = 0;
        bool open = false;
        for (const Page::Glyph& g : glyphs)
        {
            // A glyph on another line ends the array. The limit of 0.005 pixel is half the last
            // decimal written, so smaller differences would hardly show.
            if (open && (!upright || std::fabs(g.y - line) > 0.005))
            {
                out.Put("] TJ\n");
                open = false;
            }
            if (!open)
            {
                place(g.x, g.y);
                open = true;
                origin = g.x;
                pen = 0;
                line = g.y;
            }
            else
            {
                // The nearest whole number to pen - place, halves away from zero.
                const double place = (g.x - origin) * thousandthsPerPixel;
                const long long nearest = RoundToInteger(place);
                long long adjust = pen - nearest;
                const double half = double(nearest) - place;
                // `nearest` rounded the place and not the difference, which matters at exact
                // halves. With pen 600 and place 524.5 the difference is 75.5, but 600 - 525 gives
                // 75; the correction makes it 76.
                if (half == 0.5 && adjust >= 0)
                    ++adjust;
                else if (half == -0.5 && adjust <= 0)
                    --adjust;
                if (adjust)
                {
                    out.Int(adjust);
                    // The pen follows the rounded adjustment that was written, so the error of one
                    // glyph is not carried on to the next.
                    pen -= adjust;
                }
            }
            out.Glyph(g.index);
            pen += g.width;
        }
        if (open)
            out.Put("] TJ\n");
        out.Flush();
    }
}

void PdfDocument::FillRect(double left, double top, double width, double height, COLORREF color,
                           const RECT& clip)
{
    // An empty or reversed rectangle is dropped here, so WritePage need not test for it.
    if (!m_inPage || width <= 0 || height <= 0)
        return;
    Page::Op op{};
    op.kind = Page::Kind::Fill;
    op.color = color;
    op.clip = clip;
    op.values[0] = left;
    op.values[1] = top;
    op.values[2] = width;
    op.values[3] = height;
    m_page->ops.push_back(op);
}

void PdfDocument::Line(double x1, double y1, double x2, double y2, double width, COLORREF color,
                       const RECT& clip)
{
    if (!m_inPage)
        return;
    Page::Op op{};
    op.kind = Page::Kind::Line;
    op.color = color;
    op.clip = clip;
    op.values[0] = x1;
    op.values[1] = y1;
    op.values[2] = x2;
    op.values[3] = y2;
    // The fifth value, which lines alone use; the other kinds leave it at zero.
    op.values[4] = width;
    m_page->ops.push_back(op);
}

void PdfDocument::Image(const uint32_t* pixels, int width, int height, const RECT& dest,
                        const RECT& clip)
{
    // Refused before memory is sized from width and height, which the product below relies on
    // being positive.
    if (!m_inPage || !pixels || width <= 0 || height <= 0 || dest.right <= dest.left ||
        dest.bottom <= dest.top)
        return;
    const size_t count = size_t(width) * size_t(height);
    std::string rgb(count * 3, '\0');
    std::string alpha(count, '\0');
    bool translucent = false;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t p = pixels[i];
        const unsigned a = p >> 24;
        unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        if (a != 255)
        {
            translucent = true;
            if (a)
            {
                // The colours come multiplied by their alpha, and PDF wants them plain: 64 at
                // alpha 128 gives (64 * 255 + 64) / 128 = 128. The limit of 255 catches colours
                // greater than their alpha. At alpha 0 there is nothing to divide by, and the
                // pixel does not show.
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
        }
        rgb[i * 3] = static_cast<char>(r);
        rgb[i * 3 + 1] = static_cast<char>(g);
        rgb[i * 3 + 2] = static_cast<char>(b);
        alpha[i] = static_cast<char>(a);
    }
    auto stream = [&](int number, const std::string& data, const char* space, int mask) {
        const std::string packed = Deflate(data);
        // Kept in the page and not written at once, because the file is written by the other
        // thread. WritePage puts these objects before the page's content.
        std::string& s = m_page->objects.emplace_back(number, std::string()).second;
        s = "<< /Type /XObject /Subtype /Image /Width ";
        AppendInt(s, width);
        s += " /Height ";
        AppendInt(s, height);
        s += " /ColorSpace ";
        s += space;
        s += " /BitsPerComponent 8";
        if (mask)
        {
            s += " /SMask ";
            AppendInt(s, mask);
            s += " 0 R";
        }
        // Empty means compression failed. The data then goes in as it is, and the filter must be
        // left out or a reader would try to unpack it.
        if (!packed.empty())
            s += " /Filter /FlateDecode";
        s += " /Length ";
        AppendInt(s, static_cast<long long>(packed.empty() ? data.size() : packed.size()));
        s += " >>\nstream\n";
        s += packed.empty() ? data : packed;
        s += "\nendstream\nendobj\n";
    };
    // An opaque picture gets no mask, which saves a whole stream. The mask is numbered first, as
    // the picture's dictionary refers to it.
    const int mask = translucent ? NewObject() : 0;
    if (mask)
        stream(mask, alpha, "/DeviceGray", 0);
    const int image = NewObject();
    stream(image, rgb, "/DeviceRGB", mask);
    m_pageImages.push_back(image);
    Page::Op op{};
    op.kind = Page::Kind::Image;
    op.clip = clip;
    op.values[0] = dest.left;
    op.values[1] = dest.top;
    op.values[2] = dest.right;
    op.values[3] = dest.bottom;
    // WritePage builds the /Im name from this number, the same one EndPage lists among the
    // resources.
    op.first[0] = static_cast<uint32_t>(image);
    m_page->ops.push_back(op);
}

void PdfDocument::WriteFont(Font& font)
{
    // The font's file, read in place when FreeType holds it in memory (a file it maps), copied
    // otherwise; the face stays locked while the file is read.
    std::string data;
    std::string_view bytes;
    FT_Face face = cairo_ft_scaled_font_lock_face(font.scaled);
    if (face)
    {
        FT_ULong length = 0;
        if (FT_Load_Sfnt_Table(face, 0, 0, nullptr, &length) == 0 && length)
        {
            // The view points into the face's own memory here, so it is valid only until the face
            // is unlocked. That is why the unlocking waits until the bytes are written.
            if (face->stream && face->stream->base && face->stream->size == length)
                bytes = std::string_view(reinterpret_cast<const char*>(face->stream->base), length);
            else
            {
                data.resize(length);
                if (FT_Load_Sfnt_Table(face, 0, 0, reinterpret_cast<FT_Byte*>(data.data()),
                                       &length))
                    data.clear();
                bytes = data;
            }
        }
    }
    // Only the glyphs drawn, when the file is one the subsetter reads; the whole file otherwise.
    std::string name = font.name;
    std::string subset;
    if (font.trueType && !bytes.empty())
    {
        std::set<unsigned> used;
        for (const auto& [index, glyph] : font.glyphs)
            used.insert(index);
        subset = SubsetTrueType(bytes, used);
        if (!subset.empty())
        {
            // An empty subset means the file could not be cut down; `bytes` then still shows the
            // whole file and the name stays without a tag.
            bytes = subset;
            // A subset's name starts with a tag of six capitals of its own.
            std::string tag;
            // The resource number in base 26, lowest digit first, so fonts of one document differ:
            // 1 gives BAAAAA and 27 gives BBAAAA.
            for (int i = 0, n = font.resource; i < 6; ++i, n /= 26)
                tag += static_cast<char>('A' + n % 26);
            name = tag + "+" + font.name;
        }
    }
    // Four objects numbered ahead, since each refers to another by number: the Type0 font names
    // the CID font and the map, the CID font names the descriptor, and the descriptor names the
    // file.
    const int file = NewObject();
    const int descriptor = NewObject();
    const int cid = NewObject();
    const int unicode = NewObject();
    std::string s;
    BeginObject(file);
    s = "<< /Length ";
    AppendInt(s, static_cast<long long>(bytes.size()));
    if (font.trueType)
    {
        // Length1 is the length of the font program unpacked. The stream is not compressed, so
        // both lengths are the same.
        s += " /Length1 ";
        AppendInt(s, static_cast<long long>(bytes.size()));
    }
    else
        s += " /Subtype /OpenType";
    s += " >>\nstream\n";
    Write(s);
    Write(bytes);
    Write("\nendstream\nendobj\n");
    if (face)
        cairo_ft_scaled_font_unlock_face(font.scaled);

    BeginObject(descriptor);
    s = "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [";
    for (int i = 0; i < 4; ++i)
    {
        AppendInt(s, font.bbox[i]);
        s += i < 3 ? " " : "]";
    }
    s += " /ItalicAngle 0 /Ascent ";
    AppendInt(s, font.ascent);
    s += " /Descent ";
    AppendInt(s, font.descent);
    s += " /CapHeight ";
    AppendInt(s, font.ascent);
    s += " /StemV 80 ";
    s += font.trueType ? "/FontFile2 " : "/FontFile3 ";
    AppendInt(s, file);
    s += " 0 R >>\nendobj\n";
    Write(s);

    BeginObject(cid);
    s = "<< /Type /Font /Subtype ";
    s += font.trueType ? "/CIDFontType2" : "/CIDFontType0";
    // The same name, with its tag if there is one, must stand in the descriptor, here and in the
    // Type0 font.
    s += " /BaseFont /" + name +
         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
         " /FontDescriptor ";
    AppendInt(s, descriptor);
    s += " 0 R";
    // The codes in the text are the glyph ids themselves, and this entry tells a reader to take
    // them so for TrueType outlines. The embedded file must therefore keep the ids the pages use.
    if (font.trueType)
        s += " /CIDToGIDMap /Identity";
    s += " /W [";
    for (const auto& [index, glyph] : font.glyphs)
    {
        // Each width is listed by itself as "36 [667]". They have to be the widths FormatText
        // reckoned with, or the adjustments in the text would be off.
        AppendInt(s, index);
        s += " [";
        AppendInt(s, glyph.width);
        s += "] ";
    }
    s += "] >>\nendobj\n";
    Write(s);

    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<unsigned, const std::u16string*>> mapped;
    for (const auto& [index, glyph] : font.glyphs)
        if (!glyph.text.empty())
            mapped.emplace_back(index, &glyph.text);
    for (size_t at = 0; at < mapped.size(); at += 100)
    {
        // A CMap block may hold at most 100 entries, so 250 glyphs are written as blocks of 100,
        // 100 and 50, each with its own count.
        const size_t n = std::min<size_t>(100, mapped.size() - at);
        AppendInt(cmap, static_cast<long long>(n));
        cmap += " beginbfchar\n";
        for (size_t i = at; i < at + n; ++i)
        {
            cmap += '<';
            AppendHex4(cmap, mapped[i].first);
            cmap += "> <";
            // All units of the glyph's text are written one after the other: a ligature for "fi"
            // maps to <00660069>, and a character beyond 16 bits to its surrogate pair.
            for (char16_t unit : *mapped[i].second)
                AppendHex4(cmap, unit);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    BeginObject(unicode);
    s = "<< /Length ";
    AppendInt(s, static_cast<long long>(cmap.size()));
    s += " >>\nstream\n";
    Write(s);
    Write(cmap);
    Write("\nendstream\nendobj\n");

    // Written under the number that FontOf handed out at the first use, since the pages already
    // refer to it.
    BeginObject(font.object);
    s = "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
        " /Encoding /Identity-H /DescendantFonts [";
    AppendInt(s, cid);
    s += " 0 R] /ToUnicode ";
    AppendInt(s, unicode);
    s += " 0 R >>\nendobj\n";
    Write(s);
}

bool PdfDocument::Finish()
{
    // A second call writes nothing more and gives the same answer as the first.
    if (m_finished)
        return !m_failed;
    // A page left open is ended as usual and so becomes part of the file. This must come before
    // Drain, which waits for it too.
    if (m_inPage)
        EndPage();
    m_finished = true;
    // The pages first, then the fonts they used, on this thread once the pages are written.
    Drain();
    for (auto& font : m_fonts)
        WriteFont(*font);
    std::string s;
    BeginObject(m_pagesObject);
    s = "<< /Type /Pages /Kids [";
    // In the order the pages were ended, which is the order a reader shows them in.
    for (int page : m_pages)
    {
        AppendInt(s, page);
        s += " 0 R ";
    }
    s += "] /Count ";
    AppendInt(s, static_cast<long long>(m_pages.size()));
    s += " >>\nendobj\n";
    Write(s);
    const int catalog = NewObject();
    BeginObject(catalog);
    s = "<< /Type /Catalog /Pages ";
    AppendInt(s, m_pagesObject);
    s += " 0 R >>\nendobj\n";
    Write(s);
    // One entry for each number handed out, so that the table and /Size agree with the counter.
    m_offsets.resize(static_cast<size_t>(m_objects), 0);
    // Taken before the table is written, because startxref must give the offset of the word "xref"
    // itself.
    const size_t xref = m_offset;
    s = "xref\n0 ";
    AppendInt(s, static_cast<long long>(m_offsets.size() + 1));
    s += "\n0000000000 65535 f \n";
    for (size_t offset : m_offsets)
    {
        char entry[24];
        // Each entry must be exactly 20 bytes, since readers work out its place from the object
        // number: ten digits, five digits, the letter and the spaces, with a space and a newline
        // at the end.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        s += entry;
    }
    s += "trailer\n<< /Size ";
    AppendInt(s, static_cast<long long>(m_offsets.size() + 1));
    s += " /Root ";
    AppendInt(s, catalog);
    s += " 0 R >>\nstartxref\n";
    AppendInt(s, static_cast<long long>(xref));
    s += "\n%%EOF\n";
    Write(s);
    // The last bytes are still in the buffer. Only after this does m_failed tell whether the whole
    // file reached the sink.
    Flush();
    return !m_failed;
}
} // namespace platform
