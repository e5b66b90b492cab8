// The headless device's metrics model, DrawTextA measuring and drawing with it, the drawing
// journal, GDI object rules, and the rectangle helpers and MulDiv.
#include "platform/user/Gdi.h"
#include "platform/user/HeadlessDevice.h"
#include "platform/user/winuser.h"

#include "platform/win/PlatformSettings.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Fixture with a screen DC whose selected font has height -12, from which the pixel counts below
// follow: 6 for a narrow character, 12 for a wide one, 12 for a line. The root member is built
// before SetUp and torn down after TearDown, so it spans each use of the DC.
class Gdi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dc = GetDC(nullptr);
        LOGFONTA lf{};
        // A negative height asks for the character height itself, without internal leading; this
        // model reports 12 as the line height too.
        lf.lfHeight = -12;
        font = CreateFontIndirectA(&lf);
        old = SelectObject(dc, font);
    }
    void TearDown() override
    {
        // The font must leave the DC before it is deleted, since a selected object refuses
        // deletion, and the DC is released last.
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(nullptr, dc);
    }

    platform::ScopedTestRoot root;
    HDC dc = nullptr;
    HFONT font = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(Gdi, MetricsModel)
{
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 12);
    EXPECT_EQ(tm.tmAscent, 10); // round(9.6)
    EXPECT_EQ(tm.tmDescent, 2);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    EXPECT_EQ(tm.tmMaxCharWidth, 12);
    struct Case
    {
        const char* text;
        LONG cx;
    };
    const Case cases[] = {
        {"", 0},
        {"M", 6},
        {"abc", 18},
        {"\xC7\xD1\xB1\xDB", 24},     // two Hangul syllables (949): 12 each
        {"a\xC7\xD1 b", 6 + 12 + 12}, // narrow, wide, space, narrow
        {"\x01", 0},                  // control characters take no room
    };
    for (const Case& c : cases)
    {
        // Starting at -1 shows that the call really writes both fields, also for the empty string,
        // which has width 0 but still a full line's height.
        SIZE size{-1, -1};
        // The count is in bytes, so a Hangul syllable uses up two of it and yields one 12-pixel
        // character.
        ASSERT_TRUE(GetTextExtentPoint32A(dc, c.text, static_cast<int>(strlen(c.text)), &size));
        EXPECT_EQ(size.cx, c.cx) << c.text;
        EXPECT_EQ(size.cy, 12);
    }
    SIZE size;
    // Here the count is in UTF-16 units: the ideographic space and the fullwidth A are wide, the x
    // narrow.
    EXPECT_TRUE(GetTextExtentPoint32W(dc, u"\u3000\uFF21x", 3, &size));
    EXPECT_EQ(size.cx, 12 + 12 + 6);
    EXPECT_FALSE(GetTextExtentPoint32A(dc, nullptr, 3, &size));
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
}

TEST_F(Gdi, DrawTextCalcRect)
{
    struct Case
    {
        const char* text;
        UINT format;
        RECT in;
        RECT out;
        int height;
    };
    // The rectangle keeps its left and top and takes its right and bottom from the text. Four
    // lines of "M" at 10,10 give 10 + 6 = 16 and 10 + 4 * 12 = 58. In the wrapped case "aaaa bbbb"
    // is 9 * 6 = 54, and adding " cccc" would make 84, over 60, so it breaks there. The tab moves
    // to the stop at 8 average widths, 48, and the "b" after it ends at 54.
    const Case cases[] = {
        // Four lines of "M", as a progress window measures its message area.
        {"M\nM\nM\nM",
         DT_CALCRECT | DT_NOCLIP | DT_NOPREFIX,
         {10, 10, 370, 120},
         {10, 10, 16, 58},
         48},
        {"ab\r\ncdef", DT_CALCRECT, {0, 0, 100, 100}, {0, 0, 24, 24}, 24},
        {"one line", DT_CALCRECT | DT_SINGLELINE, {5, 5, 6, 6}, {5, 5, 53, 17}, 12},
        // Word wrap at 60 pixels (10 narrow characters).
        {"aaaa bbbb cccc", DT_CALCRECT | DT_WORDBREAK, {0, 0, 60, 0}, {0, 0, 54, 24}, 24},
        // A word wider than the rectangle widens it.
        {"aaaaaaaaaaaaaaa b", DT_CALCRECT | DT_WORDBREAK, {0, 0, 60, 0}, {0, 0, 90, 24}, 24},
        {"&File", DT_CALCRECT, {0, 0, 100, 0}, {0, 0, 24, 12}, 12},
        {"&File", DT_CALCRECT | DT_NOPREFIX, {0, 0, 100, 0}, {0, 0, 30, 12}, 12},
        {"a\tb", DT_CALCRECT | DT_EXPANDTABS, {0, 0, 100, 0}, {0, 0, 54, 12}, 12},
        {"", DT_CALCRECT, {3, 3, 50, 50}, {3, 3, 3, 3}, 0},
    };
    for (const Case& c : cases)
    {
        // DT_CALCRECT writes its result into the rectangle, so each case works on a copy.
        RECT r = c.in;
        // A length of -1 means the text ends at its NUL. The return value is the height of the
        // text, not the bottom coordinate: 48 in the first case, where the bottom is 58.
        EXPECT_EQ(DrawTextA(dc, c.text, -1, &r, c.format), c.height) << c.text;
        EXPECT_EQ(r.left, c.out.left) << c.text;
        EXPECT_EQ(r.top, c.out.top) << c.text;
        EXPECT_EQ(r.right, c.out.right) << c.text;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.text;
    }
    EXPECT_TRUE(platform::DrawnTexts().empty()) << "DT_CALCRECT draws nothing";
}

