// The transforms of absolute XYZ (cd/m2): PQ, ICtCp and dE ITP, Jzazbz, CAM16 and its
// uniform space, CIELAB of a white in cd/m2.
#include <cmath>

#include "colorimetry/colorimetry.h"
#include "hdr/hdr.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// SMPTE ST 2084's constants, exact in binary.
constexpr double pq_m1 = 2610.0 / 16384.0;      // 0.1593017578125
constexpr double pq_m2 = 2523.0 / 4096.0 * 128; // 78.84375
constexpr double pq_c1 = 3424.0 / 4096.0;       // 0.8359375
constexpr double pq_c2 = 2413.0 / 4096.0 * 32;  // 18.8515625
constexpr double pq_c3 = 2392.0 / 4096.0 * 32;  // 18.6875

// x^p keeping the sign: the channels of a colour just outside a space's primaries go
// slightly negative, and their curves must stay monotonic through 0.
double signed_pow(double x, double p)
{
    return x < 0 ? -std::pow(-x, p) : std::pow(x, p);
}

// PQ's inverse EOTF of y = luminance / 10,000 with exponent m2 (Jzazbz takes another),
// odd in y.
double pq_curve(double y, double m2)
{
    const double t = std::pow(std::fabs(y), pq_m1);
    const double e = std::pow((pq_c1 + pq_c2 * t) / (1.0 + pq_c3 * t), m2);
    return y < 0 ? -e : e;
}

void mul3(const double m[9], const double v[3], double out[3])
{
    for (int r = 0; r < 3; r++)
        out[r] = (m[3 * r] * v[0] + m[3 * r + 1] * v[1]) + m[3 * r + 2] * v[2];
}

// XYZ (D65) -> linear BT.2020 RGB: the inverse of the primaries' matrix as rgb_to_xyz
// forms it.
const double* xyz_to_rgb2020()
{
    static const struct Inverse {
        double m[9];
        Inverse()
        {
            double f[9];
            rgb_to_xyz(spaces[find_space("rec2020")], f);
            invert3(f, m);
        }
    } inverse;
    return inverse.m;
}

// clang-format off
// BT.2100: linear BT.2020 RGB -> LMS, and PQ-encoded L'M'S' -> I, Ct, Cp (each / 4096).
const double rgb_to_lms[9] = {1688, 2146,  262,
                               683, 2951,  462,
                                99,  309, 3688};
const double lms_to_ictcp[9] = { 2048,   2048,    0,
                                 6610, -13613, 7003,
                                17933, -17390, -543};
// Safdar et al. 2017: X'Y'Z' -> LMS, and L'M'S' -> Iz, az, bz.
const double jz_lms[9] = { 0.41478972, 0.579999, 0.0146480,
                          -0.2015100,  1.120649, 0.0531008,
                          -0.0166008,  0.264800, 0.6684799};
const double jz_iab[9] = {0.5,       0.5,      0,
                          3.524000, -4.066708, 0.542708,
                          0.199076,  1.096799, -1.295875};
// CAM16's adaptation space (Li et al. 2017).
const double m16[9] = { 0.401288, 0.650173, -0.051461,
                       -0.250268, 1.204414,  0.045854,
                       -0.002079, 0.048952,  0.953127};
// clang-format on

} // namespace

double pq_inverse_eotf(double luminance)
{
    if (!(luminance > 0))
        return 0.0;
    return pq_curve(std::fmin(luminance, max_luminance) / max_luminance, pq_m2);
}

double pq_eotf(double signal)
{
    if (!(signal > 0))
        return 0.0;
    const double p = std::pow(std::fmin(signal, 1.0), 1.0 / pq_m2);
    return max_luminance * std::pow(std::fmax(p - pq_c1, 0.0) / (pq_c2 - pq_c3 * p), 1.0 / pq_m1);
}

void rgb2020_to_ictcp(const double rgb[3], double ictcp[3])
{
    double lms[3], q[3];
    mul3(rgb_to_lms, rgb, lms);
    for (int c = 0; c < 3; c++)
        q[c] = pq_curve(lms[c] / 4096.0 / max_luminance, pq_m2);
    mul3(lms_to_ictcp, q, ictcp);
    for (int c = 0; c < 3; c++)
        ictcp[c] = ictcp[c] / 4096.0;
}

void xyz_to_ictcp(const double xyz[3], double ictcp[3])
{
    double rgb[3];
    mul3(xyz_to_rgb2020(), xyz, rgb);
    rgb2020_to_ictcp(rgb, ictcp);
}

void ictcp_to_itp(const double ictcp[3], double itp[3])
{
    itp[0] = ictcp[0], itp[1] = 0.5 * ictcp[1], itp[2] = ictcp[2];
}

double delta_e_itp(const double a[3], const double b[3])
{
    double p[3], q[3];
    ictcp_to_itp(a, p);
    ictcp_to_itp(b, q);
    const double dI = p[0] - q[0], dT = p[1] - q[1], dP = p[2] - q[2];
    return 720.0 * std::sqrt((dI * dI + dT * dT) + dP * dP);
}

