// The CIELAB view: the frame, the rasteriser of the solid's triangles and lines, and the
// depth buffer they share.
//
// Placement: the grey of L* = 50 at pixel (400, 330), 1.4 pixels a CIELAB unit, in the
// viewer's 800 x 600; a frame of another size (set_lab_view_size) has it at (w / 2,
// h 11 / 20), the scale times the lesser of w / 800 and h / 600, so that the solid fills
// it as it fills the viewer's (at 800 x 600 the factor is 1, exactly). The
// viewer looks from the direction d (azimuth round the L* axis from +a* towards +b*,
// elevation above the a*b* plane); the picture's right is r and its up u, with r x u = d
// in (a*, b*, L*) space, which turns as (L*, a*, b*) does. A triangle that faces out of a
// surface whose triangles face out, seen from outside, turns counter-clockwise in (r, u)
// and so clockwise on the window (y down): those are drawn, the others are the far side.
//
// Exactness: the vertices' window positions are rounded to a sixteenth of a pixel, and
// which pixel centres a triangle covers is decided on those integers alone (edge
// functions in 64 bits; a pixel centre on an edge belongs to the one of the edge's two
// triangles that walks it downwards, or leftwards when it is level), so neighbouring
// triangles leave neither gaps nor doubles. Depth and colour are interpolated in double
// from the same integers, in a fixed order.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

#include "colorimetry/colorimetry.h"
#include "models/models.h"
#include "overlay/overlay.h"
#include "raster/raster.h"
#include "scene/scene.h"
#include "state/state.h"
#include "view3d/view3d.h"

namespace {

constexpr double pixels_per_unit = 1.4;
constexpr int sub = 16;             // fixed-point steps a pixel
constexpr long long far_off = 1 << 22; // beyond this (in steps) a vertex is dropped
constexpr double patch_bias = 1.0;  // a patch on the surface still shows (CIELAB units)

// The axes of each view space, in its own units: the two across from -reach to reach
// with a tick every `step` (but at 0), the lightness axis from 0 to top (drawn a tenth
// beyond) with a tick every up_step, and the lightness scale's ticks every `minor`,
// numbered every major_every-th. The view's units are the space's times its factor
// (SpaceMap), and `centre` of them in lightness lies at the window's centre.
struct Axes {
    const char* name;
    const char* letters[3]; // across, across, up
    double centre, top, reach, step, up_step, minor;
    int major_every;
};
const Axes axes_of[view_space_count] = {
    {"CIELAB", {"a*", "b*", "L*"}, 50, 100, 150, 50, 20, 10, 2},
    {"ICtCp (ITP)", {"T", "P", "I"}, 100, 1, 0.6, 0.2, 0.2, 0.1, 2},
    {"Jzazbz", {"az", "bz", "Jz"}, 100, 1, 0.6, 0.2, 0.2, 0.1, 2},
    {"CAM16-UCS", {"a'", "b'", "J'"}, 100, 200, 120, 40, 40, 20, 2},
};

const Axes& view_axes()
{
    return axes_of[view_space >= 0 && view_space < view_space_count ? view_space : 0];
}

double view_factor()
{
    return SpaceMap{view_space, 0, 0, 0}.factor();
}

// The frame's drawing area from the window's top-left, and where the solid stands in it:
// the pixel of the centre's grey and the factor on the scale (set_lab_view_size).
struct FrameSize {
    int w = width, h = height;
    int centre_x = 400, centre_y = 330;
    double scale = 1.0;
    bool inside(int x, int y) const { return x >= 0 && x <= w - 1 && y >= 0 && y <= h - 1; }
};
FrameSize frame;

struct Camera {
    double r[3], u[3], d[3]; // in (a*, b*, L*)
    double centre;           // the lightness at the window's centre
};

Camera camera()
{
    const double A = azimuth * (M_PI / 180.0), E = elevation * (M_PI / 180.0);
    const double ca = std::cos(A), sa = std::sin(A), ce = std::cos(E), se = std::sin(E);
    return Camera{{-sa, ca, 0.0}, {-(se * ca), -(se * sa), ce}, {ce * ca, ce * sa, se},
                  view_axes().centre};
}

// Where a colour (L*, a*, b*) lands: the window position in pixels and its depth
// (greater is nearer).
struct Placed {
    double x, y, depth;
};
Placed place(const Camera& c, const double* lab)
{
    const double p[3] = {lab[1], lab[2], lab[0] - c.centre};
    const double r = (c.r[0] * p[0] + c.r[1] * p[1]) + c.r[2] * p[2];
    const double u = (c.u[0] * p[0] + c.u[1] * p[1]) + c.u[2] * p[2];
    const double d = (c.d[0] * p[0] + c.d[1] * p[1]) + c.d[2] * p[2];
    const double k = pixels_per_unit * zoom * frame.scale; // 1.4 exactly at zoom 1 in 800 x 600
    return {frame.centre_x + k * r, frame.centre_y - k * u, d};
}

// A pixel's content: nothing, the surface (or a line) at an interpolated colour, or a
// given display colour.
enum Kind : unsigned char { empty, lab_colour, fixed_colour };

// The frame's buffers, pixel (x, y) at y w + x (offset): made for the frame's size by the
// first frame of that size and kept for the next ones, which clear only what the last
// one reached.
std::vector<double> depth_buf;
std::vector<double> pixel_lab; // 3 a pixel
std::vector<unsigned char> kind;
std::vector<unsigned char> fixed_rgb; // 3 a pixel
std::vector<double> shade;            // the light a surface pixel takes, when shaded (1: all of it)
std::vector<std::uint8_t> block;      // emit's rows, block_stride apart
int buffers_w = 0, buffers_h = 0;     // the size they were made for
ZBox box = {width, -1, height, -1};   // what the last frame reached

std::size_t offset(int x, int y)
{
    return (std::size_t)y * (std::size_t)frame.w + (std::size_t)x;
}

// New buffers, cleared, when the frame's size is not theirs (the old ones given back).
void make_buffers()
{
    if (buffers_w == frame.w && buffers_h == frame.h)
        return;
    const std::size_t n = (std::size_t)frame.w * (std::size_t)frame.h;
    depth_buf = std::vector<double>(n, -std::numeric_limits<double>::infinity());
    pixel_lab = std::vector<double>(3 * n);
    kind = std::vector<unsigned char>(n, empty);
    fixed_rgb = std::vector<unsigned char>(3 * n);
    shade = std::vector<double>(n, 1.0);
    block = std::vector<std::uint8_t>((std::size_t)frame.h * (std::size_t)block_stride(frame.w));
    buffers_w = frame.w, buffers_h = frame.h;
    box = {frame.w, -1, frame.h, -1};
}

void clear_buffers()
{
    make_buffers();
    for (int y = box.y_first; y <= box.y_last; y++)
        for (int x = box.x_first; x <= box.x_last; x++) {
            depth_buf[offset(x, y)] = -std::numeric_limits<double>::infinity();
            kind[offset(x, y)] = empty;
        }
    box = {frame.w, -1, frame.h, -1};
}

void touch(int x, int y)
{
    box.x_first = x < box.x_first ? x : box.x_first;
    box.x_last = x > box.x_last ? x : box.x_last;
    box.y_first = y < box.y_first ? y : box.y_first;
    box.y_last = y > box.y_last ? y : box.y_last;
}

long long floor_div(long long a, long long b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The fixed-point position of a placed point; false when it is not finite or far off.
bool fixed(const Placed& p, long long& x, long long& y)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.depth))
        return false;
    const double fx = std::floor(p.x * sub + 0.5), fy = std::floor(p.y * sub + 0.5);
    if (std::fabs(fx) > far_off || std::fabs(fy) > far_off)
        return false;
    x = (long long)fx, y = (long long)fy;
    return true;
}

