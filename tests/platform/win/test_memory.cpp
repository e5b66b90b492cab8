// Global and local memory: fixed and moveable blocks, lock counts, sizes, re-allocation and
// freeing of invalid handles.
#include "platform/win/winmem.h"

#include "platform/win/winerror.h"

#include <cstring>
#include <gtest/gtest.h>

// Checks the two kinds of memory block and their handles: a moveable block is reached by locking
// its handle, while a fixed block's handle is its address. Each block is freed through its latest
// handle, and null from a free means success.
TEST(Memory, MoveableBlocksAreReachedThroughLockWithALockCount)
{
    // Other blocks may already be live, so the counts are compared with this starting value.
    size_t live = platform::LiveMemoryBlocks();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 100u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), static_cast<void*>(h));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(p[i], 0);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    // Two locks need two unlocks. The second returns FALSE because the count reaches 0, and
    // NO_ERROR is what tells that apart from a failure.
    EXPECT_TRUE(GlobalUnlock(h)); // still locked once
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(platform::LiveMemoryBlocks(), live + 1);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(platform::LiveMemoryBlocks(), live);
    EXPECT_EQ(GlobalFree(h), h); // already freed
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(h), nullptr);
}

TEST(Memory, FixedBlocksAreTheirOwnHandleAndGrowWhenAllowed)
{
    HGLOBAL fixed = GlobalAlloc(GPTR, 8);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(GlobalLock(fixed), static_cast<void*>(fixed));
    std::memcpy(GlobalLock(fixed), "1234567", 8);
    EXPECT_EQ(GlobalReAlloc(fixed, 4096, 0), nullptr); // a fixed block may not move
    // Permission to move may yield a new address, so only grown is used from here. The 8 old bytes
    // are kept and the added ones are zero.
    HGLOBAL grown = GlobalReAlloc(fixed, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(static_cast<char*>(GlobalLock(grown)), "1234567");
    EXPECT_EQ(static_cast<char*>(GlobalLock(grown))[4095], 0);
    EXPECT_EQ(GlobalSize(grown), 4096u);
    EXPECT_EQ(GlobalFree(grown), nullptr);

    HLOCAL local = LocalAlloc(LPTR, 16);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(LocalSize(local), 16u);
    EXPECT_EQ(LocalFree(local), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}
