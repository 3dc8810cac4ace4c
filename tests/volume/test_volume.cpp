// Colour volume as displays are measured: the published reference figures, what an
// intersection must satisfy, the grid's independence of where hue starts, the rings'
// bookkeeping, and a measured 602-patch file against the synthetic surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "colorimetry/colorimetry.h"
#include "input/input.h"
#include "volume/volume.h"

static Gamut builtin(const char* key)
{
    return gamut_of(spaces[find_space(key)]);
}

static const OptimalSolid& solid_d50()
{
    static const OptimalSolid s = [] {
        set_selection("D50", 2);
        prepare_tables();
        OptimalSolid o = optimal_from_tables();
        set_selection("D65", 2);
        prepare_tables();
        return o;
    }();
    return s;
}

// The display standard's synthetic sRGB: its reference file gives 830 732, a public
// implementation 830 330.5. Ours, 830 811.7, is 0.0096 % above the reference file: the
// same 602 points, each grid square split along the diagonal joining the corners where one
// channel is up and the other down (the other diagonal gives 831 701.7, 0.12 % above).
// Rec. 2020 over sRGB must lie in 2.0 .. 2.5.
TEST(VolumeReference, SyntheticSrgbAndRec2020)
{
    const VolumeOptions o;
    const double srgb = map_volume(gamut_map(builtin("srgb"), o));
    EXPECT_NEAR(srgb, 830732.0, 0.0005 * 830732.0);
    EXPECT_NEAR(srgb, 830766.1, 0.1); // the figure the README gives
    const double rec2020 = map_volume(gamut_map(builtin("rec2020"), o));
    EXPECT_GE(rec2020 / srgb, 2.0);
    EXPECT_LE(rec2020 / srgb, 2.5);
    EXPECT_NEAR(rec2020 / srgb, 2.2307, 0.0001);
}

// Refined, the surface is the cube's faces whatever levels they were sampled at: the sRGB
// curve and gamma 2.2 give the same volume to 0.02 %, where at 11 levels they differ.
TEST(VolumeReference, ConvergedIsIndependentOfTheTransferFunction)
{
    VolumeOptions o;
    o.method = VolumeMethod::converged;
    Gamut gamma = builtin("srgb");
    gamma.key = "srgb-gamma"; // an unknown key: the sRGB curve...
    int levels = 0;
    const double v_srgb = map_volume(gamut_map(builtin("srgb"), o, &levels));
    EXPECT_GT(levels, 11);
    // ... so compare the surfaces directly at the refinement gamut_map reached.
    const LabFrame f = lab_frame(gamma.white, o.adaptation);
    const Transfer g22{Transfer::gamma, 2.2};
    const double v_g22 = map_volume(cylinder_map(lab_mesh(display_surface(gamma, g22, levels - 1), f), o));
    EXPECT_NEAR(v_g22 / v_srgb, 1.0, 2e-4);
    const double idms_g22 = map_volume(cylinder_map(lab_mesh(display_surface(gamma, g22, 10), f), o));
    const double idms_srgb = map_volume(gamut_map(builtin("srgb"), VolumeOptions{}));
    EXPECT_GT(std::fabs(idms_g22 / idms_srgb - 1.0), 2e-4);
}

// A mesh gamut with the cube at 11 levels (as a profile has): idms takes those 602
// points, converged its solid refined to the faces themselves. The hardest solid to
// refine: linear light with black at Y = 0, sampled on read_profile's 64-step grid (0.05 %
// below the faces' volume before it is refined).
TEST(VolumeReference, MeshGamutWithDisplayLevels)
{
    const Gamut matrix = builtin("acescg"); // linear by its key
    Gamut mesh = matrix;
    mesh.matrix = false;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    mesh.solid = cube_surface(identity, rgb_grid_steps);
    for (std::size_t v = 0; v < mesh.solid.xyz.size(); v += 3) {
        const double rgb[3] = {mesh.solid.xyz[v], mesh.solid.xyz[v + 1], mesh.solid.xyz[v + 2]};
        for (int r = 0; r < 3; r++)
            mesh.solid.xyz[v + r] = (matrix.m[3 * r] * rgb[0] + matrix.m[3 * r + 1] * rgb[1]) +
                                    matrix.m[3 * r + 2] * rgb[2];
    }
    mesh.display_levels = display_surface(matrix, Transfer{Transfer::linear, 1.0});
    VolumeOptions o;
    int levels = 0;
    EXPECT_EQ(map_volume(gamut_map(mesh, o, &levels)), map_volume(gamut_map(matrix, o)));
    EXPECT_EQ(levels, 11);
    o.method = VolumeMethod::converged;
    const double unrefined =
        map_volume(cylinder_map(lab_mesh(mesh.solid, lab_frame(mesh.white, o.adaptation)), o));
    const double converged = map_volume(gamut_map(mesh, o, &levels));
    const double faces = map_volume(gamut_map(matrix, o));
    std::printf("64 steps: %.1f, refined %.1f, the matrix's faces %.1f\n", unrefined, converged,
                faces);
    EXPECT_NEAR(converged / faces, 1.0, 1e-4);
    EXPECT_GT(std::fabs(unrefined / faces - 1.0), 2e-4);
}

