// ICC profiles: matrix/TRC profiles read back to the primaries they were made from, in both
// versions and both ways of adapting to the media white, and to the black and curves of the
// displays they describe; the real profiles Debian ships; the meshes of LUT profiles (RGB
// and CMYK) closed, outward and converged, their outline unmoved by near-black noise; and
// every refusal, one line naming the file, with nothing from Little CMS on the terminal.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "input/input.h"
#include "tests/input/displays.h"
#include "tests/input/profiles.h"
#include "tests/render/temp_dir.h"

constexpr double fixed_tolerance = 1e-4; // s15Fixed16 colorants through an adaptation

// A closed mesh, every triangle outward: each directed edge once, its reverse once.
static void expect_outward_closed(const Mesh& m)
{
    ASSERT_GT(m.triangle_count(), 0);
    std::map<std::pair<int, int>, int> directed;
    for (int t = 0; t < m.triangle_count(); t++)
        for (int e = 0; e < 3; e++)
            directed[{m.triangles[3 * t + e], m.triangles[3 * t + (e + 1) % 3]}]++;
    int bad = 0;
    for (const auto& [edge, count] : directed)
        if (count != 1 || directed.count({edge.second, edge.first}) != 1)
            bad++;
    EXPECT_EQ(bad, 0);
    EXPECT_GT(mesh_volume(m), 0);
}

static Point2d xy_of(const double* xyz)
{
    const double s = xyz[0] + xyz[1] + xyz[2];
    return {xyz[0] / s, xyz[1] / s};
}

// A matrix/TRC profile's gamut: its adapted colorants as red, green and blue, their
// triangle as the outline, and its mesh in the device's own white: R = G = B = 1 at the
// white with Y = 1.
static void expect_primaries(const Gamut& g, const double want[8], double tol)
{
    ASSERT_FALSE(g.matrix);
    ASSERT_EQ(g.outline.size(), 3u);
    const char* what[3] = {"red", "green", "blue"};
    const Point2d primaries[3] = {g.red, g.green, g.blue};
    for (int c = 0; c < 3; c++) {
        SCOPED_TRACE(what[c]);
        EXPECT_NEAR(primaries[c].x, want[2 * c], tol);
        EXPECT_NEAR(primaries[c].y, want[2 * c + 1], tol);
        // The triangle is counter-clockwise, each primary at one of its corners.
        double best = 1;
        for (const Point2d& p : g.outline)
            best = std::min(best, std::hypot(p.x - want[2 * c], p.y - want[2 * c + 1]));
        EXPECT_LE(best, tol);
    }
    EXPECT_GT(polygon_area(g.outline), 0);
    EXPECT_NEAR(g.white.x, want[6], tol);
    EXPECT_NEAR(g.white.y, want[7], tol);
    const DeviceSurface s = device_surface(3, rgb_grid_steps);
    ASSERT_EQ(s.device.size() / 3, (std::size_t)g.solid.vertex_count());
    int whites = 0;
    for (int v = 0; v < g.solid.vertex_count(); v++)
        if (s.device[3 * v] + s.device[3 * v + 1] + s.device[3 * v + 2] == 3) {
            const double* xyz = &g.solid.xyz[3 * v];
            EXPECT_NEAR(xy_of(xyz).x, want[6], tol);
            EXPECT_NEAR(xy_of(xyz).y, want[7], tol);
            EXPECT_NEAR(xyz[1], 1.0, tol);
            whites++;
        }
    EXPECT_EQ(whites, 1);
}

static bool read_bytes(const std::string& bytes, Gamut& g, std::string& error,
                       const std::string& name = "test.icc")
{
    return read_profile_memory(bytes.data(), bytes.size(), name, g, error);
}

