// The RTF writer: header, font and colour tables, then the text with its formats and objects.
#include "platform/richedit/RtfWriter.h"

#include "platform/richedit/RtfCharsets.h"
#include "platform/richedit/RtfCodePage.h"
#include "platform/richedit/RtfLexer.h"
#include "platform/win/PlatformSettings.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace richedit
{
namespace
{
// Turns a range of a RichText into one RTF string. WriteRtf builds a Writer for the call; its Run
// gathers the font and colour tables, writes the header, then walks the range character by
// character, writing a paragraph format, field braces or a character format where one is due
// before the character itself. The tables must be filled before the header, because the body
// refers to them by index. The Writer also remembers what the output has put in force, and that
// record must follow the braces as groups open and close. RtfSevenBit stands apart: it recodes RTF
// source that already exists, and the Writer uses it for embedded objects.
constexpr char kHex[] = "0123456789abcdef";

// Serves one Run, which moves the output away at the end. The text is held by reference, so it
// must outlive the Writer.
class Writer
{
public:
    Writer(const RichText& text, RtfRange range, const RtfWriteOptions& options);
    std::string Run();

private:
    int FontIndex(const CharFormat& format);
    int ColorIndex(COLORREF color);
    void CollectTables();
    void WriteHeader();
    void WriteBytesEscaped(const std::string& bytes);
    void WriteFormat(const CharFormat& format);
    void WriteParagraphFormat(const ParaFormat& format);
    void WriteChar(LONG position, char16_t c, const RtfCodePage* page);
    void WriteUnicode(char16_t c);
    void WriteWord(const char* word, long long value);
    void WriteInstructionText(const std::u16string& text);
    const ParaFormat& ParagraphFormatAt(LONG position) const;
    LONG ParagraphEnd(LONG position) const;

    const RichText& m_text;
    LONG m_start;
    LONG m_end;
    UINT m_codePage;
    const RtfCodePage* m_ansi;
    std::vector<std::pair<std::u16string, int>> m_fonts; // face, charset
    std::vector<COLORREF> m_colors;
    std::string m_out;

    // What the output has set so far, so only changes are written.
    bool m_haveFormat = false;
    CharFormat m_format;
    // Lets WriteFormat recognise an unchanged run by address, without comparing all the fields for
    // each character.
    const CharFormat* m_formatSource = nullptr; // the run m_format was last confirmed from
    ParaFormat m_para;
    int m_uc = 1;
};

Writer::Writer(const RichText& text, RtfRange range, const RtfWriteOptions& options) : m_text(text)
{
    const LONG length = static_cast<LONG>(text.text.size());
    m_start = std::clamp<LONG>(range.start, 0, length);
    m_end = range.end < 0 || range.end > length ? length : range.end;
    // A range that ends before it starts becomes empty: with 10 characters, {8, 3} gives 8 to 8,
    // and Run writes only the header and the closing brace.
    m_end = std::max(m_end, m_start);
    m_codePage = options.codePage != 0 ? options.codePage : platform::AnsiCodePage();
    m_ansi = RtfCodePage::Get(m_codePage);
    // An unknown code page and UTF-8 (65001) both fall back to 1252. WriteUnicode uses m_ansi
    // without a null check, so a table must be set here.
    if (m_ansi == nullptr || m_codePage == 65001)
    {
        m_codePage = 1252;
        m_ansi = RtfCodePage::Get(m_codePage);
    }
}

// Finds the font by face and charset together, so one face in two charsets has two entries, and
// appends it when it is new. An entry appended after WriteHeader would have a number that the
// written font table lacks.
int Writer::FontIndex(const CharFormat& format)
{
    for (size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i].first == format.face && m_fonts[i].second == format.charset)
            return static_cast<int>(i);
    m_fonts.emplace_back(format.face, format.charset);
    return static_cast<int>(m_fonts.size() - 1);
}

// Numbers start at 1, because entry 0 of the colour table is the automatic colour. The first
// colour collected is therefore \cf1.
int Writer::ColorIndex(COLORREF color)
{
    for (size_t i = 0; i < m_colors.size(); ++i)
        if (m_colors[i] == color)
            return static_cast<int>(i + 1);
    m_colors.push_back(color);
    return static_cast<int>(m_colors.size());
}

void Writer::CollectTables()
{
    // The default format goes in first so that its font is number 0, the one \deff0 names.
    FontIndex(m_text.defaultFormat);
    auto collect = [this](const CharFormat& format)
    {
        FontIndex(format);
        if (!format.autoColor)
            ColorIndex(format.color);
        if (format.hasHighlight)
            ColorIndex(format.highlight);
    };
    if (m_text.runs.empty())
        collect(m_text.defaultFormat);
    for (size_t i = 0; i < m_text.runs.size(); ++i)
    {
        LONG runEnd = i + 1 < m_text.runs.size() ? m_text.runs[i + 1].start
                                                 : static_cast<LONG>(m_text.text.size());
        // Takes only runs that overlap the range. With runs at 0, 5 and 9 and the range 5 to 9,
        // the first ends at 5 and the last starts at 9, so only the middle one is collected.
        if (runEnd > m_start && m_text.runs[i].start < m_end)
            collect(m_text.RunFormat(i));
    }
}

// Writes no delimiter after the number. The caller must follow it with a backslash, brace,
// semicolon or space, or a digit of the text would join the value.
void Writer::WriteWord(const char* word, long long value)
{
    m_out += '\\';
    m_out += word;
    m_out += std::to_string(value);
}

void Writer::WriteBytesEscaped(const std::string& bytes)
{
    // The bytes are read as unsigned so that b >> 4 stays within 0 to 15; 0xB0 gives \'b0.
    for (unsigned char b : bytes)
    {
        m_out += "\\'";
        m_out += kHex[b >> 4];
        m_out += kHex[b & 15];
    }
}

// Whether every character of a face name above ASCII has bytes in the code page.
bool Encodable(const RtfCodePage& page, const std::u16string& face)
{
    std::string bytes;
    for (char16_t c : face)
        if (c >= 0x80 && !page.Encode(c, bytes))
            return false;
    return true;
}

void Writer::WriteHeader()
{
    m_out += "{\\rtf1\\ansi";
    WriteWord("ansicpg", m_codePage);
    m_out += "\\deff0\\uc1{\\fonttbl";
    for (size_t i = 0; i < m_fonts.size(); ++i)
    {
        const auto& [face, fontCharset] = m_fonts[i];
        int charset = fontCharset;
        const RtfCodePage* page = RtfCodePage::Get(CodePageForCharset(charset, m_codePage));
        if (page == nullptr)
            page = m_ansi;
        // A face name its charset's code page cannot spell (a Korean name in an ANSI font, as
        // a default format set without a charset has it) is written in the document's code
        // page, under that page's charset, so that it reads back as the same name.
        if (page != m_ansi && !Encodable(*page, face) && Encodable(*m_ansi, face))
        {
            page = m_ansi;
            charset = CharsetForCodePage(m_codePage);
        }
        m_out += '{';
        WriteWord("f", static_cast<long long>(i));
        m_out += "\\fnil";
        WriteWord("fcharset", charset);
        m_out += ' ';
        for (char16_t c : face)
        {
            std::string bytes;
            // A semicolon ends a font entry, and backslash and braces are RTF syntax, so in a face
            // name these become '?', as do control characters and whatever the page cannot encode.
            if (c >= 0x20 && c < 0x7F && c != u';' && c != u'\\' && c != u'{' && c != u'}')
                m_out += static_cast<char>(c);
            else if (c >= 0x80 && page->Encode(c, bytes))
                WriteBytesEscaped(bytes);
            else
                m_out += '?';
        }
        m_out += ";}";
    }
    // The lone semicolon is entry 0, the automatic colour, which ColorIndex leaves room for.
    m_out += "}\n{\\colortbl ;";
    for (COLORREF color : m_colors)
    {
        // A COLORREF keeps red in its low byte, so 0x0000FF is written as \red255\green0\blue0.
        WriteWord("red", color & 0xFF);
        WriteWord("green", (color >> 8) & 0xFF);
        WriteWord("blue", (color >> 16) & 0xFF);
        m_out += ';';
    }
    m_out += "}\n";
}

// Each change starts from \plain, which resets the character properties, so only those that are on
// need writing and none has to be switched off.
void Writer::WriteFormat(const CharFormat& format)
{
    if (m_haveFormat && (&format == m_formatSource || format == m_format))
    {
        m_formatSource = &format;
        return;
    }
    m_out += "\\plain";
    WriteWord("f", FontIndex(format));
    // \fs counts half points and a twip is a twentieth of a point: 240 twips are 12 points,
    // written \fs24.
    WriteWord("fs", format.sizeTwips / 10);
    if (!format.autoColor)
        WriteWord("cf", ColorIndex(format.color));
    if (format.hasHighlight)
        WriteWord("highlight", ColorIndex(format.highlight));
    if (format.bold)
        m_out += "\\b";
    if (format.italic)
        m_out += "\\i";
    if (format.underline)
        m_out += "\\ul";
    if (format.strike)
        m_out += "\\strike";
    // The space ends the last control word and is not read as text; without it the next letter or
    // digit would run into that word.
    m_out += ' ';
    m_format = format;
    m_formatSource = &format;
    m_haveFormat = true;
}

// \pard resets the paragraph, so only values other than zero follow it. m_para starts as a default
// ParaFormat, so a first paragraph equal to that writes nothing.
void Writer::WriteParagraphFormat(const ParaFormat& format)
{
    if (format == m_para)
        return;
    m_out += "\\pard";
    if (format.leftIndentTwips != 0)
        WriteWord("li", format.leftIndentTwips);
    if (format.rightIndentTwips != 0)
        WriteWord("ri", format.rightIndentTwips);
    if (format.firstIndentTwips != 0)
        WriteWord("fi", format.firstIndentTwips);
    static constexpr const char* kAlign[] = {"", "\\qc", "\\qr", "\\qj"};
    // The bound keeps the index inside kAlign; any other value writes no word and leaves the
    // alignment that \pard sets.
    if (format.alignment > 0 && format.alignment <= 3)
        m_out += kAlign[format.alignment];
    if (format.inTable)
    {
        m_out += "\\intbl";
        // The row's cells, so that a reader places them as they were.
        if (!format.cellEdgesTwips.empty())
        {
            m_out += "\\trowd";
            for (LONG edge : format.cellEdgesTwips)
                WriteWord("cellx", edge);
        }
    }
    m_out += ' ';
    m_para = format;
}

void Writer::WriteUnicode(char16_t c)
{
    std::string fallback;
    const bool encoded = m_ansi->Encode(c, fallback);
    if (!encoded)
        fallback.push_back('?');
    const int uc = static_cast<int>(fallback.size());
    if (uc != m_uc)
    {
        WriteWord("uc", uc);
        m_uc = uc;
    }
    WriteWord("u", c > 0x7FFF ? static_cast<long long>(c) - 65536 : c);
    if (!encoded)
        m_out += " ?";
    else
        WriteBytesEscaped(fallback);
}

void Writer::WriteChar(LONG position, char16_t c, const RtfCodePage* page)
{
    switch (c)
    {
    case kParagraphEnd:
        m_out += "\\par\n";
        return;
    case kLineBreak:
        m_out += "\\line ";
        return;
    case kTab:
        m_out += "\\tab ";
        return;
    case kPageBreak:
        m_out += "\\page ";
        return;
    case kObject:
    {
        // The position serves only this lookup. An object character with no entry in the map
        // writes nothing.
        auto object = m_text.objects.find(position);
        if (object != m_text.objects.end())
            m_out += RtfSevenBit(object->second.rtf);
        return;
    }
    case u'\\':
    case u'{':
    case u'}':
        m_out += '\\';
        m_out += static_cast<char>(c);
        return;
    case u'\xA0':
        m_out += "\\~";
        return;
    case u'\xAD':
        m_out += "\\-";
        return;
    case u'\x2011':
        m_out += "\\_";
        return;
    default:
        break;
    }
    if (c < 0x20)
        return; // control characters have no place in the text
    if (c < 0x7F)
    {
        m_out += static_cast<char>(c);
        return;
    }
    if (c < 0xD800 || c > 0xDFFF)
    {
        std::string bytes;
        if (page != nullptr && page->Encode(c, bytes))
        {
            WriteBytesEscaped(bytes);
            return;
        }
    }
    WriteUnicode(c);
}

void Writer::WriteInstructionText(const std::u16string& text)
{
    for (char16_t c : text)
    {
        if (c == u'\\' || c == u'{' || c == u'}')
        {
            m_out += '\\';
            m_out += static_cast<char>(c);
        }
        else if (c >= 0x20 && c < 0x7F && c != u'"')
            m_out += static_cast<char>(c);
        else if (c >= 0x7F)
            WriteUnicode(c);
    }
}

LONG Writer::ParagraphEnd(LONG position) const
{
    size_t end = m_text.text.find(kParagraphEnd, static_cast<size_t>(position));
    return end == std::u16string::npos ? static_cast<LONG>(m_text.text.size())
                                       : static_cast<LONG>(end);
}

// The format of the paragraph that holds position: the last entry starting at or before the
// paragraph's end.
const ParaFormat& Writer::ParagraphFormatAt(LONG position) const
{
    static const ParaFormat kDefault;
    const auto& paragraphs = m_text.paragraphs;
    const LONG end = ParagraphEnd(position);
    // The search uses the paragraph's end, not position, so an entry that starts inside the
    // paragraph governs all of it. With entries at 0 and 4 and the end at 6, position 2 gets the
    // one at 4.
    auto after =
        std::upper_bound(paragraphs.begin(), paragraphs.end(), end,
                         [](LONG pos, const RichText::Paragraph& p) { return pos < p.start; });
    return after == paragraphs.begin() ? kDefault : std::prev(after)->format;
}

std::string Writer::Run()
{
    CollectTables();
    m_out.reserve(static_cast<size_t>(m_end - m_start) * 2 + 512);
    WriteHeader();
    bool inField = false;
    std::u16string fieldTarget;
    CharFormat outerFormat;
    bool outerHaveFormat = false;
    int outerUc = 1;
    bool paragraphStart = true;
    const auto& runs = m_text.runs;
    // The run holding m_start, then each next one as the loop reaches it.
    size_t run = static_cast<size_t>(std::upper_bound(runs.begin(), runs.end(), m_start,
                                                      [](LONG pos, const RichText::Run& r)
                                                      { return pos < r.start; }) -
                                     runs.begin());
    run = run > 0 ? run - 1 : 0;
    // Below any position, so the first character always looks up its run and code page.
    LONG runEnd = -1;
    const CharFormat* formatPtr = &m_text.defaultFormat;
    const RtfCodePage* page = m_ansi;
    for (LONG pos = m_start; pos < m_end; ++pos)
    {
        if (paragraphStart)
        {
            WriteParagraphFormat(ParagraphFormatAt(pos));
            paragraphStart = false;
        }
        if (pos >= runEnd)
        {
            // Steps over runs that start at the same place, so the last of them applies.
            while (run + 1 < runs.size() && runs[run + 1].start <= pos)
                ++run;
            if (!runs.empty())
            {
                formatPtr = &m_text.RunFormat(run);
                runEnd = run + 1 < runs.size() ? runs[run + 1].start : m_end;
            }
            else
                runEnd = m_end;
            page = RtfCodePage::Get(CodePageForCharset(formatPtr->charset, m_codePage));
            if (page == nullptr)
                page = m_ansi;
        }
        const CharFormat& format = *formatPtr;
        const bool linked = format.link && !format.linkTarget.empty();
        // Neighbouring runs with the same target share one field, so a bold word inside a link
        // does not split it. Another target, or none, closes the field.
        if (inField && (!linked || format.linkTarget != fieldTarget))
        {
            m_out += "}}";
            inField = false;
            // The closing braces put a reader back to the state before the field, so the record
            // goes back too. Otherwise WriteFormat could take the link's format as still in force
            // and skip a needed change.
            m_format = outerFormat;
            m_formatSource = nullptr;
            m_haveFormat = outerHaveFormat;
            m_uc = outerUc;
        }
        if (linked && !inField)
        {
            outerFormat = m_format;
            outerHaveFormat = m_haveFormat;
            outerUc = m_uc;
            fieldTarget = format.linkTarget;
            m_out += "{\\field{\\*\\fldinst HYPERLINK ";
            // A target such as #top is a place within the document: it is written after the \l
            // switch, without the '#'. The switch's backslash is doubled because RTF reads two as
            // one.
            if (fieldTarget[0] == u'#')
            {
                m_out += "\\\\l \"";
                WriteInstructionText(fieldTarget.substr(1));
            }
            else
            {
                m_out += '"';
                WriteInstructionText(fieldTarget);
            }
            m_out += "\"}{\\fldrslt ";
            m_uc = outerUc; // a \uc written in the instruction ended with its group
            inField = true;
        }
        const char16_t c = m_text.text[pos];
        WriteFormat(format);
        WriteChar(pos, c, page);
        if (c == kParagraphEnd)
            paragraphStart = true;
    }
    if (inField)
        m_out += "}}";
    m_out += "}\n";
    return std::move(m_out);
}
} // namespace

