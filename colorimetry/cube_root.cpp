// The cube root that CIELAB and CAM16 take, computed the same way in every build.
//
// libm's cbrt is not the same function everywhere: the native programs' (glibc's) and the
// web page's (musl's, in emscripten) give different last bits for about half of all
// arguments, and CIELAB's figures and mesh vertices show that last bit. This one gives
// glibc's x86-64 results bit for bit, from its method: a polynomial guess on [0.5, 1),
// one step of Halley's iteration, and the exponent divided by three. Only additions,
// multiplications, one division and exact bit operations: IEEE double arithmetic, which
// both builds do alike (no fused multiply-add: -ffp-contract=off).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "colorimetry/colorimetry.h"

// clang-format off
// m^(1/3) on [0.5, 1), within 4e-7 (relative): a polynomial of degree 6 in m, highest
// power first, for Horner's scheme.
static const double guess[7] = {
    -0x1.29801e893366dp-3,
     0x1.91e2a6fe7e984p-1,
    -0x1.d5ae6cfa20f0cp+0,
     0x1.39350adad51ecp+1,
    -0x1.0eb8277cd8d5dp+1,
     0x1.8218dde9028b4p+0,
     0x1.6b69cba168ff2p-2,
};

// 2^(r/3) for the remainder r = -2..2 of the exponent by 3 (C's %: the dividend's sign):
// the doubles nearest 2^(1/3) and 2^(2/3), and 1 divided by each, rounded.
static const double third_powers[5] = {
    0x1.428a2f98d728ap-1, // 1 / 2^(2/3)
    0x1.965fea53d6e3cp-1, // 1 / 2^(1/3)
    0x1p+0,
    0x1.428a2f98d728bp+0, // 2^(1/3)
    0x1.965fea53d6e3dp+0, // 2^(2/3)
};
// clang-format on

static std::uint64_t bits_of(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

static double double_of(std::uint64_t b)
{
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

double cube_root(double x)
{
    if (x == 0.0 || !std::isfinite(x))
        return x + x; // zeros and infinities as they are, NaN quietened
    // |x| = m 2^e with m in [0.5, 1); a subnormal is first made normal by 2^54 (exact).
    std::uint64_t b = bits_of(x) & 0x7fffffffffffffffull;
    int e = (int)(b >> 52) - 1022;
    if (b >> 52 == 0) {
        b = bits_of(double_of(b) * 0x1p54);
        e = (int)(b >> 52) - 1022 - 54;
    }
    const double m = double_of((b & 0x000fffffffffffffull) | (std::uint64_t)1022 << 52);

    double u = guess[0];
    for (int k = 1; k < 7; k++)
        u = u * m + guess[k];
    // Halley's step for u^3 = m, which triples the guess's correct digits; then the third
    // of the exponent's remainder by 3.
    const double u3 = (u * u) * u;
    const double r = ((u * (u3 + 2.0 * m)) / (2.0 * u3 + m)) * third_powers[2 + e % 3];
    // The root's exponent, e / 3 (rounded toward zero), is within -357..341: a power of
    // two that is a normal double, so the product is exact.
    const double scale = double_of((std::uint64_t)(e / 3 + 1023) << 52);
    return (x > 0.0 ? r : -r) * scale;
}
