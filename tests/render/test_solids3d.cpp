// The solids in three dimensions through gamutxy-render, called in this process: the mesh
// files of --mesh read back, and frames of the CIELAB view (--view lab) looked at where
// their geometry fixes the colour.
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gamut/gamut.h"
#include "hdr/hdr.h"
#include "meshout/meshout.h"
#include "models/models.h"
#include "render/render.h"
#include "state/state.h"
#include "softgl/softgl.h"
#include "tests/meshout/mesh_read.h"
#include "tests/render/png_read.h"
#include "tests/render/temp_dir.h"
#include "tests/support/testing.h"
#include "view3d/view3d.h"

namespace {

using namespace mesh_read;

// render_main as the program runs it, from the globals' load values; its exit status.
int run_tool(const std::vector<std::string>& args)
{
    restore_globals();
    std::vector<const char*> argv = {"gamutxy-render"};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    testing::internal::CaptureStderr();
    const int status = render_main((int)argv.size(), argv.data());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "");
    return status;
}

std::string file_bytes(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string s;
    if (f == nullptr)
        return s;
    char buffer[1 << 16];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        s.append(buffer, n);
    std::fclose(f);
    return s;
}

// Each solid's file: closed and facing out on the file's axes, its volume that of the
// same solid made in this process, and for the optimal solid in CIELAB the report's
// figure by sections (2287156 under D65) to within 0.05 %; each PLY vertex's colour its
// display colour.
TEST(MeshExport, FilesHoldTheSolidsVolume)
{
    const struct {
        std::vector<std::string> options;
        int model;
        const char* file;
        bool lab;
    } cases[] = {
        {{"--model", "1"}, 1, "srgb.ply", true},
        {{"--model", "4", "--mesh-space", "xyz"}, 4, "rec2020.glb", false},
        {{}, 5, "optimal.ply", true},
        {{"--illuminant", "D50", "--mesh-space", "xyz"}, 5, "optimal-d50.glb", false},
        {{"--illuminant", "F11", "--observer", "10"}, 5, "optimal-f11.glb", true},
        {{"--space", "panel=0.68,0.32,0.265,0.69,0.15,0.06,0.3127,0.329", "--solid", "panel"},
         6, "panel.ply", true},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--mesh", dir / c.file});
        ASSERT_EQ(run_tool(args), 0);
        const std::string bytes = file_bytes(dir / c.file);
        const bool ply = std::string(c.file).find(".ply") != std::string::npos;
        const Read r = ply ? read_ply(bytes) : read_glb(bytes);
        EXPECT_EQ(broken_edges(r.triangles), 0);
        // The same solid here, under the state the tool left (selection, user data).
        LabSolid s = solid_surface(c.model, true);
        model = c.model;
        setmatrix();
        const std::vector<std::uint8_t> colours = vertex_colours(s.xyz);
        const Mesh m = c.lab ? lab_mesh(s.xyz, s.Xn, s.Zn) : s.xyz;
        const double want = std::fabs(mesh_volume(m));
        EXPECT_NEAR(signed_volume(r.xyz, r.triangles), want, 2e-6 * want);
        EXPECT_EQ(r.rgb, colours); // a glb's through their linear values
        if (c.model == 5 && c.lab) {
            const OptimalSolid o = optimal_from_tables();
            const double by_sections = lab_volumes(o, default_slices, nullptr, 0, nullptr);
            EXPECT_NEAR(want, by_sections, 5e-4 * by_sections);
        }
    }
}

// The CIELAB view's pixel of (L*, a*, b*) on the grey axis' scale: (400, 330) is L* = 50,
// 1.4 pixels a unit.
void pixel(int x, int y, int rgb[3])
{
    std::uint8_t p[3];
    softgl::pixel(x, y, p);
    rgb[0] = p[0], rgb[1] = p[1], rgb[2] = p[2];
}

