// A device over a cairo surface: text through pango and fontconfig, shapes and pictures with cairo.
#include "platform/user/SurfaceDevice.h"

#include "platform/user/CairoColor.h"
#include "platform/user/fonts_conf.h"
#include "platform/user/winuser.h"
#include "platform/win/codepage.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace platform
{
namespace
{
const int kMaxPixelHeight = 4096;

// The face name of a LOGFONTA in UTF-8: the bytes are in the code page of the font's charset
// (Korean for HANGEUL_CHARSET, the ANSI code page otherwise).
std::string FaceUtf8(const LOGFONTA& font)
{
    size_t n = 0;
    while (n < sizeof(font.lfFaceName) && font.lfFaceName[n])
        ++n;
    std::string_view face(font.lfFaceName, n);
    UINT cp = font.lfCharSet == HANGEUL_CHARSET ? 949 : CP_ACP;
    std::u16string wide;
    if (!TryToUtf16(face, cp, wide, InvalidInput::Replace))
        return std::string();
    std::string out;
    TryFromUtf16(wide, CP_UTF8, out, InvalidInput::Replace);
    // A comma would make pango read a list of families.
    std::replace(out.begin(), out.end(), ',', ' ');
    return out;
}

// The text as pango gets it, in UTF-8, with the UTF-16 unit each byte came from. A tab becomes
// a space and other control characters a zero-width space, so that measuring and drawing agree.
struct Utf8Text
{
    std::string bytes;
    std::vector<size_t> unitOf; // per byte
};

void Append(Utf8Text& t, char32_t c, size_t unit)
{
    char buf[4];
    int n;
    if (c < 0x80)
    {
        buf[0] = static_cast<char>(c);
        n = 1;
    }
    else if (c < 0x800)
    {
        buf[0] = static_cast<char>(0xC0 | (c >> 6));
        buf[1] = static_cast<char>(0x80 | (c & 0x3F));
        n = 2;
    }
    else if (c < 0x10000)
    {
        buf[0] = static_cast<char>(0xE0 | (c >> 12));
        buf[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        buf[2] = static_cast<char>(0x80 | (c & 0x3F));
        n = 3;
    }
    else
    {
        buf[0] = static_cast<char>(0xF0 | (c >> 18));
        buf[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        buf[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        buf[3] = static_cast<char>(0x80 | (c & 0x3F));
        n = 4;
    }
    t.bytes.append(buf, static_cast<size_t>(n));
    t.unitOf.insert(t.unitOf.end(), static_cast<size_t>(n), unit);
}

// A font at a device's resolution, as the kept words and metrics know it: the LOGFONT with
// only the bytes that tell fonts apart (the face name's bytes after its end do not) and the
// dots per inch, compared and hashed in place.
struct FontKey
{
    LOGFONTA font;
    int dpiX;
    int dpiY;

    FontKey() { std::memset(this, 0, sizeof *this); }
    FontKey(const LOGFONTA& from, int x, int y) : font(from), dpiX(x), dpiY(y)
    {
        const size_t faceLength = strnlen(font.lfFaceName, sizeof(font.lfFaceName));
        std::memset(font.lfFaceName + faceLength, 0, sizeof(font.lfFaceName) - faceLength);
    }
    bool operator==(const FontKey& other) const
    {
        return std::memcmp(this, &other, sizeof *this) == 0;
    }
};
static_assert(std::has_unique_object_representations_v<FontKey>,
              "a font key is compared and hashed as its bytes");

struct FontKeyHash
{
    size_t operator()(const FontKey& key) const
    {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(&key), sizeof key));
    }
};

// Whether two LOGFONTs hold the same bytes, compared a word at a time in place.
bool SameBytes(const LOGFONTA& a, const LOGFONTA& b)
{
    static_assert(sizeof(LOGFONTA) % sizeof(uint32_t) == 0);
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    uint32_t differ = 0;
    for (size_t i = 0; i < sizeof(LOGFONTA); i += sizeof(uint32_t))
    {
        uint32_t wa, wb;
        std::memcpy(&wa, pa + i, sizeof wa);
        std::memcpy(&wb, pb + i, sizeof wb);
        differ |= wa ^ wb;
    }
    return differ == 0;
}

// The few fonts asked for last, by the LOGFONT's bytes as given and the resolution, each with
// what is kept of it: text comes a run at a time in the few fonts of a paragraph, so that most
// questions are answered here without a key being made and hashed.
template <class T> class RecentFonts
{
public:
    // The font found last is tried first: a text's metrics and words are asked for by turns.
    T* Find(const LOGFONTA& font, int dpiX, int dpiY) const
    {
        if (Matches(m_entries[m_last], font, dpiX, dpiY))
            return m_entries[m_last].value;
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (Matches(m_entries[i], font, dpiX, dpiY))
            {
                m_last = i;
                return m_entries[i].value;
            }
        return nullptr;
    }
    void Add(const LOGFONTA& font, int dpiX, int dpiY, T* value)
    {
        m_entries[m_next] = Entry{font, dpiX, dpiY, value};
        m_last = m_next;
        m_next = (m_next + 1) % m_entries.size();
    }
    void Clear()
    {
        for (Entry& e : m_entries)
            e.value = nullptr;
    }

private:
    struct Entry
    {
        LOGFONTA font;
        int dpiX;
        int dpiY;
        T* value;
    };
    static bool Matches(const Entry& e, const LOGFONTA& font, int dpiX, int dpiY)
    {
        return e.value && e.dpiX == dpiX && e.dpiY == dpiY && SameBytes(e.font, font);
    }
    std::array<Entry, 8> m_entries{};
    size_t m_next = 0;
    mutable size_t m_last = 0;
};

// The glyphs of a word as pango shaped it, kept so that drawing the word again (or drawing
// what was measured) shapes nothing: each glyph with the UTF-16 unit its cluster starts at
// and its offset from the cluster's start, in pango units, in segments of one font each.
struct KeptGlyph
{
    uint32_t index; // a PangoGlyph
    uint32_t unit;
    int x;
    int y;
};
struct KeptSegment
{
    cairo_scaled_font_t* font; // referenced
    uint32_t end;              // the segment's glyphs end there (from the previous end on)
};
struct KeptWord
{
    std::u16string text;
    bool drawable = false; // false: a glyph pango draws as a box, or right-to-left text
    // The first segment in place (most words are of one font), the others after it.
    KeptSegment first{nullptr, 0};
    std::vector<KeptSegment> more;
    std::vector<KeptGlyph> glyphs;
    std::vector<int> widths; // the advance of each UTF-16 unit, as MeasureText gives it

    size_t Segments() const { return first.font ? 1 + more.size() : 0; }
    const KeptSegment& Segment(size_t i) const { return i == 0 ? first : more[i - 1]; }
    void AddSegment(cairo_scaled_font_t* font)
    {
        const uint32_t end = static_cast<uint32_t>(glyphs.size());
        if (!first.font)
            first = KeptSegment{font, end};
        else
            more.push_back(KeptSegment{font, end});
    }
    // Ends the segment added last at the glyphs kept so far.
    void EndSegment()
    {
        (more.empty() ? first : more.back()).end = static_cast<uint32_t>(glyphs.size());
    }
    void ForgetFonts()
    {
        for (size_t i = 0; i < Segments(); ++i)
            cairo_scaled_font_destroy(Segment(i).font);
    }
};

// The kept words of one font: the words one after the other in a vector, found through a
// table of open addressing that holds each word's hash and place, so that a look-up reads the
// table's slot and the word (its text in place when short) and nothing else before its glyphs.
class WordTable
{
public:
    const KeptWord* Find(std::u16string_view text) const
    {
        if (m_slots.empty())
            return nullptr;
        const uint64_t hash = Hash(text);
        const uint32_t tag = Tag(hash);
        for (size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1))
        {
            const Slot& slot = m_slots[i];
            if (slot.place == 0)
                return nullptr;
            if (slot.tag == tag)
            {
                const KeptWord& word = m_words[slot.place - 1];
                if (std::u16string_view(word.text) == text)
                    return &word;
            }
        }
    }
    // Keeps a word not kept yet; its place holds while no other word is added.
    const KeptWord& Add(KeptWord word)
    {
        if ((m_words.size() + 1) * 2 > m_slots.size())
            Grow();
        const uint64_t hash = Hash(word.text);
        m_words.push_back(std::move(word));
        Place(hash, static_cast<uint32_t>(m_words.size()));
        return m_words.back();
    }
    std::vector<KeptWord>& Words() { return m_words; }

private:
    struct Slot
    {
        uint32_t tag;   // the hash's high half
        uint32_t place; // of the word, + 1; 0: empty
    };
    static uint64_t Hash(std::u16string_view text)
    {
        uint64_t h = 0xCBF29CE484222325ull ^ text.size();
        for (char16_t c : text)
            h = (h ^ c) * 0x100000001B3ull;
        return h ^ (h >> 29);
    }
    static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
    void Place(uint64_t hash, uint32_t place)
    {
        size_t i = hash & (m_slots.size() - 1);
        while (m_slots[i].place != 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = Slot{Tag(hash), place};
    }
    void Grow()
    {
        m_slots.assign(std::max<size_t>(64, m_slots.size() * 2), Slot{0, 0});
        for (size_t i = 0; i < m_words.size(); ++i)
            Place(Hash(m_words[i].text), static_cast<uint32_t>(i + 1));
    }
    std::vector<Slot> m_slots; // a power of two of them, at most half used
    std::vector<KeptWord> m_words;
};

// Whether a UTF-16 unit ends a word for the glyphs kept: blanks and control characters are
// drawn as nothing, so a word is what lies between them.
bool EndsWord(char16_t c)
{
    return c <= 0x20 || c == 0x7F;
}

Utf8Text ToPangoText(std::u16string_view text)
{
    Utf8Text t;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            Append(t, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00), i);
            ++i;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD; // a lone half of a pair
        else if (c == u'\t')
            c = u' ';
        else if (c < 0x20 || c == 0x7F)
            c = 0x200B;
        Append(t, c, i);
    }
    return t;
}
} // namespace

