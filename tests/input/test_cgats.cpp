// CGATS measurement files: the real FOGRA39L characterisation data where Debian's
// icc-profiles-free is installed, RGB cube surfaces written here from the sRGB matrix
// (where a linear encoding makes the triangulated surface exact), and every refusal with
// its line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gamut/gamut.h"
#include "input/input.h"
#include "input/text.h"
#include "volume/volume.h"

static const char* const fogra39 = "/usr/share/color/icc/FOGRA39L.ti3";

static bool read_text(const std::string& text, Measurements& m, std::string& error,
                      const std::string& name = "test.ti3")
{
    return read_measurements_memory(text.data(), text.size(), name, m, error);
}

// Closed and consistently oriented: every edge a -> b of a triangle once, and b -> a once.
static void expect_closed(const Mesh& mesh)
{
    std::map<std::pair<int, int>, int> edges;
    for (int t = 0; t < mesh.triangle_count(); t++)
        for (int e = 0; e < 3; e++) {
            const int a = mesh.triangles[3 * t + e], b = mesh.triangles[3 * t + (e + 1) % 3];
            ASSERT_TRUE(a >= 0 && a < mesh.vertex_count() && b >= 0 && b < mesh.vertex_count());
            edges[{a, b}]++;
        }
    for (const auto& [edge, count] : edges) {
        EXPECT_EQ(count, 1) << edge.first << " -> " << edge.second;
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u)
            << "no triangle runs " << edge.second << " -> " << edge.first;
    }
}

// FOGRA39L: 1617 CMYK patches with XYZ and LAB, D50; patches 1 and 1617 (or wherever the
// paper white is) hold the paper white.
TEST(Cgats, Fogra39)
{
    std::ifstream in(fogra39, std::ios::binary);
    if (!in)
        GTEST_SKIP() << fogra39 << " is not installed (Debian package icc-profiles-free)";
    std::stringstream text;
    text << in.rdbuf();
    Measurements m;
    std::string error;
    ASSERT_TRUE(read_measurements(fogra39, m, error)) << error;
    ASSERT_EQ(m.patches.size(), 1617u);
    EXPECT_TRUE(m.has_solid); // CMYK: the press's boundary from its patches (press_solid)
    EXPECT_EQ(m.gamut.solid.vertex_count(), 12290);
    EXPECT_EQ(m.gamut.key, "FOGRA39L");
    EXPECT_EQ(m.gamut.name, "FOGRA39L");
    EXPECT_FALSE(m.gamut.matrix);
    // The paper white, 84.48 87.62 74.57 in the file: x 0.3425, y 0.3552, within 0.005 of D50.
    EXPECT_EQ(m.patches[0].label, "1");
    EXPECT_EQ(m.patches[0].Y, 1.0);
    EXPECT_EQ(m.patches[0].X, 84.48 / 87.62);
    EXPECT_EQ(m.gamut.white_name, "D50");
    EXPECT_NEAR(m.gamut.white.x, 84.48 / (84.48 + 87.62 + 74.57), 1e-15);
    // Patch 9 (M 100): 33.03 16.79 15.01.
    EXPECT_EQ(m.patches[8].Y, 16.79 / 87.62);
    // The outline holds every patch's chromaticity.
    ASSERT_GE(m.gamut.outline.size(), 3u);
    EXPECT_GT(polygon_area(m.gamut.outline), 0.0);
    for (const ColourPoint& p : m.patches) {
        const double s = p.X + p.Y + p.Z, x = p.X / s, y = p.Y / s;
        const auto& o = m.gamut.outline;
        for (size_t i = 0; i < o.size(); i++) {
            const Point2d a = o[i], b = o[(i + 1) % o.size()];
            ASSERT_GE((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x), -1e-12) << p.label;
        }
    }

    // The same file with its XYZ fields renamed: the LAB values (two decimals, D50) give
    // the same colours to the rounding of L*a*b*, 0.005, which moves Y by at most 0.0006.
    std::string lab = text.str();
    for (size_t at; (at = lab.find("XYZ_")) != std::string::npos;)
        lab.replace(at, 4, "XXX_");
    Measurements from_lab;
    ASSERT_TRUE(read_text(lab, from_lab, error)) << error;
    ASSERT_EQ(from_lab.patches.size(), m.patches.size());
    double worst = 0.0;
    for (size_t i = 0; i < m.patches.size(); i++) {
        worst = std::max(worst, std::fabs(from_lab.patches[i].X - m.patches[i].X));
        worst = std::max(worst, std::fabs(from_lab.patches[i].Y - m.patches[i].Y));
        worst = std::max(worst, std::fabs(from_lab.patches[i].Z - m.patches[i].Z));
    }
    EXPECT_LT(worst, 1e-3);
}