// Seen from above the solid shows its white, from below its black, and from each side
// that side's colours with +b* (azimuth 0), -a* (90) or -b* (180) to the right of the
// grey axis: a depth test, a culling or an axis the wrong way round shows otherwise.
TEST(LabView, WhatEachSideShows)
{
    TempDir dir;
    const int R = 0, G = 1, B = 2, W = 3, K = 4; // a channel above another; white; black
    const struct {
        const char* model;
        const char* azimuth;
        const char* elevation;
        int x, y;
        int above, below; // the channel above the other by 20 levels at least
    } cases[] = {
        {"1", "0", "90", 400, 330, W, W},   {"1", "0", "-90", 400, 330, K, K},
        {"5", "0", "90", 400, 330, W, W},   {"5", "30", "-90", 400, 330, K, K},
        {"1", "0", "0", 442, 330, R, B},    {"1", "0", "0", 358, 330, B, G},
        {"1", "90", "0", 442, 330, G, B},   {"1", "90", "0", 358, 330, R, B},
        {"1", "180", "0", 442, 330, B, R},  {"1", "180", "0", 358, 330, G, B},
        {"5", "180", "0", 442, 330, B, R},  {"5", "180", "0", 358, 330, G, B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << ", azimuth " << c.azimuth
                                        << ", elevation " << c.elevation << ", pixel ("
                                        << c.x << ", " << c.y << ")");
        ASSERT_EQ(run_tool({"--view", "lab", "--surface", "--model", c.model, "--azimuth",
                            c.azimuth, "--elevation", c.elevation, "-o", dir / "v.png"}),
                  0);
        int p[3];
        pixel(c.x, c.y, p);
        const std::string shown = std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
                                  std::to_string(p[2]);
        if (c.above == W)
            EXPECT_TRUE(p[0] >= 250 && p[1] >= 250 && p[2] >= 250) << shown;
        else if (c.above == K)
            EXPECT_TRUE(p[0] <= 8 && p[1] <= 8 && p[2] <= 8) << shown;
        else
            EXPECT_GT(p[c.above], p[c.below] + 20) << shown;
    }
}

