// A PDF document whose pages are written on a thread of its own: the pages reach the file in
// the order they were drawn, each with the drawing it was given and the pictures it placed,
// every object where the cross-reference table says; a sink that stops taking bytes fails the
// pages after it and the end, and a document left unfinished stops without writing more.
#include "platform/user/PdfDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The bytes of the file, as the sink took them.
struct Capture
{
    std::string bytes;
    platform::PdfDocument::Sink Sink()
    {
        return [this](std::string& part) {
            bytes += part;
            part.clear();
            return true;
        };
    }
};

// Draws page `i`: a rectangle as wide as the page's number, a line, and on every third page
// a picture of one colour.
void DrawPage(platform::PdfDocument& pdf, int i)
{
    const RECT none{};
    const RECT clip{0, 0, 500, 500};
    pdf.StartPage();
    pdf.FillRect(10, 20, i + 1, 7, RGB(255, 0, 0), none);
    pdf.Line(1, 2, 3, 4, 0.5, RGB(0, 0, 255), clip);
    if (i % 3 == 0)
    {
        const std::vector<uint32_t> pixels(4 * 3, 0xFF00FF00u | static_cast<uint32_t>(i));
        pdf.Image(pixels.data(), 4, 3, RECT{100, 100, 140, 130}, clip);
    }
}

// The object `number`'s text from its head to its end.
std::string Object(const std::string& pdf, int number)
{
    const std::string head = "\n" + std::to_string(number) + " 0 obj\n";
    const size_t at = pdf.find(head);
    if (at == std::string::npos)
        return std::string();
    const size_t end = pdf.find("endobj\n", at);
    return pdf.substr(at + 1, end == std::string::npos ? std::string::npos : end - at);
}

// Each object's offset as the cross-reference table gives it, by number - 1.
std::vector<size_t> Offsets(const std::string& pdf)
{
    std::vector<size_t> offsets;
    const size_t start = pdf.rfind("startxref\n");
    if (start == std::string::npos)
        return offsets;
    size_t at = std::strtoull(pdf.c_str() + start + 10, nullptr, 10);
    if (pdf.compare(at, 7, "xref\n0 ") != 0)
        return offsets;
    const long count = std::strtol(pdf.c_str() + at + 7, nullptr, 10);
    at = pdf.find('\n', at + 7) + 1 + 20; // past the free entry
    for (long i = 1; i < count; ++i, at += 20)
        offsets.push_back(std::strtoull(pdf.c_str() + at, nullptr, 10));
    return offsets;
}

TEST(PdfDocument, PagesReachTheFileInOrderWithWhatWasDrawnOnThem)
{
    constexpr int kPages = 40;
    Capture file;
    {
        platform::PdfDocument pdf(file.Sink(), 600, 800, 0.5);
        for (int i = 0; i < kPages; ++i)
        {
            DrawPage(pdf, i);
            ASSERT_TRUE(pdf.EndPage()) << i;
        }
        ASSERT_TRUE(pdf.Finish());
    }
    const std::string& pdf = file.bytes;
    ASSERT_EQ(pdf.compare(0, 9, "%PDF-1.5\n"), 0);
    ASSERT_EQ(pdf.compare(pdf.size() - 6, 6, "%%EOF\n"), 0);

    // Every object stands where the table says.
    const std::vector<size_t> offsets = Offsets(pdf);
    ASSERT_FALSE(offsets.empty());
    for (size_t i = 0; i < offsets.size(); ++i)
    {
        const std::string head = std::to_string(i + 1) + " 0 obj\n";
        ASSERT_LT(offsets[i], pdf.size());
        EXPECT_EQ(pdf.compare(offsets[i], head.size(), head), 0) << "object " << i + 1;
    }

    // The page tree's pages, in order, each with its own drawing and its own picture.
    const std::string tree = Object(pdf, 1);
    ASSERT_NE(tree.find("/Count " + std::to_string(kPages)), std::string::npos) << tree;
    size_t kid = tree.find("/Kids [");
    ASSERT_NE(kid, std::string::npos);
    kid += 7;
    size_t previous = 0;
    for (int i = 0; i < kPages; ++i)
    {
        char* end = nullptr;
        const int number = static_cast<int>(std::strtol(tree.c_str() + kid, &end, 10));
        kid = static_cast<size_t>(end - tree.c_str()) + 5; // " 0 R "
        const std::string page = Object(pdf, number);
        const size_t contents = page.find("/Contents ");
        ASSERT_NE(contents, std::string::npos) << i;
        const int content = std::atoi(page.c_str() + contents + 10);
        const size_t at = static_cast<size_t>(offsets[static_cast<size_t>(content - 1)]);
        EXPECT_GT(at, previous) << "page " << i << " is written after the one before";
        previous = at;
        const std::string stream = Object(pdf, content);
        const std::string expected = "q\n1 0 0 rg\n10 20 " + std::to_string(i + 1) +
                                     " 7 re f\nQ\nq\n0 0 500 500 re W n\n0 0 1 RG\n0.5 w 1 2 m 3 4 "
                                     "l S\n";
        EXPECT_NE(stream.find("stream\n0.5 0 0 -0.5 0 400 cm\n" + expected), std::string::npos)
            << "page " << i << ":\n"
            << stream;
        const size_t image = page.find("/XObject << /Im");
        if (i % 3 != 0)
        {
            EXPECT_EQ(image, std::string::npos) << i;
            continue;
        }
        ASSERT_NE(image, std::string::npos) << i;
        const int picture = std::atoi(page.c_str() + image + 15);
        EXPECT_NE(stream.find("q\n40 0 0 -30 100 130 cm /Im" + std::to_string(picture) +
                              " Do\nQ\nQ\n"),
                  std::string::npos)
            << stream;
        EXPECT_LT(offsets[static_cast<size_t>(picture - 1)], at)
            << "a page's picture is written before its content";
        EXPECT_NE(Object(pdf, picture).find("/Subtype /Image /Width 4 /Height 3"),
                  std::string::npos);
    }
}