std::string RtfSevenBit(std::string_view source)
{
    std::string out;
    out.reserve(source.size());
    const BYTE* p = reinterpret_cast<const BYTE*>(source.data());
    const BYTE* end = p + source.size();
    auto hexByte = [&out](BYTE b)
    {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    };
    while (p < end)
    {
        const BYTE c = *p;
        if (c == '\\' && p + 1 < end && IsRtfLetter(p[1]))
        {
            const BYTE* word = p++;
            RtfToken token = ReadRtfWord(p, end);
            // Words other than \bin are copied exactly as they stand, with their parameter.
            if (token.name != "bin")
            {
                out.append(reinterpret_cast<const char*>(word), static_cast<size_t>(p - word));
                continue;
            }
            // The \binN word itself is dropped and its data rewritten, two digits a byte: 01 AB FF
            // becomes 01abff. A \bin without a number has no data.
            const BYTE* data = p;
            SkipRtfBinary(p, end, token.hasParam ? token.param : 0);
            out += ' '; // so the hex cannot run on into the control word before it
            for (const BYTE* b = data; b < p; ++b)
                hexByte(*b);
            continue;
        }
        // Control symbols are taken as a pair, so an escaped backslash or brace is not read again
        // as the start of something else. A pair whose second byte is another control byte is
        // dropped.
        if (c == '\\' && p + 1 < end)
        {
            if (p[1] == '\r' || p[1] == '\n')
                out += "\\\n"; // \par
            else if (p[1] >= 0x20 && p[1] < 0x80)
                out.append(reinterpret_cast<const char*>(p), 2);
            else if (p[1] >= 0x80)
            {
                out += "\\'"; // an escaped 8-bit byte is that byte as text
                hexByte(p[1]);
            }
            p += 2;
            continue;
        }
        // A CR directly before an LF is dropped, so the pair leaves one line feed; a CR alone
        // becomes a line feed.
        if (c >= 0x80)
        {
            out += "\\'";
            hexByte(c);
        }
        else if (c >= 0x20)
            out += static_cast<char>(c);
        else if (!(c == '\r' && p + 1 < end && p[1] == '\n'))
            out += '\n'; // ends a control word as the control byte did, and is ignored
        ++p;
    }
    return out;
}

std::string WriteRtf(const RichText& text, RtfRange range, const RtfWriteOptions& options)
{
    Writer writer(text, range, options);
    return writer.Run();
}
} // namespace richedit
