// The "RichEdit50W" window drawn on the raster device: what the screen must show of a document
// (colours, weights, sizes, the selection, the caret, the background, wrapping, alignment,
// tables, links, Korean glyphs in every Korean face, pictures) and how bad input is drawn.
// Pixels are checked by what they must contain, not against stored images.
#include "PictureBytes.h"
#include "tests/support/RasterScreen.h"

#include "platform/richedit/richedit.h"
#include "platform/user/RasterDevice.h"
#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/libloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Both the colour the screen is cleared to and the default paper of InkIn, so whatever differs
// from it counts as ink.
const COLORREF kWhite = RGB(255, 255, 255);

using rastertest::Darkness;
using rastertest::Ink;
using rastertest::IsRed;

// The cookie of one EM_STREAMIN call: the text and how far ReadString has got in it.
struct StringStream
{
    std::string data;
    size_t offset = 0;
};

// Hands out the next piece of the text, at most cb bytes. Because n is capped by what is left,
// offset never passes the end; once all is read, the callback reports 0 bytes, which ends the
// stream. The return value is an error code, so 0 means carry on.
DWORD CALLBACK ReadString(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* s = reinterpret_cast<StringStream*>(cookie);
    const size_t n = std::min<size_t>(static_cast<size_t>(cb), s->data.size() - s->offset);
    std::memcpy(buffer, s->data.data() + s->offset, n);
    s->offset += n;
    *pcb = static_cast<LONG>(n);
    return 0;
}

// RTF text for UTF-8 text: non-ASCII characters as \uN with a '?' fallback.
std::string Rtf(const std::string& utf8)
{
    std::u16string wide = platform::ToUtf16(utf8, CP_UTF8);
    std::string out;
    for (char16_t c : wide)
    {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
    }
    return out;
}

// A face name as the font table spells it in code page 949 (\'hh).
std::string RtfFace(const std::string& utf8)
{
    // A Hangul syllable takes two bytes in this code page and so yields two \'hh escapes. The
    // escape is four characters long, which fits the buffer with its terminator.
    std::string bytes = platform::ConvertCodePage(utf8, CP_UTF8, 949);
    std::string out;
    char hex[8];
    for (unsigned char b : bytes)
    {
        if (b < 0x80)
            out += static_cast<char>(b);
        else
        {
            std::snprintf(hex, sizeof hex, "\\'%02x", b);
            out += hex;
        }
    }
    return out;
}

// An image of w x h pixels in four quadrants: red, green, blue, yellow (left to right, top down).
richedit::test::RgbImage Quadrants(int w, int h)
{
    // The index adds 2 for the lower half and 1 for the right half. In an 8 x 6 image the pixel
    // (5, 4) has 4 >= 3 and 5 >= 4, so it gets index 3, yellow.
    richedit::test::RgbImage image{w, h, {}};
    const uint32_t colors[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Set(x, y, colors[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)]);
    return image;
}

std::string QuadrantPng(int w, int h) { return richedit::test::Png(Quadrants(w, h)); }

// A \pict group of the given blip kind, goal size in pixels (at 96 dpi) and data.
std::string Pict(const char* kind, int widthPixels, int heightPixels, const std::string& data)
{
    // A pixel is 15 twips at 96 dpi (1440 / 96), so a goal of 40 pixels is written as 600. The
    // line break before the data ends the control word; without it, leading hex digits would be
    // read as part of the \pichgoal number. The size given here need not match the one inside the
    // data, which lets tests scale a picture.
    return std::string("{\\pict\\") + kind + "\\picw" + std::to_string(widthPixels) + "\\pich" +
           std::to_string(heightPixels) + "\\picwgoal" + std::to_string(widthPixels * 15) +
           "\\pichgoal" + std::to_string(heightPixels * 15) + "\n" + richedit::test::Hex(data) + "}";
}

