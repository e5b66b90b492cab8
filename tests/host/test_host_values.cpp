// The host's literals, value texts, key names and properties files.
#include "host/KeyNames.h"
#include "host/PropertyBagFile.h"
#include "host/ValueText.h"

#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace host
{
namespace
{
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks how the host turns typed text into typed values and back. SplitTokens cuts a line into
// tokens that remember whether they were quoted; ValueOf, ArgumentValue and ValueOfRest make
// variants of them, and ShowValue writes a variant in the same notation. The status tests depend
// on the ANSI code page, which is process state and has to be set before a message is asked for.
// Property bag files use this notation too, one key, type and value to a line, and the last tests
// hold reading and writing to all or nothing.
std::u16string Text(const VARIANT& v)
{
    return v.vt == VT_BSTR ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : u"<not text>";
}

TEST(HostValues, LiteralsBecomeTheirAutomationTypes)
{
    // The integer column serves VT_I4 and VT_BOOL, the text column only VT_BSTR. Hexadecimal may
    // use all 32 bits, so 0x80000005 becomes the negative LONG -2147483643, while decimal
    // 2147483648 is one past the largest LONG and stays text. A quoted token is text whatever it
    // looks like.
    struct
    {
        Token token;
        VARTYPE vt;
        LONG integer;
        const char16_t* text;
    } cases[] = {
        {{"12", false}, VT_I4, 12, nullptr},
        {{"-3", false}, VT_I4, -3, nullptr},
        {{"0xFF0000", false}, VT_I4, 0xFF0000, nullptr},
        {{"0x80000005", false}, VT_I4, static_cast<LONG>(0x80000005u), nullptr},
        {{"2147483647", false}, VT_I4, 2147483647, nullptr},
        {{"2147483648", false}, VT_BSTR, 0, u"2147483648"}, // no 32-bit integer, no real
        {{"0x100000000", false}, VT_BSTR, 0, u"0x100000000"},
        {{"TRUE", false}, VT_BOOL, VARIANT_TRUE, nullptr},
        {{"false", false}, VT_BOOL, VARIANT_FALSE, nullptr},
        {{"12", true}, VT_BSTR, 0, u"12"},
        {{"true", true}, VT_BSTR, 0, u"true"},
        {{"12abc", false}, VT_BSTR, 0, u"12abc"},
        {{"굴림", false}, VT_BSTR, 0, u"굴림"},
    };
    for (const auto& c : cases)
    {
        OleVariant v = ValueOf(c.token);
        // Stops the test on a wrong type, because the checks below read the union member that
        // belongs to the expected one.
        ASSERT_EQ(v.vt, c.vt) << c.token.text;
        if (c.vt == VT_I4)
        {
            EXPECT_EQ(v.lVal, c.integer) << c.token.text;
        }
        if (c.vt == VT_BOOL)
        {
            EXPECT_EQ(v.boolVal, static_cast<VARIANT_BOOL>(c.integer)) << c.token.text;
        }
        if (c.vt == VT_BSTR)
        {
            EXPECT_EQ(Text(v), c.text) << c.token.text;
        }
    }
    // 150 has an exact binary form, so plain equality is enough for the real.
    OleVariant real = ValueOf({"1.5e2", false});
    ASSERT_EQ(real.vt, VT_R8);
    EXPECT_EQ(real.dblVal, 150.0);
}

TEST(HostValues, TokensSplitAtBlanksWithQuotesAndEscapes)
{
    std::string error;
    auto tokens = SplitTokens("  a \"b c\" \"\\\"q\\\" \\\\ \\n\\t\" \"\"  ", &error);
    ASSERT_TRUE(tokens) << error;
    ASSERT_EQ(tokens->size(), 4u);
    EXPECT_EQ((*tokens)[0].text, "a");
    EXPECT_FALSE((*tokens)[0].quoted);
    EXPECT_EQ((*tokens)[1].text, "b c");
    EXPECT_TRUE((*tokens)[1].quoted);
    EXPECT_EQ((*tokens)[2].text, "\"q\" \\ \n\t");
    EXPECT_EQ((*tokens)[3].text, "");
    EXPECT_TRUE((*tokens)[3].quoted);

    // In the second line the backslash has nothing left to escape, so it is reported as a missing
    // closing quote and not as an unknown escape.
    struct
    {
        const char* line;
        const char* error;
    } bad[] = {
        {"\"open", "no closing"},
        {"\"ends in a backslash\\", "no closing"},
        {"\"\\x\"", "unknown escape \\x"},
        {"\"a\"b", "a blank must follow"},
    };
    for (const auto& b : bad)
    {
        // Emptied so that the message of the line before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(SplitTokens(b.line, &error)) << b.line;
        EXPECT_THAT(error, HasSubstr(b.error)) << b.line;
    }
}

TEST(HostValues, ThePutValueIsTheRestOfTheLine)
{
    std::string error;
    // Unlike a token, the rest of a line may hold blanks without quotes: 1 2 is one text, not two
    // integers. Blanks at the ends are dropped before the type is chosen, so 12 between blanks is
    // still an integer; blanks inside quotes are kept.
    struct
    {
        const char* rest;
        VARTYPE vt;
        const char16_t* text;
    } cases[] = {
        {" 12 ", VT_I4, nullptr},   {"맑은 고딕", VT_BSTR, u"맑은 고딕"}, {"1 2", VT_BSTR, u"1 2"},
        {"\"12\"", VT_BSTR, u"12"}, {" \"a  b\" ", VT_BSTR, u"a  b"},
    };
    for (const auto& c : cases)
    {
        std::optional<OleVariant> v = ValueOfRest(c.rest, &error);
        ASSERT_TRUE(v) << c.rest << ": " << error;
        EXPECT_EQ(v->vt, c.vt) << c.rest;
        if (c.text)
        {
            EXPECT_EQ(Text(*v), c.text) << c.rest;
        }
    }
    EXPECT_FALSE(ValueOfRest("   ", &error));
    EXPECT_EQ(error, "a value is missing");
    EXPECT_FALSE(ValueOfRest("\"a\" \"b\"", &error));
    EXPECT_THAT(error, HasSubstr("one value only"));
}

TEST(HostValues, AnAtNamesAFileReadAsCodePage949Text)
{
    platform::ScopedOutsideFolder folder;
    // The blank in the name checks that ValueOfRest takes the whole rest as the path, without
    // quotes.
    const std::string path = folder.Path() + "/my letter.rtf";
    // "{\rtf1 한글\r\n" with a NUL inside: every byte arrives, nothing is translated.
    const std::string bytes = std::string("{\\rtf1 \xC7\xD1\xB1\xDB\r\n\0}", 15);
    std::ofstream(path, std::ios::binary) << bytes;
    // The file's 15 bytes become 13 UTF-16 units, since each of the two Hangul syllables takes two
    // bytes in code page 949 and one unit here. The explicit lengths are needed because a plain
    // literal would end at the NUL.
    const std::u16string expected(u"{\\rtf1 \uD55C\uAE00\r\n\0}", 13);

    std::string error;
    std::optional<OleVariant> put = ValueOfRest(" @" + path + " ", &error);
    ASSERT_TRUE(put) << error;
    EXPECT_EQ(Text(*put), expected);
    std::optional<OleVariant> arg = ArgumentValue(Token{"@" + path, false}, &error);
    ASSERT_TRUE(arg) << error;
    EXPECT_EQ(Text(*arg), expected);
    // Quoted, the text is the text.
    arg = ArgumentValue(Token{"@" + path, true}, &error);
    ASSERT_TRUE(arg);
    EXPECT_EQ(Text(*arg), Utf16("@" + path));
    // A lone "@" is a word.
    EXPECT_EQ(Text(*ValueOfRest("@", &error)), u"@");

    EXPECT_FALSE(ValueOfRest("@" + folder.Path() + "/missing.rtf", &error));
    EXPECT_THAT(error, HasSubstr("cannot read " + folder.Path() + "/missing.rtf"));
    // A folder exists but has no content to read, so it gets the same message as a missing file.
    EXPECT_FALSE(ArgumentValue(Token{"@" + folder.Path(), false}, &error)) << "a folder";
    EXPECT_THAT(error, HasSubstr("cannot read"));
    // Bytes that do not decode are an error of their own; the value is refused and not filled with
    // substitute characters.
    std::ofstream(folder.Path() + "/bad.rtf", std::ios::binary) << "{\\rtf1 \xFF\xFF}";
    EXPECT_FALSE(ValueOfRest("@" + folder.Path() + "/bad.rtf", &error));
    EXPECT_THAT(error, HasSubstr("is not code page 949 text"));
}

TEST(HostValues, ValuesAreShownAsTheyAreWritten)
{
    EXPECT_EQ(ShowValue(OleVariant::Text(u"굴림 \"x\"\r\n\t\\")),
              "\"굴림 \\\"x\\\"\\r\\n\\t\\\\\"");
    EXPECT_EQ(ShowValue(OleVariant::Bool(true)), "true");
    EXPECT_EQ(ShowValue(OleVariant::I2(-7)), "-7");
    // Integers are shown in decimal however they were typed: 0xFF0000 comes back as 16711680.
    EXPECT_EQ(ShowValue(OleVariant::I4(16711680)), "16711680");
    EXPECT_EQ(ShowValue(OleVariant::R8(0.25)), "0.25");
    EXPECT_EQ(ShowValue(OleVariant()), "(empty)");
    // What is shown reads back as the same value.
    std::string error;
    // The quotes written by ShowValue make SplitTokens mark the token as quoted, which in turn
    // keeps ValueOf from taking the text for a number or a truth value.
    auto tokens = SplitTokens(ShowValue(OleVariant::Text(u"a \"b\"\n")), &error);
    ASSERT_TRUE(tokens && tokens->size() == 1);
    EXPECT_EQ(Text(ValueOf((*tokens)[0])), u"a \"b\"\n");
}

TEST(HostValues, StatusesCarryTheirNameAndTheSystemsText)
{
    platform::ScopedTestRoot root;
    // The code page picks the language of the system's messages, so it is set before each group of
    // expectations.
    platform::test::SetAnsiCodePage(1252);
    EXPECT_EQ(ShowStatus(E_NOTIMPL), "0x80004001 E_NOTIMPL: Not implemented");
    EXPECT_THAT(ShowStatus(DISP_E_TYPEMISMATCH), StartsWith("0x80020005 DISP_E_TYPEMISMATCH: "));
    // A status with neither a known name nor a system text still shows its number.
    EXPECT_EQ(ShowStatus(static_cast<HRESULT>(0x8FFF1234)), "0x8FFF1234: no system message");
    platform::test::SetAnsiCodePage(949);
    EXPECT_EQ(ShowStatus(E_NOTIMPL), "0x80004001 E_NOTIMPL: 구현되지 않았습니다.")
        << "the Korean table, as UTF-8";
}

TEST(HostValues, RegistrationStatusesSayWhatFailed)
{
    platform::ScopedTestRoot root;
    platform::test::SetAnsiCodePage(1252);
    // The two SELFREG codes lie in the range whose meaning depends on the interface that returned
    // them, so their text belongs to registration alone. ERROR_DISK_FULL is 112, or 0x70, which
    // HRESULT_FROM_WIN32 turns into 0x80070070; it gets the system's text.
    struct
    {
        HRESULT hr;
        const char* text;
    } cases[] = {
        {SELFREG_E_TYPELIB,
         "0x80040200 SELFREG_E_TYPELIB: the module's type library could not be registered"},
        {SELFREG_E_CLASS,
         "0x80040201 SELFREG_E_CLASS: the module's classes could not be registered"},
        {HRESULT_FROM_WIN32(ERROR_DISK_FULL), "0x80070070: There is not enough space on the disk."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowRegistrationStatus(c.hr), c.text);
}

TEST(HostValues, KeyNamesWithModifiers)
{
    // Names are matched without regard to case, a letter gives the code of its capital, and the
    // modifiers keep the order in which they were written.
    struct
    {
        const char* name;
        std::vector<UINT> modifiers;
        UINT vk;
    } cases[] = {
        {"Enter", {}, VK_RETURN},
        {"backspace", {}, VK_BACK},
        {"PageDown", {}, VK_NEXT},
        {"F12", {}, VK_F12},
        {"a", {}, 'A'},
        {"7", {}, '7'},
        {"Ctrl+End", {VK_CONTROL}, VK_END},
        {"ctrl+shift+Left", {VK_CONTROL, VK_SHIFT}, VK_LEFT},
        {"Alt+F4", {VK_MENU}, VK_F4},
    };
    for (const auto& c : cases)
    {
        std::optional<KeyChord> chord = ParseKey(c.name);
        ASSERT_TRUE(chord) << c.name;
        EXPECT_EQ(chord->modifiers, c.modifiers) << c.name;
        EXPECT_EQ(chord->vk, c.vk) << c.name;
    }
    // Function keys end at F12 and start at F1, a modifier alone is no key, and two letters are
    // not a name.
    for (const char* bad : {"", "F13", "F0", "Ctrl+", "Hyper", "ab", "Ctrl+Hyper"})
        EXPECT_FALSE(ParseKey(bad)) << bad;
}

// Gives each test its own folder for bag files. Write is binary, so the line ends a test spells
// out are the ones the reader meets.
class HostBagFile : public ::testing::Test
{
protected:
    std::string Path(const char* name) const { return root.Path() + "/" + name; }
    void Write(const char* name, const std::string& text) const
    {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    platform::ScopedTestRoot root;
};

TEST_F(HostBagFile, EveryTypeRoundTrips)
{
    MemoryPropertyBag bag;
    bag.Set(u"Text", OleVariant::Text(u"굴림 \"quoted\"\nline"));
    // An empty text has to come back as a BSTR of length 0, not as a missing value.
    bag.Set(u"Empty", OleVariant::Text(u""));
    bag.Set(u"Long", OleVariant::I4(-16711680));
    bag.Set(u"Short", OleVariant::I2(-3));
    bag.Set(u"Flag", OleVariant::Bool(true));
    bag.Set(u"Real", OleVariant::R8(2.5));
    std::string error;
    ASSERT_TRUE(WriteBagFile(Path("bag.txt"), bag, &error)) << error;
    MemoryPropertyBag back;
    ASSERT_TRUE(ReadBagFile(Path("bag.txt"), back, &error)) << error;
    ASSERT_EQ(back.Keys(), bag.Keys());
    for (const std::u16string& key : bag.Keys())
    {
        OleVariant a = bag.Value(key), b = back.Value(key);
        // The type is compared separately because ShowValue prints an I2 and an I4 of -3 alike.
        EXPECT_EQ(b.vt, a.vt);
        EXPECT_EQ(ShowValue(b), ShowValue(a));
    }
}

TEST_F(HostBagFile, AnObjectValueIsRefusedAndNoFileIsWritten)
{
    MemoryPropertyBag bag;
    // The type alone decides: even a null object pointer has no text form, and the error names the
    // key.
    bag.Set(u"Picture", OleVariant::Dispatch(nullptr));
    std::string error;
    EXPECT_FALSE(WriteBagFile(Path("bag.txt"), bag, &error));
    EXPECT_THAT(error, HasSubstr("Picture"));
    EXPECT_FALSE(std::ifstream(Path("bag.txt")).good());
    EXPECT_FALSE(WriteBagFile(Path("no/such/folder/bag.txt"), MemoryPropertyBag(), &error));
    EXPECT_THAT(error, HasSubstr("cannot write"));
}

TEST_F(HostBagFile, MalformedLinesAreNamedAndNothingIsRead)
{
    struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"A I4 1\nB I4\n", "line 2: expected: key TYPE value"},
        {"A I4 1 2\n", "line 1: expected: key TYPE value"},
        {"A INT 1\n", "line 1: unknown type INT"},
        {"A BSTR bare\n", "line 1: the value is not a BSTR"},
        {"A I4 \"1\"\n", "line 1: the value is not a I4"},
        {"A I2 70000\n", "line 1: the value is not a I2"},
        {"A BOOL 1\n", "line 1: the value is not a BOOL"},
        {"A I4 true\n", "line 1: the value is not a I4"},
        {"# c\n\nA BSTR \"open\n", "line 3: a quoted text has no closing"},
    };
    for (const auto& c : cases)
    {
        Write("bad.txt", c.text);
        MemoryPropertyBag bag;
        // An entry from before the call; it must be the only one afterwards, so a failed read
        // neither adds nor clears.
        bag.Set(u"Kept", OleVariant::I4(1));
        std::string error;
        EXPECT_FALSE(ReadBagFile(Path("bad.txt"), bag, &error)) << c.text;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
        EXPECT_EQ(bag.Keys(), std::vector<std::u16string>{u"Kept"}) << c.text;
    }
    // CRLF ends, comments, blank lines and indentation are all accepted.
    Write("good.txt", "# comment\r\n\r\n  A I2 -5\r\nB BSTR \"x y\"\r\n");
    MemoryPropertyBag bag;
    std::string error;
    ASSERT_TRUE(ReadBagFile(Path("good.txt"), bag, &error)) << error;
    EXPECT_EQ(bag.Value(u"A").vt, VT_I2);
    EXPECT_EQ(bag.Value(u"A").iVal, -5);
    EXPECT_EQ(Text(bag.Value(u"B")), u"x y");
    EXPECT_FALSE(ReadBagFile(Path("missing.txt"), bag, &error));
    EXPECT_THAT(error, HasSubstr("cannot read"));
}

// The file is written whole under a new name beside it and then renamed over it, so that
// nothing already at a temporary name, a planted link least of all, is written through.
TEST_F(HostBagFile, WritingGoesThroughANewFileAndLeavesOtherFilesAlone)
{
    namespace fs = std::filesystem;
    auto read = [](const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    Write("victim.txt", "victim");
    // Four likely temporary names are taken, two by links to victim.txt and two by plain files. A
    // writer that opened one of them instead of insisting on a new file would change a text
    // compared below.
    fs::create_symlink(Path("victim.txt"), Path("bag.txt.partial"));
    fs::create_symlink(Path("victim.txt"), Path("bag.txt.partial-1"));
    Write("bag.txt.partial-2", "unrelated 2");
    Write("bag.txt.partial-3", "unrelated 3");
    MemoryPropertyBag bag;
    bag.Set(u"FontSize", OleVariant::I4(14));
    std::string error;
    ASSERT_TRUE(WriteBagFile(Path("bag.txt"), bag, &error)) << error;
    EXPECT_EQ(read(Path("victim.txt")), "victim");
    EXPECT_EQ(read(Path("bag.txt.partial-2")), "unrelated 2");
    EXPECT_EQ(read(Path("bag.txt.partial-3")), "unrelated 3");
    EXPECT_TRUE(fs::is_symlink(Path("bag.txt.partial")));
    EXPECT_TRUE(fs::is_symlink(Path("bag.txt.partial-1")));
    EXPECT_FALSE(fs::is_symlink(Path("bag.txt")));
    // The newline in front shows that the entry starts a line of its own.
    EXPECT_THAT(read(Path("bag.txt")), HasSubstr("\nFontSize I4 14\n"));
    size_t entries = 0;
    // Counts the names that begin with bag.txt: the file itself and the four made above give 5, so
    // a leftover temporary file would make it 6.
    for (const fs::directory_entry& entry : fs::directory_iterator(root.Path()))
        entries += entry.path().filename().string().rfind("bag.txt", 0) == 0;
    EXPECT_EQ(entries, 5u) << "no temporary file is left behind";

    // A link at the file's own name is replaced, not written through.
    fs::remove(Path("bag.txt"));
    fs::create_symlink(Path("victim.txt"), Path("bag.txt"));
    ASSERT_TRUE(WriteBagFile(Path("bag.txt"), bag, &error)) << error;
    EXPECT_EQ(read(Path("victim.txt")), "victim");
    EXPECT_FALSE(fs::is_symlink(Path("bag.txt")));
}
} // namespace
} // namespace host
