// cube_root: glibc's cbrt to the last bit, which the programs' CIELAB figures, meshes and
// pictures were made with, and which the web build (another libm) must reproduce.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "colorimetry/colorimetry.h"
#include "tests/support/testing.h"

using CubeRoot = Gamutxy;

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

// Values whose roots glibc rounds away from the nearest double (-27, 1/8, 2, the largest
// double) or that sit at the ends of the exponent's range, the sign and the specials.
TEST_F(CubeRoot, GivesGlibcsRootsAtTheEdges)
{
    const struct {
        double x, root;
    } cases[] = {
        {8.0, 2.0},
        {-27.0, -0x1.8000000000001p+1},                    // not -3
        {0.125, 0x1.fffffffffffffp-2},                     // not 0.5
        {2.0, 0x1.428a2f98d728cp+0},                       // the nearest double is ...8bp+0
        {216.0 / 24389.0, 0x1.a7b9611a7b961p-3},           // CIELAB's threshold: about 6/29
        {0x0.0000000000001p-1022, 0x1.fffffffffffffp-359}, // the least subnormal
        {0x1p-1022, 0x1.428a2f98d728bp-341},               // the least normal
        {0x1.fffffffffffffp+1023, 0x1.428a2f98d728bp+341}, // the largest double
        {0.0, 0.0},
        {-0.0, -0.0},
        {INFINITY, INFINITY},
        {-INFINITY, -INFINITY},
    };
    for (const auto& c : cases) {
        const double got = cube_root(c.x);
        SCOPED_TRACE(testing::Message() << "cube_root(" << std::hexfloat << c.x << ") = " << got
                                        << ", expected " << c.root);
        EXPECT_EQ(bits_of(got), bits_of(c.root));
    }
    EXPECT_TRUE(std::isnan(cube_root(NAN)));
    EXPECT_TRUE(std::isnan(cube_root(-NAN)));
}

// xorshift64: the same arguments every run.
struct Random {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint64_t bits()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
    double unit() { return (double)(bits() >> 11) * 0x1.0p-53; } // [0, 1)
};

// Against this machine's libm (glibc, as in every native build of the programs) over
// random doubles of every kind, a million of each: bit patterns (both signs, subnormals,
// infinities, NaNs), a log-uniform spread over 1e-300..1e300 of both signs, subnormals,
// and CIELAB's range of t above its threshold.
TEST_F(CubeRoot, AgreesWithGlibcOnMillionsOfDoubles)
{
    const struct {
        const char* what;
        double (*draw)(Random&);
    } kinds[] = {
        {"bit patterns", [](Random& r) { return double_of(r.bits()); }},
        {"1e-300..1e300",
         [](Random& r) {
             const double x = std::pow(10.0, -300.0 + 600.0 * r.unit());
             return r.bits() & 1 ? -x : x;
         }},
        {"subnormals", [](Random& r) { return double_of(r.bits() & 0x800fffffffffffffull); }},
        {"CIELAB", [](Random& r) { return 216.0 / 24389.0 + 2.0 * r.unit(); }},
    };
    Random random;
    for (const auto& k : kinds) {
        long differ = 0;
        double first = 0.0;
        for (int i = 0; i < 1000000; i++) {
            const double x = k.draw(random);
            if (bits_of(cube_root(x)) != bits_of(std::cbrt(x)) && differ++ == 0)
                first = x;
        }
        EXPECT_EQ(differ, 0) << k.what << ", the first at " << std::hexfloat << first << ": "
                             << cube_root(first) << ", glibc " << std::cbrt(first);
    }
}
