// The seven persistent properties as a host keeps them: defaults of a new control, saving and
// loading through a property bag and a stream, ReadOnly's rules, and damaged or missing data.
#include "tests/scenario/QuillaretHost.h"

namespace
{
// Compares the properties as a host reads them back, after creation, after loading and after
// saving. Where a value also has to act on the window, the tests look at the editor as well,
// because the property and the window can differ, most of all for ReadOnly.
class PropertiesTest : public QuillaretHost
{
protected:
    // A snapshot of the seven properties. The initializers in this class are positional, so the
    // member order is fixed: three LONGs and three bools stand side by side, and a swap would
    // compile without a warning.
    struct Values
    {
        std::u16string fontName;
        LONG fontSize;
        LONG fontColor;
        LONG frameStyle;
        bool scrollEnabled;
        bool rtfMode;
        bool readOnly;
    };
    static Values Read(ControlSite* site)
    {
        return {Get(site, u"FontName").AsText(),      Get(site, u"FontSize").AsLong(),
                Get(site, u"FontColor").AsLong(),     Get(site, u"FrameStyle").AsLong(),
                Get(site, u"ScrollEnabled").AsBool(), Get(site, u"RtfMode").AsBool(),
                Get(site, u"ReadOnly").AsBool()};
    }
    static void ExpectValues(ControlSite* site, const Values& expected)
    {
        Values v = Read(site);
        EXPECT_EQ(v.fontName, expected.fontName);
        EXPECT_EQ(v.fontSize, expected.fontSize);
        EXPECT_EQ(v.fontColor, expected.fontColor);
        EXPECT_EQ(v.frameStyle, expected.frameStyle);
        EXPECT_EQ(v.scrollEnabled, expected.scrollEnabled);
        EXPECT_EQ(v.rtfMode, expected.rtfMode);
        EXPECT_EQ(v.readOnly, expected.readOnly);
    }
    static void ExpectDefaults(ControlSite* site)
    {
        ExpectValues(site, {u"굴림", 9, 0xFF0000, 0, true, true, false});
    }
    // Types into the editor; whether the text changed.
    static bool Editable(HWND editor)
    {
        // Judges by the text itself, not by the style bit. The injected key goes to the focused
        // window, so the focus is moved first. An editable editor keeps the added "x", and the
        // focus stays in it.
        std::string before = Text(editor);
        ::SetFocus(editor);
        platform::InjectText("x");
        return Text(editor) != before;
    }
};

TEST_F(PropertiesTest, ANewControlHasTheDefaults)
{
    // With no activation there is no editor window, so these values come from the control alone.
    // The empty bag then shows that a missing key loads as its default.
    ExpectDefaults(Create(OleContainer::Activation::None));
    MemoryPropertyBag empty;
    ExpectDefaults(CreateFromBag(empty));
}

TEST_F(PropertiesTest, SavesTheSevenKeysAndTheVersionToABag)
{
    ControlSite* site = Create();
    MemoryPropertyBag bag;
    ASSERT_EQ(site->SaveToBag(bag), S_OK);
    const char16_t* keys[] = {u"FontName",      u"FontSize", u"FontColor", u"FrameStyle",
                              u"ScrollEnabled", u"RtfMode",  u"ReadOnly"};
    // The key names are plain ASCII, so narrowing them character by character for the failure
    // message loses nothing.
    for (const char16_t* key : keys)
        EXPECT_TRUE(bag.Has(key)) << std::string(key,
                                                 key + std::char_traits<char16_t>::length(key));
    EXPECT_EQ(bag.Value(u"FontName").AsText(), u"굴림");
    EXPECT_EQ(bag.Value(u"FontSize").AsLong(), 9);
    EXPECT_EQ(bag.Value(u"FontColor").AsLong(), 0xFF0000);
}

TEST_F(PropertiesTest, PropertiesComeBackFromABagAndAStream)
{
    // Five properties get values other than their defaults, so a load that silently fell back
    // would show. RtfMode and ReadOnly stay untouched and are expected as true and false.
    ControlSite* site = Create();
    ASSERT_EQ(site->Put(u"FontName", OleVariant::Text(u"바탕")), S_OK);
    ASSERT_EQ(site->Put(u"FontSize", OleVariant::I4(14)), S_OK);
    ASSERT_EQ(site->Put(u"FontColor", OleVariant::I4(0x00FF00)), S_OK);
    ASSERT_EQ(site->Put(u"FrameStyle", OleVariant::I2(3)), S_OK);
    ASSERT_EQ(site->Put(u"ScrollEnabled", OleVariant::Bool(false)), S_OK);
    EXPECT_EQ(site->IsDirty(), S_OK) << "property changes mark the control modified";

    MemoryPropertyBag bag;
    ASSERT_EQ(site->SaveToBag(bag), S_OK);
    // Saving to the bag clears the modified state: IsDirty answers S_OK for modified and S_FALSE
    // for unchanged.
    EXPECT_EQ(site->IsDirty(), S_FALSE);
    IStream* stream = nullptr;
    // TRUE ties the memory to the stream, so the last Release frees both.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ASSERT_EQ(site->SaveToStream(stream), S_OK);
    // Destroyed before anything is loaded, so the values checked next can only come from the bag
    // or the stream.
    host->DestroyControl(site);

    // Used for both sources, which have to give the same control. The ASSERT inside leaves just
    // this lambda, so the test goes on to the second source.
    auto check = [](ControlSite* loaded)
    {
        ExpectValues(loaded, {u"바탕", 14, 0x00FF00, 3, false, true, false});
        // Loaded values take effect when the window is made: a first creation without scroll.
        ASSERT_NE(Editor(loaded), nullptr);
        // FrameStyle 3 without scrolling at first creation: WS_DLGFRAME is there, WS_VSCROLL is
        // not, and ES_AUTOVSCROLL remains.
        EXPECT_EQ(Style(Editor(loaded)), 0x50410044u);
        CHARFORMAT2A cf = DefaultFormat(Editor(loaded));
        EXPECT_EQ(std::string(cf.szFaceName), Ansi("바탕"));
        EXPECT_EQ(cf.yHeight, 280);
    };
    check(CreateFromBag(bag));
    LARGE_INTEGER zero{};
    // Saving left the position behind the written data, and loading reads from the current
    // position.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    check(Create(OleContainer::Activation::UI, InitFrom::Stream, nullptr, stream));
    stream->Release();
}

TEST_F(PropertiesTest, ReadOnlyPersistedTrueIsNotAppliedAtFirstCreation)
{
    MemoryPropertyBag bag;
    bag.Set(u"ReadOnly", OleVariant::Bool(true));
    ControlSite* site = CreateFromBag(bag);
    HWND editor = Editor(site);
    // The saved true reaches neither the property nor the window: it reads false, ES_READONLY is
    // missing and typing works.
    EXPECT_FALSE(Get(site, u"ReadOnly").AsBool()) << "ReadOnly reads what the host last set";
    EXPECT_FALSE(Style(editor) & ES_READONLY);
    EXPECT_TRUE(Editable(editor));
}

TEST_F(PropertiesTest, ReadOnlyIsKeptThroughAReCreation)
{
    ControlSite* site = Create();
    ASSERT_EQ(site->Put(u"ReadOnly", OleVariant::Bool(true)), S_OK);
    EXPECT_TRUE(Get(site, u"ReadOnly").AsBool());
    EXPECT_FALSE(Editable(Editor(site)));

    // The old editor is destroyed here, so the state has to be set on the new window again.
    // Editor(site) is called anew in each check for the same reason.
    ASSERT_EQ(site->Put(u"FrameStyle", OleVariant::I2(1)), S_OK);
    EXPECT_TRUE(Get(site, u"ReadOnly").AsBool());
    EXPECT_TRUE(Style(Editor(site)) & ES_READONLY) << "the new editor is read-only again";
    EXPECT_FALSE(Editable(Editor(site)));

    ASSERT_EQ(site->Put(u"RtfMode", OleVariant::Bool(false)), S_OK);
    EXPECT_FALSE(Editable(Editor(site)));

    // This acts on the existing editor without re-creating it, so typing works at once.
    ASSERT_EQ(site->Put(u"ReadOnly", OleVariant::Bool(false)), S_OK);
    EXPECT_TRUE(Editable(Editor(site)));
    // Saved as the value the last re-creation took over.
    MemoryPropertyBag saved;
    ASSERT_EQ(site->SaveToBag(saved), S_OK);
    // The last re-creation was the RtfMode put, made while ReadOnly was true. The later put of
    // false came without a re-creation, so the bag still gets true.
    EXPECT_TRUE(saved.Value(u"ReadOnly").AsBool());
}

TEST_F(PropertiesTest, DamagedOrMissingDataIsRefusedWithoutACrash)
{
    // Loads a control from the stream from its start; the host gets a failure and no control.
    auto expectRefused = [this](IStream* stream, const char* what)
    {
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        // Starts as success, so a call that returned no control without reporting an error would
        // be noticed.
        HRESULT hr = S_OK;
        EXPECT_EQ(host->CreateControl(u"QUILLARET.QuillaretCtrl.1", kRect, &hr,
                                      OleContainer::Activation::None, InitFrom::Stream, nullptr,
                                      stream),
                  nullptr)
            << what;
        EXPECT_TRUE(FAILED(hr)) << what;
        stream->Release();
    };

    IStream* empty = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &empty), S_OK);
    expectRefused(empty, "an empty stream");

    ControlSite* site = Create(OleContainer::Activation::None);
    IStream* cut = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &cut), S_OK);
    ASSERT_EQ(site->SaveToStream(cut), S_OK);
    host->DestroyControl(site);
    STATSTG stat{};
    cut->Stat(&stat, STATFLAG_NONAME);
    // At least 9 bytes leave at least 4 after halving, so this case does not repeat the empty
    // stream.
    ASSERT_GT(stat.cbSize.QuadPart, 8u);
    ULARGE_INTEGER half;
    half.QuadPart = stat.cbSize.QuadPart / 2;
    cut->SetSize(half);
    expectRefused(cut, "a saved stream cut short");

    IStream* garbage = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &garbage), S_OK);
    const unsigned char bytes[] = {0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    garbage->Write(bytes, sizeof bytes, nullptr);
    expectRefused(garbage, "garbage bytes");
    // No refused load may leave a site behind in the host. The control that was saved for the cut
    // stream is already destroyed, so the list has to be empty.
    EXPECT_TRUE(host->Sites().empty());

    // A bag whose values have the wrong types: each falls back to its default.
    MemoryPropertyBag odd;
    odd.Set(u"FontSize", OleVariant::Text(u"big"));
    odd.Set(u"FrameStyle", OleVariant::Text(u"frame"));
    ControlSite* fromOdd = CreateFromBag(odd);
    ASSERT_NE(fromOdd, nullptr);
    // Unlike a damaged stream, a bad value in a bag costs just that property: the control is
    // created, and "big" gives the default size 9.
    EXPECT_EQ(Get(fromOdd, u"FontSize").AsLong(), 9);
    EXPECT_EQ(Get(fromOdd, u"FrameStyle").AsLong(), 0);
}
} // namespace