// A measurement file's patches sit in CIELAB of their own white brought to the view's by
// Bradford: a D50 file's paper white over sRGB's D65 solid is on the grey axis (not at
// b* +16, as unadapted), and seen from straight above (azimuth 270) +a* points right and
// +b* up, as on an a*b* plot. Wireframe, so that only the axes are there besides.
TEST(LabView, PatchesInTheirOwnWhiteAdapted)
{
    TempDir dir;
    const double Xn = 0.3457 / 0.3585, Zn = ((1.0 - 0.3457) - 0.3585) / 0.3585; // D50
    const struct {
        const char* rgb; // the device values, which place nothing here
        Lab lab;         // in CIELAB D50
        int x, y;        // where it lands: (400, 330) and 1.4 pixels a unit
    } patches[] = {{"100 100 100", {100, 0, 0}, 400, 330},
                   {"100 0 50", {70, 40, 0}, 456, 330},
                   {"100 100 0", {60, 0, 40}, 400, 274}};
    std::string file = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\n"
                       "END_DATA_FORMAT\nBEGIN_DATA\n";
    for (size_t i = 0; i < std::size(patches); i++) {
        double X, Y, Z;
        lab_to_xyz(patches[i].lab, Xn, Zn, X, Y, Z);
        char row[96];
        std::snprintf(row, sizeof row, "%zu %s %.6f %.6f %.6f\n", i + 1, patches[i].rgb, 100 * X,
                      100 * Y, 100 * Z);
        file += row;
    }
    file += "END_DATA\n";
    std::FILE* f = std::fopen((dir / "paper.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(file.c_str(), f);
    std::fclose(f);
    const std::vector<std::string> view = {"--view", "lab", "--model", "1", "--azimuth", "270",
                                           "--elevation", "90", "-o", dir / "v.png"};
    ASSERT_EQ(run_tool(view), 0);
    const std::vector<std::uint8_t> before(softgl::image(), softgl::image() + 800 * 600 * 3);
    std::vector<std::string> with = view;
    with.insert(with.end(), {"--measurements", dir / "paper.txt"});
    ASSERT_EQ(run_tool(with), 0);
    for (const auto& p : patches) {
        SCOPED_TRACE(testing::Message() << "L*a*b* " << p.lab.L << " " << p.lab.a << " " << p.lab.b);
        // the pixels the patch changed near where it lands: its 3 x 3 dot, centred there
        int count = 0;
        double sx = 0, sy = 0;
        for (int y = p.y - 15; y <= p.y + 15; y++)
            for (int x = p.x - 15; x <= p.x + 15; x++) {
                const std::uint8_t* q = softgl::image() + 3 * (y * 800 + x);
                const std::uint8_t* o = before.data() + 3 * (y * 800 + x);
                if (q[0] != o[0] || q[1] != o[1] || q[2] != o[2])
                    ++count, sx += x, sy += y;
            }
        ASSERT_GE(count, 6);
        // Bradford keeps a neutral exact and moves a chroma of 40 by a few units
        const double within = p.lab.a == 0 && p.lab.b == 0 ? 2.0 : 6.0;
        EXPECT_NEAR(sx / count, p.x, within);
        EXPECT_NEAR(sy / count, p.y, within);
    }
}

// The axes' ticks are numbered: a* and b* at -100, -50, 50 and 100, L* at 20 .. 100 (the
// lightness scale at the left has its own); with a solid, the numbers of the ticks inside
// it (L* 20 .. 80 in sRGB's filled solid) are hidden with them.
TEST(LabView, TickNumbers)
{
    TempDir dir;
    const auto numbers = []() {
        std::multiset<std::string> out;
        const std::vector<softgl::Text>& texts = softgl::texts();
        size_t first = 0; // the CIELAB view's frame, after the diagram's of the start-up
        for (size_t i = 0; i < texts.size(); i++)
            if (texts[i].bytes.rfind("[X/Z/U]:diagram", 0) == 0)
                first = i;
        for (size_t i = first; i < texts.size(); i++)
            if (const softgl::Text& t = texts[i]; t.x > 120 && t.y > 60 && !t.bytes.empty() &&
                t.bytes.find_first_not_of("-0123456789") == std::string::npos)
                out.insert(t.bytes);
        return out;
    };
    ASSERT_EQ(run_tool({"--view", "lab", "--model", "none", "-o", dir / "v.png"}), 0);
    const std::multiset<std::string> all = {"-100", "-100", "-50", "-50", "50", "50", "100",
                                            "100",  "20",   "40",  "60",  "80", "100"};
    EXPECT_EQ(numbers(), all);
    ASSERT_EQ(run_tool({"--view", "lab", "--model", "1", "--surface", "-o", dir / "v.png"}), 0);
    const std::multiset<std::string> shown = numbers();
    for (const char* hidden : {"20", "40", "60", "80"})
        EXPECT_EQ(shown.count(hidden), 0u) << hidden;
    EXPECT_GE(shown.size(), 4u); // the ticks outside it
}

// The shaded surface (--shade, key H): no pixel brighter than the flat picture's, and the
// sides turned from the light (a good part of the solid) darker; nothing else changes.
TEST(LabView, ShadedSurfaceIsLitFromOneSide)
{
    TempDir dir;
    const auto picture = []() {
        return std::vector<std::uint8_t>(softgl::image(),
                                         softgl::image() + 3 * softgl::width * softgl::height);
    };
    ASSERT_EQ(run_tool({"--view", "lab", "--model", "5", "--surface", "-o", dir / "v.png"}), 0);
    const std::vector<std::uint8_t> flat = picture();
    ASSERT_EQ(run_tool({"--view", "lab", "--model", "5", "--surface", "--shade", "-o",
                        dir / "v.png"}),
              0);
    const std::vector<std::uint8_t> lit = picture();
    int solid = 0, darker = 0, brighter = 0;
    for (size_t p = 0; p < flat.size(); p += 3) {
        const bool ground = flat[p] == 80 && flat[p + 1] == 80 && flat[p + 2] == 80;
        solid += !ground;
        darker += lit[p] + lit[p + 1] + lit[p + 2] < flat[p] + flat[p + 1] + flat[p + 2];
        brighter += lit[p] > flat[p] || lit[p + 1] > flat[p + 1] || lit[p + 2] > flat[p + 2];
    }
    EXPECT_EQ(brighter, 0);
    EXPECT_GT(darker, solid / 5) << darker << " of " << solid;
}

// A closed surface leaves no hole: inside the solid's outline no pixel shows the
// background, from many directions, filled or not.
TEST(LabView, FilledSolidHasNoHoles)
{
    TempDir dir;
    const std::uint8_t background = 80; // 0.3125 of 255
    for (const char* m : {"1", "4", "5"})
        for (const char* azimuth : {"0", "37.5", "135", "250"})
            for (const char* elevation : {"-60", "15", "75"}) {
                SCOPED_TRACE(testing::Message() << "model " << m << ", azimuth " << azimuth
                                                << ", elevation " << elevation);
                ASSERT_EQ(run_tool({"--view", "lab", "--surface", "--model", m, "--azimuth",
                                    azimuth, "--elevation", elevation, "-o", dir / "v.png"}),
                          0);
                // A background pixel between solid pixels on its row and its column; the
                // axes and the letters, in greys, are not the solid.
                auto solid = [&](int x, int y) {
                    std::uint8_t p[3];
                    softgl::pixel(x, y, p);
                    return !(p[0] == p[1] && p[1] == p[2]);
                };
                auto empty = [&](int x, int y) {
                    std::uint8_t p[3];
                    softgl::pixel(x, y, p);
                    return p[0] == background && p[1] == background && p[2] == background;
                };
                int holes = 0;
                for (int y = 100; y < 590; y++)
                    for (int x = 100; x < 790; x++)
                        if (empty(x, y) && solid(x - 1, y) && solid(x + 1, y) &&
                            solid(x, y - 1) && solid(x, y + 1))
                            holes++;
                EXPECT_EQ(holes, 0);
                // Nor does the view's block of pixels show where it ends: its empty
                // pixels are the cleared window's grey. Below the labels and right of the
                // lightness scale no other grey is near it, and the darker greys are no
                // more than the axes' pixels (three lines of at most 420).
                int near_grey = 0, darker = 0;
                for (int y = 65; y < 600; y++)
                    for (int x = 90; x < 800; x++) {
                        std::uint8_t p[3];
                        softgl::pixel(x, y, p);
                        const bool grey = p[0] == p[1] && p[1] == p[2];
                        near_grey += grey && p[0] != background && std::abs(p[0] - background) <= 8;
                        darker += grey && p[0] < background;
                    }
                EXPECT_EQ(near_grey, 0);
                EXPECT_LT(darker, 1300);
            }
}

// The default view's options give the viewer's first CIELAB frame, and a wire outline or
// a turn changes the picture; a wrong angle or a --wire without the view is refused.
TEST(LabView, OptionsAndTheirChecks)
{
    TempDir dir;
    const std::string out = dir / "v.png";
    ASSERT_EQ(run_tool({"--view", "lab", "-o", out}), 0);
    const std::vector<std::uint8_t> plain(softgl::image(), softgl::image() + 3 * 800 * 600);
    ASSERT_EQ(run_tool({"--view", "lab", "--azimuth", "30", "--elevation", "15", "-o", out}), 0);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), softgl::image()));
    ASSERT_EQ(run_tool({"--view", "lab", "--wire", "srgb", "-o", out}), 0);
    EXPECT_FALSE(std::equal(plain.begin(), plain.end(), softgl::image()));
    ASSERT_EQ(run_tool({"--view", "lab", "--azimuth", "45", "-o", out}), 0);
    EXPECT_FALSE(std::equal(plain.begin(), plain.end(), softgl::image()));

    RenderOptions o;
    std::string error;
    const struct {
        std::vector<const char*> argv;
        const char* error;
    } wrong[] = {
        {{"x", "--view", "3d", "-o", "a.png"},
         "--view must be diagram, lab, ictcp, jzazbz or cam16ucs, not '3d'"},
        {{"x", "--view", "lab", "--elevation", "91", "-o", "a.png"},
         "--elevation takes degrees from -90 to 90, not '91'"},
        {{"x", "--view", "lab", "--azimuth", "nan", "-o", "a.png"},
         "--azimuth takes degrees from -3600 to 3600, not 'nan'"},
        {{"x", "--wire", "1", "-o", "a.png"},
         "--wire outlines a solid over the CIELAB view: give --view lab"},
        {{"x", "--mesh", "a.obj"}, "--mesh writes .ply or .glb files, not 'a.obj'"},
        {{"x", "--mesh", "a.ply", "--mesh-space", "rgb"},
         "--mesh-space must be lab, xyz, ictcp, jzazbz or cam16ucs, not 'rgb'"},
        {{"x", "--view", "ictcp", "--peak", "0.5", "-o", "a.png"},
         "--peak takes the white's luminance from 1 to 10000 cd/m2, not '0.5'"},
        {{"x", "--view", "ictcp", "--peak", "10001", "-o", "a.png"},
         "--peak takes the white's luminance from 1 to 10000 cd/m2, not '10001'"},
        {{"x", "--view", "lab", "--peak", "100", "-o", "a.png"},
         "--peak sets the white's luminance in an absolute space: give --view or --mesh-space "
         "ictcp, jzazbz or cam16ucs"},
        {{"x", "--mesh", "a.ply", "--peak", "100"},
         "--peak sets the white's luminance in an absolute space: give --view or --mesh-space "
         "ictcp, jzazbz or cam16ucs"},
        {{"x", "--mesh", "a.ply", "--all", "d"}, "--mesh and --all do not go together"},
        // once written as a PNG under that name
        {{"x", "--model", "2", "-o", "a.SVG"},
         "-o NAME.svg is for the --slice and --rings pictures and the CIELAB view: the "
         "diagrams are written as PNG"},
        // the views take the pictures' sizes, the diagrams none
        {{"x", "--view", "lab", "--size", "4001x4000", "-o", "a.png"},
         "--size must be between 320x240 and 4000x4000"},
        {{"x", "--view", "cam16ucs", "--size", "320x239", "-o", "a.svg"},
         "--size must be between 320x240 and 4000x4000"},
        {{"x", "--view", "ictcp", "--size", "1600x", "-o", "a.png"},
         "--size takes WIDTHxHEIGHT in pixels, such as 800x600, not '1600x'"},
        {{"x", "--size", "1600x1200", "-o", "a.png"},
         "--size is for the pictures of --slice and --rings and the views of --view lab, ictcp, "
         "jzazbz and cam16ucs"},
        {{"x", "--view", "diagram", "--model", "3", "--size", "640x480", "-o", "a.png"},
         "--size is for the pictures of --slice and --rings and the views of --view lab, ictcp, "
         "jzazbz and cam16ucs"},
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.error);
        EXPECT_FALSE(parse_options((int)w.argv.size(), w.argv.data(), o, error));
        EXPECT_EQ(error, w.error);
    }
    const std::vector<const char*> limits[] = {
        {"x", "--view", "jzazbz", "--size", "4000x4000", "-o", "a.png"},
        {"x", "--view", "lab", "--size", "320x240", "-o", "a.svg"},
    };
    for (const auto& argv : limits) {
        SCOPED_TRACE(argv[4]);
        EXPECT_TRUE(parse_options((int)argv.size(), argv.data(), o, error)) << error;
    }
}

