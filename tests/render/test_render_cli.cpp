// The gamutxy-render program run as a user runs it: its exit status, its standard
// output and error, and where the picture goes.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/render.h"
#include "tests/render/temp_dir.h"
#include "tests/support/spawn.h"
#include "tests/support/testing.h"

namespace {

struct Finished {
    int status; // the exit status, or -1 if the program did not exit
    std::string out, err;
};

// Runs the program with the arguments, its standard output and error into files.
Finished run(const std::vector<std::string>& args, const TempDir& dir)
{
    std::vector<std::string> argv = {GAMUTXY_RENDER_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = dir / ".stdout", err = dir / ".stderr";
    const int status = run_program(argv, environment_without({}), out, err);
    Finished r{status, file_contents(out), file_contents(err)};
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

// --help and --version print on standard output, write no picture and win over the rest.
TEST(RenderProgram, HelpAndVersionOnStandardOutput)
{
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--help"}, render_usage},
        {{"--model", "3", "-h", "-o", "a.png"}, render_usage},
        {{"--version"}, render_version},
        {{"-o", "a.png", "--version"}, render_version},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<std::string> in_dir;
        for (const std::string& a : c.args)
            in_dir.push_back(a == "a.png" ? dir / a : a);
        SCOPED_TRACE(testing::Message() << c.args.front() << ", " << c.args.size() << " arguments");
        const Finished r = run(in_dir, dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(dir.files(), std::vector<std::string>{});
    }
    EXPECT_EQ(std::string(render_version), "gamutxy-render " GAMUTXY_VERSION "\n");
}

// The exit status and the one line come through main unchanged.
TEST(RenderProgram, AWrongCommandLineExitsWithTwoAndOneLine)
{
    const std::vector<std::string> cases[] = {
        {"--model", "7", "-o", "a.png"},
        {},
        {"--mode", "3", "-o", "a.png"},
    };
    for (const auto& args : cases) {
        TempDir dir;
        std::vector<std::string> in_dir;
        for (const std::string& a : args)
            in_dir.push_back(a == "a.png" ? dir / a : a);
        SCOPED_TRACE(testing::Message() << args.size() << " arguments");
        const Finished r = run(in_dir, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("gamutxy-render: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.back(), '\n');
        EXPECT_EQ(dir.files(), std::vector<std::string>{});
    }
}

// The pictures of colour volume: a wrong request is one line and status 2 with nothing
// written, whatever the part that is wrong.
TEST(RenderProgram, AWrongPictureRequestExitsWithTwoAndOneLine)
{
    const struct {
        std::vector<std::string> args;
        const char* says; // a part of the message
    } cases[] = {
        {{"--slice", "0", "-o", "a.png"}, "between 0 and 100"},
        {{"--slice", "50x", "-o", "a.png"}, "between 0 and 100"},
        {{"--slice", "nan", "-o", "a.png"}, "between 0 and 100"},
        {{"--rings", "srgb,", "-o", "a.png"}, "GAMUT,REFERENCE"},
        {{"--rings", "srgb,p3-d65,rec2020", "-o", "a.png"}, "GAMUT,REFERENCE"},
        {{"--rings", "srgb,nowhere", "-o", "a.png"}, "'nowhere' is none of"},
        {{"--rings", "srgb", "--intersection", "-o", "a.png"}, "--intersection needs"},
        {{"--size", "640x480", "-o", "a.png"}, "--size is for the pictures"},
        {{"--rings", "srgb", "--size", "640x", "-o", "a.png"}, "WIDTHxHEIGHT"},
        {{"--rings", "srgb", "--size", "100x100", "-o", "a.svg"}, "between 320x240"},
        {{"--rings", "srgb", "--size", "1000x700", "-o", "a.png"}, "at most 800x600"},
        {{"--rings", "srgb", "--model", "3", "-o", "a.png"}, "CIELAB D50"},
        {{"--slice", "50", "--illuminant", "A", "-o", "a.png"}, "CIELAB D50"},
        {{"--slice", "50", "--all", "a.png"}, "--all writes the views"},
        {{"--rings", "srgb", "--space", "bad=1", "-o", "a.svg"}, "--space"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<std::string> in_dir;
        for (const std::string& a : c.args)
            in_dir.push_back(a == "a.png" || a == "a.svg" ? dir / a : a);
        SCOPED_TRACE(testing::Message() << c.args[0] << " " << c.args[1] << ", " << c.says);
        const Finished r = run(in_dir, dir);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(dir.files(), std::vector<std::string>{});
    }
}

// -o NAME.svg (in any case) writes SVG of the picture's size, anything else a PNG of that
// size, at most 800 x 600; each the same to the byte from two processes.
TEST(RenderProgram, PicturesAsSvgOrPngOfTheirSize)
{
    TempDir dir;
    const struct {
        std::vector<std::string> args;
        const char* file;
        const char* head; // how the file begins
        std::string size; // SVG: its size attributes; PNG: IHDR's width and height
    } cases[] = {
        {{"--rings", "srgb,rec2020"}, "r.svg", "<?xml", "width=\"800\" height=\"600\""},
        {{"--rings", "srgb", "--size", "1200x900"}, "r.SVG", "<?xml", "width=\"1200\" height=\"900\""},
        {{"--slice", "35.5"}, "s.svg", "<?xml", "width=\"800\" height=\"600\""},
        {{"--rings", "pointer,optimal", "--intersection", "--size", "640x480"}, "r.png",
         "\x89PNG", std::string("\0\0\x02\x80\0\0\x01\xe0", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes[2];
        for (std::string& b : bytes) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"-o", dir / c.file});
            const Finished r = run(args, dir);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            b = file_contents(dir / c.file);
        }
        EXPECT_TRUE(bytes[0] == bytes[1]);
        EXPECT_EQ(bytes[0].rfind(c.head, 0), 0u);
        const size_t at = c.size[0] == 'w' ? bytes[0].find(c.size) : 16; // after "IHDR"
        EXPECT_EQ(bytes[0].compare(at, c.size.size(), c.size), 0);
        std::filesystem::remove(dir / c.file);
    }
    EXPECT_EQ(dir.files(), std::vector<std::string>{});
}

// The same view written to a file, to "-" and to /dev/stdout gives the same bytes, and
// no file is left beside the first.
TEST(RenderProgram, StandardOutputGetsTheSamePicture)
{
    TempDir dir;
    const std::vector<std::string> view = {"--model", "2", "--diagram", "triangle"};
    std::vector<std::string> args = view;
    args.insert(args.end(), {"-o", dir / "p3.png"});
    ASSERT_EQ(run(args, dir).status, 0);
    const std::string file = file_contents(dir / "p3.png");
    EXPECT_EQ(file.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    for (const char* output : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(output);
        args = view;
        args.insert(args.end(), {"-o", output});
        const Finished r = run(args, dir);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out == file);
    }
    EXPECT_EQ(dir.files(), std::vector<std::string>{"p3.png"});
}

// Determinism: every view written by two processes is the same to the byte, and a view
// drawn again in one process, after others, is the same picture.
TEST(RenderProgram, SameViewSameBytes)
{
    TempDir dir;
    ASSERT_EQ(run({"--all", dir / "first"}, dir).status, 0);
    ASSERT_EQ(run({"--all", dir / "second"}, dir).status, 0);
    for (int i = 0; i < view_count; i++) {
        const std::string name = view_file_name(view_at(i));
        SCOPED_TRACE(name);
        const std::string first = file_contents(dir / ("first/" + name));
        EXPECT_GT(first.size(), 1000u);
        EXPECT_TRUE(first == file_contents(dir / ("second/" + name)));
    }

    open_viewer();
    const View view = {4, 1, 1};
    draw_view(view);
    const std::vector<std::uint8_t> once(softgl::image(), softgl::image() + 800 * 600 * 3);
    draw_view(View{5, 0, 1});
    draw_view(view);
    EXPECT_TRUE(std::equal(once.begin(), once.end(), softgl::image()));
}

} // namespace