// A profile made from primaries comes back to them within the fixed-point precision, by
// the chad tag (as made) and, with the chad tag removed and the real media white stored
// as v2 profiles of old did, by Bradford from D50 to it.
TEST(InputProfile, MatrixProfilesGiveBackTheirPrimaries)
{
    // clang-format off
    const double prophoto[8] = {0.7347, 0.2653,  0.1596, 0.8404,  0.0366, 0.0001,  0.3457, 0.3585};
    const double d55[8]      = {0.64,   0.33,    0.30,   0.60,    0.15,   0.06,    0.3324, 0.3474};
    // clang-format on
    const struct {
        const double* xy;
        double version;
        bool media_white; // chad removed, the media white tag the real white
        const char* white_name;
    } cases[] = {
        {profiles::srgb_xy, 2.1, false, "D65"},
        {profiles::srgb_xy, 4.3, false, "D65"},
        {profiles::srgb_xy, 2.1, true, "D65"},
        {prophoto, 4.3, false, "D50"},
        {prophoto, 2.1, true, "D50"},
        {d55, 2.1, false, "media"},
        {d55, 2.1, true, "media"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " white " << c.xy[6]
                                        << (c.media_white ? " by media white" : " by chad"));
        cmsHPROFILE h = profiles::rgb_matrix(c.xy, c.version);
        if (c.media_white) {
            cmsCIEXYZ white;
            const cmsCIExyY xyY = {c.xy[6], c.xy[7], 1.0};
            cmsxyY2XYZ(&white, &xyY);
            cmsWriteTag(h, cmsSigChromaticAdaptationTag, nullptr);
            cmsWriteTag(h, cmsSigMediaWhitePointTag, &white);
        }
        profiles::describe(h, "Made from primaries");
        const std::string bytes = profiles::saved(h);
        Gamut g;
        std::string error;
        ASSERT_TRUE(read_bytes(bytes, g, error, "some/where/My.Display.icc")) << error;
        expect_primaries(g, c.xy, fixed_tolerance);
        EXPECT_EQ(g.white_name, c.white_name);
        EXPECT_EQ(g.key, "My.Display");
        EXPECT_EQ(g.name, "Made from primaries");
        expect_outward_closed(g.solid);
        EXPECT_EQ(g.display_levels.vertex_count(), 602);
        expect_outward_closed(g.display_levels);
    }
}

// The real profiles, where installed: colord's v4 ones (chad) and icc-profiles-free's v2
// sRGB (its media white D65, no chad), against the primaries their spaces publish.
TEST(InputProfile, DebianProfiles)
{
    // clang-format off
    const struct {
        const char* path;
        double xy[8];
        const char* white_name;
    } cases[] = {
        {"/usr/share/color/icc/colord/sRGB.icc",         {0.64,   0.33,   0.30,   0.60,   0.15,   0.06,   0.3127, 0.3290}, "D65"},
        {"/usr/share/color/icc/colord/AdobeRGB1998.icc", {0.64,   0.33,   0.21,   0.71,   0.15,   0.06,   0.3127, 0.3290}, "D65"},
        {"/usr/share/color/icc/colord/ProPhotoRGB.icc",  {0.7347, 0.2653, 0.1596, 0.8404, 0.0366, 0.0001, 0.3457, 0.3585}, "D50"},
        {"/usr/share/color/icc/sRGB.icc",                {0.64,   0.33,   0.30,   0.60,   0.15,   0.06,   0.3127, 0.3290}, "D65"},
    };
    // clang-format on
    int found = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (access(c.path, R_OK) != 0)
            continue;
        found++;
        Gamut g;
        std::string error;
        ASSERT_TRUE(read_profile(c.path, g, error)) << error;
        // The colorants are stored to 1/65536; their white sums them, so it is looser.
        const double primaries[8] = {c.xy[0], c.xy[1], c.xy[2],   c.xy[3],
                                     c.xy[4], c.xy[5], g.white.x, g.white.y};
        expect_primaries(g, primaries, fixed_tolerance);
        EXPECT_NEAR(g.white.x, c.xy[6], 5e-4);
        EXPECT_NEAR(g.white.y, c.xy[7], 5e-4);
        EXPECT_EQ(g.white_name, c.white_name);
    }
    if (found == 0)
        GTEST_SKIP() << "no profiles of icc-profiles-free or colord-data installed";
}