TEST_F(Gdi, DrawTextPlacesLinesInTheJournal)
{
    RECT r{0, 0, 100, 40};
    // DT_VCENTER takes effect only together with DT_SINGLELINE. The text is 12 by 12 in a 100 by
    // 40 rectangle, so it starts at 44,14.
    DrawTextA(dc, "0%", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT wrap{10, 20, 70, 100};
    // The width to wrap in is 70 - 10 = 60. Each line is aligned on its own to the right edge at
    // 70, so the shorter second line starts further right, at 46, and one line height lower.
    DrawTextA(dc, "aaaa bbbb cccc", -1, &wrap, DT_WORDBREAK | DT_RIGHT);
    RECT narrow{0, 0, 40, 12};
    // The three dots take 18 of the 40 pixels; the 22 left hold three letters.
    DrawTextA(dc, "abcdefghij", -1, &narrow, DT_END_ELLIPSIS | DT_SINGLELINE);
    std::vector<platform::TextDraw> texts = platform::DrawnTexts();
    struct Expected
    {
        const char* bytes;
        int x;
        int y;
    };
    const Expected expected[] = {
        {"0%", (100 - 12) / 2, (40 - 12) / 2},
        {"aaaa bbbb", 70 - 54, 20},
        {"cccc", 70 - 24, 32},
        {"abc...", 0, 0}, // 6 narrow characters (36) fit in 40 pixels, 7 do not
    };
    // The count is asserted, not just expected, because the loop indexes the journal by the
    // expected rows.
    ASSERT_EQ(texts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(texts[i].bytes, expected[i].bytes) << i;
        EXPECT_EQ(texts[i].x, expected[i].x) << i;
        EXPECT_EQ(texts[i].y, expected[i].y) << i;
        EXPECT_EQ(texts[i].font.lfHeight, -12);
    }
}

TEST_F(Gdi, TextOutRecordsPositionColourAndWindow)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "PaintTarget";
    RegisterClassA(&wc);
    // A popup without border or caption has its client area at the window's own corner, so client
    // point 5,6 is 105,206 on the screen.
    HWND w = CreateWindowExA(0, "PaintTarget", "", WS_POPUP | WS_VISIBLE, 100, 200, 50, 50, nullptr,
                             nullptr, nullptr, nullptr);
    HDC wdc = GetDC(w);
    SetTextColor(wdc, RGB(1, 2, 3));
    SetBkMode(wdc, TRANSPARENT);
    EXPECT_TRUE(TextOutA(wdc, 5, 6, "hi", 2));
    ReleaseDC(w, wdc);
    // Passing the window picks out only the texts drawn on it. They can still be read after its DC
    // was released.
    std::vector<platform::TextDraw> texts = platform::DrawnTexts(w);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].x, 105) << "screen coordinates";
    EXPECT_EQ(texts[0].y, 206);
    EXPECT_EQ(texts[0].color, RGB(1, 2, 3));
    EXPECT_FALSE(texts[0].opaque);
    EXPECT_EQ(texts[0].text, u"hi");
}

