// Property exchange: one DoPropExchange saved and loaded through a property bag and a stream,
// defaults for missing values, and corrupt streams that load nothing.
#include "platform/container/MemoryPropertyBag.h"
#include "platform/mfc/CStockFont.h"
#include "platform/mfc/PropExchange.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The persistent state of a small object, exchanged the way a control does.
struct Props
{
    // The starting values of size, scroll, color and name differ from the defaults in Exchange, so
    // a load that skipped one of these would be noticed.
    DWORD version = 0;
    LONG size = 0;
    short frame = 0;
    BOOL scroll = FALSE;
    OLE_COLOR color = 0;
    CString name;
    std::vector<BYTE> blob;
    // Borrowed, not owned: a FontHolder in the test keeps it alive. While it is null, Exchange
    // leaves the font out and the saved data holds no font keys.
    CStockFont* font = nullptr;

    // The same calls save and load; the object behind px decides the direction. Each key and
    // default is thus written once, and changing a key here means values saved under the old one
    // load as defaults.
    void Exchange(CPropExchange* px)
    {
        // The high word is the major and the low word the minor version, so this is 1.0. The call
        // also fills in version itself, which is why the tests expect 0x00010000 though nothing
        // else assigns it.
        px->ExchangeVersion(version, 0x00010000, TRUE);
        PX_Long(px, "FontSize", size, 9);
        PX_Short(px, "FrameStyle", frame, 0);
        PX_Bool(px, "ScrollEnabled", scroll, TRUE);
        PX_Color(px, "FontColor", color, 0xFF0000);
        PX_String(px, "FontName", name, platform::Utf8ToAnsi("굴림").c_str());
        PX_Blob(px, "Data", blob);
        if (font)
            PX_Font(px, "Font", *font);
    }
};

struct FontHolder
{
    // Holds the font's first reference and gives it back through ExternalRelease, not delete,
    // because the font counts its references. A copied holder would release the same font twice.
    CStockFont* font = new CStockFont;
    ~FontHolder() { font->ExternalRelease(); }
};

// Gives every exchanged value except the version something other than its default, so a value lost
// on the way shows up. The blob contains a zero and a 255 to catch handling as text or signed
// bytes, and 0x80000005 is a system colour index, not an RGB value. The result points at the
// caller's font, which must outlive it.
Props Changed(CStockFont* font)
{
    Props p;
    p.size = 12;
    p.frame = 3;
    p.scroll = FALSE;
    p.color = 0x80000005;
    p.name = CString(platform::Utf8ToAnsi("바탕체").c_str());
    p.blob = {1, 2, 0, 255};
    p.font = font;
    font->m_strName = "Arial";
    font->SetSizePoints(11.5);
    font->m_bItalic = TRUE;
    font->SetWeight(700);
    font->m_sCharset = 129;
    return p;
}

void ExpectChanged(const Props& p)
{
    EXPECT_EQ(p.version, 0x00010000u);
    EXPECT_EQ(p.size, 12);
    EXPECT_EQ(p.frame, 3);
    EXPECT_EQ(p.scroll, FALSE);
    EXPECT_EQ(p.color, 0x80000005u);
    EXPECT_STREQ(static_cast<LPCSTR>(p.name), platform::Utf8ToAnsi("바탕체").c_str());
    EXPECT_EQ(p.blob, (std::vector<BYTE>{1, 2, 0, 255}));
    // ASSERT leaves only this helper, which is enough to keep the lines below from using a null
    // font; the calling test goes on.
    ASSERT_TRUE(p.font);
    EXPECT_STREQ(static_cast<LPCSTR>(p.font->m_strName), "Arial");
    EXPECT_DOUBLE_EQ(p.font->GetSizePoints(), 11.5);
    EXPECT_EQ(p.font->m_bItalic, TRUE);
    // Bold was never stored as such: it follows from the weight of 700.
    EXPECT_EQ(p.font->GetBold(), TRUE);
    EXPECT_EQ(p.font->m_sCharset, 129);
}

