// Volumes of HDR displays: the divergence theorem's invariances, a measurement file's
// figures whatever its rows' order and whatever channel is called red, the refusals, the
// sampling against the converged figure, and what CIELAB sees of a brighter display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "hdr/hdr.h"
#include "hdr/stored.h"

static const std::string idms = GAMUTXY_IDMS_DATA;

static std::string contents(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

static HdrDisplay builtin(const char* key)
{
    HdrDisplay d;
    EXPECT_TRUE(builtin_display(key, d)) << key;
    return d;
}

// The unit cube: exactly 1, and the same bits with its triangles shuffled, each rotated
// and the whole turned inside out.
TEST(EnclosedVolume, OrderRotationAndOrientation)
{
    const HdrDisplay d = builtin("bt2020-1000");
    const Mesh m = space_mesh(display_mesh(d, 9), HdrSpace::ictcp, d, cam16_model({}));
    const double v = enclosed_volume(m);
    EXPECT_GT(v, 0.0);
    Mesh t = m;
    std::mt19937 random(7);
    std::vector<int> order(t.triangle_count());
    for (size_t k = 0; k < order.size(); k++)
        order[k] = (int)k;
    std::shuffle(order.begin(), order.end(), random);
    for (size_t k = 0; k < order.size(); k++)
        for (int c = 0; c < 3; c++)
            t.triangles[3 * k + c] = m.triangles[3 * order[k] + (c + (int)(k % 3)) % 3];
    EXPECT_EQ(enclosed_volume(t), v);
    for (size_t k = 0; k < t.triangles.size(); k += 3)
        std::swap(t.triangles[k + 1], t.triangles[k + 2]);
    EXPECT_EQ(enclosed_volume(t), v);
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(enclosed_volume(cube_surface(identity, 4)), 1.0);
}

// Tetrahedra with random corners, each face's vertices rotated every way: the volume to
// the last bit (a triple product from another vertex rounds differently).
TEST(EnclosedVolume, EachTriangleFromItsLowestVertex)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    static const int faces[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    for (int t = 0; t < 200; t++) {
        SCOPED_TRACE(t);
        Mesh m;
        for (int k = 0; k < 12; k++)
            m.xyz.push_back(u(random));
        m.triangles.assign(faces, faces + 12);
        const double v = enclosed_volume(m);
        for (int turn = 1; turn < 3; turn++) {
            Mesh r = m;
            for (int k = 0; k < 12; k += 3)
                for (int c = 0; c < 3; c++)
                    r.triangles[k + c] = m.triangles[k + (c + turn) % 3];
            EXPECT_EQ(enclosed_volume(r), v);
        }
    }
}

// An additive model's volumes are those of display_mesh's surface, to the last bit: at a
// given level in every space, and refined (each level mapping only the points the last
// lacks) in CAM16-UCS, the last space to settle, from its two finest levels.
TEST(EnclosedVolume, RefinementIsDisplayMeshes)
{
    const std::vector<Gamut> spaces = all_gamuts({});
    const Cam16Model cam = cam16_model({});
    auto volume = [&](const HdrDisplay& d, int levels, int s) {
        const double v = enclosed_volume(space_mesh(display_mesh(d, levels), (HdrSpace)s, d, cam));
        return s == (int)HdrSpace::ictcp ? v * (720.0 * 720.0 * 720.0) : v;
    };
    for (const char* value : {"tv=rec2020,1000,0.05", "dim=srgb,80,0.3"}) {
        SCOPED_TRACE(value);
        HdrDisplay d;
        std::string error;
        ASSERT_TRUE(parse_display(value, spaces, d, error)) << error;
        for (int levels : {9, 17}) {
            HdrOptions o;
            o.levels = levels;
            const HdrVolumes v = display_volumes(d, o);
            for (int s = 0; s < hdr_space_count; s++)
                EXPECT_EQ(v.v[s], volume(d, levels, s)) << levels << " " << s;
        }
        const HdrVolumes refined = display_volumes(d, HdrOptions{});
        const int cam16 = (int)HdrSpace::cam16ucs;
        const double fine = volume(d, refined.levels, cam16),
                     coarse = volume(d, (refined.levels + 1) / 2, cam16);
        EXPECT_EQ(refined.v[cam16], fine + (fine - coarse) / 3.0);
    }
}

// The RGBW LCD's file (XYZ in cd/m2): the same figures to the last bit with its rows
// shuffled, and with its channels relabelled (R, G, B read as G, B, R).
TEST(MeasuredDisplay, RowOrderAndChannelNames)
{
    const std::string text = contents(idms + "/rgbw_lcd_602.txt");
    const size_t begin = text.find("BEGIN_DATA\n") + 11, end = text.find("END_DATA\n", begin);
    ASSERT_LT(begin, end);
    std::vector<std::string> rows;
    std::istringstream in(text.substr(begin, end - begin));
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    std::shuffle(rows.begin(), rows.end(), std::mt19937(11));
    std::string shuffled = text.substr(0, begin);
    for (const std::string& r : rows)
        shuffled += r + "\n";
    shuffled += text.substr(end);
    std::string relabelled = text;
    const std::string fields = "RGB_R\tRGB_G\tRGB_B";
    relabelled.replace(relabelled.find(fields), fields.size(), "RGB_G\tRGB_B\tRGB_R");

    HdrVolumes v[3];
    const std::string* files[3] = {&text, &shuffled, &relabelled};
    for (int i = 0; i < 3; i++) {
        Measurements m;
        HdrDisplay d;
        std::string error;
        ASSERT_TRUE(
            read_solid_measurements_memory(files[i]->data(), files[i]->size(), "lcd.txt", m, error))
            << error;
        ASSERT_TRUE(measured_display(m, d, error)) << error;
        EXPECT_EQ(d.levels, 11);
        EXPECT_NEAR(d.black_luminance, 0.724, 1e-12);
        v[i] = display_volumes(d, HdrOptions{});
    }
    for (int s = 0; s < hdr_space_count; s++) {
        SCOPED_TRACE(s);
        EXPECT_GT(v[0].v[s], 0.0);
        EXPECT_EQ(v[1].v[s], v[0].v[s]);
        EXPECT_EQ(v[2].v[s], v[0].v[s]);
    }
}

// The refusals, each one line with its reason.
TEST(Displays, Refusals)
{
    const std::vector<Gamut> spaces = all_gamuts({});
    const struct {
        const char *value, *reason;
    } cases[] = {
        {"tv=rec2020,1000,1000", "black 1000 cd/m2 at or above the peak 1000"},
        {"tv=rec2020,1000,2000", "at or above the peak"},
        {"tv=rec2020,-5,0", "must not be negative"},
        {"tv=rec2020,1000,-0.1", "must not be negative"},
        {"tv=rec2020,nan,0", "'nan' is not a finite number"},
        {"tv=rec2020,inf,0", "'inf' is not a finite number"},
        {"tv=rec2020,1e400,0", "is not a finite number"},
        {"tv=rec2020,10001,0", "peak 10001 cd/m2 beyond PQ's 10000"},
        {"tv=rec2020,0.5,0", "peak 0.5 cd/m2 below 1: no display"},
        {"tv=rec2020,1000", "expected SPACE,PEAK,BLACK"},
        {"tv=nothing,1000,0", "no space 'nothing'"},
        {"tv=st2086:0.68,0.32,0.265,0.69,0.15,0.06,0.3127,0.329,20000,0.005", "beyond PQ's"},
        {"tv=st2086:0.68,0.32,0.265,0.69,0.15,0.06,0.3127,0.329,1000", "ten numbers"},
        {"tv=st2086:0.68,0.32,0.68,0.32,0.15,0.06,0.3127,0.329,1000,0", "one line"},
        {"t v=rec2020,1000,0", "expected NAME="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        HdrDisplay d;
        std::string error;
        EXPECT_FALSE(parse_display(c.value, spaces, d, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    // A file with its white relative (Y = 1): no absolute luminance.
    Measurements m;
    HdrDisplay d;
    std::string error;
    ASSERT_TRUE(read_solid_measurements(idms + "/synthetic_srgb_602.txt", m, error)) << error;
    EXPECT_FALSE(measured_display(m, d, error));
    EXPECT_NE(error.find("no absolute luminance"), std::string::npos) << error;
    EXPECT_FALSE(five_point_display(m, d, error));
    EXPECT_NE(error.find("no absolute luminance"), std::string::npos) << error;
}

// ST 2086 metadata and a space's name give the same model.
TEST(Displays, St2086EqualsItsSpace)
{
    const std::vector<Gamut> spaces = all_gamuts({});
    HdrDisplay a, b;
    std::string error;
    ASSERT_TRUE(parse_display("a=rec2020,1000,0.005", spaces, a, error)) << error;
    ASSERT_TRUE(parse_display("b=st2086:0.708,0.292,0.170,0.797,0.131,0.046,0.3127,0.3290,1000,"
                              "0.005",
                              spaces, b, error))
        << error;
    for (int k = 0; k < 9; k++)
        EXPECT_NEAR(a.m[k], b.m[k], 1e-9 * 1000) << k;
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(a.white[k], b.white[k], 1e-9 * 1000) << k;
    EXPECT_NEAR(a.white[1], 1000.0, 1e-9);
    EXPECT_NEAR(a.black[1], 0.005, 1e-15);
}

// A synthetic sRGB display at 100 cd/m2 (the white Y = 100 of the file's relative XYZ and
// LUMINANCE_XYZ_CDM2) measured at `levels` encoded levels an edge through the sRGB curve.
static std::string srgb_file(int levels)
{
    const Gamut g = gamut_of(spaces[find_space("srgb")]);
    std::string t = "CGATS.17\nLUMINANCE_XYZ_CDM2 \"95.05 100 108.9\"\nNUMBER_OF_FIELDS 6\n"
                    "BEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n"
                    "BEGIN_DATA\n";
    char b[200];
    const int n = levels - 1;
    for (int r = 0; r <= n; r++)
        for (int gg = 0; gg <= n; gg++)
            for (int bb = 0; bb <= n; bb++) {
                if (r != 0 && r != n && gg != 0 && gg != n && bb != 0 && bb != n)
                    continue;
                const int code[3] = {(int)std::lround(255.0 * r / n),
                                     (int)std::lround(255.0 * gg / n),
                                     (int)std::lround(255.0 * bb / n)};
                double lin[3], xyz[3];
                for (int c = 0; c < 3; c++)
                    lin[c] = decode(Transfer{}, code[c] / 255.0);
                for (int k = 0; k < 3; k++)
                    xyz[k] = 100.0 * ((g.m[3 * k] * lin[0] + g.m[3 * k + 1] * lin[1]) +
                                      g.m[3 * k + 2] * lin[2]);
                std::snprintf(b, sizeof b, "%d %d %d %.17g %.17g %.17g\n", code[0], code[1],
                              code[2], xyz[0], xyz[1], xyz[2]);
                t += b;
            }
    return t + "END_DATA\n";
}

// The 386-point (9 levels) and 602-point (11 levels) surfaces of an additive display and
// its five-point model against the converged figure, in every space. The five-point model
// is the converged model itself (to rounding); the grids lie below it by the flat
// triangles' shortfall, which the bounds below record as measured (docs/hdr.md).
TEST(Sampling, GridsAndFivePointsAgainstConverged)
{
    const HdrVolumes converged = display_volumes(builtin("bt709-100"), HdrOptions{});
    // clang-format off
    // Measured shortfalls, %: ICtCp, CIELAB of the peak, of 203, CAM16-UCS, Jzazbz.
    const struct {
        int levels;
        double bound[hdr_space_count];
    } cases[] = {
        {9,  {2.5,  0.5, 0.5, 3.0,  0.5}},  // -2.05 -0.41 -0.42 -2.57 -0.44
        {11, {1.75, 0.5, 0.5, 2.25, 0.5}},  // -1.45 -0.28 -0.26 -1.81 -0.28
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        const std::string text = srgb_file(c.levels);
        Measurements m;
        HdrDisplay d, five;
        std::string error;
        ASSERT_TRUE(read_solid_measurements_memory(text.data(), text.size(), "s.txt", m, error))
            << error;
        ASSERT_TRUE(measured_display(m, d, error)) << error;
        ASSERT_TRUE(five_point_display(m, five, error)) << error;
        EXPECT_EQ(d.levels, c.levels);
        const HdrVolumes grid = display_volumes(d, HdrOptions{});
        const HdrVolumes model = display_volumes(five, HdrOptions{});
        for (int s = 0; s < hdr_space_count; s++) {
            SCOPED_TRACE(s);
            const double off = 100.0 * (grid.v[s] / converged.v[s] - 1.0);
            EXPECT_LT(std::fabs(off), c.bound[s]);
            EXPECT_NEAR(model.v[s], converged.v[s], 1e-4 * converged.v[s]);
        }
    }
}

// CIELAB of the peak white cannot tell BT.2020 at 1,000 cd/m2 from 10,000; of the diffuse
// white it counts ten times the colours where ICtCp counts under twice as many.
TEST(Figures, WhatCielabSeesOfABrighterDisplay)
{
    const HdrVolumes a = display_volumes(builtin("bt2020-1000"), HdrOptions{});
    const HdrVolumes b = display_volumes(builtin("bt2020-10000"), HdrOptions{});
    const int ictcp = (int)HdrSpace::ictcp, peak = (int)HdrSpace::lab_peak,
              diffuse = (int)HdrSpace::lab_diffuse;
    EXPECT_NEAR(b.v[peak] / a.v[peak], 1.0, 1e-5);
    EXPECT_GT(b.v[diffuse] / a.v[diffuse], 9.0);
    EXPECT_LT(b.v[ictcp] / a.v[ictcp], 2.0);
    EXPECT_GT(b.v[ictcp] / a.v[ictcp], 1.5);
    // Shares: BT.709 at 100 cd/m2 lies inside BT.2020 at 1,000 (to the maps' resolution).
    HdrOptions o;
    const CylinderMap small = itp_map(builtin("bt709-100"), o, o.map_levels);
    const CylinderMap large = itp_map(builtin("bt2020-1000"), o, o.map_levels);
    EXPECT_NEAR(intersection_volume(small, large) / map_volume(small), 1.0, 1e-3);
    EXPECT_NEAR(itp_map_volume(small), display_volumes(builtin("bt709-100"), o).v[ictcp],
                0.005 * itp_map_volume(small));
}

// The figures the build stored are those the functions give, to the last bit.
TEST(Figures, StoredReferencesAreComputed)
{
    ASSERT_EQ(stored_hdr_count, (int)hdr_reference_keys.size());
    const HdrOptions o;
    const HdrDisplay a = builtin("bt709-100"), b = builtin("p3-1000");
    const HdrVolumes v = display_volumes(a, o);
    EXPECT_EQ(std::string(stored_hdr[0].key), "bt709-100");
    for (int s = 0; s < hdr_space_count; s++)
        EXPECT_EQ(stored_hdr[0].volume[s], v.v[s]) << s;
    EXPECT_EQ(stored_hdr[0].levels, v.levels);
    const CylinderMap ma = itp_map(a, o, o.map_levels), mb = itp_map(b, o, o.map_levels);
    EXPECT_EQ(stored_hdr[1].covers[0], intersection_volume(mb, ma) / map_volume(ma));
    EXPECT_EQ(stored_hdr[0].covers[1], intersection_volume(ma, mb) / map_volume(mb));
    // The maps, which a display's shares of the references take.
    for (int i = 0; i < stored_hdr_count; i++) {
        SCOPED_TRACE(stored_hdr[i].key);
        const CylinderMap m = itp_map(builtin(stored_hdr[i].key), o, o.map_levels);
        const StoredHdr& s = stored_hdr[i];
        ASSERT_EQ(s.map_chroma_count, m.chroma.size());
        EXPECT_TRUE(std::equal(m.first.begin(), m.first.end(), s.map_first));
        EXPECT_TRUE(std::equal(m.chroma.begin(), m.chroma.end(), s.map_chroma));
    }
}

// A display's shares of the references are the same whether their maps come from the
// build or are made (under options the build stored nothing for).
TEST(Figures, SharesOfStoredReferences)
{
    HdrDisplay tv;
    std::string error;
    ASSERT_TRUE(parse_display("tv=rec2020,1000,0.05", all_gamuts({}), tv, error)) << error;
    std::vector<HdrDisplay> refs;
    for (const std::string& key : hdr_reference_keys)
        refs.push_back(builtin(key.c_str()));
    HdrOptions made;
    made.max_levels = 17; // another refinement: the shares do not depend on it
    const HdrFigures a = hdr_figures({tv}, refs, HdrOptions{}), b = hdr_figures({tv}, refs, made);
    for (size_t r = 0; r < refs.size(); r++)
        EXPECT_EQ(a.covers[0][r], b.covers[0][r]) << refs[r].key;
}
