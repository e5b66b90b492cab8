// The C library's text and binary streams: line-end translation both ways, 0x1A, append mode,
// failed opens, sharing, seeking.
#include "platform/win/crtio.h"

#include "platform/win/TestSupport.h"
#include "platform/win/fileapi.h"
#include "tests/support/WinTestHelpers.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

using wintest::ReadHostFile;
using wintest::WriteHostFile;

namespace
{
// Tests the stream class that imitates the Windows C library's fopen modes. Most tests go around
// the stream on one side: they write raw bytes with WriteHostFile and read them through a stream,
// or write through a stream and look at the bytes with ReadHostFile. This shows the line-end
// translation itself, which a round trip through streams alone would hide. A stream must be
// flushed or closed before the host file is read, since its output may still be in a buffer.
std::string ReadStream(const std::string& path, const char* mode)
{
    platform::CrtFileStream in(path, mode);
    EXPECT_TRUE(in.IsOpen()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CrtIo : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
};
} // namespace

TEST_F(CrtIo, TextModeReadingTranslatesAsTheWindowsLibraryDoes)
{
    // Only a CR directly before an LF is dropped, so "a\r\r\nb" keeps its first CR. Each row is
    // read again in binary mode, which must return the raw bytes, 0x1A included.
    struct Case
    {
        std::string raw;
        std::string text;
        const char* what;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n", "CR LF becomes LF"},
        {"a\nb", "a\nb", "a lone LF stays"},
        {"a\rb\r", "a\rb\r", "a lone CR stays, also at the end"},
        {"a\r\r\nb", "a\r\nb", "CR before CR LF"},
        {"ab\x1A"
         "cd\r\n",
         "ab", "0x1A ends the data"},
        {"\x1A", "", "0x1A first"},
        {"", "", "empty file"},
    };
    for (const Case& c : cases)
    {
        WriteHostFile("C:\\t.txt", c.raw);
        EXPECT_EQ(ReadStream("C:\\t.txt", "r"), c.text) << c.what;
        EXPECT_EQ(ReadStream("C:\\t.txt", "rb"), c.raw) << c.what << " (binary)";
    }
}

TEST_F(CrtIo, CarriageReturnAtBufferBoundaryStillPairsWithItsLineFeed)
{
    // 16384 is the read chunk: put the CR as its last byte.
    std::string raw(16383, 'x');
    // The LF is now the first byte of the next chunk. The reader cannot decide about the CR until
    // it has seen that byte, and must not pass it on too early.
    raw += "\r\nend";
    WriteHostFile("C:\\big.txt", raw);
    std::string expected(16383, 'x');
    expected += "\nend";
    EXPECT_EQ(ReadStream("C:\\big.txt", "rt"), expected);
}

TEST_F(CrtIo, TextModeWritingExpandsLineFeeds)
{
    {
        // The inner block closes the stream, so all output is in the file when it is read back.
        platform::CrtFileStream out("C:\\w.txt", "w");
        ASSERT_TRUE(out.IsOpen());
        // Every LF gains a CR without regard to what stands before it, so "two\r\n" is stored with
        // two CRs.
        out << "one\ntwo\r\n" << 3 << '\n';
    }
    EXPECT_EQ(ReadHostFile("C:\\w.txt"), "one\r\ntwo\r\r\n3\r\n");
    {
        platform::CrtFileStream out("C:\\w.bin", "wb");
        out << "one\n";
    }
    EXPECT_EQ(ReadHostFile("C:\\w.bin"), "one\n");
}

// Writes longer than the buffer (16 KB) and than the megabyte written at a time, between
// short ones, in both modes: every byte in its order, each LF expanded in text mode.
TEST_F(CrtIo, LongWritesBetweenShortOnesKeepTheirOrder)
{
    std::string line = "0123456789abcde\n";
    std::string longText;
    while (longText.size() < (size_t(1) << 21) + 7)
        longText += line;
    std::string expanded;
    for (char c : longText)
        expanded += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const char* mode : {"w", "wb"})
    {
        {
            platform::CrtFileStream out("C:\\long.txt", mode);
            ASSERT_TRUE(out.IsOpen());
            out << "head\n";
            out.write(longText.data(), static_cast<std::streamsize>(longText.size()));
            out << "mid\n";
            out.write(longText.data(), 20000);
            out << "tail";
        }
        const bool text = mode[1] == '\0';
        const std::string expected =
            text ? "head\r\n" + expanded + "mid\r\n" + expanded.substr(0, 20000 + 20000 / 16) +
                       "tail"
                 : "head\n" + longText + "mid\n" + longText.substr(0, 20000) + "tail";
        EXPECT_EQ(ReadHostFile("C:\\long.txt"), expected) << mode;
    }
}

