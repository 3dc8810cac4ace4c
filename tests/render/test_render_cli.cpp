// The gamutxy-render program run as a user runs it: its exit status, its standard
// output and error, and where the picture goes.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "render/render.h"
#include "tests/render/png_read.h"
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
        {{"--rings", "srgb", "--size", "4001x4000", "-o", "a.png"}, "between 320x240"},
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
// size; each the same to the byte from two processes.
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

// A polyline of an SVG picture as figure_svg writes it: its points (the centres of the
// pixels its raster line joins) and its stroke colour as "#rrggbb".
struct Polyline {
    std::vector<svg::Point> points;
    std::string colour;
};

std::vector<Polyline> polylines_of(const std::string& svg)
{
    std::vector<Polyline> out;
    const std::string tag = "<polyline points=\"";
    for (size_t at = svg.find(tag); at != std::string::npos; at = svg.find(tag, at + 1)) {
        const size_t from = at + tag.size(), to = svg.find('"', from);
        Polyline p;
        std::istringstream in(svg.substr(from, to - from));
        double x, y;
        char comma;
        while (in >> x >> comma >> y)
            p.points.push_back({x, y});
        const size_t stroke = svg.find("stroke=\"", to);
        p.colour = svg.substr(stroke + 8, 7);
        out.push_back(p);
    }
    return out;
}

// Where the bitmap text of an SVG text element starts: its x, and its baseline row (the
// SVG's baseline lies one below it). False if the document has no such text.
bool text_at(const std::string& svg, const std::string& text, int& x, int& row)
{
    const size_t end = svg.find("\">" + text + "</text>");
    const size_t at = svg.rfind("<text x=\"", end);
    if (end == std::string::npos || at == std::string::npos)
        return false;
    double sx, sy;
    if (std::sscanf(svg.c_str() + at, "<text x=\"%lf\" y=\"%lf\"", &sx, &sy) != 2)
        return false;
    x = (int)sx, row = (int)sy - 1;
    return true;
}

bool pixel_is(const PngFile& png, svg::Point p, svg::Colour c)
{
    const std::uint8_t* q =
        &png.pixels[3 * ((size_t)std::floor(p.y) * png.width + (size_t)std::floor(p.x))];
    return q[0] == c.r && q[1] == c.g && q[2] == c.b;
}

// A PNG larger than the viewer's window is the picture laid out for its size, as the SVG
// of that size lays it out, not the 800 x 600 one scaled or cut: the slice's frame and
// the rings' outer ring lie on the PNG's pixels where the SVG puts them, reaching beyond
// 800 x 600, and the words stand where the SVG's text does.
TEST(RenderProgram, LargePngPicturesAreLaidOutAsTheirSvg)
{
    TempDir dir;
    const svg::Colour axis = {168, 168, 168}, white = {255, 255, 255}, label = {204, 204, 204};
    const struct {
        std::vector<std::string> args;
        const char* stroke; // the closed polyline looked at: its colour
        size_t points;      // and its number of points, 0 for any
        svg::Colour colour;
        double share;     // of its points that must show its colour
        const char* text; // words on the right of the picture, and their colour
        svg::Colour text_colour;
    } cases[] = {
        // the plot's frame, which nothing covers; the optimal solid's legend
        {{"--slice", "50"}, "#a8a8a8", 5, axis, 1.0, "Optimal solid D50", {0, 0, 0}},
        // the outer ring, which the outermost L* label's ground covers at one hue
        {{"--rings", "srgb"}, "#ffffff", 0, white, 0.95, "Gamut rings, CIELAB D50", label},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::string svg;
        PngFile png;
        for (const char* name : {"p.svg", "p.png"}) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--size", "2000x1500", "-o", dir / name});
            const Finished r = run(args, dir);
            ASSERT_EQ(r.status, 0) << r.err;
        }
        svg = file_contents(dir / "p.svg");
        std::string error;
        ASSERT_TRUE(read_png(dir / "p.png", png, error)) << error;
        ASSERT_EQ(png.width, 2000);
        ASSERT_EQ(png.height, 1500);

        const std::vector<Polyline> lines = polylines_of(svg);
        const Polyline* line = nullptr;
        for (const Polyline& p : lines)
            if (p.colour == c.stroke && (c.points == 0 || p.points.size() == c.points) &&
                p.points.front().x == p.points.back().x && p.points.front().y == p.points.back().y)
                line = &p;
        ASSERT_NE(line, nullptr);
        size_t shown = 0;
        double right = 0, bottom = 0;
        for (const svg::Point& p : line->points) {
            shown += pixel_is(png, p, c.colour);
            right = std::max(right, p.x), bottom = std::max(bottom, p.y);
        }
        EXPECT_GE(shown, c.share * line->points.size()) << shown << " of " << line->points.size();
        EXPECT_GT(right, 800);
        EXPECT_GT(bottom, 600);

        int x = 0, row = 0;
        ASSERT_TRUE(text_at(svg, c.text, x, row)) << c.text;
        const int length = 9 * (int)std::string(c.text).size();
        int lit = 0, beside = 0; // pixels of the text's colour in its cells, and just after
        for (int y = row - 11; y <= row + 3; y++)
            for (int i = 0; i < length + 18; i++)
                (i < length ? lit : beside) += pixel_is(png, {x + i + 0.5, y + 0.5}, c.text_colour);
        EXPECT_GT(x, 800);
        EXPECT_GT(lit, 4 * (int)std::string(c.text).size());
        EXPECT_EQ(beside, 0);
    }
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