// An RGB measurement file of the patches at the given device values (0..top), XYZ from
// the sRGB matrix with a linear encoding: XYZ = 100 M rgb / top. `order` names the
// device channel each file column holds.
static std::string rgb_file(const std::vector<std::vector<double>>& rgb, double top,
                            const char* order = "RGB")
{
    double m[9];
    rgb_to_xyz(spaces[find_space("srgb")], m);
    std::ostringstream s;
    s << "CTI3\n\nDESCRIPTOR \"test display\"\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
         "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\nNUMBER_OF_SETS "
      << rgb.size() << "\nBEGIN_DATA\n";
    char line[256];
    for (size_t i = 0; i < rgb.size(); i++) {
        double c[3];
        for (int k = 0; k < 3; k++)
            c[k] = rgb[i][order[k] == 'R' ? 0 : order[k] == 'G' ? 1 : 2];
        double xyz[3];
        for (int r = 0; r < 3; r++)
            xyz[r] = 100.0 *
                     (m[3 * r] * rgb[i][0] + m[3 * r + 1] * rgb[i][1] + m[3 * r + 2] * rgb[i][2]) /
                     top;
        std::snprintf(line, sizeof line, "%zu %.17g %.17g %.17g %.17g %.17g %.17g\n", i + 1, c[0],
                      c[1], c[2], xyz[0], xyz[1], xyz[2]);
        s << line;
    }
    s << "END_DATA\n";
    return s.str();
}

// The points of an n-level grid from 0 to top, only the surface's or all.
static std::vector<std::vector<double>> grid(int n, double top, bool surface_only)
{
    std::vector<std::vector<double>> p;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < n; k++) {
                const bool surface =
                    i == 0 || j == 0 || k == 0 || i == n - 1 || j == n - 1 || k == n - 1;
                if (surface || !surface_only)
                    p.push_back({top * i / (n - 1), top * j / (n - 1), top * k / (n - 1)});
            }
    return p;
}

