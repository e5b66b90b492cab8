// The RTF reader: a single pass over the bytes with a group-state stack, dispatching control
// words through the control-word table and decoding text through code-page lookup tables.
#include "platform/richedit/RtfReader.h"

#include "platform/richedit/PictureCache.h"

#include "platform/richedit/RtfCharsets.h"
#include "platform/richedit/FormatTable.h"
#include "platform/richedit/LargeBuffer.h"
#include "platform/richedit/RtfCodePage.h"
#include "platform/richedit/RtfControlWords.h"
#include "platform/richedit/RtfFieldInstruction.h"
#include "platform/richedit/RtfLexer.h"
#include "platform/win/PlatformSettings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace richedit
{
namespace
{
constexpr char16_t kReplacement = 0xFFFD;
constexpr int kDefaultHalfPoints = 24; // RTF's documented default size, 12 points
constexpr int kMaxHalfPoints = 3276;   // the largest size a CHARFORMAT holds (1638 points)
constexpr int kMaxUnicodeSkip = 16;
constexpr size_t kMaxInstruction = 4096;    // field instructions are cut there (URLs are shorter)

// Where the text of a group goes; LiteralChar and Put route by it. Nested groups inherit it
// through the copy PushGroup makes, so a destination covers its whole subtree until a word inside
// changes it.
enum class Dest : std::uint8_t
{
    Body,             // text of the document
    Discard,          // control words act, text is dropped
    FontTable,        // text is a font name
    ColorTable,       // ';' ends a colour entry
    FieldInstruction, // text is the field's instruction
};

// The state that decides a run's format, compared before a CharFormat is built. Three words
// without padding, compared and hashed as such.
struct RunKey
{
    int font = 0;
    int sizeHalfPoints = 0;
    int color = 0;
    int highlight = 0;
    int linkField = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;

    std::array<std::uint64_t, 3> Words() const
    {
        std::array<std::uint64_t, 3> words;
        std::memcpy(words.data(), this, sizeof(words));
        return words;
    }
    bool operator==(const RunKey& other) const { return Words() == other.Words(); }
};
static_assert(sizeof(RunKey) == 3 * sizeof(std::uint64_t), "RunKey is compared as three words");

struct RunKeyHash
{
    size_t operator()(const RunKey& k) const
    {
        const auto w = k.Words();
        return static_cast<size_t>(((w[0] * 0x9E3779B97F4A7C15ull) ^ w[1]) * 0xC2B2AE3D27D4EB4Full ^
                                   w[2]);
    }
};

// The paragraph properties a group carries; a row's cell edges are the reader's, not the
// group's, so that the state every group copies stays plain data.
struct GroupPara
{
    LONG leftIndentTwips = 0;
    LONG rightIndentTwips = 0;
    LONG firstIndentTwips = 0;
    int alignment = 0;
    bool inTable = false;
};

struct GroupState
{
    const RtfCodePage* codePage = nullptr;
    GroupPara para;
    // font -1: the \deff font; color -1: automatic; linkField: the hyperlink field whose
    // result this text is.
    RunKey key{-1, kDefaultHalfPoints, -1, 0, -1};
    int uc = 1;
    int field = -1; // the field whose group this is
    Dest dest = Dest::Body;
    bool hidden = false;
};

struct FontEntry
{
    std::u16string face;
    int charset = kCharsetDefault;
    UINT codePage = 0; // from \cpg; 0: by the charset
};

struct ColorEntry
{
    bool isAuto = true;
    COLORREF color = 0;
};

struct Field
{
    std::u16string instruction;
    std::u16string target;            // of a HYPERLINK field, once its result starts
    // SIZE_MAX equals no real length, so the first \fldrslt resolves the target even when the
    // instruction is empty.
    size_t resolvedLength = SIZE_MAX; // instruction length the target was taken from
};

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}
bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The packed letters (RtfToken::packed) of \bin.
constexpr std::uint64_t kBinLetters = std::uint64_t{'b'} << 16 | std::uint64_t{'i'} << 8 | 'n';

// What each byte is to the main loop: its hex digit value (or -1), and whether it is plain
// text (printable ASCII other than the three RTF specials).
struct ByteClasses
{
    signed char hex[256];
    bool plain[256];
    constexpr ByteClasses() : hex(), plain()
    {
        for (int c = 0; c < 256; ++c)
        {
            hex[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                     : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                            : -1;
            // Bytes from 0x80 up are not plain since they need a code page, and control characters
            // are left to LiteralChar, which treats a tab differently from the rest.
            plain[c] = c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}';
        }
    }
};
constexpr ByteClasses kBytes;

int HexValue(BYTE c)
{
    return kBytes.hex[c];
}

// A string of nothing but white space comes out empty: the second loop stops as soon as last meets
// first.
std::u16string Trimmed(const std::u16string& s)
{
    size_t first = 0;
    size_t last = s.size();
    while (first < last && IsSpace(s[first]))
        ++first;
    while (last > first && IsSpace(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

class Reader
{
public:
    Reader(std::string_view bytes, const RtfReadOptions& options, RichText& out)
        : m_begin(reinterpret_cast<const BYTE*>(bytes.data())), m_p(m_begin),
          m_end(m_begin + bytes.size()), m_options(options), m_out(out)
    {
    }

    RtfReadResult Run();

private:
    // The bottom entry pushed by Run is not popped, so there is a state even outside every group.
    // The reference goes stale when the stack grows or shrinks; fetch it again after pushing,
    // popping or skipping a group.
    GroupState& S() { return m_stack.back(); }
    // In the document's own group (or, without one, outside every group).
    bool AtRoot() const { return m_overflow == 0 && m_stack.size() <= (m_documentGroup ? 2u : 1u); }

    void Control();
    const RtfControlWord* Lookup(std::string_view name, std::uint64_t packed);
    [[gnu::always_inline]] void ControlWord(std::string_view name, std::uint64_t packed,
                                            bool hasParam, int param, bool isSymbol);
    void Toggle(RtfWord id, bool on);
    // The words other than toggles and the common character values are out of line, so the
    // common path keeps its few registers.
    [[gnu::noinline]] void Value(RtfWord id, int value);
    [[gnu::noinline]] void Flag(RtfWord id);
    [[gnu::noinline]] void Destination(RtfWord id);
    [[gnu::noinline]] void Symbol(RtfWord id, int value);

    void PushGroup();
    bool PopGroup(); // true when the document's group closed
    void SkipGroup();
    bool SkipToGroupEnd(EmbeddedObject* object);
    void CaptureObject(EmbeddedObject::Kind kind);

    bool EscapedText();
    void LiteralChar(BYTE c);
    void Byte(BYTE b);
    void FlushSequence();
    void EmitCodePoint(char32_t c);
    void EmitUnit(char16_t u);
    void Put(char16_t u);
    void PutBody(char16_t u);
    void AppendAscii(const BYTE* first, const BYTE* last);
    void Invalid();
    [[gnu::always_inline]] void SyncRun();
    [[gnu::noinline]] int MakeRunFormat(const RunKey& key);
    void ForgetFormats();
    void EmitRuns();
    CharFormat MakeFormat(const RunKey& key) const;

    void EndParagraph();
    void RecordParagraph(const GroupPara& format);
    void RowEnd();

    void StartFont(int number);
    void FinishFont();
    void FinishColor();
    const RtfCodePage* PageOfFont(int font);
    const RtfCodePage* LookUpPageOfFont(int font) const;
    void ForgetFontPages();
    void RecomputeCodePages();
    void SetAnsiCodePage(UINT codePage);

    const BYTE* m_begin;
    const BYTE* m_p;
    const BYTE* m_end;
    const RtfReadOptions& m_options;
    RichText& m_out;
    RtfReadResult m_result;

    std::vector<GroupState> m_stack;
    // Groups open beyond kRtfMaxGroupDepth. They have no GroupState of their own and are merely
    // counted, so that their closing braces are used up before a real entry is popped.
    size_t m_overflow = 0;
    bool m_documentGroup = false; // the input opened with '{': its close ends the document

    UINT m_ansiCodePage = 1252;
    const RtfCodePage* m_fallbackPage = nullptr;
    int m_defaultFont = 0;
    std::unordered_map<int, FontEntry> m_fonts;
    bool m_fontPending = false;
    int m_fontNumber = 0;
    FontEntry m_font;
    std::vector<ColorEntry> m_colors;
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;
    std::vector<Field> m_fields;

    // Recently looked-up control words of up to 8 letters, by their letters packed in a word
    // (which, letters never being 0, also tells the length).
    struct CachedWord
    {
        std::uint64_t letters = 0;
        const RtfControlWord* word = nullptr;
    };
    CachedWord m_wordCache[256];

    size_t m_wordStart = 0; // offset of the backslash of the control word being read
    int m_skip = 0;         // characters still to skip after \uN
    // Set by \* for the control word right after it. Text, a brace or a hex escape in between
    // clears it; a line end does not.
    bool m_ignorable = false;
    BYTE m_sequence[4] = {};
    int m_sequenceLength = 0;
    int m_sequenceNeed = 0;
    const RtfCodePage* m_sequencePage = nullptr;
    char16_t m_high = 0;

    bool m_dirty = true;
    bool m_haveKey = false;
    RunKey m_lastKey;
    // Formats made so far, each once for the whole document, so equal formats have one id;
    // and which key gives which (until fonts or colours change), so a run costs a lookup.
    std::unordered_map<RunKey, int, RunKeyHash> m_keyFormats;
    std::unordered_map<CharFormat, int, CharFormatHash> m_formatIds;
    std::vector<const CharFormat*> m_formats;
    // The runs as (start, format id) while reading; they become the result's runs.
    std::vector<RichText::Run> m_runs;
    size_t m_runsEstimate = 0;
    // Code pages of fonts 0-255 once looked up; nullptr: not yet (or font tables changed).
    const RtfCodePage* m_fontPages[256] = {};
    const RtfCodePage* m_defaultFontPage = nullptr;
    struct CachedKey
    {
        RunKey key;
        int format = -1;
    };
    CachedKey m_keyCache[256]; // in front of m_keyFormats, which divides to find a bucket
    int m_lastFormat = -1;    // the format of the last run
    int m_firstSize = 0;
    LONG m_paragraphStart = 0;
    LONG m_cellTab = -1; // position of the tab the last \cell wrote
    std::vector<LONG> m_rowEdges; // the \cellx edges of the row being read
};

RtfReadResult Reader::Run()
{
    m_out = RichText{};
    UINT ansi =
        m_options.defaultCodePage != 0 ? m_options.defaultCodePage : platform::AnsiCodePage();
    m_fallbackPage = RtfCodePage::Get(1252);
    SetAnsiCodePage(ansi);
    m_stack.reserve(64);
    ReserveLarge(m_out.text, static_cast<size_t>(m_end - m_begin) / 2);
    m_runsEstimate = static_cast<size_t>(m_end - m_begin) / 24 + 1;
    m_stack.push_back(GroupState{});
    S().codePage = RtfCodePage::Get(m_ansiCodePage);

    const BYTE* first = m_p;
    while (first < m_end && (*first == ' ' || *first == '\t' || *first == '\r' || *first == '\n'))
        ++first;
    static constexpr std::string_view kHeader = "{\\rtf";
    m_result.missingHeader =
        static_cast<size_t>(m_end - first) < kHeader.size() ||
        std::string_view(reinterpret_cast<const char*>(first), kHeader.size()) != kHeader;
    m_documentGroup = first < m_end && *first == '{';

    bool closed = false;
    GroupPara lastPara;
    while (m_p < m_end)
    {
        BYTE c = *m_p;
        if (c == '\\')
        {
            ++m_p;
            Control();
            continue;
        }
        if (c == '{')
        {
            PushGroup();
            ++m_p;
            continue;
        }
        if (c == '}')
        {
            ++m_p;
            lastPara = S().para;
            if (PopGroup())
            {
                closed = true;
                break;
            }
            continue;
        }
        if (c == '\r' || c == '\n')
        {
            ++m_p;
            continue;
        }
        m_ignorable = false;
        if (c >= 0x20 && c < 0x7F && m_skip == 0 && m_sequenceNeed == 0 && S().dest == Dest::Body &&
            !S().hidden)
        {
            const BYTE* q = m_p + 1;
            while (q < m_end && kBytes.plain[*q])
                ++q;
            AppendAscii(m_p, q);
            m_p = q;
            continue;
        }
        ++m_p;
        LiteralChar(c);
    }

    FlushSequence();
    if (m_high != 0)
    {
        m_high = 0;
        Invalid();
    }
    if (m_fontPending)
        FinishFont();
    if (closed)
    {
        for (const BYTE* q = m_p; q < m_end; ++q)
            if (*q != ' ' && *q != '\t' && *q != '\r' && *q != '\n' && *q != 0)
            {
                m_result.trailingContent = true;
                break;
            }
    }
    else
    {
        lastPara = S().para;
        m_result.unclosedGroups = m_stack.size() - 1 + m_overflow;
    }
    if (static_cast<LONG>(m_out.text.size()) > m_paragraphStart || m_out.paragraphs.empty())
        RecordParagraph(lastPara);

    RunKey defaults;
    defaults.font = -1;
    defaults.sizeHalfPoints = m_firstSize != 0 ? m_firstSize : kDefaultHalfPoints;
    defaults.color = -1;
    defaults.linkField = -1;
    m_out.defaultFormat = MakeFormat(defaults);
    EmitRuns();
    m_result.objects = m_out.objects.size();
    m_result.fields = m_fields.size();
    return m_result;
}

void Reader::Control()
{
    m_wordStart = static_cast<size_t>(m_p - m_begin) - 1;
    if (m_p >= m_end)
        return;
    BYTE c = *m_p;
    if (IsRtfLetter(c))
    {
        RtfToken token = ReadRtfWord(m_p, m_end);
        if (token.packed == kBinLetters)
        {
            m_ignorable = false;
            FlushSequence();
            if (m_skip > 0)
                --m_skip;
            if (!SkipRtfBinary(m_p, m_end, token.hasParam ? token.param : 0))
                ++m_result.truncatedBinary;
            return;
        }
        ControlWord(token.name, token.packed, token.hasParam, token.param, false);
        return;
    }
    if (c == '\'')
    {
        m_ignorable = false;
        if (EscapedText())
            return;
        ++m_p;
        int high = m_p < m_end ? HexValue(*m_p) : -1;
        int low = m_p + 1 < m_end ? HexValue(m_p[1]) : -1;
        if (m_skip > 0)
        {
            --m_skip;
            m_p += high < 0 ? 0 : low < 0 ? 1 : 2;
            return;
        }
        if (high < 0 || low < 0)
        {
            if (high >= 0)
                ++m_p; // the one hex digit belongs to the broken escape
            FlushSequence();
            Invalid();
            return;
        }
        m_p += 2;
        Byte(static_cast<BYTE>(high * 16 + low));
        return;
    }
    ++m_p;
    ControlWord(std::string_view(reinterpret_cast<const char*>(&c), 1), c, false, 0, true);
}

inline void Reader::ControlWord(std::string_view name, std::uint64_t packed, bool hasParam,
                                int param, bool isSymbol)
{
    const bool ignorable = m_ignorable;
    m_ignorable = false;
    FlushSequence();
    if (m_skip > 0)
    {
        --m_skip;
        return;
    }
    const RtfControlWord* word = Lookup(name, packed);
    if (word == nullptr)
    {
        if (ignorable && !isSymbol)
            SkipGroup();
        return;
    }
    switch (word->kind)
    {
    case RtfKind::Toggle:
        Toggle(word->id, !hasParam || param != 0);
        m_dirty = true;
        break;
    case RtfKind::Value:
    {
        const int value = hasParam ? param : word->defaultValue;
        GroupState& s = S();
        if (word->id == RtfWord::Font && s.dest != Dest::FontTable)
        {
            s.key.font = value;
            s.codePage = PageOfFont(value);
        }
        else if (word->id == RtfWord::Color)
            s.key.color = value;
        else
            Value(word->id, value);
        m_dirty = true;
        break;
    }
    case RtfKind::Flag:
        Flag(word->id);
        m_dirty = true;
        break;
    case RtfKind::Destination:
        Destination(word->id);
        m_dirty = true;
        break;
    case RtfKind::Symbol:
        Symbol(word->id, word->defaultValue);
        break;
    }
}

const RtfControlWord* Reader::Lookup(std::string_view name, std::uint64_t packed)
{
    if (packed == 0)
        return FindRtfControlWord(name);
    CachedWord& slot = m_wordCache[(packed * 0x9E3779B97F4A7C15ull) >> 56];
    if (slot.letters != packed)
    {
        slot.letters = packed;
        slot.word = FindRtfControlWord(name);
    }
    return slot.word;
}

void Reader::Toggle(RtfWord id, bool on)
{
    GroupState& s = S();
    switch (id)
    {
    case RtfWord::Bold:
        s.key.bold = on;
        break;
    case RtfWord::Italic:
        s.key.italic = on;
        break;
    case RtfWord::Underline:
        s.key.underline = on;
        break;
    case RtfWord::Strike:
        s.key.strike = on;
        break;
    case RtfWord::Hidden:
        s.hidden = on;
        break;
    default:
        break;
    }
}

void Reader::Value(RtfWord id, int value)
{
    GroupState& s = S();
    switch (id)
    {
    case RtfWord::Font:
        if (s.dest == Dest::FontTable)
            StartFont(value);
        else
        {
            s.key.font = value;
            s.codePage = PageOfFont(value);
        }
        break;
    case RtfWord::CellEdge:
        // A row has at most 63 cells; the edges beyond are not kept.
        if (m_rowEdges.size() < 63)
            m_rowEdges.push_back(std::clamp<LONG>(value, 0, kMaxIndentTwips));
        break;
    case RtfWord::FontSize:
        s.key.sizeHalfPoints = value >= 1 && value <= kMaxHalfPoints ? value : kDefaultHalfPoints;
        break;
    case RtfWord::Color:
        s.key.color = value;
        break;
    case RtfWord::Highlight:
        s.key.highlight = value;
        break;
    case RtfWord::LeftIndent:
        s.para.leftIndentTwips = std::clamp<LONG>(value, -kMaxIndentTwips, kMaxIndentTwips);
        break;
    case RtfWord::RightIndent:
        s.para.rightIndentTwips = std::clamp<LONG>(value, -kMaxIndentTwips, kMaxIndentTwips);
        break;
    case RtfWord::FirstIndent:
        s.para.firstIndentTwips = std::clamp<LONG>(value, -kMaxIndentTwips, kMaxIndentTwips);
        break;
    case RtfWord::UnicodeSkip:
        s.uc = std::clamp(value, 0, kMaxUnicodeSkip);
        break;
    case RtfWord::Unicode:
    {
        long long v = value;
        if (v < 0)
            v += 65536;
        if (v <= 0 || v > 0x10FFFF)
            Invalid();
        else
            EmitCodePoint(static_cast<char32_t>(v));
        m_skip = s.uc;
        break;
    }
    case RtfWord::AnsiCodePage:
        if (value > 0)
            SetAnsiCodePage(static_cast<UINT>(value));
        break;
    case RtfWord::DefaultFont:
        m_defaultFont = value;
        RecomputeCodePages();
        ForgetFormats();
        break;
    case RtfWord::FontCharset:
        if (s.dest == Dest::FontTable && m_fontPending)
        {
            m_font.charset = value;
            if (m_font.codePage == 0)
                s.codePage = RtfCodePage::Get(CodePageForCharset(value, m_ansiCodePage));
        }
        break;
    case RtfWord::FontCodePage:
        if (s.dest == Dest::FontTable && m_fontPending && value > 0 &&
            RtfCodePage::Get(value) != nullptr)
        {
            m_font.codePage = static_cast<UINT>(value);
            s.codePage = RtfCodePage::Get(m_font.codePage);
        }
        break;
    case RtfWord::Red:
        m_red = std::clamp(value, 0, 255);
        break;
    case RtfWord::Green:
        m_green = std::clamp(value, 0, 255);
        break;
    case RtfWord::Blue:
        m_blue = std::clamp(value, 0, 255);
        break;
    default:
        break;
    }
}

void Reader::Flag(RtfWord id)
{
    GroupState& s = S();
    switch (id)
    {
    case RtfWord::Ignorable:
        m_ignorable = true;
        break;
    case RtfWord::Plain:
        s.key.font = -1;
        s.codePage = PageOfFont(-1);
        s.key.sizeHalfPoints = kDefaultHalfPoints;
        s.key.color = -1;
        s.key.highlight = 0;
        s.key.bold = s.key.italic = s.key.underline = s.key.strike = s.hidden = false;
        break;
    case RtfWord::Pard:
        s.para = GroupPara{};
        break;
    case RtfWord::AlignLeft:
        s.para.alignment = 0;
        break;
    case RtfWord::AlignCenter:
        s.para.alignment = 1;
        break;
    case RtfWord::AlignRight:
        s.para.alignment = 2;
        break;
    case RtfWord::AlignJustify:
        s.para.alignment = 3;
        break;
    case RtfWord::InTable:
        s.para.inTable = true;
        break;
    case RtfWord::RowDefaults:
        m_rowEdges.clear();
        break;
    case RtfWord::UnderlineNone:
        s.key.underline = false;
        break;
    case RtfWord::Ansi:
        SetAnsiCodePage(1252);
        break;
    case RtfWord::Mac:
        SetAnsiCodePage(10000);
        break;
    case RtfWord::Pc:
        SetAnsiCodePage(437);
        break;
    case RtfWord::Pca:
        SetAnsiCodePage(850);
        break;
    default:
        break;
    }
}

void Reader::Destination(RtfWord id)
{
    GroupState& s = S();
    // A destination names its own group; in the document's group itself it is ignored, so a
    // stray destination word cannot swallow the document.
    if (AtRoot() && id != RtfWord::Field && id != RtfWord::FieldResult &&
        id != RtfWord::ShapePicture && id != RtfWord::UnicodeDestination)
        return;
    switch (id)
    {
    case RtfWord::SkipGroup:
        SkipGroup();
        break;
    case RtfWord::FontTable:
        s.dest = Dest::FontTable;
        m_fontPending = false;
        break;
    case RtfWord::ColorTable:
        s.dest = Dest::ColorTable;
        m_red = m_green = m_blue = -1;
        break;
    case RtfWord::Field:
        if (s.dest == Dest::Body)
        {
            m_fields.emplace_back();
            s.field = static_cast<int>(m_fields.size() - 1);
        }
        break;
    case RtfWord::FieldInstruction:
        s.dest = s.field >= 0 && s.dest == Dest::Body ? Dest::FieldInstruction : Dest::Discard;
        break;
    case RtfWord::FieldResult:
        if (s.field >= 0)
        {
            Field& field = m_fields[s.field];
            if (field.resolvedLength != field.instruction.size())
            {
                field.target = RtfHyperlinkTarget(field.instruction);
                field.resolvedLength = field.instruction.size();
            }
            if (!field.target.empty())
                s.key.linkField = s.field;
        }
        break;
    case RtfWord::Picture:
        CaptureObject(EmbeddedObject::Kind::Picture);
        break;
    case RtfWord::Object:
        CaptureObject(EmbeddedObject::Kind::Object);
        break;
    case RtfWord::NestTableProps:
    case RtfWord::UnicodeAlternates:
        s.dest = Dest::Discard;
        break;
    case RtfWord::UnicodeDestination:
        if (s.dest == Dest::Discard)
            s.dest = Dest::Body;
        break;
    default:
        break;
    }
}

// Characters and row ends come before the body test: Put routes characters to font names and
// instructions as well, and a nested row's end stands inside its properties group, whose text is
// discarded.
void Reader::Symbol(RtfWord id, int value)
{
    switch (id)
    {
    case RtfWord::Character:
        EmitUnit(static_cast<char16_t>(value));
        return;
    case RtfWord::Row:
    case RtfWord::NestRow:
        RowEnd();
        return;
    default:
        break;
    }
    if (S().dest != Dest::Body)
        return;
    switch (id)
    {
    case RtfWord::Par:
        EndParagraph();
        break;
    case RtfWord::Line:
        EmitUnit(kLineBreak);
        break;
    case RtfWord::Tab:
        EmitUnit(kTab);
        break;
    case RtfWord::Page:
        EmitUnit(kPageBreak);
        break;
    case RtfWord::Cell:
    case RtfWord::NestCell:
        // Written with PutBody, which drops nothing for hidden text, so m_cellTab points at a tab
        // that is really there.
        PutBody(kTab);
        m_cellTab = static_cast<LONG>(m_out.text.size()) - 1;
        break;
    default:
        break;
    }
}

void Reader::PushGroup()
{
    FlushSequence();
    m_ignorable = false;
    m_skip = 0;
    if (m_stack.size() > kRtfMaxGroupDepth)
    {
        ++m_overflow;
        // Records the deepest excess at any one time, not the number of such groups.
        m_result.groupsBeyondCap = std::max(m_result.groupsBeyondCap, m_overflow);
        return;
    }
    m_stack.push_back(m_stack.back());
}

// Flushes before popping so that a replacement character still lands in the closing group's
// destination and format. The saved format comes back with the outer entry, hence m_dirty.
bool Reader::PopGroup()
{
    FlushSequence();
    m_ignorable = false;
    m_skip = 0;
    m_dirty = true;
    if (m_overflow > 0)
    {
        --m_overflow;
        return false;
    }
    if (m_stack.size() <= 1)
        return false; // a stray '}' before any group opened
    const Dest closing = S().dest;
    m_stack.pop_back();
    if (closing == Dest::FontTable)
    {
        FinishFont();
        // Groups further out chose their code pages before the font table was complete, so they
        // are resolved again once the table is left.
        if (S().dest != Dest::FontTable)
            RecomputeCodePages();
    }
    else if (closing == Dest::ColorTable && S().dest != Dest::ColorTable &&
             (m_red >= 0 || m_green >= 0 || m_blue >= 0))
        FinishColor();
    // With a document group, the stack is back to its bottom entry exactly when that group has
    // closed.
    return m_stack.size() == 1 && m_documentGroup;
}

// SkipToGroupEnd moves the read position only, past the closing brace; PopGroup then does for the
// state what that brace would have done. If the input ends first, the group stays open and is
// counted by Run.
void Reader::SkipGroup()
{
    if (SkipToGroupEnd(nullptr))
        PopGroup();
}

// Moves past the '}' that closes the current group, over nested groups, escapes and \bin
// data; false when the input ends first. Collects an object's size on the way.
bool Reader::SkipToGroupEnd(EmbeddedObject* object)
{
    m_sequenceNeed = m_sequenceLength = 0;
    size_t depth = 1;
    while (m_p < m_end)
    {
        BYTE c = *m_p++;
        if (c == '{')
            ++depth;
        else if (c == '}')
        {
            if (--depth == 0)
                return true;
        }
        else if (c == '\\' && m_p < m_end)
        {
            if (!IsRtfLetter(*m_p))
            {
                ++m_p;
                continue;
            }
            RtfToken token = ReadRtfWord(m_p, m_end);
            if (token.packed == kBinLetters)
            {
                if (!SkipRtfBinary(m_p, m_end, token.hasParam ? token.param : 0))
                    ++m_result.truncatedBinary;
            }
            else if (object != nullptr && depth == 1 && token.hasParam)
            {
                LONG size = std::clamp(token.param, 0, 0x7FFFFFF);
                if (token.name == "picwgoal" || token.name == "objw")
                    object->widthTwips = size;
                else if (token.name == "pichgoal" || token.name == "objh")
                    object->heightTwips = size;
                else if (token.name == "picscalex")
                    object->scaleX = std::clamp<int>(token.param, 1, 10000);
                else if (token.name == "picscaley")
                    object->scaleY = std::clamp<int>(token.param, 1, 10000);
                else if (token.name == "picw")
                    object->pictureWidth = size;
                else if (token.name == "pich")
                    object->pictureHeight = size;
            }
        }
    }
    return false;
}

void Reader::CaptureObject(EmbeddedObject::Kind kind)
{
    if (S().dest != Dest::Body || m_overflow > 0)
    {
        SkipGroup();
        return;
    }
    EmbeddedObject object;
    object.kind = kind;
    // The source is the group from the \pict or \object word on: whatever the group held
    // before it (formatting, stray text) is not part of the object.
    const size_t start = m_wordStart;
    const bool closed = SkipToGroupEnd(&object);
    object.rtf.assign(1, '{');
    object.rtf.append(reinterpret_cast<const char*>(m_begin) + start,
                      reinterpret_cast<const char*>(m_p));
    if (!closed)
    {
        // Keep the source balanced for the writer: close what the input left open.
        long long open = 0;
        for (size_t i = 0; i < object.rtf.size(); ++i)
        {
            if (object.rtf[i] == '\\')
                ++i;
            else if (object.rtf[i] == '{')
                ++open;
            else if (object.rtf[i] == '}')
                --open;
        }
        if (!object.rtf.empty() && object.rtf.back() == '\\')
            object.rtf.pop_back();
        object.rtf.append(static_cast<size_t>(std::max(open, 0LL)), '}');
    }
    else
        PopGroup();
    // A picture that does not say its size in pixels has it in its data's header.
    if (kind == EmbeddedObject::Kind::Picture && (object.pictureWidth <= 0 || object.pictureHeight <= 0))
    {
        LONG width = 0;
        LONG height = 0;
        if (ReadPictureHeaderSize(object.rtf, width, height))
        {
            object.pictureWidth = width;
            object.pictureHeight = height;
        }
    }
    const size_t before = m_out.text.size();
    EmitUnit(kObject);
    if (m_out.text.size() > before && m_out.text.back() == kObject)
        m_out.objects[static_cast<LONG>(m_out.text.size() - 1)] = std::move(object);
}

// A stretch of \'hh escapes that make whole characters of body text (the usual form of
// non-ASCII text) goes straight into the text; m_p is at the quote of the first escape. Stops
// before anything else: a broken escape, an undecodable byte, a lead byte whose trail is not
// the next escape, a control character; the general path takes it from there. False when
// nothing was taken.
bool Reader::EscapedText()
{
    const GroupState& s = S();
    if (m_skip != 0 || m_sequenceNeed != 0 || m_high != 0 || s.dest != Dest::Body || s.hidden)
        return false;
    const RtfCodePage* page = s.codePage != nullptr ? s.codePage : m_fallbackPage;
    // The byte of the escape at at, or -1 when there is none there.
    auto escaped = [this](const BYTE* at) {
        if (m_end - at < 4 || at[0] != '\\' || at[1] != '\'')
            return -1;
        const int high = HexValue(at[2]);
        const int low = HexValue(at[3]);
        return (high | low) < 0 ? -1 : high * 16 + low;
    };
    const BYTE* p = m_p - 1;
    const BYTE* const first = p;
    // Decoded characters go to the text a batch at a time.
    char16_t units[512];
    size_t count = 0;
    auto flush = [&] {
        if (m_dirty)
            SyncRun();
        m_out.text.append(units, count);
        count = 0;
    };
    const char16_t* const pairs = page->PairTable();
    while (true)
    {
        // The usual character of a double-byte code page, \'hh\'hh, at once.
        if (pairs != nullptr && m_end - p >= 8 && p[0] == '\\' && p[1] == '\'' && p[4] == '\\' &&
            p[5] == '\'')
        {
            const int h0 = HexValue(p[2]);
            const int l0 = HexValue(p[3]);
            const int h1 = HexValue(p[6]);
            const int l1 = HexValue(p[7]);
            const int lead = h0 * 16 + l0;
            if ((h0 | l0 | h1 | l1) >= 0 && page->SequenceLength(static_cast<BYTE>(lead)) == 2)
            {
                const char16_t u = pairs[lead * 256 + h1 * 16 + l1];
                if (u != RtfCodePage::kNoUnit && u >= 0x20 && (u < 0xD800 || u > 0xDFFF))
                {
                    units[count++] = u;
                    if (count == std::size(units))
                        flush();
                    p += 8;
                    continue;
                }
            }
        }
        BYTE bytes[2];
        const int b = escaped(p);
        if (b < 0)
            break;
        bytes[0] = static_cast<BYTE>(b);
        const int need = page->SequenceLength(bytes[0]);
        if (need > 2)
            break;
        if (need == 2)
        {
            const int trail = escaped(p + 4);
            if (trail < 0)
                break;
            bytes[1] = static_cast<BYTE>(trail);
        }
        const char32_t c = page->Decode(bytes, need);
        if (c == RtfCodePage::kInvalid || c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c > 0xFFFF)
            break; // invalid, a control, a surrogate or beyond: the general path decides
        units[count++] = static_cast<char16_t>(c);
        if (count == std::size(units))
            flush();
        p += 4 * need;
    }
    if (count > 0)
        flush();
    if (p == first)
        return false;
    m_p = p;
    return true;
}

void Reader::LiteralChar(BYTE c)
{
    // A trail byte may be plain ASCII: in code page 932, \'83 followed by a literal A is the pair
    // 83 41, one katakana letter. The pending character therefore gets the byte before the
    // destination is looked at.
    if (m_sequenceNeed != 0)
    {
        Byte(c);
        return;
    }
    if (m_skip > 0)
    {
        --m_skip;
        return;
    }
    switch (S().dest)
    {
    case Dest::FontTable:
        if (c == ';')
        {
            FinishFont();
            return;
        }
        break;
    case Dest::ColorTable:
        if (c == ';')
            FinishColor();
        return;
    case Dest::Discard:
        return;
    default:
        break;
    }
    // Bytes from 0x80 up depend on the font's code page, lower ones do not. A control character
    // other than tab counts as invalid.
    if (c >= 0x80)
        Byte(c);
    else if (c == '\t')
        EmitUnit(kTab);
    else if (c < 0x20 || c == 0x7F)
        Invalid();
    else
        EmitUnit(c);
}

// One byte of text (a \'hh or a literal 8-bit byte): the start of a character in the current
// font's code page, or the next byte of the character begun before it.
void Reader::Byte(BYTE b)
{
    if (m_sequenceNeed != 0)
    {
        m_sequence[m_sequenceLength++] = b;
        if (m_sequenceLength < m_sequenceNeed)
            return;
        char32_t c = m_sequencePage->Decode(m_sequence, m_sequenceLength);
        const int length = m_sequenceLength;
        // Only the counts are reset; the bytes stay in m_sequence for the recovery below. They
        // must be reset before Byte is called again, or it would take its argument as a further
        // trail byte.
        m_sequenceNeed = m_sequenceLength = 0;
        if (c != RtfCodePage::kInvalid)
        {
            EmitCodePoint(c);
            return;
        }
        // Not a pair: the lead byte is invalid, the byte after it stands on its own.
        Invalid();
        if (length == 2 && m_sequence[1] < 0x80)
            EmitCodePoint(m_sequence[1]);
        else if (length == 2)
            Byte(m_sequence[1]);
        return;
    }
    const RtfCodePage* page = S().codePage != nullptr ? S().codePage : m_fallbackPage;
    const int need = page->SequenceLength(b);
    if (need == 1)
    {
        char32_t c = page->Decode(&b, 1);
        if (c == RtfCodePage::kInvalid)
            Invalid();
        else
            EmitCodePoint(c);
        return;
    }
    // The lead byte waits here with the page it was read under; FlushSequence turns it into an
    // invalid character if something other than text follows.
    m_sequence[0] = b;
    m_sequenceLength = 1;
    m_sequenceNeed = need;
    m_sequencePage = page;
}

void Reader::FlushSequence()
{
    if (m_sequenceNeed == 0)
        return;
    m_sequenceNeed = m_sequenceLength = 0;
    Invalid();
}

void Reader::EmitCodePoint(char32_t c)
{
    // The object mark stands for an embedded object only; as text it would be an object
    // without data, which the writer cannot put back.
    if (c == kObject)
    {
        Invalid();
        return;
    }
    if (c < 0x20)
    {
        if (c == u'\t')
            EmitUnit(kTab);
        else
            Invalid();
        return;
    }
    // U+1F600 less 0x10000 is 0xF600. Its upper bits give 0xD800 + 0x3D = 0xD83D, its low ten
    // 0xDC00 + 0x200 = 0xDE00.
    if (c >= 0x10000)
    {
        c -= 0x10000;
        EmitUnit(static_cast<char16_t>(0xD800 + (c >> 10)));
        EmitUnit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        return;
    }
    EmitUnit(static_cast<char16_t>(c));
}

// Lets surrogates through only as a complete pair: a high one is held back until its low half
// arrives. A second high, a low without a high, or an ordinary unit after a high makes the lone
// half invalid.
void Reader::EmitUnit(char16_t u)
{
    if (IsHighSurrogate(u))
    {
        if (m_high != 0)
            Invalid();
        m_high = u;
        return;
    }
    if (IsLowSurrogate(u))
    {
        if (m_high == 0)
        {
            Invalid();
            return;
        }
        Put(m_high);
        m_high = 0;
        Put(u);
        return;
    }
    if (m_high != 0)
    {
        m_high = 0;
        Invalid();
    }
    Put(u);
}

void Reader::Put(char16_t u)
{
    GroupState& s = S();
    switch (s.dest)
    {
    case Dest::Body:
        if (s.hidden)
            return;
        PutBody(u);
        break;
    case Dest::FontTable:
        if (m_fontPending)
            m_font.face.push_back(u);
        break;
    case Dest::FieldInstruction:
        // Units beyond kMaxInstruction are dropped, so a runaway instruction cannot keep growing.
        if (s.field >= 0 && m_fields[s.field].instruction.size() < kMaxInstruction)
            m_fields[s.field].instruction.push_back(u);
        break;
    default:
        break;
    }
}

void Reader::PutBody(char16_t u)
{
    if (m_dirty)
        SyncRun();
    m_out.text.push_back(u);
}

void Reader::AppendAscii(const BYTE* first, const BYTE* last)
{
    // This path goes around EmitUnit, so a waiting high surrogate has to be settled here, ahead of
    // the new text.
    if (m_high != 0)
    {
        m_high = 0;
        Invalid();
    }
    // The run starts at the current text length, so this must come before the resize.
    if (m_dirty)
        SyncRun();
    const size_t at = m_out.text.size();
    m_out.text.resize(at + static_cast<size_t>(last - first));
    std::copy(first, last, m_out.text.begin() + static_cast<std::ptrdiff_t>(at));
}

// Counts the character whatever the option says. The replacement goes through Put, so it follows
// the current destination, and not through EmitUnit, which itself calls this.
void Reader::Invalid()
{
    ++m_result.invalidCharacters;
    if (m_options.invalidText == RtfInvalidText::Replace)
        Put(kReplacement);
}

// Starts a new run when the format at the end of the text changed; equal neighbours merge.
inline void Reader::SyncRun()
{
    m_dirty = false;
    const RunKey key = S().key;
    if (m_haveKey && key == m_lastKey)
        return;
    if (m_firstSize == 0)
        m_firstSize = key.sizeHalfPoints;
    m_lastKey = key;
    m_haveKey = true;
    CachedKey& cached = m_keyCache[(RunKeyHash()(key) * 0x9E3779B97F4A7C15ull) >> 56];
    int id = cached.format >= 0 && cached.key == key ? cached.format : -1;
    if (id < 0)
    {
        id = MakeRunFormat(key);
        cached.key = key;
        cached.format = id;
    }
    // Equal formats share an id, so equal neighbours merge by comparing ids.
    if (id == m_lastFormat)
        return;
    m_lastFormat = id;
    if (m_runs.size() == m_runs.capacity())
    {
        // A document with many runs is richly formatted throughout: room for as many as such
        // a document of its size holds, so the runs rarely grow by copying.
        const size_t more = m_runs.size() < 256 ? 256 : std::max(m_runs.size() * 2, m_runsEstimate);
        std::vector<RichText::Run> grown;
        ReserveLarge(grown, more);
        grown.assign(m_runs.begin(), m_runs.end());
        m_runs = std::move(grown);
    }
    m_runs.push_back({static_cast<LONG>(m_out.text.size()), static_cast<FormatIndex>(id)});
}

// The format id of a key the cache in front does not hold: from the keys seen, else made.
int Reader::MakeRunFormat(const RunKey& key)
{
    auto known = m_keyFormats.find(key);
    if (known != m_keyFormats.end())
        return known->second;
    auto made = m_formatIds.emplace(MakeFormat(key), static_cast<int>(m_formats.size()));
    if (made.second)
        m_formats.push_back(&made.first->first);
    m_keyFormats.emplace(key, made.first->second);
    return made.first->second;
}

// Fonts or colours changed: formats made before may no longer follow from their keys (the
// formats themselves stay, they are values).
void Reader::ForgetFormats()
{
    // Ids and m_lastFormat stay valid. If the same format comes out of the new tables, it gets its
    // old id and the run simply continues.
    m_keyFormats.clear();
    for (CachedKey& cached : m_keyCache)
        cached.format = -1;
    m_haveKey = false;
    m_dirty = true;
}

void Reader::EmitRuns()
{
    // The runs are already (start, format id): they become the result's runs as they are,
    // and each format made goes into its table once.
    m_out.runs = std::move(m_runs);
    m_out.formats.reserve(m_formats.size());
    for (const CharFormat* format : m_formats)
        m_out.formats.push_back(*format);
}

CharFormat Reader::MakeFormat(const RunKey& key) const
{
    CharFormat format;
    // A font missing from the table leaves CharFormat's own face and charset in place.
    auto font = m_fonts.find(key.font < 0 ? m_defaultFont : key.font);
    if (font != m_fonts.end())
    {
        if (!font->second.face.empty())
            format.face = font->second.face;
        format.charset = static_cast<BYTE>(std::clamp(font->second.charset, 0, 255));
    }
    // A half-point is 10 twips, so 24 half-points become 240 twips, or 12 points.
    format.sizeTwips = key.sizeHalfPoints * 10;
    // An index outside the table, or one naming an automatic entry, leaves the automatic colour.
    if (key.color >= 0 && static_cast<size_t>(key.color) < m_colors.size() &&
        !m_colors[key.color].isAuto)
    {
        format.autoColor = false;
        format.color = m_colors[key.color].color;
    }
    // Index 0 means no highlight, unlike for text colour, where it is an ordinary entry.
    if (key.highlight > 0 && static_cast<size_t>(key.highlight) < m_colors.size() &&
        !m_colors[key.highlight].isAuto)
    {
        format.hasHighlight = true;
        format.highlight = m_colors[key.highlight].color;
    }
    format.bold = key.bold;
    format.italic = key.italic;
    format.underline = key.underline;
    format.strike = key.strike;
    if (key.linkField >= 0)
    {
        format.link = true;
        format.linkTarget = m_fields[key.linkField].target;
    }
    return format;
}

void Reader::EndParagraph()
{
    // A hidden \par puts no paragraph end in the text and so ends no paragraph: its format is
    // taken where the paragraph really ends.
    const size_t length = m_out.text.size();
    EmitUnit(kParagraphEnd);
    if (m_out.text.size() != length)
        RecordParagraph(S().para);
}

void Reader::RecordParagraph(const GroupPara& given)
{
    ParaFormat format;
    format.leftIndentTwips = given.leftIndentTwips;
    format.rightIndentTwips = given.rightIndentTwips;
    format.firstIndentTwips = given.firstIndentTwips;
    format.alignment = given.alignment;
    format.inTable = given.inTable;
    // A row's paragraph takes the row's cell edges.
    if (given.inTable && !m_rowEdges.empty())
        format.cellEdgesTwips = m_rowEdges;
    if (m_out.paragraphs.empty() || !(m_out.paragraphs.back().format == format))
        m_out.paragraphs.push_back({m_paragraphStart, std::move(format)});
    m_paragraphStart = static_cast<LONG>(m_out.text.size());
}

// A table row ends its paragraph; the tab its last \cell wrote becomes that paragraph end.
void Reader::RowEnd()
{
    // For the text a, tab, b, tab the length is 4 and m_cellTab is 3, so the last tab is
    // overwritten in place and run positions stay right. Anything written after the tab makes the
    // test fail, and an end mark is appended.
    if (m_cellTab >= 0 && m_cellTab == static_cast<LONG>(m_out.text.size()) - 1)
        m_out.text.back() = kParagraphEnd;
    else
        PutBody(kParagraphEnd);
    m_cellTab = -1;
    RecordParagraph(S().para);
}

// Also finishes an entry that was left without its ';'. The name is decoded in the document's page
// until a charset or \cpg in the entry says otherwise.
void Reader::StartFont(int number)
{
    if (m_fontPending)
        FinishFont();
    m_fontPending = true;
    m_fontNumber = number;
    m_font = FontEntry{};
    S().codePage = RtfCodePage::Get(m_ansiCodePage);
}

void Reader::FinishFont()
{
    // Called from several places, so it must do nothing once the entry has been stored.
    if (!m_fontPending)
        return;
    FlushSequence();
    m_fontPending = false;
    m_font.face = Trimmed(m_font.face);
    // A font number defined twice keeps the later entry.
    m_fonts.insert_or_assign(m_fontNumber, std::move(m_font));
    ForgetFontPages();
    m_font = FontEntry{};
    ForgetFormats();
}

// In {\colortbl;\red255\green0\blue0;} the first ';' finds no component set and adds an automatic
// entry 0; the second adds red as entry 1. A component that is missing beside others counts as 0.
void Reader::FinishColor()
{
    ColorEntry entry;
    if (m_red >= 0 || m_green >= 0 || m_blue >= 0)
    {
        entry.isAuto = false;
        entry.color = RGB(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0));
    }
    m_colors.push_back(entry);
    m_red = m_green = m_blue = -1;
    ForgetFormats();
}

// Negative numbers share the slot of the default font, 0 to 255 have their own, and higher ones
// are looked up each time. ForgetFontPages must run whenever the tables change, or old pages keep
// being used.
const RtfCodePage* Reader::PageOfFont(int font)
{
    const RtfCodePage** slot = font < 0                                 ? &m_defaultFontPage
                               : font < static_cast<int>(std::size(m_fontPages)) ? &m_fontPages[font]
                                                                        : nullptr;
    if (slot == nullptr)
        return LookUpPageOfFont(font);
    if (*slot == nullptr)
        *slot = LookUpPageOfFont(font);
    return *slot;
}

// What the page of a font follows from: the font table, \deff and \ansicpg.
void Reader::ForgetFontPages()
{
    std::fill(std::begin(m_fontPages), std::end(m_fontPages), nullptr);
    m_defaultFontPage = nullptr;
}

// The order is the font's \cpg, then its charset, then the document's page, which also steps in
// for an unknown font or a page without a table.
const RtfCodePage* Reader::LookUpPageOfFont(int font) const
{
    auto found = m_fonts.find(font < 0 ? m_defaultFont : font);
    UINT codePage = m_ansiCodePage;
    if (found != m_fonts.end())
        codePage = found->second.codePage != 0
                       ? found->second.codePage
                       : CodePageForCharset(found->second.charset, m_ansiCodePage);
    const RtfCodePage* page = RtfCodePage::Get(codePage);
    return page != nullptr ? page : RtfCodePage::Get(m_ansiCodePage);
}

void Reader::RecomputeCodePages()
{
    ForgetFontPages();
    for (GroupState& s : m_stack)
        if (s.dest != Dest::FontTable)
            s.codePage = PageOfFont(s.key.font);
}

void Reader::SetAnsiCodePage(UINT codePage)
{
    // An unsupported page leaves the previous one in force.
    if (RtfCodePage::Get(codePage) == nullptr)
        return;
    m_ansiCodePage = codePage;
    RecomputeCodePages();
}
} // namespace

// Whatever out held is discarded at the start. Malformed input does not stop the read; it shows in
// the counts and flags of the result.
RtfReadResult ReadRtf(std::string_view bytes, const RtfReadOptions& options, RichText& out)
{
    Reader reader(bytes, options, out);
    return reader.Run();
}
} // namespace richedit
