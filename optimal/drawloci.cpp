// Drawing of the optimal solid: every locus point a depth-tested pixel in its own
// display colour, with luminance as depth; neighbours of one locus at most 5 pixels
// apart on both axes are joined by the four pixels at 1/5 .. 4/5 of the way.
//
// The pass composes the solid with the depth rule first, each pixel remembering the
// locus point that holds it, and then draws each covered pixel once in that point's
// colour: the picture of drawing every plot that passes the test as it comes.
#include <GL/gl.h>

#include <cstdint>

#include "state/state.h"
#include "models/models.h"
#include "optimal/optimal.h"
#include "raster/raster.h"

double ikk[21];

// A locus point's number: (level 2 + sampling) samples + i, sampling 0 or 1.
static std::uint32_t point_number(int k, int sampling, int i)
{
    return (std::uint32_t)((k * 2 + sampling) * samples + i);
}

// Where the X, Y and Z of the locus point `number` are stored: point_number undone.
struct LocusEntries {
    const double *x, *y, *z;
};
static LocusEntries entries_of(std::uint32_t number)
{
    const int i = (int)(number % samples);
    const int k = (int)(number / samples / 2);
    if ((number / samples) % 2 == 0)
        return {&kjx1[k][i], &kjy1[k][i], &kjz1[k][i]};
    return {&kjx2[k][i], &kjy2[k][i], &kjz2[k][i]};
}

static void point_colour(std::uint32_t number, int& r, int& g, int& b)
{
    const LocusEntries e = entries_of(number);
    rgb(*e.x, *e.y, *e.z, r, g, b);
}

static void prefetch_point(std::uint32_t number)
{
    const LocusEntries e = entries_of(number);
    __builtin_prefetch(e.x);
    __builtin_prefetch(e.y);
    __builtin_prefetch(e.z);
}

static void compose_locus(const double* kx, const double* ky, const double* kz,
                          std::uint32_t first)
{
    static int pxs[samples], pys[samples]; // nmax10 is at most samples
    proj_run(nmax10, kx, ky, kz, pxs, pys);
    int qx = 0, qy = 0; // the previous point's pixel
    for (int i = 0; i < nmax10; i++) {
        const double Y = ky[i];
        const std::uint32_t number = first + (std::uint32_t)i;
        const int px = pxs[i], py = pys[i];
        zcompose(px, py, Y, number);
        const int dx = px - qx, dy = py - qy;
        if (i >= 1 && dx >= -5 && dx <= 5 && dy >= -5 && dy <= 5) {
            // (int)((double)n / 5.0) for an int n of a few thousand is n / 5: the quotient
            // is whole or at least 0.2 from a whole number, far beyond the division's
            // rounding, and both truncate toward zero.
            //
            // A pixel just tested with this Y cannot pass again (zbuf now holds at least
            // Y there): only an in-between pixel that differs from the one before it,
            // the point's own pixel first, is tested. At most one pixel apart on both
            // axes, with the previous pixel past column and row 0 (so that no numerator
            // is negative), the four are one pixel: (5 q + t d) / 5 is q for d = 0 or 1
            // and q - 1 = p for d = -1.
            if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1 && qx > 0 && qy > 0) {
                const int xt = dx < 0 ? px : qx, yt = dy < 0 ? py : qy;
                if (xt != px || yt != py)
                    zcompose(xt, yt, Y, number);
                qx = px;
                qy = py;
                continue;
            }
            int lx = px, ly = py;
            for (int t = 1; t <= 4; t++) {
                const int xt = ((5 - t) * qx + t * px) / 5;
                const int yt = ((5 - t) * qy + t * py) / 5;
                if (xt != lx || yt != ly)
                    zcompose(xt, yt, Y, number);
                lx = xt;
                ly = yt;
            }
        }
        qx = px;
        qy = py;
    }
}

static void begin_loci()
{
    ikk[0] = 6;
    for (int n = 1; n <= 19; n++)
        ikk[n] = 20 * n;
    ikk[20] = 395;
}

// Two loci a drawn level, the first sampling's before the second's.
static int loci_steps()
{
    return 2 * (surface == 0 ? 21 : levels);
}

static void compose_step(int step)
{
    const int n = step / 2;
    const int k = surface == 0 ? (int)ikk[n] : n;
    if (step % 2 == 0)
        compose_locus(kjx1[k], kjy1[k], kjz1[k], point_number(k, 0, 0));
    else
        compose_locus(kjx2[k], kjy2[k], kjz2[k], point_number(k, 1, 0));
}

const ComposedPass loci_pass = {begin_loci, loci_steps, compose_step, point_colour,
                                 prefetch_point};

void drawloci()
{
    begin_loci();
    glPointSize(1.0);
    glBegin(GL_POINTS);
    draw_composed(loci_pass);
    glEnd();
    glFlush();
}
