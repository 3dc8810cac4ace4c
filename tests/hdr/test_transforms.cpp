// The transforms of absolute XYZ against published values: BT.2124's worked example and
// colour-science's reference values for ICtCp, Jzazbz and CAM16.
#include <gtest/gtest.h>

#include <cmath>

#include "hdr/hdr.h"

// PQ: the curve's ends and its reference points, and the inverse undoing it.
TEST(Pq, EndsAndRoundTrip)
{
    EXPECT_EQ(pq_inverse_eotf(0.0), 0.0);
    EXPECT_EQ(pq_inverse_eotf(-1.0), 0.0);
    EXPECT_NEAR(pq_inverse_eotf(10000.0), 1.0, 1e-15);
    // 100 cd/m2 is at code 520 of 1023 (0.508078), 1,000 at 769 (0.751827).
    EXPECT_NEAR(pq_inverse_eotf(100.0), 0.508078421517399, 1e-12);
    EXPECT_NEAR(pq_inverse_eotf(1000.0), 0.751827096247041, 1e-12);
    for (double L : {0.001, 0.1, 1.0, 100.0, 203.0, 4000.0, 10000.0})
        EXPECT_NEAR(pq_eotf(pq_inverse_eotf(L)), L, 1e-12 * L) << L;
}

// ITU-R BT.2124 Annex 4's example: 10-bit PQ R'G'B' code values 296, 201, 582 and the
// ITP it prints, 0.3554, 0.1346, -0.1613 (the second is T = Ct / 2). Read as full-range
// codes (code / 1023) they give 0.35572, 0.13465, -0.16140: the printed ITP is that of the
// colour before its 10-bit quantisation (Bt2124ExampleToItsDigits), which the codes move
// by 0.0003 in I (0.2 of a just-noticeable difference at 720 per unit).
TEST(Ictcp, Bt2124Example)
{
    const double code[3] = {296, 201, 582};
    double rgb[3], ictcp[3], itp[3];
    for (int c = 0; c < 3; c++)
        rgb[c] = pq_eotf(code[c] / 1023.0);
    rgb2020_to_ictcp(rgb, ictcp);
    ictcp_to_itp(ictcp, itp);
    constexpr double example_rounding = 0.0004;
    EXPECT_NEAR(itp[0], 0.3554, example_rounding);
    EXPECT_NEAR(itp[1], 0.1346, example_rounding);
    EXPECT_NEAR(itp[2], -0.1613, example_rounding);
}

// `got` shows as `printed` at `decimals` places: within half a unit of the last.
static void expect_printed(double got, double printed, int decimals)
{
    EXPECT_LE(std::fabs(got - printed), 0.5 * std::pow(10.0, -decimals))
        << "got " << got << ", printed " << printed;
}

// ITU-R BT.2124 Annex 4's example to every digit it prints. Its expected colour is the
// 58 % PQ BT.709 blue bar of ITU-R BT.2111, full-range codes 296, 201, 582, whose
// E' it prints cut to four places (0.2893, 0.1964, 0.5689) and whose linear light as
// 8.753, 2.291, 181.3 cd/m2. Its ITP, 0.3554, 0.1346, -0.1613, is not that of these
// steps (they give 0.3557, 0.1346, -0.1614) but of the bar before quantisation: BT.709
// blue at the PQ signal 0.58, taken to BT.2020 by ITU-R BT.2087's matrix (its four
// decimals), which quantises to those very codes. Its measured colour, XYZ 36, 15, 190
// cd/m2, is ITP 0.3568, 0.1321, -0.1629, and the two printed ITP differ by dE ITP 2.363.
TEST(Ictcp, Bt2124ExampleToItsDigits)
{
    // E' as printed -> cd/m2 as printed.
    const double signal[3] = {0.2893, 0.1964, 0.5689};
    const double linear[3] = {8.753, 2.291, 181.3};
    const int places[3] = {3, 3, 1};
    for (int c = 0; c < 3; c++)
        expect_printed(pq_eotf(signal[c]), linear[c], places[c]);

    // BT.709 blue at PQ 0.58 in BT.2020 (BT.2087's third column), and its 10-bit codes.
    const double bt2087_blue[3] = {0.0433, 0.0114, 0.8956};
    const double code[3] = {296, 201, 582};
    double bar[3];
    for (int c = 0; c < 3; c++) {
        bar[c] = bt2087_blue[c] * pq_eotf(0.58);
        EXPECT_EQ(std::lround(1023.0 * pq_inverse_eotf(bar[c])), code[c]) << c;
    }
    const double measured[3] = {36, 15, 190};
    const struct {
        const char* colour;
        bool xyz;
        const double* in;
        double itp[3];
    } cases[] = {
        {"the bar before quantisation", false, bar, {0.3554, 0.1346, -0.1613}},
        {"the measured colour", true, measured, {0.3568, 0.1321, -0.1629}},
    };
    double printed[2][3];
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(cases[i].colour);
        double ictcp[3], itp[3];
        if (cases[i].xyz)
            xyz_to_ictcp(cases[i].in, ictcp);
        else
            rgb2020_to_ictcp(cases[i].in, ictcp);
        ictcp_to_itp(ictcp, itp);
        for (int c = 0; c < 3; c++) {
            expect_printed(itp[c], cases[i].itp[c], 4);
            printed[i][c] = cases[i].itp[c];
        }
    }
    // dE ITP of the printed pair (delta_e_itp takes Ct, twice T).
    printed[0][1] = 2.0 * printed[0][1], printed[1][1] = 2.0 * printed[1][1];
    expect_printed(delta_e_itp(printed[0], printed[1]), 2.363, 3);
}