TEST(PdfDocument, ASinkThatStopsTakingBytesFailsThePagesAfterAndTheEnd)
{
    // The sink refuses from its `refuseAt`-th part on; nothing reaches it after it refused.
    struct Case
    {
        int refuseAt;
        int pages;
    };
    for (const Case c : {Case{0, 3}, Case{1, 30}, Case{5, 60}})
    {
        std::atomic<int> calls{0};
        std::atomic<int> afterRefusal{0};
        bool failedPage = false;
        {
            platform::PdfDocument pdf(
                [&](std::string& part) {
                    const int call = calls++;
                    if (call > c.refuseAt)
                        ++afterRefusal;
                    part.clear();
                    return call < c.refuseAt;
                },
                600, 800, 0.5);
            for (int i = 0; i < c.pages; ++i)
            {
                // Pages large enough to go to the sink each on its own.
                pdf.StartPage();
                for (int r = 0; r < 2000; ++r)
                    pdf.FillRect(r, r, 3, 4, RGB(r % 256, 0, 0), RECT{});
                failedPage = !pdf.EndPage() || failedPage;
                if (failedPage)
                    break;
            }
            EXPECT_FALSE(pdf.Finish()) << c.refuseAt;
            EXPECT_FALSE(pdf.EndPage());
        }
        EXPECT_GT(calls.load(), c.refuseAt);
        EXPECT_EQ(afterRefusal.load(), 0) << c.refuseAt;
        if (c.pages > 20)
            EXPECT_TRUE(failedPage) << "a page handed over after the failure fails";
    }
}

TEST(PdfDocument, ADocumentLeftUnfinishedStopsWithoutWritingMore)
{
    std::atomic<int> calls{0};
    std::atomic<bool> gone{false};
    std::atomic<bool> lateCall{false};
    {
        // A slow sink, so that pages are still waiting when the document goes.
        platform::PdfDocument pdf(
            [&](std::string& part) {
                if (gone)
                    lateCall = true;
                ++calls;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                part.clear();
                return true;
            },
            600, 800, 0.5);
        for (int i = 0; i < 12; ++i)
        {
            pdf.StartPage();
            for (int r = 0; r < 2000; ++r)
                pdf.FillRect(r, r, 3, 4, RGB(0, r % 256, 0), RECT{});
            EXPECT_TRUE(pdf.EndPage());
        }
        DrawPage(pdf, 3); // a page begun, not ended
    }
    gone = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(lateCall.load());
    EXPECT_GT(calls.load(), 0);
}
} // namespace
