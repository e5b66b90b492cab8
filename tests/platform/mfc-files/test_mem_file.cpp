// The memory file: growth in steps of nGrowBytes, seeking past the end, the length, and
// attached blocks that may or may not grow.
#include "platform/mfc/CMemFile.h"

#include "FileTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using filetest::Thrown;

namespace
{
// Records the sizes the file asks of the allocator.
class RecordingMemFile : public CMemFile
{
public:
    explicit RecordingMemFile(UINT grow) : CMemFile(grow) {}
    std::vector<SIZE_T> sizes;

protected:
    BYTE* Alloc(SIZE_T n) override
    {
        sizes.push_back(n);
        return CMemFile::Alloc(n);
    }
    BYTE* Realloc(BYTE* p, SIZE_T n) override
    {
        sizes.push_back(n);
        return CMemFile::Realloc(p, n);
    }
};

std::string ReadAll(CMemFile& file)
{
    file.SeekToBegin();
    return filetest::ReadRest(file);
}
} // namespace

TEST(MemFiles, GrowsInWholeStepsOfTheGrowSize)
{
    RecordingMemFile file(16);
    EXPECT_EQ(file.GetLength(), 0u);
    std::string forty(40, 'x');
    file.Write(forty.data(), 40);
    file.Write("y", 1); // fits in the 48 bytes already there
    std::string more(8, 'z');
    file.Write(more.data(), 8); // 49 bytes: one more step
    EXPECT_EQ(file.sizes, (std::vector<SIZE_T>{48, 64}));
    EXPECT_EQ(file.GetLength(), 49u);
    EXPECT_EQ(file.GetPosition(), 49u);
    EXPECT_EQ(ReadAll(file), forty + "y" + more);
}

TEST(MemFiles, SeekingPastTheEndLeavesAGapOfZerosWhenWritten)
{
    CMemFile file;
    EXPECT_EQ(file.Seek(10, CFile::begin), 10u);
    EXPECT_EQ(file.GetLength(), 0u);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
    file.Write("end", 3);
    EXPECT_EQ(file.GetLength(), 13u);
    EXPECT_EQ(ReadAll(file), std::string(10, '\0') + "end");

    EXPECT_EQ(file.Seek(-3, CFile::end), 10u);
    EXPECT_EQ(file.Seek(1, CFile::current), 11u);
    EXPECT_EQ(file.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'n');
    auto thrown = Thrown([&] { file.Seek(-13, CFile::current); });
    ASSERT_TRUE(thrown) << "a seek before the start went through";
    EXPECT_EQ(thrown->m_cause, CFileException::badSeek);
    EXPECT_EQ(file.GetPosition(), 12u);
}

TEST(MemFiles, SetLengthCutsOrExtendsWithZeros)
{
    CMemFile file(4);
    file.Write("abcdefgh", 8);
    file.SetLength(3);
    EXPECT_EQ(file.GetLength(), 3u);
    EXPECT_EQ(file.GetPosition(), 3u); // was past the new end
    file.SetLength(6);
    EXPECT_EQ(ReadAll(file), std::string("abc\0\0\0", 6));
    file.Close();
    EXPECT_EQ(file.GetLength(), 0u);
    file.Write("again", 5); // a closed memory file starts over
    EXPECT_EQ(ReadAll(file), "again");
}

TEST(MemFiles, AnAttachedBlockWithoutGrowSizeIsTheFileAndCannotGrow)
{
    BYTE block[6] = {'s', 't', 'a', 'c', 'k', '!'};
    CMemFile file(block, sizeof block);
    EXPECT_EQ(file.GetLength(), 6u);
    EXPECT_EQ(ReadAll(file), "stack!");
    file.SeekToBegin();
    file.Write("ST", 2);
    EXPECT_EQ(block[0], 'S');
    file.SeekToEnd();
    EXPECT_TRUE(Thrown<CMemoryException>([&] { file.Write("x", 1); }));
    EXPECT_TRUE(Thrown<CMemoryException>([&] { file.SetLength(7); }));
    EXPECT_EQ(file.GetLength(), 6u);
    EXPECT_EQ(file.Detach(), block);
    EXPECT_EQ(file.GetLength(), 0u);
    // The block is the caller's: destroying the file must not free it (ASan would tell).
}

TEST(MemFiles, AnAttachedBlockWithGrowSizeStartsEmptyAndGrows)
{
    BYTE* block = static_cast<BYTE*>(std::malloc(4));
    std::memcpy(block, "junk", 4);
    CMemFile file;
    file.Attach(block, 4, 8);
    EXPECT_EQ(file.GetLength(), 0u);
    file.Write("abcdefghij", 10);
    EXPECT_EQ(ReadAll(file), "abcdefghij");
    BYTE* detached = file.Detach();
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(detached), 10), "abcdefghij");
    std::free(detached);
}

TEST(MemFiles, DetachHandsOverTheFilesOwnBlock)
{
    CMemFile file(64);
    file.Write("owned", 5);
    BYTE* block = file.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 5), "owned");
    std::free(block);
    EXPECT_EQ(file.GetLength(), 0u);
    file.Write("new", 3); // a fresh block, freed by the destructor
    EXPECT_EQ(ReadAll(file), "new");
}
