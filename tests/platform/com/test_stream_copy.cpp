// IStream::CopyTo of both kinds of stream (global memory and compound file): how much is read
// and written from the current place, copying into a clone of the source, and refusals.
#include "platform/com/ole2.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>
#include <string>

namespace
{
constexpr DWORD kRootMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

// Reads from the start whatever the current place was, and leaves the place after the bytes read.
// At most 64 bytes are returned, and an empty stream must still answer S_OK with a count of 0.
std::string Contents(IStream* stream)
{
    LARGE_INTEGER start{};
    EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    char buffer[64];
    ULONG read = 0;
    EXPECT_EQ(stream->Read(buffer, sizeof buffer, &read), S_OK);
    return std::string(buffer, read);
}

// Writes at the current place and then moves to the given one, counted from the start. The place
// may lie past the end, such as 6 after writing "0123".
void Put(IStream* stream, const std::string& text, LONGLONG place)
{
    ULONG written = 0;
    ASSERT_EQ(stream->Write(text.data(), static_cast<ULONG>(text.size()), &written), S_OK);
    LARGE_INTEGER at;
    at.QuadPart = place;
    ASSERT_EQ(stream->Seek(at, STREAM_SEEK_SET, nullptr), S_OK);
}

// The two kinds of stream, made fresh for a test and released with the fixture.
class StreamCopy : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override { ASSERT_EQ(StgCreateDocfile(nullptr, kRootMode, 0, &m_root), S_OK); }
    // Releases the streams before the root that the storage ones belong to.
    void TearDown() override
    {
        for (IStream* s : m_made)
            s->Release();
        m_root->Release();
    }
    // The fixture keeps the reference and releases it in TearDown, so tests must not release what
    // they get here. Storage streams are named by the number made so far, s0, s1 and so on; they
    // stay open for the whole test, so each needs a name of its own.
    IStream* Make(DWORD storageMode = kRootMode)
    {
        IStream* s = nullptr;
        if (std::string(GetParam()) == "HGlobal")
            EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
        else
            EXPECT_EQ(m_root->CreateStream((u"s" + std::u16string(1, u'0' + m_made.size())).c_str(),
                                           storageMode, 0, 0, &s),
                      S_OK);
        m_made.push_back(s);
        return s;
    }

    platform::ScopedTestRoot m_folder;
    IStorage* m_root = nullptr;
    std::vector<IStream*> m_made;
};

TEST_P(StreamCopy, CopiesFromThePlaceAtMostWhatIsLeft)
{
    struct Case
    {
        LONGLONG from;
        ULONGLONG asked;
        std::string copied;
    } cases[] = {
        {0, 5, "0123"}, // more than the stream holds
        {1, 2, "12"},   // from the middle, fewer than are left
        {4, 3, ""},     // at the end
        {6, 3, ""},     // past the end
        {0, 0, ""},     // nothing asked
    };
    for (const Case& c : cases)
    {
        IStream* source = Make();
        Put(source, "0123", c.from);
        IStream* target = nullptr;
        // The target is a memory stream for both kinds, so a difference in the result comes from
        // the source.
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &target), S_OK);
        ULARGE_INTEGER cb, read, written;
        cb.QuadPart = c.asked;
        // 99 is none of the expected counts, so an output that CopyTo left unwritten would be
        // noticed.
        read.QuadPart = written.QuadPart = 99;
        EXPECT_EQ(source->CopyTo(target, cb, &read, &written), S_OK) << c.from << "+" << c.asked;
        EXPECT_EQ(read.QuadPart, c.copied.size());
        EXPECT_EQ(written.QuadPart, c.copied.size());
        EXPECT_EQ(Contents(target), c.copied);
        // The source moved past what it gave.
        LARGE_INTEGER none{};
        ULARGE_INTEGER place;
        ASSERT_EQ(source->Seek(none, STREAM_SEEK_CUR, &place), S_OK);
        // From 1 with 2 copied the place is 3; from 6 nothing is copied and it stays at 6, not
        // pulled back to the end.
        EXPECT_EQ(place.QuadPart, static_cast<ULONGLONG>(c.from) + c.copied.size());
        target->Release();
    }
}

TEST_P(StreamCopy, IntoACloneOfItselfAppendsWhatWasThere)
{
    IStream* source = Make();
    Put(source, "abc", 0);
    IStream* clone = nullptr;
    ASSERT_EQ(source->Clone(&clone), S_OK);
    LARGE_INTEGER end{};
    ASSERT_EQ(clone->Seek(end, STREAM_SEEK_END, nullptr), S_OK);
    ULARGE_INTEGER cb;
    cb.QuadPart = 10;
    // Source stands at 0 and the clone at 3, over the same bytes. Ten are asked for, but only the
    // three present at the start may be copied; reading on into the bytes just appended would give
    // more than "abcabc". Null is accepted for both counts.
    EXPECT_EQ(source->CopyTo(clone, cb, nullptr, nullptr), S_OK);
    EXPECT_EQ(Contents(source), "abcabc");
    clone->Release();
}

TEST_P(StreamCopy, ANullTargetIsRefusedAndNothingIsRead)
{
    IStream* source = Make();
    Put(source, "abc", 1);
    ULARGE_INTEGER cb, read, written;
    cb.QuadPart = 10;
    read.QuadPart = written.QuadPart = 99;
    // Even a refused call sets both counts, from 99 to 0.
    EXPECT_EQ(source->CopyTo(nullptr, cb, &read, &written), STG_E_INVALIDPOINTER);
    EXPECT_EQ(read.QuadPart, 0u);
    EXPECT_EQ(written.QuadPart, 0u);
    ULONG n = 0;
    char c = 0;
    // Put left the place at 1, so reading 'b' shows that nothing was consumed before the refusal.
    ASSERT_EQ(source->Read(&c, 1, &n), S_OK);
    EXPECT_EQ(c, 'b') << "the place did not move";
}

// Runs each StreamCopy test twice; Make compares the string to choose the kind of stream.
INSTANTIATE_TEST_SUITE_P(Kinds, StreamCopy, ::testing::Values("HGlobal", "Storage"));

// A compound-file stream opened for writing only gives nothing away through CopyTo either.
TEST(StorageStreamCopy, AWriteOnlyStreamIsNotReadByCopyTo)
{
    platform::ScopedTestRoot folder;
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, kRootMode, 0, &root), S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(root->CreateStream(u"secret", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, 0, 0,
                                 &stream),
              S_OK);
    // Writing and seeking work on a write-only stream; it is reading that is denied, also when
    // CopyTo does it.
    Put(stream, "hidden", 0);
    IStream* target = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &target), S_OK);
    ULARGE_INTEGER cb, read;
    cb.QuadPart = 10;
    read.QuadPart = 99;
    EXPECT_EQ(stream->CopyTo(target, cb, &read, nullptr), STG_E_ACCESSDENIED);
    EXPECT_EQ(read.QuadPart, 0u);
    STATSTG stat;
    // The size shows that not a single byte reached the target before the copy was refused.
    ASSERT_EQ(target->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u);
    target->Release();
    stream->Release();
    root->Release();
}
} // namespace
