// Projection and raster: where a colour lands in the window, and the only ways the
// program puts pixels there.
//
// Window pixels: x counts columns from the left, y rows from the top, (0, 0) is the
// top-left pixel, and the drawing area is 800 x 600 whatever the window's real size.
// Every pixel but text is a one-pixel GL point at an integer position, except those of the
// CIELAB view's solid, lines and patches, which go as one block (draw_block).
#pragma once

#include <chrono>
#include <cstdint>

constexpr int width = 800;  // columns of the drawing area
constexpr int height = 600; // rows of the drawing area

// Whether the pixel lies in the drawing area.
inline bool inside(int x, int y)
{
    return x >= 0 && x <= width - 1 && y >= 0 && y <= height - 1;
}

// Hands a display colour (three levels 0..255) to GL as the current colour: each level
// over 255 formed in double and passed as a float, alpha 0.
void set_colour(int r, int g, int b);

// The window's background: the grey it is cleared to, and the level a 24-bit visual
// keeps of it (scaled to 255 steps in float and rounded to the nearest, as GL does).
constexpr float background_grey = 0.3125f;
std::uint8_t background_level();

// A block of w x h pixels whose bottom-left pixel is (x, y_bottom), from RGB levels given
// row by row from the bottom, each row starting on a multiple of 4 bytes: one
// glDrawPixels from the raster position set on pixel (0, 0) and moved by an empty
// glBitmap to the lower-left corner of (x, y_bottom), a whole window position that GL's
// rounding cannot shift. Rows a short window does not show are dropped, as their points
// would be. Where a point a pixel makes the GL run a point's set-up for each, this is one
// copy.
void draw_block(int x, int y_bottom, int w, int h, const std::uint8_t* rgb);
constexpr int block_stride(int w)
{
    return (3 * w + 3) / 4 * 4;
}

// The u'v' diagram's pixels per unit and the window x of its origin (on the xy diagram's
// row iyc): its spectral locus (u' below 0.63, v' below 0.6) then fills the drawing area
// as the xy diagram's does, with room between the v' axis and the locus for labels.
constexpr double uv_scale = 760.0;
constexpr int uv_ixc = 280;

// The pixel of the chromaticity (X/S, Y/S) in the current diagram (`plane`: 0 xy,
// 1 triangle, 2 u'v' at uv_scale from (uv_ixc, iyc), where Z = S - X - Y); S below 1e-6 gives (-1, -1), and so does
// X + 15 Y + 3 Z below 1e-6 in u'v'. Rounds by adding 0.5 and truncating toward zero.
void proj(double X, double Y, double S, int& x, int& y);

// proj(X[i], Y[i], (X[i] + Y[i]) + Z[i], x[i], y[i]) for i = 0 .. n - 1, bit for bit,
// in one loop per plane.
void proj_run(int n, const double* X, const double* Y, const double* Z, int* x, int* y);

// The clipped integer line from (x1, y1) to (x2, y2), both ends included, as one
// batch of points in the current colour. A line wholly beyond one edge issues no call.
void gline(int x1, int y1, int x2, int y2);
// The same line clipped to the w x h pixels from the top-left in place of the drawing
// area, for a picture of its own size: the pixels both areas hold are the same.
void gline_in(int w, int h, int x1, int y1, int x2, int y2);

// Sets every zbuf entry to -1000.0, below every luminance the program draws, and counts
// the reset in zbuf_generation.
void reset_zbuf();
extern unsigned zbuf_generation;

// The greatest luminance drawn at each pixel in this frame, [x][y]; -1000 is nothing.
extern double zbuf[width][height];

// Whether zplot(x, y, Y) would draw: (x, y) is inside and Y is strictly above zbuf
// there, so that among equal luminances the first point plotted keeps the pixel.
inline bool zabove(int x, int y, double Y)
{
    return inside(x, y) && Y > zbuf[x][y];
}

// Emits the point (x, y) if zabove(x, y, Y), and then records Y (and widens zbox).
// Must be called inside a point batch; the caller sets the colour.
void zplot(int x, int y, double Y);

// A solid composed before it is drawn: the sample that holds each pixel, [x][y], as a
// number of the pass's own choosing. Meaningful where zbuf is above -1000.
extern std::uint32_t zsample[width][height];

// The columns and rows that zcompose reached since reset_zbuf, so that zemit reads
// only that box of the buffers: first > last while nothing was reached.
struct ZBox {
    int x_first, x_last, y_first, y_last;
};
extern ZBox zbox;

