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
// to 1e-4: the monotone cubic's error (5e-5 at 10 nm; linear interpolation errs by 1e-3
// here).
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
         false, false,
         "test.csv: line 2: SPECTRAL_BANDS is 3 but the data format has 2 spectral fields"},
        {"CGATS.17\nSPECTRAL_START_NM \"380 nm\"\nBEGIN_DATA_FORMAT\nSPEC_400 SPEC_500\n"
         "END_DATA_FORMAT\nBEGIN_DATA\n1 2\nEND_DATA\n",
         false, false, "test.csv: line 2: SPECTRAL_START_NM '380 nm' is not a number"},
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

// A block (0 outside a band, 1 inside) at every sampling an instrument gives, even and
// uneven, with its edges anywhere: every resampled value lies between the values of the
// two nodes around it (so within [0, 1]), and a node's value is kept.
TEST_F(Spectra, ResampledBlocksStayBetweenTheirNodes)
{
    std::vector<std::vector<double>> samplings;
    for (double step : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        std::vector<double> nm;
        for (double w = 380; w <= 780 + 1e-9; w += step)
            nm.push_back(w);
        samplings.push_back(nm);
    }
    samplings.push_back({380, 383, 391, 400, 404, 420, 437, 450, 452, 480, 530, 555, 600, 601, 650,
                         700, 701.5, 740, 780});              // uneven
    samplings.push_back({360, 400, 410, 425, 700, 730, 800}); // beyond the range, uneven
    for (size_t s = 0; s < samplings.size(); s++) {
        const std::vector<double>& nm = samplings[s];
        for (size_t from = 0; from < nm.size(); from += 1 + nm.size() / 9)
            for (size_t width : {size_t(1), size_t(2), size_t(3), nm.size() / 3}) {
                SCOPED_TRACE(testing::Message() << "sampling " << s << ", block from " << nm[from]
                                                << " nm, " << width << " nodes");
                std::vector<double> v(nm.size(), 0.0);
                for (size_t k = from; k < from + width && k < nm.size(); k++)
                    v[k] = 1.0;
                double out[801];
                resample_spectrum(nm, v, out);
                for (int j = 0; j < 801; j++) {
                    const double x = 380 + 0.5 * j;
                    size_t k = 0; // nm[k] <= x < nm[k + 1], or an end
                    while (k + 1 < nm.size() && nm[k + 1] <= x)
                        k++;
                    const double a = x < nm[0] ? v[0] : v[k];
                    const double b = k + 1 < nm.size() && x >= nm[0] ? v[k + 1] : a;
                    ASSERT_GE(out[j], std::min(a, b)) << x << " nm";
                    ASSERT_LE(out[j], std::max(a, b)) << x << " nm";
                    if (x == nm[k]) {
                        ASSERT_EQ(out[j], v[k]) << x << " nm";
                    }
                }
            }
    }
}

// Blocks at 5 nm in the middle of the spectrum, each band's colour a surface colour:
// inside or on the optimal solid to the solid's resolution there (1e-4, as above; at the
// blue and red ends of the low sections the polygons cut inside the true surface by up
// to 1e-2), never out. The cubic Lagrange polynomial's overshoot put such blocks out.
TEST_F(Spectra, BlocksAt5nmAreSurfaceColours)
{
    for (double from = 460; from < 650; from += 15)
        for (double width : {5.0, 10.0, 20.0, 40.0, 60.0, 100.0, 150.0, 200.0}) {
            if (from + width > 660)
                continue;
            SCOPED_TRACE(testing::Message() << from << " nm, " << width << " nm wide");
            const auto p = colours(csv(380, 780, 5, {[&](double nm) {
                                           return nm >= from && nm <= from + width ? 1.0 : 0.0;
                                       }}))[0];
            EXPECT_NE(inside_optimal(*solid, p.X, p.Y, p.Z, 1e-4), Where::out)
                << p.X << " " << p.Y << " " << p.Z;
        }
}

