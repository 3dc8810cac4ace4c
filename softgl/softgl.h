// softgl: our own software implementation of the GL 1.1 and GLUT entry points the
// viewer calls, linked in place of the system's libraries by the tests and tools.
//
// It keeps the state GL would keep and renders into an RGB image of the window's size
// (the viewer's 800 x 600 unless a window of another size is asked for) the way a
// 24-bit visual does: a point sets its pixel to the current colour converted to
// 8 bits with rounding, a character of GLUT_BITMAP_9_BY_15 sets the pixels of its
// glyph to the colour taken by the raster position, and glDrawPixels copies RGB bytes
// from the raster position rounded to whole window coordinates. Every call is also
// entered in a log, in order.
//
// Usage: softgl::reset(); resize(800, 600); display(); then read image() or log().
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace softgl {

// The size of the window that reset() makes: the viewer's.
constexpr int width = 800, height = 600;

enum class Fn {
    ClearColor,
    Clear,
    Viewport,
    LoadIdentity,
    Ortho,
    Color4f,
    PointSize,
    Begin,
    End,
    Vertex2i,
    RasterPos2i,
    Bitmap,
    DrawPixels,
    Flush,
    BitmapCharacter,
    IdleFunc,
    PostRedisplay,
};

struct Call {
    Fn fn;
    double a[6]; // the arguments in order; pointers as 0 (null) or 1
};

// A run of bitmap text: where its raster position fell, in window pixels from the
// top-left, the raster colour, and the bytes drawn from there.
struct Text {
    int x, y;
    float r, g, b;
    std::string bytes;
};

// Back to a new window: default GL state, image black, log and texts empty, no
// callbacks, no redisplay posted. Without a size the window is width x height; with
// one (each at least 1) it is w x h, for pictures larger than the viewer's frame, and
// its image is allocated for that size.
void reset();
void reset(int w, int h);
// The size of the window the last reset made.
int window_width();
int window_height();

// The image, row 0 at the top, 3 bytes (R, G, B) per pixel, window_width() pixels a row.
const std::uint8_t* image();
void pixel(int x, int y, std::uint8_t rgb[3]);

const std::vector<Call>& log();
// Empties the log and the texts; the image stays.
void clear_log();
// Turns the log off (on after reset): for frames whose points are not looked at.
void set_logging(bool on);

const std::vector<Text>& texts();

// The registered callbacks and the posted redisplay, as GLUT keeps them.
using Callback = void (*)();
Callback idle_callback();
Callback display_callback();

// Called by glFlush once the flush is logged: where a single-buffered window's picture
// reaches the screen, a front end that shows softgl's image can show it. Null (the load
// value) calls nothing. reset leaves it, as a new window leaves the screen it is on.
void set_flush_callback(Callback f);

// One turn of a GLUT main loop with no event pending: the idle callback, then a
// posted redisplay. Returns false when no idle callback is installed.
bool loop_once();

} // namespace softgl
