// The solids as closed triangulated surfaces, for export and for the CIELAB view: the
// optimal colour solid from its sections, a matrix gamut's cube surface, and any mesh
// carried into CIELAB.
//
// The optimal solid: each level's section is the ring of its points sorted by angle
// around the level's grey (OptimalSolid), at the level's luminance. Two neighbouring rings
// are stitched by angle: walking both rings round once, each step takes the next point of
// the ring whose next angle comes first, and the two current points and that next one
// make a triangle. Between the levels the surface so pairs the directions as the
// sections' interpolation does. Black below the lowest ring and the white above the top
// one close it with a fan each. All triangles turn the same way; the whole is turned over
// when its volume comes out negative, so that they face out.
#include <cmath>

#include "gamut/gamut.h"

static void turn_over(Mesh& m)
{
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
        std::swap(m.triangles[t + 1], m.triangles[t + 2]);
}

// The triangles between ring a (n points from vertex first_a, angles A) and ring b (the
// same from first_b, angles B), each walked once round from its first point.
static void stitch(Mesh& m, int first_a, const double* A, int first_b, const double* B, int n)
{
    // The angle of a ring's point k, k = n being the first point once round.
    auto angle = [n](const double* T, int k) { return k < n ? T[k] : T[0] + 2 * M_PI; };
    auto vertex = [n](int first, int k) { return first + (k < n ? k : 0); };
    int i = 0, j = 0;
    while (i < n || j < n) {
        if (j == n || (i < n && angle(A, i + 1) <= angle(B, j + 1))) {
            m.triangles.insert(m.triangles.end(),
                               {vertex(first_a, i), vertex(first_a, i + 1), vertex(first_b, j)});
            i++;
        } else {
            m.triangles.insert(m.triangles.end(),
                               {vertex(first_a, i), vertex(first_b, j + 1), vertex(first_b, j)});
            j++;
        }
    }
}

Mesh optimal_mesh(const OptimalSolid& s, int level_step, int point_step)
{
    level_step = level_step < 1 ? 1 : level_step;
    point_step = point_step < 1 ? 1 : point_step;
    const int count = (int)s.Y.size();
    std::vector<int> rows;
    for (int k = 0; k < count; k += level_step)
        rows.push_back(k);
    if (rows.back() != count - 1)
        rows.push_back(count - 1);
    const int nr = (int)rows.size(), n = (s.n + point_step - 1) / point_step;
    Mesh m;
    m.xyz.reserve(3 * ((size_t)nr * n + 2));
    std::vector<double> angles((size_t)nr * n);
    for (int r = 0; r < nr; r++)
        for (int i = 0; i < n; i++) {
            const size_t at = (size_t)rows[r] * s.n + (size_t)i * point_step;
            m.xyz.insert(m.xyz.end(), {s.X[at], s.Y[rows[r]], s.Z[at]});
            angles[(size_t)r * n + i] = s.A[at];
        }
    const int black = nr * n, white = black + 1;
    m.xyz.insert(m.xyz.end(), {0.0, 0.0, 0.0, s.Xn, 1.0, s.Zn});
    m.triangles.reserve(3 * (2 * (size_t)nr * n));
    for (int i = 0; i < n; i++)
        m.triangles.insert(m.triangles.end(), {black, (i + 1) % n, i});
    for (int r = 0; r + 1 < nr; r++)
        stitch(m, r * n, &angles[(size_t)r * n], (r + 1) * n, &angles[(size_t)(r + 1) * n], n);
    const int top = (nr - 1) * n;
    for (int i = 0; i < n; i++)
        m.triangles.insert(m.triangles.end(), {white, top + i, top + (i + 1) % n});
    if (mesh_volume(m) < 0)
        turn_over(m);
    return m;
}

Mesh gamut_mesh(const Gamut& g, int n)
{
    return g.matrix ? cube_surface(g.m, n) : g.solid;
}

Mesh lab_mesh(const Mesh& m, double Xn, double Zn)
{
    Mesh lab;
    lab.triangles = m.triangles;
    lab.xyz.resize(m.xyz.size());
    for (int v = 0; v < m.vertex_count(); v++) {
        const Lab c = xyz_to_lab(m.xyz[3 * v], m.xyz[3 * v + 1], m.xyz[3 * v + 2], Xn, Zn);
        lab.xyz[3 * v] = c.L;
        lab.xyz[3 * v + 1] = c.a;
        lab.xyz[3 * v + 2] = c.b;
    }
    return lab;
}

void white_of(const Gamut& g, double& Xn, double& Zn)
{
    Xn = g.white.x / g.white.y;
    Zn = ((1.0 - g.white.x) - g.white.y) / g.white.y;
}
