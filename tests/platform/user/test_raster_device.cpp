// The raster device: text and shapes drawn through GDI become the right pixels, the project's
// font configuration maps the faces Korean documents name to installed fonts, and the screen
// reads back as a PNG.
#include "platform/user/RasterDevice.h"
#include "tests/support/RasterScreen.h"
#include "platform/user/winuser.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The ground colour of the tests: SetUp clears the screen to it and InkIn is given it as the
// ground to tell ink from, so a pixel equal to it counts as not drawn on.
const COLORREF kWhite = RGB(255, 255, 255);

using rastertest::Darkness;
using rastertest::Ink;
using rastertest::IsRed;

// A font by face name (UTF-8, given to the LOGFONT in code page 949) and pixel em height.
LOGFONTA Font(const std::string& faceUtf8, int pixels, int weight = FW_NORMAL)
{
    // Zeroed first because string::copy writes no terminator. At most 31 bytes go into the 32-byte
    // name, so the last byte stays 0 even for a face that fills it.
    LOGFONTA lf{};
    // A negative height asks for the em height, a positive one for the whole cell.
    // AFontOfACellHeightFillsThatCell overwrites this field to get the second meaning.
    lf.lfHeight = -pixels;
    lf.lfWeight = weight;
    lf.lfCharSet = HANGEUL_CHARSET;
    std::string face = platform::ConvertCodePage(faceUtf8, CP_UTF8, 949);
    face.copy(lf.lfFaceName, sizeof(lf.lfFaceName) - 1);
    return lf;
}

// Gives each test a freshly cleared raster device and a screen DC. Tests draw through the GDI
// calls on dc and check the result through raster, which reads the pixels of that same screen.
class Raster : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device must be in place before GetDC, so that the DC draws on it. A failed assertion
        // here skips the test body but still runs TearDown, which is why dc is checked for null
        // there.
        raster = platform::InstallRasterDevice();
        ASSERT_NE(raster, nullptr) << "the fonts could not be configured";
        raster->Clear(kWhite);
        dc = GetDC(nullptr);
    }
    void TearDown() override
    {
        if (dc)
            ReleaseDC(nullptr, dc);
        // Puts the default device back, which TheHeadlessDeviceStaysTheDefault depends on when it
        // runs in the same process. The DC is released first, while its device is still installed.
        // The raster pointer is not to be used after this.
        platform::SetDevice(nullptr);
    }

    // Draws text at (x, y) of the screen in the font and colour; its extent.
    SIZE Draw(const LOGFONTA& lf, const std::u16string& text, int x, int y, COLORREF color = 0)
    {
        HFONT font = CreateFontIndirectA(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, color);
        // Transparent mode leaves the cell behind the glyphs untouched, so whatever differs from
        // white afterwards is ink. The mode and the text colour stay set on dc after the call.
        SetBkMode(dc, TRANSPARENT);
        auto* w = reinterpret_cast<LPCWSTR>(text.c_str());
        TextOutW(dc, x, y, w, static_cast<int>(text.size()));
        SIZE size{};
        // Measured while the font is still selected, so the extent belongs to the font just drawn
        // with.
        GetTextExtentPoint32W(dc, w, static_cast<int>(text.size()), &size);
        // The font has to leave the DC before it is deleted.
        SelectObject(dc, old);
        DeleteObject(font);
        return size;
    }

    Ink InkIn(RECT area) const { return rastertest::InkIn(*raster, area, kWhite); }
    // Row by row, with right and bottom excluded. Two areas of equal size give vectors of equal
    // length, which can be compared pixel for pixel.
    std::vector<COLORREF> Pixels(RECT area) const
    {
        std::vector<COLORREF> out;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                out.push_back(raster->Pixel(x, y));
        return out;
    }

    platform::ScopedTestRoot root;
    platform::RasterDevice* raster = nullptr;
    HDC dc = nullptr;
};

TEST_F(Raster, ARedWordIsRedPixelsInsideItsMeasuredCell)
{
    SIZE size = Draw(Font("Arial", 20), u"Red", 10, 10, RGB(255, 0, 0));
    ASSERT_GT(size.cx, 0);
    Ink ink = InkIn(RECT{0, 0, 200, 60});
    ASSERT_GT(ink.pixels, 30);
    int red = 0;
    // Counts over the whole ink box, white gaps included; those are not red and add nothing.
    for (COLORREF c : Pixels(ink.box))
        red += IsRed(c);
    EXPECT_GT(red, ink.pixels / 3) << "most of the ink is red";
    // White has equal red and green, and a blend of red with white has more red than green, so
    // both pass. Only a pixel with more green than red fails.
    for (COLORREF c : Pixels(ink.box))
        EXPECT_GE(GetRValue(c), GetGValue(c)) << "no pixel leans away from red";
    // The measured cell holds the ink: measuring and drawing use the same font.
    EXPECT_GE(ink.box.left, 9);
    // The text starts at x = 10 and one pixel of overhang is allowed on each side: with a width of
    // 35 the ink may reach from 9 to 46. Vertically there is no such allowance.
    EXPECT_LE(ink.box.right, 10 + size.cx + 1);
    EXPECT_GE(ink.box.top, 10);
    EXPECT_LE(ink.box.bottom, 10 + size.cy);
}