// Whether a pixel centre exactly on the edge a -> b of a triangle turning positively
// belongs to it: for the edge's two triangles, which walk it opposite ways, one says yes.
bool owns_edge(long long ax, long long ay, long long bx, long long by)
{
    return by > ay || (by == ay && bx < ax);
}

// A vertex placed for the frame: its fixed-point position and depth, unless dropped.
struct Vertex {
    long long x, y;
    double depth;
    bool ok; // finite and not far off
};

// One triangle of the surface, given facing the viewer (area, twice its signed area in
// fixed-point steps, negative): its vertices placed and in CIELAB.
void fill_triangle(const Vertex* const* v, long long area, const double* const* lab,
                   double light)
{
    // Walked the other way round, so that the edge functions of inside points are positive.
    const int i0 = 0, i1 = 2, i2 = 1;
    area = -area;
    const long long x0 = v[i0]->x, y0 = v[i0]->y, x1 = v[i1]->x, y1 = v[i1]->y;
    const long long x2 = v[i2]->x, y2 = v[i2]->y;
    long long lo_x = x0 < x1 ? x0 : x1, hi_x = x0 > x1 ? x0 : x1;
    long long lo_y = y0 < y1 ? y0 : y1, hi_y = y0 > y1 ? y0 : y1;
    lo_x = x2 < lo_x ? x2 : lo_x, hi_x = x2 > hi_x ? x2 : hi_x;
    lo_y = y2 < lo_y ? y2 : lo_y, hi_y = y2 > hi_y ? y2 : hi_y;
    long long px_first = -floor_div(-lo_x, sub), px_last = floor_div(hi_x, sub);
    long long py_first = -floor_div(-lo_y, sub), py_last = floor_div(hi_y, sub);
    const long long w = frame.w, h = frame.h;
    px_first = px_first < 0 ? 0 : px_first, px_last = px_last > w - 1 ? w - 1 : px_last;
    py_first = py_first < 0 ? 0 : py_first, py_last = py_last > h - 1 ? h - 1 : py_last;
    if (px_first > px_last || py_first > py_last)
        return; // no pixel centre within its bounds
    // Edge k runs opposite vertex k: e0 from v1 to v2, e1 from v2 to v0, e2 from v0 to v1.
    const long long bias0 = owns_edge(x1, y1, x2, y2) ? 0 : 1;
    const long long bias1 = owns_edge(x2, y2, x0, y0) ? 0 : 1;
    const long long bias2 = owns_edge(x0, y0, x1, y1) ? 0 : 1;
    const double* L0 = lab[i0];
    const double* L1 = lab[i1];
    const double* L2 = lab[i2];
    const double d0 = v[i0]->depth, d1 = v[i1]->depth, d2 = v[i2]->depth, a = (double)area;
    // The buffers taken once: a byte stored in `kind` might otherwise be any of their
    // addresses or the frame's width, to be read again at the next pixel.
    double* const depths = depth_buf.data();
    double* const labs = pixel_lab.data();
    double* const lights = shade.data();
    unsigned char* const kinds = kind.data();
    const std::size_t row = (std::size_t)frame.w;
    for (long long py = py_first; py <= py_last; py++) {
        const long long cy = py * sub, cx0 = px_first * sub;
        long long w0 = (x2 - x1) * (cy - y1) - (y2 - y1) * (cx0 - x1);
        long long w1 = (x0 - x2) * (cy - y2) - (y0 - y2) * (cx0 - x2);
        long long w2 = (x1 - x0) * (cy - y0) - (y1 - y0) * (cx0 - x0);
        const long long s0 = -(y2 - y1) * sub, s1 = -(y0 - y2) * sub, s2 = -(y1 - y0) * sub;
        for (long long px = px_first; px <= px_last; px++, w0 += s0, w1 += s1, w2 += s2) {
            if (w0 < bias0 || w1 < bias1 || w2 < bias2)
                continue;
            const double b0 = (double)w0, b1 = (double)w1, b2 = (double)w2;
            const double depth = ((b0 * d0 + b1 * d1) + b2 * d2) / a;
            const int x = (int)px, y = (int)py;
            const std::size_t i = (std::size_t)y * row + (std::size_t)x;
            if (!(depth > depths[i]))
                continue;
            depths[i] = depth;
            kinds[i] = lab_colour;
            lights[i] = light;
            for (int k = 0; k < 3; k++)
                labs[3 * i + k] = ((b0 * L0[k] + b1 * L1[k]) + b2 * L2[k]) / a;
            touch(x, y);
        }
    }
}

