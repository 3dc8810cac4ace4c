// The device spaces' boundary meshes: closed, consistently oriented, holding every device
// colour; and the volumes they enclose in XYZ and in CIELAB, held to exact and to the
// gamut library's figures.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "gamut/gamut.h"
#include "input/input.h"
#include "tests/input/profiles.h"

// Every edge in exactly two triangles, run once each way: the surface is closed and its
// triangles agree on a side.
static void expect_closed_and_consistent(const std::vector<int>& tri, int vertex_count)
{
    std::map<std::pair<int, int>, int> directed;
    for (std::size_t t = 0; t < tri.size(); t += 3)
        for (int e = 0; e < 3; e++) {
            const int a = tri[t + e], b = tri[t + (e + 1) % 3];
            ASSERT_GE(a, 0);
            ASSERT_LT(a, vertex_count);
            ASSERT_NE(a, b);
            directed[{a, b}]++;
        }
    int bad = 0;
    for (const auto& [edge, count] : directed)
        if (count != 1 || directed.count({edge.second, edge.first}) != 1)
            bad++;
    EXPECT_EQ(bad, 0) << "edges not run exactly once each way";
}

static Mesh mapped(const DeviceSurface& s, void (*colour)(const double*, double*))
{
    Mesh m;
    m.triangles = s.triangles;
    m.xyz.resize(s.device.size() / s.channels * 3);
    for (int v = 0; v < m.vertex_count(); v++)
        colour(&s.device[(std::size_t)v * s.channels], &m.xyz[3 * v]);
    return m;
}

TEST(InputSurface, ClosedGridsOfEveryDeviceSpace)
{
    const struct {
        int channels, steps, vertices;
    } cases[] = {
        // the cube: 6 faces' (n + 1)^2 points less the shared edges and corners
        {3, 1, 8},
        {3, 4, 6 * 25 - 12 * 5 + 8},
        // CMYK: the eight corners of the smallest descriptor and the hexagon darkened
        {4, 1, 14},
        {4, 32, 12290},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.steps << " steps");
        const DeviceSurface s = device_surface(c.channels, c.steps);
        const int n = (int)(s.device.size() / c.channels);
        EXPECT_EQ(s.channels, c.channels);
        EXPECT_EQ(n, c.vertices);
        const int faces = c.channels == 3 ? 6 : 12;
        EXPECT_EQ(s.triangles.size(), (std::size_t)faces * 2 * c.steps * c.steps * 3);
        expect_closed_and_consistent(s.triangles, n);
        // Euler's formula for a sphere: V - E + F = 2, with E = 3F / 2.
        const int F = (int)(s.triangles.size() / 3);
        EXPECT_EQ(n - 3 * F / 2 + F, 2);
        for (double v : s.device) {
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
        }
    }
}

// The unit cube through the identity encloses 1 exactly, and through a map with a negative
// determinant -1 times it: the sign is what read_profile turns the triangles by.
TEST(InputSurface, VolumeOfTheCube)
{
    const DeviceSurface s = device_surface(3, 4);
    const Mesh m = mapped(s, [](const double* d, double* xyz) {
        for (int i = 0; i < 3; i++)
            xyz[i] = d[i];
    });
    const double v = mesh_volume(m);
    EXPECT_NEAR(std::fabs(v), 1.0, 1e-14);
    const Mesh swapped = mapped(
        s, [](const double* d, double* xyz) { xyz[0] = d[1], xyz[1] = d[0], xyz[2] = d[2]; });
    EXPECT_NEAR(mesh_volume(swapped), -v, 1e-14);
}