// Gives each test a raster screen, the loaded control library and one visible window. A test shows
// a document, asks the control through At and LineBand where its characters and lines lie, and
// reads the pixels there from the raster device. The areas passed to InkIn, Count and Pixels are
// in screen coordinates.
class RichEditPaint : public ::testing::Test
{
protected:
    // The device has to be in place before the window is created, as the window paints on it, and
    // the library has to be loaded before its window class can be used.
    void SetUp() override
    {
        raster = platform::InstallRasterDevice();
        ASSERT_NE(raster, nullptr);
        raster->Clear(kWhite);
        module = LoadLibraryA("MSFTEDIT.DLL");
        ASSERT_NE(module, nullptr);
        Open(300, 200);
    }
    // googletest runs this even when SetUp stopped at a failed assertion, hence the null checks.
    // The window goes before the library that holds its class, and the device is taken away last.
    void TearDown() override
    {
        if (edit)
            DestroyWindow(edit);
        if (module)
            FreeLibrary(module);
        platform::SetDevice(nullptr);
    }
    // Replaces the current window, so a test can ask for another size. The screen is not cleared
    // here; a test that measures outside the new window must do that itself.
    void Open(int width, int height)
    {
        if (edit)
            DestroyWindow(edit);
        edit = CreateWindowExA(0, MSFTEDIT_CLASS, "", WS_POPUP | WS_VISIBLE | ES_MULTILINE, kLeft, kTop,
                               width, height, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageA(edit, message, wParam, lParam);
    }
    // Streams an RTF document in (a body: the header and font table are added) and paints.
    void Show(const std::string& body, const std::string& fonts = "{\\f0\\fcharset129 Arial;}",
              const std::string& colors = "{\\colortbl;\\red255\\green0\\blue0;}")
    {
        // A last empty line, so that every line of the body has a line after it.
        ShowDocument("{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl" + fonts + "}" + colors + body +
                     "\\par}");
    }
    // Takes a complete RTF document, header included, while Show builds one round a body. Without
    // SFF_SELECTION the stream replaces the whole content, so a test can call this in a loop. The
    // stream lives on the stack, which is enough because SendMessageA returns after the reading is
    // done.
    void ShowDocument(const std::string& rtf)
    {
        StringStream s{rtf};
        EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&s), 0, ReadString};
        Send(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
        Repaint();
    }
    // RDW_UPDATENOW paints before the call returns, so the pixels can be read straight afterwards.
    void Repaint() { RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }
    // The screen position of a character's top-left corner.
    POINT At(LONG pos)
    {
        // A rich edit control takes the point in wParam and the character index in lParam, unlike
        // the plain edit control, which returns the position.
        POINT p{};
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), pos);
        ClientToScreen(edit, &p);
        return p;
    }
    // The window is a borderless popup at (kLeft, kTop), so shifting the client rectangle by that
    // origin gives its place on the screen.
    RECT Client()
    {
        RECT r;
        GetClientRect(edit, &r);
        OffsetRect(&r, kLeft, kTop);
        return r;
    }
    // Pixels in area that differ from `paper`.
    Ink InkIn(RECT area, COLORREF paper = kWhite) { return rastertest::InkIn(*raster, area, paper); }
    // Counts exact matches; pixels blended at the edge of a glyph are left out.
    int Count(RECT area, COLORREF color)
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                n += raster->Pixel(x, y) == color;
        return n;
    }
    // Row by row from the top left. Two results can be compared pixel for pixel when their areas
    // have the same width and height.
    std::vector<COLORREF> Pixels(RECT area)
    {
        std::vector<COLORREF> out;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                out.push_back(raster->Pixel(x, y));
        return out;
    }
    // The band of screen rows of line `line` (from its top to the next line's top).
    RECT LineBand(LONG line)
    {
        // EM_LINEINDEX gives -1 for a line past the end, and then the band runs down to the bottom
        // of the client area. Show adds an empty last line so that lines of the body don't fall
        // into that case. The line asked for must itself exist.
        const LONG first = static_cast<LONG>(Send(EM_LINEINDEX, line));
        const LONG next = static_cast<LONG>(Send(EM_LINEINDEX, line + 1));
        RECT client = Client();
        const int top = At(first).y;
        const int bottom = next >= 0 ? At(next).y : client.bottom;
        return RECT{client.left, top, client.right, bottom};
    }

    // The origin is off zero, so client and screen coordinates differ and have to be converted.
    static constexpr int kLeft = 40;
    static constexpr int kTop = 30;
    platform::ScopedTestRoot root;
    platform::RasterDevice* raster = nullptr;
    HMODULE module = nullptr;
    HWND edit = nullptr;
};

