// Spectra from CSV: a reflectance of 1 is the white to the last bit, a band of 1 is a
// point of the optimal solid, coarse and fine samplings of a smooth curve agree, every
// accepted layout reads alike, and every refusal names its line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "colorimetry/colorimetry.h"
#include "gamut/gamut.h"
#include "input/input.h"
#include "optimal/optimal.h"

namespace {

class Spectra : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        prepare_tables();
        solid = new OptimalSolid(optimal_from_tables());
    }
    static void TearDownTestSuite()
    {
        delete solid;
        solid = nullptr;
    }
    void TearDown() override
    {
        set_selection("D65", 2);
        apply_selection();
    }
    static OptimalSolid* solid;
};
OptimalSolid* Spectra::solid = nullptr;

bool read_text(const std::string& text, std::vector<ColourPoint>& out, std::string& error,
               SpectraOptions o = {})
{
    return read_spectra_memory(text.data(), text.size(), "test.csv", o, out, error);
}

// A CSV of functions of the wavelength from `from` to `to` nm in steps of `step`.
std::string csv(double from, double to, double step,
                const std::vector<std::function<double(double)>>& f, double scale = 1.0)
{
    std::string s = "nm";
    for (size_t c = 0; c < f.size(); c++)
        s += ",s" + std::to_string(c + 1);
    s += "\n";
    char v[64];
    for (int i = 0; from + step * i <= to + 1e-9; i++) {
        const double nm = from + step * i;
        std::snprintf(v, sizeof v, "%.10g", nm);
        s += v;
        for (const auto& g : f) {
            std::snprintf(v, sizeof v, ",%.17g", scale * g(nm));
            s += v;
        }
        s += "\n";
    }
    return s;
}

std::vector<ColourPoint> colours(const std::string& text, SpectraOptions o = {})
{
    std::vector<ColourPoint> out;
    std::string error;
    EXPECT_TRUE(read_text(text, out, error, o)) << error;
    return out;
}

} // namespace

// A reflectance of 1 everywhere is the illuminant's white, bit for bit, under the default
// selection and another; given at the two ends only, or at 5 nm.
TEST_F(Spectra, WhiteIsTheWhitePoint)
{
    const struct {
        const char* illuminant;
        int observer;
    } selections[] = {{"D65", 2}, {"A", 10}, {"F11", 2}};
    for (const auto& sel : selections) {
        SCOPED_TRACE(sel.illuminant);
        ASSERT_TRUE(set_selection(sel.illuminant, sel.observer));
        apply_selection();
        double X, Y, Z;
        white_point(X, Y, Z);
        for (double step : {400.0, 5.0, 0.5}) {
            const auto p = colours(csv(380, 780, step, {[](double) { return 1.0; }}));
            ASSERT_EQ(p.size(), 1u);
            EXPECT_EQ(p[0].X, X);
            EXPECT_EQ(p[0].Y, Y);
            EXPECT_EQ(p[0].Z, Z);
        }
    }
}

// Reflectance 1 on a band of the 0.5 nm grid, 1/2 at its two edges and 0 elsewhere, is
// the trapezoid rule's own band: its colour is the optimal solid's walk over that band
// (calcloci's loci are such walks), to the rounding of the sums. The walks close the
// circle with a step from 780 to 380 nm, which the white's sum has not, so a band across
// the ends (a complement) is held to the solid only.
TEST_F(Spectra, BandsAreTheOptimalSolidsWalks)
{
    const struct {
        double from, to;
        bool in_solid; // the solid's polygonal sections resolve this band to 1e-4
    } bands[] = {{500, 600, true},     {400, 700, true},  {450, 451, true},
                 {549.5, 550.5, true}, {380, 480, false}, {620, 780, false}};
    for (const auto& b : bands)
        for (bool complement : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << b.from << ".." << b.to << " nm" << (complement ? ", complement" : ""));
            const auto p = colours(csv(380, 780, 0.5, {[&](double nm) {
                                           const bool end = nm == 380 || nm == 780;
                                           if ((nm == b.from || nm == b.to) && !end)
                                               return 0.5;
                                           const bool in = nm >= b.from && nm <= b.to;
                                           return in != complement ? 1.0 : 0.0;
                                       }}));
            ASSERT_EQ(p.size(), 1u);
            if (!complement) {
                // The walk from the band's first sample, stopped just short of its luminance.
                double X, Y, Z;
                walk(p[0].Y * (1 - 1e-13), (int)((b.from - 380.0) * 2), Direction::forward, X, Y,
                     Z);
                EXPECT_NEAR(p[0].X, X, 1e-12);
                EXPECT_NEAR(p[0].Y, Y, 1e-12);
                EXPECT_NEAR(p[0].Z, Z, 1e-12);
            }
            // The solid's sections are polygons through the loci, between levels interpolated
            // along rays from the grey axis: a point of the true surface lies outside them by
            // up to 1e-4 in the middle of the spectrum, by 1e-2 at the sharp blue and red
            // ends of the low sections.
            if (b.in_solid) {
                EXPECT_NE(inside_optimal(*solid, p[0].X, p[0].Y, p[0].Z, 1e-4), Where::out)
                    << p[0].X << " " << p[0].Y << " " << p[0].Z;
            }
        }
}

