// Measuring the rich edit engine's text on a device context.
#include "platform/richedit/DeviceTextMeasurer.h"

#include "platform/richedit/TextDocument.h"
#include "platform/user/Gdi.h"
#include "platform/win/codepage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace richedit
{
namespace
{
// Fonts kept per measurer before they are made afresh (a document may name many).
constexpr size_t kMaxFonts = 256;
// The font heights a format may ask for, in points: RTF's own bounds (\fs1 .. \fs3276).
constexpr LONG kMinTwips = 10;
// This is 32760 twips, or 2184 pixels at 96 dpi.
constexpr LONG kMaxTwips = 1638 * 20;
} // namespace

// A memory DC of its own lets the measurer select fonts without disturbing the reference DC.
// Creation can fail, so the methods below allow for a null m_dc.
DeviceTextMeasurer::DeviceTextMeasurer(HDC reference) : m_dc(CreateCompatibleDC(reference)) {}

DeviceTextMeasurer::~DeviceTextMeasurer()
{
    // The DC goes first, because a font still selected into a DC cannot be deleted.
    if (m_dc)
        DeleteDC(m_dc);
    for (auto& [key, font] : m_fonts)
        ::DeleteObject(font);
}

void DeviceTextMeasurer::MeasureRun(std::u16string_view text, const CharFormat& format, int* widths)
{
    // widths must hold text.size() entries; clearing them first means that each early return
    // leaves zero widths.
    std::fill(widths, widths + text.size(), 0);
    if (text.empty() || !m_dc)
        return;
    Select(format);
    std::vector<int> extents(text.size(), 0);
    SIZE size{};
    if (!GetTextExtentExPointW(m_dc, reinterpret_cast<LPCWSTR>(text.data()),
                               static_cast<int>(text.size()), 0, nullptr, extents.data(), &size))
        return;
    int before = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The extents are running totals, so each width is the difference from the one before: 7,
        // 15, 15 gives 7, 8, 0. A total that shrinks counts as zero width.
        widths[i] = std::max(0, extents[i] - before);
        before = extents[i];
    }
}

FontExtents DeviceTextMeasurer::Extents(const CharFormat& format)
{
    TEXTMETRICA metrics{};
    Select(format);
    // Without metrics the whole font height serves as the ascent: 240 twips at 96 dpi gives 16 and
    // no descent.
    if (!m_dc || !GetTextMetricsA(m_dc, &metrics))
        return {std::max(1, static_cast<int>(int64_t{format.sizeTwips} * DpiY() / 1440)), 0};
    return {std::max<int>(1, metrics.tmAscent), std::max<int>(0, metrics.tmDescent)};
}

bool DeviceTextMeasurer::ShapesRuns() const
{
    const platform::gdi::Dc* dc = platform::gdi::FindDc(m_dc);
    return dc && platform::gdi::DcDevice(*dc).ShapesText();
}

int DeviceTextMeasurer::DpiX() const
{
    const int dpi = m_dc ? GetDeviceCaps(m_dc, LOGPIXELSX) : 0;
    return dpi > 0 ? dpi : 96;
}

int DeviceTextMeasurer::DpiY() const
{
    const int dpi = m_dc ? GetDeviceCaps(m_dc, LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : 96;
}

HFONT DeviceTextMeasurer::FontFor(const CharFormat& format)
{
    // The key is the face name plus three units for size, style bits and charset; bold with
    // underline gives 5. Colour is left out because it does not change the font.
    std::u16string key = format.face;
    key += static_cast<char16_t>(format.sizeTwips & 0xFFFF);
    key += static_cast<char16_t>((format.bold ? 1 : 0) | (format.italic ? 2 : 0) |
                                 (format.underline ? 4 : 0) | (format.strike ? 8 : 0));
    key += static_cast<char16_t>(format.charset);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end())
        return it->second;
    if (m_fonts.size() >= kMaxFonts)
    {
        // Nothing keeps a font between calls but the DC: put the stock font back first.
        if (m_dc)
            SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
        for (auto& [k, font] : m_fonts)
            ::DeleteObject(font);
        m_fonts.clear();
        // These entries hold the handles just deleted. Handles returned earlier are dead too, so
        // callers must not keep one across later calls.
        m_byIndex.clear();
    }
    LOGFONTA lf{};
    const LONG twips = std::clamp(format.sizeTwips, kMinTwips, kMaxTwips);
    // A negative height asks for the character height without internal leading: 240 twips at 96
    // dpi gives -16.
    lf.lfHeight = -std::max<LONG>(1, static_cast<LONG>(int64_t{twips} * DpiY() / 1440));
    lf.lfWeight = format.bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = format.italic ? 1 : 0;
    lf.lfUnderline = format.underline ? 1 : 0;
    lf.lfStrikeOut = format.strike ? 1 : 0;
    lf.lfCharSet = format.charset;
    const std::string face = platform::FromUtf16(format.face, CP_ACP);
    // lf starts zeroed and the last byte is not copied, so a long name still ends in a NUL.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&lf);
    m_fonts.emplace(key, font);
    return font;
}

HFONT DeviceTextMeasurer::FontFor(const TextDocument& document, FormatIndex index, bool underline)
{
    // An index has meaning only within one document and format generation, so a change of either
    // empties this table. The fonts stay in m_fonts and are found again by key.
    if (m_document != &document || m_generation != document.FormatGeneration())
    {
        m_byIndex.clear();
        m_document = &document;
        m_generation = document.FormatGeneration();
    }
    if (index >= m_byIndex.size())
        m_byIndex.resize(static_cast<size_t>(index) + 1, {nullptr, nullptr});
    // Each index has two slots, plain and with underline forced on; null means not looked up yet.
    if (HFONT kept = m_byIndex[index][underline ? 1 : 0])
        return kept;
    CharFormat format = document.Format(index);
    format.underline = format.underline || underline;
    HFONT font = FontFor(format);
    // FontFor may have started its fonts afresh, and the kept ones with them.
    if (index >= m_byIndex.size())
        m_byIndex.resize(static_cast<size_t>(index) + 1, {nullptr, nullptr});
    m_byIndex[index][underline ? 1 : 0] = font;
    return font;
}

void DeviceTextMeasurer::Select(const CharFormat& format)
{
    if (m_dc)
        SelectObject(m_dc, FontFor(format));
}
} // namespace richedit
