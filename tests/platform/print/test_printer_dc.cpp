// Printer device contexts: the printer's name, its sheet (A4 portrait at 600 dpi), jobs that
// become PDF files of their pages only at EndDoc, and the calls made out of order, on the wrong
// DC or to a folder that is not there, each failing as documented and losing nothing.
#include "platform/user/printing.h"
#include "platform/user/winuser.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/paths.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PdfReading.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Drives a printer DC through its calls and judges them by their answers, the last error and the
// PDF left on disk. Each test runs on a test root of its own: SetUp makes the out folder, Output
// names a file in it, Start begins a job that writes there, and FilesBesideOutput shows what the
// job left behind. A job runs StartDoc, then StartPage and EndPage for each page, then EndDoc. The
// pdftest readers open the file only after EndDoc, because it does not exist before that.
class PrinterDc : public ::testing::Test
{
protected:
    // The folder has to be there before a job names a file in it: StartDoc refuses a path whose
    // folder is missing, as WhereTheJobsFileGoes checks.
    void SetUp() override { std::filesystem::create_directory(root.Path() + "/out"); }

    // A fresh printer DC (the test fails when there is none).
    HDC Printer()
    {
        HDC dc = CreateDCA("WINSPOOL", QUILLARET_PRINTER_NAME, nullptr, nullptr);
        // An ASSERT cannot stand in a function that returns a value, so after a failure here the
        // test runs on with a null DC.
        EXPECT_NE(dc, nullptr);
        return dc;
    }
    std::string Output(const std::string& name) { return root.Path() + "/out/" + name; }
    // The files of the folder the jobs print to.
    std::vector<std::string> FilesBesideOutput()
    {
        // Holds bare names in whatever order the folder is walked, so callers look for a name or
        // an ending and do not compare the whole list. Subfolders are left out.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(root.Path() + "/out"))
            if (entry.is_regular_file())
                names.push_back(entry.path().filename().string());
        return names;
    }
    // Selects a new Arial font of `height` (as lfHeight) into `dc`; answers it, to delete once
    // the stock font is selected again.
    static HFONT SelectArial(HDC dc, LONG height)
    {
        LOGFONTA lf{};
        // A negative height sets the em and not the cell. At 600 dpi, -60 gives 60 / 600 * 72 =
        // 7.2 points and -100 gives 12.
        lf.lfHeight = height;
        std::strcpy(lf.lfFaceName, "Arial");
        HFONT font = CreateFontIndirectA(&lf);
        // The font selected before is not kept, which is why callers put SYSTEM_FONT back: a font
        // must not be deleted while a DC still holds it.
        SelectObject(dc, font);
        return font;
    }
    // Hands back StartDocA's answer unchecked, so that a test can expect either a job number above
    // zero or SP_ERROR.
    static int Start(HDC dc, const std::string& output)
    {
        DOCINFOA info{};
        info.cbSize = sizeof info;
        info.lpszDocName = "test";
        info.lpszOutput = output.c_str();
        return StartDocA(dc, &info);
    }

    // Made anew for each test with the fixture. The out folder, drive_c (where C: paths land) and
    // the spool folder are all looked up beneath it.
    platform::ScopedTestRoot root;
};

TEST_F(PrinterDc, OnlyThePrintersNameMakesAPrinterDc)
{
    struct Case
    {
        const char* driver;
        const char* device;
        bool made;
    } cases[] = {
        {"WINSPOOL", QUILLARET_PRINTER_NAME, true},
        {nullptr, QUILLARET_PRINTER_NAME, true},
        {nullptr, "quillaret pdf", true},        // names are compared ignoring case
        {"Some Driver", QUILLARET_PRINTER_NAME, true}, // the driver is not looked at
        {nullptr, "Quillaret", false},
        {"WINSPOOL", "No Such Printer", false},
        {"WINSPOOL", "", false},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases)
    {
        // A null name is replaced by a word first, because building a std::string from a null
        // pointer is undefined.
        SCOPED_TRACE(std::string(c.driver ? c.driver : "(null)") + " / " +
                     (c.device ? c.device : "(null)"));
        // Cleared so that an error left by an earlier case cannot pass for this one's.
        SetLastError(0);
        HDC dc = CreateDCA(c.driver, c.device, nullptr, nullptr);
        EXPECT_EQ(dc != nullptr, c.made);
        if (dc)
        {
            // Shows that the handle is a printer's and not just some DC that is not null.
            EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
            EXPECT_TRUE(DeleteDC(dc));
        }
        else
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    }
    // The wide call reads the same names.
    HDC wide = CreateDCW(nullptr, u"Quillaret PDF", nullptr, nullptr);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(GetDeviceCaps(wide, LOGPIXELSY), 600);
    DeleteDC(wide);
    EXPECT_EQ(CreateDCW(nullptr, u"프린터", nullptr, nullptr), nullptr);
}