// A smooth reflectance at 10 nm and at 5 nm gives the colour of the same curve at 0.5 nm
// to 1e-4: the cubic interpolation's error. (Linear interpolation errs by 1e-3 here.)
TEST_F(Spectra, CoarseSamplingsAgree)
{
    const auto curve = [](double nm) {
        return 0.45 + 0.35 * std::sin((nm - 380.0) / 400.0 * 2.6 * M_PI) +
               0.1 * std::cos((nm - 380.0) / 170.0 * M_PI);
    };
    const ColourPoint fine = colours(csv(380, 780, 0.5, {curve}))[0];
    for (double step : {10.0, 5.0}) {
        SCOPED_TRACE(testing::Message() << step << " nm");
        const ColourPoint p = colours(csv(380, 780, step, {curve}))[0];
        EXPECT_NEAR(p.X, fine.X, 1e-4);
        EXPECT_NEAR(p.Y, fine.Y, 1e-4);
        EXPECT_NEAR(p.Z, fine.Z, 1e-4);
    }
}

// Beyond the data the end values are repeated: a constant given over 400..700 nm is that
// constant over 380..780, exactly half the white. Unevenly spaced wavelengths keep a
// step's shape: a step given by four rows is the same step on the 0.5 nm grid.
TEST_F(Spectra, EndsRepeatedAndUnevenStepsKept)
{
    double X, Y, Z;
    white_point(X, Y, Z);
    const ColourPoint half = colours(csv(400, 700, 10, {[](double) { return 0.5; }}))[0];
    EXPECT_EQ(half.X, 0.5 * X);
    EXPECT_EQ(half.Y, 0.5 * Y);
    EXPECT_EQ(half.Z, 0.5 * Z);

    const ColourPoint step = colours("nm,s\n380,0.2\n550,0.2\n550.01,0.8\n780,0.8\n")[0];
    const ColourPoint fine =
        colours(csv(380, 780, 0.5, {[](double nm) { return nm <= 550 ? 0.2 : 0.8; }}))[0];
    EXPECT_EQ(step.X, fine.X);
    EXPECT_EQ(step.Y, fine.Y);
    EXPECT_EQ(step.Z, fine.Z);
}

// Every accepted layout of the same table reads alike: percent, CR LF with a byte-order
// mark, comments and blank lines, semicolons with decimal commas, tabs, quoted names,
// spaces around fields.
TEST_F(Spectra, LayoutsReadAlike)
{
    const std::string plain = "nm,red,\"blue, deep\"\n380,0.125,0.5\n500,0.25,0.75\n"
                              "600,0.625,0.375\n780,0.875,0.0625\n";
    const struct {
        const char* what;
        std::string text;
        bool percent;
    } layouts[] = {
        {"percent", "nm,red,\"blue, deep\"\n380,12.5,50\n500,25,75\n600,62.5,37.5\n780,87.5,6.25\n",
         true},
        {"BOM, CR LF, comments, blank lines",
         "\xEF\xBB\xBF# measured today\r\nnm,red,\"blue, deep\"\r\n\r\n380,0.125,0.5\r\n"
         "# a comment\r\n500,0.25,0.75\r\n600,0.625,0.375\r\n780,0.875,0.0625\r\n",
         false},
        {"CR only",
         "nm,red,\"blue, deep\"\r380,0.125,0.5\r500,0.25,0.75\r600,0.625,0.375\r"
         "780,0.875,0.0625",
         false},
        {"semicolons, decimal commas",
         "nm;red;blue, deep\n380;0,125;0,5\n500;0,25;0,75\n600;0,625;0,375\n780;0,875;0,0625\n",
         false},
        {"tabs",
         "nm\tred\tblue, deep\n380\t0.125\t0.5\n500\t0.25\t0.75\n600\t0.625\t0.375\n"
         "780\t0.875\t0.0625\n",
         false},
        {"spaces and quoted numbers",
         " nm , red , \"blue, deep\" \n380, 0.125 ,\"0.5\"\n500,0.25,0.75\n600,0.625,0.375\n"
         "780,0.875,0.0625\n",
         false},
    };
    const auto expected = colours(plain);
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(expected[0].label, "red");
    EXPECT_EQ(expected[1].label, "blue, deep");
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.what);
        SpectraOptions o;
        o.percent = l.percent;
        const auto p = colours(l.text, o);
        ASSERT_EQ(p.size(), 2u);
        for (size_t i = 0; i < 2; i++) {
            EXPECT_EQ(p[i].label, expected[i].label);
            EXPECT_EQ(p[i].X, expected[i].X);
            EXPECT_EQ(p[i].Y, expected[i].Y);
            EXPECT_EQ(p[i].Z, expected[i].Z);
        }
    }
}