// The fonts of the process: the configuration is parsed and the fonts listed once, on the
// first raster device, and kept for the process's life (every raster device shares them).
struct Fonts
{
    FcConfig* config = nullptr;
    PangoFontMap* fontMap = nullptr;
    PangoContext* context = nullptr;
};

const Fonts* ProcessFonts()
{
    static const Fonts* fonts = [] () -> const Fonts* {
        FcConfig* config = FcConfigCreate();
        if (!config)
            return nullptr;
        if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontsConf),
                                            FcTrue) ||
            !FcConfigBuildFonts(config))
        {
            FcConfigDestroy(config);
            return nullptr;
        }
        auto* f = new Fonts;
        f->config = config;
        f->fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(f->fontMap), config);
        pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(f->fontMap), 96.0);
        f->context = pango_font_map_create_context(f->fontMap);
        // Whole-pixel advances, so that the widths measured are the ones drawn.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(f->context, options);
        cairo_font_options_destroy(options);
        pango_context_set_language(f->context, pango_language_from_string("ko"));
        return f;
    }();
    return fonts;
}

namespace
{
void PlaceClusters(PangoLayoutLine* line, const Utf8Text& t, std::span<const int> dx);
}

struct SurfaceDevice::Impl
{
    PangoContext* context = nullptr;
    int dpiX = 96;
    int dpiY = 96;
    double unitsPerPixel = 1.0;

    // Text itemized (a font for each item, fallbacks included) and shaped as a layout of one
    // line shapes it, without the layout's line breaking.
    struct Shaped
    {
        std::vector<PangoGlyphItem> runs; // owned
        Shaped() = default;
        Shaped(const Shaped&) = delete;
        Shaped& operator=(const Shaped&) = delete;
        ~Shaped()
        {
            for (PangoGlyphItem& run : runs)
            {
                pango_item_free(run.item);
                pango_glyph_string_free(run.glyphs);
            }
        }
    };

