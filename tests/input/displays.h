// Displays of known construction for the profile tests: P3-like primaries and D65, a
// transfer curve (gamma 2.2, linear, or a Cineon-like log curve) and a black level; their
// matrix/TRC profile as Little CMS makes it, and their colours computed here directly, so
// that what read_profile makes of the profile can be checked against the display itself.
#pragma once

#include <lcms2.h>

#include <cmath>
#include <vector>

#include "gamut/gamut.h"

namespace displays {

enum class Curve { gamma22, linear, cineon };

struct Display {
    const char* name;
    Curve curve;
    double black; // Y of RGB 0, the white's at 1 (the contrast's inverse)
};

// clang-format off
// P3-like primaries, D65.
constexpr double p3_xy[8] = {0.680, 0.320,  0.265, 0.690,  0.150, 0.060,  0.3127, 0.3290};
// clang-format on

// A log curve after Cineon's printing density (0.002 density a 10-bit code, negative gamma
// 0.6), its codes 95 (black) to 685 (white) spread over the encoded values 0..1: linear
// light from 0 at black to 1 at white.
inline double cineon(double v)
{
    const double black = std::pow(10.0, (95.0 - 685.0) * 0.002 / 0.6);
    const double code = 95.0 + v * (685.0 - 95.0);
    return (std::pow(10.0, (code - 685.0) * 0.002 / 0.6) - black) / (1 - black);
}

// A channel's light from its encoded value: the curve scaled to leave room for the black,
// (1 - black) curve(v) + black, so that the white stays at 1.
inline double decode(const Display& d, double v)
{
    double c = v;
    if (d.curve == Curve::gamma22)
        c = std::pow(v, 2.2);
    else if (d.curve == Curve::cineon)
        c = cineon(v);
    return (1 - d.black) * c + d.black;
}

// The same as a Little CMS curve: (a v + b)^g + e from v = d on (its type 5, stored as
// parameters, s15Fixed16; its type 3 drops the offset at v = 0) for the gamma and linear
// curves, the log curve tabulated at 4096 points.
inline cmsToneCurve* tone_curve(const Display& d)
{
    if (d.curve == Curve::cineon) {
        std::vector<float> table(4096);
        for (std::size_t i = 0; i < table.size(); i++)
            table[i] = (float)decode(d, (double)i / (table.size() - 1));
        return cmsBuildTabulatedToneCurveFloat(nullptr, (cmsUInt32Number)table.size(),
                                               table.data());
    }
    const double g = d.curve == Curve::gamma22 ? 2.2 : 1.0;
    const double params[7] = {g, std::pow(1 - d.black, 1 / g), 0.0, 0.0, 0.0, d.black, d.black};
    return cmsBuildParametricToneCurve(nullptr, 5, params);
}

// The display's matrix/TRC profile, v4 (the chad tag Bradford from D65 to D50).
inline cmsHPROFILE profile(const Display& d)
{
    const cmsCIExyY white = {p3_xy[6], p3_xy[7], 1.0};
    const cmsCIExyYTRIPLE primaries = {
        {p3_xy[0], p3_xy[1], 1.0}, {p3_xy[2], p3_xy[3], 1.0}, {p3_xy[4], p3_xy[5], 1.0}};
    cmsToneCurve* curve = tone_curve(d);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsSetProfileVersion(h, 4.3);
    return h;
}

// The display's colour of an encoded RGB (0..1 each), XYZ with its white at Y = 1.
inline void colour(const Display& d, const double rgb[3], double xyz[3])
{
    const Gamut g = matrix_gamut("p3", "P3", {p3_xy[0], p3_xy[1]}, {p3_xy[2], p3_xy[3]},
                                 {p3_xy[4], p3_xy[5]}, "D65", {p3_xy[6], p3_xy[7]});
    const double lin[3] = {decode(d, rgb[0]), decode(d, rgb[1]), decode(d, rgb[2])};
    for (int r = 0; r < 3; r++)
        xyz[r] = (g.m[3 * r] * lin[0] + g.m[3 * r + 1] * lin[1]) + g.m[3 * r + 2] * lin[2];
}

} // namespace displays
