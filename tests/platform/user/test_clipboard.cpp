// The clipboard: opening rules, formats in global memory owned by the clipboard, registered
// formats, and text synthesized between CF_TEXT and CF_UNICODETEXT.
#include "platform/user/winuser.h"

#include "platform/user/userErrors.h"
#include "platform/win/TestSupport.h"
#include "platform/win/winmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Exercises the clipboard with real global memory blocks: Block copies bytes into a new movable
// block to hand over, and Bytes copies a block's contents out. A successful SetClipboardData gives
// the block to the clipboard, while a failed one leaves it with the caller, who must free it. The
// fixture compares the number of live blocks before and after each test, so a block that either
// side forgets to free fails the test.
HGLOBAL Block(const void* data, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(h), data, size);
    GlobalUnlock(h);
    return h;
}

// Copies the full block size, terminator included, so expected strings need an explicit length,
// such as std::string("new", 4). The block is only unlocked here, never freed, because it still
// belongs to the clipboard.
std::string Bytes(HANDLE h)
{
    auto block = static_cast<HGLOBAL>(h);
    std::string s(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    return s;
}

class Clipboard : public ::testing::Test
{
protected:
    void SetUp() override { blocksBefore = platform::LiveMemoryBlocks(); }
    void TearDown() override
    {
        // A test stopped by a failed ASSERT can leave the clipboard open with a window. Otherwise
        // it is opened here, because EmptyClipboard fails on a closed clipboard and the data would
        // then still count as live blocks.
        if (GetOpenClipboardWindow() || OpenClipboard(nullptr))
        {
            EmptyClipboard();
            CloseClipboard();
        }
        EXPECT_EQ(platform::LiveMemoryBlocks(), blocksBefore) << "the clipboard freed its data";
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it is in place
    // for both block counts.
    platform::ScopedTestRoot root;
    size_t blocksBefore = 0;
};

TEST_F(Clipboard, CallsNeedAnOpenClipboard)
{
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    HGLOBAL h = Block("x", 2);
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
    GlobalFree(h); // not taken: still the caller's
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_FALSE(CloseClipboard());
}

TEST_F(Clipboard, AnotherWindowCannotOpenItWhileOpen)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ClipOwner";
    RegisterClassA(&wc);
    HWND a = CreateWindowExA(0, "ClipOwner", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             nullptr);
    HWND b = CreateWindowExA(0, "ClipOwner", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_TRUE(OpenClipboard(a));
    EXPECT_FALSE(OpenClipboard(b));
    // Emptying is what makes the window that opened the clipboard its owner, so the owner check
    // has to follow it.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), a);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(b));
    CloseClipboard();
}

TEST_F(Clipboard, RegisteredFormatsAreStableAndCaseInsensitive)
{
    UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    // Registered formats get numbers from 0xC000 up, apart from the predefined ones.
    EXPECT_GE(rtf, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("rich text format"), rtf);
    EXPECT_NE(RegisterClipboardFormatA("Other"), rtf);
    char name[64];
    // The returned length, 16, leaves out the terminator. The name keeps the spelling of the first
    // registration, although a lower-case one followed.
    EXPECT_EQ(GetClipboardFormatNameA(rtf, name, sizeof(name)), 16);
    EXPECT_STREQ(name, "Rich Text Format");
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
}

TEST_F(Clipboard, DataIsReplacedPerFormatAndEnumeratedInOrder)
{
    UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    const char doc[] = "{\\rtf1 a}";
    EXPECT_TRUE(SetClipboardData(rtf, Block(doc, sizeof(doc))));
    EXPECT_TRUE(SetClipboardData(CF_TEXT, Block("old", 4)));
    EXPECT_TRUE(SetClipboardData(CF_TEXT, Block("new", 4))); // the old block is freed
    EXPECT_EQ(Bytes(GetClipboardData(CF_TEXT)), std::string("new", 4));
    EXPECT_EQ(Bytes(GetClipboardData(rtf)), std::string(doc, sizeof(doc)));
    // Enumeration starts from 0 and follows the order in which formats were first set. Replacing
    // CF_TEXT neither moved it nor added an entry, so the count stays at two.
    EXPECT_EQ(EnumClipboardFormats(0), rtf);
    EXPECT_EQ(EnumClipboardFormats(rtf), static_cast<UINT>(CF_TEXT));
    EXPECT_EQ(CountClipboardFormats(), 2);
    CloseClipboard();
    // Asking for availability works on a closed clipboard, unlike reading the data.
    EXPECT_TRUE(IsClipboardFormatAvailable(rtf));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "made from CF_TEXT on request";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
}

TEST_F(Clipboard, KoreanTextIsConvertedBetweenTheTextFormats)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const char hangul[] = "\xC7\xD1\xB1\xDB"; // "한글" in code page 949
    SetClipboardData(CF_TEXT, Block(hangul, sizeof(hangul)));
    // Only CF_TEXT was set, so this block is converted from it on request.
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_TRUE(wide);
    auto* w = static_cast<const char16_t*>(GlobalLock(static_cast<HGLOBAL>(wide)));
    EXPECT_EQ(std::u16string(w), u"\uD55C\uAE00");
    GlobalUnlock(static_cast<HGLOBAL>(wide));

    const char16_t text[] = u"\uAC00b";
    SetClipboardData(CF_UNICODETEXT, Block(text, sizeof(text)));
    // CF_TEXT is the caller's own data and stays as set.
    EXPECT_EQ(Bytes(GetClipboardData(CF_TEXT)), std::string(hangul, sizeof(hangul)));
    // Drops the CF_TEXT set above; while it was there it was returned in place of a conversion
    // from the Unicode text.
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, Block(text, sizeof(text)));
    // The expected literal is split because 'b' is a hex digit and would otherwise be read as part
    // of the \xA1 escape.
    EXPECT_EQ(std::string(static_cast<const char*>(
                  GlobalLock(static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))))),
              "\xB0\xA1"
              "b");
    GlobalUnlock(static_cast<HGLOBAL>(GetClipboardData(CF_TEXT)));
    CloseClipboard();
}
} // namespace