TEST_F(Raster, BoldIsDarkerAndNoNarrower)
{
    SIZE regular = Draw(Font("Arial", 16), u"Quillaret", 10, 10);
    SIZE bold = Draw(Font("Arial", 16, FW_BOLD), u"Quillaret", 10, 50);
    // The two bands meet at row 45 and do not overlap, so each holds the ink of one line only.
    Ink r = InkIn(RECT{0, 5, 300, 45});
    Ink b = InkIn(RECT{0, 45, 300, 85});
    ASSERT_GT(r.pixels, 0);
    // Bold has to be more than a quarter darker: a regular darkness of 1000 needs more than 1250.
    EXPECT_GT(b.darkness, r.darkness * 5 / 4);
    EXPECT_GT(bold.cx, regular.cx);
    EXPECT_GE(b.box.right - b.box.left, r.box.right - r.box.left);
}

TEST_F(Raster, LargerSizesAreTallerInMetricsAndInk)
{
    // Points to pixels at 96 dpi: 9 points give 12 pixels and 20 points give 26.67, rounded to 27.
    // That ratio of 2.25 leaves ample room above the 3/2 asked for below.
    LOGFONTA small = Font("굴림", MulDiv(9, 96, 72));
    LOGFONTA large = Font("굴림", MulDiv(20, 96, 72));
    Draw(small, u"Hg한", 10, 10);
    Draw(large, u"Hg한", 10, 60);
    Ink s = InkIn(RECT{0, 0, 300, 50});
    Ink l = InkIn(RECT{0, 50, 300, 120});
    ASSERT_GT(s.pixels, 0);
    EXPECT_GT(l.box.bottom - l.box.top, (s.box.bottom - s.box.top) * 3 / 2);
    TEXTMETRICA tmSmall, tmLarge;
    // Asked of the device directly with the LOGFONT; no DC or font object takes part.
    raster->GetTextMetrics(small, &tmSmall);
    raster->GetTextMetrics(large, &tmLarge);
    EXPECT_GT(tmLarge.tmHeight, tmSmall.tmHeight * 3 / 2);
    EXPECT_EQ(tmLarge.tmHeight, tmLarge.tmAscent + tmLarge.tmDescent);
}

TEST_F(Raster, AFontOfACellHeightFillsThatCell)
{
    for (int cell : {12, 20, 33})
    {
        LOGFONTA lf = Font("돋움", 0);
        // Positive, so the number is the height of the cell and not of the em.
        lf.lfHeight = cell;
        TEXTMETRICA tm;
        raster->GetTextMetrics(lf, &tm);
        EXPECT_NEAR(tm.tmHeight, cell, 1) << cell;
        // Internal leading is the cell height less the em height, so a value above 0 shows that
        // the em was made smaller to fit the cell.
        EXPECT_GT(tm.tmInternalLeading, 0) << cell;
    }
}

