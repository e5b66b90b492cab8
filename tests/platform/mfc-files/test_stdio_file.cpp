// The buffered stream: text-mode translation both ways (CR LF, a lone CR, 0x1A), binary mode,
// lines read into a CString and into a buffer, long lines, and positions and lengths counted
// in the file's bytes.
#include "platform/mfc/CStdioFile.h"

#include "platform/win/TestSupport.h"
#include "tests/support/WinTestHelpers.h"
#include "FileTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using filetest::Thrown;
using wintest::ReadHostFile;
using wintest::WriteHostFile;

namespace
{
class StdioFiles : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
};

// Any mode bits are OR-ed onto modeRead, so 0 leaves the text or binary choice to the class's
// default. The loop goes by the return value and not by the text, so an empty line is collected
// like the others and just the end of the data stops it.
std::vector<std::string> Lines(const char* path, UINT mode)
{
    CStdioFile file(path, CFile::modeRead | mode);
    std::vector<std::string> lines;
    CString line;
    while (file.ReadString(line))
        lines.push_back(line.Str());
    EXPECT_STREQ(line, "") << "a failed read leaves the string empty";
    return lines;
}

using Strings = std::vector<std::string>;
} // namespace

TEST_F(StdioFiles, ReadStringGivesLinesWithoutTheirEnds)
{
    // Each raw text is written byte for byte and read three ways; the first two must agree, which
    // pins down text mode as the default. In text mode "one\r\n" gives "one", while binary mode
    // removes just the LF and leaves "one\r".
    struct Case
    {
        std::string raw;
        Strings text;   // typeText, the default
        Strings binary; // typeBinary
        const char* what;
    } cases[] = {
        {"one\r\ntwo\r\n", {"one", "two"}, {"one\r", "two\r"}, "CR LF"},
        {"one\ntwo\n", {"one", "two"}, {"one", "two"}, "LF"},
        {"one\r\ntwo", {"one", "two"}, {"one\r", "two"}, "last line without a newline"},
        {"\r\n\n", {"", ""}, {"\r", ""}, "empty lines still count"},
        {"", {}, {}, "empty file"},
        {"a\rb\r\n", {"a\rb"}, {"a\rb\r"}, "a lone CR stays in the line"},
        {"a\r", {"a\r"}, {"a\r"}, "a lone CR at the end"},
        {"x\x1Ay\r\nz\r\n", {"x"}, {"x\x1Ay\r", "z\r"}, "0x1A ends the text"},
        {"\x1A\r\n", {}, {"\x1A\r"}, "0x1A first"},
    };
    for (const Case& c : cases)
    {
        WriteHostFile("C:\\lines.txt", c.raw);
        EXPECT_EQ(Lines("C:\\lines.txt", 0), c.text) << c.what;
        EXPECT_EQ(Lines("C:\\lines.txt", CFile::typeText), c.text) << c.what;
        EXPECT_EQ(Lines("C:\\lines.txt", CFile::typeBinary), c.binary) << c.what;
    }
}

TEST_F(StdioFiles, ReadStringIntoABufferKeepsTheNewlineAndStopsAtTheLimit)
{
    // The reads share one stream, so each step starts where the previous one stopped. With a limit
    // of 8, "longer line" comes out as "longer " and then "line\n"; the newline appears just in
    // the piece that reaches the line's end.
    WriteHostFile("C:\\b.txt", "one\r\nlonger line\r\nend");
    CStdioFile file("C:\\b.txt", CFile::modeRead);
    char buffer[8];
    struct Step
    {
        // The limit counts the closing NUL. "end" with a limit of 4 therefore fits exactly: three
        // characters and the NUL.
        UINT max;
        const char* expected; // null: the end of the data
    } steps[] = {
        {8, "one\n"},  {8, "longer "}, // 7 characters and the NUL
        {8, "line\n"}, {4, "end"},     {8, nullptr},
    };
    for (const Step& s : steps)
    {
        LPTSTR got = file.ReadString(buffer, s.max);
        if (!s.expected)
        {
            EXPECT_EQ(got, nullptr);
            // At the end of the data the returned pointer is the whole answer, so the buffer's
            // content is not checked.
            continue;
        }
        ASSERT_EQ(got, buffer) << s.expected;
        EXPECT_STREQ(buffer, s.expected);
    }
}

TEST_F(StdioFiles, ALongLineIsReadWhole)
{
    // Longer than the stream's 16 KiB buffer, with a CR LF across a refill.
    std::string first(40000, 'a');
    // Offset 16383 is the last byte of the first 16 KiB. The odd letter there makes a byte lost or
    // repeated at that point show up in the comparison, which a run of equal letters could hide.
    first[16383] = 'b';
    std::string raw = first + "\r\n" + std::string(16382, 'c') + "\r\nend";
    WriteHostFile("C:\\long.txt", raw);
    EXPECT_EQ(Lines("C:\\long.txt", CFile::typeText),
              (Strings{first, std::string(16382, 'c'), "end"}));

    CStdioFile file("C:\\long.txt", CFile::modeRead);
    // The line has 40000 characters, and the buffer of 40008 leaves room for the newline and the
    // NUL, so the limit does not cut the line short.
    std::vector<char> buffer(first.size() + 8);
    ASSERT_NE(file.ReadString(buffer.data(), static_cast<UINT>(buffer.size())), nullptr);
    EXPECT_EQ(std::string(buffer.data()), first + "\n");
}