// Does not look at the font; a test that exchanges one has to check it separately.
void ExpectDefaults(const Props& p)
{
    EXPECT_EQ(p.version, 0x00010000u);
    EXPECT_EQ(p.size, 9);
    EXPECT_EQ(p.frame, 0);
    EXPECT_EQ(p.scroll, TRUE);
    EXPECT_EQ(p.color, 0xFF0000u);
    EXPECT_STREQ(static_cast<LPCSTR>(p.name), platform::Utf8ToAnsi("굴림").c_str());
    EXPECT_TRUE(p.blob.empty());
}

// The caller must release the stream. TRUE ties the memory to it, so that release frees both.
// EXPECT is used because ASSERT cannot return from a function with a result.
IStream* NewStream()
{
    IStream* stream = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    return stream;
}

IStream* StreamOf(const std::vector<BYTE>& bytes)
{
    IStream* stream = NewStream();
    ULONG written = 0;
    if (!bytes.empty())
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER zero{};
    // Writing leaves the position at the end, where a reader would find nothing, so the stream is
    // handed out rewound.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return stream;
}

class PropExchangeTest : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
};
} // namespace

TEST_F(PropExchangeTest, BagRoundTripKeepsEveryValueUnderItsKey)
{
    // Two separate fonts: with a shared one, the loaded object would show the right values even if
    // nothing had been read.
    FontHolder savedFont, loadedFont;
    Props saved = Changed(savedFont.font);
    MemoryPropertyBag bag;
    CPropbagPropExchange save(&bag, nullptr, FALSE);
    saved.Exchange(&save);
    EXPECT_TRUE(save.IsAllOk());

    for (const char16_t* key : {u"_Version", u"FontSize", u"FrameStyle", u"ScrollEnabled",
                                u"FontColor", u"FontName", u"Data", u"Font.Name", u"Font.Size"})
        EXPECT_TRUE(bag.Has(key)) << platform::FromUtf16(key, CP_UTF8);
    // Each value keeps its own automation type in the bag and is not flattened to text.
    EXPECT_EQ(bag.Value(u"FontSize").vt, VT_I4);
    EXPECT_EQ(bag.Value(u"FrameStyle").vt, VT_I2);
    EXPECT_EQ(bag.Value(u"ScrollEnabled").vt, VT_BOOL);
    EXPECT_EQ(bag.Value(u"FontName").AsText(), u"바탕체");

    Props loaded;
    loaded.font = loadedFont.font;
    CPropbagPropExchange load(&bag, nullptr, TRUE);
    loaded.Exchange(&load);
    ExpectChanged(loaded);
}

TEST_F(PropExchangeTest, BagWithoutValuesOrWithUnconvertibleOnesLoadsDefaults)
{
    MemoryPropertyBag bag;
    bag.Set(u"FontSize", OleVariant::Text(u"not a number"));
    bag.Set(u"fontname", OleVariant::I4(7)); // keys are case-insensitive; 7 reads as "7"
    Props loaded;
    CPropbagPropExchange load(&bag, nullptr, TRUE);
    loaded.Exchange(&load);
    // Text that does not convert to a LONG counts as missing, so FontSize takes its default of 9,
    // while the number stored under the font name converts and is kept.
    EXPECT_EQ(loaded.size, 9);
    EXPECT_STREQ(static_cast<LPCSTR>(loaded.name), "7");
    EXPECT_EQ(loaded.frame, 0);
    EXPECT_EQ(loaded.scroll, TRUE);
}

TEST_F(PropExchangeTest, StreamRoundTripKeepsEveryValue)
{
    FontHolder savedFont, loadedFont;
    Props saved = Changed(savedFont.font);
    CStreamPropExchange save;
    saved.Exchange(&save);
    IStream* stream = NewStream();
    // Exchange only gathers the values in the object; nothing reaches the stream before Flush.
    ASSERT_EQ(save.Flush(stream), S_OK);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);

    std::map<std::string, PropValue> records;
    // Loading has two steps: Parse reads and checks the whole stream into a map, and only then
    // does an exchange object take that map over. Bad data is thus found before any property is
    // touched.
    ASSERT_EQ(CStreamPropExchange::Parse(stream, records), S_OK);
    stream->Release();
    Props loaded;
    loaded.font = loadedFont.font;
    CStreamPropExchange load(std::move(records));
    loaded.Exchange(&load);
    ExpectChanged(loaded);
}