TEST_F(Raster, KoreanAndLatinFacesMapToInstalledFonts)
{
    // One face name and the fonts expected for each script. The Latin faces draw "A" in their own
    // substitute but take Hangul from NanumGothic, and a face that is unknown or empty gets
    // NanumGothic for both.
    struct Case
    {
        const char* face;
        const char* latin;  // the font that draws "A"
        const char* hangul; // the font that draws a syllable
    } cases[] = {
        {"굴림", "NanumGothic", "NanumGothic"},
        {"굴림체", "NanumGothicCoding", "NanumGothicCoding"},
        {"돋움", "NanumGothic", "NanumGothic"},
        {"바탕", "NanumMyeongjo", "NanumMyeongjo"},
        {"궁서", "NanumMyeongjo", "NanumMyeongjo"},
        {"맑은 고딕", "NanumBarunGothic", "NanumBarunGothic"},
        {"Gulim", "NanumGothic", "NanumGothic"},
        {"Batang", "NanumMyeongjo", "NanumMyeongjo"},
        {"Arial", "Liberation Sans", "NanumGothic"},
        {"Times New Roman", "Liberation Serif", "NanumGothic"},
        {"Courier New", "Liberation Mono", "NanumGothic"},
        {"Unknown Face Named Thirty One b", "NanumGothic", "NanumGothic"}, // 31 bytes
        {"", "NanumGothic", "NanumGothic"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(raster->FaceDrawn(Font(c.face, 16), u"A"), c.latin) << c.face;
        EXPECT_EQ(raster->FaceDrawn(Font(c.face, 16), u"\uD55C"), c.hangul) << c.face;
    }
}

TEST_F(Raster, HangulSyllablesAreDrawnNotMissingGlyphBoxes)
{
    for (const char* face : {"굴림", "굴림체", "돋움", "바탕", "궁서", "맑은 고딕"})
    {
        SCOPED_TRACE(face);
        // Each face starts on a white screen, since all of them draw at the same places.
        raster->Clear(kWhite);
        LOGFONTA lf = Font(face, 24);
        // A private-use character no font has: what a missing glyph looks like in this font.
        SIZE missing = Draw(lf, u"\uE000", 10, 10);
        RECT missingCell{10, 10, 10 + missing.cx, 10 + missing.cy};
        std::vector<COLORREF> box = Pixels(missingCell);
        std::vector<std::vector<COLORREF>> seen;
        int x = 10;
        // A string object rather than the bare literal, because looping over the literal would
        // also visit its terminating zero. The temporary lives as long as the loop.
        for (char16_t syllable : std::u16string(u"한국어"))
        {
            SIZE size = Draw(lf, std::u16string(1, syllable), x, 50);
            // Takes the size of the missing glyph's cell, not the syllable's own. With another
            // size the vectors would differ in length and the comparisons below would pass
            // whatever was drawn.
            RECT cell{x, 50, x + missing.cx, 50 + missing.cy};
            std::vector<COLORREF> glyph = Pixels(cell);
            EXPECT_GT(InkIn(RECT{x, 50, x + size.cx, 50 + size.cy}).pixels, 20);
            EXPECT_NE(glyph, box);
            for (const auto& other : seen)
                EXPECT_NE(glyph, other) << "each syllable has its own glyph";
            seen.push_back(glyph);
            // Moves on by the syllable's own width plus a gap of 10, to keep neighbours apart.
            x += size.cx + 10;
        }
    }
}

TEST_F(Raster, MeasuredWidthsAddUpToTheExtentAndPairsCountOnce)
{
    LOGFONTA lf = Font("바탕", 18);
    // The indices used below count UTF-16 units: A 0, b 1, space 2, the two syllables 3 and 4, tab
    // 5, the surrogate pair 6 and 7, x 8.
    std::u16string text = u"Ab 한국\t\U0001F600x";
    std::vector<int> widths(text.size());
    // Fills one width per UTF-16 unit, so the buffer needs as many entries as the text has units.
    raster->MeasureText(lf, text, widths.data());
    int sum = 0;
    for (int w : widths)
        sum += w;
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()),
                          &size);
    SelectObject(dc, old);
    DeleteObject(font);
    // The device's own widths and the extent GDI reports for the selected font must agree exactly,
    // without rounding differences.
    EXPECT_EQ(size.cx, sum);
    EXPECT_GT(widths[3], widths[0]) << "a syllable is wider than a Latin letter";
    EXPECT_EQ(widths[5], widths[2]) << "a tab measures as a space";
    EXPECT_GT(widths[6], 0);
    EXPECT_EQ(widths[7], 0) << "the second half of a pair";
    EXPECT_GT(widths[8], 0);
}

TEST_F(Raster, ShapesAndOpaqueTextBackgrounds)
{
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    // Right and bottom are excluded: the last pixel filled is (59, 39), and (60, 40) stays white.
    RECT fill{20, 20, 60, 40};
    FillRect(dc, &fill, green);
    EXPECT_EQ(raster->Pixel(20, 20), RGB(0, 200, 0));
    EXPECT_EQ(raster->Pixel(59, 39), RGB(0, 200, 0));
    EXPECT_EQ(raster->Pixel(60, 40), kWhite);
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(dc, blue);
    MoveToEx(dc, 100, 10, nullptr);
    LineTo(dc, 150, 10);
    EXPECT_EQ(raster->Pixel(120, 10), RGB(0, 0, 255));
    EXPECT_EQ(raster->Pixel(120, 11), kWhite);
    HGDIOBJ oldBrush = SelectObject(dc, green);
    Rectangle(dc, 200, 20, 240, 60);
    EXPECT_EQ(raster->Pixel(200, 30), RGB(0, 0, 255)) << "the frame in the pen";
    EXPECT_EQ(raster->Pixel(220, 40), RGB(0, 200, 0)) << "the inside in the brush";
    // Pen and brush are taken out of the DC before they are deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(blue);
    DeleteObject(green);

    LOGFONTA lf = Font("굴림", 16);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 0));
    SetTextColor(dc, 0);
    // Two blanks come before the full stop, so the pixel checked lies in the first blank's cell,
    // where only the background colour can show.
    TextOutW(dc, 10, 100, reinterpret_cast<LPCWSTR>(u"  ."), 3);
    EXPECT_EQ(raster->Pixel(11, 101), RGB(255, 255, 0)) << "the background behind the blanks";
    SelectObject(dc, oldFont);
    DeleteObject(font);
}

