// Pictures of the document: their data read from the group (hex or \bin), PNG and JPEG decoded
// to their colours, their size read from the header alone, and the cache that decodes each
// picture once, holds a bounded number of pixels and remembers what cannot be drawn.
#include "platform/richedit/PictureCache.h"

#include "PictureBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace richedit
{
namespace
{
// The top byte is alpha, here opaque, which decoded pixels carry and the colours given to
// image.Set below do not. Near leaves that byte out of the comparison.
const uint32_t kRed = 0xFFFF0000u;
const uint32_t kBlue = 0xFF0000FFu;

// An image of w x h pixels, left half red and right half blue.
test::RgbImage Halves(int w, int h)
{
    test::RgbImage image{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Set(x, y, x < w / 2 ? 0xFF0000u : 0x0000FFu);
    return image;
}

EmbeddedObject Picture(const std::string& rtf)
{
    EmbeddedObject object;
    object.rtf = rtf;
    return object;
}

// Near the expected colour: JPEG is lossy.
bool Near(uint32_t pixel, uint32_t expected)
{
    // The shifts pick blue, green and red in turn. Each may be off by up to 40 of 255, so a
    // decoded 0xFFE01010 still passes as kRed: 31, 16 and 16 away.
    for (int shift : {0, 8, 16})
    {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > 40)
            return false;
    }
    return true;
}

TEST(PictureData, PngAndJpegInHexOrBinaryDecodeToTheirColoursAndHeaderSize)
{
    // The data after \bin is raw, so its control word carries the exact byte count. The hex JPEG
    // case also has a nested \blipuid group whose digits must stay out of the data, or the bytes
    // would no longer start as a JPEG.
    struct Case
    {
        const char* name;
        std::string rtf;
        LONG width;
        LONG height;
    } cases[] = {
        {"PNG in hex", "{\\pict\\pngblip\\picw10\\pich6 " + test::Hex(test::Png(Halves(10, 6))) + "}", 10, 6},
        {"PNG in \\bin", "{\\pict\\pngblip\\bin" + std::to_string(test::Png(Halves(12, 4)).size()) + " " + test::Png(Halves(12, 4)) + "}", 12, 4},
        {"JPEG in hex", "{\\pict{\\*\\blipuid 0123}\\jpegblip " + test::Hex(test::Jpeg(Halves(16, 8))) + "}", 16, 8},
        {"JPEG in \\bin", "{\\pict\\jpegblip\\bin" + std::to_string(test::Jpeg(Halves(32, 16)).size()) + " " + test::Jpeg(Halves(32, 16)) + "}", 32, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LONG width = 0;
        LONG height = 0;
        ASSERT_TRUE(ReadPictureHeaderSize(c.rtf, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        std::string problem;
        std::unique_ptr<richedit::Picture> picture = DecodePicture(ReadPictureData(c.rtf), problem);
        ASSERT_NE(picture, nullptr) << problem;
        EXPECT_TRUE(problem.empty()) << problem;
        ASSERT_EQ(picture->width, c.width);
        ASSERT_EQ(picture->height, c.height);
        const size_t w = static_cast<size_t>(picture->width);
        // Index of the first pixel of the middle row. For the 10 x 6 image it is 3 * 10 = 30, so
        // the checks below read columns 1 and 8, clear of the seam at column 5 where lossy coding
        // may mix the colours.
        const size_t mid = static_cast<size_t>(picture->height / 2) * w;
        EXPECT_TRUE(Near(picture->pixels[mid + 1], kRed)) << std::hex << picture->pixels[mid + 1];
        EXPECT_TRUE(Near(picture->pixels[mid + w - 2], kBlue)) << std::hex << picture->pixels[mid + w - 2];
    }
}

TEST(PictureCache, EachPictureIsDecodedOnceAndThePixelsHeldAreBounded)
{
    const EmbeddedObject a = Picture("{\\pict\\pngblip " + test::Hex(test::Png(Halves(100, 100))) + "}");
    const EmbeddedObject b = Picture("{\\pict\\pngblip " + test::Hex(test::Png(Halves(100, 50))) + "}");
    // Room for 14,999 pixels: a (10,000) and b (5,000) do not fit together.
    PictureCache cache(14999);
    ASSERT_NE(cache.Find(a), nullptr);
    ASSERT_NE(cache.Find(a), nullptr);
    EXPECT_EQ(cache.Decodes(), 1u) << "drawn again, not decoded again";
    // Together a and b come to 15,000 pixels, one over the limit, so storing b has to push a out.
    // Finding b again costs no decode, but finding a does, which gives the third.
    ASSERT_NE(cache.Find(b), nullptr);
    EXPECT_EQ(cache.Decodes(), 2u);
    ASSERT_NE(cache.Find(b), nullptr);
    EXPECT_EQ(cache.Decodes(), 2u);
    ASSERT_NE(cache.Find(a), nullptr);
    EXPECT_EQ(cache.Decodes(), 3u) << "a was let go to make room for b";
}

TEST(PictureCache, WhatCannotBeDrawnIsRememberedWithItsReason)
{
    const EmbeddedObject broken = Picture("{\\pict\\pngblip 89504e470d0a1a0a0000}");
    const EmbeddedObject metafile = Picture("{\\pict\\wmetafile8\\picw100\\pich100 0100090000}");
    EmbeddedObject object = Picture("{\\object\\objemb{\\*\\objdata 0102}}");
    // Picture leaves the kind at its default, so it is set here. With this kind Find must give
    // null without trying a decode, which is why two decodes are expected rather than three.
    object.kind = EmbeddedObject::Kind::Object;
    PictureCache cache;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(cache.Find(broken), nullptr);
        EXPECT_EQ(cache.Find(metafile), nullptr);
        EXPECT_EQ(cache.Find(object), nullptr);
    }
    // Nine lookups ran, three rounds of three, yet the log may hold two lines: one for each
    // picture that failed, written the first time. Problems keeps the same order, the broken PNG
    // before the metafile.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(cache.Decodes(), 2u) << "each tried once; an object is no picture";
    ASSERT_EQ(cache.Problems().size(), 2u);
    EXPECT_NE(cache.Problems()[0].find("PNG"), std::string::npos);
    EXPECT_NE(cache.Problems()[1].find("not drawn"), std::string::npos);
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}
} // namespace
} // namespace richedit
