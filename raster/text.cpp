// Bitmap text in GLUT's 9 x 15 fixed font.
#include <GL/glut.h>

#include "raster/raster.h"

// The raster position takes the colour current now, so the caller sets it first.
// Each byte is passed as an unsigned value 0..255 and advances the position by 9.
void render_string(int x, int y, const char* text)
{
    glRasterPos2i(x, y);
    for (const unsigned char* c = (const unsigned char*)text; *c != 0; c++)
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, *c);
}