// dE ITP of colour-science's documented example (colour.difference.delta_E_ITP):
// 1.42657228 between (0.4885468072, -0.04739350675, 0.07475401302) and
// (0.4899203231, -0.04567508203, 0.07361341775).
TEST(Ictcp, DeltaEItp)
{
    const double a[3] = {0.4885468072, -0.04739350675, 0.07475401302};
    const double b[3] = {0.4899203231, -0.04567508203, 0.07361341775};
    EXPECT_NEAR(delta_e_itp(a, b), 1.42657228, 5e-9);
    EXPECT_EQ(delta_e_itp(a, a), 0.0);
    EXPECT_EQ(delta_e_itp(a, b), delta_e_itp(b, a));
}

// D65 at any luminance is achromatic: Ct and Cp vanish (the LMS rows each add up to 4096).
TEST(Ictcp, WhiteIsNeutral)
{
    for (double L : {1.0, 100.0, 1000.0}) {
        const double xyz[3] = {0.3127 / 0.3290 * L, L, (1 - 0.3127 - 0.3290) / 0.3290 * L};
        double c[3];
        xyz_to_ictcp(xyz, c);
        EXPECT_NEAR(c[0], pq_inverse_eotf(L), 1e-12);
        EXPECT_NEAR(c[1], 0.0, 1e-12);
        EXPECT_NEAR(c[2], 0.0, 1e-12);
    }
}

