// A user's gamut as the solid of model 6, seen along the luminance axis like the built-in
// solids: every pixel its surface covers shows the display colour of the brightest
// colour there. The surface is the gamut's mesh (a matrix gamut's cube surface on a grid
// of 32 an edge, and of 10 in wireframe mode, as the built-in solids' grid); each triangle
// is filled on the screen, the colour of each pixel
// interpolated across it (barycentric weights of the pixel among its corners' pixels),
// with luminance as depth. In wireframe mode the grid's lines are drawn where they lie on
// the surface seen from above: each edge of the mesh once, but for the diagonals that
// split its squares into triangles.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "models/models.h"
#include "overlay/overlay.h"
#include "raster/raster.h"
#include "scene/scene.h"
#include "state/state.h"

static Mesh solid_mesh, wire_mesh; // filled; in wireframe mode
static std::vector<unsigned char> wire_edges; // per triangle of wire_mesh: bit c set when its
                                              // edge from corner c to corner c + 1 is drawn
static std::string solid_label;
static double pixel_xyz[width][height][3]; // the colour of the sample that holds a pixel

// In wireframe mode, the luminance of the surface seen at each pixel: a line is drawn only
// where it lies on that surface (within top_tolerance), so that the grid is the one seen
// from above, on the faces the built-in solids draw, and not that of the faces beneath.
static double top_Y[width][height];
static bool on_top_only = false;
constexpr double top_tolerance = 0.004;

static void compose_pixel(int x, int y, const double c[3])
{
    if (!zabove(x, y, c[1]) || (on_top_only && c[1] < top_Y[x][y] - top_tolerance))
        return;
    zcompose(x, y, c[1], (std::uint32_t)(x * height + y));
    for (int k = 0; k < 3; k++)
        pixel_xyz[x][y][k] = c[k];
}

static void pixel_colour(std::uint32_t sample, int& r, int& g, int& b)
{
    const double* c = pixel_xyz[sample / height][sample % height];
    rgb(c[0], c[1], c[2], r, g, b);
}

static inline long long edge(int ax, int ay, int bx, int by, int px, int py)
{
    return (long long)(bx - ax) * (py - ay) - (long long)(by - ay) * (px - ax);
}

// Every pixel of the segment from corner a to corner b, its colour interpolated.
static void compose_edge(int ax, int ay, const double* A, int bx, int by, const double* B)
{
    const int dx = bx > ax ? bx - ax : ax - bx, dy = by > ay ? by - ay : ay - by;
    const int n = dx > dy ? dx : dy;
    if (n > 2 * (width + height))
        return; // a corner near black thrown far off the diagram
    for (int t = 0; t <= n; t++) {
        const double u = n == 0 ? 0.0 : (double)t / n;
        const double c[3] = {A[0] + u * (B[0] - A[0]), A[1] + u * (B[1] - A[1]),
                             A[2] + u * (B[2] - A[2])};
        compose_pixel(ax + (int)(((long long)t * (bx - ax)) / (n == 0 ? 1 : n)),
                      ay + (int)(((long long)t * (by - ay)) / (n == 0 ? 1 : n)), c);
    }
}

static void compose_triangle(const int* x, const int* y, const double* const* V)
{
    int x0 = x[0], y0 = y[0], x1 = x[1], y1 = y[1], x2 = x[2], y2 = y[2];
    const double *A = V[0], *B = V[1], *C = V[2];
    long long area = edge(x0, y0, x1, y1, x2, y2);
    if (area == 0) { // on one line: its edges
        compose_edge(x0, y0, A, x1, y1, B);
        compose_edge(x1, y1, B, x2, y2, C);
        return;
    }
    if (area < 0) {
        std::swap(x1, x2), std::swap(y1, y2), std::swap(B, C);
        area = -area;
    }
    int xa = x0 < x1 ? x0 : x1, xb = x0 > x1 ? x0 : x1;
    int ya = y0 < y1 ? y0 : y1, yb = y0 > y1 ? y0 : y1;
    xa = x2 < xa ? x2 : xa, xb = x2 > xb ? x2 : xb;
    ya = y2 < ya ? y2 : ya, yb = y2 > yb ? y2 : yb;
    if (xb - xa > width || yb - ya > height)
        return; // a corner near black thrown far off the diagram
    xa = xa < 0 ? 0 : xa, xb = xb > width - 1 ? width - 1 : xb;
    ya = ya < 0 ? 0 : ya, yb = yb > height - 1 ? height - 1 : yb;
    for (int py = ya; py <= yb; py++)
        for (int px = xa; px <= xb; px++) {
            const long long w0 = edge(x1, y1, x2, y2, px, py);
            const long long w1 = edge(x2, y2, x0, y0, px, py);
            const long long w2 = edge(x0, y0, x1, y1, px, py);
            if (w0 < 0 || w1 < 0 || w2 < 0)
                continue;
            const double a = (double)w0 / area, b = (double)w1 / area, c = (double)w2 / area;
            const double col[3] = {a * A[0] + b * B[0] + c * C[0], a * A[1] + b * B[1] + c * C[1],
                                   a * A[2] + b * B[2] + c * C[2]};
            compose_pixel(px, py, col);
        }
}

// The outline the solid is drawn within (empty: no limit), on xy, counter-clockwise.
static std::vector<Point2d> solid_outline;

