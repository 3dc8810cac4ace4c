// A display's colour solid as the standard measures it: the RGB cube's surface sampled at
// encoded levels, through the display's transfer function and its matrix; and the frame
// in which its CIELAB is taken (the white at Y = 100, adapted to D50 by Bradford).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "volume/volume.h"

double decode(const Transfer& t, double v)
{
    switch (t.kind) {
    case Transfer::srgb: // IEC 61966-2-1: linear below 0.04045
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    case Transfer::gamma:
        return std::pow(v, t.exponent);
    case Transfer::linear:
        break;
    }
    return v;
}

// clang-format off
// The curve each built-in space's synthetic surface is sampled with, by key.
static const struct {
    const char* key;
    Transfer curve;
} curves[] = {
    {"srgb",      {Transfer::srgb,   1.0}},
    {"p3-d65",    {Transfer::srgb,   1.0}},           // Display P3: the sRGB curve
    {"adobe-rgb", {Transfer::gamma,  563.0 / 256.0}}, // 2.19921875
    {"rec2020",   {Transfer::gamma,  2.4}},           // BT.1886 with a black of 0
    {"model5",    {Transfer::srgb,   1.0}},
    {"ntsc",      {Transfer::gamma,  2.2}},
    {"dci-p3",    {Transfer::gamma,  2.6}},
    {"prophoto",  {Transfer::gamma,  1.8}},
    {"acescg",    {Transfer::linear, 1.0}},
};
// clang-format on

Transfer transfer_of(const Gamut& g)
{
    for (const auto& c : curves)
        if (g.key == c.key)
            return c.curve;
    return Transfer{}; // a display given by its primaries: the sRGB curve
}

Mesh display_surface(const Gamut& g, const Transfer& t, int n)
{
    // The cube's surface in encoded values (the same grid the 602-patch files hold),
    // decoded per channel and taken through the matrix.
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Mesh m = cube_surface(identity, n); // its vertices are the grid's i / n
    std::vector<double> level(n + 1);
    for (int i = 0; i <= n; i++)
        level[i] = decode(t, (double)i / n);
    for (size_t v = 0; v < m.xyz.size(); v += 3) {
        double rgb[3];
        for (int c = 0; c < 3; c++)
            rgb[c] = level[(int)std::lround(m.xyz[v + c] * n)];
        for (int r = 0; r < 3; r++)
            m.xyz[v + r] = (g.m[3 * r] * rgb[0] + g.m[3 * r + 1] * rgb[1]) + g.m[3 * r + 2] * rgb[2];
    }
    // Each grid square split along its other diagonal: the one joining the corners where one
    // free channel is up and the other down (cube_surface joins the lowest and highest).
    // The faces bend in CIELAB, so the choice moves the volume by 0.1 %; this one is the
    // display standard's (its sRGB comes to within 0.01 % of the published reference).
    for (size_t k = 0; k + 5 < m.triangles.size(); k += 6) {
        int* q = &m.triangles[k]; // (q0, q1, q2), (q0, q2, q3) of the square q0 q1 q2 q3
        const int q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[5];
        const int split[6] = {q0, q1, q3, q1, q2, q3};
        std::copy(split, split + 6, q);
    }
    if (mesh_volume(m) < 0)
        for (size_t k = 0; k < m.triangles.size(); k += 3)
            std::swap(m.triangles[k + 1], m.triangles[k + 2]);
    return m;
}

// D50 as the display volume method takes it: from its chromaticity x 0.3457, y 0.3585
// (X 0.964296, Z 0.825105 at Y = 1; ICC profiles round it to 0.96422, 0.82521). With it
// the method's synthetic sRGB measurement gives its reference volume, 830,732, to 0.4.
const double volume_d50[3] = {0.3457 / 0.3585, 1.0, (1.0 - 0.3457 - 0.3585) / 0.3585};
static const double (&d50)[3] = volume_d50;

LabFrame lab_frame(Point2d white, Adaptation a)
{
    LabFrame f;
    const double w[3] = {white.x / white.y, 1.0, (1.0 - white.x - white.y) / white.y};
    if (a == Adaptation::none) {
        std::memset(f.m, 0, sizeof f.m);
        f.m[0] = f.m[4] = f.m[8] = 100.0;
        f.Xn = 100.0 * w[0], f.Yn = 100.0, f.Zn = 100.0 * w[2];
        return f;
    }
    double m[9];
    bradford(w, d50, m);
    for (int k = 0; k < 9; k++)
        f.m[k] = 100.0 * m[k];
    f.Xn = 100.0 * d50[0], f.Yn = 100.0, f.Zn = 100.0 * d50[2];
    return f;
}

Lab frame_lab(const LabFrame& f, double X, double Y, double Z)
{
    double v[3];
    for (int r = 0; r < 3; r++)
        v[r] = (f.m[3 * r] * X + f.m[3 * r + 1] * Y) + f.m[3 * r + 2] * Z;
    return xyz_to_lab(v[0] / f.Yn, v[1] / f.Yn, v[2] / f.Yn, f.Xn / f.Yn, f.Zn / f.Yn);
}

Mesh lab_mesh(const Mesh& xyz, const LabFrame& f)
{
    Mesh lab;
    lab.triangles = xyz.triangles;
    lab.xyz.resize(xyz.xyz.size());
    for (size_t v = 0; v < xyz.xyz.size(); v += 3) {
        const Lab c = frame_lab(f, xyz.xyz[v], xyz.xyz[v + 1], xyz.xyz[v + 2]);
        lab.xyz[v] = c.L, lab.xyz[v + 1] = c.a, lab.xyz[v + 2] = c.b;
    }
    return lab;
}