TEST_F(Raster, PensDrawAsWideAsTheyAre)
{
    // A pen of width 0 still draws a line one pixel wide.
    struct Case
    {
        int width;
        int rows; // of a horizontal line
    } cases[] = {{0, 1}, {1, 1}, {3, 3}, {6, 6}};
    int y = 20;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        HPEN pen = CreatePen(PS_SOLID, c.width, RGB(0, 0, 255));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 20, y, nullptr);
        LineTo(dc, 120, y);
        int rows = 0;
        // Looks at 17 rows around the line, at a column far from both ends, so that the shape of
        // the ends does not matter.
        for (int dy = -8; dy <= 8; ++dy)
            rows += raster->Pixel(70, y + dy) == RGB(0, 0, 255);
        EXPECT_EQ(rows, c.rows);
        // A rectangle's frame is as wide, inside the rectangle.
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        // The rectangle is 16 rows high, so at row y even the 6-pixel frame shows only its left
        // side: the top part ends at y - 3 and the bottom part begins at y + 2.
        Rectangle(dc, 200, y - 8, 260, y + 8);
        int frame = 0;
        for (int dx = 0; dx < 10; ++dx)
            frame += raster->Pixel(200 + dx, y) == RGB(0, 0, 255);
        EXPECT_EQ(frame, c.rows);
        EXPECT_EQ(raster->Pixel(199, y), kWhite);
        SelectObject(dc, old);
        DeleteObject(pen);
        // The next line lies 30 rows down, clear of this case's rectangle and of the rows it
        // counted.
        y += 30;
    }
}

TEST_F(Raster, AWindowIsFilledWithItsClassBackground)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "rasterbackground";
    wc.hbrBackground = CreateSolidBrush(RGB(10, 20, 200));
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND w = CreateWindowExA(0, "rasterbackground", "", WS_POPUP | WS_VISIBLE, 50, 60, 120, 80,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    // Erases at once instead of waiting for a message loop; DefWindowProcA answers the erase by
    // filling with the class brush.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // The first corner, a point in the middle and the last corner: 50 + 120 - 1 = 169 and 60 + 80
    // - 1 = 139.
    for (POINT p : {POINT{50, 60}, POINT{110, 100}, POINT{169, 139}})
        EXPECT_EQ(raster->Pixel(p.x, p.y), RGB(10, 20, 200)) << p.x << "," << p.y;
    EXPECT_EQ(raster->Pixel(49, 60), kWhite);
    EXPECT_EQ(raster->Pixel(170, 139), kWhite);

    std::string path = root.Path() + "/screen.png";
    ASSERT_TRUE(platform::SnapshotScreen(path));
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // cairo returns an error surface rather than null when the file cannot be read, so the status
    // has to be checked before the data is used.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // The picture has the size of the window, not of the screen, so its pixel 0 is the window's
    // top left corner.
    EXPECT_EQ(cairo_image_surface_get_width(png), 120);
    EXPECT_EQ(cairo_image_surface_get_height(png), 80);
    auto* pixel = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(png));
    // The mask drops the top byte, which is no colour. The rest is red, green, blue from high to
    // low: 0x0A, 0x14 and 0xC8 are 10, 20 and 200.
    EXPECT_EQ(pixel[0] & 0xFFFFFF, 0x0A14C8u) << "the window's blue, read back";
    cairo_surface_destroy(png);
    DestroyWindow(w);
    DeleteObject(wc.hbrBackground);
}