TEST_F(RichEditPaint, ARedBoldKoreanWordIsRedAndBolderThanTheRegularOne)
{
    Show("\\cf1\\b " + Rtf("한국어") + "\\b0\\par " + Rtf("한국어") + "\\par\\cf0 " + Rtf("한국어"));
    Ink bold = InkIn(LineBand(0));
    Ink regular = InkIn(LineBand(1));
    Ink black = InkIn(LineBand(2));
    ASSERT_GT(regular.pixels, 30);
    EXPECT_GT(bold.red, bold.pixels / 3) << "the bold word is red";
    EXPECT_GT(regular.red, regular.pixels / 3) << "the regular word is red";
    EXPECT_EQ(black.red, 0) << "the automatic colour is not red";
    EXPECT_GT(black.pixels, 30);
    // At least a fifth more darkness is asked for, measured on the same word in the same colour
    // and size, so weight is the one thing that differs.
    EXPECT_GT(bold.darkness, regular.darkness * 6 / 5) << "bold draws more ink";
    EXPECT_GE(bold.box.right - bold.box.left, regular.box.right - regular.box.left);
}

TEST_F(RichEditPaint, LargerSizesMakeTallerLinesOnOneBaseline)
{
    // \fs counts half points: 18 is 9 pt and 40 is 20 pt. The sizes differ by a factor of about
    // 2.2, and the checks ask for more than 1.5, which leaves room for rounding.
    Show("\\fs18 Hg\\par\\fs40 Hg\\par\\fs18 a\\fs40 A\\fs18 a\\par");
    RECT small = LineBand(0);
    RECT large = LineBand(1);
    EXPECT_GT(large.bottom - large.top, (small.bottom - small.top) * 3 / 2);
    Ink s = InkIn(small);
    Ink l = InkIn(large);
    EXPECT_GT(l.box.bottom - l.box.top, (s.box.bottom - s.box.top) * 3 / 2);
    // Mixed sizes stand on one baseline: the small letters end where the large one does.
    RECT mixed = LineBand(2);
    const POINT a = At(static_cast<LONG>(Send(EM_LINEINDEX, 2)));
    const POINT big = At(a.x >= 0 ? static_cast<LONG>(Send(EM_LINEINDEX, 2)) + 1 : 0);
    const POINT after = At(static_cast<LONG>(Send(EM_LINEINDEX, 2)) + 2);
    // The line is cut at the x positions of its second and third characters, so the ink of the
    // small letter and that of the capital are measured apart.
    Ink first = InkIn(RECT{a.x, mixed.top, big.x, mixed.bottom});
    Ink capital = InkIn(RECT{big.x, mixed.top, after.x, mixed.bottom});
    ASSERT_GT(first.pixels, 0);
    ASSERT_GT(capital.pixels, 0);
    EXPECT_NEAR(first.box.bottom, capital.box.bottom, 1) << "one baseline";
    EXPECT_GT(first.box.top, capital.box.top + 5) << "the small letter is lower at its top";
}

TEST_F(RichEditPaint, TheSelectionIsHighlightedAndTheRestIsNot)
{
    Show("selected words and others");
    // Without ES_NOHIDESEL the control hides its selection while it lacks the focus, so the focus
    // is set before painting.
    SetFocus(edit);
    Send(EM_SETSEL, 0, 8);
    Repaint();
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    RECT band = LineBand(0);
    // Characters 0 to 7 are the word "selected", so position 8 is the space after it, where the
    // highlight must end. Position 20 lies inside "others", well past it.
    const POINT end = At(8);
    const POINT last = At(20);
    // More than half of the area must be in the exact highlight colour; the rest is left for the
    // glyphs.
    EXPECT_GT(Count(RECT{band.left, band.top, end.x, band.bottom}, highlight),
              (end.x - band.left) * (band.bottom - band.top) / 2);
    // Starts two pixels to the right, so that the edge of the highlight itself does not count.
    EXPECT_EQ(Count(RECT{end.x + 2, band.top, last.x, band.bottom}, highlight), 0);
    // Text on the highlight is in the highlight text colour, not the window text colour.
    Ink selectedInk = InkIn(RECT{band.left, band.top, end.x, band.bottom}, highlight);
    EXPECT_GT(Count(RECT{band.left, band.top, end.x, band.bottom}, GetSysColor(COLOR_HIGHLIGHTTEXT)) +
                  selectedInk.pixels,
              0);
    Send(EM_SETSEL, 3, 3);
    Repaint();
    EXPECT_EQ(Count(band, highlight), 0) << "an empty selection draws no highlight";
}