TEST_F(Gdi, ObjectsSelectedIntoADcAreNotDeleted)
{
    HBRUSH b = CreateSolidBrush(RGB(9, 9, 9));
    HGDIOBJ before = SelectObject(dc, b);
    EXPECT_FALSE(DeleteObject(b)) << "still selected";
    // Putting the former brush back is what frees this one for deletion.
    SelectObject(dc, before);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_FALSE(DeleteObject(b)) << "already gone";
    EXPECT_EQ(SelectObject(dc, b), nullptr);
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects ignore it";
    // The success above deletes nothing: the stock brush still answers with its type.
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    LOGFONTA lf{};
    // GetObjectA returns the number of bytes it wrote, so a whole LOGFONTA shows that the handle
    // was found and is a font.
    EXPECT_EQ(GetObjectA(font, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, -12);
}

// Each handle is used just before it goes, so that it is the one found last, and must not be
// found after.
TEST_F(Gdi, AHandleThatIsGoneIsNotFoundAgain)
{
    HDC memory = CreateCompatibleDC(dc);
    // SetTextColor returns the colour that was set before, and CLR_INVALID only on failure, so
    // this tells whether the DC was found.
    EXPECT_NE(SetTextColor(memory, RGB(1, 2, 3)), CLR_INVALID);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(GetTextColor(memory), CLR_INVALID);
    EXPECT_FALSE(DeleteDC(memory)) << "already deleted";

    HDC window = GetDC(nullptr);
    EXPECT_NE(GetTextColor(window), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(nullptr, window), 1);
    EXPECT_EQ(GetTextColor(window), CLR_INVALID);

    HFONT gone = CreateFontA(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                             0, "Arial");
    LOGFONTA lf{};
    EXPECT_EQ(GetObjectA(gone, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    EXPECT_TRUE(DeleteObject(gone));
    EXPECT_EQ(GetObjectA(gone, sizeof(lf), &lf), 0);
    EXPECT_EQ(GetObjectType(gone), 0u);
    // The fixture's own DC is still good here; it is the deleted font that makes the selection
    // fail.
    EXPECT_EQ(SelectObject(dc, gone), nullptr);
}

TEST(Rects, HelpersAndMulDiv)
{
    RECT a{0, 0, 10, 10};
    RECT b{5, 5, 20, 20};
    RECT r;
    EXPECT_TRUE(IntersectRect(&r, &a, &b));
    // The cast turns the temporary RECT into something whose address can be taken; it lives until
    // the end of the full expression, long enough for the call.
    EXPECT_TRUE(EqualRect(&r, &(const RECT&)RECT{5, 5, 10, 10}));
    RECT far{30, 30, 40, 40};
    EXPECT_FALSE(IntersectRect(&r, &a, &far));
    // A failed intersection also empties the output, so the earlier result does not linger in it.
    EXPECT_TRUE(IsRectEmpty(&r));
    EXPECT_TRUE(UnionRect(&r, &a, &b));
    EXPECT_EQ(r.right, 20);
    EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 5})) << "right edge is outside";
    // Each edge moves outwards by the amount, so the width grows by 6 and the height by 4. The
    // offset then moves the left top corner from -3,-2 back to 0,0 and keeps that size.
    InflateRect(&a, 3, 2);
    EXPECT_TRUE(EqualRect(&a, &(const RECT&)RECT{-3, -2, 13, 12}));
    OffsetRect(&a, 3, 2);
    EXPECT_TRUE(EqualRect(&a, &(const RECT&)RECT{0, 0, 16, 14}));

    struct Case
    {
        int n, num, den, expected;
    };
    // MulDiv rounds to nearest with halves away from zero: 10 * 96 / 72 = 13.33 gives 13, while
    // 2.5 gives 3 and -2.5 gives -3. A zero divisor or a result beyond 32 bits gives -1:
    // 0x40000000 * 4 / 2 is 0x80000000, just one too large. The last row shows that the product
    // itself may exceed 32 bits as long as the quotient fits.
    const Case cases[] = {{9, 96, 72, 12},
                          {10, 96, 72, 13},
                          {-10, 96, 72, -13},
                          {5, 1, 2, 3},
                          {-5, 1, 2, -3},
                          {1, 1, 0, -1},
                          {0x7FFFFFFF, 2, 1, -1},
                          {0x40000000, 4, 2, -1},
                          {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.expected) << c.n << "*" << c.num << "/" << c.den;
}

TEST(SystemMetrics, ValuesAndNonClientMetrics)
{
    platform::ScopedTestRoot root;
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), platform::ScreenWidth());
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = 340; // without iPaddedBorderWidth
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 340, &ncm, 0));
    EXPECT_EQ(ncm.lfMessageFont.lfHeight, -12);
    // The structure was zeroed first, so a zero here means that the call wrote nothing past the
    // size given.
    EXPECT_EQ(ncm.iPaddedBorderWidth, 0) << "beyond the 340 bytes asked for";
    // A size that matches no known layout of the structure makes the call fail.
    ncm.cbSize = 12;
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 12, &ncm, 0));
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, platform::ScreenWidth());
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(240, 240, 240));
    // Repeated calls give the same handle: the brush belongs to the system, and callers do not
    // delete it.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
}
} // namespace

