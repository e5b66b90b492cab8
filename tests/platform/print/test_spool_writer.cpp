// The writer of a print job's file: the parts handed over reach the file whole and in their
// order, also many more than it keeps waiting; a write that fails makes every later hand-over
// and the end of the job fail, and nothing is written after it.
#include "platform/user/SpoolWriter.h"

#include "platform/win/TestSupport.h"
#include "platform/win/fileapi.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

HANDLE NewFile(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(SpoolWriter, PartsReachTheFileWholeAndInOrder)
{
    platform::ScopedTestRoot root;
    const std::string path = root.Path() + "/parts.bin";
    HANDLE file = NewFile(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::string expected;
    {
        platform::SpoolWriter writer(file);
        std::string part;
        // Sizes from nothing to a few hundred kilobytes, the room given back filled again.
        for (int i = 0; i < 200; ++i)
        {
            const size_t size = (static_cast<size_t>(i) * 7919u) % (300u << 10) * (i % 5 != 0);
            part.assign(size, static_cast<char>('a' + i % 26));
            part += std::to_string(i) + ';';
            expected += part;
            ASSERT_TRUE(writer.Write(part)) << i;
            EXPECT_TRUE(part.empty()) << "the room given back holds no bytes";
        }
        EXPECT_TRUE(writer.Finish());
        EXPECT_FALSE(writer.Failed());
    }
    ASSERT_TRUE(CloseHandle(file));
    const std::string written = Contents(path);
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

TEST(SpoolWriter, AFailedWriteFailsWhatComesAfterAndTheEnd)
{
    platform::ScopedTestRoot root;
    const std::string path = root.Path() + "/full.bin";
    HANDLE file = NewFile(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        FileSizeLimit limit(100 << 10);
        platform::SpoolWriter writer(file);
        std::string part;
        bool refused = false;
        for (int i = 0; i < 40 && !refused; ++i)
        {
            part.assign(16 << 10, 'x');
            refused = !writer.Write(part);
        }
        EXPECT_FALSE(writer.Finish());
        EXPECT_TRUE(writer.Failed());
        part.assign(10, 'y');
        EXPECT_FALSE(writer.Write(part)) << "nothing more is taken once a write failed";
        EXPECT_TRUE(part.empty());
    }
    ASSERT_TRUE(CloseHandle(file));
    const std::string written = Contents(path);
    EXPECT_LE(written.size(), size_t(100) << 10);
    EXPECT_EQ(written.find('y'), std::string::npos);
}
} // namespace