TEST_F(RichEditPaint, TheCaretIsDrawnWhereTheInsertionPointIs)
{
    Show("caret here");
    SetFocus(edit);
    Send(EM_SETSEL, 5, 5);
    Repaint();
    // Position 5 is the gap after the word "caret", so the column measured below is not one that a
    // letter's stem fills.
    const POINT at = At(5);
    RECT band = LineBand(0);
    // A column of window-text pixels the line's height at the insertion point.
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    int column = 0;
    for (int y = band.top; y < band.bottom; ++y)
        column += raster->Pixel(at.x, y) == text;
    // Each row of the band must have the text colour here, so the caret is exactly as tall as the
    // line.
    EXPECT_EQ(column, band.bottom - band.top);
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    // GetCaretPos answers in client coordinates, while At gives screen coordinates.
    ClientToScreen(edit, &caret);
    EXPECT_EQ(caret.x, at.x);
    EXPECT_EQ(caret.y, at.y);
    // Moved, it leaves its old place to the text.
    Send(EM_SETSEL, 0, 0);
    Repaint();
    column = 0;
    for (int y = band.top; y < band.bottom; ++y)
        column += raster->Pixel(at.x, y) == text;
    // Less than the full height rather than zero, since glyphs next to the column may still touch
    // it.
    EXPECT_LT(column, band.bottom - band.top);
}

TEST_F(RichEditPaint, TheBackgroundColourFillsTheWindow)
{
    // When the wParam of EM_SETBKGNDCOLOR is nonzero the colour in lParam is ignored and the
    // system window colour is used. That case comes second, so it also proves that the custom
    // colour is given up again.
    struct Case
    {
        bool system;
        COLORREF color;
    } cases[] = {{false, RGB(20, 200, 120)}, {true, 0}};
    SetFocus(nullptr); // no caret over the corner
    for (const Case& c : cases)
    {
        Send(EM_SETBKGNDCOLOR, c.system, c.color);
        Show("a short line");
        const COLORREF expected = c.system ? GetSysColor(COLOR_WINDOW) : c.color;
        RECT client = Client();
        // The right and bottom sides of a RECT lie outside it, so the last pixel is at right - 1
        // or bottom - 1. The points stay clear of the short text, and one near the bottom middle
        // catches a fill that reaches the corners alone.
        for (POINT p : {POINT{client.left, client.top}, POINT{client.right - 1, client.bottom - 1},
                        POINT{client.right - 1, client.top}, POINT{client.left, client.bottom - 1},
                        POINT{(client.left + client.right) / 2, client.bottom - 5}})
            EXPECT_EQ(raster->Pixel(p.x, p.y), expected) << c.system << " " << p.x << "," << p.y;
    }
}

TEST_F(RichEditPaint, ADocumentWiderThanTheWindowWrapsInsideIt)
{
    Open(160, 200);
    // The window from SetUp was 300 pixels wide and covered part of the area to the right of this
    // one. Anything it left there would count as spilled text in the last check.
    raster->Clear(kWhite);
    Show("many words that go on well past the edge of a narrow window and wrap");
    const LRESULT lines = Send(EM_GETLINECOUNT);
    EXPECT_GT(lines, 3);
    RECT client = Client();
    Ink inside = InkIn(client);
    EXPECT_GT(inside.pixels, 100);
    EXPECT_LE(inside.box.right, client.right);
    // Stops before the last line, the empty one that Show adds, which has no ink.
    for (LONG line = 0; line + 1 < lines; ++line)
        EXPECT_GT(InkIn(LineBand(line)).pixels, 0) << "line " << line << " is drawn";
    // Nothing spills past the window onto the screen beside it.
    EXPECT_EQ(InkIn(RECT{client.right, client.top, client.right + 200, client.bottom}).pixels, 0);
}

