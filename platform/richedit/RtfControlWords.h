// The RTF control words the reader knows: one sorted table of keyword, kind, id and default.
#pragma once

#include <cstdint>
#include <string_view>

namespace richedit
{
// How the reader treats a control word.
enum class RtfKind : std::uint8_t
{
    Toggle,      // a character property switched on, or off by a parameter of 0
    Value,       // a property with a numeric parameter (the default when none is given)
    Flag,        // a property or mode without a parameter
    Destination, // starts a destination: the rest of the group is read (or skipped) as such
    Symbol,      // stands for a character or a structural mark (paragraph, cell, row)
};

enum class RtfWord : std::uint8_t
{
    // Destinations
    SkipGroup, // a destination whose text the editor does not show
    FontTable,
    ColorTable,
    Field,
    FieldInstruction,
    FieldResult,
    Picture,
    Object,
    ShapePicture,      // \shppict: the picture itself is read
    NestTableProps,    // read for its \nestrow, its text dropped
    UnicodeAlternates, // \upr: the ANSI half is dropped
    UnicodeDestination,
    // Symbols
    Par,
    Line,
    Tab,
    Page,
    Cell,
    Row,
    NestCell,
    NestRow,
    Character, // the default column holds the UTF-16 unit
               // Toggles
    Bold,
    Italic,
    Underline,
    Strike,
    Hidden,
    // Values
    Font,
    FontSize,
    Color,
    Highlight,
    LeftIndent,
    RightIndent,
    FirstIndent,
    CellEdge, // \cellx: the right edge of the next cell of the row
    UnicodeSkip,
    Unicode,
    AnsiCodePage,
    DefaultFont,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    Binary,
    // Flags
    Ignorable, // \*
    Plain,
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    InTable,
    RowDefaults, // \trowd: a new row's cells
    UnderlineNone,
    Ansi,
    Mac,
    Pc,
    Pca,
};

struct RtfControlWord
{
    std::string_view keyword;
    RtfKind kind;
    RtfWord id;
    int defaultValue;
};

// The row of a control word or control symbol ("~", "-", "{", ...), or nullptr when the reader
// does not know it.
const RtfControlWord* FindRtfControlWord(std::string_view keyword);
} // namespace richedit
