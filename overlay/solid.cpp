// A user's gamut as the solid of model 6, seen along the luminance axis like the built-in
// solids: every pixel its surface covers shows the display colour of the brightest
// colour there. The surface is the gamut's mesh (a matrix gamut's cube surface on a grid
// of 32 an edge, and of 10 in wireframe mode, as the built-in solids' grid); each triangle
// is filled on the screen, the colour of each pixel
// interpolated across it (barycentric weights of the pixel among its corners' pixels),
// with luminance as depth. In wireframe mode only the triangles' edges are drawn.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>

#include "models/models.h"
#include "overlay/overlay.h"
#include "raster/raster.h"
#include "scene/scene.h"
#include "state/state.h"

static Mesh solid_mesh, wire_mesh; // filled; in wireframe mode
static std::string solid_label;
static double pixel_xyz[width][height][3]; // the colour of the sample that holds a pixel

static void compose_pixel(int x, int y, const double c[3])
{
    if (!zabove(x, y, c[1]))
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

static void draw_user_solid()
{
    reset_zbuf();
    const Mesh& m = surface == 1 ? solid_mesh : wire_mesh;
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
            continue; // a corner at black, which has no chromaticity, far off the diagram or
                      // outside the gamut's outline
        if (surface == 1)
            compose_triangle(x, y, V);
        else
            for (int c = 0; c < 3; c++)
                compose_edge(x[c], y[c], V[c], x[(c + 1) % 3], y[(c + 1) % 3], V[(c + 1) % 3]);
    }
    glPointSize(1.0);
    glBegin(GL_POINTS);
    zemit(pixel_colour);
    glEnd();
    glFlush();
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
    solid_outline.clear();
    if (!g->matrix && polygon_area(g->outline) > 0)
        solid_outline = g->outline;
    solid_label = "[6]: " + g->name;
    extra_solid = draw_user_solid;
    extra_solid_name = solid_label.c_str();
}