TEST_F(CrtIo, AppendModeKeepsContentAndFlushesEveryInsertion)
{
    WriteHostFile("C:\\log.txt", "first\r\n");
    platform::CrtFileStream log("C:\\log.txt", "a");
    ASSERT_TRUE(log.IsOpen());
    // Flushes after each insertion, which lets the file be read below while the log is still open.
    log << std::unitbuf;
    log << "second"
        << "\n";
    EXPECT_EQ(ReadHostFile("C:\\log.txt"), "first\r\nsecond\r\n"); // on disk at once
    log << "third"
        << "\n";
    EXPECT_EQ(ReadHostFile("C:\\log.txt"), "first\r\nsecond\r\nthird\r\n");
}

TEST_F(CrtIo, AppendWritesGoToTheEndEvenAfterSeeking)
{
    WriteHostFile("C:\\a.txt", "abc");
    platform::CrtFileStream f("C:\\a.txt", "a+");
    ASSERT_TRUE(f.IsOpen());
    // Moves the position to the start for reading. The following write must ignore it: "Z" lands
    // after "abc", not over the "b".
    f.seekg(0);
    EXPECT_EQ(f.get(), 'a');
    f << "Z" << std::flush;
    EXPECT_EQ(ReadHostFile("C:\\a.txt"), "abcZ");
}