    void Shape(const LOGFONTA& font, const Utf8Text& t, Shaped& shaped)
    {
        if (t.bytes.empty())
            return;
        PangoFontDescription* d = DescribeFont(font);
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_font_desc_new(d));
        pango_font_description_free(d);
        const int length = static_cast<int>(t.bytes.size());
        GList* items = pango_itemize(context, t.bytes.data(), 0, length, attrs, nullptr);
        pango_attr_list_unref(attrs);
        for (GList* l = items; l; l = l->next)
        {
            auto* item = static_cast<PangoItem*>(l->data);
            PangoGlyphString* glyphs = pango_glyph_string_new();
            pango_shape_with_flags(t.bytes.data() + item->offset, item->length, t.bytes.data(),
                                   length, &item->analysis, glyphs, PANGO_SHAPE_ROUND_POSITIONS);
            shaped.runs.push_back(PangoGlyphItem{item, glyphs, 0, 0, 0});
        }
        g_list_free(items);
    }

    // The words and font metrics of every surface device of the process, by the font (its
    // LOGFONT's key and the device's resolution), then by the word's UTF-16 units: a device
    // made for each print job measures and draws the words an earlier job (or another device
    // at its resolution) shaped without shaping them again. The fonts come from the one font
    // map of the process, so what one device shaped is what another would. Bounded, started
    // afresh when full. The fonts last asked for (their words and metrics) are kept at hand.
    struct Store
    {
        std::recursive_mutex mutex; // held by each device call that measures or draws text
        std::unordered_map<FontKey, WordTable, FontKeyHash> wordsByFont;
        size_t keptWords = 0;
        size_t forgotten = 0; // how many times the kept words started afresh
        RecentFonts<WordTable> recentWords;
        std::unordered_map<FontKey, TEXTMETRICA, FontKeyHash> metrics;
        RecentFonts<const TEXTMETRICA> recentMetrics;
    };
    static Store& Kept()
    {
        static Store* store = new Store; // for the process's life, as its fonts are
        return *store;
    }
    static constexpr size_t kMostWords = 50000;
    static constexpr size_t kLongestWord = 64;
    static constexpr size_t kMostMetrics = 256;

    // Room reused from one call to the next (each call holds the store's mutex).
    std::vector<double> before; // the advances before each unit of a text placed
    std::vector<int> measured;  // the advances of a text placed at the font's own
    PlacedText drawn;           // the glyphs of a text drawn

    // The key of a font at this device's resolution.
    FontKey KeyOf(const LOGFONTA& font) const { return FontKey(font, dpiX, dpiY); }

    static void ForgetWords()
    {
        Store& store = Kept();
        for (auto& [font, table] : store.wordsByFont)
            for (KeptWord& word : table.Words())
                word.ForgetFonts();
        store.wordsByFont.clear();
        store.keptWords = 0;
        ++store.forgotten;
        store.recentWords.Clear();
    }

    WordTable& WordsOf(const LOGFONTA& font)
    {
        Store& store = Kept();
        if (WordTable* recent = store.recentWords.Find(font, dpiX, dpiY))
            return *recent;
        WordTable& table = store.wordsByFont[KeyOf(font)];
        store.recentWords.Add(font, dpiX, dpiY, &table);
        return table;
    }

    // The glyphs of shaped text, as a word to keep.
    static KeptWord GlyphsOf(const Shaped& shaped, const Utf8Text& t)
    {
        KeptWord word;
        for (const PangoGlyphItem& glyphItem : shaped.runs)
        {
            const PangoGlyphItem* run = &glyphItem;
            if (run->item->analysis.level % 2 || !run->item->analysis.font ||
                !PANGO_IS_CAIRO_FONT(run->item->analysis.font))
                return word;
            cairo_scaled_font_t* font =
                pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
            if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS)
                return word;
            word.AddSegment(cairo_scaled_font_reference(font));
            PangoGlyphString* g = run->glyphs;
            int natural = 0;
            int clusterNatural = 0;
            int lastCluster = -1;
            bool box = false;
            for (int i = 0; i < g->num_glyphs; ++i)
            {
                if (g->log_clusters[i] != lastCluster)
                {
                    clusterNatural = natural;
                    lastCluster = g->log_clusters[i];
                }
                const PangoGlyphInfo& info = g->glyphs[i];
                const size_t byte = static_cast<size_t>(run->item->offset + g->log_clusters[i]);
                if (info.glyph & PANGO_GLYPH_UNKNOWN_FLAG)
                    box = true;
                else if (info.glyph != PANGO_GLYPH_EMPTY && byte < t.unitOf.size())
                    word.glyphs.push_back({info.glyph, static_cast<uint32_t>(t.unitOf[byte]),
                                           natural - clusterNatural + info.geometry.x_offset,
                                           info.geometry.y_offset});
                natural += info.geometry.width;
            }
            word.EndSegment();
            if (box)
                return word;
        }
        word.drawable = true;
        return word;
    }

    // Keeps a word of a font not kept yet.
    const KeptWord& Keep(const LOGFONTA& font, std::u16string_view text, KeptWord word)
    {
        if (const KeptWord* kept = WordsOf(font).Find(text))
        {
            word.ForgetFonts();
            return *kept;
        }
        if (Kept().keptWords >= kMostWords)
            ForgetWords();
        ++Kept().keptWords;
        word.text = text;
        return WordsOf(font).Add(std::move(word));
    }

    // The kept glyphs of a word in a font, shaped now when not kept yet.
    const KeptWord& Word(const LOGFONTA& font, std::u16string_view text)
    {
        if (const KeptWord* kept = WordsOf(font).Find(text))
            return *kept;
        Utf8Text t = ToPangoText(text);
        Shaped shaped;
        Shape(font, t, shaped);
        KeptWord word = GlyphsOf(shaped, t);
        word.widths.assign(text.size(), 0);
        WidthsOf(shaped, t, word.widths.data());
        return Keep(font, text, std::move(word));
    }

    // Places text at its advances from the kept glyphs of its words, the glyphs of one font
    // in one run; false when a word is one only pango draws (what was placed is to be dropped).
    // The runs reference their fonts when `reference`; otherwise the kept words hold them, and
    // the text is placed again should a word shaped now start the kept words afresh.
    bool PlaceKept(const LOGFONTA& font, std::u16string_view text, const int* dx, double x,
                   double baseline, PlacedText& placed, bool reference)
    {
        // A text of that many words goes through pango.
        if (text.size() >= kMostWords / 2)
            return false;
        before.resize(text.size() + 1);
        before[0] = 0.0;
        for (size_t i = 0; i < text.size(); ++i)
            before[i + 1] = before[i] + dx[i];
        const WordTable* table = &WordsOf(font);
        const size_t glyphsBefore = placed.glyphs.size();
        const size_t runsBefore = placed.runs.size();
        for (size_t i = 0; i < text.size();)
        {
            if (EndsWord(text[i]))
            {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < text.size() && !EndsWord(text[end]))
                ++end;
            // Each word's glyphs are placed before the next word is looked up: a word shaped
            // now may start the kept words afresh (the font's table is found again after it).
            const std::u16string_view wordText = text.substr(i, end - i);
            const KeptWord* found = table->Find(wordText);
            if (!found)
            {
                const size_t forgotten = Kept().forgotten;
                found = &Word(font, wordText);
                table = &WordsOf(font);
                if (!reference && Kept().forgotten != forgotten)
                {
                    // The fonts of the runs placed so far went with the words forgotten. Once
                    // afresh, the text's words all fit: this happens once at most.
                    placed.glyphs.resize(glyphsBefore);
                    placed.runs.erase(placed.runs.begin() + static_cast<std::ptrdiff_t>(runsBefore),
                                      placed.runs.end());
                    i = 0;
                    continue;
                }
            }
            const KeptWord& word = *found;
            if (!word.drawable)
                return false;
            uint32_t begin = 0;
            for (size_t s = 0, n = word.Segments(); s < n; ++s)
            {
                const KeptSegment& segment = word.Segment(s);
                if (placed.runs.empty() || placed.runs.back().font != segment.font)
                    placed.runs.emplace_back(segment.font, placed.glyphs.size(), reference);
                for (uint32_t k = begin; k < segment.end; ++k)
                {
                    const KeptGlyph& g = word.glyphs[k];
                    const size_t unit = std::min(i + g.unit, text.size());
                    placed.glyphs.push_back({g.index, x + before[unit] + double(g.x) / PANGO_SCALE,
                                             baseline + double(g.y) / PANGO_SCALE,
                                             static_cast<uint32_t>(unit), 0});
                }
                begin = segment.end;
                placed.runs.back().count = placed.glyphs.size() - placed.runs.back().first;
            }
            i = end;
        }
        return true;
    }

    // Draws placed glyphs, one cairo call per run.
    static void Show(cairo_t* cr, const PlacedText& placed)
    {
        std::vector<cairo_glyph_t> glyphs;
        for (const PlacedRun& run : placed.runs)
        {
            glyphs.clear();
            for (size_t i = run.first; i < run.first + run.count; ++i)
                glyphs.push_back({placed.glyphs[i].index, placed.glyphs[i].x, placed.glyphs[i].y});
            cairo_set_scaled_font(cr, run.font);
            cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        }
    }

    // Places text as pango lays it out (any text, right-to-left runs at the font's positions);
    // glyphs drawn as boxes are left out.
    void PlaceLaidOut(const LOGFONTA& font, std::u16string_view text, std::span<const int> dx,
                      double x, double baseline, PlacedText& placed)
    {
        Utf8Text t = ToPangoText(text);
        PangoLayout* layout = Layout(font, t.bytes);
        if (PangoLayoutLine* line = pango_layout_get_line(layout, 0))
        {
            PlaceClusters(line, t, dx);
            long long pen = 0;
            for (GSList* l = line->runs; l; l = l->next)
            {
                auto* run = static_cast<PangoGlyphItem*>(l->data);
                PangoGlyphString* g = run->glyphs;
                cairo_scaled_font_t* scaled = nullptr;
                if (run->item->analysis.font && PANGO_IS_CAIRO_FONT(run->item->analysis.font))
                    scaled = pango_cairo_font_get_scaled_font(
                        PANGO_CAIRO_FONT(run->item->analysis.font));
                if (scaled && cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS)
                    placed.runs.emplace_back(scaled, placed.glyphs.size());
                else
                    scaled = nullptr;
                for (int i = 0; i < g->num_glyphs; ++i)
                {
                    const PangoGlyphInfo& info = g->glyphs[i];
                    const size_t byte = static_cast<size_t>(run->item->offset + g->log_clusters[i]);
                    if (scaled && !(info.glyph & PANGO_GLYPH_UNKNOWN_FLAG) &&
                        info.glyph != PANGO_GLYPH_EMPTY && byte < t.unitOf.size())
                    {
                        placed.glyphs.push_back(
                            {info.glyph, x + double(pen + info.geometry.x_offset) / PANGO_SCALE,
                             baseline + double(info.geometry.y_offset) / PANGO_SCALE,
                             static_cast<uint32_t>(t.unitOf[byte]), 0});
                        ++placed.runs.back().count;
                    }
                    pen += info.geometry.width;
                }
            }
        }
        g_object_unref(layout);
    }

    // The lines under and through text, from the font's metrics.
    void Bars(const LOGFONTA& font, double x, double baseline, PlacedText& placed)
    {
        PangoFontDescription* d = DescribeFont(font);
        PangoFontMetrics* m = pango_context_get_metrics(context, d, nullptr);
        pango_font_description_free(d);
        auto bar = [&](int position, int thickness) {
            const double height = std::max(1.0, double(thickness) / PANGO_SCALE);
            placed.bars.push_back({x, baseline - double(position) / PANGO_SCALE, placed.width, height});
        };
        if (font.lfUnderline)
            bar(pango_font_metrics_get_underline_position(m),
                pango_font_metrics_get_underline_thickness(m));
        if (font.lfStrikeOut)
            bar(pango_font_metrics_get_strikethrough_position(m),
                pango_font_metrics_get_strikethrough_thickness(m));
        pango_font_metrics_unref(m);
    }

    // The pango description of a font at an em height in pixels.
    PangoFontDescription* Describe(const LOGFONTA& font, double em)
    {
        PangoFontDescription* d = pango_font_description_new();
        std::string face = FaceUtf8(font);
        pango_font_description_set_family(d, face.empty() ? "sans-serif" : face.c_str());
        int weight = font.lfWeight ? static_cast<int>(font.lfWeight) : FW_NORMAL;
        pango_font_description_set_weight(d, static_cast<PangoWeight>(std::clamp(weight, 100, 1000)));
        pango_font_description_set_style(d, font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
        return d;
    }

    // Ascent and descent in pango units of a font at an em height.
    void Extents(PangoFontDescription* d, int* ascent, int* descent)
    {
        PangoFontMetrics* m = pango_context_get_metrics(context, d, nullptr);
        *ascent = pango_font_metrics_get_ascent(m);
        *descent = pango_font_metrics_get_descent(m);
        pango_font_metrics_unref(m);
    }

    // The em height that the LOGFONT asks for, in pixels.
    double EmHeight(const LOGFONTA& font)
    {
        const double most = double(kMaxPixelHeight) * dpiY / 96;
        int h = static_cast<int>(font.lfHeight);
        if (h < 0)
            return std::clamp(-static_cast<double>(h), 1.0, most);
        double cell = h == 0 ? 16.0 * dpiY / 96 : std::min(double(h), most);
        // A cell height: scale the em so that ascent plus descent fill it.
        const double reference = 100.0;
        PangoFontDescription* d = Describe(font, reference);
        int a = 0, ds = 0;
        Extents(d, &a, &ds);
        pango_font_description_free(d);
        double refCell = double(a + ds) / PANGO_SCALE;
        if (refCell <= 0)
            return cell;
        return std::clamp(cell * reference / refCell, 1.0, most);
    }

    PangoFontDescription* DescribeFont(const LOGFONTA& font) { return Describe(font, EmHeight(font)); }

    PangoLayout* Layout(const LOGFONTA& font, const std::string& utf8)
    {
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* d = DescribeFont(font);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        if (font.lfUnderline || font.lfStrikeOut)
        {
            PangoAttrList* attrs = pango_attr_list_new();
            if (font.lfUnderline)
                pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (font.lfStrikeOut)
                pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }
        pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
        return layout;
    }

    // Width in pixels of a run, as MeasureText adds it up.
    int RunWidth(const LOGFONTA& font, std::u16string_view text)
    {
        std::vector<int> widths(text.size());
        Measure(font, text, widths.data());
        int sum = 0;
        for (int w : widths)
            sum += w;
        return sum;
    }

    // A word's widths come from the words kept, shaped and kept when not there yet: the
    // layout measures a word at a time, and a word measured is a word about to be drawn.
    void Measure(const LOGFONTA& font, std::u16string_view text, int* widths)
    {
        std::fill(widths, widths + text.size(), 0);
        if (text.empty())
            return;
        const bool word = text.size() <= kLongestWord &&
                          std::none_of(text.begin(), text.end(), EndsWord);
        if (word)
        {
            const KeptWord* found = WordsOf(font).Find(text);
            if (found && found->widths.size() == text.size())
            {
                std::copy(found->widths.begin(), found->widths.end(), widths);
                return;
            }
        }
        Utf8Text t = ToPangoText(text);
        Shaped shaped;
        Shape(font, t, shaped);
        WidthsOf(shaped, t, widths);
        if (word)
        {
            // Text with lines under or through it is drawn by pango: only its widths are kept.
            KeptWord kept;
            if (font.lfUnderline == 0 && font.lfStrikeOut == 0)
                kept = GlyphsOf(shaped, t);
            kept.widths.assign(widths, widths + text.size());
            Keep(font, text, std::move(kept));
        }
    }

    // The widths of shaped text, added to `widths` (one per UTF-16 unit, zero at first).
    static void WidthsOf(const Shaped& shaped, const Utf8Text& t, int* widths)
    {
        // Each cluster's advance goes to the first unit of the cluster; the pixel widths are the
        // steps between the rounded running sums, so that they add up to the run's width.
        struct Cluster
        {
            int index;
            int width;
        };
        std::vector<Cluster> clusters;
        for (const PangoGlyphItem& run : shaped.runs)
        {
            const PangoGlyphString* g = run.glyphs;
            for (int i = 0; i < g->num_glyphs; ++i)
            {
                const int index = run.item->offset + g->log_clusters[i];
                if (clusters.empty() || clusters.back().index != index)
                    clusters.push_back({index, 0});
                clusters.back().width += g->glyphs[i].geometry.width;
            }
        }
        std::stable_sort(clusters.begin(), clusters.end(),
                         [](const Cluster& a, const Cluster& b) { return a.index < b.index; });
        long long sum = 0;
        int done = 0;
        for (const Cluster& c : clusters)
        {
            if (c.index < 0 || static_cast<size_t>(c.index) >= t.unitOf.size())
                continue;
            sum += c.width;
            int upTo = static_cast<int>(std::lround(double(sum) / PANGO_SCALE));
            widths[t.unitOf[static_cast<size_t>(c.index)]] += upTo - done;
            done = upTo;
        }
    }
};


