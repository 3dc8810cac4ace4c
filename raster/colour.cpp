// The current GL colour from a display colour.
#include <GL/gl.h>

#include "raster/raster.h"

void set_colour(int r, int g, int b)
{
    glColor4f((float)(r / 255.0), (float)(g / 255.0), (float)(b / 255.0), 0.0f);
}