// The light a triangle (corners in L*, a*, b*) takes when the view is shaded: Lambert's
// cosine between its normal (turned towards the viewer) and a light from the upper left
// of the viewer, over an ambient part, so that no side goes black; 1 unshaded.
constexpr double ambient = 0.35;
double light_of(const Camera& c, const double* const* lab)
{
    if (shaded != 1)
        return 1.0;
    double e[2][3];
    for (int i = 0; i < 2; i++) // edges in (a*, b*, L*)
        for (int k = 0; k < 3; k++)
            e[i][k] = lab[i + 1][(k + 1) % 3] - lab[0][(k + 1) % 3];
    double n[3] = {e[0][1] * e[1][2] - e[0][2] * e[1][1], e[0][2] * e[1][0] - e[0][0] * e[1][2],
                   e[0][0] * e[1][1] - e[0][1] * e[1][0]};
    const double length = std::sqrt((n[0] * n[0] + n[1] * n[1]) + n[2] * n[2]);
    if (!(length > 0.0))
        return 1.0;
    if ((n[0] * c.d[0] + n[1] * c.d[1]) + n[2] * c.d[2] < 0.0)
        n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
    double l[3];
    for (int k = 0; k < 3; k++)
        l[k] = (-0.4 * c.r[k] + 0.5 * c.u[k]) + 0.768 * c.d[k]; // about unit length
    const double cosine = ((n[0] * l[0] + n[1] * l[1]) + n[2] * l[2]) / length;
    return ambient + (1.0 - ambient) * (cosine > 0.0 ? cosine : 0.0);
}

// The vertices of the frame, kept from one frame to the next.
std::vector<Vertex> placed;

void fill_solid(const Camera& c, const Mesh& lab)
{
    const int nv = lab.vertex_count();
    placed.resize(nv);
    for (int v = 0; v < nv; v++) {
        const Placed p = place(c, &lab.xyz[3 * (size_t)v]);
        Vertex& out = placed[v];
        out.ok = fixed(p, out.x, out.y);
        out.depth = p.depth;
    }
    for (int f = 0; f < lab.triangle_count(); f++) {
        const int* t = &lab.triangles[3 * (size_t)f];
        const Vertex* v[3] = {&placed[t[0]], &placed[t[1]], &placed[t[2]]};
        if (!v[0]->ok || !v[1]->ok || !v[2]->ok)
            continue;
        const long long area = (v[1]->x - v[0]->x) * (v[2]->y - v[0]->y) -
                               (v[1]->y - v[0]->y) * (v[2]->x - v[0]->x);
        if (area >= 0)
            continue; // the far side, or edge-on
        const double* tl[3] = {&lab.xyz[3 * (size_t)t[0]], &lab.xyz[3 * (size_t)t[1]],
                               &lab.xyz[3 * (size_t)t[2]]};
        fill_triangle(v, area, tl, light_of(c, tl));
    }
}

// How a line's pixels meet what is there.
enum class Depth {
    tested, // drawn where nearer than what is there, and recorded
    over,   // drawn over everything, depth unchanged
    dashed, // over everything, depth unchanged, but only every other pair of pixels where
            // behind what is there: a second solid reads through the first and apart from it
};

// The segment between two CIELAB points, its pixels from the rounded ends (both
// included), in the interpolated colour or a given one (rgb non-null).
void line(const Camera& c, const double* A, const double* B, const int* rgb, Depth mode)
{
    const Placed p = place(c, A), q = place(c, B);
    long long ax, ay, bx, by;
    if (!fixed(p, ax, ay) || !fixed(q, bx, by))
        return;
    ax = floor_div(ax + sub / 2, sub), ay = floor_div(ay + sub / 2, sub);
    bx = floor_div(bx + sub / 2, sub), by = floor_div(by + sub / 2, sub);
    const long long dx = bx - ax, dy = by - ay;
    const long long n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (n > 4 * (frame.w + frame.h))
        return;
    for (long long t = 0; t <= n; t++) {
        const int x = (int)(ax + (n == 0 ? 0 : floor_div(2 * t * dx + n, 2 * n)));
        const int y = (int)(ay + (n == 0 ? 0 : floor_div(2 * t * dy + n, 2 * n)));
        if (!frame.inside(x, y))
            continue;
        const std::size_t i = offset(x, y);
        const double s = n == 0 ? 0.0 : (double)t / (double)n;
        const double depth = p.depth + s * (q.depth - p.depth);
        if (mode == Depth::tested) {
            if (!(depth > depth_buf[i]))
                continue;
            depth_buf[i] = depth;
        }
        if (mode == Depth::dashed && !(depth > depth_buf[i]) && (t / 2) % 2 == 1)
            continue;
        if (rgb != nullptr) {
            kind[i] = fixed_colour;
            for (int k = 0; k < 3; k++)
                fixed_rgb[3 * i + k] = (unsigned char)rgb[k];
        } else {
            kind[i] = lab_colour;
            shade[i] = 1.0;
            for (int k = 0; k < 3; k++)
                pixel_lab[3 * i + k] = A[k] + s * (B[k] - A[k]);
        }
        touch(x, y);
    }
}

