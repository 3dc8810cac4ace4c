// softgl: the GL 1.1 and GLUT entry points of the viewer, in software.
//
// Vertices go through the current matrix (the identity times any glOrtho calls; the
// viewer never selects a matrix mode) and the viewport to window coordinates with
// the origin at the bottom-left, as in GL; a one-pixel point covers the pixel whose
// square holds its window coordinates. Bitmap text is drawn from the generated table
// of the 9 x 15 font (softgl/font9x15.h).
#include "softgl/softgl.h"

#include <GL/glut.h>

#include <cmath>
#include <cstring>

#include "softgl/font9x15.h"

namespace softgl {

// The window's image, rows top first, 3 bytes a pixel, columns x rows of them.
static int columns = width, rows = height;
static std::vector<std::uint8_t> frame(3 * (size_t)width * height);
static std::vector<Call> calls;
static std::vector<Text> runs;
static bool logging = true;

// GL state.
static float clear_colour[4];
static float colour[4];
static std::uint8_t colour_levels[3]; // the current colour as a point stores it
static double ax, bx, ay, by;  // current matrix: x' = ax x + bx, y' = ay y + by
static int vx, vy, vw, vh;     // viewport
static bool in_points;         // inside glBegin(GL_POINTS)
static double raster_wx, raster_wy; // raster position in window coordinates, origin bottom-left
static bool raster_valid;      // false when the position fell outside the clip volume
static float raster_colour[4]; // the current colour when the position was set

// GLUT state.
static Callback display_cb, idle_cb;
static void (*reshape_cb)(int, int);
static void (*keyboard_cb)(unsigned char, int, int);
static bool redisplay_posted;

// Outside the window's state: kept by reset.
static Callback flush_cb;

static void enter(Fn fn, double a0 = 0, double a1 = 0, double a2 = 0, double a3 = 0, double a4 = 0,
                  double a5 = 0)
{
    if (logging)
        calls.push_back(Call{fn, {a0, a1, a2, a3, a4, a5}});
}

// The 3 bytes of the pixel at (col, row), counted from the top-left; inside the window.
static std::uint8_t* at(long col, long row)
{
    return &frame[3 * ((size_t)row * columns + col)];
}

static bool in_window(long col, long row)
{
    return col >= 0 && col < columns && row >= 0 && row < rows;
}

// A colour component as an 8-bit level: clamped to [0, 1], scaled and rounded to
// the nearest level.
static std::uint8_t level(float c)
{
    const float clamped = c < 0 ? 0 : (c > 1 ? 1 : c);
    return (std::uint8_t)std::nearbyint(clamped * 255.0f);
}

// A vertex's window coordinates: through the current matrix and the viewport.
static void window_coordinates(int x, int y, double& wx, double& wy)
{
    wx = vx + (ax * x + bx + 1) * vw / 2;
    wy = vy + (ay * y + by + 1) * vh / 2;
}

// The pixel that holds window coordinates, counted from the top-left.
static void pixel_at(double wx, double wy, int& col, int& row)
{
    col = (int)std::floor(wx);
    row = vy + vh - 1 - (int)std::floor(wy); // the viewport covers the window
}

// Window pixel of a vertex, counted from the top-left; false if outside the window.
static bool window_pixel(int x, int y, int& col, int& row)
{
    double wx, wy;
    window_coordinates(x, y, wx, wy);
    pixel_at(wx, wy, col, row);
    return in_window(col, row);
}

// Whether a vertex lies in the clip volume (x and y of its clip coordinates in
// [-1, 1]); a raster position outside it is invalid, and text from it draws nothing.
static bool in_clip_volume(int x, int y)
{
    const double cx = ax * x + bx, cy = ay * y + by;
    return cx >= -1 && cx <= 1 && cy >= -1 && cy <= 1;
}

// The cell of byte c placed as glBitmap places a glyph whose origin is on the
// baseline: the raster pixel takes the cell's lowest row above the baseline, the
// descenders go below it. Only set bits write (in the raster colour); pixels off the
// window are dropped.
static void draw_glyph(int c)
{
    int raster_x, raster_y;
    pixel_at(raster_wx, raster_wy, raster_x, raster_y);
    const std::uint8_t rgb[3] = {level(raster_colour[0]), level(raster_colour[1]),
                                 level(raster_colour[2])};
    const int top = raster_y - (glyph_ascent - 1);
    for (int r = 0; r < glyph_height; r++) {
        const int row = top + r;
        for (int i = 0; i < glyph_width; i++) {
            const int col = raster_x + i;
            const bool set = (glyph_rows[c][r] >> (glyph_width - 1 - i)) & 1;
            if (set && in_window(col, row))
                std::memcpy(at(col, row), rgb, 3);
        }
    }
}

void reset()
{
    reset(width, height);
}

void reset(int w, int h)
{
    columns = w;
    rows = h;
    frame.assign(3 * (size_t)w * h, 0);
    calls.clear();
    runs.clear();
    logging = true;
    std::memset(clear_colour, 0, sizeof clear_colour);
    colour[0] = colour[1] = colour[2] = colour[3] = 1;
    colour_levels[0] = colour_levels[1] = colour_levels[2] = 255;
    ax = ay = 1;
    bx = by = 0;
    vx = vy = 0;
    vw = w;
    vh = h;
    in_points = false;
    raster_wx = raster_wy = 0;
    raster_valid = true;
    raster_colour[0] = raster_colour[1] = raster_colour[2] = raster_colour[3] = 1;
    display_cb = idle_cb = nullptr;
    reshape_cb = nullptr;
    keyboard_cb = nullptr;
    redisplay_posted = false;
}

int window_width()
{
    return columns;
}

int window_height()
{
    return rows;
}

const std::uint8_t* image()
{
    return frame.data();
}

void pixel(int x, int y, std::uint8_t rgb[3])
{
    std::memcpy(rgb, at(x, y), 3);
}

const std::vector<Call>& log()
{
    return calls;
}

void clear_log()
{
    calls.clear();
    runs.clear();
}

void set_logging(bool on)
{
    logging = on;
}

const std::vector<Text>& texts()
{
    return runs;
}

Callback idle_callback()
{
    return idle_cb;
}

Callback display_callback()
{
    return display_cb;
}

void set_flush_callback(Callback f)
{
    flush_cb = f;
}

bool loop_once()
{
    if (idle_cb == nullptr)
        return false;
    idle_cb();
    if (redisplay_posted) {
        redisplay_posted = false;
        if (display_cb != nullptr)
            display_cb();
    }
    return true;
}

} // namespace softgl