// A plain surface given by its owner.
class GivenSurfaceDevice : public SurfaceDevice
{
public:
    GivenSurfaceDevice(cairo_surface_t* surface, int dpiX, int dpiY, SIZE size, double unitsPerPixel)
        : SurfaceDevice(dpiX, dpiY, unitsPerPixel), m_surface(cairo_surface_reference(surface)),
          m_size(size)
    {
    }
    ~GivenSurfaceDevice() override { cairo_surface_destroy(m_surface); }
    bool Usable() const { return HasFonts(); }

protected:
    cairo_surface_t* Target() override { return m_surface; }
    SIZE PixelSize() override { return m_size; }

private:
    cairo_surface_t* m_surface;
    SIZE m_size;
};

SurfaceDevice::SurfaceDevice(int dpiX, int dpiY, double unitsPerPixel) : m_impl(std::make_unique<Impl>())
{
    const Fonts* fonts = ProcessFonts();
    m_impl->context = fonts ? fonts->context : nullptr;
    m_impl->dpiX = dpiX;
    m_impl->dpiY = dpiY;
    m_impl->unitsPerPixel = unitsPerPixel;
}

SurfaceDevice::~SurfaceDevice() = default;

bool SurfaceDevice::HasFonts() const { return m_impl->context != nullptr; }

