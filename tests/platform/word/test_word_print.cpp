// The Word substitute's PrintOut as pages: the margins a document sets for them, the PDF beside
// each job in the spool, OutputFileName, and a name Word cannot write to.
#include "WordFixture.h"

#include "platform/word/WordPrint.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PdfReading.h"

#include <gmock/gmock.h>

#include <filesystem>

using namespace wordtest;
using platform::word::PageMargins;

namespace
{
// The margins stand in the order left, right, top, bottom, as the row with all four shows, and are
// given in twips, 1440 to the inch. The defaults are thus 1.25 inches at the sides and 1 inch at
// top and bottom.
TEST(WordPageMargins, TheDocumentsOwnMarginsOrTheDefaults)
{
    const PageMargins defaults{1800, 1800, 1440, 1440};
    // A side without a usable value takes its default on its own, but a pair that leaves too
    // little room falls back together. On RTF's default paper width of 12240 twips, 6000 and 5000
    // would leave 1240, less than an inch, so left and right become 1800 while the top keeps its
    // 100. In the section row the document's left margin of 500 wins over the section's 900, and
    // only the right one comes from the section.
    struct Case
    {
        const char* name;
        const char* rtf;
        PageMargins margins;
    } cases[] = {
        {"none", "{\\rtf1\\ansi text\\par}", defaults},
        {"all four", "{\\rtf1\\ansi\\margl1000\\margr1100\\margt1200\\margb1300 text\\par}",
         {1000, 1100, 1200, 1300}},
        {"some", "{\\rtf1\\ansi\\margl720\\margb2880\\pard text\\par}", {720, 1800, 1440, 2880}},
        {"a section's, where the document has none",
         "{\\rtf1\\ansi\\margl500\\sectd\\marglsxn900\\margrsxn950\\pard text\\par}",
         {500, 950, 1440, 1440}},
        {"after the tables of the header",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
         "{\\stylesheet{\\margl1 Normal;}}{\\info{\\title margl}}\\paperw11906\\margl1234\n"
         "\\pard text\\par}",
         {1234, 1800, 1440, 1440}},
        {"not in an ignorable destination",
         "{\\rtf1\\ansi{\\*\\generator \\margl99;}\\margr777 text\\par}", {1800, 777, 1440, 1440}},
        {"not after the text has begun", "{\\rtf1\\ansi text \\margl100\\par}", defaults},
        {"not after the first paragraph", "{\\rtf1\\ansi\\par\\margl100 text\\par}", defaults},
        {"not from a picture's data",
         "{\\rtf1\\ansi{\\pict\\pngblip\\margl5 0000}\\margt600 text\\par}",
         {1800, 1800, 600, 1440}},
        {"a negative margin", "{\\rtf1\\ansi\\margl-50\\margr300 text\\par}", {1800, 300, 1440, 1440}},
        {"margins that leave no inch across",
         "{\\rtf1\\ansi\\margl6000\\margr5000\\margt100 text\\par}", {1800, 1800, 100, 1440}},
        {"margins that leave no inch down", "{\\rtf1\\ansi\\margt9000\\margb9000 text\\par}",
         defaults},
        {"the first of a word given twice", "{\\rtf1\\ansi\\margl100\\margl200 text\\par}",
         {100, 1800, 1440, 1440}},
        {"cut off in the header", "{\\rtf1\\ansi\\margl", defaults},
        {"not RTF", "plain text", defaults},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::word::ReadPageMargins(c.rtf), c.margins) << c.name;
}

// The tests print through the automation call and then read the files that the job leaves in the
// spool folder.
class WordPrint : public WordFixture
{
protected:
    // PrintOut's 18 arguments as the control passes them, OutputFileName optionally.
    static std::vector<Arg> PrintArgs(const std::string& output = {})
    {
        // Arguments not set below are passed as missing, so the call keeps its full length of 18.
        // OutputFileName is the one at position 3 and stays missing when output is empty.
        std::vector<Arg> args(18, Arg::Missing());
        args[0] = Arg::I2(0);
        args[7] = Arg::I4(1);
        if (!output.empty())
            args[3] = Arg::Text(output);
        return args;
    }
    // The result is a real path, not one on the C: drive, so the PDF helpers can open it without
    // MapPath.
    static std::string Spool(const std::string& name)
    {
        return platform::word::test::SpoolFolder() + "/" + name;
    }
    // The folder may not exist before the first job, and iterating over a missing folder would
    // throw; that case gives an empty list. A directory comes in no fixed order, so the names are
    // sorted for comparison.
    static std::vector<std::string> SpoolFiles()
    {
        std::vector<std::string> names;
        if (std::filesystem::exists(platform::word::test::SpoolFolder()))
            for (const auto& e : std::filesystem::directory_iterator(platform::word::test::SpoolFolder()))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(WordPrint, EachJobHasItsPagesBesideItAndOutputFileNameGetsThemToo)
{
    // The six escaped bytes are code page 949 text, two to a character, and must come out of the
    // PDF as the three characters 한국어. This takes the document's character set through to the
    // printed page.
    WriteFile("C:\\p.rtf", "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\fcharset129 Gulim;}}"
                           "\\f0 printed \\'c7\\'d1\\'b1\\'b9\\'be\\'ee\\par}");
    CreateDirectoryA("C:\\out", nullptr);
    IDispatch* app = StartWord();
    IDispatch* doc = Open(app, "C:\\p.rtf");
    // The first job has no OutputFileName and the second has one. Both leave three files in the
    // spool, so naming an output adds a copy and does not replace the job's own pages.
    ASSERT_EQ(Call(doc, 0x1BE, DISPATCH_METHOD, PrintArgs(), Pass::ByReference).hr, S_OK);
    ASSERT_EQ(Call(doc, 0x1BE, DISPATCH_METHOD, PrintArgs("C:\\out\\copy.pdf"), Pass::ByReference).hr,
              S_OK);

    EXPECT_THAT(SpoolFiles(), ::testing::ElementsAre("job-1.pdf", "job-1.rtf", "job-1.txt",
                                                     "job-2.pdf", "job-2.rtf", "job-2.txt"));
    for (const std::string& pdf : {Spool("job-1.pdf"), Spool("job-2.pdf"),
                                   platform::MapPath("C:\\out\\copy.pdf")})
    {
        SCOPED_TRACE(pdf);
        EXPECT_EQ(pdftest::Pages(pdf), 1);
        EXPECT_EQ(pdftest::Words(pdftest::Text(pdf)), "printed 한국어");
    }
    EXPECT_THAT(ReadFile(Spool("job-2.txt")), ::testing::HasSubstr("OutputFileName=C:\\out\\copy.pdf\n"));
    doc->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}

TEST_F(WordPrint, ThePicturesOfADocumentArePrintedAtTheirSize)
{
    std::ifstream in(std::string(CORPUS_DIR) + "/rtfjs-simplepng.rtf", std::ios::binary);
    std::string png(std::istreambuf_iterator<char>(in), {});
    // The corpus's PNG of 32 x 23 pixels, given a size of two thirds of an inch across.
    png.insert(png.find("\\pngblip") + 8, "\\picwgoal960\\pichgoal690");
    std::ifstream jpegs(std::string(CORPUS_DIR) + "/testRTFRegularImages.rtf", std::ios::binary);
    struct Case
    {
        const char* name;
        std::string rtf;
        std::vector<std::pair<LONG, LONG>> sizes; // twips across and down, smallest first
    } cases[] = {
        {"a PNG", png, {{960, 690}}},
        {"the JPEGs of a corpus document",
         std::string(std::istreambuf_iterator<char>(jpegs), {}),
         {{600, 408}, {2000, 1500}}},
    };
    IDispatch* app = StartWord();
    // One Word prints all the cases, so the job numbers run on, and this counter follows them to
    // find each PDF.
    int job = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile("C:\\picture.rtf", c.rtf);
        IDispatch* doc = Open(app, "C:\\picture.rtf");
        ASSERT_EQ(Call(doc, 0x1BE, DISPATCH_METHOD, PrintArgs(), Pass::ByReference).hr, S_OK);
        std::vector<pdftest::Image> images =
            pdftest::Images(Spool("job-" + std::to_string(++job) + ".pdf"));
        ASSERT_EQ(images.size(), c.sizes.size());
        // A higher resolution goes with the smaller print here, so descending order lines the
        // images up with the expected sizes, which start with the smallest.
        std::sort(images.begin(), images.end(),
                  [](const pdftest::Image& a, const pdftest::Image& b) { return a.xPpi > b.xPpi; });
        for (size_t i = 0; i < images.size(); ++i)
        {
            EXPECT_EQ(images[i].page, 1);
            // Both resolutions are divisors below, so a zero has to stop the test first.
            ASSERT_GT(images[i].xPpi, 0);
            ASSERT_GT(images[i].yPpi, 0);
            // Inches on the page: its pixels over its pixels per inch (which pdfimages gives
            // in whole numbers, and takes from what the PDF draws, edges included).
            EXPECT_NEAR(images[i].width / images[i].xPpi * 1440, c.sizes[i].first,
                        c.sizes[i].first / 10.0);
            EXPECT_NEAR(images[i].height / images[i].yPpi * 1440, c.sizes[i].second,
                        c.sizes[i].second / 10.0);
        }
        // The document is closed before the next round writes another one to the same path.
        Call(doc, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
        doc->Release();
    }
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}

TEST_F(WordPrint, PagesWordCannotWriteFailTheCallAndSpoolNothing)
{
    // The 200 short paragraphs make a document of several pages, so the run under the size limit
    // has plenty to write.
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 200; ++i)
        rtf += "printed line " + std::to_string(i) + "\\par ";
    WriteFile("C:\\p.rtf", rtf + "}");
    CreateDirectoryA("C:\\out", nullptr);
    struct Case
    {
        const char* name;
        std::string output;
        long error;
    } cases[] = {
        {"a folder that is not there", "C:\\missing\\x.pdf", 5273},
        {"a folder's name", "C:\\out", 5273},
    };
    IDispatch* app = StartWord();
    IDispatch* doc = Open(app, "C:\\p.rtf");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Outcome out = Call(doc, 0x1BE, DISPATCH_METHOD, PrintArgs(c.output), Pass::ByReference);
        EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(out.wordError, c.error);
        // A failing OutputFileName stops the whole job: the spool stays empty too, and no partial
        // file is left in C:\out.
        EXPECT_THAT(SpoolFiles(), ::testing::IsEmpty());
        EXPECT_TRUE(std::filesystem::is_empty(platform::MapPath("C:\\out")));
    }
    // Pages that cannot be written (the disk full): Word's error, and no job.
    {
        // The limit lasts only as long as this object, so the block has to end before the print
        // that is meant to succeed. No OutputFileName is given, so what fails here is writing the
        // job's own files.
        FileSizeLimit full(1024);
        Outcome out = Call(doc, 0x1BE, DISPATCH_METHOD, PrintArgs(), Pass::ByReference);
        EXPECT_EQ(out.hr, DISP_E_EXCEPTION);
        EXPECT_EQ(out.wordError, 4198);
    }
    EXPECT_THAT(SpoolFiles(), ::testing::IsEmpty());
    // The document prints afterwards as before.
    ASSERT_EQ(Call(doc, 0x1BE, DISPATCH_METHOD, PrintArgs(), Pass::ByReference).hr, S_OK);
    // The job that succeeds is number 1, so the three failed calls used up no number.
    EXPECT_EQ(pdftest::Pages(Spool("job-1.pdf")), 4); // 200 lines
    doc->Release();
    Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
    app->Release();
}
} // namespace