// ---- Other sizes (--size) ---------------------------------------------------------------

// A picture written by the tool, read back.
PngFile read_back(const std::string& path)
{
    PngFile png;
    std::string error;
    EXPECT_TRUE(read_png(path, png, error)) << error;
    return png;
}

const std::uint8_t* pixel_of(const PngFile& png, int x, int y)
{
    return png.pixels.data() + 3 * ((size_t)y * (size_t)png.width + (size_t)x);
}

bool coloured(const std::uint8_t* p)
{
    return !(p[0] == p[1] && p[1] == p[2]); // the ground, the axes and the text are grey
}

// The labels of the last frame drawn (after the start-up's diagram): the texts at the left
// edge, where they are and what they say.
std::vector<std::string> left_labels()
{
    const std::vector<softgl::Text>& texts = softgl::texts();
    size_t first = 0;
    for (size_t i = 0; i < texts.size(); i++)
        if (texts[i].bytes.rfind("[X/Z/U]:diagram", 0) == 0)
            first = i;
    std::vector<std::string> out;
    for (size_t i = first; i < texts.size(); i++)
        if (texts[i].x == 0)
            out.push_back(std::to_string(texts[i].y) + " " + texts[i].bytes);
    return out;
}

// A frame twice the viewer's is its view laid out twice as large: where the 800 x 600 one
// shows the surface all round a pixel, the 1600 x 1200 one shows the same colour at twice
// its position within 2 levels (its vertices are placed to a sixteenth of its own pixel,
// half the smaller frame's step), unless a number or an axis is drawn there; where the
// smaller shows no surface near, the larger shows none; the lightness scale's ticks stand
// at twice their rows; and the labels stay where they are. Unshaded: the shading is flat
// on each triangle, and where tiny triangles meet at a grazing angle which one a pixel
// centre falls in changes with the step.
TEST(LabView, TwiceTheSizeIsTheViewTwiceAsLarge)
{
    TempDir dir;
    const std::vector<std::string> cases[] = {
        {"--model", "1"},
        {"--model", "5", "--azimuth", "200", "--elevation", "-30"},
    };
    for (const auto& options : cases) {
        SCOPED_TRACE(testing::Message() << "model " << options[1] << ", " << options.size());
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--view", "lab", "--surface", "-o", dir / "small.png"});
        ASSERT_EQ(run_tool(args), 0);
        const std::vector<std::string> labels = left_labels();
        ASSERT_GE(labels.size(), 3u);
        args.back() = dir / "large.png";
        args.insert(args.end() - 2, {"--size", "1600x1200"});
        ASSERT_EQ(run_tool(args), 0);
        EXPECT_EQ(left_labels(), labels);
        const PngFile small = read_back(dir / "small.png"), large = read_back(dir / "large.png");
        ASSERT_EQ(small.width, 800);
        ASSERT_EQ(large.width, 1600);
        ASSERT_EQ(large.height, 1200);
        int inside = 0, apart = 0, stray = 0;
        for (int y = 66; y < 599; y++) // below the labels, right of the lightness scale
            for (int x = 91; x < 799; x++) {
                int around = 0;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++)
                        around += coloured(pixel_of(small, x + dx, y + dy));
                const std::uint8_t* s = pixel_of(small, x, y);
                const std::uint8_t* l = pixel_of(large, 2 * x, 2 * y);
                if (around == 9 && coloured(l)) {
                    inside++;
                    for (int k = 0; k < 3; k++)
                        apart += std::abs(s[k] - l[k]) > 2;
                } else if (around == 0) {
                    stray += coloured(l);
                }
            }
        EXPECT_GT(inside, 20000);
        EXPECT_EQ(apart, 0);
        EXPECT_EQ(stray, 0);
        const auto tick = [](const PngFile& png, int y) { // 4 pixels at least from x = 48
            for (int x = 48; x <= 51; x++) {
                const std::uint8_t* p = pixel_of(png, x, y);
                if (p[0] != 153 || p[1] != 153 || p[2] != 153)
                    return false;
            }
            return true;
        };
        int ticks = 0;
        for (int y = 66; y < 599; y++) // below the labels
            if (tick(small, y)) {
                ticks++;
                EXPECT_TRUE(tick(large, 2 * y - 1) || tick(large, 2 * y) || tick(large, 2 * y + 1))
                    << "row " << y;
            }
        EXPECT_EQ(ticks, 11); // L* 0, 10, .., 100
    }
}

