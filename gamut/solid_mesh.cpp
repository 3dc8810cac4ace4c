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
// one close it with a fan each. The rings run by rising angle from +X towards +Z, which
// seen from above (+Y, X x Z = -Y) is clockwise: so each triangle is laid out the other
// way round, counter-clockwise from outside, and the volume comes out positive (a test
// holds it).
#include <cmath>

#include "gamut/gamut.h"

// The 2 n triangles between ring a (n points from vertex first_a, angles A) and ring b
// (the same from first_b, angles B), each walked once round from its first point, written
// from t on; returns where they end.
static int* stitch(int* t, int first_a, const double* A, int first_b, const double* B, int n)
{
    // The angle of a ring's point k, k = n being the first point once round.
    auto angle = [n](const double* T, int k) { return k < n ? T[k] : T[0] + 2 * M_PI; };
    auto vertex = [n](int first, int k) { return first + (k < n ? k : 0); };
    int i = 0, j = 0;
    while (i < n || j < n) {
        if (j == n || (i < n && angle(A, i + 1) <= angle(B, j + 1))) {
            t[0] = vertex(first_a, i), t[1] = vertex(first_b, j), t[2] = vertex(first_a, i + 1);
            i++;
        } else {
            t[0] = vertex(first_a, i), t[1] = vertex(first_b, j), t[2] = vertex(first_b, j + 1);
            j++;
        }
        t += 3;
    }
    return t;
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
    m.xyz.resize(3 * ((size_t)nr * n + 2));
    std::vector<double> angles((size_t)nr * n);
    double* v = m.xyz.data();
    for (int r = 0; r < nr; r++)
        for (int i = 0; i < n; i++, v += 3) {
            const size_t at = (size_t)rows[r] * s.n + (size_t)i * point_step;
            v[0] = s.X[at], v[1] = s.Y[rows[r]], v[2] = s.Z[at];
            angles[(size_t)r * n + i] = s.A[at];
        }
    const int black = nr * n, white = black + 1;
    v[0] = v[1] = v[2] = 0.0;
    v[3] = s.Xn, v[4] = 1.0, v[5] = s.Zn;
    m.triangles.resize(3 * (2 * (size_t)nr * n));
    int* t = m.triangles.data();
    for (int i = 0; i < n; i++, t += 3)
        t[0] = black, t[1] = i, t[2] = (i + 1) % n;
    for (int r = 0; r + 1 < nr; r++)
        t = stitch(t, r * n, &angles[(size_t)r * n], (r + 1) * n, &angles[(size_t)(r + 1) * n], n);
    const int top = (nr - 1) * n;
    for (int i = 0; i < n; i++, t += 3)
        t[0] = white, t[1] = top + (i + 1) % n, t[2] = top + i;
    return m;
}

Mesh gamut_mesh(const Gamut& g, int n)
{
    return g.matrix ? cube_surface(g.m, n) : g.solid;
}

Mesh lab_mesh(const Mesh& m, double Xn, double Zn)
{
    return lab_mesh(Mesh(m), Xn, Zn);
}

Mesh lab_mesh(Mesh&& m, double Xn, double Zn)
{
    // A ring's vertices share their luminance, so f(Y) is taken over from the vertex
    // before; the rest is xyz_to_lab's arithmetic, to the bit.
    double* v = m.xyz.data();
    double last_Y = NAN, fy = 0.0;
    for (int i = 0; i < m.vertex_count(); i++, v += 3) {
        if (!(v[1] == last_Y))
            fy = lab_f(v[1]), last_Y = v[1];
        const double fx = lab_f(v[0] / Xn), fz = lab_f(v[2] / Zn);
        v[0] = 116.0 * fy - 16.0, v[1] = 500.0 * (fx - fy), v[2] = 200.0 * (fy - fz);
    }
    return std::move(m);
}

void white_of(const Gamut& g, double& Xn, double& Zn)
{
    Xn = g.white.x / g.white.y;
    Zn = ((1.0 - g.white.x) - g.white.y) / g.white.y;
}