// A matrix/TRC profile is its display, black and curves included: every point of the
// cube at 11 levels, and the 64-step solid's black, where the display puts them. Before,
// such a profile was taken as its primaries' matrix, black at 0 and the sRGB curve.
TEST(InputProfile, MatrixProfilesKeepTheirBlackAndCurves)
{
    // The colorants and the curves' parameters are s15Fixed16, the log table 16-bit.
    constexpr double colour_tolerance = 2e-4;
    const displays::Display cases[] = {
        {"gamma 2.2, 640:1", displays::Curve::gamma22, 1.0 / 640},
        {"linear", displays::Curve::linear, 0.0},
        {"Cineon log", displays::Curve::cineon, 0.0},
        {"Cineon log, 1000:1", displays::Curve::cineon, 1.0 / 1000},
    };
    const Mesh cube = cube_surface(std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}.data(), 10);
    for (const auto& d : cases) {
        SCOPED_TRACE(d.name);
        Gamut g;
        std::string error;
        ASSERT_TRUE(read_bytes(profiles::saved(displays::profile(d)), g, error)) << error;
        const double* xy = displays::p3_xy;
        expect_primaries(g, xy, fixed_tolerance);
        ASSERT_EQ(g.display_levels.vertex_count(), cube.vertex_count());
        expect_outward_closed(g.display_levels);
        double worst = 0;
        for (int v = 0; v < cube.vertex_count(); v++) {
            double want[3];
            displays::colour(d, &cube.xyz[3 * v], want);
            for (int c = 0; c < 3; c++)
                worst = std::max(worst, std::fabs(g.display_levels.xyz[3 * v + c] - want[c]));
        }
        EXPECT_LE(worst, colour_tolerance);
        // RGB 0 on the 64-step grid: the black at the white's chromaticity, L* = kappa Y
        // below Y = 216/24389. 1/640 is stored as 102/65536: L* 1.4059 for 1.4114.
        const DeviceSurface s = device_surface(3, rgb_grid_steps);
        for (int v = 0; v < g.solid.vertex_count(); v++)
            if (s.device[3 * v] + s.device[3 * v + 1] + s.device[3 * v + 2] == 0) {
                const double* black = &g.solid.xyz[3 * v];
                EXPECT_NEAR(black[1] * 24389.0 / 27.0, d.black * 24389.0 / 27.0, 0.01);
                if (d.black > 0) {
                    EXPECT_NEAR(xy_of(black).x, g.white.x, 2e-3);
                    EXPECT_NEAR(xy_of(black).y, g.white.y, 2e-3);
                }
            }
    }
}

// The mesh of a LUT profile: closed, every triangle outward, the white at Y = 1.
static void expect_outward_closed_mesh(const Gamut& g)
{
    ASSERT_FALSE(g.matrix);
    const Mesh& m = g.solid;
    expect_outward_closed(m);
    double top = 0;
    for (int v = 0; v < m.vertex_count(); v++)
        top = std::max(top, m.xyz[3 * v + 1]);
    EXPECT_NEAR(top, 1.0, 1e-3);
    EXPECT_EQ(g.white_name, "D50");
    EXPECT_GE(g.outline.size(), 3u);
}

// An RGB LUT profile of a linear map with a black level, as a display has: XYZ = (1 - f)
// M rgb + f D50. The CLUT's interpolation of an affine function is exact, so the mesh
// encloses (1 - f)^3 |det M|, and its outline is known from its corners. The map's red and green
// swapped turns the surface inside out before read_profile turns it back. The distance from p to
// the nearest side of polygon q.
static double distance_to_polygon(Point2d p, const std::vector<Point2d>& q)
{
    double best = 1e9;
    for (std::size_t i = 0; i < q.size(); i++) {
        const Point2d a = q[i], b = q[(i + 1) % q.size()];
        const double dx = b.x - a.x, dy = b.y - a.y;
        double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
    }
    return best;
}

// Whether p lies inside the counter-clockwise convex polygon q.
static bool inside_convex(Point2d p, const std::vector<Point2d>& q)
{
    for (std::size_t i = 0; i < q.size(); i++) {
        const Point2d a = q[i], b = q[(i + 1) % q.size()];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0)
            return false;
    }
    return true;
}

static double lut_m[9];
constexpr double flare = 0.002; // a contrast of 500:1
static bool lut_swapped;

static void display_with_flare(const double* d, double* out)
{
    const double rgb[3] = {lut_swapped ? d[1] : d[0], lut_swapped ? d[0] : d[1], d[2]};
    const double white[3] = {cmsD50_XYZ()->X, cmsD50_XYZ()->Y, cmsD50_XYZ()->Z};
    for (int r = 0; r < 3; r++)
        out[r] = (1 - flare) * (lut_m[3 * r] * rgb[0] + lut_m[3 * r + 1] * rgb[1] +
                                lut_m[3 * r + 2] * rgb[2]) +
                 flare * white[r];
}

