// CString: construction and conversion, sub-strings, double-byte-safe searches and case
// changes, trimming, formatting of any length, buffers, string resources.
#include "platform/mfc/CString.h"
#include "platform/mfc/DispatchArgs.h"

#include "platform/win/PlatformSettings.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Code page 949: "가" is B0 A1; "갂" is 81 41 and "갃" is 81 61, whose trail bytes are the
// ASCII letters 'A' and 'a'.
const char* const kGa = "\xB0\xA1";
// This and the next character share the lead byte 81, and their trail bytes differ just as an
// upper and a lower case letter do. Code that works byte by byte would find a letter in them or
// fold one into the other.
const char* const kTrailUpperA = "\x81\x41";
const char* const kTrailLowerA = "\x81\x61";

class CStringTest : public ::testing::Test
{
protected:
    // The double-byte tests need 949 as the ANSI code page, because it decides which bytes are
    // lead bytes. A failed switch stops the test here instead of giving misleading results later.
    void SetUp() override { ASSERT_TRUE(platform::test::SetAnsiCodePage(949)); }
    platform::ScopedTestRoot root;
};

// Copies by length and not up to the first NUL, so embedded NUL characters take part in the
// comparisons.
std::string S(const CString& s)
{
    return std::string(s.GetString(), static_cast<size_t>(s.GetLength()));
}
} // namespace

TEST_F(CStringTest, ConstructsFromBytesCharsAndCounts)
{
    EXPECT_EQ(S(CString()), "");
    EXPECT_EQ(S(CString(static_cast<LPCSTR>(nullptr))), "");
    EXPECT_EQ(S(CString("abc")), "abc");
    EXPECT_EQ(S(CString("a\0b", 3)), std::string("a\0b", 3));
    // A negative count gives an empty string; it does not mean "measure the text".
    EXPECT_EQ(S(CString("abc", -1)), "");
    EXPECT_EQ(S(CString('x', 3)), "xxx");
    EXPECT_EQ(S(CString('x', 0)), "");
    EXPECT_EQ(CString("abc").GetLength(), 3);
    EXPECT_TRUE(CString().IsEmpty());
    CString s("abc");
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
    // Assigned text may lie in the string itself, and a longer or shorter text replaces it.
    const struct
    {
        const char* before;
        int from; // where in the string the assigned text starts
        const char* after;
    } assignments[] = {{"whole", 0, "whole"}, {"tail of it", 5, "of it"}, {"x", 1, ""}};
    for (const auto& a : assignments)
    {
        CString t(a.before);
        // The source pointer lies in the buffer being replaced, so the assignment must not destroy
        // the text before it has been copied. "tail of it" from index 5 is "of it", and "x" from
        // index 1 is just the terminator.
        t = t.GetString() + a.from;
        EXPECT_EQ(S(t), a.after) << a.before;
    }
    CString grown("ab");
    grown = "a much longer text than before";
    EXPECT_EQ(S(grown), "a much longer text than before");
    grown = "c";
    EXPECT_EQ(S(grown), "c");
}

TEST_F(CStringTest, ConvertsUtf16ToTheAnsiCodePage)
{
    // Two UTF-16 units become four bytes. The length of the result is counted in bytes, not in
    // characters.
    EXPECT_EQ(S(CString(u"\uD55C\uAE00")), "\xC7\xD1\xB1\xDB"); // 한글
    EXPECT_EQ(S(CString(u"abc")), "abc");
    // The count of 1 limits the conversion to the Thai letter, so the Korean one after it does not
    // appear.
    EXPECT_EQ(S(CString(u"\u0E01\uD55C", 1)), "?"); // Thai is not in 949
    EXPECT_EQ(S(CString(static_cast<LPCWSTR>(nullptr))), "");
    CString s;
    s = u"\uAC00";
    EXPECT_EQ(S(s), kGa);
}