// Every pair of the references and some displays: A ∩ B = B ∩ A (to 0.05 %: the same
// cells, so in fact to rounding), never larger than either, and A ∩ A = A.
TEST(VolumeIntersection, SymmetricBoundedAndIdempotent)
{
    const VolumeOptions o;
    std::vector<std::pair<std::string, CylinderMap>> maps;
    for (const char* key : {"srgb", "p3-d65", "adobe-rgb", "rec2020", "dci-p3", "prophoto"})
        maps.push_back({key, gamut_map(builtin(key), o)});
    maps.push_back({"optimal-d50", optimal_map(solid_d50(), o)});
    maps.push_back({"pointer", pointer_map(o)});
    for (size_t i = 0; i < maps.size(); i++) {
        const double vi = map_volume(maps[i].second);
        EXPECT_GT(vi, 0.0) << maps[i].first;
        EXPECT_NEAR(intersection_volume(maps[i].second, maps[i].second), vi, 1e-9 * vi)
            << maps[i].first;
        for (size_t j = 0; j < maps.size(); j++) {
            SCOPED_TRACE(maps[i].first + " and " + maps[j].first);
            const double vj = map_volume(maps[j].second);
            const double ab = intersection_volume(maps[i].second, maps[j].second);
            const double ba = intersection_volume(maps[j].second, maps[i].second);
            EXPECT_NEAR(ab, ba, 0.0005 * ab);
            EXPECT_LE(ab, vi * (1 + 1e-12));
            EXPECT_LE(ab, vj * (1 + 1e-12));
            EXPECT_GE(ab, 0.0);
        }
    }
    // sRGB lies inside Rec. 2020 in every cell.
    EXPECT_NEAR(intersection_volume(maps[0].second, maps[3].second), map_volume(maps[0].second),
                1e-9 * map_volume(maps[0].second));
}

// Where hue cells start moves only the samples: any start gives the volume to 0.05 %, and
// a solid turned by exactly one cell with the grid turned with it gives the same cells.
TEST(VolumeGrid, HueStartDoesNotMatter)
{
    const Gamut g = builtin("p3-d65");
    const Mesh lab = lab_mesh(display_surface(g, transfer_of(g), 10), lab_frame(g.white, Adaptation::bradford));
    VolumeOptions o;
    const double v0 = map_volume(cylinder_map(lab, o));
    for (double start : {0.25, 0.5, 17.0, 180.3, -42.0}) {
        o.hue_start = start;
        EXPECT_NEAR(map_volume(cylinder_map(lab, o)), v0, 0.0005 * v0) << start;
    }
    // Turned by 90 degrees (an exact turn: a* -> b*, b* -> -a*), the grid by 90 too.
    Mesh turned = lab;
    for (size_t v = 0; v < turned.xyz.size(); v += 3) {
        turned.xyz[v + 1] = -lab.xyz[v + 2];
        turned.xyz[v + 2] = lab.xyz[v + 1];
    }
    o.hue_start = 0.0;
    const CylinderMap a = cylinder_map(lab, o);
    o.hue_start = 90.0;
    const CylinderMap b = cylinder_map(turned, o);
    EXPECT_NEAR(map_volume(b), map_volume(a), 1e-9 * map_volume(a));
    ASSERT_EQ(a.first.size(), b.first.size());
    for (size_t c = 0; c < a.first.size(); c++)
        ASSERT_EQ(a.first[c], b.first[c]) << c;
}

