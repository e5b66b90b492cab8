// Reading, decoding and keeping the document's pictures.
#include "platform/richedit/PictureCache.h"

#include "platform/richedit/RtfLexer.h"
#include "platform/user/Gdi.h"

#include <cairo.h>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <functional>

#include <jpeglib.h>

namespace richedit
{
// Reads at most `most` bytes of the picture's data.
PictureData ReadPictureData(std::string_view rtf, size_t most);

namespace
{
// Checks each side before the pixel count, since a long thin picture can pass one test and fail
// the other. The count is exact at its edge: 8192 x 4096 is 33,554,432 pixels, just the bound, and
// passes, while 8192 x 4097 is refused. The sides come in as 64 bits, so the product of two 32-bit
// header values is not cut short.
bool TooLarge(int64_t width, int64_t height)
{
    return width > PictureCache::kMaxSide || height > PictureCache::kMaxSide ||
           width * height > PictureCache::kMaxPixels;
}

std::string SizeText(int64_t width, int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// The caller must have checked that at + 3 lies inside b. Each byte goes through unsigned char
// first, because a plain char of 0x80 or more may be negative and would fill the upper bits when
// widened. The bytes 00 00 02 80 give 640.
uint32_t ReadBigEndian(const std::string& b, size_t at)
{
    return (uint32_t{static_cast<unsigned char>(b[at])} << 24) |
           (uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
           (uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) |
           uint32_t{static_cast<unsigned char>(b[at + 3])};
}

struct PngReader
{
    // Borrowed: the string must outlive the cairo call that reads through this.
    const std::string* bytes;
    size_t offset = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* r = static_cast<PngReader*>(closure);
    // The offset never passes the size, so the subtraction cannot wrap. A request is met in full
    // or fails; a PNG that ends early therefore becomes a decoding error instead of a picture
    // drawn in part.
    if (r->bytes->size() - r->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes->data() + r->offset, length);
    r->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

std::unique_ptr<Picture> DecodePng(const std::string& bytes, std::string& problem)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // A PNG starts with an 8-byte signature, then a chunk length (4 bytes) and the chunk name at
    // 12; the width at 16 and the height at 20 end at byte 24. With these checked, the size can be
    // read before cairo sees the data.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
    {
        problem = "PNG data without a PNG header";
        return nullptr;
    }
    const int64_t width = ReadBigEndian(bytes, 16);
    const int64_t height = ReadBigEndian(bytes, 20);
    if (width == 0 || height == 0)
    {
        problem = "PNG of " + SizeText(width, height) + " holds nothing to draw";
        return nullptr;
    }
    // Refused from the header alone, before cairo allocates memory for the pixels.
    if (TooLarge(width, height))
    {
        problem = "PNG of " + SizeText(width, height) + " is above the bound of " +
                  std::to_string(PictureCache::kMaxSide) + " pixels a side";
        return nullptr;
    }
    PngReader reader{&bytes};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    // cairo reports failure through the surface's status and not by a null pointer, so the surface
    // has to be destroyed on this path too.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        problem = std::string("PNG data cannot be decoded (") +
                  cairo_status_to_string(cairo_surface_status(image)) + ")";
        cairo_surface_destroy(image);
        return nullptr;
    }
    // Any image format comes out as premultiplied ARGB.
    auto picture = std::make_unique<Picture>();
    picture->width = cairo_image_surface_get_width(image);
    picture->height = cairo_image_surface_get_height(image);
    picture->pixels.resize(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height));
    // This surface draws straight into the picture's vector, so the vector must not be resized
    // while the surface lives. Rows are width * 4 bytes with no padding, as the Picture type
    // promises.
    cairo_surface_t* argb = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(picture->pixels.data()), CAIRO_FORMAT_ARGB32,
        picture->width, picture->height, picture->width * 4);
    cairo_t* cr = cairo_create(argb);
    // SOURCE copies the pixels with their alpha; the default operator would blend them over what
    // the target holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(argb);
    cairo_surface_destroy(image);
    return picture;
}

// libjpeg reports errors by calling error_exit, which must not return: it jumps back.
struct JpegErrors
{
    // Must stay the first member: libjpeg only hands back a pointer to the manager, and the
    // callbacks cast that pointer to JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf back;
    bool damaged = false;
    char message[JMSG_LENGTH_MAX] = {};
};

void JpegExit(j_common_ptr info)
{
    // The message is formatted before the jump, because DecodeJpeg destroys the decoder as soon as
    // it gets control back.
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->back, 1);
}

void JpegMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning about the data (corrupt or ended early); the rest are traces.
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    // Only the first warning is kept, as later ones often follow from it. Decoding goes on, and
    // DecodeJpeg reports the text at the end. A fatal error after a warning overwrites the message
    // in JpegExit.
    if (level < 0 && !errors->damaged)
    {
        errors->damaged = true;
        errors->manager.format_message(info, errors->message);
    }
}

std::unique_ptr<Picture> DecodeJpeg(const std::string& bytes, std::string& problem)
{
    // Zeroed, because the error branch below destroys it even when the failure comes from within
    // jpeg_create_decompress.
    jpeg_decompress_struct info{};
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegExit;
    errors.manager.emit_message = JpegMessage;
    // Made before setjmp, so that a jump back finds them as they are.
    auto picture = std::make_unique<Picture>();
    std::vector<unsigned char> row;
    // Returns 0 when first passed and 1 when JpegExit jumps back. It has to stand before the first
    // libjpeg call that can fail, or the jump would have no valid target.
    if (setjmp(errors.back))
    {
        jpeg_destroy_decompress(&info);
        problem = std::string("JPEG data cannot be decoded (") + errors.message + ")";
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0)
    {
        problem = "JPEG of " + SizeText(info.image_width, info.image_height) + " holds nothing to draw";
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // At this point only the header has been read; the large buffers come with
    // jpeg_start_decompress.
    if (TooLarge(info.image_width, info.image_height))
    {
        problem = "JPEG of " + SizeText(info.image_width, info.image_height) +
                  " is above the bound of " + std::to_string(PictureCache::kMaxSide) +
                  " pixels a side";
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // libjpeg turns YCCK into CMYK but neither of them into RGB, so those files are taken as four
    // components and converted in the loop below. Other files are asked for as RGB, three
    // components a pixel.
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    picture->width = static_cast<int>(info.output_width);
    picture->height = static_cast<int>(info.output_height);
    // Starts as opaque black, so a row that is never read has a defined colour.
    picture->pixels.assign(static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height), 0xFF000000u);
    row.resize(static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components));
    while (info.output_scanline < info.output_height)
    {
        unsigned char* rows[] = {row.data()};
        // Taken before the read, which moves output_scanline on to the next row.
        const size_t y = info.output_scanline;
        if (jpeg_read_scanlines(&info, rows, 1) != 1)
            break;
        uint32_t* out = picture->pixels.data() + y * static_cast<size_t>(picture->width);
        for (size_t x = 0; x < info.output_width; ++x)
        {
            const unsigned char* p = row.data() + x * static_cast<size_t>(info.output_components);
            uint32_t r, g, b;
            // In inverted form 255 means no ink, so a colour is scaled by the black value: 200
            // with a black of 128 gives 200 * 128 / 255 = 100.
            if (cmyk)
            {
                // Adobe's inverted CMYK, as JPEG files carry it.
                r = uint32_t{p[0]} * p[3] / 255;
                g = uint32_t{p[1]} * p[3] / 255;
                b = uint32_t{p[2]} * p[3] / 255;
            }
            else
            {
                r = p[0];
                g = p[1];
                b = p[2];
            }
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // The one case in which a problem is reported along with a picture; callers must not take a
    // filled problem as failure.
    if (errors.damaged)
        problem = std::string("JPEG data is damaged (") + errors.message + "); drawn as far as it goes";
    return picture;
}
} // namespace

PictureData ReadPictureData(std::string_view rtf) { return ReadPictureData(rtf, std::string::npos); }

// Gives the header's numbers without decoding. Zero sizes and the cache's bounds are not tested
// here but in the decoders, so a size returned here does not mean that the picture can be drawn.
bool ReadPictureHeaderSize(std::string_view rtf, LONG& width, LONG& height)
{
    // The headers stand in the first bytes: a PNG's in 24, a JPEG's frame header after its
    // other segments, which are small in practice.
    const PictureData data = ReadPictureData(rtf, 65536);
    const std::string& b = data.bytes;
    if (data.kind == PictureData::Kind::Png)
    {
        if (b.size() < 24 || b.compare(12, 4, "IHDR") != 0)
            return false;
        // The header's value is unsigned 32-bit; the bound keeps it from turning negative as a
        // LONG.
        width = static_cast<LONG>(std::min<uint32_t>(ReadBigEndian(b, 16), 0x7FFFFFF));
        height = static_cast<LONG>(std::min<uint32_t>(ReadBigEndian(b, 20), 0x7FFFFFF));
        return true;
    }
    if (data.kind == PictureData::Kind::Jpeg)
    {
        // Segments after the start marker: FF, marker, a two-byte length, until a frame header.
        size_t at = 2;
        // The loop reads up to at + 8. Leaving it means that no frame header was found in the data
        // read, and the answer is false.
        while (at + 9 < b.size())
        {
            if (static_cast<unsigned char>(b[at]) != 0xFF)
                return false;
            const unsigned char marker = static_cast<unsigned char>(b[at + 1]);
            const size_t length = (size_t{static_cast<unsigned char>(b[at + 2])} << 8) |
                                  static_cast<unsigned char>(b[at + 3]);
            // C0 to CF are frame headers except for C4 (Huffman tables), C8 (reserved) and CC
            // (arithmetic coding settings), which share the range.
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                               marker != 0xC8 && marker != 0xCC;
            if (frame)
            {
                // After marker and length comes one byte of precision, then height before width.
                // FF C0 00 11 08 01 E0 02 80 gives a height of 480 and a width of 640.
                height = (LONG{static_cast<unsigned char>(b[at + 5])} << 8) | static_cast<unsigned char>(b[at + 6]);
                width = (LONG{static_cast<unsigned char>(b[at + 7])} << 8) | static_cast<unsigned char>(b[at + 8]);
                return true;
            }
            // The length counts its own two bytes, so a smaller value is malformed. With the
            // marker's two bytes added, a segment at 2 with length 16 leads on to 20.
            if (length < 2)
                return false;
            at += 2 + length;
        }
    }
    return false;
}

// Walks the group once, collecting data only at depth 1, the picture group itself. Nested groups
// can hold hex digits of their own, which must not end up in the picture.
PictureData ReadPictureData(std::string_view rtf, size_t most)
{
    PictureData data;
    bool drawable = false;
    bool otherKind = false;
    int depth = 0;
    int pending = -1; // a hex digit waiting for its pair
    const auto* p = reinterpret_cast<const unsigned char*>(rtf.data());
    const auto* end = p + rtf.size();
    while (p < end)
    {
        const char c = static_cast<char>(*p++);
        if (c == '{')
            ++depth;
        else if (c == '}')
        {
            if (--depth <= 0)
                break;
        }
        else if (c == '\\' && p < end)
        {
            // A control symbol such as \* is a backslash and one character; it is skipped so that
            // an escaped brace does not change the depth.
            if (!IsRtfLetter(*p))
            {
                ++p;
                continue;
            }
            RtfToken token = ReadRtfWord(p, end);
            if (token.name == "bin")
            {
                // A missing or negative count reads nothing, and a count beyond the end is cut to
                // what is left.
                const size_t n = token.hasParam && token.param > 0 ? static_cast<size_t>(token.param) : 0;
                const size_t have = std::min<size_t>(n, static_cast<size_t>(end - p));
                if (depth == 1)
                    data.bytes.append(reinterpret_cast<const char*>(p), have);
                // Binary bytes are stepped over at any depth, because they may contain braces or
                // backslashes that are not RTF.
                p += have;
                if (data.bytes.size() >= most)
                    break;
            }
            else if (depth == 1 && token.name == "pngblip")
            {
                data.kind = PictureData::Kind::Png;
                drawable = true;
            }
            else if (depth == 1 && token.name == "jpegblip")
            {
                data.kind = PictureData::Kind::Jpeg;
                drawable = true;
            }
            else if (depth == 1 && (token.name == "emfblip" || token.name == "wmetafile" ||
                                    token.name == "dibitmap" || token.name == "wbitmap" ||
                                    token.name == "macpict" || token.name == "pmmetafile"))
                otherKind = true;
        }
        else if (depth == 1)
        {
            const int v = RtfHexValue(static_cast<BYTE>(c));
            // Spaces and line breaks between digits are passed over while pending stays as it is,
            // so a pair may be split across lines: 4, a line break, then F still gives 4 * 16 + 15
            // = 79. An odd digit at the end is dropped.
            if (v < 0)
                continue;
            if (pending < 0)
                pending = v;
            else
            {
                data.bytes += static_cast<char>(pending * 16 + v);
                pending = -1;
                if (data.bytes.size() >= most)
                    break;
            }
        }
    }
    // A group that names a kind not drawn counts as None even if it also names PNG or JPEG, in
    // whichever order they come.
    if (!drawable || otherKind)
        data.kind = PictureData::Kind::None;
    return data;
}

// Writes problem only when there is something to report and never clears it, so the caller passes
// an empty string.
std::unique_ptr<Picture> DecodePicture(const PictureData& data, std::string& problem)
{
    switch (data.kind)
    {
    case PictureData::Kind::Png:
        return DecodePng(data.bytes, problem);
    case PictureData::Kind::Jpeg:
        if (data.bytes.size() < 4)
        {
            problem = "JPEG data is empty";
            return nullptr;
        }
        return DecodeJpeg(data.bytes, problem);
    case PictureData::Kind::None:
        break;
    }
    problem = "picture of a kind that is not drawn (only PNG and JPEG are)";
    return nullptr;
}

// The cache owns the result. A later call may evict it, so the pointer should not be kept across
// calls.
const Picture* PictureCache::Find(const EmbeddedObject& object)
{
    if (object.kind != EmbeddedObject::Kind::Picture)
        return nullptr;
    // The key comes from the content and not the position, so the same picture at two places in
    // the document is decoded once.
    std::string key = std::to_string(std::hash<std::string_view>{}(object.rtf)) + ":" +
                      std::to_string(object.rtf.size());
    auto found = m_byKey.find(key);
    if (found != m_byKey.end())
    {
        // Splicing moves the list node without invalidating iterators, so m_byKey needs no update.
        // The picture may be null here, which is a remembered failure.
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        return found->second->picture.get();
    }
    ++m_decodes;
    std::string problem;
    std::unique_ptr<Picture> picture = DecodePicture(ReadPictureData(object.rtf), problem);
    if (!problem.empty())
    {
        std::fprintf(stderr, "richedit: %s\n", problem.c_str());
        if (m_problems.size() >= 16)
            m_problems.erase(m_problems.begin());
        m_problems.push_back(problem);
    }
    // A failed picture counts as 0 pixels, so remembering it pushes nothing out by its own size.
    const int64_t pixels = picture ? int64_t{picture->width} * picture->height : 0;
    // Let go of the pictures drawn longest ago until this one fits.
    while (!m_entries.empty() && m_pixels + pixels > m_maxPixels)
    {
        // With the default bound of 50,331,648, holding 32,000,000 pixels and adding 20,000,000
        // drops the oldest. The loop also ends on an empty list, so a picture larger than the
        // whole bound is still kept, alone.
        Entry& last = m_entries.back();
        if (last.picture)
            m_pixels -= int64_t{last.picture->width} * last.picture->height;
        // The map's key is a view into the entry's string, so it must be erased before the entry
        // goes.
        m_byKey.erase(last.key);
        m_entries.pop_back();
    }
    m_entries.push_front(Entry{std::move(key), std::move(picture)});
    m_pixels += pixels;
    // The view is taken from the string inside the list node, which stays in place; the local key
    // has been moved from.
    m_byKey.emplace(m_entries.front().key, m_entries.begin());
    return m_entries.front().picture.get();
}

void DrawPicture(HDC dc, const Picture& picture, const RECT& box)
{
    platform::DrawPixels(dc, box, picture.width, picture.height, picture.pixels.data());
}
} // namespace richedit