int SurfaceDevice::DpiX() const { return m_impl->dpiX; }
int SurfaceDevice::DpiY() const { return m_impl->dpiY; }

std::shared_ptr<Device> CreateBitmapDevice(Device& like, int width, int height)
{
    auto* surface = dynamic_cast<SurfaceDevice*>(&like);
    if (!surface || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto device = std::make_shared<GivenSurfaceDevice>(image, surface->DpiX(), surface->DpiY(),
                                                       SIZE{width, height}, 1.0);
    cairo_surface_destroy(image); // the device holds its own reference
    return device;
}

std::unique_ptr<SurfaceDevice> SurfaceDevice::Create(cairo_surface_t* surface, int dpiX, int dpiY,
                                                     int width, int height, double unitsPerPixel)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || dpiX <= 0 ||
        dpiY <= 0 || dpiX > 10000 || dpiY > 10000 || width <= 0 || height <= 0 ||
        !(unitsPerPixel > 0))
        return nullptr;
    auto device = std::make_unique<GivenSurfaceDevice>(surface, dpiX, dpiY, SIZE{width, height},
                                                       unitsPerPixel);
    if (!device->Usable())
        return nullptr;
    return device;
}

cairo_t* SurfaceDevice::Begin(const RECT& clip)
{
    cairo_t* cr = cairo_create(Target());
    cairo_scale(cr, m_impl->unitsPerPixel, m_impl->unitsPerPixel);
    if (!IsRectEmpty(&clip))
    {
        cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
        cairo_clip(cr);
    }
    return cr;
}