// Widens zbox to take in (x, y), a pixel whose zbuf entry was just raised.
inline void widen_zbox(int x, int y)
{
    zbox.x_first = x < zbox.x_first ? x : zbox.x_first;
    zbox.x_last = x > zbox.x_last ? x : zbox.x_last;
    zbox.y_first = y < zbox.y_first ? y : zbox.y_first;
    zbox.y_last = y > zbox.y_last ? y : zbox.y_last;
}

// zplot's depth rule without the point: if zabove(x, y, Y), records Y and the sample.
// Of equal luminances the first keeps the pixel, as with zplot.
inline void zcompose(int x, int y, double Y, std::uint32_t sample)
{
    if (zabove(x, y, Y)) {
        zbuf[x][y] = Y;
        zsample[x][y] = sample;
        widen_zbox(x, y);
    }
}

// The display colour of a composed sample.
using SampleColour = void (*)(std::uint32_t sample, int& r, int& g, int& b);

// The colours of composed samples in turn: formed again only for a sample other than
// the one before.
struct ComposedColour {
    std::uint32_t sample = 0; // the sample r, g, b belong to, if any
    bool any = false;
    int r = 0, g = 0, b = 0;
    void of(SampleColour colour, std::uint32_t s)
    {
        if (!any || s != sample) {
            colour(s, r, g, b);
            sample = s;
            any = true;
        }
    }
};

// The colour GL holds for the points of a pass, handed over only when it changes.
struct ShownColour {
    int r = -1, g = -1, b = -1; // none yet
    void show(int r_, int g_, int b_)
    {
        if (r_ != r || g_ != g || b_ != b) {
            set_colour(r_, g_, b_);
            r = r_, g = g_, b = b_;
        }
    }
};

// Emits every pixel that zcompose reached since reset_zbuf once, column by column, in
// the colour of the sample that holds it: the picture zplot would leave with each
// sample in its own colour, one point a pixel. The colour goes to GL only where it
// differs from the previous point's. Must be called inside a point batch.
void zemit(SampleColour colour);

// When a composition spread over several calls stops for the moment: never by default.
struct Deadline {
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::time_point::max();
    bool passed() const
    {
        return at != std::chrono::steady_clock::time_point::max() &&
               std::chrono::steady_clock::now() >= at;
    }
};

// A solid pass composed in steps: begin readies the pass's own data for the current
// state (it is called again whenever a composition resumes), steps() parts are composed
// in order by step(0) .. step(steps() - 1) with zcompose, and colour gives a composed
// sample's display colour. prefetch, if given, asks the memory for what colour will read
// of a sample, ahead of the call.
struct ComposedPass {
    void (*begin)();
    int (*steps)();
    void (*step)(int i);
    SampleColour colour;
    void (*prefetch)(std::uint32_t sample);
};

// A view's number among the 30 of the store, (model - 1) 6 + plane 2 + surface, and back;
// the current view's number.
int view_number(int model, int plane, int surface);
void view_of(int number, int& model, int& plane, int& surface);
int current_view();

enum class ComposeResult {
    kept,       // the view's solid is in the store
    pending,    // the deadline passed first; a later call goes on from there
    unkeepable, // composed in zbuf, but too large for the store: draw it with zemit
    no_room,    // not kept: the store is full and may not be emptied for it
};

// Composes the current view's solid with `pass` on a fresh zbuf and keeps it, going on
// from where an earlier call for the same view stopped unless zbuf was reset since; a
// composition of another view in progress is dropped. When the store is full it is
// emptied for this view if may_empty, and otherwise the view is dropped and the store
// counts as full (kept_store_full) until it is emptied. A kept view returns at once.
ComposeResult compose_kept(const ComposedPass& pass, Deadline deadline, bool may_empty);
bool kept_store_full();

// Whether a view's solid is in the store; whether it may be (false once it proved too
// large); the view whose composition is in progress, or -1.
bool kept(int view);
bool keepable(int view);
int composing_view();

// Sends a kept view's points as zemit sends its composition: each covered pixel once,
// column by column, a glColor4f only where the colour changes. Inside a point batch.
void emit_kept(int view);

// The current view's solid: composed to the end if it is not kept, then drawn from the
// store (or from zbuf when too large). Inside a point batch.
void draw_composed(const ComposedPass& pass);

// Empties the store, for solids that changed: the loci or the selection are new.
void forget_kept();

// Text in the 9 x 15 bitmap font, its baseline at row y, in the current colour.
// Must not be called inside a point batch.
void render_string(int x, int y, const char* text);
