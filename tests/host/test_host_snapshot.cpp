// `snapshot FILE.png`: the host draws its windows with the raster device and writes what the
// screen shows; read back, the picture holds the editor's background and its text.
#include "tests/host/HostProcess.h"

#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace hosttest
{
namespace
{
using ::testing::HasSubstr;

// Runs the host on short scripts and judges the PNG files it leaves by counting pixels, so no
// reference pictures have to be kept. A test builds paths under the fixture's root, hands its
// script to RunScript, checks exit code and messages, and, where pictures are expected, measures
// them with Read, Differing or PixelsOf. The counts are compared with another picture or with a
// roomy threshold, not with an exact figure, except where two pictures must be equal. The numbered
// pictures of --snapshot-each follow the order of the script's commands, so adding a command
// shifts the names after it.
struct Picture
{
    int width = 0;
    int height = 0;
    int white = 0; // pure white pixels (the editor's background)
    int dark = 0;  // pixels darker than mid grey inside the white area (text)
};

// Reads a PNG back; width 0 when it is not a valid PNG.
Picture Read(const std::string& path)
{
    Picture p;
    // Cairo hands back an error surface, not null, for a missing or damaged file; the status check
    // tells the two apart and the destroy below fits both.
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
    {
        p.width = cairo_image_surface_get_width(s);
        p.height = cairo_image_surface_get_height(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < p.height; ++y)
        {
            // Rows are reached by stride, which counts bytes and may be larger than width * 4.
            auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            // Starts again in each row and then stays set to the row's end, so dark pixels left of
            // the first white one are not counted.
            bool inWhite = false;
            for (int x = 0; x < p.width; ++x)
            {
                uint32_t v = row[x] & 0xFFFFFF;
                // The limit of 3 * 128 = 384 below is an average of 128 per channel: 0x404040 sums
                // to 192 and is dark, 0xC0C0C0 sums to 576 and is not.
                int sum = ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF);
                if (v == 0xFFFFFF)
                {
                    ++p.white;
                    // The branch below skips a pixel whose right neighbour is pure black, and the
                    // last pixel of a row. In white, black, black, white only the second black
                    // counts, so a solid black run adds at most one.
                    inWhite = true;
                }
                else if (inWhite && sum < 3 * 128 && x + 1 < p.width &&
                         (row[x + 1] & 0xFFFFFF) != 0)
                    ++p.dark;
            }
        }
    }
    cairo_surface_destroy(s);
    return p;
}

class HostSnapshot : public HostSessionTest
{
protected:
    // Gives the host the text as a script file, with the caller's options after it. Only a timeout
    // is checked here; the exit code is left to the caller, since some tests want a failure.
    HostRun RunScript(const std::string& text, std::vector<std::string> args = {})
    {
        std::string path = root.Path() + "/script.txt";
        // The unnamed stream closes at the end of this statement, so the script is complete on
        // disk before the host starts. A second run in the same test overwrites the first script.
        std::ofstream(path) << text;
        args.insert(args.begin(), {"--script", path});
        HostRun run = RunHost("", args);
        EXPECT_FALSE(run.timedOut) << run.output;
        return run;
    }
};

TEST_F(HostSnapshot, ThePictureHoldsTheEditorAndItsText)
{
    std::string empty = root.Path() + "/empty.png";
    std::string typed = root.Path() + "/typed.png";
    // The picture taken before typing is the baseline: whatever is dark in the empty window is in
    // both counts, and only the increase is put down to the text.
    HostRun run = RunScript("snapshot " + empty + "\nclick\ntype \"Quillaret 한국어 문서\"\n" +
                            "key Enter\ntype \"second line\"\nsnapshot " + typed + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("wrote " + typed));
    Picture before = Read(empty);
    Picture after = Read(typed);
    // Must stop the test here: Read gives 0 by 0 for an unreadable file, and two such results
    // would pass the size comparisons.
    ASSERT_GT(before.width, 100) << "a valid PNG of the control's window";
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_GT(before.white, before.width * before.height / 2) << "the editor's white background";
    EXPECT_GT(after.dark, before.dark + 200) << "the typed text is drawn";
}

TEST_F(HostSnapshot, BadRequestsAreRefusedWithAReason)
{
    struct
    {
        const char* name;
        std::string script;
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {"no file", "snapshot\n", {}, "usage: snapshot FILE.png"},
        {"a folder that does not exist", "snapshot " + root.Path() + "/no/such/dir/x.png\n", {},
         "snapshot: cannot write"},
        {"the headless device", "snapshot " + root.Path() + "/x.png\n", {"--headless"},
         "no pixels are drawn"},
    };
    for (const auto& c : cases)
    {
        HostRun run = RunScript(c.script, c.args);
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
        EXPECT_THAT(run.errors, HasSubstr(c.error)) << c.name;
    }
    // Only the headless case names this file, and its folder exists, so its absence shows that the
    // refusal left no picture behind.
    EXPECT_FALSE(std::ifstream(root.Path() + "/x.png").good());
}
// Pixels that differ between two pictures of the same size; -1 when the sizes differ.
int Differing(const std::string& a, const std::string& b)
{
    cairo_surface_t* sa = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* sb = cairo_image_surface_create_from_png(b.c_str());
    // Stays -1 for an unreadable picture too, so a result of 0 proves that both files were read
    // and match.
    int n = -1;
    if (cairo_surface_status(sa) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_status(sb) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(sa) == cairo_image_surface_get_width(sb) &&
        cairo_image_surface_get_height(sa) == cairo_image_surface_get_height(sb))
    {
        n = 0;
        int w = cairo_image_surface_get_width(sa);
        int h = cairo_image_surface_get_height(sa);
        for (int y = 0; y < h; ++y)
        {
            auto* ra = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sa) +
                                                         y * cairo_image_surface_get_stride(sa));
            auto* rb = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(sb) +
                                                         y * cairo_image_surface_get_stride(sb));
            for (int x = 0; x < w; ++x)
                n += (ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF) ? 1 : 0;
        }
    }
    cairo_surface_destroy(sa);
    cairo_surface_destroy(sb);
    return n;
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