void SurfaceDevice::GetTextMetrics(const LOGFONTA& font, TEXTMETRICA* tm)
{
    std::lock_guard<std::recursive_mutex> lock(Impl::Kept().mutex);
    Metrics(font, tm);
}

void SurfaceDevice::Metrics(const LOGFONTA& font, TEXTMETRICA* tm)
{
    Impl::Store& kept = Impl::Kept();
    const int dpiX = m_impl->dpiX;
    const int dpiY = m_impl->dpiY;
    if (const TEXTMETRICA* recent = kept.recentMetrics.Find(font, dpiX, dpiY))
    {
        *tm = *recent;
        return;
    }
    const FontKey key = m_impl->KeyOf(font);
    auto found = kept.metrics.find(key);
    if (found != kept.metrics.end())
    {
        kept.recentMetrics.Add(font, dpiX, dpiY, &found->second);
        *tm = found->second;
        return;
    }
    *tm = TEXTMETRICA{};
    double em = m_impl->EmHeight(font);
    PangoFontDescription* d = m_impl->Describe(font, em);
    PangoFontMetrics* m = pango_context_get_metrics(m_impl->context, d, nullptr);
    pango_font_description_free(d);
    int ascent = (pango_font_metrics_get_ascent(m) + PANGO_SCALE - 1) / PANGO_SCALE;
    int descent = (pango_font_metrics_get_descent(m) + PANGO_SCALE - 1) / PANGO_SCALE;
    int average = pango_font_metrics_get_approximate_char_width(m) / PANGO_SCALE;
    pango_font_metrics_unref(m);
    tm->tmAscent = std::max(1, ascent);
    tm->tmDescent = std::max(0, descent);
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    tm->tmInternalLeading = std::max(0, tm->tmHeight - static_cast<int>(std::lround(em)));
    tm->tmAveCharWidth = std::max(1, average);
    tm->tmMaxCharWidth = std::max({tm->tmAveCharWidth, m_impl->RunWidth(font, u"W"),
                                   m_impl->RunWidth(font, u"\uD55C")});
    FillFontTextMetrics(font, tm);
    tm->tmDigitizedAspectX = m_impl->dpiX;
    tm->tmDigitizedAspectY = m_impl->dpiY;
    if (kept.metrics.size() >= Impl::kMostMetrics)
    {
        kept.metrics.clear();
        kept.recentMetrics.Clear();
    }
    kept.recentMetrics.Add(font, dpiX, dpiY, &kept.metrics.emplace(key, *tm).first->second);
}

void SurfaceDevice::MeasureText(const LOGFONTA& font, std::u16string_view text, int* widths)
{
    std::lock_guard<std::recursive_mutex> lock(Impl::Kept().mutex);
    m_impl->Measure(font, text, widths);
}

std::string SurfaceDevice::FaceDrawn(const LOGFONTA& font, std::u16string_view text)
{
    std::lock_guard<std::recursive_mutex> lock(Impl::Kept().mutex);
    std::string family;
    Utf8Text t = ToPangoText(text);
    if (t.bytes.empty())
        return family;
    PangoLayout* layout = m_impl->Layout(font, t.bytes);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (line && line->runs)
    {
        auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
        if (run->item->analysis.font)
        {
            PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
            if (const char* f = pango_font_description_get_family(d))
                family = f;
            pango_font_description_free(d);
        }
    }
    g_object_unref(layout);
    return family;
}

int SurfaceDevice::Caps(int index)
{
    return DeviceCaps(index, m_impl->dpiX, m_impl->dpiY, PixelSize());
}