// The cube's surface on a grid becomes a closed outward mesh; with a linear encoding its
// faces are flat, so the volume inside is exactly the parallelepiped's, |det M|.
TEST(Cgats, RgbCubeSurface)
{
    double m[9];
    rgb_to_xyz(spaces[find_space("srgb")], m);
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    const double white_y = m[3] + m[4] + m[5];
    const double volume = det / (white_y * white_y * white_y);
    auto surface = grid(11, 100, true);
    auto missing = surface;
    missing.erase(missing.begin() + 300);
    auto repeated = grid(5, 100, true);
    repeated.push_back({100, 50, 0});
    repeated.push_back({0, 0, 0});
    auto extra = grid(5, 100, true);
    extra.push_back({33, 33, 33}); // a grey off the grid
    extra.push_back({100, 37, 0}); // on the surface, off the grid
    auto uneven = grid(3, 100, true);
    for (auto& p : uneven)
        for (double& c : p)
            c = c == 50 ? 40 : c;
    auto profiling = grid(6, 100, false); // a profiling set: 216 on the grid, 15 greys off it
    for (int g = 1; g <= 15; g++)
        profiling.push_back({6.0 * g + 1, 6.0 * g + 1, 6.0 * g + 1});
    auto ragged = grid(3, 100, true);
    ragged.push_back({25, 0, 0}); // a red level the other channels lack
    const struct {
        const char* what;
        std::vector<std::vector<double>> rgb;
        double top;
        const char* order;
        bool solid;
        int vertices;
    } cases[] = {
        {"11-level surface, 0..100", surface, 100, "RGB", true, 602},
        {"11-level surface, 0..1", grid(11, 1, true), 1, "RGB", true, 602},
        {"full 5x5x5 grid", grid(5, 100, false), 100, "RGB", true, 98},
        {"231 patches holding a 6x6x6 grid", profiling, 100, "RGB", true, 152},
        {"11-level surface, 8-bit codes", grid(11, 255, true), 255, "RGB", true, 602},
        {"repeated patches averaged", repeated, 100, "RGB", true, 98},
        {"patches off the grid", extra, 100, "RGB", true, 98},
        {"columns in B, G, R order", surface, 100, "BGR", true, 602},
        {"a surface point missing", missing, 100, "RGB", false, 0},
        {"levels unevenly spaced", uneven, 100, "RGB", true, 26},
        {"a level in one channel only", ragged, 100, "RGB", false, 0},
        {"two levels: the corners", grid(2, 100, false), 100, "RGB", true, 8},
        {"no white: top level 90", grid(3, 90, false), 100, "RGB", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Measurements g;
        std::string error;
        ASSERT_TRUE(read_text(rgb_file(c.rgb, c.top, c.order), g, error, "dir/display.ti3"))
            << error;
        EXPECT_EQ(g.patches.size(), c.rgb.size()); // every patch counts, solid or not
        EXPECT_EQ(g.gamut.key, "display");
        EXPECT_EQ(g.gamut.name, "test display");
        ASSERT_EQ(g.has_solid, c.solid);
        if (!c.solid) {
            EXPECT_EQ(g.gamut.solid.vertex_count(), 0);
            continue;
        }
        EXPECT_EQ(g.gamut.white_name, "D65");
        ASSERT_EQ(g.gamut.solid.vertex_count(), c.vertices);
        EXPECT_EQ(g.gamut.solid.triangle_count(), 2 * (c.vertices - 2)); // Euler: V - E + F = 2
        expect_closed(g.gamut.solid);
        EXPECT_NEAR(mesh_volume(g.gamut.solid), volume, 1e-12 * volume);
    }
}

// L*a*b* of 100, 0, 0 is the white the file's weighting names, exactly: CIE 15's D50 by
// default, D65 where the header says so (a mistyped Zn moves every LAB file's volume).
TEST(Cgats, LabWhitesAreTheNamedIlluminants)
{
    const struct {
        const char* header;
        double X, Z;
    } cases[] = {{"", 0.96422, 0.82521}, {"WEIGHTING_FUNCTION \"ILLUMINANT, D65\"\n", 0.95047, 1.08883}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        const std::string file = std::string("CGATS.17\n") + c.header +
                                 "BEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\n"
                                 "END_DATA_FORMAT\nBEGIN_DATA\n"
                                 "1 100 100 100 100 0 0\n2 100 0 0 54 80 67\n3 0 100 0 88 -86 83\n"
                                 "4 0 0 100 30 68 -112\nEND_DATA\n";
        Measurements m;
        std::string error;
        ASSERT_TRUE(read_text(file, m, error)) << error;
        EXPECT_EQ(m.patches[0].X, c.X);
        EXPECT_EQ(m.patches[0].Y, 1.0);
        EXPECT_EQ(m.patches[0].Z, c.Z);
    }
}

// Each refusal once, with its line where there is one. The base file reads.
TEST(Cgats, Errors)
{
    const std::string base = "CGATS.17\n"                                      // 1
                             "NUMBER_OF_FIELDS 7\n"                            // 2
                             "BEGIN_DATA_FORMAT\n"                             // 3
                             "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\n" // 4
                             "END_DATA_FORMAT\n"                               // 5
                             "NUMBER_OF_SETS 2\n"                              // 6
                             "BEGIN_DATA\n"                                    // 7
                             "1 100 100 100 95.05 100 108.9\n"                 // 8
                             "2 100 0 0 41.24 21.26 1.93\n"                    // 9
                             "END_DATA\n";                                     // 10
    Measurements ok;
    std::string error;
    ASSERT_TRUE(read_text(base, ok, error)) << error;
    ASSERT_EQ(ok.patches.size(), 2u);
    EXPECT_EQ(ok.patches[1].Y, 0.2126);

    // The base file with each (from, to) replaced once, in order.
    auto edit = [&](std::initializer_list<std::pair<std::string, std::string>> edits) {
        std::string s = base;
        for (const auto& [from, to] : edits) {
            const size_t at = s.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                s.replace(at, from.size(), to);
        }
        return s;
    };
    const std::string row8 = "1 100 100 100 95.05 100 108.9\n",
                      row9 = "2 100 0 0 41.24 21.26 1.93\n";
    const struct {
        std::string text, message;
    } cases[] = {
        {"", "test.ti3: empty file"},
        {"hello, this is not a measurement file\nat all\n",
         "test.ti3: not a CGATS file (its first line names no file type)"},
        {edit({{"NUMBER_OF_SETS 2", "NUMBER_OF_SETS 3"}}),
         "test.ti3: line 10: NUMBER_OF_SETS is '3' but the data has 2 rows"},
        {edit({{"NUMBER_OF_FIELDS 7", "NUMBER_OF_FIELDS 6"}}),
         "test.ti3: line 2: NUMBER_OF_FIELDS is '6' but the data format has 7 fields"},
        {edit({{"RGB_R RGB_G RGB_B", "D_RED D_GREEN D_BLUE"}}),
         "test.ti3: line 3: no device values (fields RGB_R, RGB_G, RGB_B or CMYK_C, CMYK_M, "
         "CMYK_Y, CMYK_K)"},
        {edit({{"XYZ_X XYZ_Y XYZ_Z", "XYY_X XYY_Y XYY_CAPY"}}),
         "test.ti3: line 3: no colours (fields XYZ_X, XYZ_Y, XYZ_Z or LAB_L, LAB_A, LAB_B)"},
        {edit({{"NUMBER_OF_SETS 2", "NUMBER_OF_SETS 0"}, {row8, ""}, {row9, ""}}),
         "test.ti3: line 7: no patches"},
        {edit({{"2 100 0 0 41.24", "2 100 0 41.24"}}),
         "test.ti3: line 9: 6 values where the data format has 7 fields"},
        {edit({{"100 108.9", "100 108.9 7"}, {"2 100 0 0 41.24", "2 100 0 41.24"}}),
         "test.ti3: line 8: 8 values where the data format has 7 fields"},
        {edit({{"21.26", "2l.26"}}), "test.ti3: line 9: '2l.26' is not a number (XYZ_Y)"},
        {edit({{"21.26", "-"}}), "test.ti3: line 9: '-' is not a number (XYZ_Y)"},
        {edit({{"21.26", "0x15"}}), "test.ti3: line 9: '0x15' is not a number (XYZ_Y)"},
        {edit({{"21.26", "-21.26"}}), "test.ti3: line 9: negative XYZ_Y '-21.26'"},
        {edit({{"2 100 0 0", "2 100 -1 0"}}),
         "test.ti3: line 9: negative device value '-1' (RGB_G)"},
        {edit({{"2 100 0 0", "2 256 0 0"}}),
         "test.ti3: line 9: device values up to 256: expected 0..1, 0..100 (percent) or 0..255 "
         "(8-bit codes)"},
        {edit({{"95.05 100 108.9", "0 0 0"}, {"41.24 21.26 1.93", "0 0 0"}}),
         "test.ti3: no patch has a positive Y"},
        {edit({{"NUMBER_OF_SETS 2", "NUMBER_OF_SETS 2\n.INCLUDE \"/etc/passwd\""}}),
         "test.ti3: line 7: .INCLUDE is not allowed"},
        {edit({{"END_DATA\n", "END_DATA\n$include 'x'\n"}}),
         "test.ti3: line 11: $INCLUDE is not allowed"},
        {edit({{"END_DATA\n", ""}}), "test.ti3: line 7: the data has no END_DATA"},
        {edit({{"CGATS.17\n", "CGATS.17\nDESCRIPTOR \"open\n"}}),
         "test.ti3: line 2: a quoted value is not closed on its line"},
        {edit({{"CGATS.17\n", "CGATS.17\nCGV_DISPLAY_TYPE REFLECTIVE\n"}}),
         "test.ti3: line 2: a reflective display needs its white, "
         "ILLUMINATION_PERFECT_DIFFUSE_REFLECTOR_XYZ"},
        {edit({{"CGATS.17\n", "CGATS.17\nLUMINANCE_XYZ_CDM2 \"95 0 109\"\n"}}),
         "test.ti3: line 2: LUMINANCE_XYZ_CDM2 is '95 0 109': expected the X Y Z of a white, "
         "Y above 0"},
        {edit({{"21.26", std::string("21\0.26", 6)}}),
         "test.ti3: line 9: a NUL byte: not a text file"},
        {edit({{"CGATS.17\n", "CGATS.17\nWEIGHTING_FUNCTION \"ILLUMINANT, A\"\n"},
               {"XYZ_X XYZ_Y XYZ_Z", "LAB_L LAB_A LAB_B"}}),
         "test.ti3: line 4: L*a*b* relative to illuminant 'A': only D50 and D65 are known "
         "(give XYZ_X, XYZ_Y, XYZ_Z)"},
        {edit({{"XYZ_X XYZ_Y XYZ_Z", "LAB_L LAB_A LAB_B"}, {"41.24 21.26 1.93", "50 0 300"}}),
         "test.ti3: line 9: L*a*b* gives a negative Z"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        Measurements m;
        m.patches.push_back({"kept", 1, 2, 3});
        error.clear();
        EXPECT_FALSE(read_text(cases[i].text, m, error));
        EXPECT_EQ(error, cases[i].message);
        ASSERT_EQ(m.patches.size(), 1u); // the result untouched
        EXPECT_EQ(m.patches[0].label, "kept");
    }
    Measurements m;
    EXPECT_FALSE(read_measurements("/nonexistent/FOGRA39L.ti3", m, error));
    EXPECT_EQ(error, "/nonexistent/FOGRA39L.ti3: No such file or directory");
}

// The forms real files take, each read to the same patches as the plain file; the reader
// notes what it had to assume (the device values' scale) and nothing else.
TEST(Cgats, ToleratedForms)
{
    const std::string base = "CGATS.17\n"
                             "DESCRIPTOR \"a display\"\n"
                             "NUMBER_OF_FIELDS 7\n"
                             "BEGIN_DATA_FORMAT\n"
                             "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\n"
                             "END_DATA_FORMAT\n"
                             "NUMBER_OF_SETS 2\n"
                             "BEGIN_DATA\n"
                             "1 100 100 100 95.05 100 108.9\n"
                             "2 100 0 0 41.24 21.26 1.93\n"
                             "END_DATA\n";
    // `base` with every `from` replaced by `to`, and every `from2` by `to2`.
    auto replaced = [&](const std::string& from, const std::string& to,
                        const std::string& from2 = "", const std::string& to2 = "") {
        std::string s = base;
        for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
            s.replace(at, from.size(), to);
        for (size_t at = 0; !from2.empty() && (at = s.find(from2, at)) != std::string::npos;
             at += to2.size())
            s.replace(at, from2.size(), to2);
        return s;
    };
    const std::string codes = replaced("1 100 100 100", "1 255 255 255", "2 100 0 0", "2 255 0 0");
    const std::string unit = replaced("1 100 100 100", "1 1 1 1", "2 100 0 0", "2 1 0 0");
    const struct {
        const char* what;
        std::string text;
        const char* name;
        const char* note;
    } cases[] = {
        {"as written", base, "a display", ""},
        {"no NUMBER_OF_FIELDS", replaced("NUMBER_OF_FIELDS 7\n", ""), "a display", ""},
        {"no NUMBER_OF_SETS", replaced("NUMBER_OF_SETS 2\n", ""), "a display", ""},
        {"a value of several words", replaced("\"a display\"", "a\t  display"), "a display", ""},
        {"tabs", replaced(" ", "\t"), "a display", ""}, // a tab in a name shown as a space
        {"CR LF", replaced("\n", "\r\n"), "a display", ""},
        {"CR", replaced("\n", "\r"), "a display", ""},
        {"a byte-order mark", "\xEF\xBB\xBF" + base, "a display", ""},
        {"an include directive's word in a value", replaced("a display", "see .INCLUDE a"),
         "see .INCLUDE a", ""},
        {"SampleID, declared", replaced("SAMPLE_ID", "SampleID").insert(9, "KEYWORD SampleID\n"),
         "a display", ""},
        {"a calibration table first",
         replaced("CGATS.17\n", "CAL\nBEGIN_DATA_FORMAT\nRGB_I RGB_R RGB_G RGB_B\n"
                                "END_DATA_FORMAT\nBEGIN_DATA\n0 0 0 0\n1 100 100 100\nEND_DATA\n"
                                "CGATS.17\n"),
         "a display", ""},
        {"8-bit codes", codes, "a display",
         "test.ti3: device values read as 8-bit codes 0..255 (the file does not say; the "
         "largest is 255)"},
        {"0..1", unit, "a display",
         "test.ti3: device values read as 0..1 (the file does not say; the largest is 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Measurements m;
        std::string error;
        ASSERT_TRUE(read_text(c.text, m, error)) << error;
        ASSERT_EQ(m.patches.size(), 2u);
        EXPECT_EQ(m.patches[1].label, "2");
        EXPECT_EQ(m.patches[1].Y, 0.2126);
        EXPECT_EQ(m.gamut.name, c.name);
        EXPECT_EQ(m.white_luminance, 0.0); // relative: the white at Y = 100
        if (*c.note) {
            ASSERT_EQ(m.notes.size(), 1u);
            EXPECT_EQ(m.notes[0], c.note);
        } else {
            EXPECT_TRUE(m.notes.empty()) << m.notes[0];
        }
    }
}

// The white's absolute luminance where the file gives it: Argyll's keyword (the table at
// Y = 100), or a table in cd/m2; patches relative to the white either way.
TEST(Cgats, WhiteLuminance)
{
    const std::string table = "BEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\n"
                              "END_DATA_FORMAT\nBEGIN_DATA\n100 100 100 %s\n100 0 0 %s\n"
                              "END_DATA\n";
    auto file = [&](const char* header, const char* white, const char* red) {
        char text[512];
        std::snprintf(text, sizeof text, table.c_str(), white, red);
        return std::string("CTI3\n") + header + text;
    };
    const struct {
        const char* what;
        std::string text;
        double luminance;
        size_t notes;
    } cases[] = {
        {"LUMINANCE_XYZ_CDM2",
         file("LUMINANCE_XYZ_CDM2 \"114.1 120.0 130.7\"\n", "95.05 100 108.9", "41.24 21.26 1.93"),
         120.0, 0},
        {"absolute table", file("", "114.06 120 130.68", "49.488 25.512 2.316"), 120.0, 1},
        {"relative at 1", file("", "0.9505 1 1.089", "0.4124 0.2126 0.0193"), 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Measurements m;
        std::string error;
        ASSERT_TRUE(read_text(c.text, m, error)) << error;
        EXPECT_EQ(m.white_luminance, c.luminance);
        EXPECT_EQ(m.notes.size(), c.notes);
        EXPECT_NEAR(m.patches[1].Y, 0.2126, 1e-15);
        EXPECT_EQ(m.patches[0].Y, 1.0);
    }
}

// The three display measurement files as the field writes them: 8-bit codes, tabs,
// keywords of several unquoted words, no NUMBER_OF_FIELDS, absolute XYZ, a reflective
// display's white. Their CIELAB volumes (idms, Bradford to D50, 100 x 360 cells).
TEST(Cgats, DisplayMeasurementFiles)
{
    const std::string dir = GAMUTXY_IDMS_DATA;
    const struct {
        const char* file;
        double luminance;
        const char* white_name;
        double white_patch_y; // the RGB white's Y relative to the white used
        double volume;
    } cases[] = {
        // the method's own reference figure for its synthetic sRGB: 830,732
        {"synthetic_srgb_602.txt", 0.0, "D65", 1.0, 830732},
        {"rgbw_lcd_602.txt", 698.702, "measured", 1.0, 486431},
        {"reflective_display_602.txt", 0.0, "measured", 52.439 / 100.0, 110868},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Measurements m;
        std::string error;
        ASSERT_TRUE(read_solid_measurements(dir + "/" + c.file, m, error)) << error;
        ASSERT_EQ(m.patches.size(), 602u);
        ASSERT_TRUE(m.has_solid);
        EXPECT_EQ(m.gamut.solid.vertex_count(), 602);
        expect_closed(m.gamut.solid);
        EXPECT_EQ(m.white_luminance, c.luminance);
        EXPECT_EQ(m.gamut.white_name, c.white_name);
        EXPECT_EQ(m.patches[430].label, "431"); // RGB 255 255 255
        EXPECT_NEAR(m.patches[430].Y, c.white_patch_y, 1e-15);
        ASSERT_FALSE(m.notes.empty());
        EXPECT_NE(m.notes[0].find("8-bit codes 0..255"), std::string::npos);
        const double v = map_volume(gamut_map(m.gamut, VolumeOptions{}));
        EXPECT_EQ(std::round(v), c.volume);
        // The strict 602-patch layout holds them too.
        Measurements strict;
        EXPECT_EQ(read_surface_measurements(dir + "/" + c.file, strict, error),
                  std::string(c.file) != "rgbw_lcd_602.txt")
            << error;
    }
    // The reflective display's white: the perfect diffuse reflector, 102 100 63.7.
    Measurements m;
    std::string error;
    ASSERT_TRUE(read_measurements(dir + "/reflective_display_602.txt", m, error)) << error;
    EXPECT_NEAR(m.gamut.white.x, 102.0 / (102.0 + 100.0 + 63.7), 1e-15);
}

// A set refused for a volume: one line saying which grid or which faces are missing.
TEST(Cgats, SolidRefusals)
{
    auto lacking = grid(3, 100, false);
    lacking.erase(lacking.begin() + 24); // RGB 100 100 0
    auto short_edge = grid(3, 100, true);
    for (auto& p : short_edge)
        for (double& v : p)
            v = v == 100 ? 90 : v;
    short_edge.push_back({100, 100, 100});
    const struct {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"a surface point missing", rgb_file(lacking, 100),
         "display.ti3: no solid: the surface of the 3-level grid (0, 50, .., 100) lacks 1 of "
         "its 26 points, the first at RGB 100 100 0"},
        {"edges short of the maximum", rgb_file(short_edge, 100),
         "display.ti3: no solid: the edges from black run from 0 to 90, not 0 to 100: no grid "
         "of the RGB cube"},
        {"CMYK",
         "CGATS.17\nBEGIN_DATA_FORMAT\nCMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z\n"
         "END_DATA_FORMAT\nBEGIN_DATA\n0 0 0 0 96 100 82\n100 0 0 0 20 30 60\nEND_DATA\n",
         "display.ti3: no solid: no patch at C 0 M 100 Y 0 K 0, a corner of the face C 0 K 0 "
         "(M and Y running)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Measurements m;
        std::string error;
        EXPECT_TRUE(read_text(c.text, m, error, "display.ti3")) << error;
        EXPECT_FALSE(m.has_solid);
        EXPECT_FALSE(
            read_solid_measurements_memory(c.text.data(), c.text.size(), "display.ti3", m, error));
        EXPECT_EQ(error, c.message);
    }
    // Y falling along an edge by more than the noise of a saturating display (1 % of the
    // edge's brightest): the columns and colours do not belong together.
    std::string falling = rgb_file(grid(3, 100, true), 100);
    const size_t red = falling.find(" 100 0 0 ");
    const size_t half = falling.find(" 50 0 0 ");
    ASSERT_NE(red, std::string::npos);
    ASSERT_NE(half, std::string::npos);
    const std::string red_xyz = falling.substr(red + 9, falling.find('\n', red) - red - 9);
    const std::string half_xyz = falling.substr(half + 8, falling.find('\n', half) - half - 8);
    falling.replace(red + 9, red_xyz.size(), half_xyz); // R 100 gets R 50's colour ..
    falling.replace(falling.find(" 50 0 0 ") + 8, half_xyz.size(), red_xyz); // .. and back
    Measurements m;
    std::string error;
    EXPECT_FALSE(
        read_solid_measurements_memory(falling.data(), falling.size(), "display.ti3", m, error));
    EXPECT_NE(error.find("Y does not rise along the R edge from black (at 100)"), std::string::npos)
        << error;
}

// The web build reads numbers by its own syntax check and strtod: every string must get
// the answer, and the value to the bit, that from_chars gives here.
TEST(Numbers, ReadAlikeByStrtodAndFromChars)
{
    const char* const cases[] = {
        "0",     "-0",     "1",     "12.5", ".5",       "5.",
        "-.5",   "1e3",    "1E-3",  "1e+3", "2.5e-310", "0.1000000000000000055511151231257827",
        "1e400", "-1e400", "",      "-",    ".",        "e5",
        "1e",    "1e+",    "1.2.3", "--1",  "+-1",      " 1",
        "1 ",    "0x10",   "inf",   "nan",  "Infinity", "1,5",
        "1d3",   "١",      "12a",   "1e5x",
    };
    for (const char* c : cases) {
        double a = -7, b = -7;
        const bool by_from_chars = parse_number(c, a);
        const bool by_strtod = parse_number_by_strtod(c, b);
        EXPECT_EQ(by_from_chars, by_strtod) << "'" << c << "'";
        if (by_from_chars && by_strtod) {
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "'" << c << "'";
        }
    }
}

// Only finite numbers come out, whatever the scale of a file's XYZ: a white near 1e308
// (whose sum overflows) or 1e-300 keeps its chromaticity; a patch that is infinite
// relative to its white, or whites too large to add, are refused with the line.
TEST(Cgats, ExtremeScalesGiveFiniteFiguresOrAReason)
{
    auto file = [](const char* rows) {
        return std::string("CGATS.17\nBEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\n"
                           "END_DATA_FORMAT\nBEGIN_DATA\n") +
               rows + "END_DATA\n";
    };
    for (const char* scale : {"1e308", "1e-300"}) {
        SCOPED_TRACE(scale);
        const std::string s = scale;
        const std::string text = file(("100 0 0 " + s + " " + s + " " + s + "\n0 100 0 " + s +
                                       " " + s + " " + s + "\n0 0 100 " + s + " " + s + " " + s +
                                       "\n100 100 100 " + s + " " + s + " " + s + "\n")
                                          .c_str());
        Measurements m;
        std::string error;
        ASSERT_TRUE(read_measurements_memory(text.data(), text.size(), "scale.ti3", m, error))
            << error;
        EXPECT_NEAR(m.gamut.white.x, 1.0 / 3.0, 1e-15);
        EXPECT_NEAR(m.gamut.white.y, 1.0 / 3.0, 1e-15);
    }
    const struct {
        const char* rows;
        const char* error;
    } refused[] = {
        {"100 0 0 1e300 1e-301 1e300\n100 100 100 1e-300 1e-300 1e-300\n",
         "huge.ti3: line 6: XYZ too large for the white's Y 1e-300: not a colour of this device"},
        {"100 100 100 1e308 1e308 1e308\n100 100 100 1e308 1e308 1e308\n",
         "huge.ti3: the white's XYZ are too large to add"},
    };
    for (const auto& c : refused) {
        const std::string text = file(c.rows);
        Measurements m;
        std::string error;
        EXPECT_FALSE(read_measurements_memory(text.data(), text.size(), "huge.ti3", m, error));
        EXPECT_EQ(error, c.error);
    }
}