using namespace softgl;

// ---- GL 1.1 ----

void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    enter(Fn::ClearColor, r, g, b, a);
    clear_colour[0] = r, clear_colour[1] = g, clear_colour[2] = b, clear_colour[3] = a;
}

void glClear(GLbitfield mask)
{
    enter(Fn::Clear, mask);
    if ((mask & GL_COLOR_BUFFER_BIT) == 0)
        return;
    const std::uint8_t c[3] = {level(clear_colour[0]), level(clear_colour[1]),
                               level(clear_colour[2])};
    for (size_t i = 0; i < frame.size(); i += 3)
        std::memcpy(&frame[i], c, 3);
}

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    enter(Fn::Viewport, x, y, w, h);
    vx = x, vy = y, vw = w, vh = h;
}

void glLoadIdentity()
{
    enter(Fn::LoadIdentity);
    ax = ay = 1;
    bx = by = 0;
}

// Multiplies the orthographic matrix onto the current one; only x and y matter here.
void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    enter(Fn::Ortho, l, r, b, t, n, f);
    const double ox = 2 / (r - l), obx = -(r + l) / (r - l);
    const double oy = 2 / (t - b), oby = -(t + b) / (t - b);
    bx = ax * obx + bx;
    ax = ax * ox;
    by = ay * oby + by;
    ay = ay * oy;
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    enter(Fn::Color4f, r, g, b, a);
    colour[0] = r, colour[1] = g, colour[2] = b, colour[3] = a;
    // converted once here, not for each of the points that follow
    colour_levels[0] = level(r), colour_levels[1] = level(g), colour_levels[2] = level(b);
}

void glPointSize(GLfloat size)
{
    enter(Fn::PointSize, size);
}

void glBegin(GLenum mode)
{
    enter(Fn::Begin, mode);
    in_points = mode == GL_POINTS;
}

void glEnd()
{
    enter(Fn::End);
    in_points = false;
}

void glVertex2i(GLint x, GLint y)
{
    enter(Fn::Vertex2i, x, y);
    int col, row;
    if (!in_points || !window_pixel(x, y, col, row))
        return;
    std::memcpy(at(col, row), colour_levels, 3);
}