TEST(InputProfile, RgbLutProfilesGiveTheMapsSolid)
{
    // sRGB's matrix adapted to D50, as Little CMS makes it for the PCS.
    cmsHPROFILE linear = profiles::rgb_matrix(profiles::srgb_xy, 4.3, 1.0);
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM t = cmsCreateTransform(linear, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    double* m = lut_m;
    for (int c = 0; c < 3; c++) {
        double rgb[3] = {0, 0, 0}, out[3];
        rgb[c] = 1;
        cmsDoTransform(t, rgb, out, 1);
        for (int r = 0; r < 3; r++)
            m[3 * r + c] = out[r];
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(xyz);
    cmsCloseProfile(linear);
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    const double k = 1 - flare;

    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "red and green swapped" : "as made");
        lut_swapped = swap;
        const std::string bytes = profiles::saved(profiles::clut_profile(
            cmsSigDisplayClass, cmsSigRgbData, 3, false, 9, display_with_flare));
        Gamut g;
        std::string error;
        ASSERT_TRUE(read_bytes(bytes, g, error, "lut.icc")) << error;
        expect_outward_closed_mesh(g);
        // 16-bit PCS XYZ: a step of 1/32768 in each stored number.
        EXPECT_NEAR(mesh_volume(g.solid) / (k * k * k * det), 1.0, 2e-4);
        // The flare desaturates the darker primaries more than the secondaries: the
        // outline is the hexagon of the six, each side the chromaticities of one edge.
        std::vector<Point2d> corners;
        const double six[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
        for (const double* device : six) {
            double p[3];
            display_with_flare(device, p);
            corners.push_back({p[0] / (p[0] + p[1] + p[2]), p[1] / (p[0] + p[1] + p[2])});
        }
        const std::vector<Point2d> hull = convex_hull(corners);
        ASSERT_GE(hull.size(), 3u);
        for (const Point2d& c : hull) // on the outline, if not at one of its corners
            EXPECT_LE(distance_to_polygon(c, g.outline), fixed_tolerance)
                << "corner " << c.x << " " << c.y;
        // The 16-bit rounding moves the darker colours' chromaticities most: a few parts
        // in 10^4 of the area.
        EXPECT_NEAR(polygon_area(g.outline) / polygon_area(hull), 1.0, 5e-4);
        EXPECT_EQ(g.key, "lut");
        EXPECT_EQ(g.name, "lut"); // no description: the stem
    }
}

// A LUT profile of a matrix display, its darkest nodes off by a little noise, as a
// profiler's fit of dark patches leaves them: their chromaticities scatter far outside
// the primaries' triangle, but they do not widen the outline, which holds the colours at
// full drive of a channel. Before, it was the hull of the whole surface.
TEST(InputProfile, NearBlackNoiseLeavesTheOutlineAlone)
{
    cmsHPROFILE matrix = profiles::rgb_matrix(profiles::srgb_xy, 4.3);
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM t = cmsCreateTransform(matrix, TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    constexpr double noise = 4e-4; // in XYZ, the white at Y = 1
    const auto noisy_display = [t](const double* d, double* out) {
        cmsDoTransform(t, d, out, 1);
        if (d[0] <= 0.125 && d[1] <= 0.125 && d[2] <= 0.125) {
            // A fixed pattern of signs from the node's position.
            const int k = (int)std::lround(16 * d[0]) + 3 * (int)std::lround(16 * d[1]) +
                          5 * (int)std::lround(16 * d[2]);
            out[0] = std::max(0.0, out[0] + (k % 2 ? noise : -noise));
            out[2] = std::max(0.0, out[2] + (k % 3 ? -noise : noise));
        }
    };
    const std::string bytes = profiles::saved(
        profiles::clut_profile(cmsSigDisplayClass, cmsSigRgbData, 3, true, 17, noisy_display));
    std::vector<Point2d> primaries;
    for (int c = 0; c < 3; c++) {
        double rgb[3] = {0, 0, 0}, out[3];
        rgb[c] = 1;
        cmsDoTransform(t, rgb, out, 1);
        primaries.push_back(xy_of(out));
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(xyz);
    cmsCloseProfile(matrix);

    Gamut g;
    std::string error;
    ASSERT_TRUE(read_bytes(bytes, g, error, "lut.icc")) << error;
    expect_outward_closed_mesh(g);
    // The noise is there: some near-black colour lies well outside the triangle.
    const std::vector<Point2d> triangle = convex_hull(primaries);
    double outside = 0;
    for (int v = 0; v < g.solid.vertex_count(); v++) {
        const double* c = &g.solid.xyz[3 * v];
        if (c[0] + c[1] + c[2] > 0 && !inside_convex(xy_of(c), triangle))
            outside = std::max(outside, distance_to_polygon(xy_of(c), triangle));
    }
    EXPECT_GT(outside, 0.05);
    // The outline: the triangle's area on xy to 0.5 %, its corners on the primaries.
    EXPECT_NEAR(polygon_area(g.outline) / polygon_area(triangle), 1.0, 5e-3);
    for (const Point2d& p : primaries)
        EXPECT_LE(distance_to_polygon(p, g.outline), 1e-3);
}

// A profile with both a matrix and a LUT is read through the LUT, as Little CMS uses it.
TEST(InputProfile, TheLutBeforeTheMatrix)
{
    cmsHPROFILE h = profiles::rgb_matrix(profiles::srgb_xy, 4.3);
    cmsHPROFILE lut = profiles::clut_profile(cmsSigDisplayClass, cmsSigRgbData, 3, false, 2,
                                             [](const double* d, double* out) {
                                                 const double grey = (d[0] + d[1] + d[2]) / 3;
                                                 out[0] = 0.9642 * (0.5 * grey + 0.5 * d[0]);
                                                 out[1] = grey;
                                                 out[2] = 0.8249 * (0.5 * grey + 0.5 * d[2]);
                                             });
    cmsWriteTag(h, cmsSigAToB0Tag, cmsReadTag(lut, cmsSigAToB0Tag));
    cmsCloseProfile(lut);
    const std::string bytes = profiles::saved(h);
    Gamut g;
    std::string error;
    ASSERT_TRUE(read_bytes(bytes, g, error)) << error;
    expect_outward_closed_mesh(g);
}

// The press as a CMYK profile of a 17-point CLUT, as printers' profiles hold them: its
// mesh closed and outward, paper white at D50 and the four inks the darkest colour.
TEST(InputProfile, CmykPressMesh)
{
    const std::string bytes = profiles::saved(profiles::cmyk_press(17));
    Gamut g;
    std::string error;
    ASSERT_TRUE(read_bytes(bytes, g, error, "press.icc")) << error;
    expect_outward_closed_mesh(g);
    EXPECT_EQ(g.name, "Test press");
    const Mesh& m = g.solid;
    const DeviceSurface s = device_surface(4, cmyk_grid_steps);
    ASSERT_EQ(s.device.size() / 4, (std::size_t)m.vertex_count());
    int darkest = 0;
    for (int v = 0; v < m.vertex_count(); v++) {
        if (m.xyz[3 * v + 1] < m.xyz[3 * darkest + 1])
            darkest = v;
        const double* d = &s.device[4 * v];
        if (d[0] + d[1] + d[2] + d[3] == 0) {
            EXPECT_NEAR(m.xyz[3 * v], cmsD50_XYZ()->X, 1e-4);
            EXPECT_NEAR(m.xyz[3 * v + 1], 1.0, 1e-4);
            EXPECT_NEAR(m.xyz[3 * v + 2], cmsD50_XYZ()->Z, 1e-4);
        }
    }
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(s.device[4 * darkest + c], 1.0);
}

// The mesh of a profile on a grid of `steps` through Little CMS, as read_profile makes it
// (its triangles' orientation aside).
static Mesh mesh_at(const std::string& bytes, int channels, int steps)
{
    cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), (cmsUInt32Number)bytes.size());
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM t =
        cmsCreateTransform(h, channels == 4 ? TYPE_CMYK_DBL : TYPE_RGB_DBL, xyz, TYPE_XYZ_DBL,
                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
    const DeviceSurface s = device_surface(channels, steps);
    std::vector<double> device = s.device;
    if (channels == 4)
        for (double& v : device)
            v *= 100;
    Mesh m;
    m.triangles = s.triangles;
    m.xyz.resize(device.size() / channels * 3);
    cmsDoTransform(t, device.data(), m.xyz.data(), (cmsUInt32Number)(device.size() / channels));
    cmsDeleteTransform(t);
    cmsCloseProfile(xyz);
    cmsCloseProfile(h);
    return m;
}

// read_profile's grids are fine enough that halving their step changes the CIELAB volume,
// and the XYZ volume, by under 0.1 %: for the press, and for the hardest case of a display, linear
// with its black at Y = 0, where CIELAB bends the cube's faces most.
TEST(InputProfile, MeshesConvergeOnTheGrid)
{
    const std::string linear_display = profiles::saved(profiles::clut_profile(
        cmsSigDisplayClass, cmsSigRgbData, 3, false, 2, [](const double* d, double* out) {
            // sRGB's primaries adapted to D50 (Little CMS's PCS matrix for sRGB)
            const double m[9] = {0.4360, 0.3851, 0.1431, 0.2225, 0.7169,
                                 0.0606, 0.0139, 0.0971, 0.7139};
            for (int r = 0; r < 3; r++)
                out[r] = m[3 * r] * d[0] + m[3 * r + 1] * d[1] + m[3 * r + 2] * d[2];
        }));
    const struct {
        const char* what;
        std::string bytes;
        int channels, steps;
    } cases[] = {
        {"press", profiles::saved(profiles::cmyk_press(17)), 4, cmyk_grid_steps},
        {"linear display", linear_display, 3, rgb_grid_steps},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Gamut g;
        std::string error;
        ASSERT_TRUE(read_bytes(c.bytes, g, error)) << error;
        const Mesh half = mesh_at(c.bytes, c.channels, 2 * c.steps);
        const double Xn = cmsD50_XYZ()->X, Zn = cmsD50_XYZ()->Z;
        const double lab = mesh_lab_volume(g.solid, Xn, Zn);
        const double lab_half = std::fabs(mesh_lab_volume(half, Xn, Zn));
        // The XYZ volume too: a press's faces bend more in XYZ than in CIELAB.
        const double vol = mesh_volume(g.solid), vol_half = std::fabs(mesh_volume(half));
        std::printf("%s, %d steps: CIELAB volume %.1f, at half the step %.1f (%+.4f %%); "
                    "XYZ %.6f, %.6f (%+.4f %%)\n",
                    c.what, c.steps, lab, lab_half, 100 * (lab / lab_half - 1), vol, vol_half,
                    100 * (vol / vol_half - 1));
        EXPECT_LT(std::fabs(lab / lab_half - 1), 1e-3);
        EXPECT_LT(std::fabs(vol / vol_half - 1), 1e-3);
    }
}

// ---- Refusals ----------------------------------------------------------------------------

static std::string rgb_bytes()
{
    return profiles::saved(profiles::rgb_matrix(profiles::srgb_xy, 4.3));
}

static std::string with_class(cmsHPROFILE h, cmsProfileClassSignature c)
{
    cmsSetDeviceClass(h, c);
    return profiles::saved(h);
}

static std::string named_colours()
{
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigNamedColorClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigLabData);
    cmsNAMEDCOLORLIST* list = cmsAllocNamedColorList(nullptr, 1, 3, "", "");
    cmsUInt16Number pcs[3] = {0x8000, 0x8000, 0x8000}, device[cmsMAXCHANNELS] = {0};
    cmsAppendNamedColor(list, "grey", pcs, device);
    cmsWriteTag(h, cmsSigNamedColor2Tag, list);
    cmsFreeNamedColorList(list);
    return profiles::saved(h);
}

// Random bytes whose header gives their own size, so that they reach Little CMS.
static std::string random_bytes()
{
    std::mt19937 gen(12345);
    std::string b(1000, '\0');
    for (char& c : b)
        c = (char)(gen() & 0xff);
    b[0] = 0, b[1] = 0, b[2] = 0x03, b[3] = (char)0xe8;
    return b;
}

// A profile with four bytes of its header replaced: the class at 12, the colour space at
// 16. Any value may stand there, most of them no signature Little CMS knows.
static std::string with_header(std::string bytes, int at, const char four[4])
{
    bytes.replace(at, 4, four, 4);
    return bytes;
}

// A matrix profile whose red colorant is a tag too short to hold a type.
static std::string bad_colorant()
{
    cmsHPROFILE h = profiles::rgb_matrix(profiles::srgb_xy, 4.3);
    cmsWriteRawTag(h, cmsSigRedColorantTag, "XYZ ", 4);
    return profiles::saved(h);
}

// A matrix profile whose chad tag holds 4 numbers of the 9, or 9 zeros.
static std::string short_chad()
{
    cmsHPROFILE h = profiles::rgb_matrix(profiles::srgb_xy, 4.3);
    const char tag[24] = {'s', 'f', '3', '2', 0, 0, 0, 0, 0, 1, 0, 0,
                          0,   0,   0,   0,   0, 0, 0, 0, 0, 1, 0, 0};
    cmsWriteRawTag(h, cmsSigChromaticAdaptationTag, tag, sizeof tag);
    return profiles::saved(h);
}

static std::string zero_chad()
{
    cmsHPROFILE h = profiles::rgb_matrix(profiles::srgb_xy, 4.3);
    const double zero[9] = {};
    cmsWriteTag(h, cmsSigChromaticAdaptationTag, zero);
    return profiles::saved(h);
}

// A matrix profile of three equal colorants: collinear chromaticities.
static std::string equal_colorants()
{
    cmsHPROFILE h = profiles::rgb_matrix(profiles::srgb_xy, 4.3);
    const cmsCIEXYZ c = {0.3, 0.3, 0.3};
    cmsWriteTag(h, cmsSigRedColorantTag, &c);
    cmsWriteTag(h, cmsSigGreenColorantTag, &c);
    cmsWriteTag(h, cmsSigBlueColorantTag, &c);
    return profiles::saved(h);
}

// A CMYK output profile with no tables to give its colours.
static std::string cmyk_without_tables()
{
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, cmsSigCmykData);
    cmsSetPCS(h, cmsSigLabData);
    return profiles::saved(h);
}