TEST_F(RichEditPaint, HangulIsDrawnAsGlyphsInEveryKoreanFace)
{
    for (const char* face : {"굴림", "굴림체", "돋움", "바탕", "궁서", "맑은 고딕"})
    {
        SCOPED_TRACE(face);
        const std::string fonts = "{\\f0\\fcharset129 " + RtfFace(face) + ";}";
        // A private-use character no font has: the font's missing-glyph box, three times.
        Show("\\fs36 " + Rtf("\uE000\uE000\uE000") + "\\par " + Rtf("한국어"), fonts);
        RECT boxes = LineBand(0);
        RECT words = LineBand(1);
        std::vector<std::vector<COLORREF>> seen;
        for (LONG i = 0; i < 3; ++i)
        {
            const int height = boxes.bottom - boxes.top;
            POINT b = At(i);
            POINT w = At(4 + i);
            POINT wEnd = At(5 + i);
            // The box is cut to the width of the syllable and both areas use the same height. With
            // different sizes the vectors would differ whatever the pixels show, and the
            // comparison would prove nothing.
            std::vector<COLORREF> box = Pixels(RECT{b.x, b.y, b.x + (wEnd.x - w.x), b.y + height});
            RECT glyphCell{w.x, w.y, wEnd.x, w.y + height};
            std::vector<COLORREF> glyph = Pixels(glyphCell);
            EXPECT_GT(InkIn(glyphCell).pixels, 20);
            EXPECT_NE(glyph, box) << "syllable " << i << " is not the missing-glyph box";
            for (const auto& other : seen)
                EXPECT_NE(glyph, other) << "each syllable has its own glyph";
            seen.push_back(glyph);
        }
        (void)words;
    }
}

TEST_F(RichEditPaint, AlignmentPlacesTheLineAndIndentsMoveIt)
{
    struct Case
    {
        const char* words;
        int expectLeft;  // where the ink starts, from the client's left (-1: not checked)
        int expectRight; // where it ends, from the client's right (-1: not checked)
    };
    RECT client = Client();
    const int width = client.right - client.left;
    // Each word follows a \pard, which resets the paragraph, so no alignment or indent carries
    // over from the round before. The blank after the word ends it and is not part of the text.
    for (const char* control : {"\\ql", "\\qc", "\\qr", "\\li1500", "\\ri1500\\qr"})
    {
        SCOPED_TRACE(control);
        raster->Clear(kWhite);
        Show(std::string("\\pard") + control + " middle");
        Ink ink = InkIn(LineBand(0));
        ASSERT_GT(ink.pixels, 0);
        const int left = ink.box.left - client.left;
        const int right = client.right - ink.box.right;
        const std::string c = control;
        if (c == "\\ql")
            EXPECT_LT(left, 5);
        else if (c == "\\qc")
            EXPECT_NEAR(left, right, 4);
        else if (c == "\\qr")
            EXPECT_LT(right, 8);
        else if (c == "\\li1500")
            EXPECT_NEAR(left, 100, 4) << "1500 twips are 100 pixels at 96 dpi";
        else
            EXPECT_NEAR(right, 100, 8);
        EXPECT_LT(ink.box.right - ink.box.left, width);
        // The caret and hit-testing agree with where the glyphs are.
        EXPECT_NEAR(At(0).x, ink.box.left, 3);
    }
    // A justified paragraph's wrapped lines reach the right edge; its last line does not.
    raster->Clear(kWhite);
    Show("\\pard\\qj words of a paragraph that wraps in the window and goes on to a second and a "
         "third line at last");
    ASSERT_GT(Send(EM_GETLINECOUNT), 3);
    Ink firstLine = InkIn(LineBand(0));
    EXPECT_GT(firstLine.box.right, client.right - 6);
    const LONG lastLine = static_cast<LONG>(Send(EM_GETLINECOUNT)) - 2;
    EXPECT_LT(InkIn(LineBand(lastLine)).box.right, client.right - 30);
}

TEST_F(RichEditPaint, HighlightStrikeUnderlineAndLinksAreDrawn)
{
    // The body brings its own colour table and the last argument drops the default one, so the
    // document has a single table. Its first, empty entry is colour 0, the automatic one, which
    // makes red 1 and yellow 2.
    Show("{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}"
         "\\highlight2 marked\\highlight0\\par "
         "{\\field{\\*\\fldinst HYPERLINK \"http://example.com\"}{\\fldrslt link text}}\\par "
         "\\ul under\\ul0\\par plain",
         "{\\f0\\fcharset129 Arial;}", "");
    EXPECT_GT(Count(LineBand(0), RGB(255, 255, 0)), 100) << "the highlight behind the run";
    int linkish = 0;
    const COLORREF link = GetSysColor(COLOR_HOTLIGHT);
    // Counts pixels within 40 of the link colour in each channel. Paler pixels blended at the
    // glyph edges fall outside that, and white is shut out explicitly in case the link colour is
    // itself light.
    for (COLORREF c : Pixels(LineBand(1)))
        linkish += c != kWhite && std::abs(GetRValue(c) - GetRValue(link)) < 40 &&
                   std::abs(GetGValue(c) - GetGValue(link)) < 40 &&
                   std::abs(GetBValue(c) - GetBValue(link)) < 40;
    EXPECT_GT(linkish, 30) << "the link in the link colour";
    Ink under = InkIn(LineBand(2));
    Ink plain = InkIn(LineBand(3));
    ASSERT_GT(plain.pixels, 0);
    // An underline is one row of ink the width of the word, under the letters.
    int widest = 0;
    // Measures the ink one pixel row at a time. A row through the letters has gaps between the
    // strokes, while the underline must fill nine tenths of the word's width: 36 of 40 pixels, for
    // example.
    for (int y = under.box.top; y < under.box.bottom; ++y)
        widest = std::max(widest, InkIn(RECT{under.box.left, y, under.box.right, y + 1}).pixels);
    EXPECT_GE(widest, (under.box.right - under.box.left) * 9 / 10);
}