// Lines given in CIELAB (L*, a*, b* as X, Y, Z).
void draw_lines(const Camera& c, const std::vector<std::vector<Point3d>>& lines, const int* rgb,
                Depth mode)
{
    for (const auto& l : lines)
        for (size_t i = 0; i + 1 < l.size(); i++) {
            const double a[3] = {l[i].X, l[i].Y, l[i].Z};
            const double b[3] = {l[i + 1].X, l[i + 1].Y, l[i + 1].Z};
            line(c, a, b, rgb, mode);
        }
}

const int axis_rgb[3] = {1, 1, 1}; // the diagrams' axes' colour, 0.005 in GL

// The axes' ticks, the view's (L*, a*, b*) of each tick's middle: in CIELAB a* and b*
// every 50 from -150 to 150 but 0, L* every 20 from 20 to 100, and the like in the other
// spaces (Axes); each 6 view units long across its axis. The first 2 n are the first
// across axis's, the next 2 n the second's, then the lightness axis's.
constexpr double tick_half = 3.0;
int across_ticks(const Axes& a)
{
    return (int)std::lround(a.reach / a.step);
}
int tick_count(const Axes& a)
{
    return 4 * across_ticks(a) + (int)std::lround(a.top / a.up_step);
}
void tick_at(const Axes& a, double f, int i, double lab[3], double& value)
{
    const int n = across_ticks(a);
    if (i < 4 * n) {
        const int k = i % (2 * n) < n ? i % (2 * n) - n : i % (2 * n) - n + 1; // -n..-1, 1..n
        value = k * a.step;
        lab[0] = 0.0;
        lab[1] = i < 2 * n ? value * f : 0.0;
        lab[2] = i < 2 * n ? 0.0 : value * f;
    } else {
        value = (i - 4 * n + 1) * a.up_step;
        lab[0] = value * f, lab[1] = 0.0, lab[2] = 0.0;
    }
}
// The lightness axis's upper end: a tenth beyond the top.
double axis_top(const Axes& a, double f)
{
    return (a.top + a.top / 10) * f;
}

// The axes and their ticks as segments, in the view's (L*, a*, b*).
std::vector<std::vector<Point3d>> axis_lines()
{
    const Axes& a = view_axes();
    const double f = view_factor(), reach = a.reach * f;
    std::vector<std::vector<Point3d>> lines = {{{0, -reach, 0}, {0, reach, 0}},
                                               {{0, 0, -reach}, {0, 0, reach}},
                                               {{0, 0, 0}, {axis_top(a, f), 0, 0}}};
    const int n = across_ticks(a);
    for (int i = 0; i < tick_count(a); i++) {
        double m[3], p[3], q[3], value;
        tick_at(a, f, i, m, value);
        const int across = i < 2 * n ? 2 : 1; // the first axis's ticks lie along the second's
        for (int k = 0; k < 3; k++)
            p[k] = q[k] = m[k];
        p[across] = m[across] - tick_half, q[across] = m[across] + tick_half;
        lines.push_back({{p[0], p[1], p[2]}, {q[0], q[1], q[2]}});
    }
    return lines;
}

// Each tick's number (but at the axes' ends, where the letters stand): where it is
// written, beside the tick's end, and the text.
struct TickNumber {
    double at[3];
    std::string text;
};
std::vector<TickNumber> tick_numbers()
{
    std::vector<TickNumber> out;
    const Axes& a = view_axes();
    const int n = across_ticks(a);
    for (int i = 0; i < tick_count(a); i++) {
        TickNumber t;
        double value;
        tick_at(a, view_factor(), i, t.at, value);
        if (i < 4 * n && (i % (2 * n) == 0 || i % (2 * n) == 2 * n - 1))
            continue;
        t.at[i < 2 * n ? 2 : 1] += tick_half;
        char number[16];
        std::snprintf(number, sizeof number, "%g", value);
        t.text = number;
        out.push_back(t);
    }
    return out;
}

void draw_axes(const Camera& c, Depth mode)
{
    for (const auto& l : axis_lines()) {
        const double a[3] = {l[0].X, l[0].Y, l[0].Z}, b[3] = {l[1].X, l[1].Y, l[1].Z};
        line(c, a, b, axis_rgb, mode);
    }
}

// Each tick's number beside its end (but at the axes' ends), where the tick is not hidden
// by the surface.
void axis_numbers(const Camera& c)
{
    glColor4f(0.6f, 0.6f, 0.6f, 0.0f);
    for (const TickNumber& t : tick_numbers()) {
        const Placed p = place(c, t.at);
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        const int x = (int)std::floor(p.x + 0.5), y = (int)std::floor(p.y + 0.5);
        if (frame.inside(x, y) && p.depth + patch_bias < depth_buf[offset(x, y)])
            continue; // behind the solid
        render_string(x + 3, y + 12, t.text.c_str());
    }
}