// A BSTR converted into a string that held text before: the same bytes as a conversion into
// a new string, whatever was there, NUL characters included, at any length around the blocks
// the ASCII is copied in.
TEST_F(CStringTest, BstrsConvertIntoAStringThatHeldTextBefore)
{
    // Long enough to span many copy blocks, so the cases that add other characters after it change
    // over from plain copying late in the text.
    const std::u16string longAscii(1000, u'r');
    const struct
    {
        const char* what;
        std::u16string wide;
    } cases[] = {
        {"empty", u""},
        {"short ASCII", u"{\\rtf1}"},
        {"ASCII of 15, 16 and 17", u"0123456789abcde"},
        {"ASCII of 16", u"0123456789abcdef"},
        {"ASCII of 17", u"0123456789abcdefg"},
        {"long ASCII", longAscii},
        {"Korean only", u"\uD55C\uAE00"},
        {"ASCII then Korean", longAscii + u"\uD55C" + longAscii},
        {"Korean in the first block", u"ab\uAC00cdefghijklmnopqrstuvwxyz"},
        {"Latin above ASCII in a block", u"caf\u00E9 \u00D7 \u00B0 and more letters"},
        {"NUL characters", std::u16string(u"a\0b\0", 4) + longAscii},
        {"a character 949 lacks, after ASCII", longAscii + u"\U0001F600z"},
    };
    // The old text is empty, shorter or longer than most results. Both growing the buffer and
    // leaving part of the old 5000 characters behind would show up.
    const std::string before[] = {"", "x", std::string(5000, 'o')};
    for (const auto& c : cases)
        for (const std::string& old : before)
        {
            BSTR bstr = SysAllocStringLen(c.wide.data(), static_cast<UINT>(c.wide.size()));
            CString text{std::string(old)};
            AfxTextFromBstr(bstr, text);
            // The expected text comes from the one-argument form, so the two forms are held to the
            // same result; the bytes themselves are not spelled out here.
            EXPECT_EQ(S(text), AfxTextFromBstr(bstr)) << c.what << " over " << old.size();
            SysFreeString(bstr);
        }
    CString text("left over");
    // A null BSTR stands for empty text, so the string must be cleared and not left as it was.
    AfxTextFromBstr(nullptr, text);
    EXPECT_EQ(S(text), "");
}

TEST_F(CStringTest, AccessByIndexIsSafeOutOfRange)
{
    CString s("abc");
    EXPECT_EQ(s.GetAt(1), 'b');
    EXPECT_EQ(s[2], 'c');
    // Index 3 equals the length and reads as the terminator. Writing there or at -1 changes
    // nothing, so SetAt cannot overwrite the NUL.
    EXPECT_EQ(s.GetAt(3), '\0');
    EXPECT_EQ(s.GetAt(-1), '\0');
    s.SetAt(0, 'X');
    s.SetAt(3, 'Y');
    s.SetAt(-1, 'Y');
    EXPECT_EQ(S(s), "Xbc");
    EXPECT_STREQ(static_cast<LPCSTR>(s), "Xbc");
}

TEST_F(CStringTest, ConcatenatesAndCompares)
{
    CString a("ab");
    EXPECT_EQ(S(a + "cd"), "abcd");
    EXPECT_EQ(S("cd" + a), "cdab");
    EXPECT_EQ(S(a + 'c'), "abc");
    EXPECT_EQ(S('c' + a), "cab");
    EXPECT_EQ(S(a + a), "abab");
    a += "c";
    a += 'd';
    a += CString("e");
    EXPECT_EQ(S(a), "abcde");
    // The appended text lies in the buffer that has to grow. It must be read before that buffer is
    // moved or overwritten, and the length goes from 5 to 10.
    a += static_cast<LPCSTR>(a); // appending itself
    EXPECT_EQ(S(a), "abcdeabcde");

    EXPECT_TRUE(CString("abc") == "abc");
    EXPECT_TRUE("abc" == CString("abc"));
    EXPECT_TRUE(CString("abc") != CString("abd"));
    EXPECT_TRUE(CString("abc") < CString("abd"));
    EXPECT_TRUE(CString("b") > CString("abc"));
    // The results are exactly -1, 0 and 1, not just a sign, so callers may compare against those
    // values.
    EXPECT_EQ(CString("abc").Compare("abd"), -1);
    EXPECT_EQ(CString("abd").Compare("abc"), 1);
    EXPECT_EQ(CString("abc").Compare("abc"), 0);
    EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
    EXPECT_EQ(CString("abc").CompareNoCase("ABD"), -1);
    EXPECT_EQ(CString("abcd").CompareNoCase("ABC"), 1);
    // Trail bytes are not folded: 81 41 and 81 61 are different characters.
    EXPECT_NE(CString(kTrailUpperA).CompareNoCase(kTrailLowerA), 0);
}

