// Any gamut as a reference of the volume table (--reference), and a user's gamut of
// another white in the coverage table, adapted by Bradford.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "colorimetry/colorimetry.h"
#include "input/input.h"
#include "report/report.h"
#include "tests/report/run_report.h"

namespace {


// The value of one CSV row "measure,space,of,value", or "" when there is none.
std::string csv_value(const std::string& csv, const std::string& key)
{
    const size_t at = csv.find("\n" + key + ",");
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size() + 2;
    return csv.substr(from, csv.find('\n', from) - from);
}

const char* const monitor = "monitor=0.68,0.32,0.265,0.69,0.15,0.06,0.3127,0.329";

} // namespace

// The user's gamuts are the rows; each reference's volume is the one the default table
// gives its row, and a user's gamut may be a reference of another (a monitor against a
// monitor); a reference that is also a row is the same map, so it covers itself wholly.
TEST(VolumeReferences, AnyGamutAsReference)
{
    std::string all, out;
    ASSERT_EQ(run_report("--volumes --csv --reference adobe-rgb,p3-d65,pointer", all), 0) << all;
    ASSERT_EQ(run_report(std::string("--volumes --csv --space ") + monitor +
                      " --space small=0.64,0.33,0.30,0.60,0.15,0.06,0.3127,0.329"
                      " --reference 'Adobe-RGB, monitor,pointer'",
                  out),
              0)
        << out;
    EXPECT_EQ(csv_value(out, "volume,adobe-rgb,"), csv_value(all, "volume,adobe-rgb,"));
    EXPECT_EQ(csv_value(out, "volume,pointer,"), csv_value(all, "volume,pointer,"));
    // The monitor has P3-D65's primaries and the sRGB curve, as P3-D65 has.
    EXPECT_EQ(csv_value(out, "volume,monitor,"), csv_value(all, "volume,p3-d65,"));
    EXPECT_EQ(csv_value(out, "percent_of_reference_covered,monitor,monitor"), "100");
    EXPECT_EQ(csv_value(out, "percent_of_reference_covered,small,adobe-rgb"),
              csv_value(all, "percent_of_reference_covered,srgb,adobe-rgb"));
    EXPECT_EQ(csv_value(out, "percent_inside_reference,small,monitor"),
              csv_value(all, "percent_inside_reference,srgb,p3-d65"));
    // Only the rows asked for, only the references asked for.
    EXPECT_EQ(out.find(",srgb,"), std::string::npos) << out;
    EXPECT_EQ(out.find("optimal"), std::string::npos) << out;
}

TEST(VolumeReferences, WrongReferencesAreRefused)
{
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--volumes --reference srgb,nonesuch",
         "gamutxy-report: --reference nonesuch: none of srgb, p3-d65, adobe-rgb, rec2020, "
         "model5, ntsc, dci-p3, prophoto, acescg, optimal, pointer\n"},
        {"--volumes --reference srgb,SRGB", "gamutxy-report: --reference SRGB: given twice\n"},
        {"--volumes --reference 'srgb,,pointer'",
         "gamutxy-report: --reference needs a comma-separated list of names, not "
         "'srgb,,pointer'\n"},
        {"--reference srgb",
         "gamutxy-report: --method, --adaptation and --reference go with --volumes\n"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(run_report(c.args, out), 2) << c.args;
        EXPECT_EQ(out, c.message) << c.args;
    }
}

// A user's gamut whose white is not the illuminant's gets CIELAB figures in the coverage
// table, its solid adapted by Bradford: sRGB's primaries with a white 0.0007 off D65 come
// out near sRGB's own figures, the table says once that it adapted them, and its white is
// printed as the chromaticity it is.
TEST(CoverageTable, OtherWhitesAdaptedByBradford)
{
    std::string out;
    ASSERT_EQ(run_report("--space off=0.64,0.33,0.30,0.60,0.15,0.06,0.3134,0.3301", out), 0) << out;
    EXPECT_NE(out.find("\noff              0.3134,0.3301  0.11205    33.43  0.06489    32.98      "
                       "819678     35.84\n"
                       "CIELAB figures of off: adapted from their own white to the illuminant's "
                       "by Bradford.\n"),
              std::string::npos)
        << out;
    // The coverage tables compare chromaticities unadapted, and say so once.
    const std::string note = "\nNot the displays' D65 white: off (0.3134,0.3301). Coverage above "
                             "compares\n  chromaticities unadapted; gamutxy-report --volumes "
                             "compares the solids adapted to one white.\n";
    EXPECT_EQ(out.size() - out.find(note), note.size()) << out; // at the end, once
    ASSERT_EQ(run_report("--csv --space off=0.64,0.33,0.30,0.60,0.15,0.06,0.3134,0.3301", out), 0);
    EXPECT_EQ(csv_value(out, "adapted,off,bradford"), "1");
    EXPECT_EQ(csv_value(out, "adapted,srgb,bradford"), "");
    // Within the figures' tolerance of D65, D65 and no adaptation.
    ASSERT_EQ(run_report("--space near=0.64,0.33,0.30,0.60,0.15,0.06,0.3131,0.3293", out), 0);
    EXPECT_NE(out.find("\nnear             D65    0.11205"), std::string::npos) << out;
    EXPECT_EQ(out.find("adapted"), std::string::npos) << out;
}

// The adaptation itself: Bradford's matrix applied to the gamut's matrix, so that its
// white lands on the illuminant's; a mesh gamut's vertices alike.
TEST(CoverageTable, AdaptedSolidHasTheIlluminantsWhite)
{
    prepare_selection();
    Gamut g;
    std::string error;
    ASSERT_TRUE(parse_space("off=0.64,0.33,0.30,0.60,0.15,0.06,0.3457,0.3585", g, error)) << error;
    const Gamut a = adapted_to_illuminant(g);
    double X, Y, Z;
    white_point(X, Y, Z);
    const double white[3] = {a.m[0] + a.m[1] + a.m[2], a.m[3] + a.m[4] + a.m[5],
                             a.m[6] + a.m[7] + a.m[8]};
    EXPECT_NEAR(white[0], X / Y, 1e-12);
    EXPECT_NEAR(white[1], 1.0, 1e-12);
    EXPECT_NEAR(white[2], Z / Y, 1e-12);
    Gamut mesh = g;
    mesh.matrix = false;
    mesh.solid = cube_surface(g.m, 2);
    const Gamut b = adapted_to_illuminant(mesh);
    const Mesh expected = cube_surface(a.m, 2);
    ASSERT_EQ(b.solid.xyz.size(), expected.xyz.size());
    for (size_t k = 0; k < expected.xyz.size(); k++)
        EXPECT_NEAR(b.solid.xyz[k], expected.xyz[k], 1e-12) << k;
}