TEST_F(StdioFiles, WritingTranslatesLineFeedsInTextModeOnly)
{
    {
        // The inner block ends the stream before the host file is read back, so text still held in
        // its buffer has reached the file by then.
        CStdioFile text("C:\\t.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        text.WriteString("one\ntwo\r\n");
        text.WriteString("");
        // The literal is split after \x1A because the f of "four" is a hex digit and would be
        // taken into the escape. The count of 11 is five letters, the LF, the 0x1A byte and four
        // letters.
        text.Write("three\n\x1A"
                   "four",
                   11);
    }
    // Each LF gains a CR even when one already stands before it, so "two\r\n" becomes "two\r\r\n".
    // The 0x1A byte is written like any other, and the empty WriteString adds nothing.
    EXPECT_EQ(ReadHostFile("C:\\t.txt"), "one\r\ntwo\r\r\nthree\r\n\x1A"
                                         "four");
    // Reading turns just the last CR and the LF into a line end, which leaves "two\r". The 0x1A
    // byte ends the text, so "four" is not seen.
    EXPECT_EQ(Lines("C:\\t.txt", CFile::typeText), (Strings{"one", "two\r", "three"}));
    {
        CStdioFile binary("C:\\b.txt", CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
        binary.WriteString("one\ntwo\r\n");
    }
    EXPECT_EQ(ReadHostFile("C:\\b.txt"), "one\ntwo\r\n");
}

TEST_F(StdioFiles, PositionsAndLengthAreTheFilesBytes)
{
    WriteHostFile("C:\\p.txt", "ab\r\ncd\r\n");
    CStdioFile file("C:\\p.txt", CFile::modeReadWrite | CFile::typeText);
    EXPECT_EQ(file.GetLength(), 8u); // not the 6 characters the text has
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(line, "ab");
    // "ab\r\n" takes four bytes in the file although the line returned has two characters, so this
    // position can be passed to Seek as it is.
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(file.GetLength(), 8u);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(line, "cd");
    EXPECT_FALSE(file.ReadString(line));

    EXPECT_EQ(file.Seek(4, CFile::begin), 4u);
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(line, "cd");
    file.SeekToBegin();
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_STREQ(line, "ab");

    // Writing after reading goes where the reader stands; the length counts buffered text.
    file.WriteString("XYZ\n");
    // The reader stood at 4, and "XYZ\n" becomes five bytes there. They replace the four bytes of
    // "cd\r\n" and run one past the old end: 4 + 5 = 9.
    EXPECT_EQ(file.GetLength(), 9u);
    EXPECT_EQ(file.GetPosition(), 9u);
    EXPECT_EQ(file.SeekToEnd(), 9u);
    file.WriteString("z");
    file.Close();
    EXPECT_EQ(ReadHostFile("C:\\p.txt"), "ab\r\nXYZ\r\nz");

    CStdioFile again("C:\\p.txt", CFile::modeReadWrite);
    // Four bytes keep exactly "ab\r\n". The SeekToBegin further down makes the next read
    // independent of where SetLength leaves the position.
    again.SetLength(4);
    EXPECT_EQ(again.GetLength(), 4u);
    again.SeekToBegin();
    ASSERT_TRUE(again.ReadString(line));
    EXPECT_STREQ(line, "ab");
    EXPECT_FALSE(again.ReadString(line));
    auto thrown = Thrown([&] { again.Seek(-1, CFile::begin); });
    ASSERT_TRUE(thrown) << "a seek before the start went through";
    EXPECT_EQ(thrown->m_cause, CFileException::badSeek);
}

TEST_F(StdioFiles, ReadingAWriteOnlyStreamOrAClosedOneThrows)
{
    struct Case
    {
        bool open;
        int cause;
    } cases[] = {{true, CFileException::accessDenied}, {false, CFileException::invalidFile}};
    for (const Case& c : cases)
    {
        // A new stream for each case, so the second one has never been opened and must report a
        // different cause from a file opened without read access.
        CStdioFile file;
        if (c.open)
        {
            ASSERT_TRUE(file.Open("C:\\w.txt", CFile::modeCreate | CFile::modeWrite));
        }
        CString line;
        auto thrown = Thrown([&] { file.ReadString(line); });
        ASSERT_TRUE(thrown) << "read through";
        EXPECT_EQ(thrown->m_cause, c.cause);
    }
}
