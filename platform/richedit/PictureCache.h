// Pictures of the document (\pict with \pngblip or \jpegblip data, in hex or \bin), decoded
// once and kept, bounded by the pixels held, so that painting does not decode again. A picture
// that cannot be decoded (corrupt or truncated data, a kind not drawn, a size of 0 or above
// the bound) is remembered as such with one log line on standard error, and is drawn as a
// frame where it stands.
#pragma once

#include "platform/richedit/RichText.h"
#include "platform/user/wingdi.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace richedit
{
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // premultiplied ARGB, rows of width pixels
};

// The picture's data as the group holds it: the blip kind and the bytes.
struct PictureData
{
    enum class Kind
    {
        None, // no data, or a kind not drawn (metafiles, device-dependent bitmaps)
        Png,
        Jpeg,
    };
    Kind kind = Kind::None;
    std::string bytes;
};

// Reads the kind and the data of a \pict group (hex digits, or \binN bytes).
PictureData ReadPictureData(std::string_view rtf);
// The pixel size a PNG or JPEG picture's header gives, read from the start of its data only;
// false when the header does not tell.
bool ReadPictureHeaderSize(std::string_view rtf, LONG& width, LONG& height);
// Decodes PNG or JPEG bytes; null with a reason when they cannot be.
std::unique_ptr<Picture> DecodePicture(const PictureData& data, std::string& problem);

class PictureCache
{
public:
    // Pictures wider or taller than this, or of more pixels than kMaxPixels, are refused.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t{32} << 20;
    // Pixels held (4 bytes each) before the pictures drawn longest ago are let go.
    explicit PictureCache(int64_t maxPixels = int64_t{48} << 20) : m_maxPixels(maxPixels) {}

    // The decoded picture of an object, or null when it cannot be drawn.
    const Picture* Find(const EmbeddedObject& object);

    // How many times pictures were decoded (a repaint decodes nothing).
    size_t Decodes() const { return m_decodes; }
    // The reasons pictures could not be drawn, the newest last (the last 16).
    const std::vector<std::string>& Problems() const { return m_problems; }

private:
    struct Entry
    {
        std::string key;
        std::unique_ptr<Picture> picture; // null: cannot be drawn
    };
    int64_t m_maxPixels;
    int64_t m_pixels = 0;
    size_t m_decodes = 0;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> m_byKey;
    std::vector<std::string> m_problems;
};

// Draws a picture scaled into box on a DC.
void DrawPicture(HDC dc, const Picture& picture, const RECT& box);
} // namespace richedit