void glRasterPos2i(GLint x, GLint y)
{
    enter(Fn::RasterPos2i, x, y);
    window_coordinates(x, y, raster_wx, raster_wy);
    int raster_x, raster_y;
    pixel_at(raster_wx, raster_wy, raster_x, raster_y);
    raster_valid = in_clip_volume(x, y);
    std::memcpy(raster_colour, colour, sizeof colour);
    runs.push_back(Text{raster_x, raster_y, colour[0], colour[1], colour[2], ""});
}

// Only the empty bitmap, which draws nothing and moves the raster position (the viewer
// sends no other); the position stays valid or invalid as it was.
void glBitmap(GLsizei w, GLsizei h, GLfloat x_origin, GLfloat y_origin, GLfloat x_move,
              GLfloat y_move, const GLubyte* bitmap)
{
    enter(Fn::Bitmap, w, h, x_origin, y_origin, x_move, y_move);
    (void)bitmap;
    raster_wx += x_move;
    raster_wy += y_move;
}

// RGB bytes only, rows bottom to top, each row's start aligned to 4 bytes (the default
// unpack alignment); the lower-left pixel at the raster position rounded to whole window
// coordinates. Pixels off the window are dropped, and nothing is drawn from an invalid
// raster position.
void glDrawPixels(GLsizei w, GLsizei h, GLenum format, GLenum type, const GLvoid* pixels)
{
    enter(Fn::DrawPixels, w, h, format, type, pixels != nullptr);
    if (format != GL_RGB || type != GL_UNSIGNED_BYTE || pixels == nullptr || !raster_valid)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    const long stride = (3L * w + 3) / 4 * 4;
    const long x0 = std::lround(raster_wx), y0 = std::lround(raster_wy);
    for (long j = 0; j < h; j++) {
        const long row = vy + vh - 1 - (y0 + j);
        if (row < 0 || row >= rows)
            continue;
        for (long i = 0; i < w; i++) {
            const long col = x0 + i;
            if (col >= 0 && col < columns)
                std::memcpy(at(col, row), bytes + j * stride + 3 * i, 3);
        }
    }
}

void glFlush()
{
    enter(Fn::Flush);
    if (flush_cb != nullptr)
        flush_cb();
}

// ---- GLUT ----

void* glutBitmap9By15 = nullptr;

void glutInitWindowPosition(int, int)
{
}
void glutInitWindowSize(int, int)
{
}
void glutInit(int*, char**)
{
}
void glutInitDisplayMode(unsigned int)
{
}

int glutCreateWindow(const char*)
{
    return 1;
}

void glutDisplayFunc(void (*f)())
{
    display_cb = f;
}

void glutReshapeFunc(void (*f)(int, int))
{
    reshape_cb = f;
}

void glutKeyboardFunc(void (*f)(unsigned char, int, int))
{
    keyboard_cb = f;
}

void glutIdleFunc(void (*f)())
{
    enter(Fn::IdleFunc, f != nullptr);
    idle_cb = f;
}

void glutPostRedisplay()
{
    enter(Fn::PostRedisplay);
    redisplay_posted = true;
}

// The window is shown at its own size, then frames follow while one is pending.
void glutMainLoop()
{
    if (reshape_cb != nullptr)
        reshape_cb(columns, rows);
    while (loop_once()) {
    }
}

// GLUT takes the bytes 1..255 only: any other value draws nothing and leaves the
// raster position where it is. From an invalid position nothing is drawn; it stays
// invalid until the next glRasterPos, so where it moves to does not matter.
void glutBitmapCharacter(void*, int character)
{
    enter(Fn::BitmapCharacter, character);
    if (character < 1 || character > 255)
        return;
    if (!runs.empty())
        runs.back().bytes.push_back((char)character);
    if (raster_valid)
        draw_glyph(character);
    raster_wx += glyph_width;
}

void glutWindowStatusFunc(void (*)(int))
{
}

// The window never goes away here: its place and size are those it was made with.
int glutGet(GLenum what)
{
    switch (what) {
    case GLUT_WINDOW_X:
    case GLUT_WINDOW_Y:
        return 100;
    case GLUT_WINDOW_WIDTH:
        return columns;
    case GLUT_WINDOW_HEIGHT:
        return rows;
    default:
        return 0;
    }
}
