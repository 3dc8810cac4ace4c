// The user's gamuts in the numbers: a built-in space given again as --space with its own
// primaries gives its row's figures to the last digit, in every table and in --inside;
// a mesh gamut of the same space agrees with the matrix; --spectra answers each sample.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "colorimetry/colorimetry.h"
#include "input/input.h"
#include "optimal/optimal.h"
#include "report/report.h"

namespace {

const OptimalSolid& solid()
{
    static const OptimalSolid s = [] {
        prepare_tables();
        return optimal_from_tables();
    }();
    return s;
}

std::string primaries_of(const Space& s)
{
    char b[200];
    std::snprintf(b, sizeof b, "again=%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g,%.17g", s.red.x,
                  s.red.y, s.green.x, s.green.y, s.blue.x, s.blue.y, s.white.x, s.white.y);
    return b;
}

TEST(UserGamuts, BuiltInSpacesGivenAgainHaveTheirRowsFigures)
{
    const OptimalSolid& s = solid();
    for (int i : {0, 3, 5, 7}) { // sRGB, Rec. 2020, NTSC (white C), ProPhoto (D50)
        SCOPED_TRACE(spaces[i].key);
        Gamut g;
        std::string error;
        ASSERT_TRUE(parse_space(primaries_of(spaces[i]), g, error)) << error;
        const Figures f = figures(s, 100, 0, 1, {g});
        const int n = space_count; // the user's row
        ASSERT_EQ((int)f.gamuts.size(), n + 1);
        const SpaceFigures &a = f.space[i], &b = f.space[n];
        EXPECT_EQ(a.xy_area, b.xy_area);
        EXPECT_EQ(a.uv_area, b.uv_area);
        EXPECT_EQ(a.xy_share, b.xy_share);
        EXPECT_EQ(a.uv_share, b.uv_share);
        // A user's gamut of another white than the illuminant's has CIELAB figures adapted
        // to it, where the built-in space of that white has none.
        EXPECT_EQ(b.adapted, !a.lab_figures);
        EXPECT_TRUE(b.lab_figures);
        if (a.lab_figures) {
            EXPECT_EQ(a.lab.rgb, b.lab.rgb);
            EXPECT_EQ(a.lab.both, b.lab.both);
        }
        for (int j = 0; j <= n; j++) {
            EXPECT_EQ(f.cover_xy[i][j], f.cover_xy[n][j]) << j;
            EXPECT_EQ(f.cover_uv[j][i], f.cover_uv[j][n]) << j;
        }
    }
}

// The pairwise coverage tables keep their columns under a key longer than the columns'
// usual width: the header and every row of each table are as long as one another.
TEST(UserGamuts, ALongKeyKeepsThePairwiseTablesAligned)
{
    Gamut g;
    std::string error;
    ASSERT_TRUE(
        parse_space("a-gamut-with-a-long-key=0.64,0.33,0.3,0.6,0.15,0.06,0.3127,0.329", g, error))
        << error;
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    print_figures(out, figures(solid(), 100, 0, 1, {g}), Format::text);
    std::fclose(out);
    const std::string t(text, size);
    std::free(text);
    for (const char* table : {"Coverage on xy", "Coverage on u'v'"}) {
        SCOPED_TRACE(table);
        size_t at = t.find(table);
        ASSERT_NE(at, std::string::npos);
        at = t.find('\n', at) + 1; // the header of the keys
        const size_t header = t.find('\n', at) - at;
        for (int row = 0; row <= space_count; row++) {
            at = t.find('\n', at) + 1;
            EXPECT_EQ(t.find('\n', at) - at, header) << "row " << row;
        }
        EXPECT_NE(t.find("a-gamut-with-a-long-key", at), std::string::npos);
    }
}

// A mesh of the sRGB cube's surface (as a measurement file would give it) has the
// matrix's CIELAB figures to the accuracy of its flat triangles.
TEST(UserGamuts, AMeshGamutAgreesWithItsMatrix)
{
    Gamut mesh = gamut_of(spaces[0]);
    mesh.key = "mesh";
    mesh.matrix = false;
    mesh.solid = cube_surface(mesh.m, 40);
    const Figures f = figures(solid(), 200, 0, 1, {mesh});
    const SpaceFigures &a = f.space[0], &b = f.space[space_count];
    ASSERT_TRUE(b.lab_figures);
    EXPECT_NEAR(b.lab.rgb / a.lab.rgb, 1.0, 2e-3);
    EXPECT_NEAR(b.lab.both / a.lab.both, 1.0, 2e-3);
    EXPECT_EQ(f.cover_xy[0][space_count], 1.0);
}

// Patches of one chromaticity give an outline with no area: it covers nothing, and a
// file of them has no column in --inside.
TEST(UserGamuts, AnOutlineWithNoAreaCoversNothing)
{
    // one chromaticity; and three on a line (a tint's ramp), as the readers make an outline
    const std::vector<std::vector<Point2d>> outlines = {
        {{0.3127, 0.329}}, {{0.25, 0.25}, {0.3125, 0.3125}, {0.375, 0.375}}};
    for (const auto& outline : outlines) {
        SCOPED_TRACE(outline.size());
        Gamut grey;
        grey.key = "grey";
        grey.outline = convex_hull(outline);
        const Figures f = figures(solid(), 20, 0, 1, {grey});
        for (int j = 0; j < space_count; j++) {
            EXPECT_EQ(f.cover_xy[space_count][j], 0.0) << j;
            EXPECT_EQ(f.cover_uv[space_count][j], 0.0) << j;
            EXPECT_EQ(f.cover_xy[j][space_count], 0.0) << j;
            EXPECT_EQ(f.cover_uv[j][space_count], 0.0) << j;
        }
        EXPECT_EQ(f.space[space_count].xy_area, 0.0);
        EXPECT_EQ(f.space[space_count].uv_area, 0.0);
    }
}

std::string output_of(void (*print)(std::FILE*))
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    print(out);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST(UserGamuts, InsideHasAColumnAGamut)
{
    Gamut g;
    std::string error;
    ASSERT_TRUE(parse_space(primaries_of(spaces[0]), g, error)) << error;
    static std::vector<Gamut> gamuts;
    gamuts = all_gamuts({g});
    const std::string text = output_of([](std::FILE* out) {
        static const char input[] = "0.2 0.3 0.4\n0.4124 0.2126 0.0193\n";
        std::FILE* in = fmemopen((void*)input, sizeof input - 1, "r");
        answer_inside(in, out, stderr, solid(), false, gamuts);
        std::fclose(in);
    });
    EXPECT_NE(text.find(",acescg,again,note\n"), std::string::npos) << text;
    EXPECT_NE(text.find("1,0.2,0.3,0.4,in,out,in,in,in,in,in,in,in,in,out,\n"), std::string::npos)
        << text;
}

TEST(UserGamuts, SpectraTable)
{
    static std::vector<ColourPoint> samples;
    solid(); // the tables of the selection, which the white is summed from
    double X, Y, Z;
    white_point(X, Y, Z);
    samples = {{"white, \"ideal\"", X, Y, Z}, {"grey", 0.5 * X, 0.5 * Y, 0.5 * Z}};
    solid();
    const std::string csv = output_of([](std::FILE* out) {
        print_spectra(out, samples, solid(), all_gamuts({}), Format::csv);
    });
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "sample,X,Y,Z,x,y,u,v,optimal,srgb,p3-d65,adobe-rgb,rec2020,model5,ntsc,dci-p3,"
              "prophoto,acescg,L,a,b,note");
    EXPECT_NE(csv.find("\n\"white, \"\"ideal\"\"\","), std::string::npos) << csv;
    EXPECT_NE(csv.find(",on,"), std::string::npos) << csv; // the white: on the optimal solid
    const std::string json = output_of([](std::FILE* out) {
        print_spectra(out, samples, solid(), all_gamuts({}), Format::json);
    });
    EXPECT_NE(json.find("\"name\": \"white, \\\"ideal\\\"\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"optimal\": \"in\""), std::string::npos) << json; // the grey
}

} // namespace