TEST_F(Raster, ExtremeSizesAndUnknownFacesDrawWithoutHarm)
{
    // 1638 points at 96 dpi are 2184 pixels.
    for (int pixels : {1, MulDiv(1638, 96, 72), 100000})
    {
        SCOPED_TRACE(pixels);
        LOGFONTA lf = Font("Unknown Face Named Thirty One b", pixels);
        TEXTMETRICA tm;
        raster->GetTextMetrics(lf, &tm);
        EXPECT_GT(tm.tmHeight, 0);
        // A bound on the height reported: for the request of 100000 pixels it must be 8192 or
        // less, so such a size is not taken literally.
        EXPECT_LE(tm.tmHeight, 2 * 4096);
        SIZE size = Draw(lf, u"Aa한", 0, 0);
        EXPECT_GE(size.cx, 0);
    }
    LOGFONTA big = Font("Arial", MulDiv(1638, 96, 72));
    raster->Clear(kWhite);
    Draw(big, u"I", 0, 0);
    EXPECT_GT(InkIn(RECT{0, 0, 400, 768}).pixels, 1000) << "a very large letter is drawn";
    // An area wholly off the screen gives false, and so does a path in a folder that does not
    // exist.
    EXPECT_FALSE(raster->WritePng(root.Path() + "/none.png", RECT{-50, -50, -10, -10}));
    EXPECT_FALSE(raster->WritePng(root.Path() + "/no/such/folder.png", RECT{}));
}

TEST_F(Raster, AMemoryDcDrawsOnItsBitmapAndBitBltShowsIt)
{
    HDC memory = CreateCompatibleDC(dc);
    // Without a bitmap of its own a memory DC has nothing to draw on: the screen stays white.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 40, 30};
    FillRect(memory, &all, red);
    EXPECT_EQ(raster->Pixel(5, 5), kWhite);

    HBITMAP bitmap = CreateCompatibleBitmap(dc, 40, 30);
    ASSERT_NE(bitmap, nullptr);
    // The bitmap selected before is kept, because this one can only be deleted once another has
    // taken its place.
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Only columns 0 to 19 are red. The letter goes at x = 22, on the untouched half, so the two
    // can be checked apart after the copy.
    RECT left{0, 0, 20, 30};
    FillRect(memory, &left, red);
    SetBkMode(memory, TRANSPARENT);
    LOGFONTA lf = Font("Arial", 14);
    HFONT font = CreateFontIndirectA(&lf);
    SelectObject(memory, font);
    TextOutW(memory, 22, 5, reinterpret_cast<LPCWSTR>(u"H"), 1);
    EXPECT_EQ(InkIn(RECT{0, 0, 100, 100}).pixels, 0) << "drawing on the bitmap leaves the screen";

    EXPECT_TRUE(BitBlt(dc, 100, 50, 40, 30, memory, 0, 0, SRCCOPY));
    EXPECT_EQ(raster->Pixel(105, 60), RGB(255, 0, 0)) << "the bitmap's red half";
    EXPECT_EQ(raster->Pixel(99, 60), kWhite) << "nothing left of the copy";
    // Bitmap column 20 lands on screen column 120, so this area is the half with the letter and
    // holds none of the red.
    Ink letter = InkIn(RECT{120, 50, 140, 80});
    EXPECT_GT(letter.pixels, 10) << "the letter drawn on the bitmap";
    // A part of the bitmap, from inside it.
    EXPECT_TRUE(BitBlt(dc, 200, 50, 10, 10, memory, 15, 0, SRCCOPY));
    // The copy starts at bitmap column 15: screen column 202 shows column 17, still red, and 208
    // shows column 23, past the red edge at 20.
    EXPECT_EQ(raster->Pixel(202, 55), RGB(255, 0, 0));
    EXPECT_EQ(raster->Pixel(208, 55), kWhite);
    // A bitmap selected into a DC is not deleted; a window DC takes none.
    EXPECT_FALSE(DeleteObject(bitmap));
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr);
    SelectObject(memory, old);
    SelectObject(memory, GetStockObject(SYSTEM_FONT));
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteObject(font);
    DeleteObject(red);
    DeleteDC(memory);
    // A bitmap with no width is refused with null.
    EXPECT_EQ(CreateCompatibleBitmap(dc, 0, 10), nullptr);
}

// Does without the Raster fixture, whose SetUp would already have installed the device. With no
// raster device there is no current raster and a snapshot returns false; installing one changes
// that, and SetDevice(nullptr) undoes it.
TEST(RasterDevices, TheHeadlessDeviceStaysTheDefault)
{
    platform::ScopedTestRoot root;
    EXPECT_EQ(platform::CurrentRaster(), nullptr);
    EXPECT_FALSE(platform::SnapshotScreen(root.Path() + "/x.png"));
    ASSERT_NE(platform::InstallRasterDevice(), nullptr);
    EXPECT_NE(platform::CurrentRaster(), nullptr);
    platform::SetDevice(nullptr);
    EXPECT_EQ(platform::CurrentRaster(), nullptr);
}
} // namespace