namespace
{
// A device of its own: every character 10 wide, 20 high; nothing drawn is kept.
class FixedDevice : public platform::Device
{
public:
    // Counts DrawText calls, which come one for each line of text.
    int drawn = 0;
    void GetTextMetrics(const LOGFONTA&, TEXTMETRICA* tm) override
    {
        *tm = TEXTMETRICA{};
        tm->tmHeight = 20;
        tm->tmAveCharWidth = 10;
    }
    // Fills one width for each UTF-16 unit; the caller provides the array and adds the widths up.
    void MeasureText(const LOGFONTA&, std::u16string_view text, int* widths) override
    {
        for (size_t i = 0; i < text.size(); ++i)
            widths[i] = 10;
    }
    // Gives the same answer for every index, and one that differs from the headless device's 96,
    // so the test can tell which device replied.
    int Caps(int) override { return 120; }
    void DrawText(const platform::TextDraw&) override { ++drawn; }
    void DrawShape(const platform::ShapeDraw&) override {}
};

TEST(Devices, AnInstalledDeviceMeasuresAndDraws)
{
    platform::ScopedTestRoot root;
    auto device = std::make_unique<FixedDevice>();
    // Ownership moves to the platform below; this pointer is for reading the counter and must not
    // be used once the device is taken out again.
    FixedDevice* raw = device.get();
    platform::SetDevice(std::move(device));
    HDC dc = GetDC(nullptr);
    SIZE size;
    GetTextExtentPoint32A(dc, "abc", 3, &size);
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 20);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 120);
    RECT r{0, 0, 100, 100};
    // Two lines of 20 make 40. Without DT_CALCRECT the lines are drawn as well, one call each.
    EXPECT_EQ(DrawTextA(dc, "a\nb", -1, &r, 0), 40);
    EXPECT_EQ(raw->drawn, 2);
    EXPECT_TRUE(platform::DrawnTexts().empty()) << "the headless journal was not used";
    ReleaseDC(nullptr, dc);
    platform::SetDevice(nullptr);
}

// A device that writes down each text it is given, after drawing (the first time) another
// text through a DC of its own while it is being given the first.
class NestingDevice : public FixedDevice
{
public:
    HDC inner = nullptr;
    std::vector<std::u16string> texts;
    std::vector<std::string> bytes;
    std::vector<std::vector<int>> advances;
    void DrawText(const platform::TextDraw& d) override
    {
        // The exchange clears inner before the nested call. Both DCs share this device, so
        // TextOutW comes back into this method, and with inner still set it would do so without
        // end.
        if (HDC dc = std::exchange(inner, nullptr))
            TextOutW(dc, 0, 0, reinterpret_cast<LPCWSTR>(u"inner"), 5);
        // Recorded only after the nested text, so "inner" comes first in the lists, and a buffer
        // shared between the two draws would show up as a changed outer text.
        texts.push_back(d.text);
        bytes.push_back(d.bytes);
        advances.push_back(d.dx);
    }
};