// Emission: the brightest sample at Y = 1, the rest in proportion; a line at one
// wavelength has that wavelength's colour-matching ratios.
TEST_F(Spectra, Emission)
{
    SpectraOptions o;
    o.emission = true;
    const auto flat =
        colours(csv(380, 780, 5, {[](double) { return 1.0; }, [](double) { return 2.0; }}), o);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat[1].Y, 1.0);
    EXPECT_EQ(flat[0].Y, 0.5);
    // Equal energy is the white of illuminant E, whose sums take the same trapezoid
    // weights (the end samples half).
    ASSERT_TRUE(set_selection("E", 2));
    apply_selection();
    double X, Y, Z;
    white_point(X, Y, Z);
    EXPECT_NEAR(flat[1].X, X, 1e-14);
    EXPECT_NEAR(flat[1].Z, Z, 1e-14);

    const auto line = colours("nm,line\n380,0\n549.5,0\n550,1\n550.5,0\n780,0\n", o);
    const int j = 340; // 550 nm on the 0.5 nm grid
    EXPECT_EQ(line[0].Y, 1.0);
    EXPECT_EQ(line[0].X, cmf_x[j] / cmf_y[j]);
    EXPECT_EQ(line[0].Z, cmf_z[j] / cmf_y[j]);
}

