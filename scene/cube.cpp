// The RGB solid of models 1..4: the three faces of the unit cube on which one channel
// is 1, each swept twice, once with each free channel on the coarse outer parameter.
// Every face thus carries n + 1 curves in each direction: a grid of 11 in wireframe
// mode, 201 in surface mode, dense enough to fill the face on screen.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>

#include "state/state.h"
#include "models/models.h"
#include "raster/raster.h"
#include "scene/scene.h"

struct Primary {
    const double *x, *y, *z; // the XYZ of the channel at full intensity
};

// A face sweep: the fixed channel F = 1 and the two free channels P and Q in the
// cyclic order after F, with the outer parameter on P or on Q.
struct Sweep {
    Primary f, p, q;
    bool outer_on_p;
};

static const Primary R = {&xr, &yr, &zr}, G = {&xg, &yg, &zg}, B = {&xb, &yb, &zb};
static const Sweep all[6] = {
    {R, G, B, true},  {R, G, B, false}, {G, B, R, true},
    {G, B, R, false}, {B, R, G, true},  {B, R, G, false},
};

constexpr int inner_count = 1000; // inner values k = 1 .. 1000

// The sample of sweep s at outer value u and inner value v.
static inline void sample_at(const Sweep& s, double u, double v, double& X, double& Y, double& Z)
{
    const double p = s.outer_on_p ? u : v;
    const double q = s.outer_on_p ? v : u;
    X = (*s.p.x * p + *s.f.x) + *s.q.x * q;
    Y = (*s.p.y * p + *s.f.y) + *s.q.y * q;
    Z = (*s.p.z * p + *s.f.z) + *s.q.z * q;
}

// (i step)^1.5, taken through log and exp; u_n is exactly 1.
static double outer_value(int i, double step)
{
    return i == 0 ? 0.0 : std::exp(1.5 * std::log(i * step));
}

// 1e-6 .. 1, finer towards 0.
static inline double inner_value(int k)
{
    return (0.000001 * k) * k;
}

static int outer_count() // n
{
    return surface == 1 ? 200 : 10;
}

static double outer_step() // h
{
    return surface == 1 ? 0.005 : 0.1;
}

// All six sweeps in drawing order, each sample formed by sample_at.
void cube_samples(void (*sample)(double X, double Y, double Z))
{
    const int n = outer_count();
    const double step = outer_step();
    for (const Sweep& s : all)
        for (int i = 0; i <= n; i++) {
            const double u = outer_value(i, step);
            for (int k = 1; k <= inner_count; k++) {
                double X, Y, Z;
                sample_at(s, u, inner_value(k), X, Y, Z);
                sample(X, Y, Z);
            }
        }
}

// The outer values of the solid being composed, for its samples and their colours.
static double outer_values[201];
static int outer_n;

static void begin_cube()
{
    const int n = outer_count();
    const double step = outer_step();
    outer_n = n;
    for (int i = 0; i <= n; i++)
        outer_values[i] = outer_value(i, step);
}

// Curve c of the drawing order, sweep c / (n + 1) at outer value c % (n + 1).
static int cube_curves()
{
    return 6 * (outer_count() + 1);
}

// The inner values, formed once.
static const struct InnerValues {
    double v[inner_count];
    InnerValues()
    {
        for (int k = 1; k <= inner_count; k++)
            v[k - 1] = inner_value(k);
    }
} inner;

// One curve: its samples and their pixels as runs, then the depth rule in drawing
// order. Sample k - 1 of curve c is number c 1000 + k - 1. The sums are sample_at's,
// with the terms of the outer value formed once.
static void compose_curve(int c)
{
    static double X[inner_count], Y[inner_count], Z[inner_count];
    static int px[inner_count], py[inner_count];
    const Sweep& s = all[c / (outer_n + 1)];
    const double u = outer_values[c % (outer_n + 1)];
    const double* v = inner.v;
    if (s.outer_on_p) { // ((p u + f) + q v)
        const double ax = *s.p.x * u + *s.f.x, ay = *s.p.y * u + *s.f.y,
                     az = *s.p.z * u + *s.f.z;
        const double qx = *s.q.x, qy = *s.q.y, qz = *s.q.z;
        for (int k = 0; k < inner_count; k++) {
            X[k] = ax + qx * v[k];
            Y[k] = ay + qy * v[k];
            Z[k] = az + qz * v[k];
        }
    } else { // ((p v + f) + q u)
        const double px_ = *s.p.x, py_ = *s.p.y, pz_ = *s.p.z;
        const double fx = *s.f.x, fy = *s.f.y, fz = *s.f.z;
        const double bx = *s.q.x * u, by = *s.q.y * u, bz = *s.q.z * u;
        for (int k = 0; k < inner_count; k++) {
            X[k] = (px_ * v[k] + fx) + bx;
            Y[k] = (py_ * v[k] + fy) + by;
            Z[k] = (pz_ * v[k] + fz) + bz;
        }
    }
    proj_run(inner_count, X, Y, Z, px, py);
    std::uint32_t number = (std::uint32_t)c * inner_count;
    for (int k = 0; k < inner_count; k++, number++)
        zcompose(px[k], py[k], Y[k], number);
}

// The colour of sample `number`, formed again exactly as the sweep formed it.
static void sample_colour(std::uint32_t number, int& r, int& g, int& b)
{
    const std::uint32_t curve = number / inner_count; // sweep (n + 1) + i
    const int k = (int)(number % inner_count) + 1;
    const Sweep& s = all[curve / (outer_n + 1)];
    double X, Y, Z;
    sample_at(s, outer_values[curve % (outer_n + 1)], inner_value(k), X, Y, Z);
    rgb(X, Y, Z, r, g, b);
}

const ComposedPass cube_pass = {begin_cube, cube_curves, compose_curve, sample_colour, nullptr};

// The pass composes the solid with the depth rule first and then draws each covered
// pixel once in the colour of the sample that holds it, which is the picture of
// drawing every sample that passes the test as it comes: a later one covers it. A
// solid composed before (ahead of its key, or in an earlier frame) is drawn as kept.
void drawcube()
{
    glPointSize(1.0);
    glBegin(GL_POINTS);
    draw_composed(cube_pass);
    glEnd();
    glFlush();
}