TEST_F(PropExchangeTest, ResetLoadsEveryDefault)
{
    FontHolder font;
    // Starts from changed values, so the reset has to overwrite them and not merely leave a fresh
    // object alone.
    Props p = Changed(font.font);
    CResetPropExchange reset;
    p.Exchange(&reset);
    ExpectDefaults(p);
    EXPECT_STREQ(static_cast<LPCSTR>(font.font->m_strName), "MS Sans Serif");
    EXPECT_DOUBLE_EQ(font.font->GetSizePoints(), 8.0);
}

TEST_F(PropExchangeTest, CorruptStreamsAreRefusedWithoutLoadingAnything)
{
    // A valid stream to cut and spoil.
    FontHolder font;
    Props saved = Changed(font.font);
    saved.font = nullptr;
    CStreamPropExchange save;
    saved.Exchange(&save);
    const std::vector<BYTE> good = save.Serialize();
    ASSERT_GT(good.size(), 40u);

    // Overwrites bytes in place and keeps the length, so the patch must fit inside good. The
    // furthest one ends at offset 32, which the size check above covers.
    auto with = [&](size_t at, std::vector<BYTE> bytes) {
        std::vector<BYTE> v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + at);
        return v;
    };
    // The patches follow the layout: magic at 0, record count at 4, first record at 8. That record
    // has a 2-byte name length, 16 name bytes from 10, the type at 26 and the payload size at 28.
    // Numbers are little-endian, so 0x40, 0, 0, 0 claims 64 records. Data that ends early gives
    // STG_E_READFAULT; a field that is present but impossible gives E_FAIL.
    const struct
    {
        const char* what;
        std::vector<BYTE> bytes;
        HRESULT expected;
    } cases[] = {
        {"empty", {}, STG_E_READFAULT},
        {"header cut", std::vector<BYTE>(good.begin(), good.begin() + 6), STG_E_READFAULT},
        {"wrong magic", with(0, {'X'}), E_FAIL},
        {"record count too large", with(4, {0xFF, 0xFF, 0xFF, 0x7F}), E_FAIL},
        {"more records than present", with(4, {0x40, 0, 0, 0}), STG_E_READFAULT},
        {"name length zero", with(8, {0, 0}), E_FAIL},
        {"name length huge", with(8, {0xFF, 0x7F}), E_FAIL},
        {"value cut", std::vector<BYTE>(good.begin(), good.end() - 3), STG_E_READFAULT},
        // "_Version" is 8 units: its type follows the 2-byte length and 16 name bytes.
        {"unknown value type", with(26, {0x55, 0x00}), E_FAIL},
        {"payload too large", with(28, {0xFF, 0xFF, 0xFF, 0x7F}), E_FAIL},
        {"payload size wrong for its type", with(28, {0x09, 0, 0, 0}), E_FAIL},
    };
    for (const auto& c : cases)
    {
        IStream* stream = StreamOf(c.bytes);
        std::map<std::string, PropValue> records;
        // Puts a stale entry in the map: a failed Parse must empty it, not just add nothing.
        records["left over"] = PropValue();
        EXPECT_EQ(CStreamPropExchange::Parse(stream, records), c.expected) << c.what;
        EXPECT_TRUE(records.empty()) << c.what;
        stream->Release();
    }
}

TEST_F(PropExchangeTest, StreamValueOfAnotherTypeLoadsTheDefault)
{
    std::map<std::string, PropValue> records;
    PropValue text;
    text.vt = VT_BSTR;
    text.text = u"twelve";
    records["FontSize"] = text;
    PropValue big;
    big.vt = VT_I4;
    // Cut down to 16 bits this would become 4464, a believable but wrong frame style. The range
    // check gives the default of 0 instead.
    big.lValue = 70000; // does not fit the short FrameStyle
    records["FrameStyle"] = big;
    Props loaded;
    CStreamPropExchange load(std::move(records));
    loaded.Exchange(&load);
    EXPECT_EQ(loaded.size, 9);
    EXPECT_EQ(loaded.frame, 0);
    // The exchange runs to its end and the object is usable, but the result still tells the caller
    // that not everything was loaded. Unlike the bag, the stream does not convert between types.
    EXPECT_FALSE(load.IsAllOk());
}