// The points of an SVG's polylines in one stroke colour, in the file's order; and the
// line of the file that holds a text.
std::vector<double> polyline_points(const std::string& svg, const std::string& stroke)
{
    std::vector<double> out;
    const std::string open = "<polyline points=\"";
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
        const size_t end = svg.find('\n', at);
        if (svg.substr(at, end - at).find("stroke=\"" + stroke + "\"") == std::string::npos)
            continue;
        const char* p = svg.c_str() + at + open.size();
        for (char* next = nullptr;; p = next + 1) {
            const double v = std::strtod(p, &next);
            if (next == p)
                break;
            out.push_back(v);
            if (*next != ',' && *next != ' ')
                break;
        }
    }
    return out;
}
std::string line_with(const std::string& svg, const std::string& text)
{
    const size_t at = svg.find(text);
    if (at == std::string::npos)
        return "";
    const size_t from = svg.rfind('\n', at) + 1;
    return svg.substr(from, svg.find('\n', at) - from);
}

// The SVG takes the frame's size and placement: at 1600 x 1200 it is that large, each
// point of the axes and their ticks stands at twice its place in the 800 x 600 one (a
// pixel's centre, + 0.5, in both; written to 0.01), and the labels are where they were.
TEST(LabView, SvgOfTheFramesSize)
{
    TempDir dir;
    const std::vector<std::string> view = {"--view", "lab", "--model", "none", "--azimuth", "70"};
    std::vector<std::string> args = view;
    args.insert(args.end(), {"-o", dir / "small.svg"});
    ASSERT_EQ(run_tool(args), 0);
    args = view;
    args.insert(args.end(), {"--size", "1600x1200", "-o", dir / "large.svg"});
    ASSERT_EQ(run_tool(args), 0);
    const std::string small = file_contents(dir / "small.svg");
    const std::string large = file_contents(dir / "large.svg");
    EXPECT_NE(large.find("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"1600\" "
                         "height=\"1200\" viewBox=\"0 0 1600 1200\""),
              std::string::npos);
    const std::vector<double> a = polyline_points(small, "#010101");
    const std::vector<double> b = polyline_points(large, "#010101");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 4u * 20); // three axes and their ticks, two points each
    for (size_t i = 0; i < a.size(); i++)
        EXPECT_NEAR(b[i], 2 * a[i] - 0.5, 0.02) << i;
    for (const char* label : {"[X/Z/U]:diagram", "CIELAB  azimuth 70"}) {
        EXPECT_NE(line_with(small, label), "");
        EXPECT_EQ(line_with(large, label), line_with(small, label));
    }
}

