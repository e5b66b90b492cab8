// Streams over global memory: reading back what was written, the block's size, clones that
// share the block, and freeing the block with the last stream.
#include "platform/com/ole2.h"
#include "platform/win/winmem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(HGlobalStream, WritesGrowTheBlockToTheStreamSize)
{
    // Taken before the stream exists, so the comparison at the end shows whether the stream freed
    // its block.
    size_t blocks = platform::LiveMemoryBlocks();
    IStream* stream = nullptr;
    // With no block given the stream allocates its own, and TRUE makes the last Release free it.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ULONG written = 0;
    // The 12 bytes leave out the literal's NUL, and the block must be exactly that large.
    ASSERT_EQ(stream->Write("property bag", 12, &written), S_OK);
    EXPECT_EQ(written, 12u);
    HGLOBAL block = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
    EXPECT_EQ(GlobalSize(block), 12u);
    auto* data = static_cast<const char*>(GlobalLock(block));
    EXPECT_EQ(std::string(data, 12), "property bag");
    GlobalUnlock(block);

    STATSTG stat;
    // STATFLAG_NONAME asks for no name, so there is no string to free afterwards.
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 12u);

    LARGE_INTEGER start;
    start.QuadPart = 0;
    // Reading and writing share one position, which is 12 after the write. Without going back to 0
    // the read below would find nothing.
    ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    char buffer[32] = {};
    ULONG read = 0;
    ASSERT_EQ(stream->Read(buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(read, 12u);
    // The end of the stream is not an error: the call still returns S_OK, so a reader must stop on
    // a count of 0.
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(read, 0u) << "at the end";

    ULARGE_INTEGER size;
    size.QuadPart = 4;
    ASSERT_EQ(stream->SetSize(size), S_OK);
    // The handle is fetched again because resizing may have moved the data to another block.
    ASSERT_EQ(GetHGlobalFromStream(stream, &block), S_OK);
    EXPECT_EQ(GlobalSize(block), 4u);
    EXPECT_EQ(stream->Release(), 0u);
    EXPECT_EQ(platform::LiveMemoryBlocks(), blocks) << "freed with the stream";
}

TEST(HGlobalStream, StartsWithAnExistingBlockAndKeepsItWhenAsked)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
    std::memcpy(GlobalLock(block), "hello", 5);
    GlobalUnlock(block);
    IStream* stream = nullptr;
    // FALSE leaves the block with the caller. The stream takes the block's 5 bytes as its content
    // and starts reading at offset 0.
    ASSERT_EQ(CreateStreamOnHGlobal(block, FALSE, &stream), S_OK);
    char buffer[8] = {};
    ULONG read = 0;
    ASSERT_EQ(stream->Read(buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(std::string(buffer, read), "hello");

    IStream* clone = nullptr;
    // The clone shares the data and starts at the position of the original, which is 5 after the
    // read. It must keep working once the original is released.
    ASSERT_EQ(stream->Clone(&clone), S_OK);
    stream->Release();
    ULONG written = 0;
    LARGE_INTEGER gap;
    gap.QuadPart = 3;
    // 5 + 3 puts the position at 8, beyond the end. Seeking there is allowed, and the one-byte
    // write then makes the size 9, with offsets 5 to 7 as the gap.
    ASSERT_EQ(clone->Seek(gap, STREAM_SEEK_CUR, nullptr), S_OK);
    ASSERT_EQ(clone->Write("!", 1, &written), S_OK);
    // Asked for after the write, since growing the block may have changed its handle, and before
    // the release, while there is still a stream to ask.
    HGLOBAL current = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(clone, &current), S_OK);
    clone->Release();
    ASSERT_EQ(GlobalSize(current), 9u);
    const char* data = static_cast<const char*>(GlobalLock(current));
    // The explicit length keeps the embedded NULs, which would otherwise end the expected string
    // after hello.
    EXPECT_EQ(std::string(data, 9), std::string("hello\0\0\0!", 9)) << "the gap reads as zeros";
    GlobalUnlock(current);
    EXPECT_EQ(GlobalFree(current), nullptr) << "the caller still owns the block";
}

TEST(HGlobalStream, OnlyItsOwnStreamsHaveABlock)
{
    HGLOBAL block = reinterpret_cast<HGLOBAL>(0x1);
    EXPECT_EQ(GetHGlobalFromStream(nullptr, &block), E_INVALIDARG);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ULONG written = 0;
    EXPECT_EQ(stream->Write(nullptr, 4, &written), STG_E_INVALIDPOINTER);
    LARGE_INTEGER before;
    before.QuadPart = -1;
    // A position before the start is refused, unlike one beyond the end.
    EXPECT_EQ(stream->Seek(before, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
    stream->Release();
}
} // namespace
