// The module's resources as data: strings, dialogs 1 and 200, the version block, the manifest,
// and the toolbox bitmap and icons read back through their file formats.
#include "module/QuillaretImages.h"
#include "module/QuillaretResources.h"

#include "platform/user/MessageBox.h"
#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// Reads little-endian bytes one at a time, so neither the host's byte order nor alignment matters;
// the icon offset at byte 18 is not 4-aligned. The top byte is made unsigned first because
// shifting 0x80 or more by 24 would overflow an int.
uint32_t U32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// For the width and height fields, which are signed in a bitmap header.
int32_t I32(const unsigned char* p)
{
    return static_cast<int32_t>(U32(p));
}

TEST(ModuleResources, StringTable)
{
    platform::ScopedTestRoot root;
    struct
    {
        UINT id;
        const char* text;
    } rows[] = {{1, "Quillaret Control"}, {2, "Quillaret Property Page"}, {200, "General"}};
    for (const auto& row : rows)
    {
        ASSERT_NE(LoadModuleString(row.id), nullptr) << row.id;
        EXPECT_STREQ(LoadModuleString(row.id), row.text);
    }
    // Ids outside the table give null rather than an empty string, so callers must check before
    // using the text.
    EXPECT_EQ(LoadModuleString(3), nullptr);
    EXPECT_EQ(LoadModuleString(0), nullptr);
}