// colour-science's tests of XYZ_to_Jzazbz (colour/models/tests/test_jzazbz.py), XYZ in
// cd/m2, to the 7 decimals they give.
TEST(Jzazbz, ColourScienceValues)
{
    const struct {
        double xyz[3], jab[3];
    } cases[] = {
        {{0.20654008, 0.12197225, 0.05136952}, {0.00535048, 0.00924302, 0.00526007}},
        {{0.14222010, 0.23042768, 0.10495772}, {0.00619681, -0.00608426, 0.00534077}},
        {{0.96907232, 1.00000000, 1.12179215}, {0.01766826, 0.00064174, -0.00052906}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(i);
        double jab[3];
        xyz_to_jzazbz(cases[i].xyz, jab);
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(jab[c], cases[i].jab[c], 5e-9) << c;
    }
}

// colour-science's CAM16 fixture (colour/appearance/tests/fixtures/cam16.csv): J, C, h, M
// under average surround (F 1, c 0.69, Nc 1), Y_b 20.
TEST(Cam16, ColourScienceFixture)
{
    const struct {
        double xyz[3], white[3], LA;
        double J, C, h, M;
    } cases[] = {
        // clang-format off
        {{19.01, 20, 21.78}, {95.05, 100, 108.88}, 318.31,
         41.731207905126638, 0.10335573870906986, 217.06795976739301, 0.10743677233590453},
        {{57.06, 43.06, 31.96}, {95.05, 100, 108.88}, 31.83,
         65.428280687118487, 49.679564197569391, 17.486592427576902, 42.624733207401754},
        {{3.53, 6.56, 2.14}, {109.85, 100, 35.58}, 318.31,
         21.360528925833023, 50.99381895244953, 178.86724265889916, 53.007325822072467},
        {{19.01, 20, 21.78}, {109.85, 100, 35.58}, 31.83,
         41.065617863199705, 49.085994083065998, 259.03370342099356, 42.115454026328912},
        // clang-format on
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(i);
        Cam16Viewing v;
        for (int c = 0; c < 3; c++)
            v.white[c] = cases[i].white[c];
        v.adapting = cases[i].LA;
        v.background = 20;
        v.F = 1.0, v.c = 0.69, v.Nc = 1.0;
        const Cam16 c = xyz_to_cam16(cam16_model(v), cases[i].xyz);
        EXPECT_NEAR(c.J, cases[i].J, 1e-9);
        EXPECT_NEAR(c.C, cases[i].C, 1e-9);
        EXPECT_NEAR(c.h, cases[i].h, 1e-9);
        EXPECT_NEAR(c.M, cases[i].M, 1e-9);
    }
}

// CAM16-UCS from J, M, h: colour-science's test of the UCS of Luo et al., which Li et al.
// take for CAM16 (colour/models/tests/test_cam02_ucs.py, CAM02-UCS coefficients): J M h
// 41.73109113, 0.10884218, 219.04843202 <-> J'a'b' 54.90433134, -0.08442362, -0.06848314.
TEST(Cam16, UniformSpace)
{
    const Cam16 c = {41.73109113, 0, 219.04843202, 0.10884218};
    double jab[3];
    cam16_to_ucs(c, jab);
    EXPECT_NEAR(jab[0], 54.90433134, 5e-8);
    EXPECT_NEAR(jab[1], -0.08442362, 5e-8);
    EXPECT_NEAR(jab[2], -0.06848314, 5e-8);
}

// CIELAB of absolute XYZ: the white at L* 100 whatever its luminance; twice the diffuse
// white above 100.
TEST(LabAbsolute, WhiteAndAbove)
{
    const double w[3] = {0.3127 / 0.3290 * 203, 203, (1 - 0.3127 - 0.3290) / 0.3290 * 203};
    double lab[3];
    xyz_to_lab_abs(w, w, lab);
    EXPECT_NEAR(lab[0], 100.0, 1e-12);
    EXPECT_NEAR(lab[1], 0.0, 1e-12);
    const double twice[3] = {2 * w[0], 2 * w[1], 2 * w[2]};
    xyz_to_lab_abs(twice, w, lab);
    EXPECT_NEAR(lab[0], 116.0 * std::cbrt(2.0) - 16.0, 1e-12);
}

// The inverses the three-dimensional view colours its pixels with: each space's
// coordinates of a colour give the colour back, from near black to the PQ container's
// peak, greys and saturated primaries alike.
TEST(Inverses, RoundTrip)
{
    const double colours[][3] = {{0.00095, 0.001, 0.00109},   {9.505, 10.0, 10.89},
                                 {95.05, 100.0, 108.9},        {41.24, 21.26, 1.93},
                                 {180.5, 721.5, 120.3},        {636.96, 262.7, 0.0},
                                 {1689.1, 4600.3, 16.0},       {1430.0, 600.0, 7500.0},
                                 {9505.0, 10000.0, 10890.0}};
    const Cam16Model cam = cam16_model(Cam16Viewing{});
    for (const auto& c : colours) {
        double ictcp[3], itp[3], jab[3], ucs[3], back[3][3];
        xyz_to_ictcp(c, ictcp);
        ictcp_to_itp(ictcp, itp);
        itp_to_xyz(itp, back[0]);
        xyz_to_jzazbz(c, jab);
        jzazbz_to_xyz(jab, back[1]);
        xyz_to_cam16ucs(cam, c, ucs);
        cam16ucs_to_xyz(cam, ucs, back[2]);
        for (int s = 0; s < 3; s++)
            for (int k = 0; k < 3; k++)
                EXPECT_NEAR(back[s][k], c[k], 1e-9 * c[1] + 1e-12)
                    << "space " << s << ", colour Y " << c[1] << ", component " << k;
    }
}