namespace
{
// Moves the glyphs of a laid-out line so that each cluster starts where the advances put it:
// the cluster of unit u at the sum of dx[0..u). Within a cluster the glyphs keep their own
// spacing. Right-to-left runs keep the font's positions.
void PlaceClusters(PangoLayoutLine* line, const Utf8Text& t, std::span<const int> dx)
{
    std::vector<long long> before(dx.size() + 1, 0);
    for (size_t i = 0; i < dx.size(); ++i)
        before[i + 1] = before[i] + dx[i];
    struct Glyph
    {
        PangoGlyphInfo* info;
        long long target;
    };
    std::vector<Glyph> glyphs;
    for (GSList* l = line->runs; l; l = l->next)
    {
        auto* run = static_cast<PangoGlyphItem*>(l->data);
        if (run->item->analysis.level % 2)
            return;
        PangoGlyphString* g = run->glyphs;
        long long natural = 0;
        long long clusterNatural = 0;
        int lastCluster = -1;
        for (int i = 0; i < g->num_glyphs; ++i)
        {
            size_t byte = static_cast<size_t>(run->item->offset + g->log_clusters[i]);
            size_t unit = byte < t.unitOf.size() ? t.unitOf[byte] : dx.size();
            if (g->log_clusters[i] != lastCluster)
            {
                clusterNatural = natural;
                lastCluster = g->log_clusters[i];
            }
            long long start = before[std::min(unit, dx.size())] * PANGO_SCALE;
            glyphs.push_back({&g->glyphs[i], start + (natural - clusterNatural)});
            natural += g->glyphs[i].geometry.width;
        }
    }
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        long long next = i + 1 < glyphs.size() ? glyphs[i + 1].target : before.back() * PANGO_SCALE;
        glyphs[i].info->geometry.width = static_cast<int>(next - glyphs[i].target);
    }
}
} // namespace

void SurfaceDevice::DrawText(const TextDraw& draw)
{
    if (draw.text.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(Impl::Kept().mutex);
    cairo_t* cr = Begin(draw.clip);
    TEXTMETRICA tm;
    Metrics(draw.font, &tm);
    const bool placed = draw.dx.size() == draw.text.size();
    if (draw.opaque)
    {
        int width = 0;
        if (placed)
            for (int w : draw.dx)
                width += w;
        else
            width = m_impl->RunWidth(draw.font, draw.text);
        SetColor(cr, draw.background);
        cairo_rectangle(cr, draw.x, draw.y, width, tm.tmHeight);
        cairo_fill(cr);
    }
    SetColor(cr, draw.color);
    // Text at its advances without lines through or under it is drawn from the glyphs kept
    // when its words were measured or last drawn; the rest goes through pango's layout.
    if (placed && !draw.font.lfUnderline && !draw.font.lfStrikeOut)
    {
        PlacedText& kept = m_impl->drawn;
        kept.Clear();
        const bool drawn = m_impl->PlaceKept(draw.font, draw.text, draw.dx.data(), draw.x,
                                             draw.y + tm.tmAscent, kept, false);
        if (drawn)
            Impl::Show(cr, kept);
        kept.Clear();
        if (drawn)
        {
            cairo_destroy(cr);
            return;
        }
    }
    Utf8Text t = ToPangoText(draw.text);
    PangoLayout* layout = m_impl->Layout(draw.font, t.bytes);
    if (PangoLayoutLine* line = pango_layout_get_line(layout, 0))
    {
        if (placed)
            PlaceClusters(line, t, draw.dx);
        cairo_move_to(cr, draw.x, draw.y + tm.tmAscent);
        pango_cairo_show_layout_line(cr, line);
    }
    g_object_unref(layout);
    cairo_destroy(cr);
}

void SurfaceDevice::DrawShape(const ShapeDraw& draw)
{
    cairo_t* cr = Begin(draw.clip);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const RECT& r = draw.rect;
    double w = r.right - r.left;
    double h = r.bottom - r.top;
    // An outline stands inside the rectangle, as wide as the pen.
    const double pen = std::max(1, draw.penWidth);
    auto frame = [&](COLORREF color) {
        if (w <= 0 || h <= 0)
            return;
        SetColor(cr, color);
        const double across = std::min(pen, w);
        const double down = std::min(pen, h);
        cairo_rectangle(cr, r.left, r.top, w, down);
        cairo_rectangle(cr, r.left, r.bottom - down, w, down);
        cairo_rectangle(cr, r.left, r.top, across, h);
        cairo_rectangle(cr, r.right - across, r.top, across, h);
        cairo_fill(cr);
    };
    switch (draw.kind)
    {
    case ShapeDraw::Kind::Fill:
        if (w > 0 && h > 0)
        {
            SetColor(cr, draw.fill);
            cairo_rectangle(cr, r.left, r.top, w, h);
            cairo_fill(cr);
        }
        break;
    case ShapeDraw::Kind::Frame:
        frame(draw.pen);
        break;
    case ShapeDraw::Kind::Rectangle:
        if (!draw.hollow && w > 0 && h > 0)
        {
            SetColor(cr, draw.fill);
            cairo_rectangle(cr, r.left, r.top, w, h);
            cairo_fill(cr);
        }
        if (!draw.noPen)
            frame(draw.pen);
        break;
    case ShapeDraw::Kind::Line:
        if (!draw.noPen)
        {
            SetColor(cr, draw.pen);
            cairo_set_line_width(cr, pen);
            // A line of an odd width is centred on the pixels, of an even one between them.
            const double half = static_cast<int>(pen) % 2 ? 0.5 : 0.0;
            cairo_move_to(cr, r.left + half, r.top + half);
            cairo_line_to(cr, r.right + half, r.bottom + half);
            cairo_stroke(cr);
        }
        break;
    }
    cairo_destroy(cr);
}

bool SurfaceDevice::Blit(const RECT& dest, Device& source, POINT from, const RECT& clip)
{
    auto* pixels = dynamic_cast<SurfaceDevice*>(&source);
    if (!pixels || dest.right <= dest.left || dest.bottom <= dest.top)
        return false;
    cairo_surface_t* from_surface = pixels->Target();
    // A copy within one surface goes through a copy of the part read.
    cairo_surface_t* copy = nullptr;
    const int w = dest.right - dest.left;
    const int h = dest.bottom - dest.top;
    if (from_surface == Target())
    {
        copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* c = cairo_create(copy);
        cairo_set_source_surface(c, from_surface, -from.x, -from.y);
        cairo_paint(c);
        cairo_destroy(c);
        from_surface = copy;
        from = POINT{0, 0};
    }
    cairo_t* cr = Begin(clip);
    cairo_rectangle(cr, dest.left, dest.top, w, h);
    cairo_clip(cr);
    // The source's pixels are its own device pixels: scaled back from its surface units.
    const double sourceScale = pixels->m_impl->unitsPerPixel;
    cairo_translate(cr, dest.left - from.x, dest.top - from.y);
    cairo_scale(cr, 1.0 / (copy ? 1.0 : sourceScale), 1.0 / (copy ? 1.0 : sourceScale));
    cairo_set_source_surface(cr, from_surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    if (copy)
        cairo_surface_destroy(copy);
    return true;
}

void SurfaceDevice::DrawImage(const ImageDraw& draw)
{
    const RECT& r = draw.dest;
    if (!draw.pixels || draw.width <= 0 || draw.height <= 0 || r.right <= r.left ||
        r.bottom <= r.top)
        return;
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(draw.pixels)), CAIRO_FORMAT_ARGB32,
        draw.width, draw.height, draw.width * 4);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(image);
        return;
    }
    cairo_t* cr = Begin(draw.clip);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_clip(cr);
    cairo_translate(cr, r.left, r.top);
    cairo_scale(cr, double(r.right - r.left) / draw.width, double(r.bottom - r.top) / draw.height);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}

