// A CMYK press's solid from its patches: a synthetic press of known volume measured at the
// IT8.7/4 and IT8.7/3 charts' boundary patches, the mesh closed and facing out, the order
// of the patches, the sets refused with their reasons, and Debian's characterisation data
// (FOGRA39L, TR002) where it is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <utility>

#include "gamut/gamut.h"
#include "input/input.h"
#include "volume/volume.h"

// A smooth press, not of the form the solid's faces are built on: the Yule-Nielsen
// modified Neugebauer model (n = 1.7) of four inks whose overprints multiply, each ink's
// area spread by a dot gain, and a trapping term where two inks overprint. Paper white D50
// at Y = 1.
static void model_press(const double* d, double* xyz)
{
    // clang-format off
    static const double paper[3] = {0.9642, 1.0, 0.8249};
    static const double solid[4][3] = {   // each ink's solid transmittance in X, Y, Z
        {0.25, 0.40, 0.90},               // cyan
        {0.55, 0.20, 0.35},               // magenta
        {0.85, 0.88, 0.08},               // yellow
        {0.03, 0.03, 0.03},               // black
    };
    static const double trap[3] = {0.30, 0.20, 0.25};
    // clang-format on
    const double n = 1.7;
    double area[4];
    for (int c = 0; c < 4; c++)
        area[c] = d[c] + 0.35 * d[c] * (1 - d[c]); // dot gain: 17.5 % at 50 %
    double overlap = 0;
    for (int a = 0; a < 4; a++)
        for (int b = a + 1; b < 4; b++)
            overlap = overlap + area[a] * area[b] * (1 - area[a]) * (1 - area[b]);
    for (int k = 0; k < 3; k++) {
        double root = std::pow(paper[k], 1 / n);
        for (int c = 0; c < 4; c++)
            root = root * (1 - area[c] * (1 - std::pow(solid[c][k], 1 / n)));
        xyz[k] = std::pow(root, n) * std::exp(trap[k] * overlap);
    }
}

// Where a chart's patches lie on the boundary's faces (each face's running inks, u and v):
// the light shell (K = 0) as single-ink ramps along its edges and a grid of overprints;
// on each dark band face (one of C, M, Y at 100, another at 0, the third u, black v) the
// third ink's levels at each black level; on the cap (K = 100, one of C, M, Y at 100) the
// other two on a grid.
struct ChartLayout {
    const char* name;
    std::vector<double> ramp, grid;        // the light shell's
    std::vector<std::vector<double>> band; // per row: the black level, then u's levels
    std::vector<double> cap;
};

// clang-format off
static const ChartLayout it8_7_4 = {
    "IT8.7/4",
    {0, 2, 3, 5, 7, 10, 15, 20, 25, 30, 40, 50, 55, 60, 70, 75, 80, 85, 90, 95, 98, 100},
    {0, 10, 20, 30, 40, 55, 70, 85, 100},
    {{ 10,   0, 100},
     { 20,   0, 10, 20, 40, 70, 100},
     { 40,   0, 20, 40, 70, 100},
     { 60,   0, 20, 40, 70, 100},
     { 70,   0, 100},
     { 80,   0, 40, 70, 100},
     {100,   0, 40, 100}},
    {0, 40, 100},
};
// The older chart: no patch on the cap but its corners, and only the corners of the dark
// band's faces at full black.
static const ChartLayout it8_7_3 = {
    "IT8.7/3",
    {0, 3, 7, 10, 15, 20, 25, 30, 40, 50, 60, 70, 80, 90, 100},
    {0, 10, 20, 40, 70, 100},
    {{ 20,   0, 10, 20, 40, 70, 100},
     { 40,   0, 20, 40, 70, 100},
     { 60,   0, 20, 40, 70, 100},
     { 70,   0, 100},
     { 80,   0, 40, 70, 100},
     {100,   0, 100}},
    {0, 100},
};
// clang-format on