void xyz_to_jzazbz(const double xyz[3], double jab[3])
{
    constexpr double b = 1.15, g = 0.66, d = -0.56, d0 = 1.6295499532821566e-11;
    constexpr double p = 1.7 * 2523.0 / 32.0; // 134.034375: PQ's m2 steepened
    const double x[3] = {b * xyz[0] - (b - 1.0) * xyz[2], g * xyz[1] - (g - 1.0) * xyz[0], xyz[2]};
    double lms[3], q[3], iab[3];
    mul3(jz_lms, x, lms);
    for (int c = 0; c < 3; c++)
        q[c] = pq_curve(lms[c] / max_luminance, p);
    mul3(jz_iab, q, iab);
    jab[0] = ((1.0 + d) * iab[0]) / (1.0 + d * iab[0]) - d0;
    jab[1] = iab[1], jab[2] = iab[2];
}

// CAM16's response to an adapted channel: odd in x, 0.1 at x = 0.
static double post_adaptation(double x, double FL)
{
    const double f = std::pow(FL * std::fabs(x) / 100.0, 0.42);
    const double r = 400.0 * f / (f + 27.13);
    return (x < 0 ? -r : r) + 0.1;
}

Cam16Model cam16_model(const Cam16Viewing& v)
{
    Cam16Model m;
    const double LA = v.adapting, Yw = v.white[1];
    const double D =
        std::fmin(1.0, std::fmax(0.0, v.F * (1.0 - (1.0 / 3.6) * std::exp((-LA - 42.0) / 92.0))));
    const double k = 1.0 / (5.0 * LA + 1.0), k4 = (k * k) * (k * k);
    m.FL = 0.2 * k4 * (5.0 * LA) + (0.1 * ((1.0 - k4) * (1.0 - k4))) * cube_root(5.0 * LA);
    m.n = v.background / 100.0;
    m.z = 1.48 + std::sqrt(m.n);
    m.Nbb = 0.725 * std::pow(1.0 / m.n, 0.2);
    m.chroma_factor = std::pow(1.64 - std::pow(0.29, m.n), 0.73);
    m.FL_root4 = std::pow(m.FL, 0.25);
    m.c = v.c, m.Nc = v.Nc;
    double rgb[3];
    mul3(m16, v.white, rgb);
    double a[3];
    for (int i = 0; i < 3; i++) {
        m.D_rgb[i] = D * (Yw / rgb[i]) + (1.0 - D);
        a[i] = post_adaptation(m.D_rgb[i] * rgb[i], m.FL);
    }
    m.Aw = ((2.0 * a[0] + a[1]) + 0.05 * a[2] - 0.305) * m.Nbb;
    return m;
}

Cam16 xyz_to_cam16(const Cam16Model& m, const double xyz[3])
{
    double rgb[3], ra[3];
    mul3(m16, xyz, rgb);
    for (int i = 0; i < 3; i++)
        ra[i] = post_adaptation(m.D_rgb[i] * rgb[i], m.FL);
    const double a = (ra[0] - 12.0 * ra[1] / 11.0) + ra[2] / 11.0;
    const double b = ((ra[0] + ra[1]) - 2.0 * ra[2]) / 9.0;
    Cam16 c;
    c.h = std::atan2(b, a) * (180.0 / pi);
    if (c.h < 0)
        c.h += 360.0;
    const double et = 0.25 * (std::cos(c.h * (pi / 180.0) + 2.0) + 3.8);
    const double A = ((2.0 * ra[0] + ra[1]) + 0.05 * ra[2] - 0.305) * m.Nbb;
    c.J = 100.0 * signed_pow(A / m.Aw, m.c * m.z);
    const double t = (50000.0 / 13.0 * m.Nc * m.Nbb * et * std::sqrt(a * a + b * b)) /
                     ((ra[0] + ra[1]) + 21.0 / 20.0 * ra[2]);
    c.C = std::pow(t, 0.9) * std::sqrt(std::fabs(c.J) / 100.0) * m.chroma_factor;
    c.M = c.C * m.FL_root4;
    return c;
}

void cam16_to_ucs(const Cam16& c, double jab[3])
{
    constexpr double c1 = 0.007, c2 = 0.0228; // Li et al.'s CAM16-UCS (as CAM02-UCS)
    const double M = std::log(1.0 + c2 * c.M) / c2;
    const double h = c.h * (pi / 180.0);
    jab[0] = ((1.0 + 100.0 * c1) * c.J) / (1.0 + c1 * c.J);
    jab[1] = M * std::cos(h);
    jab[2] = M * std::sin(h);
}

void xyz_to_cam16ucs(const Cam16Model& m, const double xyz[3], double jab[3])
{
    cam16_to_ucs(xyz_to_cam16(m, xyz), jab);
}

void xyz_to_lab_abs(const double xyz[3], const double white[3], double lab[3])
{
    const Lab c = xyz_to_lab(xyz[0] / white[1], xyz[1] / white[1], xyz[2] / white[1],
                             white[0] / white[1], white[2] / white[1]);
    lab[0] = c.L, lab[1] = c.a, lab[2] = c.b;
}

// ---- The inverses -----------------------------------------------------------------------