// ---- The absolute spaces ----------------------------------------------------------------

// A display of sRGB's primaries measured at 5 levels an edge, its white at `luminance`
// cd/m2 (LUMINANCE_XYZ_CDM2; the file's XYZ relative, the white at Y = 100).
std::string absolute_srgb_file(double luminance)
{
    const Gamut g = gamut_of(spaces[find_space("srgb")]);
    char b[200];
    std::snprintf(b, sizeof b, "CGATS.17\nLUMINANCE_XYZ_CDM2 \"%.17g %.17g %.17g\"\n",
                  0.3127 / 0.3290 * luminance, luminance, (1 - 0.3127 - 0.3290) / 0.3290 * luminance);
    std::string t = std::string(b) + "NUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
                    "RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\nBEGIN_DATA\n";
    const int n = 4;
    for (int r = 0; r <= n; r++)
        for (int gg = 0; gg <= n; gg++)
            for (int bb = 0; bb <= n; bb++) {
                if (r != 0 && r != n && gg != 0 && gg != n && bb != 0 && bb != n)
                    continue;
                const double c[3] = {(double)r / n, (double)gg / n, (double)bb / n};
                double xyz[3];
                for (int k = 0; k < 3; k++)
                    xyz[k] = 100.0 * ((g.m[3 * k] * c[0] + g.m[3 * k + 1] * c[1]) + g.m[3 * k + 2] * c[2]);
                std::snprintf(b, sizeof b, "%.17g %.17g %.17g %.17g %.17g %.17g\n", 100.0 * c[0],
                              100.0 * c[1], 100.0 * c[2], xyz[0], xyz[1], xyz[2]);
                t += b;
            }
    return t + "END_DATA\n";
}