// The device values (percent) of a chart's patches on the boundary.
static std::vector<std::array<double, 4>> boundary(const ChartLayout& chart)
{
    std::vector<std::array<double, 4>> d;
    for (int zero = 0; zero < 3; zero++) {
        const int u = (zero + 1) % 3, v = (zero + 2) % 3;
        for (double a : chart.ramp)
            for (double b : {0.0, a}) { // along u, then along v
                std::array<double, 4> p = {0, 0, 0, 0};
                p[u] = b == 0 ? a : 0, p[v] = b;
                d.push_back(p);
            }
        for (double a : chart.grid)
            for (double b : chart.grid) {
                std::array<double, 4> p = {0, 0, 0, 0};
                p[u] = a, p[v] = b;
                d.push_back(p);
            }
    }
    for (int full = 0; full < 3; full++)
        for (int none = 0; none < 3; none++)
            if (none != full)
                for (const auto& row : chart.band)
                    for (std::size_t i = 1; i < row.size(); i++) {
                        std::array<double, 4> p = {0, 0, 0, row[0]};
                        p[full] = 100, p[3 - full - none] = row[i];
                        d.push_back(p);
                    }
    for (int full = 0; full < 3; full++)
        for (double a : chart.cap)
            for (double b : chart.cap) {
                std::array<double, 4> p = {0, 0, 0, 100};
                p[full] = 100, p[(full + 1) % 3] = a, p[(full + 2) % 3] = b;
                d.push_back(p);
            }
    return d;
}

static std::vector<DevicePatch> measure(const std::vector<std::array<double, 4>>& device)
{
    std::vector<DevicePatch> patches;
    for (const auto& d : device) {
        DevicePatch p;
        for (int c = 0; c < 4; c++)
            p.device[c] = d[c] / 100;
        double xyz[3];
        model_press(p.device, xyz);
        p.X = xyz[0], p.Y = xyz[1], p.Z = xyz[2];
        patches.push_back(p);
    }
    return patches;
}

// The model's own boundary, sampled densely: device_surface's faces at 256 steps an edge.
static Mesh model_surface(int steps)
{
    const DeviceSurface s = device_surface(4, steps);
    Mesh m;
    m.triangles = s.triangles;
    m.xyz.resize(s.device.size() / 4 * 3);
    for (int v = 0; v < m.vertex_count(); v++)
        model_press(&s.device[4 * (std::size_t)v], &m.xyz[3 * (std::size_t)v]);
    if (mesh_volume(m) < 0)
        for (std::size_t t = 0; t < m.triangles.size(); t += 3)
            std::swap(m.triangles[t + 1], m.triangles[t + 2]);
    return m;
}

// Every edge run once each way (closed, triangles agreeing), every vertex finite and used.
static void expect_closed(const Mesh& m)
{
    std::map<std::pair<int, int>, int> directed;
    std::vector<char> used(m.vertex_count(), 0);
    for (std::size_t t = 0; t < m.triangles.size(); t += 3)
        for (int e = 0; e < 3; e++) {
            const int a = m.triangles[t + e], b = m.triangles[t + (e + 1) % 3];
            ASSERT_TRUE(a >= 0 && a < m.vertex_count());
            used[a] = 1;
            directed[{a, b}]++;
        }
    int bad = 0;
    for (const auto& [edge, count] : directed)
        if (count != 1 || directed.count({edge.second, edge.first}) != 1)
            bad++;
    EXPECT_EQ(bad, 0) << "edges not run exactly once each way";
    EXPECT_EQ(std::count(used.begin(), used.end(), 0), 0) << "vertices in no triangle";
    for (double x : m.xyz)
        ASSERT_TRUE(std::isfinite(x));
}

static CylinderMap map_of(const Mesh& solid)
{
    Gamut g;
    g.white = {0.9642 / (0.9642 + 1 + 0.8249), 1 / (0.9642 + 1 + 0.8249)};
    g.solid = solid;
    return gamut_map(g, VolumeOptions{});
}

