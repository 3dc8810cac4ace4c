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
    };
    for (const auto& w : wrong) {
        SCOPED_TRACE(w.error);
        EXPECT_FALSE(parse_options((int)w.argv.size(), w.argv.data(), o, error));
        EXPECT_EQ(error, w.error);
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
// lie 20 or more apart).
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
    const struct {
        const char* space;
        std::vector<std::string> options;
        double luminance;
    } cases[] = {
        {"ictcp", {"--model", "1", "--peak", "100"}, 100},
        {"ictcp", {"--model", "4"}, 1000},
        {"ictcp", {"--model", "5", "--peak", "4000"}, 4000},
        {"jzazbz", {"--model", "4", "--peak", "10000"}, 10000},
        {"cam16ucs", {"--model", "1", "--peak", "203"}, 203},
        {"cam16ucs", {"--model", "2", "--peak", "1000"}, 1000},
        {"ictcp", {"--measurements", file, "--solid", "panel", "--peak", "1000"}, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.space << " at " << c.luminance);
        std::vector<std::string> args = c.options;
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
        const double y = 330 - 1.4 * (v[0] - 100);
        int top = -1;
        for (int row = 0; row < 600 && top < 0; row++) {
            int p[3];
            pixel(400, row, p);
            if (p[0] >= 240 && p[1] >= 240 && p[2] >= 240)
                top = row;
        }
        EXPECT_NEAR(top, y, 2.5); // the apex is sharp: the first pixel centre it covers
                                  // may lie two rows below it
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