// mesh_lab_volume of sRGB's cube, fine enough, against the gamut library's CIELAB volume
// by sections of the same solid with the same white: two independent methods.
TEST(InputSurface, CielabVolumeAgreesWithTheSections)
{
    prepare_tables();
    const OptimalSolid solid = optimal_from_tables();
    static double m[9];
    rgb_to_xyz(spaces[0], m);
    const DeviceSurface s = device_surface(3, 128);
    Mesh mesh = mapped(s, [](const double* d, double* xyz) {
        for (int r = 0; r < 3; r++)
            xyz[r] = m[3 * r] * d[0] + m[3 * r + 1] * d[1] + m[3 * r + 2] * d[2];
    });
    if (mesh_volume(mesh) < 0)
        for (std::size_t t = 0; t < mesh.triangles.size(); t += 3)
            std::swap(mesh.triangles[t + 1], mesh.triangles[t + 2]);
    const double by_mesh = mesh_lab_volume(mesh, solid.Xn, solid.Zn);
    const double by_sections = lab_volumes(solid, m, default_slices).rgb;
    // The mesh's flat triangles in CIELAB cut inside the faces, which CIELAB bends; the
    // shortfall falls as the square of the step, 2.3 parts in 10^4 at 128 steps. The
    // sections' figure holds to 10^-6 at the default resolution.
    EXPECT_NEAR(by_mesh / by_sections, 1.0, 3e-4) << by_mesh << " " << by_sections;
}

// Every device colour of the press lies inside or on its twelve-face surface: the dark
// band and the cap hold the colours that black adds to the CMY cube. Inside by the
// winding number (the sum of the triangles' signed solid angles, Van Oosterom and
// Strackee's formula, over 4 pi): 1 inside, 0 outside, in between on the surface.
static double winding_number(const Mesh& m, const double p[3])
{
    double w = 0;
    for (int t = 0; t < m.triangle_count(); t++) {
        double v[3][3], len[3];
        for (int k = 0; k < 3; k++) {
            for (int i = 0; i < 3; i++)
                v[k][i] = m.xyz[3 * m.triangles[3 * t + k] + i] - p[i];
            len[k] = std::sqrt(v[k][0] * v[k][0] + v[k][1] * v[k][1] + v[k][2] * v[k][2]);
        }
        auto dot = [&](int a, int b) {
            return v[a][0] * v[b][0] + v[a][1] * v[b][1] + v[a][2] * v[b][2];
        };
        const double det = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                           v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                           v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
        w += 2 * std::atan2(det, len[0] * len[1] * len[2] + dot(0, 1) * len[2] +
                                     dot(1, 2) * len[0] + dot(2, 0) * len[1]);
    }
    return w / (4 * M_PI);
}

TEST(InputSurface, PressColoursLieInsideTheCmykSurface)
{
    const DeviceSurface s = device_surface(4, 16);
    Mesh m = mapped(s, profiles::press);
    ASSERT_GT(mesh_volume(m), 0); // the press's map keeps this orientation
    const int n = 5;              // 0, 0.25, .., 1 on each channel
    int outside = 0;
    for (int i = 0; i < n * n * n * n; i++) {
        const double cmyk[4] = {(i % n) / (n - 1.0), (i / n % n) / (n - 1.0),
                                (i / n / n % n) / (n - 1.0), (i / n / n / n) / (n - 1.0)};
        // The colours of the twelve faces are the surface itself.
        const bool light = cmyk[3] == 0 && (cmyk[0] == 0 || cmyk[1] == 0 || cmyk[2] == 0);
        const bool cap = cmyk[3] == 1 && (cmyk[0] == 1 || cmyk[1] == 1 || cmyk[2] == 1);
        bool band = false;
        for (int a = 0; a < 3; a++)
            for (int b = 0; b < 3; b++)
                band = band || (a != b && cmyk[a] == 1 && cmyk[b] == 0);
        if (light || cap || band)
            continue;
        double xyz[3];
        profiles::press(cmyk, xyz);
        if (winding_number(m, xyz) < 0.5) {
            outside++;
            ADD_FAILURE() << "CMYK " << cmyk[0] << " " << cmyk[1] << " " << cmyk[2] << " "
                          << cmyk[3] << " outside";
            if (outside > 5)
                break;
        }
    }
}
