// The current GL colour from a display colour, the background, and blocks of pixels.
#include <GL/gl.h>

#include <cmath>

#include "raster/raster.h"

void set_colour(int r, int g, int b)
{
    glColor4f((float)(r / 255.0), (float)(g / 255.0), (float)(b / 255.0), 0.0f);
}

std::uint8_t background_level()
{
    return (std::uint8_t)std::nearbyint(background_grey * 255.0f);
}

void draw_block(int x, int y_bottom, int w, int h, const std::uint8_t* rgb)
{
    // Set on the top-left pixel, which every window shows (a position outside a window
    // shorter than the block's bottom row would be invalid and drop the whole block), and
    // moved from that pixel's centre to the lower-left corner of (x, y_bottom): y goes up
    // in GL's window coordinates.
    glRasterPos2i(0, 0);
    glBitmap(0, 0, 0, 0, (float)x - 0.5f, -(float)y_bottom - 0.5f, nullptr);
    glDrawPixels(w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}