// The measured patches of the user's gamuts in XYZ of the solid's white. In CIELAB each is
// brought from its gamut's white (Xn, 1, Zn) by Bradford, as a press's D50 paper over a D65
// solid is seen as neutral, not as yellow. The absolute spaces take colours as they are,
// at their gamut's luminance (its own, or the peak's) over the solid's.
std::vector<ColourPoint> adapted_patches(const LabSolid& s)
{
    std::vector<ColourPoint> out;
    const double Xn = s.Xn, Zn = s.Zn;
    const double to[3] = {Xn, 1.0, Zn};
    for (const Gamut& g : user_data().gamuts) {
        if (g.patches.empty())
            continue;
        if (s.space != 0) {
            const double k = (g.white_luminance > 0 ? g.white_luminance : view_peak) / s.luminance;
            for (const ColourPoint& p : g.patches)
                out.push_back({p.label, p.X * k, p.Y * k, p.Z * k});
            continue;
        }
        const double from[3] = {g.white.x / g.white.y, 1.0,
                                ((1.0 - g.white.x) - g.white.y) / g.white.y};
        double m[9];
        bradford(from, to, m);
        for (const ColourPoint& p : g.patches)
            out.push_back({p.label, (m[0] * p.X + m[1] * p.Y) + m[2] * p.Z,
                           (m[3] * p.X + m[4] * p.Y) + m[5] * p.Z,
                           (m[6] * p.X + m[7] * p.Y) + m[8] * p.Z});
    }
    return out;
}

// Measured patches, where not behind the surface: each its display colour (3 x 3) inside
// a light ring and a dark one (7 x 7 in all), as the diagrams mark samples, so that a patch
// on the solid's surface shows against the surface's own colour there.
void draw_patches(const Camera& c, const LabSolid& s)
{
    const SpaceMap map = s.map();
    for (const ColourPoint& p : adapted_patches(s)) {
        double lab[3];
        const double xyz[3] = {p.X, p.Y, p.Z};
        map.to_view(xyz, lab);
        const Placed at = place(c, lab);
        long long fx, fy;
        if (!fixed(at, fx, fy))
            continue;
        const int x = (int)floor_div(fx + sub / 2, sub), y = (int)floor_div(fy + sub / 2, sub);
        int colour[3];
        rgb(p.X, p.Y, p.Z, colour[0], colour[1], colour[2]);
        const int casing[3] = {outline_casing, outline_casing, outline_casing};
        const int light[3] = {235, 235, 235};
        for (int dy = -3; dy <= 3; dy++)
            for (int dx = -3; dx <= 3; dx++) {
                const int px = x + dx, py = y + dy;
                if (!frame.inside(px, py) || !(at.depth + patch_bias > depth_buf[offset(px, py)]))
                    continue;
                const int ring = std::max(std::abs(dx), std::abs(dy));
                const int* shown = ring <= 1 ? colour : ring == 2 ? light : casing;
                const std::size_t i = offset(px, py);
                kind[i] = fixed_colour;
                for (int k = 0; k < 3; k++)
                    fixed_rgb[3 * i + k] = (unsigned char)shown[k];
                touch(px, py);
            }
    }
}

// The box of pixels the frame reached, as one block: each drawn pixel in its colour, the
// others in the background's grey that the clear left there.
void emit(const SpaceMap& map)
{
    if (box.x_first > box.x_last || box.y_first > box.y_last)
        return;
    const int w = box.x_last - box.x_first + 1, h = box.y_last - box.y_first + 1;
    const int stride = block_stride(w);
    const std::uint8_t grey = background_level();
    for (int j = 0; j < h; j++) {
        const int y = box.y_last - j; // the block's rows go up from the bottom
        std::uint8_t* out = block.data() + (size_t)j * stride;
        for (int x = box.x_first; x <= box.x_last; x++, out += 3) {
            const std::size_t i = offset(x, y);
            int r = grey, g = grey, b = grey;
            if (kind[i] == lab_colour) {
                double xyz[3];
                map.to_xyz(&pixel_lab[3 * i], xyz);
                rgb(xyz[0], xyz[1], xyz[2], r, g, b);
                if (shaded == 1)
                    r = (int)(r * shade[i]), g = (int)(g * shade[i]), b = (int)(b * shade[i]);
            } else if (kind[i] == fixed_colour) {
                r = fixed_rgb[3 * i], g = fixed_rgb[3 * i + 1], b = fixed_rgb[3 * i + 2];
            }
            out[0] = (std::uint8_t)r, out[1] = (std::uint8_t)g, out[2] = (std::uint8_t)b;
        }
    }
    draw_block(box.x_first, box.y_last, w, h, block.data());
}

