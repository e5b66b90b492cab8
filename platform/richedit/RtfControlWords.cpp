// The control-word table of the RTF reader, in byte order of the keywords for a binary search.
#include "platform/richedit/RtfControlWords.h"

#include <algorithm>
#include <array>

namespace richedit
{
namespace
{
// Keyword, kind, id, default parameter (for Character symbols: the UTF-16 unit).
constexpr RtfControlWord kWords[] = {
    {"\n", RtfKind::Symbol, RtfWord::Par, 0},
    {"\r", RtfKind::Symbol, RtfWord::Par, 0},
    {"*", RtfKind::Flag, RtfWord::Ignorable, 0},
    {"-", RtfKind::Symbol, RtfWord::Character, 0xad},
    {"\\", RtfKind::Symbol, RtfWord::Character, 0x5c},
    {"_", RtfKind::Symbol, RtfWord::Character, 0x2011},
    {"aftncn", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"aftnsep", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"aftnsepc", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"annotation", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"ansi", RtfKind::Flag, RtfWord::Ansi, 0},
    {"ansicpg", RtfKind::Value, RtfWord::AnsiCodePage, 1252},
    {"atnauthor", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"atnid", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"b", RtfKind::Toggle, RtfWord::Bold, 1},
    {"background", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"bin", RtfKind::Value, RtfWord::Binary, 0},
    {"bkmkend", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"bkmkstart", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"bliptag", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"blipuid", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"blue", RtfKind::Value, RtfWord::Blue, 0},
    {"bullet", RtfKind::Symbol, RtfWord::Character, 0x2022},
    {"cb", RtfKind::Value, RtfWord::Highlight, 0},
    {"cell", RtfKind::Symbol, RtfWord::Cell, 0},
    {"cellx", RtfKind::Value, RtfWord::CellEdge, 0},
    {"cf", RtfKind::Value, RtfWord::Color, 0},
    {"chcbpat", RtfKind::Value, RtfWord::Highlight, 0},
    {"colorschememapping", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"colortbl", RtfKind::Destination, RtfWord::ColorTable, 0},
    {"cpg", RtfKind::Value, RtfWord::FontCodePage, 1252},
    {"datastore", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"deff", RtfKind::Value, RtfWord::DefaultFont, 0},
    {"do", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"docvar", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"emdash", RtfKind::Symbol, RtfWord::Character, 0x2014},
    {"emspace", RtfKind::Symbol, RtfWord::Character, 0x2003},
    {"endash", RtfKind::Symbol, RtfWord::Character, 0x2013},
    {"enspace", RtfKind::Symbol, RtfWord::Character, 0x2002},
    {"f", RtfKind::Value, RtfWord::Font, 0},
    {"falt", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"fchars", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"fcharset", RtfKind::Value, RtfWord::FontCharset, 0},
    {"fi", RtfKind::Value, RtfWord::FirstIndent, 0},
    {"field", RtfKind::Destination, RtfWord::Field, 0},
    {"filetbl", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"fldinst", RtfKind::Destination, RtfWord::FieldInstruction, 0},
    {"fldrslt", RtfKind::Destination, RtfWord::FieldResult, 0},
    {"fontemb", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"fontfile", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"fonttbl", RtfKind::Destination, RtfWord::FontTable, 0},
    {"footer", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"footerf", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"footerl", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"footerr", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"footnote", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"fs", RtfKind::Value, RtfWord::FontSize, 24},
    {"ftncn", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"ftnsep", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"ftnsepc", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"generator", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"green", RtfKind::Value, RtfWord::Green, 0},
    {"header", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"headerf", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"headerl", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"headerr", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"highlight", RtfKind::Value, RtfWord::Highlight, 0},
    {"i", RtfKind::Toggle, RtfWord::Italic, 1},
    {"info", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"intbl", RtfKind::Flag, RtfWord::InTable, 0},
    {"keycode", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"latentstyles", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"lchars", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"ldblquote", RtfKind::Symbol, RtfWord::Character, 0x201c},
    {"li", RtfKind::Value, RtfWord::LeftIndent, 0},
    {"line", RtfKind::Symbol, RtfWord::Line, 0},
    {"listoverridetable", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"listpicture", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"listtable", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"lquote", RtfKind::Symbol, RtfWord::Character, 0x2018},
    {"ltrmark", RtfKind::Symbol, RtfWord::Character, 0x200e},
    {"mac", RtfKind::Flag, RtfWord::Mac, 0},
    {"mmathPr", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"nestcell", RtfKind::Symbol, RtfWord::NestCell, 0},
    {"nestrow", RtfKind::Symbol, RtfWord::NestRow, 0},
    {"nesttableprops", RtfKind::Destination, RtfWord::NestTableProps, 0},
    {"nonesttables", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"nonshppict", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"objclass", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"objdata", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"object", RtfKind::Destination, RtfWord::Object, 0},
    {"page", RtfKind::Symbol, RtfWord::Page, 0},
    {"panose", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"par", RtfKind::Symbol, RtfWord::Par, 0},
    {"pard", RtfKind::Flag, RtfWord::Pard, 0},
    {"passwordhash", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"pc", RtfKind::Flag, RtfWord::Pc, 0},
    {"pca", RtfKind::Flag, RtfWord::Pca, 0},
    {"pgdsctbl", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"pgptbl", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"picprop", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"pict", RtfKind::Destination, RtfWord::Picture, 0},
    {"plain", RtfKind::Flag, RtfWord::Plain, 0},
    {"pn", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"pnseclvl", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"protusertbl", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"qc", RtfKind::Flag, RtfWord::AlignCenter, 0},
    {"qd", RtfKind::Flag, RtfWord::AlignJustify, 0},
    {"qj", RtfKind::Flag, RtfWord::AlignJustify, 0},
    {"ql", RtfKind::Flag, RtfWord::AlignLeft, 0},
    {"qmspace", RtfKind::Symbol, RtfWord::Character, 0x2005},
    {"qr", RtfKind::Flag, RtfWord::AlignRight, 0},
    {"rdblquote", RtfKind::Symbol, RtfWord::Character, 0x201d},
    {"red", RtfKind::Value, RtfWord::Red, 0},
    {"revtbl", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"ri", RtfKind::Value, RtfWord::RightIndent, 0},
    {"row", RtfKind::Symbol, RtfWord::Row, 0},
    {"rquote", RtfKind::Symbol, RtfWord::Character, 0x2019},
    {"rsidtbl", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"rtlmark", RtfKind::Symbol, RtfWord::Character, 0x200f},
    {"sect", RtfKind::Symbol, RtfWord::Par, 0},
    {"shpinst", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"shppict", RtfKind::Destination, RtfWord::ShapePicture, 0},
    {"strike", RtfKind::Toggle, RtfWord::Strike, 1},
    {"striked", RtfKind::Toggle, RtfWord::Strike, 1},
    {"stylesheet", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"tab", RtfKind::Symbol, RtfWord::Tab, 0},
    {"tc", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"template", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"themedata", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"trowd", RtfKind::Flag, RtfWord::RowDefaults, 0},
    {"txe", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"u", RtfKind::Value, RtfWord::Unicode, 0},
    {"uc", RtfKind::Value, RtfWord::UnicodeSkip, 1},
    {"ud", RtfKind::Destination, RtfWord::UnicodeDestination, 0},
    {"ul", RtfKind::Toggle, RtfWord::Underline, 1},
    {"uld", RtfKind::Toggle, RtfWord::Underline, 1},
    {"uldash", RtfKind::Toggle, RtfWord::Underline, 1},
    {"uldashd", RtfKind::Toggle, RtfWord::Underline, 1},
    {"uldashdd", RtfKind::Toggle, RtfWord::Underline, 1},
    {"uldb", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ulhwave", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ulldash", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ulnone", RtfKind::Flag, RtfWord::UnderlineNone, 0},
    {"ulth", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ulthd", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ulthdash", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ulthdashd", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ulthdashdd", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ulthldash", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ululdbwave", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ulw", RtfKind::Toggle, RtfWord::Underline, 1},
    {"ulwave", RtfKind::Toggle, RtfWord::Underline, 1},
    {"upr", RtfKind::Destination, RtfWord::UnicodeAlternates, 0},
    {"userprops", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"v", RtfKind::Toggle, RtfWord::Hidden, 1},
    {"wgrffmtfilter", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"xe", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"xmlattrname", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"xmlattrvalue", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"xmlclose", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"xmlnstbl", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"xmlopen", RtfKind::Destination, RtfWord::SkipGroup, 0},
    {"zwj", RtfKind::Symbol, RtfWord::Character, 0x200d},
    {"zwnj", RtfKind::Symbol, RtfWord::Character, 0x200c},
    {"{", RtfKind::Symbol, RtfWord::Character, 0x7b},
    {"}", RtfKind::Symbol, RtfWord::Character, 0x7d},
    {"~", RtfKind::Symbol, RtfWord::Character, 0xa0},
};

// The check compares neighbours only, which is enough because the order is transitive. It demands
// strictly less, so a duplicate keyword fails as well as a misplaced one. string_view orders chars
// as unsigned bytes and puts a prefix first ("ansi" before "ansicpg"), the same order Compare uses
// at run time; the two must agree, or a row could pass here and still be missed by the search.
constexpr bool IsSorted()
{
    // Starts at 1 because each step looks back at row i - 1.
    for (size_t i = 1; i < std::size(kWords); ++i)
        if (!(kWords[i - 1].keyword < kWords[i].keyword))
            return false;
    return true;
}
// A row added in the wrong place stops the build here instead of making some control words
// silently unfindable. Both the first-byte index and the binary search below rely on this order.
static_assert(IsSorted(), "the control words must stay sorted and unique");

// Byte-wise three-way comparison; keywords are short, so this beats a library call.
int Compare(std::string_view a, std::string_view b)
{
    // Only the common length is compared byte by byte, so neither view is read past its end.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    // The first differing byte decides. The casts matter where char is signed: a byte of 0x80 or
    // more would otherwise be negative and sort before the ASCII letters, against the order of the
    // table.
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
    // With the common part equal, the shorter keyword comes first: "b" against "bin" gives -1,
    // "bin" against "b" gives 1, and 0 is left for views equal in length and bytes.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// The rows whose keyword starts with each byte, so the search runs over a few rows only.
struct FirstByteIndex
{
    // The rows for byte b are the half-open range from begin[b] to begin[b + 1]. The extra entry,
    // 257 instead of 256, gives byte 255 an end too. Row numbers are kept as unsigned short, so
    // the table must stay below 65536 rows.
    unsigned short begin[257] = {};
    constexpr FirstByteIndex()
    {
        // This cursor only moves forward through the table and is shared by all 256 steps, so the
        // whole index is built in one pass.
        size_t row = 0;
        for (int b = 0; b < 256; ++b)
        {
            // Stored before the cursor moves, so it is the first row of this byte. A byte that
            // starts no keyword gets the same value as the byte after it, which makes its range
            // empty.
            begin[b] = static_cast<unsigned short>(row);
            // Passes the rows starting with b. In the present table 'a' has rows 6 to 13, so
            // begin['a'] is 6 and begin['b'] is 14. The cursor leaves a row only when b reaches
            // its first byte, so a row out of order would hold it there for all later bytes. The
            // size test comes first, to keep the last step from reading beyond the table.
            while (row < std::size(kWords) &&
                   static_cast<unsigned char>(kWords[row].keyword[0]) == b)
                ++row;
        }
        // The cursor has passed the last row by now, so this closes the range of byte 255 with the
        // table's size.
        begin[256] = static_cast<unsigned short>(row);
    }
};
// Being constexpr, the index is computed from kWords at compile time and cannot fall out of step
// with it; a new row needs no change here.
constexpr FirstByteIndex kIndex;
} // namespace

// The match is exact and case-sensitive: "par" is found, "Par" is not. The result points into the
// static table, so it stays valid for the whole run and Reader::Lookup can keep it in its word
// cache, where it keeps a nullptr for an unknown word too.
const RtfControlWord* FindRtfControlWord(std::string_view keyword)
{
    // The first byte is read next to choose the range, so an empty keyword has to leave here.
    if (keyword.empty())
        return nullptr;
    // Unsigned, because the byte becomes an array index: a signed char of 0x80 or more would index
    // before the array.
    const unsigned char first = static_cast<unsigned char>(keyword[0]);
    size_t low = kIndex.begin[first];
    // One past the last candidate row. first + 1 is computed as int, so for byte 255 it is 256,
    // the closing entry, and does not wrap to 0.
    size_t high = kIndex.begin[first + 1];
    // If the keyword is in the table, its row lies in low to high - 1. For "bin" the range starts
    // as 14 to 23: row 18, "bkmkstart", is greater, so high becomes 18; row 16 is then "bin"
    // itself. A byte with no rows has low equal to high and skips the loop.
    while (low < high)
    {
        // Rounds down, so middle is always below high and the range shrinks in either branch. Both
        // bounds are small row numbers, so the sum cannot overflow.
        const size_t middle = (low + high) / 2;
        const int order = Compare(kWords[middle].keyword, keyword);
        if (order == 0)
            return &kWords[middle];
        // The table's keyword is the first argument of Compare, so a negative order means this row
        // sorts before the wanted word and the search goes on above it. Swapping the arguments
        // would require swapping the branches.
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // An unknown word is an ordinary outcome, not an error: Reader::ControlWord ignores it, or
    // skips the rest of the group when \* came just before a word made of letters.
    return nullptr;
}
} // namespace richedit
