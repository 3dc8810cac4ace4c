// The luminance depth buffer and the depth-tested point.
#include <GL/gl.h>

#include "raster/raster.h"

double zbuf[width][height];

void reset_zbuf()
{
    for (int x = 0; x < width; x++)
        for (int y = 0; y < height; y++)
            zbuf[x][y] = -1000.0;
}

void zplot(int x, int y, double Y)
{
    if (zabove(x, y, Y)) {
        glVertex2i(x, y);
        zbuf[x][y] = Y;
    }
}
