// gamutxy-report --spectra: the table of reflectances and of lights as the program prints
// it (golden files of a small fixture), the notes that explain an answer, and the
// correlated colour temperature against published values.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "colorimetry/colorimetry.h"
#include "optimal/optimal.h"
#include "report/report.h"
#include "tests/report/run_report.h"

namespace {

const std::string fixtures = std::string(GAMUTXY_REPORT_GOLDEN) + "/..";


std::string file_contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool recording()
{
    const char* v = std::getenv("GAMUTXY_RECORD_GOLDEN");
    return v != nullptr && *v != '\0' && std::string(v) != "0";
}

class SpectraReport : public testing::Test {
protected:
    static void SetUpTestSuite() { prepare_tables(); }
    void TearDown() override
    {
        set_selection("D65", 2);
        apply_selection();
    }
};

// The colour of one light given as CSV text.
ColourPoint colour_of_light(const std::string& csv)
{
    std::vector<ColourPoint> out;
    std::string error;
    SpectraOptions o;
    o.emission = true;
    EXPECT_TRUE(read_spectra_memory(csv.data(), csv.size(), "light.csv", o, out, error)) << error;
    return out.empty() ? ColourPoint{"", 0, 0, 0} : out[0];
}

// A table of 5 nm values from 380 to 780 nm as CSV.
std::string csv_of(const double* v)
{
    std::string s = "nm,light\n";
    char row[64];
    for (int i = 0; i < 81; i++) {
        std::snprintf(row, sizeof row, "%d,%.17g\n", 380 + 5 * i, v[i]);
        s += row;
    }
    return s;
}

Point2d uv1960(const ColourPoint& c)
{
    const double d = (c.X + 15.0 * c.Y) + 3.0 * c.Z;
    return {(4.0 * c.X) / d, (6.0 * c.Y) / d};
}

} // namespace

// The fixture's reflectances (a grey, a block, a fluorescent orange above 1, a red, and a
// cyan measured from 700 down to 400 nm in CGATS) and lights (a Planckian radiator, D65,
// LEDs, a laser line) as text, CSV and JSON: each column where it was.
// GAMUTXY_RECORD_GOLDEN=1 rewrites the files.
TEST_F(SpectraReport, OutputsEqualTheirGoldenFiles)
{
    const std::string reflectances =
        "--spectra " + fixtures + "/spectra.csv --spectra " + fixtures + "/spectra-short.ti3";
    const std::string lights = "--emission --spectra " + fixtures + "/spectra-emission.csv";
    const struct {
        std::string args;
        const char* file;
    } cases[] = {{reflectances, "spectra.txt"},
                 {reflectances + " --csv", "spectra.csv"},
                 {reflectances + " --json", "spectra.json"},
                 {lights, "spectra-emission.txt"},
                 {lights + " --csv", "spectra-emission.csv"},
                 {lights + " --json", "spectra-emission.json"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string golden = std::string(GAMUTXY_REPORT_GOLDEN) + "/" + c.file;
        std::string out;
        ASSERT_EQ(run_report(c.args, out), 0) << out; // standard error joins it: it must be empty
        if (recording()) {
            std::ofstream(golden, std::ios::binary) << out;
            continue;
        }
        EXPECT_EQ(out, file_contents(golden));
    }
    if (recording())
        GTEST_SKIP() << "recorded " GAMUTXY_REPORT_GOLDEN;
}

// The note of a reflectance: why it is out of the optimal solid, and how its measured
// range was extended; nothing for one inside that was measured over 380..780 nm.
TEST_F(SpectraReport, NotesExplainTheAnswers)
{
    const struct {
        const char* csv;
        const char* note;
    } cases[] = {
        {"nm,a\n380,0.4\n780,0.6\n", ""},
        {"nm,a\n380,1.5\n780,1.5\n", "above 1 at 380-780 nm; brighter than the white"},
        {"nm,a\n380,0\n600,0\n610,2.9\n620,2.5\n630,0\n780,0\n", "above 1 at 610-620 nm"},
        {"nm,a\n380,-0.04\n390,-0.04\n400,0\n780,0\n", "below 0 at 380-390 nm"},
        {"nm,a\n400,0.5\n700,0.5\n", "measured 400-700 nm: ends repeated"},
        {"nm,a\n400,0.5\n780,0.5\n", "measured 400-780 nm: first value repeated to 380 nm"},
        {"nm,a\n360,0.5\n730.5,0.5\n", "measured 360-730.5 nm: last value repeated to 780 nm"},
        {"nm,a\n400,1.5\n500,1.5\n700,1.5\n",
         "above 1 at 400-700 nm; brighter than the white; measured 400-700 nm: ends repeated"},
    };
    const OptimalSolid s = optimal_from_tables();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        std::vector<ColourPoint> samples;
        std::vector<SpectrumFacts> facts;
        std::string error;
        const std::string text = c.csv;
        ASSERT_TRUE(
            read_spectra_memory(text.data(), text.size(), "t.csv", {}, samples, error, &facts))
            << error;
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        print_spectra(out, samples, facts, s, {}, Format::csv, false);
        std::fclose(out);
        const std::string csv(buffer, size);
        std::free(buffer);
        const std::string row = csv.substr(csv.find('\n') + 1);
        const std::string note = row.substr(row.rfind(',') + 1);
        EXPECT_EQ(note, std::string(c.note) + "\n");
    }
}