// An RGB LUT of one colour for every device value.
static std::string flat_lut()
{
    return profiles::saved(profiles::clut_profile(
        cmsSigDisplayClass, cmsSigRgbData, 3, true, 2,
        [](const double*, double* out) { out[0] = 0.2, out[1] = 0.2, out[2] = 0.2; }));
}

// A v4 display profile whose DToB0 and DToB1 chain n float matrices (sRGB's to D50, then
// identities): a multi-process element tag.
static std::string element_chain(int n)
{
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigDisplayClass);
    cmsSetColorSpace(h, cmsSigRgbData);
    cmsSetPCS(h, cmsSigXYZData);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    const double srgb[9] = {0.4360747, 0.3850649, 0.1430804, 0.2225045, 0.7168786,
                            0.0606169, 0.0139322, 0.0971045, 0.7141733};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 3);
    for (int i = 0; i < n; ++i)
        cmsPipelineInsertStage(lut, cmsAT_END,
                               cmsStageAllocMatrix(nullptr, 3, 3, i == 0 ? srgb : identity, nullptr));
    cmsWriteTag(h, cmsSigDToB0Tag, lut);
    cmsWriteTag(h, cmsSigDToB1Tag, lut); // the relative colorimetric intent's
    cmsPipelineFree(lut);
    return profiles::saved(h);
}

