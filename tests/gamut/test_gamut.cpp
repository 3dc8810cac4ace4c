// The numbers library: matrices from primaries, areas and coverage, the sections of the
// solids, membership, and the two CIELAB volume methods held to each other and to the
// published figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "colorimetry/colorimetry.h"
#include "gamut/gamut.h"
#include "models/models.h"
#include "optimal/optimal.h"
#include "state/state.h"

// The tables once for the whole program: calcloci takes a few milliseconds, but the
// volumes are the slow part and each test computes only what it needs.
static const OptimalSolid& solid()
{
    static const OptimalSolid s = [] {
        prepare_tables();
        return optimal_from_tables();
    }();
    return s;
}

static double percent(double share)
{
    return 100.0 * share;
}

// Each derived matrix against the stored one of its model, element by element, to
// half a unit of the stored value's last decimal.
TEST(GamutSpaces, DerivedMatricesRoundToTheStoredOnes)
{
    const struct {
        int model;
        double rgb_to_xyz_unit, xyz_to_rgb_unit; // the last decimal of the stored values
    } cases[] = {{1, 1e-4, 1e-4}, {2, 1e-6, 1e-6}, {3, 1e-4, 1e-5}, {4, 1e-6, 1e-6}};
    for (const auto& c : cases) {
        model = c.model;
        setmatrix();
        const double stored[9] = {xr, xg, xb, yr, yg, yb, zr, zg, zb};
        const double stored_inverse[9] = {rx, ry, rz, gx, gy, gz, bx, by, bz};
        double m[9], inv[9];
        rgb_to_xyz(spaces[c.model - 1], m);
        ASSERT_TRUE(invert3(m, inv));
        for (int i = 0; i < 9; i++) {
            SCOPED_TRACE(testing::Message() << "model " << c.model << " element " << i);
            EXPECT_LE(std::fabs(m[i] - stored[i]), 0.5 * c.rgb_to_xyz_unit + 1e-12)
                << m[i] << " stored " << stored[i];
            EXPECT_LE(std::fabs(inv[i] - stored_inverse[i]), 0.5 * c.xyz_to_rgb_unit + 1e-12)
                << inv[i] << " stored " << stored_inverse[i];
        }
    }
}

// Every space's white comes out of R = G = B = 1 at Y = 1, and each primary keeps its
// chromaticity.
TEST(GamutSpaces, MatricesKeepPrimariesAndWhite)
{
    for (int i = 0; i < space_count; i++) {
        SCOPED_TRACE(spaces[i].key);
        double m[9];
        rgb_to_xyz(spaces[i], m);
        const double X = m[0] + m[1] + m[2], Y = m[3] + m[4] + m[5], Z = m[6] + m[7] + m[8];
        EXPECT_NEAR(Y, 1.0, 1e-14);
        EXPECT_NEAR(X / (X + Y + Z), spaces[i].white.x, 1e-14);
        EXPECT_NEAR(Y / (X + Y + Z), spaces[i].white.y, 1e-14);
        const Point2d p[3] = {spaces[i].red, spaces[i].green, spaces[i].blue};
        for (int c = 0; c < 3; c++) {
            const double S = m[c] + m[3 + c] + m[6 + c];
            EXPECT_NEAR(m[c] / S, p[c].x, 1e-14);
            EXPECT_NEAR(m[3 + c] / S, p[c].y, 1e-14);
        }
    }
}