// Under an illuminant that is not the spaces' white, the table says once that their
// columns compare unadapted colours.
TEST_F(SpectraReport, SaysWhichColumnsAreUnadapted)
{
    std::string out;
    ASSERT_EQ(run_report("--illuminant A --spectra " + fixtures + "/spectra.csv", out), 0) << out;
    EXPECT_NE(out.find("\nThe columns of srgb, p3-d65, adobe-rgb, rec2020, model5, ntsc, dci-p3, "
                       "prophoto, acescg compare these colours with their solids unadapted: their "
                       "white is not the illuminant's.\n"),
              std::string::npos)
        << out;
    ASSERT_EQ(run_report("--illuminant D50 --json --spectra " + fixtures + "/spectra.csv", out), 0);
    EXPECT_NE(out.find("\"unadapted\": [\"srgb\", \"p3-d65\", \"adobe-rgb\", \"rec2020\", "
                       "\"model5\", \"ntsc\", \"dci-p3\", \"acescg\"]"),
              std::string::npos)
        << out;
}

// CCT and Duv against their published values: a Planckian radiator at 2856 K is itself;
// illuminant A (Planck's law at 2848 K with the old c2 = 1.435e-2 m K, so 2856 K with
// today's 1.4388e-2) 2856 K on the locus (CIE 15); D65 6504 K (CIE 15) at Duv +0.0032
// (Ohno 2014). The tolerances: the 5 nm tables' resampling and rounding.
TEST_F(SpectraReport, CorrelatedColourTemperature)
{
    std::string planck = "nm,planck\n";
    char row[64];
    for (int nm = 380; nm <= 780; nm++) {
        std::snprintf(row, sizeof row, "%d,%.17g\n", nm,
                      1e15 / std::pow(nm, 5) / std::expm1(1.4388e7 / (nm * 2856.0)));
        planck += row;
    }
    double a[81], d65[81];
    ASSERT_TRUE(illuminant_spectrum("A", a));
    ASSERT_TRUE(illuminant_spectrum("D65", d65));
    const struct {
        const char* what;
        std::string csv;
        double T, T_tolerance, duv, duv_tolerance;
    } cases[] = {{"Planckian 2856 K, 1 nm", planck, 2856, 0.05, 0, 1e-6},
                 {"illuminant A", csv_of(a), 2856, 1, 0, 2e-5},
                 {"D65", csv_of(d65), 6504, 2, 0.0032, 1e-4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        double T, duv;
        ASSERT_TRUE(cct_duv(uv1960(colour_of_light(c.csv)), T, duv));
        EXPECT_NEAR(T, c.T, c.T_tolerance);
        EXPECT_NEAR(duv, c.duv, c.duv_tolerance);
    }
    // Far from white: a green LED is no white (|Duv| above 0.05), and the chromaticity of a
    // deep red, nearest the locus below 1000 K, has none.
    double T, duv;
    ASSERT_TRUE(cct_duv({0.10, 0.40}, T, duv));
    EXPECT_GT(std::fabs(duv), near_white_duv);
    EXPECT_FALSE(cct_duv({0.50, 0.36}, T, duv));
}

// A light's answers: in, on or out of the spectral locus and of sRGB's triangle on xy, and
// a temperature only near white. A line on the 0.5 nm grid is on the locus; two lines'
// mixture on the chord between them, inside; a spectrum with a negative lobe (an
// instrument's noise, or a difference of two measurements) can fall outside.
TEST_F(SpectraReport, LightsAnsweredByChromaticity)
{
    const struct {
        const char* csv;
        const char *locus, *srgb, *cct;
    } cases[] = {
        {"nm,a\n380,0\n549.5,0\n550,1\n550.5,0\n780,0\n", "on", "out", ""},
        {"nm,a\n380,0\n449.5,0\n450,1\n450.5,0\n609.5,0\n610,1\n610.5,0\n780,0\n", "in", "out",
         ""}, // a purple below sRGB's blue-red edge
        {"nm,a\n380,0\n499.5,0\n500,1\n500.5,0\n599.5,0\n600,-0.3\n600.5,0\n780,0\n", "out", "out",
         ""},
        {"nm,a\n380,1\n780,1\n", "in", "in", "5455"}, // equal energy: 5455 K
    };
    const OptimalSolid s = optimal_from_tables();
    const std::vector<Gamut> gamuts = {gamut_of(spaces[0])};
    SpectraOptions o;
    o.emission = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csv);
        std::vector<ColourPoint> samples;
        std::string error;
        const std::string text = c.csv;
        ASSERT_TRUE(read_spectra_memory(text.data(), text.size(), "t.csv", o, samples, error))
            << error;
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        print_spectra(out, samples, {}, s, gamuts, Format::csv, true);
        std::fclose(out);
        const std::string csv(buffer, size);
        std::free(buffer);
        ASSERT_EQ(csv.substr(0, csv.find('\n')), "sample,X,Y,Z,x,y,u,v,locus,srgb,cct,duv,note");
        std::vector<std::string> f;
        std::stringstream row(csv.substr(csv.find('\n') + 1));
        for (std::string field; std::getline(row, field, ',');)
            f.push_back(field);
        ASSERT_EQ(f.size(), 13u) << csv;
        EXPECT_EQ(f[8], c.locus);
        EXPECT_EQ(f[9], c.srgb);
        EXPECT_EQ(f[10].substr(0, 4), c.cct);
    }
}