TEST(InputProfile, ElementChainsWithinTheBoundAreRead)
{
    const std::string bytes = element_chain(3);
    Gamut g;
    std::string error;
    ASSERT_TRUE(read_profile_memory(bytes.data(), bytes.size(), "chain.icc", g, error)) << error;
    double reddest = 0;
    for (const Point2d& p : g.outline)
        reddest = std::max(reddest, p.x);
    EXPECT_NEAR(reddest, 0.6484, 0.001); // sRGB's red adapted to D50, the profile's PCS
}

// An RGB LUT of sRGB's colours at a ten-thousandth of their luminance: a solid the PCS
// encodes only as noise.
static std::string near_black_lut()
{
    return profiles::saved(profiles::clut_profile(
        cmsSigDisplayClass, cmsSigRgbData, 3, false, 9, [](const double* rgb, double* out) {
            static const double m[9] = {0.4360747, 0.3850649, 0.1430804, 0.2225045, 0.7168786,
                                        0.0606169, 0.0139322, 0.0971045, 0.7141733};
            for (int i = 0; i < 3; ++i)
                out[i] = 1e-4 * (m[3 * i] * rgb[0] + m[3 * i + 1] * rgb[1] + m[3 * i + 2] * rgb[2]);
        }));
}

class InputProfileFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }
    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    TempDir folder;
    const std::string& dir = folder.path();
};

