// The clipped pixel line: a Bresenham walk over the whole length of the line,
// skipping the points outside the drawing area (or the area given). Shallow lines are
// walked from left to right and steep ones from top to bottom, so that swapping the end
// points changes neither the pixels nor their order. The minor coordinate steps only when
// the error term becomes negative, never when it reaches exactly 0.
#include <GL/gl.h>

#include <cstdlib>

#include "raster/raster.h"

// The area a line is clipped to: w x h pixels from the top-left.
struct Area {
    int w, h;
};

// A line wholly beyond one edge of the area; such a line issues no GL call.
static bool rejected(Area a, int x1, int y1, int x2, int y2)
{
    return (x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 > a.w - 1 && x2 > a.w - 1) ||
           (y1 > a.h - 1 && y2 > a.h - 1);
}

static void point(Area a, int x, int y)
{
    if (x >= 0 && x <= a.w - 1 && y >= 0 && y <= a.h - 1)
        glVertex2i(x, y);
}

// dx > dy > 0: one point per column, from the end with the smaller x.
static void shallow(Area a, int x1, int y1, int x2, int y2, int dx, int dy)
{
    const int xs = x1 < x2 ? x1 : x2;
    const int ys = x1 < x2 ? y1 : y2;
    const int xe = x1 < x2 ? x2 : x1;
    const int ye = x1 < x2 ? y2 : y1;
    const int s = ye > ys ? 1 : -1;
    int y = ys;
    point(a, xs, y);
    int e = dx / 2;
    for (int x = xs + 1; x <= xe; x++) {
        e = e - dy;
        if (e < 0) {
            e = e + dx;
            y = y + s;
        }
        point(a, x, y);
    }
}

// dy >= dx > 0: one point per row, from the end with the smaller y.
static void steep(Area a, int x1, int y1, int x2, int y2, int dx, int dy)
{
    const int ys = y1 < y2 ? y1 : y2;
    const int xs = y1 < y2 ? x1 : x2;
    const int ye = y1 < y2 ? y2 : y1;
    const int xe = y1 < y2 ? x2 : x1;
    const int s = xe > xs ? 1 : -1;
    int x = xs;
    point(a, x, ys);
    int e = dy / 2;
    for (int y = ys + 1; y <= ye; y++) {
        e = e - dx;
        if (e < 0) {
            e = e + dy;
            x = x + s;
        }
        point(a, x, y);
    }
}

void gline(int x1, int y1, int x2, int y2)
{
    gline_in(width, height, x1, y1, x2, y2);
}

void gline_in(int w, int h, int x1, int y1, int x2, int y2)
{
    const Area a = {w, h};
    if (rejected(a, x1, y1, x2, y2))
        return;
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    glPointSize(1.0);
    glBegin(GL_POINTS);
    if (dx == 0) {
        const int lo = y1 < y2 ? y1 : y2, hi = y1 < y2 ? y2 : y1;
        for (int y = lo < 0 ? 0 : lo; y <= (hi > h - 1 ? h - 1 : hi); y++)
            glVertex2i(x1, y);
    } else if (dy == 0) {
        const int lo = x1 < x2 ? x1 : x2, hi = x1 < x2 ? x2 : x1;
        for (int x = lo < 0 ? 0 : lo; x <= (hi > w - 1 ? w - 1 : hi); x++)
            glVertex2i(x, y1);
    } else if (dx > dy) {
        shallow(a, x1, y1, x2, y2, dx, dy);
    } else {
        steep(a, x1, y1, x2, y2, dx, dy);
    }
    glEnd();
}
