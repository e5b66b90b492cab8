// Document generators for the rich edit benchmarks; deterministic, so runs compare.
#include "RichEditBenchDocuments.h"

#include "platform/richedit/richedit.h"
#include "platform/user/winuser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bench
{
namespace
{
// Builds benchmark documents by appending to a string until a byte target or line count is met,
// and moves such strings through EDITSTREAM callbacks. Fixed seeds run through one linear
// congruential step, so equal arguments give identical bytes. The word and syllable tables are
// shared by the generators, and their sizes feed the modulo picks, so adding or reordering entries
// changes the generated documents. Streaming a document through a window pairs the reading
// callback with the appending one.
const char* const kLatinWords[] = {"quill",  "document", "editor",      "rich", "text",
                                   "format", "window",   "paragraph",   "line", "control",
                                   "Seoul",  "report",   "www.quill.kr"};
// Hangul syllables in code page 949: 한 글 문 서 편 집 기 (lead, trail byte pairs).
const unsigned char kKoreanPairs[][2] = {{0xC7, 0xD1}, {0xB1, 0xDB}, {0xB9, 0xAE}, {0xBC, 0xAD},
                                         {0xC6, 0xED}, {0xC1, 0xFD}, {0xB1, 0xE2}};

// The seed is taken by reference so that the caller's sequence continues from here; a copy would
// repeat syllables.
void AppendKoreanWord(std::string& out, unsigned& seed)
{
    // Gives 2 to 4 syllables: the first seed, 12345, leaves remainder 0 and so gives 2.
    const int syllables = 2 + static_cast<int>(seed % 3);
    char hex[16]; // "\\'hh\\'hh" and its terminator
    for (int i = 0; i < syllables; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        // Picks from the high half, since the low bits of a generator modulo 2^32 repeat after
        // short periods.
        const auto& pair = kKoreanPairs[(seed >> 16) % std::size(kKoreanPairs)];
        std::snprintf(hex, sizeof hex, "\\'%02x\\'%02x", pair[0], pair[1]);
        out += hex;
    }
}

// The colour table's empty first entry is the automatic colour, so \cf1 means red. The outer brace
// stays open for the generator to close.
const char kHeader[] = "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                       "{\\f1\\fnil\\fcharset129 \\'b1\\'bc\\'b8\\'b2;}}"
                       "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n";
} // namespace

std::string FormattedRtf(size_t targetBytes)
{
    std::string out = kHeader;
    out.reserve(targetBytes + 4096);
    unsigned seed = 12345;
    size_t paragraph = 0;
    bool picture = false;
    // Size is tested only between paragraphs, so the result overshoots by up to one paragraph plus
    // the closing brace. A target below the header's length gives no paragraphs.
    while (out.size() < targetBytes)
    {
        ++paragraph;
        if (paragraph % 25 == 0)
        {
            // A three-cell table row.
            out += "\\trowd\\cellx2000\\cellx4000\\cellx6000\n";
            // Three cells, to match the three \cellx edges declared above.
            for (int cell = 0; cell < 3; ++cell)
            {
                out += "\\pard\\intbl\\f1 ";
                AppendKoreanWord(out, seed);
                out += "\\cell ";
            }
            out += "\\row\n";
            continue;
        }
        // Table rows skip this test, so the picture lands before the first text paragraph past
        // half the target.
        if (!picture && out.size() > targetBytes / 2)
        {
            picture = true;
            // A 16 x 16 PNG of red and blue quarters, drawn at 240 twips square.
            out += "{\\pict\\pngblip\\picw16\\pich16\\picwgoal240\\pichgoal240 "
                   "89504e470d0a1a0a0000000d494844520000001000000010080200000090916836000000"
                   "204944415478da63f8cfc08015e110fecf30aa81261a7049e0366854030d34000091eaff"
                   "01d761614c0000000049454e44ae426082}\n";
        }
        // \pard ends the table state but not character formatting, so the font is set back from
        // \f1 explicitly.
        out += "\\pard\\f0\\fs20 ";
        for (int word = 0; word < 24; ++word)
        {
            seed = seed * 1103515245u + 12345u;
            // Kinds 0 to 2 open a formatted group and even kinds are Korean: 0 is bold Korean, 1
            // italic red Latin, 4 unformatted Korean.
            const unsigned kind = (seed >> 16) % 10;
            if (kind == 0)
                out += "{\\b ";
            else if (kind == 1)
                out += "{\\i\\cf1 ";
            else if (kind == 2)
                out += "{\\fs28 ";
            if (kind % 2 == 0)
            {
                out += "\\f1 ";
                AppendKoreanWord(out, seed);
                out += "\\f0";
            }
            else
                out += kLatinWords[(seed >> 8) % std::size(kLatinWords)];
            if (kind <= 2)
                out += "}";
            // After a bare \f0 this space ends the control word; without it a following word would
            // be read as part of it.
            out += ' ';
        }
        out += "\\par\n";
    }
    out += "}";
    return out;
}

std::string AsciiRtf(size_t targetBytes)
{
    std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\n";
    out.reserve(targetBytes + 256);
    unsigned seed = 99;
    while (out.size() < targetBytes)
    {
        for (int word = 0; word < 14; ++word)
        {
            seed = seed * 1103515245u + 12345u;
            out += kLatinWords[(seed >> 16) % std::size(kLatinWords)];
            out += ' ';
        }
        out += "\\par\n";
    }
    out += "}";
    return out;
}

std::string ManyLinesText(size_t lines)
{
    std::string out;
    // The fixed text takes 15 bytes, so 24 leaves room for nine-digit line numbers.
    out.reserve(lines * 24);
    char line[32];
    for (size_t i = 0; i < lines; ++i)
    {
        std::snprintf(line, sizeof line, "line %zu of text\r\n", i);
        out += line;
    }
    return out;
}
DWORD CALLBACK ReadStringSource(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* s = reinterpret_cast<StringSource*>(cookie);
    // The offset never passes the size, so the subtraction cannot wrap. Ten bytes read with cb 4
    // give 4, 4, 2, then 0, which ends the stream.
    const size_t n = std::min<size_t>(static_cast<size_t>(cb), s->data->size() - s->offset);
    std::memcpy(buffer, s->data->data() + s->offset, n);
    s->offset += n;
    *pcb = static_cast<LONG>(n);
    return 0;
}

DWORD CALLBACK AppendToString(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    // The length is passed because the buffer is counted, not null-terminated.
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer),
                                                   static_cast<size_t>(cb));
    *pcb = cb;
    return 0;
}

std::string StreamThroughRichEditWindow(const std::string& rtf)
{
    HWND edit = CreateWindowExA(0, MSFTEDIT_CLASS, "", WS_POPUP | ES_MULTILINE, 0, 0, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
    StringSource source{&rtf};
    EDITSTREAM in{reinterpret_cast<DWORD_PTR>(&source), 0, ReadStringSource};
    // SendMessageA returns after the streaming is done, so the source and stream structure can be
    // locals.
    SendMessageA(edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&in));
    std::string out;
    EDITSTREAM sink{reinterpret_cast<DWORD_PTR>(&out), 0, AppendToString};
    SendMessageA(edit, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&sink));
    DestroyWindow(edit);
    return out;
}
} // namespace bench