// Seen from the side, a solid's white stands at its lightness in the space: ITP's I,
// Jzazbz's Jz or CAM16-UCS's J' of D65 at the white's luminance, --peak's for a solid of
// relative colours, a file's own for one measured in cd/m2 (whatever --peak says). The
// topmost white pixel of the grey axis' column is that lightness's row (each case's rows
// lie 20 or more apart). In a frame of another size (--size) the grey axis and its centre
// move and the scale grows with the lesser of the width's and the height's ratio to the
// viewer's 800 x 600.
TEST(AbsoluteViews, TheWhiteAtItsLightness)
{
    TempDir dir;
    const std::string file = dir / "panel.ti3";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        const std::string t = absolute_srgb_file(400.0);
        std::fwrite(t.data(), 1, t.size(), f);
        std::fclose(f);
    }
    const Cam16Model cam = cam16_model(Cam16Viewing{});
    struct Frame {
        const char* size; // --size, none for the viewer's
        int width, height;
        int column, centre_row; // the grey axis, and the row of the lightness at the centre
        double pixels_per_unit;
    };
    const Frame viewer = {nullptr, 800, 600, 400, 330, 1.4};
    const Frame twice = {"1600x1200", 1600, 1200, 800, 660, 2.8};
    const Frame smaller = {"640x480", 640, 480, 320, 264, 1.12};
    const Frame tall = {"1000x1500", 1000, 1500, 500, 825, 1.75}; // the width sets the scale
    const Frame wide = {"2401x901", 2401, 901, 1200, 495, 1.4 * 901 / 600};
    const struct {
        const char* space;
        std::vector<std::string> options;
        double luminance;
        Frame frame;
    } cases[] = {
        {"ictcp", {"--model", "1", "--peak", "100"}, 100, viewer},
        {"ictcp", {"--model", "4"}, 1000, viewer},
        {"ictcp", {"--model", "5", "--peak", "4000"}, 4000, viewer},
        {"jzazbz", {"--model", "4", "--peak", "10000"}, 10000, viewer},
        {"cam16ucs", {"--model", "1", "--peak", "203"}, 203, viewer},
        {"cam16ucs", {"--model", "2", "--peak", "1000"}, 1000, viewer},
        {"ictcp", {"--measurements", file, "--solid", "panel", "--peak", "1000"}, 400, viewer},
        {"ictcp", {"--model", "4"}, 1000, twice},
        {"jzazbz", {"--model", "4", "--peak", "10000"}, 10000, smaller},
        {"cam16ucs", {"--model", "1", "--peak", "203"}, 203, tall},
        {"cam16ucs", {"--model", "2", "--peak", "1000"}, 1000, wide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.space << " at " << c.luminance << ", "
                                        << c.frame.width << "x" << c.frame.height);
        std::vector<std::string> args = c.options;
        if (c.frame.size != nullptr)
            args.insert(args.end(), {"--size", c.frame.size});
        args.insert(args.end(), {"--view", c.space, "--surface", "--elevation", "0", "-o",
                                 dir / "v.png"});
        ASSERT_EQ(run_tool(args), 0);
        const double white[3] = {0.3127 / 0.3290 * c.luminance, c.luminance,
                                 (1 - 0.3127 - 0.3290) / 0.3290 * c.luminance};
        double v[3];
        const std::string space = c.space;
        if (space == "ictcp") {
            double ictcp[3];
            xyz_to_ictcp(white, ictcp);
            v[0] = 200 * ictcp[0];
        } else if (space == "jzazbz") {
            xyz_to_jzazbz(white, v);
            v[0] = 200 * v[0];
        } else {
            xyz_to_cam16ucs(cam, white, v);
        }
        const double y = c.frame.centre_row - c.frame.pixels_per_unit * (v[0] - 100);
        ASSERT_EQ(softgl::window_width(), c.frame.width);
        ASSERT_EQ(softgl::window_height(), c.frame.height);
        int top = -1;
        for (int row = 0; row < c.frame.height && top < 0; row++) {
            int p[3];
            pixel(c.frame.column, row, p);
            if (p[0] >= 240 && p[1] >= 240 && p[2] >= 240)
                top = row;
        }
        // The apex is sharp: the first pixel centre it covers, and the first as light as
        // the test asks, may lie two of the viewer's rows below it, more in a larger frame.
        EXPECT_NEAR(top, y, 2.5 * (c.frame.pixels_per_unit / 1.4));
    }
}