// A chart's patches of the model give the model's CIELAB volume, and a solid that differs
// from the model's by little (the volume inside one and not the other). Flat triangles in
// XYZ between the patches, for comparison: -0.056 % and 0.160 % (IT8.7/4), -0.184 % and
// 0.429 % (IT8.7/3).
TEST(InputPress, SyntheticPressGivesItsVolume)
{
    const int dense_steps = 128; // 256 moves the model's volume by 0.0001 %
    const CylinderMap model = map_of(model_surface(dense_steps));
    const double v_model = map_volume(model);
    const struct {
        const ChartLayout& chart;
        double volume, apart; // the tolerances, shares of the model's volume
    } cases[] = {
        {it8_7_4, 0.0005, 0.001}, // -0.021 %, 0.062 %
        {it8_7_3, 0.001, 0.002},  // -0.058 %, 0.116 %
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chart.name);
        Mesh solid;
        std::string reason;
        ASSERT_TRUE(press_solid(measure(boundary(c.chart)), solid, reason)) << reason;
        expect_closed(solid);
        EXPECT_GT(mesh_volume(solid), 0.0) << "triangles facing in";
        const CylinderMap made = map_of(solid);
        const double v_made = map_volume(made);
        const double apart = (v_model + v_made) - 2 * intersection_volume(model, made);
        EXPECT_NEAR(v_made / v_model, 1.0, c.volume) << v_made << " against " << v_model;
        EXPECT_LT(apart / v_model, c.apart) << apart << " apart";
    }
}

// Facing out: the white (paper) and the four-ink black are vertices, and every triangle
// at the white leans away from the solid's centre.
TEST(InputPress, FacesOutAtTheWhite)
{
    Mesh solid;
    std::string reason;
    ASSERT_TRUE(press_solid(measure(boundary(it8_7_4)), solid, reason)) << reason;
    double centre[3] = {0, 0, 0};
    int white = -1;
    for (int v = 0; v < solid.vertex_count(); v++) {
        for (int k = 0; k < 3; k++)
            centre[k] += solid.xyz[3 * v + k] / solid.vertex_count();
        if (solid.xyz[3 * v + 1] == 1.0)
            white = v;
    }
    ASSERT_GE(white, 0) << "no vertex at the paper white";
    int around = 0;
    for (std::size_t t = 0; t < solid.triangles.size(); t += 3) {
        const int* p = &solid.triangles[t];
        if (p[0] != white && p[1] != white && p[2] != white)
            continue;
        const double* a = &solid.xyz[3 * p[0]];
        const double* b = &solid.xyz[3 * p[1]];
        const double* c = &solid.xyz[3 * p[2]];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                             u[0] * w[1] - u[1] * w[0]};
        const double out =
            n[0] * (a[0] - centre[0]) + n[1] * (a[1] - centre[1]) + n[2] * (a[2] - centre[2]);
        EXPECT_GT(out, 0.0) << "triangle " << t / 3;
        around++;
    }
    EXPECT_GT(around, 0);
}

// The set's patches in any order, with repeats, give the same mesh to the last bit.
TEST(InputPress, OrderOfThePatchesChangesNothing)
{
    std::vector<DevicePatch> patches = measure(boundary(it8_7_4));
    // a patch measured three times, whose sum depends on the order of adding
    const std::size_t again = patches.size() / 2;
    patches[again].X = 0.1;
    for (double X : {0.2, 0.3}) {
        patches.push_back(patches[again]);
        patches.back().X = X;
    }
    Mesh first;
    std::string reason;
    ASSERT_TRUE(press_solid(patches, first, reason)) << reason;
    for (int order = 0; order < 2; order++) {
        SCOPED_TRACE(order ? "shuffled" : "reversed");
        if (order)
            std::shuffle(patches.begin(), patches.end(), std::mt19937(12));
        else
            std::reverse(patches.begin(), patches.end());
        Mesh second;
        ASSERT_TRUE(press_solid(patches, second, reason)) << reason;
        EXPECT_EQ(mesh_volume(first), mesh_volume(second));
        EXPECT_TRUE(first.xyz == second.xyz);
        EXPECT_TRUE(first.triangles == second.triangles);
    }
}

