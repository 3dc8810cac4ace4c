#include "tests/render/glyph_sheet.h"

#include <GL/glut.h>

static void bytes_from(int x, int y, int first, int end)
{
    glRasterPos2i(x, y);
    for (int c = first; c < end; c++)
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, c);
}

static void edges_and_outside()
{
    glColor4f(1.0f, 0.2f, 0.6f, 0.0f); // 255, 51, 153: no channel equal, no tie to round
    bytes_from(795, 300, 'A', 'C');    // cut by the right edge
    bytes_from(100, 5, 'g', 'i');      // cut by the top edge
    bytes_from(-1, 330, 'A', 'C');     // raster position outside: nothing at all
    bytes_from(400, 599, 'g', 'i');    // descenders cut by the bottom edge
    bytes_from(780, 360, 'A', 'Z');    // runs on past the right edge
    glRasterPos2i(200, 400);
    const int values[] = {-1, 256, 'A', 321, '|'};
    for (int v : values)
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, v);
}

void draw_glyph_sheet()
{
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(0.6f, 0.6f, 0.6f, 0.0f);
    for (int c = 0; c < 256; c++)
        bytes_from(20 * (c % 32), 20 + 20 * (c / 32), c, c + 1);
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
    for (int run = 0; run < 4; run++) {
        bytes_from(0, 200 + 20 * run, 64 * run, 64 * run + 64);
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, '|');
    }
    edges_and_outside();
    glFlush();
}
