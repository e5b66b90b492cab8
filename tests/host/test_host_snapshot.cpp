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
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS)
    {
        p.width = cairo_image_surface_get_width(s);
        p.height = cairo_image_surface_get_height(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < p.height; ++y)
        {
            auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
            bool inWhite = false;
            for (int x = 0; x < p.width; ++x)
            {
                uint32_t v = row[x] & 0xFFFFFF;
                int sum = ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF);
                if (v == 0xFFFFFF)
                {
                    ++p.white;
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
    HostRun RunScript(const std::string& text, std::vector<std::string> args = {})
    {
        std::string path = root.Path() + "/script.txt";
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
    HostRun run = RunScript("snapshot " + empty + "\nclick\ntype \"Quillaret 한국어 문서\"\n" +
                            "key Enter\ntype \"second line\"\nsnapshot " + typed + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_THAT(run.output, HasSubstr("wrote " + typed));
    Picture before = Read(empty);
    Picture after = Read(typed);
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
    EXPECT_FALSE(std::ifstream(root.Path() + "/x.png").good());
}
} // namespace
} // namespace hosttest