TEST_F(CrtIo, FailedOpenLeavesTheStreamFailedWithoutThrowing)
{
    // Append mode creates a missing file but not the folders leading to it, as the last check of
    // this group confirms.
    platform::CrtFileStream missingFolder("C:\\no\\such\\folder\\log.txt", "a");
    EXPECT_FALSE(missingFolder.IsOpen());
    EXPECT_TRUE(missingFolder.fail());
    // Output to a failed stream is discarded and raises no exception, so code that logs need not
    // check whether the log could be opened.
    missingFolder << "dropped"
                  << "\n";
    EXPECT_TRUE(missingFolder.fail());
    EXPECT_FALSE(wintest::HostExists("C:\\no"));

    platform::CrtFileStream missingFile("C:\\none.txt", "r");
    EXPECT_FALSE(missingFile.IsOpen());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // An unknown mode letter is reported as a wrong argument, distinct from the missing file
    // above.
    platform::TextModeFileBuf badMode;
    EXPECT_FALSE(badMode.Open("C:\\x.txt", "q"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CrtIo, StreamsShareLikeFopenAndDenyDeletion)
{
    platform::CrtFileStream log("C:\\open.log", "a");
    ASSERT_TRUE(log.IsOpen());
    // fopen shares reading and writing, not deletion: a file in use is not deleted.
    EXPECT_FALSE(DeleteFileA("C:\\open.log"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    platform::CrtFileStream reader("C:\\open.log", "r");
    EXPECT_TRUE(reader.IsOpen());
    // Asks to be the only user of the file, which cannot be granted while log and reader hold it
    // open.
    platform::CrtFileStream exclusive("C:\\open.log", "r", _SH_DENYRW);
    EXPECT_FALSE(exclusive.IsOpen());
    // Both streams have to be closed, as either one alone would still block the deletion.
    log.Close();
    reader.Close();
    EXPECT_TRUE(DeleteFileA("C:\\open.log"));
}

TEST_F(CrtIo, ReadLinesThenSeekBackAndOverwrite)
{
    WriteHostFile("C:\\rw.txt", "line1\r\nline2\r\n");
    platform::CrtFileStream f("C:\\rw.txt", "r+");
    ASSERT_TRUE(f.IsOpen());
    std::string line;
    ASSERT_TRUE(std::getline(f, line));
    EXPECT_EQ(line, "line1");
    // Positions are file offsets: after "line1\r\n" the reader stands at 7.
    EXPECT_EQ(static_cast<long long>(f.tellg()), 7);
    // Counted in the translated text, the second line would start at 6; the seek needs the file
    // offset 7. "LINE" then replaces four bytes and leaves "2\r\n" in place.
    f.seekp(7);
    f << "LINE";
    f.flush();
    f.seekg(0);
    std::string all(std::istreambuf_iterator<char>(f), {});
    EXPECT_EQ(all, "line1\nLINE2\n");
}

TEST_F(CrtIo, PositionsStayRightAroundCtrlZAndBetweenReadsAndWrites)
{
    WriteHostFile("C:\\z.txt", "ab\x1A"
                               "cd");
    {
        platform::CrtFileStream f("C:\\z.txt", "r");
        std::string all(std::istreambuf_iterator<char>(f), {});
        EXPECT_EQ(all, "ab");
        // tellg answers -1 on a failed stream, so the state is cleared before the position is
        // asked for.
        f.clear();
        EXPECT_EQ(static_cast<long long>(f.tellg()), 2); // at the 0x1A
        f.seekg(0);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "ab");
    }
    WriteHostFile("C:\\rw.bin", "0123456789");
    platform::CrtFileStream f("C:\\rw.bin", "r+b");
    char head[3];
    ASSERT_TRUE(f.read(head, 3));
    // Seeking to the current position looks idle, but a file stream needs a seek when it turns
    // from reading to writing, and again on the way back. Three bytes were read, so X replaces the
    // "3" at offset 3 and reading goes on at 4.
    f.seekp(f.tellg());
    f << 'X';
    f.seekg(f.tellp());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "456789");
    f.Close();
    EXPECT_EQ(ReadHostFile("C:\\rw.bin"), "012X456789");
}

TEST_F(CrtIo, AnAttachedHandleIsReadWithTheGivenModeAndClosedWithTheStream)
{
    WriteHostFile("C:\\a.txt", "one\r\ntwo");
    HANDLE h = CreateFileA("C:\\a.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    platform::TextModeFileBuf buf;
    ASSERT_TRUE(buf.Attach(h, true, true, false));
    EXPECT_FALSE(buf.Attach(h, true, true, false)); // one file at a time
    std::istream in(&buf);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "one\ntwo");
    EXPECT_EQ(buf.ReadError(), 0u); // the end of the file is no error
    EXPECT_TRUE(buf.Close());
    EXPECT_FALSE(CloseHandle(h)); // the stream closed it
}

// /proc/self/mem cannot be read at address 0: the reader stops, and says it was an error.
TEST_F(CrtIo, AFailedReadIsToldApartFromTheEndOfTheData)
{
    platform::CrtFileStream f("/proc/self/mem", "rb");
    if (!f.IsOpen())
        GTEST_SKIP() << "/proc/self/mem cannot be opened here";
    EXPECT_EQ(f.get(), std::char_traits<char>::eof());
    EXPECT_EQ(f.rdbuf()->ReadError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
    f.clear();
    f.seekg(0);
    EXPECT_EQ(f.rdbuf()->ReadError(), 0u); // a seek starts over
}

// Reads of a chunk or more go from the file straight into the caller's buffer and are translated
// there; whatever the sizes asked for, the characters and the position are those of the get
// area's reading, also where a CR LF pair, a lone CR or a 0x1A falls at the end of a read.
TEST_F(CrtIo, LongTextModeReadsTranslateWhateverTheSizesAsked)
{
    const std::string x(40000, 'x');
    std::string pairs, pairsText;
    for (int i = 0; i < 10000; ++i)
    {
        pairs += "ab\r\n";
        pairsText += "ab\n";
    }
    struct Case
    {
        const char* what;
        std::string raw;
        std::string text;
        long long endPosition; // the reader's file offset once everything was read
    } cases[] = {
        {"CR LF after the first read's last byte", x + "\r\n" + std::string(20000, 'y'),
         x + "\n" + std::string(20000, 'y'), 60002},
        {"a lone CR before another byte", x + "\rz" + x, x + "\rz" + x, 80002},
        {"a lone CR at the end of the file", x + "\r", x + "\r", 40001},
        {"CR before CR LF", x + "\r\r\n" + x, x + "\r\n" + x, 80003},
        {"0x1A ends the data and stays unread", x + "ab\x1A" + "cd\r\n" + x, x + "ab", 40002},
        {"a CR before the 0x1A is itself", x + "\r\x1A" + "\n", x + "\r", 40001},
        {"a zero byte is a character like another", x + std::string("a\0b\r\n", 5),
         x + std::string("a\0b\n", 4), 40005},
        {"many pairs", pairs, pairsText, 40000},
        {"no CR at all", x + x, x + x, 80000},
    };
    // The sizes of the reads in turn, the last repeated until nothing comes: the whole file
    // at once, a read ending on the byte after the prefix, a short read through the get area
    // first, and reads just above a chunk.
    const std::vector<std::vector<size_t>> patterns = {
        {200000}, {40001, 200000}, {100, 200000}, {40000, 1, 16384}, {16385}};
    for (const Case& c : cases)
        for (const std::vector<size_t>& sizes : patterns)
        {
            SCOPED_TRACE(std::string(c.what) + ", first read " + std::to_string(sizes[0]));
            WriteHostFile("C:\\t.txt", c.raw);
            platform::TextModeFileBuf buf;
            ASSERT_TRUE(buf.Open("C:\\t.txt", "r"));
            std::string got;
            for (size_t i = 0;; i = std::min(i + 1, sizes.size() - 1))
            {
                std::string piece(sizes[i], '\0');
                const std::streamsize n =
                    buf.sgetn(piece.data(), static_cast<std::streamsize>(piece.size()));
                ASSERT_GE(n, 0);
                if (n == 0)
                    break;
                got.append(piece, 0, static_cast<size_t>(n));
            }
            EXPECT_EQ(got.size(), c.text.size());
            EXPECT_TRUE(got == c.text);
            EXPECT_EQ(static_cast<long long>(buf.pubseekoff(0, std::ios_base::cur)),
                      c.endPosition);
            EXPECT_EQ(buf.ReadError(), 0u);
            // Binary mode takes the bytes as they are.
            platform::TextModeFileBuf binary;
            ASSERT_TRUE(binary.Open("C:\\t.txt", "rb"));
            std::string bytes(c.raw.size() + 10, '\0');
            EXPECT_EQ(binary.sgetn(bytes.data(), static_cast<std::streamsize>(bytes.size())),
                      static_cast<std::streamsize>(c.raw.size()));
            EXPECT_TRUE(bytes.substr(0, c.raw.size()) == c.raw);
        }
}

// A CR held back at the end of a long read counts where it lies: the reader stands before it,
// a short read then gets the line feed it pairs with, and a write goes where the reader stands.
TEST_F(CrtIo, AHeldCarriageReturnKeepsPositionsAndWritesRight)
{
    const std::string x(20000, 'x');
    WriteHostFile("C:\\rw.txt", x + "\r\nab");
    platform::CrtFileStream f("C:\\rw.txt", "r+");
    ASSERT_TRUE(f.IsOpen());
    std::string head(20001, '\0');
    EXPECT_EQ(f.rdbuf()->sgetn(head.data(), 20001), 20000);
    EXPECT_EQ(static_cast<long long>(f.tellg()), 20000);
    EXPECT_EQ(f.get(), '\n');
    EXPECT_EQ(static_cast<long long>(f.tellg()), 20002);
    f.seekp(f.tellg());
    f << 'Z';
    f.Close();
    EXPECT_EQ(ReadHostFile("C:\\rw.txt"), x + "\r\nZb");
}

// Text written in one long piece, with line feeds around 64 KB, a run of 64 KB, a run of three
// times that without a line feed and nothing but line feeds: each comes out whole, every LF as
// CR LF.
TEST_F(CrtIo, LongTextWritesExpandLineFeedsAcrossTheWriteBuffer)
{
    const size_t kBuffer = size_t(1) << 16;
    struct Case
    {
        const char* what;
        std::string text;
        std::string stored;
    } cases[] = {
        {"CR LF would straddle the end", std::string(kBuffer - 1, 'a') + "\nb",
         std::string(kBuffer - 1, 'a') + "\r\nb"},
        {"the CR on the last byte", std::string(kBuffer - 2, 'a') + "\n\n",
         std::string(kBuffer - 2, 'a') + "\r\n\r\n"},
        {"the text fills the buffer", std::string(kBuffer, 'a') + "\n",
         std::string(kBuffer, 'a') + "\r\n"},
        {"longer than the buffer, no LF", std::string(3 * kBuffer + 5, 'a'),
         std::string(3 * kBuffer + 5, 'a')},
        {"only line feeds", std::string(kBuffer, '\n'), [&]
         {
             std::string s;
             for (size_t i = 0; i < kBuffer; ++i)
                 s += "\r\n";
             return s;
         }()},
    };
    for (const Case& c : cases)
    {
        {
            platform::CrtFileStream out("C:\\w.txt", "w");
            ASSERT_TRUE(out.IsOpen());
            out.write(c.text.data(), static_cast<std::streamsize>(c.text.size()));
        }
        const std::string stored = ReadHostFile("C:\\w.txt");
        EXPECT_EQ(stored.size(), c.stored.size()) << c.what;
        EXPECT_TRUE(stored == c.stored) << c.what;
    }
}