TEST(Devices, ADeviceIsGivenEachTextWholeAndItsBytesOnlyWhenItKeepsWhatItDraws)
{
    platform::ScopedTestRoot root;
    // Shared ownership, because two DCs and the test itself all refer to the one device.
    auto device = std::make_shared<NestingDevice>();
    HDC dc = platform::CreateDeviceDc(device);
    HDC inner = platform::CreateDeviceDc(device);
    device->inner = inner;
    const INT dx[] = {7, 8, 9};
    EXPECT_TRUE(ExtTextOutW(dc, 0, 0, 0, nullptr, reinterpret_cast<LPCWSTR>(u"abc"), 3, dx));
    EXPECT_TRUE(TextOutA(dc, 0, 0, "de", 2));
    EXPECT_EQ(device->texts, (std::vector<std::u16string>{u"inner", u"abc", u"de"}))
        << "a text drawn while another is being drawn leaves that one as it was";
    // Only the ExtTextOutW call passed advances; the nested text and the TextOutA one arrive with
    // an empty list.
    EXPECT_EQ(device->advances, (std::vector<std::vector<int>>{{}, {7, 8, 9}, {}}));
    EXPECT_EQ(device->bytes, (std::vector<std::string>{"", "", ""}))
        << "the code-page bytes go to a device that keeps what it draws only";
    DeleteDC(inner);
    DeleteDC(dc);
}
} // namespace

namespace
{
TEST_F(Gdi, PartialExtentsAndWhatFitsOfARun)
{
    // 6 pixels a narrow character, 12 a Hangul syllable, at 12 pixels.
    struct Case
    {
        std::u16string text;
        int maxExtent;
        int fit;
        std::vector<int> extents;
    } cases[] = {
        {u"abc", 100, 3, {6, 12, 18}},
        {u"abc", 12, 2, {6, 12, 18}},
        {u"a\uD55Cb", 17, 1, {6, 18, 24}},
        {u"", 10, 0, {}},
    };
    // The fit counts the leading characters whose running extent is at most the limit: with 12,
    // the extents 6 and 12 fit and 18 does not, so 2. The extents and the size cover the whole
    // run, also beyond what fits.
    for (const Case& c : cases)
    {
        std::vector<int> extents(c.text.size(), -1);
        int fit = -1;
        SIZE size{};
        ASSERT_TRUE(GetTextExtentExPointW(dc, reinterpret_cast<LPCWSTR>(c.text.c_str()),
                                          static_cast<int>(c.text.size()), c.maxExtent, &fit,
                                          extents.data(), &size));
        EXPECT_EQ(fit, c.fit) << c.maxExtent;
        EXPECT_EQ(extents, c.extents);
        EXPECT_EQ(size.cx, c.extents.empty() ? 0 : c.extents.back());
        EXPECT_EQ(size.cy, 12);
    }
    SIZE size{};
    EXPECT_FALSE(GetTextExtentExPointW(nullptr, reinterpret_cast<LPCWSTR>(u"a"), 1, 0, nullptr, nullptr, &size));
    EXPECT_FALSE(GetTextExtentExPointW(dc, nullptr, 3, 0, nullptr, nullptr, &size));
}

TEST_F(Gdi, ExtTextOutAdvancesArePerCharacterAndClipped)
{
    platform::Headless().ClearJournal();
    // Wide: one advance per unit. ANSI: one per byte, a double-byte character's two added.
    const INT wideDx[] = {10, 20, 30};
    ExtTextOutW(dc, 5, 6, 0, nullptr, reinterpret_cast<LPCWSTR>(u"a\uD55Cb"), 3, wideDx);
    const INT ansiDx[] = {10, 7, 8, 30};
    // The literal is split because a "b" directly after \xD1 would be read as another hex digit.
    // The four byte advances become three for the characters: 10, 7 + 8 = 15, and 30.
    ExtTextOutA(dc, 5, 6, 0, nullptr, "a\xC7\xD1" "b", 4, ansiDx);
    RECT clip{0, 0, 40, 40};
    ExtTextOutW(dc, 5, 6, ETO_CLIPPED, &clip, reinterpret_cast<LPCWSTR>(u"ab"), 2, nullptr);
    ExtTextOutW(dc, 5, 6, 0, nullptr, reinterpret_cast<LPCWSTR>(u"ab"), 2, nullptr);
    std::vector<platform::TextDraw> drawn = platform::DrawnTexts();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].dx, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(drawn[1].text, u"a\uD55Cb");
    EXPECT_EQ(drawn[1].dx, (std::vector<int>{10, 15, 30}));
    EXPECT_EQ(drawn[2].clip.right, 40) << "ETO_CLIPPED narrows the clip to the rectangle";
    EXPECT_TRUE(drawn[3].dx.empty()) << "without advances the font's own";
    // An empty clip rectangle in the record stands for a text drawn without clipping.
    EXPECT_TRUE(IsRectEmpty(&drawn[3].clip));
}
} // namespace