TEST_F(CStringTest, SubStringsClampToTheString)
{
    // A negative start counts as 0 and the count stays whole, so (-2, 2) gives "ab". A count past
    // the end is cut, so (1, 10) gives five characters, and a negative count gives none.
    struct Case
    {
        int first;
        int count;
        const char* mid;
    } cases[] = {
        {0, 3, "abc"}, {1, 1, "b"}, {1, 10, "bcdef"}, {-2, 2, "ab"},
        {6, 1, ""},    {10, 2, ""}, {2, -1, ""},      {0, 0, ""},
    };
    CString s("abcdef");
    for (const Case& c : cases)
        EXPECT_EQ(S(s.Mid(c.first, c.count)), c.mid) << c.first << "," << c.count;
    EXPECT_EQ(S(s.Mid(4)), "ef");
    EXPECT_EQ(S(s.Mid(-1)), "abcdef");
    EXPECT_EQ(S(s.Left(2)), "ab");
    EXPECT_EQ(S(s.Left(99)), "abcdef");
    EXPECT_EQ(S(s.Left(-1)), "");
    EXPECT_EQ(S(s.Right(2)), "ef");
    EXPECT_EQ(S(s.Right(99)), "abcdef");
    EXPECT_EQ(S(s.Right(-3)), "");
    // SpanIncluding takes characters from the front as long as they are in the set, in any order.
    // SpanExcluding stops at the first one that is: "abc" comes before 'd'.
    EXPECT_EQ(S(s.SpanIncluding("cba")), "abc");
    EXPECT_EQ(S(s.SpanExcluding("dx")), "abc");
}

TEST_F(CStringTest, FindsWholeCharactersOnly)
{
    // "A" + 갂 + "a" + 갃 + "\\": the trail bytes 41 and 61 must not match 'A' and 'a'.
    CString s = CString("A") + kTrailUpperA + "a" + kTrailLowerA + "\\";
    // Positions are byte offsets: 'A' at 0, the first Korean character at 1 and 2, 'a' at 3, the
    // second at 4 and 5, and the backslash at 6.
    EXPECT_EQ(s.Find('A'), 0);
    // The search starts on a lead byte and must step over both bytes, so the 41 at offset 2 is no
    // match.
    EXPECT_EQ(s.Find('A', 1), -1);
    EXPECT_EQ(s.Find('a'), 3);
    EXPECT_EQ(s.Find('a', 4), -1);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(s.ReverseFind('A'), 0);
    EXPECT_EQ(s.ReverseFind('\\'), 6);
    EXPECT_EQ(s.FindOneOf("xa"), 3);
    EXPECT_EQ(s.FindOneOf(""), -1);
    EXPECT_EQ(s.Find("Aa"), -1); // "41 61" inside 갂 a is not a character sequence
    EXPECT_EQ(s.Find("a"), 3);
    EXPECT_EQ(s.Find(kTrailLowerA), 4);
    // An empty search text is found at the start, while an empty set in FindOneOf matches nothing.
    // A start outside the string gives -1.
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find("a", 99), -1);
    EXPECT_EQ(s.Find("a", -1), -1);

    CString path("C:\\dir\\file.rtf");
    EXPECT_EQ(path.ReverseFind('\\'), 6);
    // Starting at 3 passes the backslash at offset 2 and finds the one at 6.
    EXPECT_EQ(path.Find("\\", 3), 6);
    EXPECT_EQ(path.Find('x'), -1);
}