// Whether a colour's chromaticity lies within the outline, give or take 1e-4 on xy: a
// triangle with a corner further out is near-black noise (a LUT's colours a few codes above
// black), drawn as a dark wedge outside the gamut it does not belong to.
static bool within_outline(const double* V)
{
    const size_t n = solid_outline.size();
    if (n < 3)
        return true;
    const double S = (V[0] + V[1]) + V[2];
    const Point2d p = {V[0] / S, V[1] / S};
    for (size_t i = 0; i < n; i++) {
        const Point2d a = solid_outline[i], b = solid_outline[(i + 1) % n];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double cross = dx * (p.y - a.y) - dy * (p.x - a.x);
        if (cross < -1e-4 * std::hypot(dx, dy))
            return false;
    }
    return true;
}

// Each triangle of m that is seen (no corner at black, far off the diagram or outside the
// gamut's outline) filled, or its drawn edges (wire_edges) in wireframe mode.
static void compose_mesh(const Mesh& m, bool fill)
{
    for (int f = 0; f < m.triangle_count(); f++) {
        int x[3], y[3];
        const double* V[3];
        bool seen = true;
        for (int c = 0; c < 3; c++) {
            V[c] = &m.xyz[3 * (size_t)m.triangles[3 * f + c]];
            if (!placeable(V[c][0], V[c][1], V[c][2])) {
                seen = false;
                break;
            }
            proj(V[c][0], V[c][1], (V[c][0] + V[c][1]) + V[c][2], x[c], y[c]);
            seen = seen && !(x[c] == -1 && y[c] == -1);
        }
        for (int c = 0; seen && c < 3; c++)
            seen = within_outline(V[c]);
        if (!seen)
            continue;
        if (fill)
            compose_triangle(x, y, V);
        else
            for (int c = 0; c < 3; c++)
                if (wire_edges[f] & (1 << c))
                    compose_edge(x[c], y[c], V[c], x[(c + 1) % 3], y[(c + 1) % 3],
                                 V[(c + 1) % 3]);
    }
}

static void draw_user_solid()
{
    reset_zbuf();
    if (surface == 1) {
        compose_mesh(solid_mesh, true);
    } else { // the surface seen from above first, then the grid lines on it
        compose_mesh(wire_mesh, true);
        for (int x = 0; x < width; x++)
            for (int y = 0; y < height; y++)
                top_Y[x][y] = zbuf[x][y];
        reset_zbuf();
        on_top_only = true;
        compose_mesh(wire_mesh, false);
        on_top_only = false;
    }
    glPointSize(1.0);
    glBegin(GL_POINTS);
    zemit(pixel_colour);
    glEnd();
    glFlush();
}

// The corner (0..2) that starts a triangle's longest edge in XYZ: the first of equals.
static int longest_edge(const Mesh& m, int t)
{
    int longest = 0;
    double most = -1.0;
    for (int c = 0; c < 3; c++) {
        const double* a = &m.xyz[3 * (size_t)m.triangles[3 * t + c]];
        const double* b = &m.xyz[3 * (size_t)m.triangles[3 * t + (c + 1) % 3]];
        const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
        const double d = (dx * dx + dy * dy) + dz * dz;
        if (d > most)
            most = d, longest = c;
    }
    return longest;
}

// Which edges the wireframe draws. A grid of squares, each split into two triangles (a
// cube's faces, a profile's levels, a measured surface), shows as its grid when the
// squares' diagonals are left out: an edge that is the longest of both triangles it
// borders is such a diagonal. Every other edge is drawn once, by the first triangle that
// has it.
static void choose_wire_edges(const Mesh& m)
{
    struct Side {
        int lo, hi, triangle, corner;
    };
    const int n = m.triangle_count();
    std::vector<Side> sides;
    sides.reserve(3 * (size_t)n);
    for (int t = 0; t < n; t++)
        for (int c = 0; c < 3; c++) {
            const int a = m.triangles[3 * t + c], b = m.triangles[3 * t + (c + 1) % 3];
            sides.push_back({std::min(a, b), std::max(a, b), t, c});
        }
    std::sort(sides.begin(), sides.end(), [](const Side& p, const Side& q) {
        return p.lo != q.lo ? p.lo < q.lo : p.hi != q.hi ? p.hi < q.hi : p.triangle < q.triangle;
    });
    wire_edges.assign((size_t)n, 0);
    for (size_t i = 0; i < sides.size();) {
        size_t j = i;
        while (j < sides.size() && sides[j].lo == sides[i].lo && sides[j].hi == sides[i].hi)
            j++;
        const bool diagonal = j - i == 2 &&
                              longest_edge(m, sides[i].triangle) == sides[i].corner &&
                              longest_edge(m, sides[i + 1].triangle) == sides[i + 1].corner;
        if (!diagonal)
            wire_edges[(size_t)sides[i].triangle] |= (unsigned char)(1 << sides[i].corner);
        i = j;
    }
}

void use_user_solid(const Gamut* g)
{
    extra_solid = nullptr;
    extra_solid_name = nullptr;
    if (g == nullptr)
        return;
    solid_mesh = g->matrix ? cube_surface(g->m, 32) : g->solid;
    // The built-in solids' grid of 10 squares an edge; a profile's cube at 11 levels has it.
    wire_mesh = g->matrix                     ? cube_surface(g->m, 10)
                : !g->display_levels.triangles.empty() ? g->display_levels
                                                       : g->solid;
    choose_wire_edges(wire_mesh);
    solid_outline.clear();
    if (!g->matrix && polygon_area(g->outline) > 0)
        solid_outline = g->outline;
    solid_label = "[6]: " + g->name;
    extra_solid = draw_user_solid;
    extra_solid_name = solid_label.c_str();
}