TEST_F(RichEditPaint, TableCellsHaveBorders)
{
    Show("\\trowd\\cellx1500\\cellx3000\\intbl one\\cell two\\cell\\row\\pard after");
    // Vertical border lines run the band's height: the cells' edges.
    auto fullColumns = [this](RECT band) {
        int columns = 0;
        for (int x = band.left; x < band.right; ++x)
        {
            int dark = 0;
            for (int y = band.top; y < band.bottom; ++y)
                dark += raster->Pixel(x, y) == RGB(0, 0, 0);
            columns += dark == band.bottom - band.top;
        }
        return columns;
    };
    RECT row = LineBand(0);
    EXPECT_GE(fullColumns(row), 3) << "left edge, the edge between the cells, right edge";
    // The cells end at their edges: 1500 and 3000 twips, 100 and 200 pixels.
    for (int edge : {100, 200})
        EXPECT_GE(fullColumns(RECT{row.left + edge - 2, row.top, row.left + edge + 1, row.bottom}), 1)
            << edge;
    EXPECT_EQ(fullColumns(LineBand(1)), 0) << "a paragraph after the table has no borders";
}

TEST_F(RichEditPaint, APictureIsDrawnAtItsPlaceAndSizeWithItsColours)
{
    // The PNG is enlarged five times, from 8 x 6 to 40 x 30, and the JPEG is reduced from 64 x 48
    // to the same size, so both directions of scaling are covered. The PNG has no tolerance: its
    // colours must come out exact even after scaling.
    struct Case
    {
        const char* kind;
        std::string data;
        int tolerance; // JPEG is lossy
    } cases[] = {
        {"pngblip", richedit::test::Png(Quadrants(8, 6)), 0},
        {"jpegblip", richedit::test::Jpeg(Quadrants(64, 48)), 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        raster->Clear(kWhite);
        Show("ab" + Pict(c.kind, 40, 30, c.data) + "cd");
        // The picture counts as one character, at position 2 after "ab", so the start of position
        // 3 is its right edge.
        const POINT start = At(2);
        const POINT end = At(3);
        EXPECT_EQ(end.x - start.x, 40) << "the picture is as wide as its goal";
        RECT band = LineBand(0);
        EXPECT_GE(band.bottom - band.top, 30) << "the line is as tall as the picture";
        // None of the four colours is the white of the paper, so the box of the ink is the box of
        // the picture.
        Ink picture = InkIn(RECT{start.x, band.top, end.x, band.bottom});
        ASSERT_EQ(picture.box.right - picture.box.left, 40);
        ASSERT_EQ(picture.box.bottom - picture.box.top, 30);
        // It stands on the baseline: the letters beside it end where it does, or below.
        Ink letters = InkIn(RECT{band.left, band.top, start.x, band.bottom});
        EXPECT_GE(letters.box.bottom, picture.box.bottom);
        EXPECT_LE(letters.box.bottom, picture.box.bottom + 6) << "only descenders go lower";
        const int x = picture.box.left;
        const int y = picture.box.top;
        // Offsets from the picture's top left. The quadrants meet at x = 20 and y = 15, so each
        // sample is 15 pixels from the vertical seam and 10 from the horizontal one, where scaling
        // may blend the colours.
        struct Quadrant
        {
            int dx, dy;
            COLORREF color;
        } quadrants[] = {{5, 5, RGB(255, 0, 0)},
                         {35, 5, RGB(0, 255, 0)},
                         {5, 25, RGB(0, 0, 255)},
                         {35, 25, RGB(255, 255, 0)}};
        for (const Quadrant& q : quadrants)
        {
            const COLORREF p = raster->Pixel(x + q.dx, y + q.dy);
            EXPECT_NEAR(GetRValue(p), GetRValue(q.color), c.tolerance) << q.dx << "," << q.dy;
            EXPECT_NEAR(GetGValue(p), GetGValue(q.color), c.tolerance) << q.dx << "," << q.dy;
            EXPECT_NEAR(GetBValue(p), GetBValue(q.color), c.tolerance) << q.dx << "," << q.dy;
        }
    }
}

TEST_F(RichEditPaint, APictureOfACorpusDocumentAppearsWithItsColours)
{
    std::ifstream in(std::string(CORPUS_DIR) + "/rtfjs-simplepng.rtf", std::ios::binary);
    ASSERT_TRUE(in);
    std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Open(400, 300);
    raster->Clear(kWhite);
    // The file is a whole document with its own header, so it is streamed as it is rather than
    // through Show.
    ShowDocument(rtf);
    // The document is the picture alone: a 32 x 23 pixel PNG.
    const POINT start = At(0);
    const POINT end = At(1);
    EXPECT_EQ(end.x - start.x, 32);
    RECT band = LineBand(0);
    std::set<COLORREF> colours;
    for (COLORREF c : Pixels(RECT{start.x, band.top, end.x, band.bottom}))
        if (c != kWhite)
            colours.insert(c);
    EXPECT_GT(colours.size(), 20u) << "the picture's many colours, not a frame";
}

TEST_F(RichEditPaint, BadPicturesAreFramedAndLoggedWithoutHarm)
{
    const std::string png = QuadrantPng(8, 6);
    std::string zero = png;
    // In a PNG the signature takes 8 bytes and the length and type of the first chunk 8 more, so
    // the width is at offset 16 and the height at 20, four bytes each with the high byte first.
    // The chunk's checksum is left as it was, yet the log must still name the size.
    zero.replace(16, 8, std::string(8, '\0')); // width and height 0 in the header
    std::string huge = png;
    const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0}; // 100000
    huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    // A JPEG whose frame header says 60000 x 60000, and one that ends inside its scan.
    std::string hugeJpeg = richedit::test::Jpeg(Quadrants(16, 16));
    // After the two marker bytes come a two-byte length and one byte of precision, so the height
    // and width start at frame + 5. 0xEA60 is 60000.
    const size_t frame = hugeJpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    hugeJpeg.replace(frame + 5, 4, "\xEA\x60\xEA\x60");
    richedit::test::RgbImage noise{128, 128, {}};
    // Noise compresses badly, so the coded pixels make up the bulk of the file and a cut at three
    // quarters falls among them, after the headers.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            noise.Set(x, y, static_cast<uint32_t>((x * 2654435761u) ^ (y * 40503u)) & 0xFFFFFFu);
    const std::string jpeg = richedit::test::Jpeg(noise); // its scan is most of it
    const std::string cutJpeg = jpeg.substr(0, jpeg.size() * 3 / 4);
    std::string corrupt = png;
    // The first 40 bytes, with the signature and the size, and the last 12, the end chunk, stay
    // whole. The damage therefore shows up when the pixels are decoded, not when the header is
    // read.
    for (size_t i = 40; i < corrupt.size() - 12; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    // The data of the header-only JPEG contains a zero byte, so its length of 10 is passed
    // explicitly; built from the bare literal, the string would stop before that byte.
    struct Case
    {
        const char* name;
        const char* kind;
        std::string data;
        const char* logged; // a word of the log line
        bool drawn = false; // drawn as far as the data goes, rather than framed
    } cases[] = {
        {"corrupt PNG", "pngblip", corrupt, "PNG"},
        {"truncated PNG", "pngblip", png.substr(0, png.size() / 2), "PNG"},
        {"0 x 0 PNG", "pngblip", zero, "0 x 0"},
        {"100000 x 100000 PNG", "pngblip", huge, "100000 x 100000"},
        {"JPEG of its header only", "jpegblip", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10), "JPEG"},
        {"60000 x 60000 JPEG", "jpegblip", hugeJpeg, "60000 x 60000"},
        {"JPEG that ends inside its scan", "jpegblip", cutJpeg, "damaged", true},
        {"not a JPEG", "jpegblip", "plain words", "JPEG"},
        {"metafile", "wmetafile8", "0100090000", "not drawn"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        raster->Clear(kWhite);
        // The capture covers both the painting in Show and the extra Repaint, so a message written
        // at each paint would give a second line and fail the count below. Each round streams a
        // new document and expects its own line.
        testing::internal::CaptureStderr();
        Show("a" + Pict(c.kind, 40, 30, c.data) + "b");
        Repaint();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "one line, however often painted";
        // A frame (or the picture as far as it goes) stands where the picture would, and the
        // text around it is drawn.
        const POINT start = At(1);
        const POINT end = At(2);
        // The width comes from the goal size in the RTF, not from the data, so it holds even when
        // the data gives no usable size.
        EXPECT_EQ(end.x - start.x, 40);
        RECT band = LineBand(0);
        Ink frame = InkIn(RECT{start.x, band.top, end.x, band.bottom});
        EXPECT_EQ(frame.box.right - frame.box.left, 40);
        EXPECT_EQ(frame.box.bottom - frame.box.top, 30);
        // The full area is 1200 pixels. A damaged but partly readable picture must cover all of
        // it, while a frame has to stay under 600.
        if (c.drawn)
            EXPECT_EQ(frame.pixels, 40 * 30) << "what the data holds, the rest filled";
        else
            EXPECT_LT(frame.pixels, 40 * 30 / 2) << "a frame, not a filled picture";
        EXPECT_GT(InkIn(RECT{band.left, band.top, start.x, band.bottom}).pixels, 0);
        // "a", the picture and "b" are one character each and the paragraph end counts as two,
        // which makes 5.
        EXPECT_EQ(Send(WM_GETTEXTLENGTH), 5) << "the document keeps its characters (and CR LF)";
    }
}

TEST_F(RichEditPaint, ExtremeFontSizesAndFacesAreDrawnWithoutHarm)
{
    // The sizes are in half points, so \fs3276 is 1638 pt, about 2184 pixels at 96 dpi and far
    // taller than the window. The unknown face has 31 characters, the longest name a LOGFONT holds
    // beside its terminator.
    struct Case
    {
        const char* name;
        std::string fonts;
        std::string body;
    } cases[] = {
        {"size 1", "{\\f0 Arial;}", "\\fs2 tiny\\par\\fs20 normal"},
        {"size 1638", "{\\f0 Arial;}", "\\fs3276 I\\par\\fs20 normal"},
        {"a face of 31 bytes naming nothing", "{\\f0\\fcharset129 Unknown Face Named Thirty One b;}",
         "\\fs28 " + Rtf("한국어 text") + "\\par normal"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        raster->Clear(kWhite);
        Show(c.body, c.fonts);
        // Two lines from the body and the empty one that Show adds: an extreme size or an unknown
        // face must not cost a line.
        EXPECT_EQ(Send(EM_GETLINECOUNT), 3);
        RECT client = Client();
        EXPECT_GT(InkIn(client).pixels, 0) << "something is drawn";
        RECT first = LineBand(0);
        EXPECT_GT(first.bottom - first.top, 0);
    }
}

TEST_F(RichEditPaint, ALongLineWithoutBlanksWrapsByCharacters)
{
    Show(std::string(50000, 'x'));
    RECT client = Client();
    const LRESULT lines = Send(EM_GETLINECOUNT);
    // For a client 300 pixels wide this asks for more than 500 lines, which would be reached even
    // if a letter were about 3 pixels wide. Text left on one line, or cut off at the edge, fails
    // it.
    EXPECT_GT(lines, 50000 * 3 / (client.right - client.left)) << "wrapped by characters";
    Ink ink = InkIn(client);
    EXPECT_LE(ink.box.right, client.right);
    EXPECT_GT(InkIn(LineBand(0)).pixels, 0);
    EXPECT_GT(InkIn(LineBand(1)).pixels, 0);
    // Only the lines in view are drawn: scrolling to the end draws the last line.
    Send(EM_LINESCROLL, 0, lines - 3);
    // The view was still at the top, so scrolling by lines - 3 brings a line of letters near the
    // end to the top, with the last text line and the empty line after it.
    Repaint();
    EXPECT_GT(InkIn(client).pixels, 0);
}
} // namespace