// The rings: r^2 = 2 x the cumulative volume per radian, so the outermost ring's area
// summed round the hues is the whole volume; rings never shrink outwards; an
// intersection's rings lie inside both gamuts'.
TEST(VolumeRings, OuterRingHoldsTheVolume)
{
    const VolumeOptions o;
    const CylinderMap srgb = gamut_map(builtin("srgb"), o), p = pointer_map(o);
    const GamutRings r = gamut_rings(srgb);
    ASSERT_EQ(r.lightness.size(), 10u);
    EXPECT_EQ(r.lightness.front(), 10.0);
    EXPECT_EQ(r.lightness.back(), 100.0);
    const double dh = 2.0 * 3.14159265358979323846 / r.hue_cells;
    double area = 0.0;
    for (int k = 0; k < r.hue_cells; k++) {
        area += r.radius[9 * r.hue_cells + k] * r.radius[9 * r.hue_cells + k] / 2.0 * dh;
        for (int ring = 1; ring < 10; ring++)
            EXPECT_GE(r.radius[ring * r.hue_cells + k], r.radius[(ring - 1) * r.hue_cells + k]);
    }
    EXPECT_NEAR(area, map_volume(srgb), 1e-9 * map_volume(srgb));
    const GamutRings both = gamut_rings(intersection_map(srgb, p)), pr = gamut_rings(p);
    for (size_t i = 0; i < both.radius.size(); i++) {
        EXPECT_LE(both.radius[i], r.radius[i] + 1e-9);
        EXPECT_LE(both.radius[i], pr.radius[i] + 1e-9);
    }
}

// Pointer's gamut: its volume, and the published u'v' coverage of it (DCI-P3 85.5 %,
// Rec. 2020 99.8 %): ours from the 32-point outline come to 85.31 % and 99.77 %.
TEST(VolumeReference, PointerCoverage)
{
    const Gamut pointer = pointer_gamut();
    EXPECT_GT(polygon_area(pointer.outline), 0.0);
    EXPECT_NEAR(100.0 * coverage(builtin("dci-p3"), pointer, true), 85.5, 0.25);
    EXPECT_NEAR(100.0 * coverage(builtin("rec2020"), pointer, true), 99.8, 0.05);
    // Kept in SC's own CIELAB, the map is the table itself, interpolated: the cell at
    // L* 50.5, hue 50.5 degrees (the solid has a vertex at every half degree and every L*)
    // lies halfway between L* 50 and 51, each 0.05 of the way from hue 50 to 60.
    VolumeOptions own;
    own.adaptation = Adaptation::none;
    const CylinderMap m = pointer_map(own);
    const int cell = 50 * 360 + 50;
    ASSERT_EQ(m.first[cell + 1] - m.first[cell], 1);
    EXPECT_EQ(m.chroma[2 * m.first[cell]], 0.0);
    const double c50 = 100 + (82 - 100) * 0.05, c55 = 102 + (93 - 102) * 0.05;
    const double c51 = c50 + (c55 - c50) * 0.2;
    EXPECT_NEAR(m.chroma[2 * m.first[cell] + 1], (c50 + c51) / 2, 1e-9);
}

// A measured file in the standard's layout, its XYZ the sRGB surface exactly, gives the
// synthetic sRGB's volume.
static std::string surface_file(const std::vector<std::vector<double>>& rgb, bool srgb_curve)
{
    const Gamut g = builtin("srgb");
    std::ostringstream s;
    s << "CTI3\n\nDESCRIPTOR \"display\"\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
         "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
      << rgb.size() << "\nBEGIN_DATA\n";
    char line[256];
    for (size_t i = 0; i < rgb.size(); i++) {
        double lin[3], xyz[3];
        for (int c = 0; c < 3; c++)
            lin[c] = srgb_curve ? decode(Transfer{}, rgb[i][c] / 100.0) : rgb[i][c] / 100.0;
        for (int r = 0; r < 3; r++)
            xyz[r] = 100.0 * ((g.m[3 * r] * lin[0] + g.m[3 * r + 1] * lin[1]) + g.m[3 * r + 2] * lin[2]);
        std::snprintf(line, sizeof line, "%zu %.17g %.17g %.17g %.17g %.17g %.17g\n", i + 1,
                      rgb[i][0], rgb[i][1], rgb[i][2], xyz[0], xyz[1], xyz[2]);
        s << line;
    }
    s << "END_DATA\n";
    return s.str();
}

static std::vector<std::vector<double>> surface_points()
{
    std::vector<std::vector<double>> p;
    for (int i = 0; i <= 10; i++)
        for (int j = 0; j <= 10; j++)
            for (int k = 0; k <= 10; k++)
                if (i == 0 || j == 0 || k == 0 || i == 10 || j == 10 || k == 10)
                    p.push_back({10.0 * i, 10.0 * j, 10.0 * k});
    return p;
}