// The same table in every form a file gives it: falling wavelengths, one row a sample
// (a header cell empty or a label), spectral CGATS with SPEC_ or nm fields (percent by
// SPECTRAL_NORM, by --percent, or neither), its samples named by SAMPLE_NAME, SAMPLE_ID or
// their row number.
TEST_F(Spectra, EveryFormReadsAlike)
{
    const std::string rising = "nm,red,blue\n380,0.125,0.5\n500,0.25,0.75\n600,0.625,0.375\n"
                               "780,0.875,0.0625\n";
    const std::string cgats_rows = "BEGIN_DATA\nred 12.5 25 62.5 87.5\nblue 50 75 37.5 6.25\n"
                                   "END_DATA\n";
    const struct {
        const char* what;
        std::string text;
        bool percent;
        const char *first = nullptr, *second = nullptr; // the names, when not red and blue
    } forms[] = {
        {"falling",
         "nm,red,blue\n780,0.875,0.0625\n600,0.625,0.375\n500,0.25,0.75\n"
         "380,0.125,0.5\n",
         false},
        {"scrambled",
         "nm,red,blue\n500,0.25,0.75\n780,0.875,0.0625\n380,0.125,0.5\n"
         "600,0.625,0.375\n",
         false},
        {"a row a sample",
         "name,380,500,600,780\nred,0.125,0.25,0.625,0.875\n"
         "blue,0.5,0.75,0.375,0.0625\n",
         false},
        {"a row a sample, falling, first cell empty",
         ";780;600;500;380\nred;0,875;0,625;0,25;0,125\nblue;0,0625;0,375;0,75;0,5\n", false},
        {"CGATS, SPECTRAL_NORM",
         "CTI3\nSPECTRAL_BANDS \"4\"\nSPECTRAL_START_NM \"380.0\"\nSPECTRAL_END_NM 780\n"
         "SPECTRAL_NORM \"100.0\"\nBEGIN_DATA_FORMAT\nSAMPLE_NAME SPEC_380 SPEC_500 SPEC_600 "
         "SPEC_780\nEND_DATA_FORMAT\n" +
             cgats_rows,
         false},
        {"CGATS, nm fields falling, --percent",
         "\xEF\xBB\xBF"
         "CGATS.17\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_NAME nm780 nm600 nm500 nm380\r\n"
         "END_DATA_FORMAT\r\nBEGIN_DATA\r\nred 87.5 62.5 25 12.5\r\nblue 6.25 37.5 75 50\r\n"
         "END_DATA\r\n",
         true},
        {"numbered samples, one a column",
         "nm,1,2\n380,0.125,0.5\n500,0.25,0.75\n"
         "600,0.625,0.375\n780,0.875,0.0625\n",
         false, "1", "2"},
        {"CGATS, SAMPLE_ID",
         "SPECT\nBEGIN_DATA_FORMAT\nSAMPLE_ID SPEC_380 SPEC_500 SPEC_600 "
         "SPEC_780\nEND_DATA_FORMAT\nBEGIN_DATA\nA1 0.125 0.25 0.625 0.875\n"
         "A2 0.5 0.75 0.375 0.0625\nEND_DATA\n",
         false, "A1", "A2"},
        {"CGATS, row numbers",
         "SPECT\nBEGIN_DATA_FORMAT\nSPEC_380 SPEC_500 SPEC_600 "
         "SPEC_780\nEND_DATA_FORMAT\nBEGIN_DATA\n0.125 0.25 0.625 0.875\n"
         "0.5 0.75 0.375 0.0625\nEND_DATA\n",
         false, "1", "2"},
    };
    const auto expected = colours(rising);
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        SpectraOptions o;
        o.percent = f.percent;
        const auto p = colours(f.text, o);
        ASSERT_EQ(p.size(), 2u);
        for (size_t i = 0; i < 2; i++) {
            const char* name = i == 0 ? f.first : f.second;
            EXPECT_EQ(p[i].label, name ? name : expected[i].label);
            EXPECT_EQ(p[i].X, expected[i].X);
            EXPECT_EQ(p[i].Y, expected[i].Y);
            EXPECT_EQ(p[i].Z, expected[i].Z);
        }
    }
}

// What the reader tells the report: the measured range, and the runs of given wavelengths
// in 380..780 nm above 1 and below 0 (none for a light).
TEST_F(Spectra, Facts)
{
    std::vector<ColourPoint> out;
    std::vector<SpectrumFacts> facts;
    std::string error;
    const std::string text = "nm,glow,plain\n360,1.5,0.5\n400,-0.01,0.5\n500,1.2,0.5\n510,1.3,0.5\n"
                             "520,0.9,0.5\n600,1.01,0.5\n700,0.2,0.5\n";
    ASSERT_TRUE(read_spectra_memory(text.data(), text.size(), "t.csv", {}, out, error, &facts))
        << error;
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[0].from, 360);
    EXPECT_EQ(facts[0].to, 700);
    using Runs = std::vector<std::pair<double, double>>;
    EXPECT_EQ(facts[0].above_one, (Runs{{500, 510}, {600, 600}}));
    EXPECT_EQ(facts[0].below_zero, (Runs{{400, 400}}));
    EXPECT_TRUE(facts[1].above_one.empty());
    EXPECT_TRUE(facts[1].below_zero.empty());
    SpectraOptions o;
    o.emission = true;
    ASSERT_TRUE(read_spectra_memory(text.data(), text.size(), "t.csv", o, out, error, &facts))
        << error;
    EXPECT_TRUE(facts[0].above_one.empty());
    EXPECT_EQ(facts[0].from, 360);
}

// Argyll's spectral files as Debian's argyll-ref ships them (SPECT, 5 nm from 300 to
// 355 nm, SPECTRAL_NORM 100; Office.sp's SPECTRAL_START_NM says 380 over fields from
// 355): each reads as a light, and illuminant C's has C's published
// chromaticity (CIE 15: 0.31006, 0.31616) to the 5 nm table's rounding.
TEST_F(Spectra, ArgyllSpectralFiles)
{
    const std::string folder = "/usr/share/color/argyll/ref/";
    std::vector<ColourPoint> c;
    std::string error;
    SpectraOptions o;
    o.emission = true;
    if (!read_spectra(folder + "CIE_C.sp", o, c, error))
        GTEST_SKIP() << "argyll-ref is not installed: " << error;
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].label, "1");
    const double S = c[0].X + c[0].Y + c[0].Z;
    EXPECT_NEAR(c[0].X / S, 0.31006, 1e-4);
    EXPECT_NEAR(c[0].Y / S, 0.31616, 1e-4);
    for (const char* f : {"D50_1.0.sp", "F5.sp", "example.sp", "example121.sp", "Office.sp"}) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(read_spectra(folder + f, o, c, error)) << error;
    }
}
