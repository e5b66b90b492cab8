// Picture files made in memory for the tests of the document's pictures: an RGB image encoded
// as PNG (cairo) or JPEG (libjpeg), and bytes as the hex digits of a \pict group.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// libjpeg's header wants size_t and FILE declared before it.
#include <jpeglib.h>

namespace richedit::test
{
struct RgbImage
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, rows of width

    // Width and height must be set before the first call, which makes room for all pixels as
    // black; they must stay as they are afterwards, since the index depends on the width. With
    // width 4, (1, 2) is pixel 9.
    void Set(int x, int y, uint32_t rgb)
    {
        if (pixels.empty())
            pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = rgb;
    }
    // Needs the pixels filled, by Set or directly; there is no range check.
    uint32_t At(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

inline std::string Png(const RgbImage& image)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    // Cairo wants a flush before its pixels are touched directly and a mark-dirty after. Rows are
    // stepped by the stride, which counts bytes, so it is added before the cast to 32-bit pixels.
    // RGB24 keeps its colour in the low 24 bits, the same layout as RgbImage.
    cairo_surface_flush(s);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                        y * cairo_image_surface_get_stride(s))[x] = image.At(x, y);
    cairo_surface_mark_dirty(s);
    std::string png;
    // The PNG comes in pieces, appended in order through the closure pointer.
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
    return png;
}

inline std::string Jpeg(const RgbImage& image)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before the compressor is created. The standard one ends
    // the process on a fatal error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first and the quality after.
    jpeg_set_defaults(&info);
    // Still lossy at 95: decoded colours can differ slightly from the ones set.
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(image.width) * 3);
    while (info.next_scanline < info.image_height)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const uint32_t c = image.At(x, static_cast<int>(info.next_scanline));
            // Red first: 0x123456 becomes the bytes 12, 34, 56.
            row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(c >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(c >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(c);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer and its size are final only after jpeg_finish_compress. The library allocated it
    // with malloc and leaves freeing it to the caller.
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

// Hex digits with a line end every 80, as writers put them inside the data.
inline std::string Hex(const std::string& bytes)
{
    std::string out;
    char two[3];
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // Without the unsigned cast a byte from 0x80 up would be widened as negative and print as
        // "ff".
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(bytes[i]));
        out += two;
        // 40 bytes make 80 digits, so exactly 40 bytes also end with a line end.
        if (i % 40 == 39)
            out += "\r\n";
    }
    return out;
}
} // namespace richedit::test