// The lightness scale at the left: a bar in the greys of the lightness of the grey axis at
// each row, with a tick every 10 and the values every 20 in CIELAB (Axes' minor and major).
void lightness_scale(const Camera& c, const SpaceMap& map)
{
    const Axes& a = view_axes();
    const double f = map.factor();
    const double bottom[3] = {0, 0, 0}, top[3] = {a.top * f, 0, 0};
    const Placed p0 = place(c, bottom), p1 = place(c, top);
    const int y0 = (int)std::floor(p0.y + 0.5), y1 = (int)std::floor(p1.y + 0.5);
    if (y0 - y1 < 20)
        return; // seen from near the poles the axis is too short for a scale
    ShownColour shown;
    glBegin(GL_POINTS);
    for (int y = y1; y <= y0; y++) {
        if (y < 0 || y >= frame.h)
            continue;
        const double grey[3] = {top[0] * (double)(y0 - y) / (double)(y0 - y1), 0.0, 0.0};
        double xyz[3];
        map.to_xyz(grey, xyz);
        int r, g, b;
        rgb(xyz[0], xyz[1], xyz[2], r, g, b);
        shown.show(r, g, b);
        for (int x = 40; x <= 47; x++)
            glVertex2i(x, y);
    }
    glEnd();
    glColor4f(0.6f, 0.6f, 0.6f, 0.0f);
    const int steps = (int)std::lround(a.top / a.minor);
    for (int k = 0; k <= steps; k++) {
        const double value = k * a.minor, at[3] = {value * f, 0, 0};
        const int y = (int)std::floor(place(c, at).y + 0.5);
        const bool major = k % a.major_every == 0;
        gline_in(frame.w, frame.h, 48, y, major ? 53 : 51, y);
        if (major) {
            char text[16];
            std::snprintf(text, sizeof text, "%g", value);
            render_string(56, y + 5, text);
        }
    }
    render_string(36, y1 - 8, a.letters[2]);
}

// The axes' letters at their positive ends.
// Where each axis's letter stands: its positive end.
void axis_ends(double ends[3][3])
{
    const Axes& a = view_axes();
    const double f = view_factor(), reach = a.reach * f;
    const double e[3][3] = {{0, reach, 0}, {0, 0, reach}, {axis_top(a, f), 0, 0}};
    std::memcpy(ends, e, sizeof e);
}

void axis_letters(const Camera& c)
{
    double ends[3][3];
    axis_ends(ends);
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
    for (int i = 0; i < 3; i++) {
        const Placed p = place(c, ends[i]);
        if (std::isfinite(p.x) && std::isfinite(p.y))
            render_string((int)std::floor(p.x + 0.5) + 4, (int)std::floor(p.y + 0.5) - 4,
                          view_axes().letters[i]);
    }
}

const char* const key_line =
    "[X/Z/U]:diagram  [W/S]:wireframe/surface  [V]:space  arrows, drag: turn";

// The solids built for the view, by model, for the selection they were built under.
std::map<int, std::unique_ptr<LabSolid>> solids;
std::string solids_selection;
std::unique_ptr<Gamut> wire_gamut;
std::unique_ptr<LabSolid> wire;
std::string wire_key; // the space and peak the wire was built in
std::string wire_name;

// The selection, the space and the peak a kept solid was built for.
std::string view_key()
{
    char peak[32];
    std::snprintf(peak, sizeof peak, "%.17g", view_peak);
    return std::string(selected_illuminant()) + "/" + std::to_string(selected_observer()) + "/" +
           std::to_string(view_space) + "/" + peak;
}

// The wire's solid in the view's space, built when the space or the peak changes.
const LabSolid* wire_solid()
{
    if (!wire_gamut)
        return nullptr;
    const std::string key = view_key();
    if (!wire || key != wire_key) {
        wire = std::make_unique<LabSolid>(gamut_in_space(*wire_gamut, 10, view_space, view_peak));
        wire_key = key;
    }
    return wire.get();
}

// The wire's red, apart from the solids' colours and the grey of the ground.
void wire_colour(int rgb[3])
{
    rgb[0] = 255, rgb[1] = 90, rgb[2] = 90;
}

const LabSolid& solid_of(int m)
{
    const std::string selection = view_key();
    if (selection != solids_selection) {
        solids.clear();
        solids_selection = selection;
    }
    auto& s = solids[m];
    if (!s)
        s = std::make_unique<LabSolid>(solid_in_space(m, false, view_space, view_peak));
    return *s;
}

// The view's line: its space (the absolute spaces with the white's luminance), the
// direction and the zoom when changed.
std::string view_line(const LabSolid& s)
{
    char line[160];
    if (s.space == 0)
        std::snprintf(line, sizeof line, "CIELAB  azimuth %g  elevation %g", azimuth, elevation);
    else
        std::snprintf(line, sizeof line, "%s, white %g cd/m2  azimuth %g  elevation %g",
                      view_axes().name, s.luminance, azimuth, elevation);
    std::string out = line;
    if (zoom != 1.0) { // said only when changed
        std::snprintf(line, sizeof line, "  zoom %g", zoom);
        out += line;
    }
    return out;
}

void labels(const LabSolid& s)
{
    glColor4f(0.6f, 0.6f, 0.6f, 0.0f);
    render_string(0, 15, key_line);
    char line[96];
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
    std::snprintf(line, sizeof line, "[%d]: %s", model, s.name.c_str());
    render_string(0, 30, line);
    glColor4f(0.6f, 0.6f, 0.6f, 0.0f);
    render_string(0, 45, view_line(s).c_str());
    if (!default_selection()) {
        std::snprintf(line, sizeof line, "Illuminant %s, %d deg observer", selected_illuminant(),
                      selected_observer());
        render_string(0, 60, line);
    }
}

} // namespace

void draw_lab_view()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    set_shown_matrices();
    const LabSolid& s = solid_of(model);
    const Camera c = camera();
    clear_buffers();
    if (surface == 1) {
        fill_solid(c, s.lab);
        draw_axes(c, Depth::tested);
    } else {
        draw_axes(c, Depth::tested);
        draw_lines(c, s.grid_lab, nullptr, Depth::tested);
    }
    if (const LabSolid* w = wire_solid()) {
        int rgb_[3];
        wire_colour(rgb_);
        draw_lines(c, w->grid_lab, rgb_, Depth::dashed);
    }
    draw_patches(c, s);
    const SpaceMap map = s.map();
    emit(map);
    labels(s);
    lightness_scale(c, map);
    axis_letters(c);
    axis_numbers(c);
    if (wire_gamut) {
        int rgb_[3];
        wire_colour(rgb_);
        // the legend's one entry, where the diagrams' legend puts it, at the frame's right
        cased_string(frame.w - 4 - 9 * (int)wire_name.size(), 15, wire_name.c_str(), rgb_);
    }
    glFlush();
}