TEST_F(CStringTest, ReplacesAndRemovesWholeCharacters)
{
    CString s = CString("aXa") + kTrailLowerA;
    // The result is the number of replacements. The third 61 byte is a trail byte, so it is
    // neither counted nor changed.
    EXPECT_EQ(s.Replace('a', 'b'), 2);
    EXPECT_EQ(S(s), std::string("bXb") + kTrailLowerA);

    CString t = CString("rtf.rtf") + kTrailLowerA + "a";
    EXPECT_EQ(t.Replace("rtf", "doc"), 2);
    EXPECT_EQ(S(t), std::string("doc.doc") + kTrailLowerA + "a");
    EXPECT_EQ(t.Replace("a", ""), 1);
    EXPECT_EQ(S(t), std::string("doc.doc") + kTrailLowerA);
    // An empty search text replaces nothing; matched at each position, it would never come to an
    // end.
    EXPECT_EQ(t.Replace("", "x"), 0);
    EXPECT_EQ(t.Replace("zz", "x"), 0);

    CString grow("aaa");
    // Text that has been put in is not searched again: three matches give six letters, although
    // the replacement itself contains the search text.
    EXPECT_EQ(grow.Replace("a", "aa"), 3);
    EXPECT_EQ(S(grow), "aaaaaa");

    CString r = CString("a") + kTrailLowerA + "a";
    EXPECT_EQ(r.Remove('a'), 2);
    EXPECT_EQ(S(r), kTrailLowerA);
}

TEST_F(CStringTest, InsertsAndDeletesWithinBounds)
{
    CString s("ace");
    // Insert returns the new length. "ace" becomes "abce" with 4, then "abcde" with 5.
    EXPECT_EQ(s.Insert(1, 'b'), 4);
    EXPECT_EQ(s.Insert(3, "d"), 5);
    EXPECT_EQ(S(s), "abcde");
    // A position past the end appends and a negative one inserts at the front, so neither is
    // refused.
    EXPECT_EQ(s.Insert(99, "f"), 6);
    EXPECT_EQ(s.Insert(-5, "_"), 7);
    EXPECT_EQ(S(s), "_abcdef");
    EXPECT_EQ(s.Delete(0), 6);
    // Position 4 of "abcdef" leaves two characters to delete, so the count of 99 is cut to 2.
    // Delete returns the remaining length, here 4.
    EXPECT_EQ(s.Delete(4, 99), 4);
    EXPECT_EQ(S(s), "abcd");
    EXPECT_EQ(s.Delete(10, 2), 4);
    EXPECT_EQ(s.Delete(1, 0), 4);
    // The negative start counts as 0 and the count of 2 is kept, so "ab" goes and "cd" remains.
    EXPECT_EQ(s.Delete(-1, 2), 2);
    EXPECT_EQ(S(s), "cd");
}

TEST_F(CStringTest, CaseChangesLeaveDoubleByteCharactersAlone)
{
    CString s = CString("abZ") + kTrailLowerA + kGa + kTrailUpperA;
    s.MakeUpper();
    EXPECT_EQ(S(s), std::string("ABZ") + kTrailLowerA + kGa + kTrailUpperA);
    s.MakeLower();
    EXPECT_EQ(S(s), std::string("abz") + kTrailLowerA + kGa + kTrailUpperA);

    CString r = CString("ab") + kGa;
    // Reverses the order of characters, not of bytes: B0 A1 moves to the front but keeps its own
    // order, or it would no longer be the same character.
    r.MakeReverse();
    EXPECT_EQ(S(r), std::string(kGa) + "ba");
}

TEST_F(CStringTest, TrimsWhiteSpaceAndTargets)
{
    struct Case
    {
        const char* in;
        const char* left;
        const char* right;
        const char* both;
    } cases[] = {
        {"  a b \t\r\n", "a b \t\r\n", "  a b", "a b"},
        {"", "", "", ""},
        {" \t ", "", "", ""},
        {"ab", "ab", "ab", "ab"},
    };
    for (const Case& c : cases)
    {
        // The trimming calls return the string, so the result can be used in the same expression.
        // Each check starts from a new string because they change it in place.
        EXPECT_EQ(S(CString(c.in).TrimLeft()), c.left) << c.in;
        EXPECT_EQ(S(CString(c.in).TrimRight()), c.right) << c.in;
        EXPECT_EQ(S(CString(c.in).Trim()), c.both) << c.in;
    }
    EXPECT_EQ(S(CString("xxaxx").Trim('x')), "a");
    // The targets are a set, so their order does not matter. Trimming stops at the 'a', the first
    // character from that end outside the set.
    EXPECT_EQ(S(CString("xyaxy").TrimRight("yx")), "xya");
    EXPECT_EQ(S(CString("xyaxy").TrimLeft("yx")), "axy");
    // The trail byte 'a' of 갃 is not trimmed as an 'a'.
    EXPECT_EQ(S((CString(kTrailLowerA) + "aa").TrimRight('a')), kTrailLowerA);
}

