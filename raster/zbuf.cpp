// The luminance depth buffer, the depth-tested point, and the composed solid.
#include <GL/gl.h>

#include "raster/raster.h"

double zbuf[width][height];
std::uint32_t zsample[width][height];
ZBox zbox = {width, -1, height, -1};
unsigned zbuf_generation = 0;

static bool filled = false; // whether every entry has been set once

// Outside zbox every entry already holds -1000.0, so only the box is set again.
void reset_zbuf()
{
    const ZBox all = {0, width - 1, 0, height - 1};
    const ZBox b = filled ? zbox : all;
    for (int x = b.x_first; x <= b.x_last; x++)
        for (int y = b.y_first; y <= b.y_last; y++)
            zbuf[x][y] = -1000.0;
    filled = true;
    zbox = {width, -1, height, -1};
    zbuf_generation++;
}

void zplot(int x, int y, double Y)
{
    if (zabove(x, y, Y)) {
        glVertex2i(x, y);
        zbuf[x][y] = Y;
        widen_zbox(x, y);
    }
}

// A pixel that zcompose reached holds a luminance above the reset value, since only a
// strictly greater one is recorded.
void zemit(SampleColour colour)
{
    ComposedColour c;
    ShownColour shown;
    for (int x = zbox.x_first; x <= zbox.x_last; x++)
        for (int y = zbox.y_first; y <= zbox.y_last; y++) {
            if (!(zbuf[x][y] > -1000.0))
                continue;
            c.of(colour, zsample[x][y]);
            shown.show(c.r, c.g, c.b);
            glVertex2i(x, y);
        }
}