// Each refusal once, with its line where there is one; the result left untouched.
TEST_F(Spectra, Errors)
{
    const struct {
        std::string text;
        bool emission, percent;
        std::string message;
    } cases[] = {
        {"", false, false, "test.csv: no header row and no data"},
        {"# nothing\n\n", false, false, "test.csv: no header row and no data"},
        {"380,0.1\n400,0.2\n", false, false,
         "test.csv: line 1: no header row: the first row names the wavelength column and the "
         "samples"},
        {"nm\n380\n", false, false,
         "test.csv: line 1: no samples: the header row names the wavelength column, then each "
         "sample, separated by commas"},
        {"nm,a,\n380,1,1\n", false, false, "test.csv: line 1: column 3 has no name"},
        {"nm,\"a\n380,1\n", false, false, "test.csv: line 1: a quoted field is not closed"},
        {"nm,\"a\"b\n380,1\n", false, false, "test.csv: line 1: a quoted field is not closed"},
        {"nm" + std::string(100001, ','), false, false,
         "test.csv: line 1: more than 100000 samples"},
        {"nm,a\n380,1,2,3\n", false, false,
         "test.csv: line 2: more than 2 values where the header has 2 columns"},
        {"nm,a,b\n380,0.1,0.2\n400,0.2\n", false, false,
         "test.csv: line 3: 2 values where the header has 3 columns"},
        {"nm,a\n380,0.1\n400,abc\n", false, false, "test.csv: line 3: 'abc' is not a number ('a')"},
        {"nm,a\n380,0.1\n400,inf\n", false, false, "test.csv: line 3: 'inf' is not a number ('a')"},
        {"nm,a\n380,0.1\n400,\n", false, false, "test.csv: line 3: '' is not a number ('a')"},
        {"nm,a\nx,0.1\n400,0.2\n", false, false, "test.csv: line 2: 'x' is not a wavelength"},
        {"nm,a\n380,0.1\n\n380,0.2\n", false, false,
         "test.csv: line 4: wavelength 380 repeated (lines 2 and 4)"},
        // Falling, the repeat away from the first row: its neighbour in wavelength order.
        {"nm,a\n780,0.1\n600,0.2\n500,0.3\n600,0.4\n400,0.5\n", false, false,
         "test.csv: line 5: wavelength 600 repeated (lines 3 and 5)"},
        {"nm,a\n380,85\n400,0.2\n", false, false,
         "test.csv: line 2: reflectance 85 of 'a' is outside -0.05..3 (percent values: give "
         "--percent)"},
        {"nm,a\n380,50\n400,-6\n", false, true,
         "test.csv: line 3: reflectance -6 of 'a' is outside -5..300"},
        {"nm,a\n500,0.1\n", false, false, "test.csv: a spectrum needs at least two wavelengths"},
        {"nm,a\n800,0.1\n900,0.2\n", false, false,
         "test.csv: no wavelength from 380 to 780 nm (the data run from 800 to 900 nm)"},
        {std::string("nm,a\n380,0.1\n4\0"
                     "00,0.2\n",
                     20),
         false, false, "test.csv: line 3: a NUL byte: not a text file"},
        {"nm,a\n380,0\n780,0\n", true, false, "test.csv: no sample has a positive luminance"},
        {"nm,a\n380,1e308\n780,1e308\n", true, false, "test.csv: the values of 'a' are too large"},
        // The brightest luminance a subnormal: another sample's quotients overflow.
        {"nm,a,b\n380,1e-318,0\n400,1e-318,1\n555,1e-318,-1\n780,1e-318,0\n", true, false,
         "test.csv: 'b' has no finite colour relative to the brightest sample (its luminance "
         "2.13713e-316)"},
        // One row a sample.
        {"name,400,500,500\na,0.1,0.2,0.3\n", false, false,
         "test.csv: line 1: wavelength 500 repeated (columns 3 and 4)"},
        {"name,400,500\na,0.1,0.2,0.3\n", false, false,
         "test.csv: line 2: more than 3 values where the header has 3 columns"},
        {"name,400,500\n,0.1,0.2\n", false, false,
         "test.csv: line 2: no sample name in the first column"},
        {"name,400,500\na,0.1,x\n", false, false, "test.csv: line 2: 'x' is not a number ('a')"},
        {"name,400,500\na,0.1,50\n", false, false,
         "test.csv: line 2: reflectance 50 of 'a' is outside -0.05..3 (percent values: give "
         "--percent)"},
        {"name,400,500\n# none\n", false, false,
         "test.csv: line 1: no samples: each row after the wavelengths names a sample, then "
         "gives its values"},
        // CGATS.
        {"CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID XYZ_X\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\n"
         "END_DATA\n",
         false, false,
         "test.csv: no spectral fields (SPEC_380 ... or nm380 ...): not a spectral CGATS file"},
        {"CGATS.17\nSPECTRAL_BANDS 3\nBEGIN_DATA_FORMAT\nSPEC_400 SPEC_500\nEND_DATA_FORMAT\n"
         "BEGIN_DATA\n1 2\nEND_DATA\n",
         false, false, "test.csv: line 2: SPECTRAL_BANDS is 3 but the data format has 2 spectral fields"},
        {"CGATS.17\nSPECTRAL_START_NM 380\nBEGIN_DATA_FORMAT\nSPEC_400 SPEC_500\n"
         "END_DATA_FORMAT\nBEGIN_DATA\n1 2\nEND_DATA\n",
         false, false,
         "test.csv: line 2: SPECTRAL_START_NM is 380 but the spectral fields start at 400 nm"},
        {"CGATS.17\nSPECTRAL_NORM 0\nBEGIN_DATA_FORMAT\nSPEC_400 SPEC_500\nEND_DATA_FORMAT\n"
         "BEGIN_DATA\n1 2\nEND_DATA\n",
         false, false, "test.csv: line 2: SPECTRAL_NORM '0' is not positive"},
        {"CGATS.17\nBEGIN_DATA_FORMAT\nSPEC_400 nm400\nEND_DATA_FORMAT\nBEGIN_DATA\n0.1 0.2\n"
         "END_DATA\n",
         false, false, "test.csv: line 2: wavelength 400 repeated (fields SPEC_400 and nm400)"},
        {"CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_NAME SPEC_400 SPEC_500\nEND_DATA_FORMAT\n"
         "BEGIN_DATA\nred 0.1 -\nEND_DATA\n",
         false, false, "test.csv: line 6: '-' is not a number ('red', SPEC_500)"},
        {"CGATS.17\nBEGIN_DATA_FORMAT\nSPEC_400 SPEC_500\nEND_DATA_FORMAT\nBEGIN_DATA\n"
         "40 50\nEND_DATA\n",
         false, false,
         "test.csv: line 6: reflectance 40 of '1' is outside -0.05..3 (percent values: give "
         "--percent)"},
        {"CGATS.17\nBEGIN_DATA_FORMAT\nSPEC_400 SPEC_500\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2\n",
         false, false, ""}, // the parser's own message, below
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        std::vector<ColourPoint> out = {{"kept", 1, 2, 3}};
        std::string error;
        SpectraOptions o;
        o.emission = cases[i].emission;
        o.percent = cases[i].percent;
        EXPECT_FALSE(read_text(cases[i].text, out, error, o));
        if (!cases[i].message.empty())
            EXPECT_EQ(error, cases[i].message);
        else
            EXPECT_EQ(error.rfind("test.csv: ", 0), 0u) << error;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].label, "kept");
    }
    std::vector<ColourPoint> out;
    std::string error;
    EXPECT_FALSE(read_spectra("/nonexistent/samples.csv", {}, out, error));
    EXPECT_EQ(error, "/nonexistent/samples.csv: No such file or directory");
}