TEST_F(HostSnapshot, SnapshotEachWritesOnePicturePerCommand)
{
    // Two folder levels that the test does not make, so the host has to create both.
    std::string dir = root.Path() + "/pictures/run";
    // Five lines but three commands: the comment and the blank line take no picture. 001 follows
    // click, 002 follows type and 003 follows get.
    HostRun run = RunScript("# a comment is no command\nclick\n\ntype \"한국어 문서\"\nget ReadOnly\n",
                            {"--snapshot-each", dir});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("snapshot-each: wrote 3 pictures to " + dir));
    for (const char* name : {"001.png", "002.png", "003.png"})
    {
        Picture p = Read(dir + "/" + name);
        EXPECT_GT(p.width, 100) << name << ": a valid PNG of the screen's windows";
        EXPECT_GT(p.height, 100) << name;
    }
    EXPECT_FALSE(Exists(dir + "/004.png"));
    EXPECT_GT(Read(dir + "/002.png").dark, Read(dir + "/001.png").dark + 100)
        << "the picture after typing shows the text";
}

TEST_F(HostSnapshot, SnapshotEachTakesAPictureWhileADialogAsks)
{
    std::string dir = root.Path() + "/pictures";
    // The empty line answers the About box as Esc does.
    HostRun run = RunScript("get ReadOnly\ncall AboutBox\n\nget ReadOnly\n", {"--snapshot-each", dir});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("wrote 4 pictures"));
    // 001 after the first command, 002 while the dialog is up, 003 after it, 004 at the end.
    int whileAsked = Differing(dir + "/001.png", dir + "/002.png");
    // A changed picture size counts as a change as well, because Differing cannot compare such a
    // pair pixel by pixel.
    EXPECT_TRUE(whileAsked == -1 || whileAsked > 1000) << "the dialog is in the picture";
    EXPECT_EQ(Differing(dir + "/003.png", dir + "/004.png"), 0) << "nothing changed between";
}

// Pixels of exactly one colour in a PNG.
int PixelsOf(const std::string& path, uint32_t rgb)
{
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    // An unreadable picture gives 0, the same as one without the colour, unlike Differing; the
    // caller therefore checks the host's exit code first.
    int n = 0;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
        for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
        {
            auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                          y * cairo_image_surface_get_stride(s));
            for (int x = 0; x < cairo_image_surface_get_width(s); ++x)
                n += (row[x] & 0xFFFFFF) == rgb ? 1 : 0;
        }
    cairo_surface_destroy(s);
    return n;
}

TEST_F(HostSnapshot, TheThemedProgressWindowDrawsItsBarWithVisualStyles)
{
    const uint32_t kChunk = 0x06B025; // the visual-styles library's bar fill, RGB(6, 176, 37)
    const uint32_t kDefaultLine = 0x0078D7; // its default button's line, RGB(0, 120, 215)
    struct
    {
        const char* name;
        std::vector<std::string> args;
        bool drawn;
    } cases[] = {{"with visual styles", {"--visual-styles"}, true}, {"without", {}, false}};
    for (const auto& c : cases)
    {
        // The bool becomes 1 or 0, giving styles-1 and styles-0, so the second run cannot be
        // judged by pictures of the first.
        std::string dir = root.Path() + "/styles-" + std::to_string(c.drawn);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--snapshot-each", dir});
        // The text passes two rounds of escapes: the script file holds {\\rtf1 x} in quotes, and
        // the host's own unescaping leaves {\rtf1 x}.
        HostRun run = RunScript("call OpenProgressBar 1\nput TextRtf \"{\\\\rtf1 x}\"\n", args);
        ASSERT_EQ(run.exitCode, 0) << c.name << "\n" << run.output;
        // After the first checkpoint the bar stands at 50 %.
        int chunk = PixelsOf(dir + "/002.png", kChunk);
        // Compares two truth values, so the case without styles fails above 200 pixels but may
        // hold a few of that colour by chance.
        EXPECT_EQ(chunk > 200, c.drawn) << c.name << ": " << chunk;
        EXPECT_EQ(PixelsOf(dir + "/002.png", kDefaultLine) > 40, c.drawn) << c.name;
    }
}

TEST_F(HostSnapshot, SnapshotEachRefusesWhatCannotWork)
{
    // A regular file, so no folder can be made below it.
    std::string file = root.Path() + "/a-file";
    std::ofstream(file) << "x";
    struct
    {
        const char* name;
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {"with the headless device", {"--snapshot-each", root.Path() + "/p", "--headless"},
         "cannot go with --headless"},
        {"a file where the folder should be", {"--snapshot-each", file + "/p"}, "cannot make"},
    };
    for (const auto& c : cases)
    {
        HostRun run = RunScript("get ReadOnly\n", c.args);
        // Options that cannot work end with 2, whereas a script command that fails ends with 1, as
        // in BadRequestsAreRefusedWithAReason.
        EXPECT_EQ(run.exitCode, 2) << c.name << "\n" << run.output;
        EXPECT_THAT(run.errors, HasSubstr(c.error)) << c.name;
    }
    EXPECT_FALSE(Exists(root.Path() + "/p"));
}
} // namespace
} // namespace hosttest
