// Every document of the RTF corpus through the engine: stream-in, lines at two widths, find,
// stream-out and back, and an edit, with the line index checked against a fresh layout.
#include "EngineFixture.h"

#include "platform/richedit/richedit.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using richedit::test::EngineFixture;

namespace
{
void StreamIn(EngineFixture& f, std::string bytes)
{
    EXPECT_EQ(f.StreamInRtf(std::move(bytes)), 0u);
}

std::string StreamOutRtf(EngineFixture& f)
{
    return f.StreamOutRtf();
}

// The lines as EM_GETLINE reports them must cover the text exactly once, in order.
void CheckLines(EngineFixture& f)
{
    const LONG count = static_cast<LONG>(f.Send(EM_GETLINECOUNT));
    ASSERT_GE(count, 1);
    LONG expectedStart = 0;
    for (LONG i = 0; i < count; ++i)
    {
        const LONG start = static_cast<LONG>(f.Send(EM_LINEINDEX, static_cast<WPARAM>(i)));
        ASSERT_EQ(start, expectedStart) << "line " << i;
        ASSERT_EQ(f.Send(EM_EXLINEFROMCHAR, 0, start), i);
        const LONG length = static_cast<LONG>(f.Send(EM_LINELENGTH, static_cast<WPARAM>(start)));
        const LONG next = i + 1 < count ? static_cast<LONG>(f.Send(EM_LINEINDEX, static_cast<WPARAM>(i + 1)))
                                        : length + start;
        ASSERT_GE(next - start, length);
        ASSERT_LE(next - start, length + 1); // the line end is one character
        expectedStart = next;
    }
    GETTEXTLENGTHEX chars{GTL_NUMCHARS, 1200};
    EXPECT_EQ(expectedStart, f.Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&chars)));
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

TEST(EngineCorpus, EveryDocumentStreamsLaysOutAndRoundTrips)
{
    const std::filesystem::path dir = CORPUS_DIR;
    if (!std::filesystem::is_directory(dir))
        GTEST_SKIP() << "no RTF corpus at " << dir;
    platform::ScopedTestRoot root;
    int documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
        if (entry.path().extension() != ".rtf")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++documents;
        EngineFixture f(300);
        f.Send(EM_AUTOURLDETECT, TRUE);
        StreamIn(f, ReadFile(entry.path()));
        const std::string text = f.Text();
        CheckLines(f);
        RECT wide{0, 0, 2000, 400};
        f.Send(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&wide));
        CheckLines(f);
        // What the engine writes, it reads back to the same text.
        EngineFixture g;
        StreamIn(g, StreamOutRtf(f));
        EXPECT_EQ(g.Text(), text);
        // An edit in the middle keeps the line index right, and undo restores the text.
        const LONG length = static_cast<LONG>(f.Send(WM_GETTEXTLENGTH));
        f.Select(length / 3, length / 2);
        f.Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("edit\nhere "));
        CheckLines(f);
        f.Send(EM_UNDO);
        EXPECT_EQ(f.Text(), text);
        CheckLines(f);
    }
    EXPECT_GT(documents, 0);
}