TEST_F(InputProfileFiles, EveryRefusalNamesTheFileAndTheReason)
{
    const std::string srgb = rgb_bytes();
    ASSERT_GT(srgb.size(), 400u);
    mkdir((dir + "/folder.icc").c_str(), 0700);
    // clang-format off
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir + "/missing.icc",                                    "No such file or directory"},
        {dir + "/folder.icc",                                     "Is a directory"},
        {file("empty.icc", ""),                                   "empty"},
        {file("short.icc", srgb.substr(0, 100)),                  "too short for an ICC profile (100 bytes)"},
        {file("truncated.icc", srgb.substr(0, srgb.size() / 2)),  "truncated: "},
        {file("byte-short.icc", srgb.substr(0, srgb.size() - 1)), ("truncated: " + std::to_string(srgb.size() - 1) + " of the " + std::to_string(srgb.size()) + " bytes")},
        {file("random.icc", random_bytes()),                      "not an ICC profile"},
        {file("link.icc", profiles::saved(cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 300))),
                                                                  "a device link profile, not a device's"},
        {file("abstract.icc", profiles::saved(cmsCreateLab4Profile(nullptr))),
                                                                  "an abstract profile"},
        {file("named.icc", named_colours()),                      "a named colour profile"},
        {file("space.icc", with_class(cmsCreateLab4Profile(nullptr), cmsSigColorSpaceClass)),
                                                                  "a colour space conversion profile"},
        {file("lab.icc", with_class(cmsCreateLab4Profile(nullptr), cmsSigDisplayClass)),
                                                                  "colour space 'Lab', not RGB or CMYK"},
        {file("class.icc", with_header(srgb, 12, "\xff\xff_\xb0")),  "not an ICC profile: Unsupported device class"},
        {file("colours.icc", with_header(srgb, 16, "\xff\xff_\xb0")), "colour space '??_?', not RGB or CMYK"},
        {file("grey.icc", profiles::saved(profiles::grey())),     "a grey profile has no colour gamut"},
        {file("colorant.icc", bad_colorant()),                    "unreadable red colorant"},
        {file("short-chad.icc", short_chad()),                   "unreadable chromatic adaptation or media white tag"},
        {file("zero-chad.icc", zero_chad()),                     "the chromatic adaptation tag has no inverse"},
        {file("equal.icc", equal_colorants()),                    "the primaries lie on one line"},
        {file("notables.icc", cmyk_without_tables()),             "Little CMS cannot transform its colours"},
        {file("flat.icc", flat_lut()),                            "the profile's colours enclose no volume"},
        {file("near-black.icc", near_black_lut()),                "the profile's colours enclose no volume"},
        {file("chain.icc", element_chain(129)),                   "its tag 'D2B0' chains 129 processing elements, more than the 128 a profile may"},
        // found by fuzzing: 1.4 KB whose CLUT claims 10^8 points, two seconds and 400 MB
        {std::string(GAMUTXY_PROFILE_CORPUS) + "/regression-clut-of-1e8-points.icc",
                                                                  "its tables would take Little CMS more than the 32 MiB"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Gamut g;
        g.key = "untouched";
        std::string error;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const bool ok = read_profile(c.path, g, error);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        // the reason after the path, which may hold the same words
        EXPECT_NE(error.find(c.reason, c.path.size()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(g.key, "untouched");
    }
}

// The description as the name: printable, at most 40 characters, trimmed; the stem when
// there is none.
TEST(InputProfile, NamesFromTheDescription)
{
    const struct {
        const char* description; // null: no description tag
        const char* file;
        const char* name;
    } cases[] = {
        {"Plain", "a.icc", "Plain"},
        {"  Spaced out  ", "a.icc", "Spaced out"},
        {"Its fortieth character is a space here: and more", "a.icc",
         "Its fortieth character is a space here:"},
        {"Tab\there\x7f", "a.icc", "Tab?here?"},
        {"0123456789012345678901234567890123456789ABC", "a.icc",
         "0123456789012345678901234567890123456789"},
        {"", "dir.x/Stem.Name.icm", "Stem.Name"},
        {nullptr, "noext", "noext"},
        {nullptr, ".hidden", ".hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        cmsHPROFILE h = profiles::rgb_matrix(profiles::srgb_xy, 4.3);
        cmsWriteTag(h, cmsSigProfileDescriptionTag, nullptr);
        if (c.description)
            profiles::describe(h, c.description);
        const std::string bytes = profiles::saved(h);
        Gamut g;
        std::string error;
        ASSERT_TRUE(read_bytes(bytes, g, error, c.file)) << error;
        EXPECT_EQ(g.name, c.name);
    }
}