// A set that does not hold a face is refused with the face and what it lacks; the solid
// is left as it was.
TEST(InputPress, RefusesASetMissingAFace)
{
    const auto is = [](double c, double m, double y, double k) {
        return [=](const std::array<double, 4>& d) {
            return d[0] == c && d[1] == m && d[2] == y && d[3] == k;
        };
    };
    using Drop = std::function<bool(const std::array<double, 4>&)>;
    const struct {
        const char* what;
        Drop drop;
        const char* reason;
    } cases[] = {
        {"the white", is(0, 0, 0, 0),
         "no patch at C 0 M 0 Y 0 K 0, a corner of the face C 0 K 0 (M and Y running)"},
        {"cyan with black", is(100, 0, 0, 100),
         "no patch at C 100 M 0 Y 0 K 100, a corner of the face C 100 Y 0 (M and K running)"},
        {"the four-ink black", is(100, 100, 100, 100),
         "no patch at C 100 M 100 Y 100 K 100, a corner of the face C 100 K 100 (M and Y "
         "running)"},
        {"cyan's black ramp",
         [](const std::array<double, 4>& d) {
             return d[0] == 100 && d[1] == 0 && d[2] == 0 && d[3] > 0 && d[3] < 100;
         },
         "no patch between C 100 M 0 Y 0 K 0 and C 100 M 0 Y 0 K 100, a side of the face C "
         "100 Y 0 (M and K running)"},
        {"cyan's overprints of magenta and black",
         [](const std::array<double, 4>& d) {
             return d[0] == 100 && d[2] == 0 && d[1] > 0 && d[1] < 100 && d[3] > 0 && d[3] < 100;
         },
         "no patch inside the face C 100 Y 0 (M and K running)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::array<double, 4>> device = boundary(it8_7_4);
        device.erase(std::remove_if(device.begin(), device.end(), c.drop), device.end());
        Mesh solid;
        solid.xyz = {1, 2, 3};
        std::string reason;
        EXPECT_FALSE(press_solid(measure(device), solid, reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(solid.xyz.size(), 3u);
    }
}

TEST(InputPress, RefusesColoursNoPrintHas)
{
    const struct {
        const char* what;
        double device[4];
        double X, Y, Z;
        const char* reason;
    } cases[] = {
        // clang-format off
        {"no light",        {1, 1, 0, 0.5},   0.01, 0.0, 0.01,
         "C 100 M 100 Y 0 K 50 has Y of 0 or below: every colour of a print reflects some light"},
        {"not a number",    {0.4, 0, 0, 0},   NAN,  0.5, 0.5,
         "patch 1 has an XYZ that is not a number"},
        {"no device value", {0.4, 1.2, 0, 0}, 0.5,  0.5, 0.5,
         "patch 1 has a device value outside 0..100 %"},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DevicePatch> patches = measure(boundary(it8_7_4));
        DevicePatch bad;
        std::copy(c.device, c.device + 4, bad.device);
        bad.X = c.X, bad.Y = c.Y, bad.Z = c.Z;
        patches.insert(patches.begin(), bad);
        Mesh solid;
        std::string reason;
        EXPECT_FALSE(press_solid(patches, solid, reason));
        EXPECT_EQ(reason, c.reason);
    }
}

// Debian's characterisation data (icc-profiles-free): FOGRA39L (IT8.7/4, offset on coated
// paper) and TR002 (IT8.7/3, newsprint), each's CIELAB volume as gamutxy-report's table
// takes it (Bradford to D50, the cylindrical map). Profiles made of the same data by
// Argyll's colprof (-qm, no ink limit) measure, through read_profile and by iccgamut:
// FOGRA39L 456,076 and 453,610 (0.18 % more, 0.37 % less); TR002 130,994 and 131,022
// (0.40 % and 0.42 % more).
TEST(InputPress, CharacterisationDataVolumes)
{
    const struct {
        const char* path;
        long volume;
    } cases[] = {
        {"/usr/share/color/icc/FOGRA39L.ti3", 455242},
        {"/usr/share/color/icc/TR002.ti3", 130469},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (!std::ifstream(c.path))
            GTEST_SKIP() << c.path << " is not installed (icc-profiles-free)";
        Measurements m;
        std::string error;
        ASSERT_TRUE(read_measurements(c.path, m, error)) << error;
        ASSERT_TRUE(m.has_solid);
        expect_closed(m.gamut.solid);
        const double volume = map_volume(gamut_map(m.gamut, VolumeOptions{}));
        EXPECT_EQ(std::lround(volume), c.volume) << std::to_string(volume);
    }
}