// The numbers' text is std::to_chars's shortest general form, which the web build's
// library lacks, to the character: edge values of its choice of notation and of the
// fewest digits, and a seeded sample of every kind of double.
TEST(ShortestDecimal, IsToCharsGeneral)
{
    auto to_chars_text = [](double v) {
        char b[40];
        return std::string(b, std::to_chars(b, b + sizeof b, v, std::chars_format::general).ptr);
    };
    // clang-format off
    const double edges[] = {0.0, -0.0, 1.0, 0.1, 0.3, 2.0 / 3.0, 100.0, 99999.5, 100000.0,
                            999999.0, 1e6, 1234567.0, 4184902.4, 1e16, 1e21, 1e22, 1e-4, 1e-5,
                            0.00012345, 1.5e-7, 5e-324, 2.2250738585072014e-308,
                            1.7976931348623157e308, 830732.4, -0.31271, 9.999999999999999e22};
    // clang-format on
    for (double v : edges)
        EXPECT_EQ(shortest_decimal(v), to_chars_text(v)) << "%.17g: " << v;
    std::mt19937_64 random(1);
    int differing = 0;
    for (int i = 0; i < 200000; i++) {
        std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (i % 2 == 1) // decimals of a few digits at any scale, as tables print
            v = (double)(bits % 100000000) / std::pow(10.0, (double)(bits >> 59));
        if (std::isfinite(v) && shortest_decimal(v) != to_chars_text(v) && differing++ < 5)
            ADD_FAILURE() << std::setprecision(17) << v << ": " << shortest_decimal(v) << " vs "
                          << to_chars_text(v);
    }
}
