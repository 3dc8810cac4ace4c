// gamutxy-render's parts, called in this process: the command line, the file names,
// the frames, the PNG files, and each way the tool fails.
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <png.h>

#include "app/shell.h"
#include "colorimetry/colorimetry.h"
#include "raster/raster.h"
#include "state/state.h"
#include "render/render.h"
#include "softgl/softgl.h"
#include "tests/render/png_read.h"
#include "tests/render/temp_dir.h"
#include "tests/support/testing.h"

namespace {

constexpr int W = softgl::width, H = softgl::height;

using Image = std::vector<std::uint8_t>;

Image snapshot()
{
    return Image(softgl::image(), softgl::image() + 3 * W * H);
}

bool same_view(const View& a, const View& b)
{
    return a.model == b.model && a.plane == b.plane && a.surface == b.surface;
}

// Replaces every "{dir}" in s by the folder.
std::string in_dir(std::string s, const std::string& dir)
{
    for (std::size_t at; (at = s.find("{dir}")) != std::string::npos;)
        s.replace(at, 5, dir);
    return s;
}

struct Outcome {
    int status;
    std::string err;
};

// render_main as the program runs it: from the globals' load values, argv[0] first.
Outcome run_tool(const std::vector<std::string>& args)
{
    restore_globals();
    std::vector<const char*> argv = {"gamutxy-render"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    testing::internal::CaptureStderr();
    const int status = render_main((int)argv.size(), argv.data());
    return Outcome{status, testing::internal::GetCapturedStderr()};
}

// A decoded PNG file must be 800 x 600, 8-bit RGB, not interlaced.
void expect_frame_file(const std::string& path, const Image& expected)
{
    PngFile png;
    std::string error;
    ASSERT_TRUE(read_png(path, png, error)) << path << ": " << error;
    EXPECT_EQ(png.width, W);
    EXPECT_EQ(png.height, H);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.interlace, PNG_INTERLACE_NONE);
    EXPECT_TRUE(png.pixels == expected) << path << " differs from the frame";
}

TEST(RenderOptions, ReadsEachFormOfTheCommandLine)
{
    const struct {
        std::vector<const char*> args;
        View view;
        const char* output;
        const char* all_dir;
        bool help;
    } cases[] = {
        {{"-o", "x.png"}, {5, 0, 0}, "x.png", "", false},
        {{"--model", "3", "--diagram", "triangle", "--surface", "-o", "a.png"},
         {3, 1, 1},
         "a.png",
         "",
         false},
        {{"-o", "-", "--diagram", "xy", "--model", "1"}, {1, 0, 0}, "-", "", false},
        {{"--surface", "--wireframe", "--model", "4", "-o", "b.png"}, {4, 0, 0}, "b.png", "", false},
        {{"--model", "2", "--model", "5", "-o", "a.png", "-o", "c.PNG"}, {5, 0, 0}, "c.PNG", "", false},
        {{"--all", "views"}, {5, 0, 0}, "", "views", false},
        {{"--help"}, {5, 0, 0}, "", "", true},
        {{"--model", "2", "-h"}, {5, 0, 0}, "", "", true},
        {{"--diagram", "uv", "--surface", "-o", "u.png"}, {5, 2, 1}, "u.png", "", false},
        {{"--model", "none", "--surface", "-o", "n.png"}, {0, 0, 1}, "n.png", "", false},
        {{"--illuminant", "a", "--observer", "10", "--all", "v"}, {5, 0, 0}, "", "v", false},
    };
    for (std::size_t i = 0; i < std::size(cases); i++) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        std::vector<const char*> argv = {"gamutxy-render"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(parse_options((int)argv.size(), argv.data(), o, error)) << error;
        EXPECT_TRUE(same_view(o.view, c.view))
            << o.view.model << " " << o.view.plane << " " << o.view.surface;
        EXPECT_EQ(o.output, c.output);
        EXPECT_EQ(o.all_dir, c.all_dir);
        EXPECT_EQ(o.help, c.help);
    }
}

// The illuminant and observer as gamutxy reads them; only they and u'v' extend the run.
TEST(RenderOptions, IlluminantAndObserverAsTheViewerReadsThem)
{
    const struct {
        std::vector<const char*> args;
        const char* illuminant;
        int observer;
        bool extends;
    } cases[] = {
        {{"-o", "x.png"}, "D65", 2, false},
        {{"--diagram", "triangle", "-o", "x.png"}, "D65", 2, false},
        {{"--diagram", "uv", "-o", "x.png"}, "D65", 2, true},
        {{"--illuminant", "D65", "-o", "x.png"}, "D65", 2, true},
        {{"--illuminant", "f7", "-o", "x.png"}, "f7", 2, true},
        {{"--observer", "10", "--illuminant", "D12000", "-o", "x.png"}, "D12000", 10, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.illuminant);
        std::vector<const char*> argv = {"gamutxy-render"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        RenderOptions o;
        std::string error;
        ASSERT_TRUE(parse_options((int)argv.size(), argv.data(), o, error)) << error;
        EXPECT_STREQ(o.start.illuminant, c.illuminant);
        EXPECT_EQ(o.start.observer, c.observer);
        EXPECT_EQ(extends(o.start), c.extends);
    }
}

TEST(RenderOptions, ViewsAndTheirFileNames)
{
    const struct {
        View view;
        const char* name;
    } cases[] = {
        {{1, 0, 0}, "model1-srgb-xy-wireframe.png"},
        {{2, 1, 0}, "model2-p3-d65-triangle-wireframe.png"},
        {{3, 1, 1}, "model3-adobe-rgb-triangle-surface.png"},
        {{4, 0, 1}, "model4-rec2020-xy-surface.png"},
        {{5, 1, 1}, "model5-optimal-triangle-surface.png"},
        {{4, 2, 1}, "model4-rec2020-uv-surface.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(view_file_name(c.view), c.name);
    }
    // view_at gives every combination once, so the 20 names differ.
    std::set<std::string> names;
    for (int i = 0; i < view_count; i++) {
        const View v = view_at(i);
        EXPECT_TRUE(v.model >= 1 && v.model <= 5 && (v.plane | v.surface) <= 1) << i;
        names.insert(view_file_name(v));
    }
    EXPECT_EQ(names.size(), (std::size_t)view_count);
}

class RenderTool : public Gamutxy {};

// Each wrong command line and each output that cannot be written: one line naming the
// problem, status 2, and nothing left in the folder.
TEST_F(RenderTool, EachFailureGivesOneLineAndStatusTwoAndLeavesNoFile)
{
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--model", "6", "-o", "{dir}/a.png"}, "--model 6 is the solid of --solid: give --solid NAME"},
        {{"--model", "7", "-o", "{dir}/a.png"}, "--model must be 1 to 5, 6 with --solid, or none, not '7'"},
        {{"--model", "0", "-o", "{dir}/a.png"}, "--model must be 1 to 5, 6 with --solid, or none, not '0'"},
        {{"--model", "3x", "-o", "{dir}/a.png"}, "--model must be 1 to 5, 6 with --solid, or none, not '3x'"},
        {{"-o", "{dir}/a.png", "--model"}, "--model needs a value"},
        {{"--zoom", "2", "-o", "{dir}/a.png"}, "--zoom magnifies the CIELAB view: give --view lab"},
        {{"--shade", "-o", "{dir}/a.png"}, "--shade lights the CIELAB view's surface: give --view lab"},
        {{"--view", "lab", "--zoom", "9", "-o", "{dir}/a.png"},
         "--zoom takes a magnification from 0.25 to 8, not '9'"},
        {{"--view", "lab", "--zoom", "0.2", "-o", "{dir}/a.png"},
         "--zoom takes a magnification from 0.25 to 8, not '0.2'"},
        {{"--view", "lab", "--zoom", "2x", "-o", "{dir}/a.png"},
         "--zoom takes a magnification from 0.25 to 8, not '2x'"},
        {{"--diagram", "yz", "-o", "{dir}/a.png"}, "--diagram must be xy, triangle or uv, not 'yz'"},
        {{"--illuminant", "D3000", "-o", "{dir}/a.png"},
         "--illuminant must be one of D65, D50, D55, D75, A, C, E, F1..F12, D4000..D25000, "
         "not 'D3000'"},
        {{"-o", "{dir}/a.png", "--illuminant"}, "--illuminant needs a value: one of D65, D50, D55, D75, A, C, E, F1..F12, "
         "D4000..D25000"},
        {{"--observer", "4", "-o", "{dir}/a.png"}, "--observer must be 2 or 10, not '4'"},
        {{"--observer", "10", "--all", "{dir}", "--diagram", "uv"},
         "--all writes every view: leave out --model, --diagram, --wireframe, --surface and --solid"},
        {{"--colour", "-o", "{dir}/a.png"}, "unknown option '--colour' (see --help)"},
        {{"-o", "{dir}/a.png", "b.png"}, "unexpected argument 'b.png' (see --help)"},
        {{"--model", "3", "--surface"},
         "no output: give -o FILE (- for standard output) or --all DIR"},
        {{"-o"}, "-o needs a value"},
        {{"-o", ""}, "-o needs a value"},
        {{"-o", "{dir}/a.png", "--all", "{dir}"}, "-o and --all do not go together"},
        {{"--all", "{dir}", "--surface"},
         "--all writes every view: leave out --model, --diagram, --wireframe, --surface and --solid"},
        {{"-o", "{dir}/no/a.png"}, "cannot write {dir}/no/a.png: No such file or directory"},
        {{"-o", "{dir}"}, "cannot write {dir}: Is a directory"},
        {{"-o", "{dir}/"}, "cannot write {dir}/: Is a directory"},
        // The user's inputs: read before anything is written.
        {{"--profile", "{dir}/none.icc", "-o", "{dir}/a.png"},
         "{dir}/none.icc: No such file or directory"},
        {{"--measurements", "{dir}", "-o", "{dir}/a.png"}, "{dir}: Is a directory"},
        {{"--space", "a=0.64,0.33,0.3,0.6,0.15,0.06,0.3127", "-o", "{dir}/a.png"}, ""},
        {{"--space", "a=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329", "--solid", "b", "-o",
          "{dir}/a.png"},
         "--solid b: none of the gamuts given (a)"},
        {{"-o", "{dir}/a.png", "--spectra"}, "--spectra needs a value"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::vector<std::string> args;
        for (const std::string& a : c.args)
            args.push_back(in_dir(a, dir.path()));
        SCOPED_TRACE(in_dir(c.message, dir.path()));
        const Outcome r = run_tool(args);
        EXPECT_EQ(r.status, 2);
        if (c.message[0] != '\0') // else any one line
            EXPECT_EQ(r.err, "gamutxy-render: " + in_dir(c.message, dir.path()) + "\n");
        else
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(dir.files(), std::vector<std::string>{});
    }
}

// A write cut short by the file size limit (as a full disk would cut it): the
// temporary file goes too, and the message gives the system's reason.
TEST_F(RenderTool, AWriteThatFailsPartWayLeavesNoFile)
{
    TempDir dir;
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096; // a frame's PNG is tens of kilobytes
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const Outcome r = run_tool({"-o", dir / "a.png"});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, handler);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "gamutxy-render: cannot write " + (dir / "a.png") + ": File too large\n");
    EXPECT_EQ(dir.files(), std::vector<std::string>{});
}

// The picture after the keys 3, Z and S, each one frame of the redraw cycle, is the
// one draw_view gives for that view, whatever was drawn before it.
TEST_F(RenderTool, DrawViewGivesTheFrameOfTheKeys)
{
    softgl::set_logging(false);
    open_viewer();
    const Image start = snapshot();
    for (char key : {'3', 'Z', 'S'}) {
        keyboard((unsigned char)key, 0, 0);
        ASSERT_TRUE(softgl::loop_once());
    }
    const Image keys = snapshot();
    EXPECT_NE(keys, start);
    draw_view({5, 0, 0});
    EXPECT_EQ(snapshot(), start);
    draw_view({3, 1, 1});
    EXPECT_EQ(snapshot(), keys);
}

// No solid (--model none, key 0 of an extended run): the diagram, its marks and the
// locus in model 5's colours as for the user's solid, nothing inside; key 0 does nothing
// in the default run. The frame is the same whichever model the keys came from.
TEST_F(RenderTool, NoSolidLeavesTheDiagramAlone)
{
    softgl::set_logging(false);
    open_viewer();
    const Image start = snapshot();
    keyboard('0', 0, 0);
    EXPECT_FALSE(softgl::loop_once()); // no frame: the default run has no key 0
    EXPECT_EQ(snapshot(), start);

    extended = 1;
    int wx, wy, gx, gy;
    draw_view({1, 0, 1});
    proj(0.3127, 0.3290, 1.0, wx, wy); // D65, inside every solid
    std::uint8_t filled[3], none[3], grey[3];
    softgl::pixel(wx, wy, filled);
    keyboard('0', 0, 0);
    ASSERT_TRUE(softgl::loop_once());
    EXPECT_EQ(model, 0);
    const Image from_srgb = snapshot();
    softgl::pixel(wx, wy, none);
    softgl::pixel(790, 590, grey);
    EXPECT_NE(std::vector<int>(filled, filled + 3), std::vector<int>(grey, grey + 3));
    EXPECT_EQ(std::vector<int>(none, none + 3), std::vector<int>(grey, grey + 3));
    const int j = (520 - 380) * 2; // the locus keeps its colours
    proj(cmf_x[j], cmf_y[j], (cmf_x[j] + cmf_y[j]) + cmf_z[j], gx, gy);
    std::uint8_t locus[3];
    softgl::pixel(gx, gy, locus);
    EXPECT_NE(std::vector<int>(locus, locus + 3), std::vector<int>(grey, grey + 3));
    draw_view({3, 0, 1});
    draw_view({0, 0, 1});
    EXPECT_EQ(snapshot(), from_srgb);
}

// The file, read back with libpng, holds exactly softgl's image; no temporary file is
// left, and an existing file, or the file a link names, is replaced.
TEST_F(RenderTool, APngFileHoldsTheFrame)
{
    TempDir dir;
    open_viewer();
    draw_view({3, 1, 1});
    const Image frame = snapshot();
    std::ofstream(dir / "old.png") << "not a picture";
    std::ofstream(dir / "target.png") << "not a picture";
    std::filesystem::create_symlink("target.png", dir / "link.png");
    for (const char* name : {"new.png", "old.png", "link.png"}) {
        SCOPED_TRACE(name);
        std::string error;
        ASSERT_TRUE(write_png(dir / name, error)) << error;
        expect_frame_file(dir / name, frame);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.png"));
    expect_frame_file(dir / "target.png", frame);
    EXPECT_EQ(dir.files(),
              (std::vector<std::string>{"link.png", "new.png", "old.png", "target.png"}));
}

// --all: the 20 views under their names, in a folder it makes, each its own frame.
TEST_F(RenderTool, AllWritesEveryViewOnce)
{
    TempDir dir;
    const std::string views = dir / "new/views";
    const Outcome r = run_tool({"--all", views});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> expected;
    for (int i = 0; i < view_count; i++)
        expected.push_back(view_file_name(view_at(i)));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> written;
    std::set<std::string> contents;
    for (const auto& e : std::filesystem::directory_iterator(views)) {
        written.push_back(e.path().filename().string());
        contents.insert(file_contents(e.path().string()));
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
    EXPECT_EQ(contents.size(), (std::size_t)view_count);
    const View checked[] = {{3, 1, 1}, {5, 0, 0}, {1, 0, 1}};
    for (const View& v : checked) {
        SCOPED_TRACE(view_file_name(v));
        draw_view(v);
        expect_frame_file(views + "/" + view_file_name(v), snapshot());
    }
}

} // namespace