TEST(VolumeMeasured, SurfaceFileGivesTheSyntheticVolume)
{
    const std::string text = surface_file(surface_points(), true);
    Measurements m;
    std::string error;
    ASSERT_TRUE(read_surface_measurements_memory(text.data(), text.size(), "display.ti3", m, error))
        << error;
    ASSERT_TRUE(m.has_solid);
    ASSERT_EQ(m.gamut.solid.vertex_count(), 602);
    const VolumeOptions o;
    const double measured = map_volume(gamut_map(m.gamut, o));
    const double synthetic = map_volume(gamut_map(builtin("srgb"), o));
    EXPECT_NEAR(measured, synthetic, 1e-6 * synthetic);
}

// The standard's layout, broken one way at a time: each refused with the line to look at.
TEST(VolumeMeasured, LayoutRefusedWithItsLine)
{
    const auto good = surface_points();
    auto short_one = good;
    short_one.pop_back();
    auto extra = good;
    extra.push_back({50, 50, 50});
    auto uneven = good; // one red level off the grid that G and B have
    for (auto& p : uneven)
        if (p[0] == 30 && p[1] == 0 && p[2] == 0)
            p[0] = 35;
    const std::string missing_field = [&] {
        std::string t = surface_file(good, true);
        const size_t at = t.find(" XYZ_Z");
        t.erase(at, 6);
        t.replace(t.find("NUMBER_OF_FIELDS 7"), 18, "NUMBER_OF_FIELDS 6");
        // Every data row loses its last value.
        std::string out;
        std::istringstream in(t);
        std::string line;
        bool data = false;
        while (std::getline(in, line)) {
            if (line == "END_DATA")
                data = false;
            if (data)
                line.erase(line.find_last_of(' '));
            if (line == "BEGIN_DATA")
                data = true;
            out += line + "\n";
        }
        return out;
    }();
    const std::string non_monotonic = [&] {
        // The patches of R 40 and R 50 on the red edge swap their colours.
        std::string t = surface_file(good, true);
        const std::string r40 = " 40 0 0 ", r50 = " 50 0 0 ";
        const size_t a = t.find(r40), b = t.find(r50);
        const size_t ea = t.find('\n', a), eb = t.find('\n', b);
        const std::string xa = t.substr(a + r40.size(), ea - a - r40.size());
        const std::string xb = t.substr(b + r50.size(), eb - b - r50.size());
        t.replace(b + r50.size(), xb.size(), xa);
        t.replace(a + r40.size(), xa.size(), xb);
        return t;
    }();
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"601 patches", surface_file(short_one, true), "601 patches"},
        {"603 patches", surface_file(extra, true), "603 patches"},
        {"no XYZ_Z", missing_field, "no colours"},
        {"a level off the grid", surface_file(uneven, true), "edge from black"},
        {"Y falling along an edge", non_monotonic, "does not rise"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Measurements m;
        std::string error;
        EXPECT_FALSE(read_surface_measurements_memory(c.text.data(), c.text.size(), "bad.ti3", m, error));
        EXPECT_NE(error.find("bad.ti3: line "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        // The lenient reader takes what it can.
        if (std::string(c.what) != "no XYZ_Z") {
            std::string lenient;
            EXPECT_TRUE(read_measurements_memory(c.text.data(), c.text.size(), "bad.ti3", m, lenient))
                << lenient;
        }
    }
}

// A surface from outside may hold a point that is not a number or lies far off the grid:
// a triangle with a point that is not a finite number crosses nothing, the rest of the map
// is as it was, and a point far out gives a large but finite volume.
TEST(VolumeGrid, PointsThatAreNotNumbersCrossNothing)
{
    const Gamut g = builtin("srgb");
    Mesh lab = lab_mesh(display_surface(g, transfer_of(g), 10), lab_frame(g.white, Adaptation::bradford));
    const VolumeOptions o;
    const double whole = map_volume(cylinder_map(lab, o));
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
        Mesh m = lab;
        m.xyz[3 * 300] = bad;     // L* of one vertex
        m.xyz[3 * 301 + 1] = bad; // a* of another
        const double v = map_volume(cylinder_map(m, o));
        EXPECT_TRUE(std::isfinite(v)) << bad;
        EXPECT_GT(v, 0.0) << bad;
        if (!std::isfinite(bad)) {
            EXPECT_LT(v, whole * 1.01) << bad;
        }
    }
}