namespace {

// The inverse of pq_curve: y (luminance / 10,000) of the signal e, odd in e.
double pq_curve_inverse(double e, double m2)
{
    const double p = std::pow(std::fabs(e), 1.0 / m2);
    const double y = std::pow(std::fmax(p - pq_c1, 0.0) / (pq_c2 - pq_c3 * p), 1.0 / pq_m1);
    return e < 0 ? -y : y;
}

// A matrix's inverse, formed once.
struct Inverse {
    double m[9];
    explicit Inverse(const double* f, double scale = 1.0)
    {
        double g[9];
        for (int i = 0; i < 9; i++)
            g[i] = f[i] / scale;
        invert3(g, m);
    }
};

} // namespace

void itp_to_xyz(const double itp[3], double xyz[3])
{
    static const Inverse to_lms_signal(lms_to_ictcp, 4096.0), to_rgb(rgb_to_lms, 4096.0);
    static const struct Forward {
        double m[9];
        Forward() { rgb_to_xyz(spaces[find_space("rec2020")], m); }
    } rgb2020;
    const double ictcp[3] = {itp[0], 2.0 * itp[1], itp[2]};
    double q[3], lms[3], rgb[3];
    mul3(to_lms_signal.m, ictcp, q);
    for (int c = 0; c < 3; c++)
        lms[c] = pq_curve_inverse(q[c], pq_m2) * max_luminance;
    mul3(to_rgb.m, lms, rgb);
    mul3(rgb2020.m, rgb, xyz);
}

void jzazbz_to_xyz(const double jab[3], double xyz[3])
{
    constexpr double b = 1.15, g = 0.66, d = -0.56, d0 = 1.6295499532821566e-11;
    constexpr double p = 1.7 * 2523.0 / 32.0;
    static const Inverse to_q(jz_iab), to_x(jz_lms);
    const double J = jab[0] + d0;
    const double iab[3] = {J / ((1.0 + d) - d * J), jab[1], jab[2]};
    double q[3], lms[3], x[3];
    mul3(to_q.m, iab, q);
    for (int c = 0; c < 3; c++)
        lms[c] = pq_curve_inverse(q[c], p) * max_luminance;
    mul3(to_x.m, lms, x);
    xyz[2] = x[2];
    xyz[0] = (x[0] + (b - 1.0) * x[2]) / b;
    xyz[1] = (x[1] + (g - 1.0) * xyz[0]) / g;
}

void cam16ucs_to_xyz(const Cam16Model& m, const double jab[3], double xyz[3])
{
    constexpr double c1 = 0.007, c2 = 0.0228;
    static const Inverse from_m16(m16);
    const double J = jab[0] / ((1.0 + 100.0 * c1) - c1 * jab[0]);
    const double M = (std::exp(c2 * std::sqrt(jab[1] * jab[1] + jab[2] * jab[2])) - 1.0) / c2;
    const double h = std::atan2(jab[2], jab[1]);
    const double C = M / std::pow(m.FL, 0.25);
    const double scale = std::sqrt(std::fabs(J) / 100.0) * std::pow(1.64 - std::pow(0.29, m.n), 0.73);
    const double t = scale > 0 ? std::pow(C / scale, 1.0 / 0.9) : 0.0;
    const double et = 0.25 * (std::cos(h + 2.0) + 3.8);
    const double A = m.Aw * signed_pow(J / 100.0, 1.0 / (m.c * m.z));
    const double p2 = A / m.Nbb + 0.305, p3 = 21.0 / 20.0;
    // The opponent dimensions a, b from t and the hue, by whichever of sin h and cos h is
    // the larger, so that neither divides by a number near 0.
    double a = 0.0, b = 0.0;
    if (t > 0) {
        const double p1 = (50000.0 / 13.0 * m.Nc * m.Nbb * et) / t;
        const double s = std::sin(h), co = std::cos(h), n = p2 * (2.0 + p3) * (460.0 / 1403.0);
        if (std::fabs(s) >= std::fabs(co)) {
            b = n / (((p1 / s + (2.0 + p3) * (220.0 / 1403.0) * (co / s)) - 27.0 / 1403.0) +
                     p3 * (6300.0 / 1403.0));
            a = b * (co / s);
        } else {
            a = n / ((p1 / co + (2.0 + p3) * (220.0 / 1403.0)) -
                     (27.0 / 1403.0 - p3 * (6300.0 / 1403.0)) * (s / co));
            b = a * (s / co);
        }
    }
    const double ra[3] = {((460.0 * p2 + 451.0 * a) + 288.0 * b) / 1403.0,
                          ((460.0 * p2 - 891.0 * a) - 261.0 * b) / 1403.0,
                          ((460.0 * p2 - 220.0 * a) - 6300.0 * b) / 1403.0};
    double rgb[3];
    for (int i = 0; i < 3; i++) {
        const double y = ra[i] - 0.1, k = std::fabs(y);
        const double x = 100.0 / m.FL * std::pow(27.13 * k / (400.0 - k), 1.0 / 0.42);
        rgb[i] = (y < 0 ? -x : x) / m.D_rgb[i];
    }
    mul3(from_m16.m, rgb, xyz);
}
