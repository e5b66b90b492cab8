// Printing a document of the Word substitute to PDF pages, and reading its page margins.
#include "platform/word/WordPrint.h"

#include "platform/word/WordErrors.h"

#include "platform/richedit/RtfLexer.h"
#include "platform/user/printing.h"
#include "platform/user/winuser.h"

#include <array>
#include <optional>

namespace platform::word
{
namespace
{
// An A4 sheet in twips, and the least text a page keeps across and down.
constexpr LONG kSheetWidth = 11906;
constexpr LONG kSheetHeight = 16838;
constexpr LONG kLeastText = 1440;

enum Side
{
    Left,
    Right,
    Top,
    Bottom,
};

// The side a margin word sets, for the document's words and a section's.
std::optional<Side> MarginWord(std::string_view name, bool& section)
{
    static const std::array<std::string_view, 4> document = {"margl", "margr", "margt", "margb"};
    static const std::array<std::string_view, 4> sections = {"marglsxn", "margrsxn", "margtsxn",
                                                             "margbsxn"};
    for (int side = Left; side <= Bottom; ++side)
    {
        if (name == document[side])
        {
            section = false;
            return static_cast<Side>(side);
        }
        if (name == sections[side])
        {
            section = true;
            return static_cast<Side>(side);
        }
    }
    return std::nullopt;
}

// Groups of the header that hold no page setup: passed over whole.
bool IsHeaderTable(std::string_view name)
{
    return name == "fonttbl" || name == "colortbl" || name == "stylesheet" || name == "info" ||
           name == "listtable" || name == "listoverridetable" || name == "revtbl" ||
           name == "pict" || name == "object" || name == "header" || name == "footer";
}

// Skips the rest of the group whose opening brace is behind p (p after its first word).
void SkipGroup(const BYTE*& p, const BYTE* end)
{
    int depth = 1;
    while (p < end && depth > 0)
    {
        const BYTE c = *p++;
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        else if (c == '\\' && p < end)
        {
            if (richedit::IsRtfLetter(*p))
            {
                const richedit::RtfToken token = richedit::ReadRtfWord(p, end);
                if (token.name == "bin" && token.hasParam)
                    richedit::SkipRtfBinary(p, end, token.param);
            }
            else
                ++p;
        }
    }
}

// The printer's page in twips and the printable area's offset on it.
struct PageGeometry
{
    RECT page{};     // the whole sheet
    POINT offset{};  // where the printable area starts
};

PageGeometry Geometry(HDC dc)
{
    const int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
    const int dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    PageGeometry g;
    g.page = RECT{0, 0, MulDiv(GetDeviceCaps(dc, PHYSICALWIDTH), 1440, dpiX),
                  MulDiv(GetDeviceCaps(dc, PHYSICALHEIGHT), 1440, dpiY)};
    g.offset = POINT{MulDiv(GetDeviceCaps(dc, PHYSICALOFFSETX), 1440, dpiX),
                     MulDiv(GetDeviceCaps(dc, PHYSICALOFFSETY), 1440, dpiY)};
    return g;
}
} // namespace

PageMargins ReadPageMargins(std::string_view rtf)
{
    std::array<std::optional<LONG>, 4> own;
    std::array<std::optional<LONG>, 4> section;
    const BYTE* p = reinterpret_cast<const BYTE*>(rtf.data());
    const BYTE* const end = p + rtf.size();
    bool groupStart = false;
    bool done = false;
    while (p < end && !done)
    {
        const BYTE c = *p++;
        switch (c)
        {
        case '{':
            groupStart = true;
            continue;
        case '}':
        case '\r':
        case '\n':
        case ' ':
        case '\t':
            break;
        case '\\':
        {
            if (p >= end)
                break;
            if (!richedit::IsRtfLetter(*p))
            {
                const BYTE symbol = *p++;
                // \* opens an ignorable destination, where no page setup is kept; a backslash
                // before a line end is a paragraph mark, any other symbol is text.
                if (symbol == '*' && groupStart)
                    SkipGroup(p, end);
                else if (symbol != '*')
                    done = true;
                break;
            }
            const richedit::RtfToken token = richedit::ReadRtfWord(p, end);
            if (groupStart && IsHeaderTable(token.name))
            {
                SkipGroup(p, end);
                break;
            }
            if (token.name == "bin" && token.hasParam)
                richedit::SkipRtfBinary(p, end, token.param);
            else if (token.name == "par" || token.name == "pard")
                done = true;
            else if (token.hasParam)
            {
                bool inSection = false;
                if (const std::optional<Side> side = MarginWord(token.name, inSection))
                {
                    auto& slot = inSection ? section[*side] : own[*side];
                    if (!slot)
                        slot = token.param;
                }
            }
            break;
        }
        default:
            done = true; // the document's text has begun
            break;
        }
        groupStart = false;
    }

    PageMargins margins;
    const PageMargins defaults;
    LONG* const sides[4] = {&margins.left, &margins.right, &margins.top, &margins.bottom};
    for (int side = Left; side <= Bottom; ++side)
    {
        const std::optional<LONG> value = own[side] ? own[side] : section[side];
        if (value && *value >= 0)
            *sides[side] = *value;
    }
    if (int64_t{margins.left} + margins.right > kSheetWidth - kLeastText)
    {
        margins.left = defaults.left;
        margins.right = defaults.right;
    }
    if (int64_t{margins.top} + margins.bottom > kSheetHeight - kLeastText)
    {
        margins.top = defaults.top;
        margins.bottom = defaults.bottom;
    }
    return margins;
}

void PrintDocument(EngineDocument& content, const PageMargins& margins, const std::string& title,
                   const std::string& path)
{
    HDC dc = CreateDCA("WINSPOOL", QUILLARET_PRINTER_NAME, nullptr, nullptr);
    if (!dc)
        ThrowWordError(kCommandFailed);
    struct Held
    {
        HDC dc;
        ~Held() { DeleteDC(dc); } // an unfinished job goes with its DC
    } held{dc};

    const PageGeometry g = Geometry(dc);
    FORMATRANGE range{};
    range.hdc = dc;
    range.hdcTarget = dc;
    range.rcPage = g.page;
    // The text box, from the printable area's corner.
    range.rc = RECT{margins.left - g.offset.x, margins.top - g.offset.y,
                    g.page.right - margins.right - g.offset.x,
                    g.page.bottom - margins.bottom - g.offset.y};

    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.c_str();
    info.lpszOutput = path.c_str();
    if (StartDocA(dc, &info) <= 0)
        ThrowWordError(GetLastError() == ERROR_PATH_NOT_FOUND ? kPathNotValid : kCommandFailed,
                       path);
    const LONG length = content.Length();
    LONG next = 0;
    bool ok = true;
    do
    {
        ok = StartPage(dc) > 0;
        if (!ok)
            break;
        range.chrg = CHARRANGE{next, -1};
        const LONG after = content.FormatRange(true, &range);
        ok = EndPage(dc) > 0;
        // Every page takes at least one line; a page that took nothing ends the job.
        if (after <= next)
            break;
        next = after;
    } while (ok && next < length);
    content.FormatRange(false, nullptr);
    if (!ok || EndDoc(dc) <= 0)
    {
        AbortDoc(dc);
        ThrowWordError(kCommandFailed, path);
    }
}
} // namespace platform::word