TEST(GamutSpaces, NamesAndModelNumbers)
{
    const struct {
        const char* name;
        int index;
    } cases[] = {{"1", 0}, {"4", 3}, {"5", 4}, {"ntsc", 5}, {"NTSC", 5}, {"dci-p3", 6},
                 {"prophoto", 7}, {"acescg", 8}, {"srgb", 0}, {"0", -1}, {"6", -1}, {"", -1},
                 {"p3", -1}, {"ntsc ", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(find_space(c.name), c.index) << "'" << c.name << "'";
}

// Polygons with intersections that can be worked out by hand, in both orientations.
TEST(GamutGeometry, ConvexClipping)
{
    const std::vector<Point2d> square = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const std::vector<Point2d> reversed = {{0, 2}, {2, 2}, {2, 0}, {0, 0}};
    const struct {
        std::vector<Point2d> subject, clip;
        double area;
    } cases[] = {
        {square, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 1.0},        // a corner overlap
        {square, {{5, 5}, {6, 5}, {6, 6}}, 0.0},                // apart
        {square, {{-1, -1}, {5, -1}, {-1, 5}}, 4.0},            // wholly inside the clip
        {{{0.5, 0.5}, {1, 0.5}, {0.5, 1}}, square, 0.125},      // a triangle inside
        {square, {{2, 0}, {4, 2}, {2, 4}, {0, 2}}, 2.0},        // a tilted square
        {reversed, {{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 1.0},      // clockwise subject
        {square, {{1, 3}, {3, 3}, {3, 1}, {1, 1}}, 1.0},        // clockwise clip
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_NEAR(std::fabs(polygon_area(clip_convex(c.subject, c.clip))), c.area, 1e-15);
    }
}

// Published coverages on u'v' (to 0.2 point) and the P3 triangle on xy over the locus.
TEST(GamutAnchors, ChromaticityCoverage)
{
    solid();
    const struct {
        const char* by;
        const char* of;
        double published;
    } cases[] = {{"srgb", "p3-d65", 79.6},    {"p3-d65", "rec2020", 72.9},
                 {"srgb", "rec2020", 58.0},   {"srgb", "adobe-rgb", 85.7},
                 {"p3-d65", "adobe-rgb", 93.6}};
    for (const auto& c : cases) {
        const double ours = percent(coverage(spaces[find_space(c.by)], spaces[find_space(c.of)], true));
        EXPECT_NEAR(ours, c.published, 0.2) << c.of << " by " << c.by;
    }
    for (int i = 0; i < space_count; i++)
        for (bool uv : {false, true})
            EXPECT_NEAR(coverage(spaces[i], spaces[i], uv), 1.0, 1e-12) << spaces[i].key;
}

// The P3 triangle is 45.5 % of the locus as usually tabulated, at 5 nm, and 45.35 % of
// the program's 0.5 nm locus. Both end on the same 780 nm point; the 0.00095 of area
// between them is the cubic resampling between 450 and 600 nm, where the 5 nm chords cut
// inside the curve: the 5 nm points with the 0.5 nm ones of that range alone give the
// whole 0.5 nm area.
TEST(GamutAnchors, LocusAreaAndTheP3Triangle)
{
    solid();
    const double p3 = polygon_area(triangle(spaces[1], false));
    EXPECT_NEAR(p3, 0.152, 1e-15);
    EXPECT_NEAR(percent(p3 / locus_area(false)), 45.35, 0.005);
    std::vector<Point2d> five_nm;
    for (int i = 0; i < 81; i++) {
        const double S = xbar[i] + ybar[i] + zbar[i];
        five_nm.push_back({xbar[i] / S, ybar[i] / S});
    }
    EXPECT_NEAR(percent(p3 / std::fabs(polygon_area(five_nm))), 45.5, 0.05);
    const std::vector<Point2d> fine = spectral_locus(false);
    std::vector<Point2d> fine_450_600;
    for (int i = 0; i < 801; i++)
        if (i % 10 == 0 || (i >= 140 && i <= 440)) // 450 nm is sample 140, 600 nm 440
            fine_450_600.push_back(fine[i]);
    EXPECT_NEAR(std::fabs(polygon_area(fine_450_600)), locus_area(false), 1e-6);
    // Without the last 80 nm the 0.5 nm locus comes to 45.47 %: the tail it loses there
    // and the area the resampling adds nearly cancel, a coincidence.
    std::vector<Point2d> to_700 = spectral_locus(false);
    to_700.resize(641);
    EXPECT_NEAR(percent(p3 / std::fabs(polygon_area(to_700))), 45.5, 0.05);
}

// The RGB solid's sections stacked up give the parallelepiped's volume |det m|.
TEST(GamutSolids, RgbSectionsAddUpToTheCube)
{
    for (int i : {0, 3, 5, 7}) {
        double m[9];
        rgb_to_xyz(spaces[i], m);
        const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                           m[2] * (m[3] * m[7] - m[4] * m[6]);
        const int n = 20000;
        double volume = 0;
        for (int k = 0; k < n; k++)
            volume += std::fabs(polygon_area(rgb_section(m, (k + 0.5) / n))) / n;
        EXPECT_NEAR(volume, std::fabs(det), 1e-6 * std::fabs(det)) << spaces[i].key;
    }
}

// Black, the white, the grey axis, the corners and what lies beyond them.
TEST(GamutSolids, MembershipEdgeCases)
{
    const OptimalSolid& s = solid();
    const double nan = std::nan(""), inf = INFINITY;
    const struct {
        double X, Y, Z;
        Where optimal, srgb;
    } cases[] = {
        {0, 0, 0, Where::on, Where::on},                              // black
        {s.Xn, 1, s.Zn, Where::on, Where::out},                       // the white of the tables
        {s.Xn * 0.5, 0.5, s.Zn * 0.5, Where::in, Where::in},          // a mid grey
        {s.Xn * 1e-6, 1e-6, s.Zn * 1e-6, Where::in, Where::in},       // a grey just above black
        {0.9505, 1, 1.089, Where::out, Where::out},                   // sRGB's typed white
        {s.Xn * 1.01, 1.01, s.Zn * 1.01, Where::out, Where::out},     // brighter than white
        {0.4124, 0.2126, 0.0193, Where::in, Where::out},              // sRGB red, stored digits
        {0.1446169, 0.6779981, 0.0280727, Where::out, Where::out},    // Rec. 2020 green
        {0.2, 0.2, -0.01, Where::out, Where::out},                    // negative Z
        {0.0, 0.5, 0.0, Where::out, Where::out},                      // Y alone
        {0.3, -0.1, 0.3, Where::out, Where::out},                     // negative Y
        {nan, 0.5, 0.5, Where::out, Where::out},
        {0.5, inf, 0.5, Where::out, Where::out},
    };
    double m[9], inv[9];
    rgb_to_xyz(spaces[0], m);
    invert3(m, inv);
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(inside_optimal(s, c.X, c.Y, c.Z), c.optimal);
        EXPECT_EQ(inside_rgb(inv, c.X, c.Y, c.Z), c.srgb);
    }
    // The derived sRGB corners and its white lie on its solid.
    for (int corner = 0; corner < 8; corner++) {
        const double r = corner & 1, g = (corner >> 1) & 1, b = (corner >> 2) & 1;
        EXPECT_EQ(inside_rgb(inv, m[0] * r + m[1] * g + m[2] * b, m[3] * r + m[4] * g + m[5] * b,
                             m[6] * r + m[7] * g + m[8] * b),
                  Where::on)
            << corner;
    }
}

// The published optimal colours (a table at 10 % steps of Y, 1931 observer, D65) lie
// on our boundary: each moved 1 % of its distance from the white towards it is inside,
// moved 1 % away is outside, for all but one point (0.4299, 0.4158 at Y = 0.8, a
// transcription error of the table, 2.7 % beyond ours); all of them at 3 %.
TEST(GamutSolids, PublishedOptimalColoursLieOnTheBoundary)
{
    const OptimalSolid& s = solid();
    std::ifstream in(GAMUTXY_DATA "/optimal_colours_d65_ws.csv");
    ASSERT_TRUE(in.good());
    const double wx = s.Xn / (s.Xn + 1 + s.Zn), wy = 1 / (s.Xn + 1 + s.Zn);
    auto where = [&](double x, double y, double Y, double f) {
        const double px = wx + (x - wx) * f, py = wy + (y - wy) * f;
        return inside_optimal(s, px / py * Y, Y, (1 - px - py) / py * Y);
    };
    std::string line;
    int points = 0, within_1_percent = 0;
    while (std::getline(in, line)) {
        double x, y, Y;
        if (line.empty() || line[0] == '#' || std::sscanf(line.c_str(), "%lf,%lf,%lf", &x, &y, &Y) != 3)
            continue;
        points++;
        EXPECT_EQ(where(x, y, Y, 0.97), Where::in) << line;
        EXPECT_EQ(where(x, y, Y, 1.03), Where::out) << line;
        within_1_percent += where(x, y, Y, 0.99) == Where::in && where(x, y, Y, 1.01) == Where::out;
    }
    EXPECT_EQ(points, 240);
    EXPECT_EQ(within_1_percent, 239);
}

// Near the white the optimal colours are band-stop reflectors: reflectance 1 everywhere
// but on one gap. Each colour here is summed by the trapezoid rule over its two pieces,
// 380 nm to the gap and the gap to 780 nm, and lies on the boundary: 0.2 % of its distance
// from the grey beyond it is out, 0.2 % short of it in. A walk that closes the spectrum
// into a circle steps from 780 nm back to 380 nm, counts both end samples once more, and
// moves the red gaps' side of the sections out by 0.5 %.
TEST(GamutSolids, BandStopColoursNearTheWhite)
{
    const OptimalSolid& s = solid();
    auto trapezoid = [](const double* f, int from, int to) { // samples from..to
        double sum = 0.0;
        for (int i = from; i < to; i++)
            sum += 0.005 * (f[i] * light[i] + f[i + 1] * light[i + 1]);
        return sum;
    };
    const struct {
        double from_nm, to_nm; // the gap
    } cases[] = {{450.0, 452.5}, {480.0, 481.0}, {610.0, 610.5},
                 {640.0, 641.0}, {650.0, 651.5}, {660.0, 662.5}};
    for (const auto& c : cases) {
        const int a = (int)((c.from_nm - 380.0) * 2), b = (int)((c.to_nm - 380.0) * 2);
        double v[3];
        const double* f[3] = {cmf_x, cmf_y, cmf_z};
        for (int q = 0; q < 3; q++)
            v[q] = light_h * (trapezoid(f[q], 0, a) + trapezoid(f[q], b, nmax10 - 1)) / light_yy0;
        const double Y = v[1], X0 = s.Xn * Y, Z0 = s.Zn * Y;
        SCOPED_TRACE(testing::Message() << "gap " << c.from_nm << "-" << c.to_nm << " nm, Y " << Y);
        ASSERT_GT(Y, 0.9975);
        EXPECT_EQ(inside_optimal(s, X0 + 0.998 * (v[0] - X0), Y, Z0 + 0.998 * (v[2] - Z0)),
                  Where::in);
        EXPECT_EQ(inside_optimal(s, X0 + 1.002 * (v[0] - X0), Y, Z0 + 1.002 * (v[2] - Z0)),
                  Where::out);
    }
}

// The two volume methods measure the same solids: the sections against a seeded Monte
// Carlo estimate, within four standard errors.
TEST(GamutVolumes, SectionsAgreeWithMonteCarlo)
{
    const OptimalSolid& s = solid();
    for (int i : {0, 3}) {
        SCOPED_TRACE(spaces[i].key);
        double m[9];
        rgb_to_xyz(spaces[i], m);
        const Volumes a = lab_volumes(s, m, 500);
        const Volumes b = lab_volumes_mc(s, m, 200000, 7);
        EXPECT_NEAR(a.rgb, b.rgb, 4 * b.rgb_se);
        EXPECT_NEAR(a.optimal, b.optimal, 4 * b.optimal_se);
        EXPECT_NEAR(a.both, b.both, 4 * b.both_se);
        EXPECT_LT(b.optimal_se, 0.004 * b.optimal); // the estimate is tight enough to mean it
    }
}

// The sections' figures converge: halving the default step changes the shares by less
// than 0.002 point.
TEST(GamutVolumes, SectionsConverge)
{
    const OptimalSolid& s = solid();
    double m[9];
    rgb_to_xyz(spaces[3], m);
    const Volumes coarse = lab_volumes(s, m, default_slices),
                  fine = lab_volumes(s, m, 2 * default_slices);
    EXPECT_NEAR(percent(coarse.both / coarse.optimal), percent(fine.both / fine.optimal), 0.002);
    EXPECT_NEAR(coarse.rgb, fine.rgb, 1e-5 * fine.rgb);
}

// The published shares of the optimal solid's CIELAB volume, to 0.5 point, and the
// whole table's other figures as the README gives them.
TEST(GamutAnchors, CielabVolumeShares)
{
    const Figures f = figures(solid(), default_slices, 0, 1);
    const struct {
        const char* key;
        double published, ours;
    } cases[] = {{"srgb", 35.9, 35.87}, {"adobe-rgb", 52.1, 52.07},
                 {"p3-d65", 53.6, 53.63}, {"rec2020", 75.8, 75.43}};
    for (const auto& c : cases) {
        const SpaceFigures& g = f.space[find_space(c.key)];
        ASSERT_TRUE(g.lab_figures);
        const double share = percent(g.lab.both / g.lab.optimal);
        EXPECT_NEAR(share, c.published, 0.5) << c.key;
        EXPECT_NEAR(share, c.ours, 0.005) << c.key;
    }
    EXPECT_NEAR(f.optimal_volume, 2287150.70, 0.1);
    // sRGB's solid lies wholly inside the optimal solid; Rec. 2020's reaches past it. (Near
    // the white, where the sections touch, the clipped section's vertices are computed
    // crossings: equal to 1e-8.)
    EXPECT_NEAR(f.space[0].lab.both, f.space[0].lab.rgb, 1e-8 * f.space[0].lab.rgb);
    EXPECT_LT(f.space[3].lab.both, 0.95 * f.space[3].lab.rgb);
    for (int i = 5; i < space_count; i++)
        EXPECT_FALSE(f.space[i].lab_figures) << spaces[i].key;
}

// Each space's Monte Carlo estimate is seeded with the seed plus the space's index in the
// table: under D50 the one space with CIELAB figures is ProPhoto RGB, index 7, though the
// first of its kind.
TEST(GamutFigures, MonteCarloSeedIsTheSpaceIndex)
{
    struct Selection { // D50 for this test, D65 again after it whatever happens
        Selection()
        {
            set_selection("D50", 2);
            prepare_tables();
        }
        ~Selection()
        {
            set_selection("D65", 2);
            prepare_tables();
        }
    };
    OptimalSolid s;
    Figures f;
    {
        Selection d50;
        s = optimal_from_tables();
        f = figures(s, 50, 2000, 11);
    }
    const int p = find_space("prophoto");
    for (int i = 0; i < space_count; i++)
        EXPECT_EQ(f.space[i].lab_figures, i == p) << spaces[i].key;
    double m[9];
    rgb_to_xyz(spaces[p], m);
    const Volumes v = lab_volumes_mc(s, m, 2000, 11 + p);
    EXPECT_EQ(f.space[p].lab_mc.rgb, v.rgb);
    EXPECT_EQ(f.space[p].lab_mc.optimal, v.optimal);
    EXPECT_EQ(f.space[p].lab_mc.both, v.both);
}

// Clipping skips the edges of the convex polygon whose half-plane holds the whole subject:
// the result is plain Sutherland-Hodgman's to the bit, for subjects inside, across and
// around a many-sided convex polygon, either way round.
TEST(GamutClip, SkippingEdgesChangesNoBit)
{
    auto side = [](Point2d a, Point2d b, Point2d p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    auto plain = [&](std::vector<Point2d> out, std::vector<Point2d> clip) {
        if (polygon_area(clip) < 0)
            std::reverse(clip.begin(), clip.end());
        for (size_t e = 0; e < clip.size() && !out.empty(); e++) {
            const Point2d a = clip[e], b = clip[(e + 1) % clip.size()];
            std::vector<Point2d> in;
            in.swap(out);
            for (size_t i = 0; i < in.size(); i++) {
                const Point2d p = in[i], q = in[(i + 1) % in.size()];
                const double sp = side(a, b, p), sq = side(a, b, q);
                if (sp >= 0)
                    out.push_back(p);
                if ((sp >= 0) != (sq >= 0)) {
                    const double t = sp / (sp - sq);
                    out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
                }
            }
        }
        return out;
    };
    std::vector<Point2d> circle; // 3,200 sides, as an optimal section has
    for (int i = 0; i < 3200; i++)
        circle.push_back({0.3 + 0.2 * std::cos(i * 2 * M_PI / 3200), 0.3 + 0.2 * std::sin(i * 2 * M_PI / 3200)});
    unsigned seed = 7;
    auto next = [&] { return (seed = seed * 1103515245u + 12345u) / 4294967296.0; };
    for (int trial = 0; trial < 40; trial++) {
        // A star-shaped subject (dented, as a mesh's section may be) of 300 points.
        std::vector<Point2d> subject;
        const double cx = 0.3 + 0.1 * (next() - 0.5), cy = 0.3 + 0.1 * (next() - 0.5);
        const double r = 0.05 + 0.25 * next();
        for (int i = 0; i < 300; i++) {
            const double rr = r * (0.8 + 0.4 * next());
            subject.push_back({cx + rr * std::cos(i * 2 * M_PI / 300), cy + rr * std::sin(i * 2 * M_PI / 300)});
        }
        if (trial % 2)
            std::reverse(subject.begin(), subject.end());
        const std::vector<Point2d> a = clip_convex(subject, circle), b = plain(subject, circle);
        ASSERT_EQ(a.size(), b.size()) << trial;
        for (size_t i = 0; i < a.size(); i++) {
            EXPECT_EQ(a[i].x, b[i].x) << trial << " " << i;
            EXPECT_EQ(a[i].y, b[i].y) << trial << " " << i;
        }
    }
}