TEST_F(PrinterDc, TheDefaultPrinterIsThePdfPrinter)
{
    // The size comes back as 14 whether the call succeeds or not, so a caller may ask with no
    // room, allocate and ask again. With 13 the letters fit but the terminator does not, and the
    // call fails.
    struct Case
    {
        DWORD room;
        BOOL ok;
        DWORD sizeAfter;
        DWORD error;
    } cases[] = {
        {64, TRUE, 14, 0},
        {14, TRUE, 14, 0}, // "Quillaret PDF" and its terminator
        {13, FALSE, 14, ERROR_INSUFFICIENT_BUFFER},
        {0, FALSE, 14, ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.room);
        // As large as the largest room in the table, so the size passed in never promises more
        // than the buffer has.
        char buffer[64] = "untouched";
        DWORD size = c.room;
        SetLastError(0);
        // With no room the pointer is null too, which is the usual way to ask for the size alone.
        EXPECT_EQ(GetDefaultPrinterA(c.room ? buffer : nullptr, &size), c.ok);
        EXPECT_EQ(size, c.sizeAfter);
        if (c.ok)
        {
            EXPECT_STREQ(buffer, QUILLARET_PRINTER_NAME);
            HDC dc = CreateDCA(nullptr, buffer, nullptr, nullptr);
            EXPECT_NE(dc, nullptr) << "the default printer's name makes its DC";
            DeleteDC(dc);
        }
        else
            EXPECT_EQ(GetLastError(), c.error);
    }
    char16_t wide[32] = {};
    // Counted in characters, not bytes: sizeof wide would be 64 and claim twice the room there is.
    DWORD size = 32;
    ASSERT_TRUE(GetDefaultPrinterW(wide, &size));
    EXPECT_EQ(std::u16string(wide), u"Quillaret PDF");
}