// A mesh file in an absolute space holds the volume the HDR table finds for the same
// display: sRGB at 100 cd/m2 (BT.709's reference) in ITP units times 720^3 (dE ITP), and in
// Jzazbz and CAM16-UCS, within 0.3 % (the file's 64-level grid against the converged
// figure).
TEST(AbsoluteViews, MeshHoldsTheHdrVolume)
{
    TempDir dir;
    HdrDisplay d;
    ASSERT_TRUE(builtin_display("bt709-100", d));
    const HdrVolumes want = display_volumes(d, HdrOptions{});
    const struct {
        const char* space;
        HdrSpace hdr;
        double scale;
    } cases[] = {{"ictcp", HdrSpace::ictcp, 720.0 * 720.0 * 720.0},
                 {"jzazbz", HdrSpace::jzazbz, 1.0},
                 {"cam16ucs", HdrSpace::cam16ucs, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.space);
        ASSERT_EQ(run_tool({"--model", "1", "--mesh", dir / "m.ply", "--mesh-space", c.space,
                            "--peak", "100"}),
                  0);
        const Read r = read_ply(file_bytes(dir / "m.ply"));
        EXPECT_EQ(broken_edges(r.triangles), 0);
        const double volume = signed_volume(r.xyz, r.triangles) * c.scale;
        const double expected = want.v[(int)c.hdr];
        EXPECT_NEAR(volume, expected, 3e-3 * expected);
    }
}

} // namespace