TEST_F(CStringTest, FormatsTextOfAnyLength)
{
    CString s;
    s.Format("%s\\%04d%02d%02d_%03d.rtf", "C:\\Temp", 2012, 8, 9, 7);
    EXPECT_EQ(S(s), "C:\\Temp\\20120809_007.rtf");

    std::string big(10000, 'k');
    // 10000 letters and two brackets make 10002, far more than a small fixed buffer would hold.
    s.Format("[%s]", big.c_str());
    EXPECT_EQ(s.GetLength(), 10002);
    EXPECT_EQ(S(s), "[" + big + "]");

    // A CString argument is passed as its text, as is a char array.
    CString name("x");
    char buffer[8] = "buf";
    // The number brings its own minus sign after the one in the format, hence the double dash in
    // the result.
    s.Format("%s-%s-%d", name, buffer, -3);
    EXPECT_EQ(S(s), "x-buf--3");
    s.AppendFormat("+%c", 'z');
    EXPECT_EQ(S(s), "x-buf--3+z");
    s.Format("");
    EXPECT_TRUE(s.IsEmpty());
}

TEST_F(CStringTest, BuffersTakeTheirLengthOnRelease)
{
    CString s("abc");
    // The existing text stays readable in the larger buffer. 300 characters may be written besides
    // the NUL; here 299 are used and the NUL goes to index 299.
    char* p = s.GetBuffer(300);
    EXPECT_STREQ(p, "abc");
    std::string long_(299, 'w');
    std::copy(long_.begin(), long_.end(), p);
    p[299] = '\0';
    // Without an argument the length is measured up to the first NUL, so one must have been
    // written. The pointer is fetched again before each later use, as the buffer may have moved.
    s.ReleaseBuffer();
    EXPECT_EQ(s.GetLength(), 299);

    // The size is a minimum and does not shorten the text of 299 characters. The NUL written at
    // index 2 is what cuts it down to "ww".
    p = s.GetBuffer(10);
    p[2] = '\0';
    s.ReleaseBuffer();
    EXPECT_EQ(S(s), "ww");

    p = s.GetBufferSetLength(4);
    p[0] = 'a';
    p[1] = 'b';
    p[2] = 'c';
    p[3] = 'd';
    // No NUL is written into the four characters, so the count given here decides the length and
    // 'd' is dropped.
    s.ReleaseBuffer(3);
    EXPECT_EQ(S(s), "abc");
    s.ReleaseBuffer(99); // longer than the buffer: kept as it is
    EXPECT_EQ(S(s), "abc");
}

namespace
{
// A null result means that the table has no string for the ID, which LoadString reports as FALSE.
LPCSTR Lookup(UINT id)
{
    return id == 7 ? "seven" : nullptr;
}
} // namespace

TEST_F(CStringTest, LoadsStringsThroughTheModuleTable)
{
    CString s("old");
    EXPECT_FALSE(s.LoadString(7)); // no table yet
    EXPECT_TRUE(s.IsEmpty());
    AfxSetStringResourceLookup(Lookup);
    EXPECT_TRUE(s.LoadString(7));
    EXPECT_EQ(S(s), "seven");
    // A failed load empties the string, so the "seven" loaded before does not stay behind as if it
    // were the answer.
    EXPECT_FALSE(s.LoadString(8));
    EXPECT_TRUE(s.IsEmpty());
    // Removes the table again; the first check in this test depends on none being set.
    AfxSetStringResourceLookup(nullptr);
}