TEST_F(PrinterDc, TheSheetIsA4PortraitAt600Dpi)
{
    HDC dc = Printer();
    // The pixels follow from the millimetres: 210 / 25.4 * 600 = 4960.6, rounded to 4961, and 297
    // / 25.4 * 600 = 7015.7, rounded to 7016. The printable area equals the whole sheet and both
    // offsets are 0, so pixel (0, 0) is the corner of the paper.
    struct Case
    {
        int index;
        int value;
    } cases[] = {
        {LOGPIXELSX, 600},     {LOGPIXELSY, 600},      {PHYSICALWIDTH, 4961},
        {PHYSICALHEIGHT, 7016}, {HORZRES, 4961},        {VERTRES, 7016},
        {PHYSICALOFFSETX, 0},  {PHYSICALOFFSETY, 0},   {HORZSIZE, 210},
        {VERTSIZE, 297},       {TECHNOLOGY, DT_RASPRINTER},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << "index " << c.index;

    // An information context measures as the printer does.
    HDC ic = CreateICA(nullptr, QUILLARET_PRINTER_NAME, nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(GetDeviceCaps(ic, c.index), c.value) << "index " << c.index;
    DeleteDC(ic);

    // The PDF's pages are that sheet.
    const std::string out = Output("sheet.pdf");
    ASSERT_GT(Start(dc, out), 0);
    // Nothing is drawn on this page; an empty one must still come out as a page of full size.
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(pdftest::Pages(out), 1);
    // At 72 / 600 points a pixel the sheet is 595.32 by 841.92 points, which has to be recognised
    // as A4.
    EXPECT_THAT(pdftest::Info(out, "Page size"), ::testing::HasSubstr("(A4)"));
}

TEST_F(PrinterDc, TextDrawnOnAPageIsOnThatPageWhereItWasDrawn)
{
    HDC dc = Printer();
    const std::string out = Output("text.pdf");
    ASSERT_GT(Start(dc, out), 0);
    LOGFONTA lf{};
    lf.lfHeight = -100; // 12 points at 600 dpi
    lf.lfCharSet = HANGEUL_CHARSET;
    // LOGFONTA holds bytes in a Windows code page, so the Korean face name, UTF-8 in this source,
    // is turned into code page 949 to go with the Hangul charset.
    std::string face = platform::ConvertCodePage("바탕", CP_UTF8, 949);
    // std::string::copy writes no terminator. The zeroed structure supplies it, and stopping one
    // byte short of the array's size keeps the last zero.
    face.copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
    HFONT font = CreateFontIndirectA(&lf);
    // Selected once for the whole job; neither page selects it again.
    SelectObject(dc, font);
    const std::u16string pages[] = {u"첫째 쪽 first", u"둘째 쪽 second"};
    for (const std::u16string& text : pages)
    {
        ASSERT_GT(StartPage(dc), 0);
        // An inch from the left, two from the top.
        EXPECT_TRUE(TextOutW(dc, 600, 1200, text.c_str(), static_cast<int>(text.size())));
        ASSERT_GT(EndPage(dc), 0);
    }
    // Drawn outside a page: on no page.
    EXPECT_TRUE(TextOutW(dc, 600, 600, u"between", 7));
    // The job was still open when the stray word was drawn, so the text read after EndDoc shows
    // whether it slipped onto either page.
    ASSERT_GT(EndDoc(dc), 0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteDC(dc);

    EXPECT_THAT(pdftest::PageTexts(out),
                ::testing::ElementsAre(::testing::HasSubstr("첫째 쪽 first"),
                                       ::testing::HasSubstr("둘째 쪽 second")));
    EXPECT_THAT(pdftest::Text(out), ::testing::Not(::testing::HasSubstr("between")));
    const pdftest::Layout layout = pdftest::Boxes(out);
    ASSERT_FALSE(layout.words.empty());
    const pdftest::Word& first = layout.words.front();
    EXPECT_EQ(first.text, "첫째");
    EXPECT_NEAR(first.xMin, 72.0, 2.0) << "600 pixels are an inch, 72 points";
    EXPECT_GT(first.yMin, 144.0 - 1.0) << "the text's cell starts two inches down";
    EXPECT_LT(first.yMax, 144.0 + 12.0 * 1.5) << "and is a 12-point line high";
}

TEST_F(PrinterDc, PagesFullOfTextComeOutWholeAndInTheirOrder)
{
    // Pages of many lines, each page's content large enough to be written on its own while the
    // next pages are drawn, more of them than are kept waiting to be written.
    HDC dc = Printer();
    const std::string out = Output("many.pdf");
    HFONT font = SelectArial(dc, -60);
    const int kPages = 24;
    // The last line starts at 300 + 79 * 80 = 6620, above the sheet's bottom at 7016, so no line
    // is lost off the page.
    const int kLines = 80;
    ASSERT_GT(Start(dc, out), 0);
    for (int page = 0; page < kPages; ++page)
    {
        ASSERT_GT(StartPage(dc), 0);
        for (int line = 0; line < kLines; ++line)
        {
            const std::string text = "sheet" + std::to_string(page) + " row" +
                                     std::to_string(line) + " of a page written as it ends";
            TextOutA(dc, 300, 300 + line * 80, text.c_str(), static_cast<int>(text.size()));
        }
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    DeleteDC(dc);

    const std::vector<std::string> pages = pdftest::PageTexts(out);
    ASSERT_EQ(pages.size(), static_cast<size_t>(kPages));
    for (int page = 0; page < kPages; ++page)
    {
        SCOPED_TRACE("page " + std::to_string(page + 1));
        const std::string words = pdftest::Words(pages[static_cast<size_t>(page)]);
        // The space after the number keeps "sheet1" from matching "sheet10" to "sheet19".
        const std::string sheet = "sheet" + std::to_string(page) + " ";
        EXPECT_THAT(words, ::testing::StartsWith(sheet + "row0 "));
        EXPECT_THAT(words, ::testing::HasSubstr(sheet + "row" + std::to_string(kLines - 1) +
                                                " of a page written as it ends"));
        // Only this page's lines.
        size_t count = 0;
        // Each line drawn holds "sheet" once, so the matches count the lines. Stepping on by one
        // character is enough to get past the match just found.
        for (size_t at = 0; (at = words.find("sheet", at)) != std::string::npos; ++at)
            ++count;
        EXPECT_EQ(count, static_cast<size_t>(kLines));
        // The count would still be right if a line of the next page had taken the place of one of
        // this page's, so the next sheet's name is looked for as well.
        EXPECT_EQ(words.find(" sheet" + std::to_string(page + 1) + " "), std::string::npos);
    }
}

// A step of a job and what it answers: > 0 when it succeeds, else SP_ERROR and the last error.
enum class Step
{
    StartDoc,
    StartPage,
    EndPage,
    EndDoc,
    AbortDoc,
    DeleteDc,
};

TEST_F(PrinterDc, CallsOutOfOrderFailAndTheJobGoesOn)
{
    struct Expect
    {
        Step step;
        DWORD error; // 0: the call succeeds
    };
    struct Case
    {
        const char* name;
        std::vector<Expect> steps;
        int pages; // of the file at the end; -1: no file
    };
    // Every refused step in the table fails with this one code. A DC that cannot run jobs at all
    // gets ERROR_INVALID_HANDLE instead, as OnlyThePrintersOwnDcRunsJobs checks.
    const DWORD order = ERROR_INVALID_PARAMETER;
    // Each case is played step by step on a DC of its own. In "AbortDoc midway" one page is
    // finished and a second is open when the job is dropped: the finished page goes too, and the
    // EndPage and EndDoc after it are refused because no job is left.
    const Case cases[] = {
        {"two pages", {{Step::StartDoc, 0}, {Step::StartPage, 0}, {Step::EndPage, 0},
                       {Step::StartPage, 0}, {Step::EndPage, 0}, {Step::EndDoc, 0}}, 2},
        {"EndPage without StartPage",
         {{Step::StartDoc, 0}, {Step::EndPage, order}, {Step::StartPage, 0}, {Step::EndPage, 0},
          {Step::EndPage, order}, {Step::EndDoc, 0}},
         1},
        {"StartPage before StartDoc", {{Step::StartPage, order}, {Step::EndPage, order}}, -1},
        {"StartPage inside a page",
         {{Step::StartDoc, 0}, {Step::StartPage, 0}, {Step::StartPage, order}, {Step::EndPage, 0},
          {Step::EndDoc, 0}},
         1},
        {"StartDoc inside a job",
         {{Step::StartDoc, 0}, {Step::StartDoc, order}, {Step::StartPage, 0}, {Step::EndPage, 0},
          {Step::EndDoc, 0}},
         1},
        {"EndDoc and AbortDoc without a job", {{Step::EndDoc, order}, {Step::AbortDoc, order}}, -1},
        {"EndDoc ends the page still open",
         {{Step::StartDoc, 0}, {Step::StartPage, 0}, {Step::EndDoc, 0}}, 1},
        {"no page after EndDoc",
         {{Step::StartDoc, 0}, {Step::StartPage, 0}, {Step::EndPage, 0}, {Step::EndDoc, 0},
          {Step::StartPage, order}, {Step::EndDoc, order}},
         1},
        {"AbortDoc midway",
         {{Step::StartDoc, 0}, {Step::StartPage, 0}, {Step::EndPage, 0}, {Step::StartPage, 0},
          {Step::AbortDoc, 0}, {Step::EndPage, order}, {Step::EndDoc, order}},
         -1},
        {"the DC deleted midway",
         {{Step::StartDoc, 0}, {Step::StartPage, 0}, {Step::EndPage, 0}, {Step::DeleteDc, 0}},
         -1},
        {"a job again after an aborted one",
         {{Step::StartDoc, 0}, {Step::StartPage, 0}, {Step::AbortDoc, 0}, {Step::StartDoc, 0},
          {Step::StartPage, 0}, {Step::EndPage, 0}, {Step::EndDoc, 0}},
         1},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A name for each case, so that a file left by an earlier one cannot satisfy or spoil this
        // case's check.
        const std::string name = "job" + std::to_string(++n) + ".pdf";
        const std::string out = Output(name);
        HDC dc = Printer();
        bool deleted = false;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const Expect& e = c.steps[i];
            // Cleared before each step, so the error read after a refusal was set by that step and
            // not by one before it.
            SetLastError(0);
            int answer = 0;
            switch (e.step)
            {
            case Step::StartDoc:
                answer = Start(dc, out);
                break;
            case Step::StartPage:
                answer = StartPage(dc);
                break;
            case Step::EndPage:
                answer = EndPage(dc);
                break;
            case Step::EndDoc:
                answer = EndDoc(dc);
                break;
            case Step::AbortDoc:
                answer = AbortDoc(dc);
                break;
            case Step::DeleteDc:
                // DeleteDC answers a BOOL; as 1 or 0 it fits the test for success that the other
                // steps share.
                answer = DeleteDC(dc) ? 1 : 0;
                deleted = true;
                break;
            }
            if (e.error == 0)
                EXPECT_GT(answer, 0);
            else
            {
                EXPECT_EQ(answer, SP_ERROR);
                EXPECT_EQ(GetLastError(), e.error);
            }
        }
        // The case that deletes the DC as a step must not have it deleted a second time here.
        if (!deleted)
            DeleteDC(dc);
        if (c.pages < 0)
            EXPECT_THAT(FilesBesideOutput(), ::testing::Not(::testing::Contains(name)));
        else
            EXPECT_EQ(pdftest::Pages(out), c.pages);
        // Nothing but finished files: no temporary is left behind.
        for (const std::string& file : FilesBesideOutput())
            EXPECT_THAT(file, ::testing::EndsWith(".pdf"));
    }
}

TEST_F(PrinterDc, AJobWhoseFileCannotBeWrittenFailsAndLeavesNoFile)
{
    HDC dc = Printer();
    const std::string out = Output("full.pdf");
    HFONT font = SelectArial(dc, -100);
    // Pages may be written after their own EndPage has returned, so the failure can surface at a
    // later EndPage or only at EndDoc. This notes which, and either is accepted.
    bool failed = false;
    {
        // The limit lasts until this block closes, so the second job below runs without it. Twenty
        // pages of sixty lines are meant to go well past 2048 bytes.
        FileSizeLimit limit(2048);
        ASSERT_GT(Start(dc, out), 0);
        for (int page = 0; page < 20; ++page)
        {
            ASSERT_GT(StartPage(dc), 0);
            for (int line = 0; line < 60; ++line)
            {
                const std::string text = "page " + std::to_string(page) + " line " +
                                         std::to_string(line) + " fills the file past its room";
                TextOutA(dc, 600, 600 + line * 100, text.c_str(), static_cast<int>(text.size()));
            }
            SetLastError(0);
            if (EndPage(dc) <= 0)
            {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
                failed = true;
                break;
            }
        }
        SetLastError(0);
        // Called in both cases, but its answer counts only when no EndPage has reported the
        // failure. Otherwise AbortDoc follows to drop whatever is left of the job, and its answer
        // is not looked at either.
        const int end = EndDoc(dc);
        if (!failed)
        {
            // No AbortDoc follows on this path, so the failing EndDoc has to end the job by
            // itself. Were it still open, the Start after this block would be refused as a
            // StartDoc inside a job.
            EXPECT_EQ(end, SP_ERROR);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
        }
        else
            AbortDoc(dc);
    }
    // The DC itself is kept, since the same one has to print again below.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    EXPECT_THAT(FilesBesideOutput(), ::testing::IsEmpty()) << "neither the file nor a part of it";
    // The printer prints again once the file can be written.
    ASSERT_GT(Start(dc, out), 0);
    ASSERT_GT(StartPage(dc), 0);
    // EndPage is left out on purpose: EndDoc ends the open page, so the file has one page.
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(pdftest::Pages(out), 1);
    DeleteDC(dc);
}

TEST_F(PrinterDc, OnlyThePrintersOwnDcRunsJobs)
{
    HDC printer = Printer();
    HDC compatible = CreateCompatibleDC(printer);
    HDC ic = CreateICA(nullptr, QUILLARET_PRINTER_NAME, nullptr, nullptr);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    // Made and deleted after the other DCs, so none made later in this test can be given the same
    // handle value and answer in its place.
    HDC gone = Printer();
    DeleteDC(gone);
    struct Case
    {
        const char* name;
        HDC dc;
    } cases[] = {
        {"a DC compatible with the printer's", compatible},
        {"an information context", ic},
        {"the screen", screen},
        {"a memory DC", memory},
        {"a deleted printer DC", gone},
        {"no DC", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_EQ(Start(c.dc, Output("never.pdf")), SP_ERROR);
        // The DC is judged before the order of calls: EndPage without a job gives
        // ERROR_INVALID_PARAMETER on the printer's own DC, but ERROR_INVALID_HANDLE here.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        // These four share one signature and can be called through a pointer; StartDoc also takes
        // the job's description, so it is tried apart.
        for (int (*call)(HDC) : {&StartPage, &EndPage, &EndDoc, &AbortDoc})
        {
            SetLastError(0);
            EXPECT_EQ(call(c.dc), SP_ERROR);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(Output("never.pdf")));
    // The printer's own DC was not disturbed by them.
    ASSERT_GT(Start(printer, Output("own.pdf")), 0);
    ASSERT_GT(StartPage(printer), 0);
    ASSERT_GT(EndDoc(printer), 0);
    EXPECT_EQ(pdftest::Pages(Output("own.pdf")), 1);
    DeleteDC(compatible);
    DeleteDC(ic);
    // A DC from GetDC is borrowed and goes back with ReleaseDC; the ones created here are deleted.
    ReleaseDC(nullptr, screen);
    DeleteDC(memory);
    DeleteDC(printer);
}

TEST_F(PrinterDc, WhereTheJobsFileGoes)
{
    // A path may be given in either style. "C:\printed.pdf" lands in drive_c under the root, while
    // a POSIX path is used as it stands. The two that cannot become a file fail at StartDoc,
    // before any page is drawn.
    struct Case
    {
        const char* name;
        std::string output; // as given to StartDoc
        std::string file;   // where the pages are after EndDoc; "": StartDoc fails
    } cases[] = {
        {"a POSIX path", Output("posix.pdf"), Output("posix.pdf")},
        {"a Windows path in the root", "C:\\printed.pdf", root.Path() + "/drive_c/printed.pdf"},
        {"a folder that is not there", "C:\\no\\such\\folder\\x.pdf", ""},
        {"a folder's own name", "C:\\Windows", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HDC dc = Printer();
        SetLastError(0);
        const int job = Start(dc, c.output);
        if (c.file.empty())
        {
            EXPECT_EQ(job, SP_ERROR);
            // A folder's own name gives the same error as a missing folder.
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
            EXPECT_EQ(StartPage(dc), SP_ERROR) << "no job was started";
        }
        else
        {
            ASSERT_GT(job, 0);
            ASSERT_GT(StartPage(dc), 0);
            EXPECT_FALSE(std::filesystem::exists(c.file)) << "no file before EndDoc";
            ASSERT_GT(EndPage(dc), 0);
            ASSERT_GT(EndDoc(dc), 0);
            EXPECT_EQ(pdftest::Pages(c.file), 1);
        }
        DeleteDC(dc);
    }

    // Without an output file the pages go to the spool folder, named by the job's number.
    HDC dc = Printer();
    // Zeroed, so lpszOutput stays null, and that is what sends the job to the spool folder.
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = u"문서";
    // The number is kept because the file is found by it: job 7 would be spool/print-7.pdf. The
    // document's title plays no part in the name.
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(pdftest::Pages(root.Path() + "/spool/print-" + std::to_string(job) + ".pdf"), 1);
}
} // namespace