void set_lab_wire(const Gamut* g)
{
    wire.reset();
    wire_gamut.reset();
    if (g == nullptr)
        return;
    wire_gamut = std::make_unique<Gamut>(*g);
    wire_name = g->name;
}

void set_lab_view_size(int w, int h)
{
    frame.w = w, frame.h = h;
    frame.centre_x = w / 2, frame.centre_y = h * 11 / 20;
    frame.scale = std::min(w / 800.0, h / 600.0);
}

void use_lab_view()
{
    lab_view_frame = draw_lab_view;
}

void forget_lab_solids()
{
    solids.clear();
}

// ---- The same view as an SVG picture ----------------------------------------------------
//
// The window's raster has a depth buffer; a vector picture is painted back to front
// instead: the solid's triangles that face the viewer, each in the display colour of its
// centre (shaded as the frame shades it), the farthest first (so a fold of the surface is
// drawn over what lies behind it), or the grid's segments by their middles' depth, the
// axes and their ticks and numbers, and the wire outline, all in one order of depth; then
// the wire again dashed over everything, so that where it lies behind the solid it shows
// as the frame's dashes; the patches, and the labels, the lightness scale and the axes'
// letters as the frame has them, as text. Positions are the raster's, a pixel's centre at
// + 0.5.

namespace {

svg::Point centre_of(const Placed& p)
{
    return {p.x + 0.5, p.y + 0.5};
}

svg::Colour colour_of_lab(const double* lab, const SpaceMap& map, double light = 1.0)
{
    double xyz[3];
    map.to_xyz(lab, xyz);
    int r, g, b;
    rgb(xyz[0], xyz[1], xyz[2], r, g, b);
    if (shaded == 1)
        r = (int)(r * light), g = (int)(g * light), b = (int)(b * light);
    return {r, g, b};
}

struct Painted {
    double depth;
    std::vector<svg::Point> points;
    svg::Colour colour;
    bool filled;
    std::string text; // a tick's number, written at points[0]
};

void add_segments(std::vector<Painted>& out, const Camera& c,
                  const std::vector<std::vector<Point3d>>& lines, const svg::Colour* fixed,
                  const SpaceMap& map)
{
    for (const auto& l : lines)
        for (size_t i = 0; i + 1 < l.size(); i++) {
            const double a[3] = {l[i].X, l[i].Y, l[i].Z};
            const double b[3] = {l[i + 1].X, l[i + 1].Y, l[i + 1].Z};
            const Placed p = place(c, a), q = place(c, b);
            if (!std::isfinite(p.x + p.y + q.x + q.y))
                continue;
            const double m[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
            out.push_back({(p.depth + q.depth) / 2, {centre_of(p), centre_of(q)},
                           fixed != nullptr ? *fixed : colour_of_lab(m, map), false, ""});
        }
}

void text(svg::Document& d, int x, int y, const std::string& t, svg::Colour c)
{
    d.text(x, y + 1.0, t, c, svg::Anchor::start, 15.0, 9.0 * (double)t.size());
}

} // namespace

svg::Document lab_view_svg()
{
    set_shown_matrices();
    const LabSolid& s = solid_of(model); // its grid, and the names
    const LabSolid surface_solid =
        surface == 1 ? lab_picture_solid(model, view_space, view_peak) : LabSolid{};
    const SpaceMap map = s.map();
    const Camera c = camera();
    svg::Document d(frame.w, frame.h, {80, 80, 80});
    const svg::Colour axis{1, 1, 1}, dim{153, 153, 153}, bright{204, 204, 204};
    std::vector<Painted> paint;
    if (surface == 1) {
        const Mesh& m = surface_solid.lab;
        for (int f = 0; f < m.triangle_count(); f++) {
            const int* t = &m.triangles[3 * (size_t)f];
            const double* v[3] = {&m.xyz[3 * (size_t)t[0]], &m.xyz[3 * (size_t)t[1]],
                                  &m.xyz[3 * (size_t)t[2]]};
            const Placed p[3] = {place(c, v[0]), place(c, v[1]), place(c, v[2])};
            const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) -
                                (p[1].y - p[0].y) * (p[2].x - p[0].x);
            if (!(area < 0))
                continue; // the far side, edge-on, or not finite
            double mid[3];
            for (int k = 0; k < 3; k++)
                mid[k] = ((v[0][k] + v[1][k]) + v[2][k]) / 3.0;
            paint.push_back({((p[0].depth + p[1].depth) + p[2].depth) / 3.0,
                             {centre_of(p[0]), centre_of(p[1]), centre_of(p[2])},
                             colour_of_lab(mid, map, light_of(c, v)), true, ""});
        }
    } else {
        add_segments(paint, c, s.grid_lab, nullptr, map);
    }
    add_segments(paint, c, axis_lines(), &axis, map);
    for (const TickNumber& t : tick_numbers()) {
        const Placed p = place(c, t.at);
        if (std::isfinite(p.x) && std::isfinite(p.y)) // as the frame, in front within the bias
            paint.push_back({p.depth + patch_bias,
                             {{std::floor(p.x + 0.5) + 3, std::floor(p.y + 0.5) + 12}},
                             dim, false, t.text});
    }
    const LabSolid* w = wire_solid();
    int wire_rgb[3];
    wire_colour(wire_rgb);
    const svg::Colour wc{wire_rgb[0], wire_rgb[1], wire_rgb[2]};
    std::vector<Painted> over;
    if (w != nullptr) {
        add_segments(over, c, w->grid_lab, &wc, map);
        paint.insert(paint.end(), over.begin(), over.end());
    }
    std::stable_sort(paint.begin(), paint.end(),
                     [](const Painted& a, const Painted& b) { return a.depth < b.depth; });
    for (const Painted& p : paint) {
        if (!p.text.empty()) {
            text(d, (int)p.points[0].x, (int)p.points[0].y, p.text, p.colour);
        } else if (p.filled) {
            svg::Style style = svg::filled(p.colour);
            style.stroke = true; // the fill's own colour over the seams a smoothing renderer leaves
            style.stroke_colour = p.colour;
            style.stroke_width = 0.5;
            d.polygon(p.points, style);
        } else {
            d.polyline(p.points, svg::stroked(p.colour));
        }
    }
    for (const Painted& p : over) { // dashed where the solid hides it, as the frame
        svg::Style dashed = svg::stroked(p.colour);
        dashed.dash = {2, 2};
        d.polyline(p.points, dashed);
    }
    for (const ColourPoint& p : adapted_patches(s)) {
        double lab[3];
        const double xyz[3] = {p.X, p.Y, p.Z};
        map.to_view(xyz, lab);
        const Placed at = place(c, lab);
        if (!std::isfinite(at.x + at.y))
            continue;
        int r, g, b;
        rgb(p.X, p.Y, p.Z, r, g, b);
        const double x = std::floor(at.x + 0.5), y = std::floor(at.y + 0.5);
        const svg::Colour rings[3] = {{outline_casing, outline_casing, outline_casing},
                                      {235, 235, 235},
                                      {r, g, b}};
        for (int i = 0; i < 3; i++) { // the frame's dark ring, light ring and colour
            const double e = 3 - i;
            d.polygon({{x - e, y - e}, {x + 1 + e, y - e}, {x + 1 + e, y + 1 + e}, {x - e, y + 1 + e}},
                      svg::filled(rings[i]));
        }
    }
    // The labels, the lightness scale and the letters, where the frame has them.
    text(d, 0, 15, key_line, dim);
    char line[96];
    std::snprintf(line, sizeof line, "[%d]: %s", model, s.name.c_str());
    text(d, 0, 30, line, bright);
    text(d, 0, 45, view_line(s), dim);
    if (!default_selection()) {
        std::snprintf(line, sizeof line, "Illuminant %s, %d deg observer", selected_illuminant(),
                      selected_observer());
        text(d, 0, 60, line, dim);
    }
    const Axes& a = view_axes();
    const double f = map.factor();
    const double bottom[3] = {0, 0, 0}, top[3] = {a.top * f, 0, 0};
    const int y0 = (int)std::floor(place(c, bottom).y + 0.5), y1 = (int)std::floor(place(c, top).y + 0.5);
    if (y0 - y1 >= 20) {
        for (int y = y1; y <= y0; y++) {
            const double grey[3] = {top[0] * (double)(y0 - y) / (double)(y0 - y1), 0.0, 0.0};
            d.polygon({{40, (double)y}, {48, (double)y}, {48, y + 1.0}, {40, y + 1.0}},
                      svg::filled(colour_of_lab(grey, map)));
        }
        const int steps = (int)std::lround(a.top / a.minor);
        for (int k = 0; k <= steps; k++) {
            const double value = k * a.minor, at[3] = {value * f, 0, 0};
            const int y = (int)std::floor(place(c, at).y + 0.5);
            const bool major = k % a.major_every == 0;
            d.polyline({{48.5, y + 0.5}, {(major ? 53 : 51) + 0.5, y + 0.5}}, svg::stroked(dim));
            if (major) {
                char number[16];
                std::snprintf(number, sizeof number, "%g", value);
                text(d, 56, y + 5, number, dim);
            }
        }
        text(d, 36, y1 - 8, a.letters[2], dim);
    }
    double ends[3][3];
    axis_ends(ends);
    for (int i = 0; i < 3; i++) {
        const Placed p = place(c, ends[i]);
        if (std::isfinite(p.x) && std::isfinite(p.y))
            text(d, (int)std::floor(p.x + 0.5) + 4, (int)std::floor(p.y + 0.5) - 4, a.letters[i], bright);
    }
    if (w != nullptr) {
        const int x = frame.w - 4 - 9 * (int)wire_name.size();
        text(d, x, 15, wire_name, wc);
    }
    return d;
}

bool set_lab_wire_named(const std::string& name, const std::vector<Gamut>& user, std::string& error)
{
    const int space = find_space(name);
    if (space >= 0) {
        const Gamut g = gamut_of(spaces[space]);
        set_lab_wire(&g);
        return true;
    }
    for (const Gamut& g : user)
        if (same_key(g.key, name)) {
            if (!has_solid(g))
                break;
            set_lab_wire(&g);
            return true;
        }
    std::string with_solid;
    for (const Gamut& g : user)
        if (has_solid(g))
            with_solid += ", " + g.key;
    error = "--wire takes 1..5, a space key or a gamut with a solid" +
            (with_solid.empty() ? std::string("") : " (" + with_solid.substr(2) + ")") +
            ", not '" + name + "'";
    return false;
}