PlacedRun::PlacedRun(cairo_scaled_font_t* f, size_t firstGlyph, bool reference)
    : font(reference ? cairo_scaled_font_reference(f) : f), first(firstGlyph), referenced(reference)
{
}

PlacedRun::PlacedRun(PlacedRun&& other) noexcept
    : font(other.font), first(other.first), count(other.count), referenced(other.referenced)
{
    other.font = nullptr;
}

PlacedRun& PlacedRun::operator=(PlacedRun&& other) noexcept
{
    std::swap(font, other.font);
    std::swap(referenced, other.referenced);
    first = other.first;
    count = other.count;
    return *this;
}

PlacedRun::~PlacedRun()
{
    if (font && referenced)
        cairo_scaled_font_destroy(font);
}

void PlacedText::Clear()
{
    width = 0;
    height = 0;
    glyphs.clear();
    runs.clear();
    bars.clear();
}

namespace
{
// Gives the first glyph of each cluster the units of text it stands for: from its unit up to
// the next cluster's, within its word (a ligature stands for all its characters).
void MarkClusters(std::u16string_view text, PlacedText& placed)
{
    std::vector<PlacedGlyph>& glyphs = placed.glyphs;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const uint32_t unit = glyphs[i].unit;
        if ((i > 0 && glyphs[i - 1].unit == unit) || unit >= text.size())
            continue;
        size_t next = text.size();
        for (size_t j = i + 1; j < glyphs.size(); ++j)
            if (glyphs[j].unit != unit)
            {
                if (glyphs[j].unit > unit)
                    next = glyphs[j].unit;
                else
                    next = unit + 1;
                break;
            }
        size_t end = unit + 1;
        if (text[unit] >= 0xD800 && text[unit] <= 0xDBFF && end < text.size())
            ++end;
        while (end < next && !EndsWord(text[end]))
            ++end;
        glyphs[i].units = static_cast<uint32_t>(end - unit);
    }
}
} // namespace

void SurfaceDevice::PlaceText(const TextDraw& draw, PlacedText& placed)
{
    placed.Clear();
    if (draw.text.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(Impl::Kept().mutex);
    Place(draw, placed, true);
}

void SurfaceDevice::UsePlacedText(const TextDraw& draw, PlacedText& placed,
                                  const std::function<void(const PlacedText&)>& use)
{
    placed.Clear();
    std::lock_guard<std::recursive_mutex> lock(Impl::Kept().mutex);
    if (!draw.text.empty())
        Place(draw, placed, false);
    use(placed);
    placed.Clear();
}

void SurfaceDevice::Place(const TextDraw& draw, PlacedText& placed, bool reference)
{
    TEXTMETRICA tm;
    Metrics(draw.font, &tm);
    std::span<const int> dx(draw.dx);
    if (dx.size() != draw.text.size())
    {
        m_impl->measured.assign(draw.text.size(), 0);
        m_impl->Measure(draw.font, draw.text, m_impl->measured.data());
        dx = m_impl->measured;
    }
    for (int w : dx)
        placed.width += w;
    placed.height = tm.tmHeight;
    const double baseline = draw.y + tm.tmAscent;
    // The glyphs are those of the font without its lines, which are drawn as bars.
    LOGFONTA plain = draw.font;
    plain.lfUnderline = 0;
    plain.lfStrikeOut = 0;
    if (!m_impl->PlaceKept(plain, draw.text, dx.data(), draw.x, baseline, placed, reference))
    {
        placed.glyphs.clear();
        placed.runs.clear();
        m_impl->PlaceLaidOut(plain, draw.text, dx, draw.x, baseline, placed);
    }
    MarkClusters(draw.text, placed);
    if (draw.font.lfUnderline || draw.font.lfStrikeOut)
        m_impl->Bars(draw.font, draw.x, baseline, placed);
}

std::vector<uint32_t> SurfaceDevice::CopyPixels(POINT from, int width, int height)
{
    std::vector<uint32_t> pixels;
    cairo_surface_t* surface = Target();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return pixels;
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, surface, -from.x, -from.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    const unsigned char* data = cairo_image_surface_get_data(copy);
    const int stride = cairo_image_surface_get_stride(copy);
    pixels.resize(size_t(width) * height);
    for (int row = 0; row < height; ++row)
        std::memcpy(&pixels[size_t(row) * width], data + size_t(row) * stride, size_t(width) * 4);
    cairo_surface_destroy(copy);
    return pixels;
}
} // namespace platform