TEST(ModuleResources, AboutBoxDialog)
{
    // In rectDlu, right and bottom hold the width and height, not the far edges: this box is 274
    // by 56 dialog units at (34, 22).
    const DialogResource& about = AboutDialogResource();
    EXPECT_EQ(about.id, 1u);
    EXPECT_STREQ(about.caption, "About Quillaret Control");
    EXPECT_EQ(about.style, static_cast<DWORD>(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU));
    EXPECT_STREQ(about.fontName, "MS Sans Serif");
    EXPECT_EQ(about.fontSize, 8);
    EXPECT_EQ(about.rectDlu.left, 34);
    EXPECT_EQ(about.rectDlu.top, 22);
    EXPECT_EQ(about.rectDlu.right, 274);
    EXPECT_EQ(about.rectDlu.bottom, 56);
    // Stops the test here if the count is wrong, since the items are indexed below. Their order is
    // part of what is checked.
    ASSERT_EQ(about.items.size(), 4u);

    const DialogItemResource& icon = about.items[0];
    // Masked, so other style bits of the icon item may change without failing the test.
    EXPECT_EQ(icon.style & SS_ICON, static_cast<DWORD>(SS_ICON));
    EXPECT_EQ(icon.rectDlu.left, 10);
    EXPECT_EQ(icon.rectDlu.top, 10);
    const DialogItemResource& version = about.items[1];
    EXPECT_STREQ(version.text, "Quillaret Control, Version 1.0.2.71");
    EXPECT_EQ(version.rectDlu.left, 38);
    EXPECT_EQ(version.rectDlu.top, 10);
    EXPECT_EQ(version.rectDlu.right, 170);
    EXPECT_EQ(version.rectDlu.bottom, 8);
    const DialogItemResource& second = about.items[2];
    EXPECT_EQ(second.rectDlu.left, 38);
    EXPECT_EQ(second.rectDlu.top, 25);
    EXPECT_EQ(second.rectDlu.right, 189);
    EXPECT_EQ(second.rectDlu.bottom, 8);
    const DialogItemResource& ok = about.items[3];
    EXPECT_STREQ(ok.className, "Button");
    EXPECT_STREQ(ok.text, "OK");
    EXPECT_EQ(ok.id, IDOK);
    EXPECT_EQ(ok.style & BS_DEFPUSHBUTTON, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(ok.rectDlu.left, 234);
    EXPECT_EQ(ok.rectDlu.top, 7);
    EXPECT_EQ(ok.rectDlu.right, 32);
    EXPECT_EQ(ok.rectDlu.bottom, 14);

    // Dialog units become pixels with the font's base units (6 x 13).
    DialogTemplate t = DialogTemplateFor(about);
    EXPECT_EQ(t.caption, "About Quillaret Control");
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height: 34 * 6 / 4 = 51 pixels.
    EXPECT_EQ(t.rect.left, 34 * 6 / 4);
    // The template's rectangle holds real edges, unlike rectDlu, so the size is a difference: 274
    // * 6 / 4 = 411 wide and 56 * 13 / 8 = 91 high.
    EXPECT_EQ(t.rect.right - t.rect.left, 274 * 6 / 4);
    EXPECT_EQ(t.rect.bottom - t.rect.top, 56 * 13 / 8);
    ASSERT_EQ(t.items.size(), 4u);
    // Item positions count from the dialog's own corner: 234 * 6 / 4 = 351, without the dialog's
    // left of 51 added.
    EXPECT_EQ(t.items[3].rect.left, 234 * 6 / 4);
    // Integer division rounds down: 91 / 8 gives 11.
    EXPECT_EQ(t.items[3].rect.top, 7 * 13 / 8);
}

TEST(ModuleResources, PropertyPageDialogHasNoControls)
{
    const DialogResource& page = PropPageDialogResource();
    EXPECT_EQ(page.id, 200u);
    EXPECT_EQ(page.style & WS_CHILD, static_cast<DWORD>(WS_CHILD));
    // Width and height again, in dialog units.
    EXPECT_EQ(page.rectDlu.right, 79);
    EXPECT_EQ(page.rectDlu.bottom, 77);
    EXPECT_STREQ(page.fontName, "MS Sans Serif");
    EXPECT_TRUE(page.items.empty());
}

TEST(ModuleResources, VersionAndManifest)
{
    const VersionResource& v = ModuleVersion();
    // File and product version share these four numbers. The text forms checked below are separate
    // strings, so a version change must touch both.
    const WORD expected[4] = {1, 0, 6, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(v.fileVersion[i], expected[i]);
        EXPECT_EQ(v.productVersion[i], expected[i]);
    }
    EXPECT_STREQ(v.fileVersionText, "1, 0, 6, 1");
    EXPECT_STREQ(v.productVersionText, "1, 0, 6, 1");
    EXPECT_STREQ(v.fileDescription, "Quillaret ActiveX Control Module");
    EXPECT_STREQ(v.productName, "Quillaret ActiveX Control Module");
    EXPECT_STREQ(v.internalName, "Quillaret");
    EXPECT_STREQ(v.originalFilename, "Quillaret.OCX");
    EXPECT_EQ(v.fileOS, 0x4u);   // VOS__WINDOWS32
    EXPECT_EQ(v.fileType, 0x2u); // VFT_DLL
    // 1042 is 0x0412, the value of MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN).
    EXPECT_EQ(kResourceLanguage, 1042);

    std::string manifest = ModuleManifest();
    // The search starts at the dependency, so that a name or version attribute earlier in the
    // manifest cannot satisfy the checks.
    size_t dep = manifest.find("<dependentAssembly>");
    // Must stop the test on failure: substr with npos would throw.
    ASSERT_NE(dep, std::string::npos);
    std::string dependency = manifest.substr(dep);
    EXPECT_NE(dependency.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
    EXPECT_NE(dependency.find("version=\"6.0.0.0\""), std::string::npos);
    EXPECT_NE(dependency.find("processorArchitecture=\"X86\""), std::string::npos);
}

TEST(ModuleResources, ToolboxBitmapIs16By15With16Colours)
{
    const unsigned char* b = kToolboxBitmap1;
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // The size stored in the file header must match the array, which catches lost or extra bytes.
    EXPECT_EQ(U32(b + 2), sizeof(kToolboxBitmap1));
    // The info header follows the 14-byte file header; its first field is its own size, 40.
    const unsigned char* info = b + 14;
    EXPECT_EQ(U32(info), 40u);
    EXPECT_EQ(I32(info + 4), 16);
    // A positive height means that the rows are stored from the bottom up.
    EXPECT_EQ(I32(info + 8), 15);
    EXPECT_EQ(U16(info + 14), 4) << "4 bits a pixel: 16 colours";
    EXPECT_EQ(U32(info + 32), 16u);
    // Pixels start after the 16-entry palette and fill the file: 15 rows of 8 bytes.
    EXPECT_EQ(U32(b + 10), 14u + 40u + 64u);
    // 16 pixels of 4 bits make 8 bytes, already a multiple of 4, so the rows need no padding. With
    // 118 bytes before the pixels the file has 238.
    EXPECT_EQ(sizeof(kToolboxBitmap1) - U32(b + 10), 15u * 8u);
}

TEST(ModuleResources, IconsAre32And16PixelsWith16Colours)
{
    struct
    {
        const unsigned char* data;
        size_t size;
        int pixels;
    } icons[] = {{kIcon1, sizeof(kIcon1), 32}, {kIcon2, sizeof(kIcon2), 16}};
    for (const auto& icon : icons)
    {
        // A 6-byte file header comes first, then one directory entry from byte 6 with width,
        // height and colour count, the image size at byte 14 and its offset at byte 18.
        const unsigned char* d = icon.data;
        EXPECT_EQ(U16(d), 0);
        EXPECT_EQ(U16(d + 2), 1) << "an icon file";
        // The later checks read a single directory entry and expect its image to end the file, so
        // they hold only for one image.
        ASSERT_EQ(U16(d + 4), 1) << "one image";
        EXPECT_EQ(d[6], icon.pixels);
        EXPECT_EQ(d[7], icon.pixels);
        EXPECT_EQ(d[8], 16) << "16 colours";
        uint32_t bytes = U32(d + 14), offset = U32(d + 18);
        // The image must reach exactly to the end of the array, with nothing cut off or left over.
        EXPECT_EQ(offset + bytes, icon.size);
        const unsigned char* info = d + offset;
        EXPECT_EQ(I32(info + 4), icon.pixels);
        EXPECT_EQ(I32(info + 8), icon.pixels * 2) << "colour and mask rows";
        EXPECT_EQ(U16(info + 14), 4);
        // The mask has one bit per pixel and rows padded to 4 bytes, so both the 32 and the 16
        // pixel icon use 4 bytes a row.
        int maskStride = ((icon.pixels + 31) / 32) * 4;
        // Header, palette, colour rows and mask: 40 + 64 + 512 + 128 = 744 bytes for 32 pixels, 40
        // + 64 + 128 + 64 = 296 for 16. The colour rows, 16 and 8 bytes long, need no padding.
        EXPECT_EQ(bytes, 40u + 64u + icon.pixels * icon.pixels / 2 + maskStride * icon.pixels);
    }
}
} // namespace
