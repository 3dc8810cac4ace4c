// The marks that make a diagram readable as a chart, in an extended run: ticks and
// numbers on the axes of the xy and u'v' diagrams, and ticks and labels in nanometres on
// the spectral locus. The default run's frames have none of them.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "colorimetry/colorimetry.h"
#include "raster/raster.h"
#include "scene/scene.h"
#include "state/state.h"

namespace {

constexpr int tick = 5;          // pixels a tick stands out from its line
constexpr int digit_height = 10; // rows of a digit of the 9 x 15 font above its baseline

void axis_colour()
{
    glColor4f(0.005f, 0.005f, 0.005f, 0.0f); // the axes' own near-black
}

void text_colour()
{
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
}

// What the labels on the locus must stay clear of: the axes, their numbers, and the key
// line and labels in the top-left corner.
struct Obstacles {
    LabelBox box[32];
    int count = 0;
    void add(int x, int y, int w, int h) { box[count++] = {x, y, w, h}; }
};

// Ticks every tenth from 0.1 up to last_tenth tenths on both axes, standing out below the
// horizontal axis and left of the vertical one, each numbered beside its tick.
void axis_ticks(double pixels_per_unit, int last_tenth, Obstacles& keep_clear)
{
    const int xc = plane == 2 ? uv_ixc : ixc;
    axis_colour();
    for (int k = 1; k <= last_tenth; k++) {
        const int d = (int)((k * 0.1) * pixels_per_unit + 0.5);
        gline(xc + d, iyc + 1, xc + d, iyc + tick);
        gline(xc - tick, iyc - d, xc - 1, iyc - d);
    }
    text_colour();
    char number[8];
    for (int k = 1; k <= last_tenth; k++) {
        const int d = (int)((k * 0.1) * pixels_per_unit + 0.5);
        std::snprintf(number, sizeof number, "0.%d", k);
        const int w = 9 * (int)std::strlen(number);
        const int below = iyc + tick + 4 + digit_height, left = xc - tick - 3 - w;
        render_string(xc + d - w / 2, below, number);
        render_string(left, iyc - d + digit_height / 2, number);
        keep_clear.add(xc + d - w / 2, below - digit_height, w, digit_height);
        keep_clear.add(left, iyc - d + digit_height / 2 - digit_height, w, digit_height);
    }
}

// The pixel of the locus at nanometre nm (380 .. 780), with the selected observer.
void locus_pixel(double nm, int& x, int& y)
{
    const int j = (int)((nm - 380.0) * 2.0 + 0.5);
    const double X = cmf_x[j], Y = cmf_y[j], Z = cmf_z[j];
    proj(X, Y, (X + Y) + Z, x, y);
}

// The unit vector across the locus at nm, pointing away from the equal-energy white:
// square to the chord from 5 nm before to 5 nm after, or straight away from the white
// where that chord is too short to give a direction (the red end barely moves).
void outward(double nm, int x, int y, double& nx, double& ny)
{
    int wx, wy, ax, ay, bx, by;
    proj(1.0, 1.0, 3.0, wx, wy);
    const double rx = (double)(x - wx), ry = (double)(y - wy);
    locus_pixel(nm - 5.0, ax, ay);
    locus_pixel(nm + 5.0 > 780.0 ? 780.0 : nm + 5.0, bx, by);
    const double tx = (double)(bx - ax), ty = (double)(by - ay);
    double length = std::sqrt(tx * tx + ty * ty);
    if (length < 4.0) {
        nx = rx, ny = ry;
    } else {
        nx = -ty, ny = tx;
        if (nx * rx + ny * ry < 0.0)
            nx = -nx, ny = -ny;
    }
    length = std::sqrt(nx * nx + ny * ny);
    nx = nx / length, ny = ny / length;
}

// A tick across the locus at 460, 470 .. 620 and 700 nm, outside it, and the wavelength
// beyond the tick; a label that would overlap another or the axes' numbers stands aside,
// joined to its tick by a leader line.
void wavelength_marks(const Obstacles& keep_clear)
{
    static const int marks[] = {460, 470, 480, 490, 500, 510, 520, 530, 540,
                                550, 560, 570, 580, 590, 600, 610, 620, 700};
    constexpr int count = (int)(sizeof marks / sizeof marks[0]);
    LabelRequest r[count];
    LabelBox boxes[count];
    bool moved[count];
    axis_colour();
    for (int i = 0; i < count; i++) {
        int x, y;
        double nx, ny;
        locus_pixel(marks[i], x, y);
        outward(marks[i], x, y, nx, ny);
        gline(x + (int)std::lround(2.0 * nx), y + (int)std::lround(2.0 * ny),
              x + (int)std::lround((2.0 + tick) * nx), y + (int)std::lround((2.0 + tick) * ny));
        r[i] = {(double)x, (double)y, nx, ny, 4.0 + tick, 50.0, 27, digit_height}; // outside
    }
    place_labels(r, count, keep_clear.box, keep_clear.count, boxes, moved);
    for (int i = 0; i < count; i++)
        if (moved[i])
            leader_line(r[i], boxes[i], 2.0 + tick);
    text_colour();
    char label[8];
    for (int i = 0; i < count; i++) {
        std::snprintf(label, sizeof label, "%d", marks[i]);
        render_string(boxes[i].x, boxes[i].y + digit_height, label);
    }
}

} // namespace

void drawmarks()
{
    Obstacles keep_clear;
    keep_clear.add(0, 0, 9 * 52, 18);      // the key line
    keep_clear.add(0, 18, 9 * 22, 15 * 9); // the labels and the notes below them
    const double axis = plane == 2 ? 0.65 * uv_scale : scale;
    const int xc = plane == 2 ? uv_ixc : ixc;
    if (plane != 1) { // the axes; the triangle's sides are no axes of a coordinate
        keep_clear.add(xc, iyc, (int)axis, 1);
        keep_clear.add(xc, iyc - (int)axis, 1, (int)axis);
    }
    if (plane == 0)
        axis_ticks(scale, 9, keep_clear);
    else if (plane == 2)
        axis_ticks(uv_scale, 6, keep_clear);
    wavelength_marks(keep_clear);
    glFlush(); // the window is single-buffered: the solid's pass flushed before the marks
}
