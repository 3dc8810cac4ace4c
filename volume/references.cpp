// The maps of the gamuts and of the two references that are not displays: the optimal
// colour solid, from its sections, and Pointer's gamut, from its table.
#include <cmath>
#include <unordered_map>

#include "volume/stored.h"
#include "volume/volume.h"

// cylinder.cpp: the map of closed loops on the a*b* plane, one list a lightness cell.
CylinderMap loops_map(const std::vector<std::vector<std::vector<Point2d>>>& rows,
                      const VolumeOptions& o);

static CylinderMap empty_map(const VolumeOptions& o)
{
    CylinderMap m;
    m.lightness_cells = o.lightness_cells;
    m.hue_cells = o.hue_cells;
    m.hue_start = o.hue_start;
    return m;
}

// The mesh with each triangle cut into k^2, its new vertices linear in XYZ between its
// corners: the same surface in XYZ, whose triangles, flat in CIELAB once mapped, follow
// its bend there more closely. A point on an edge is computed from the edge's ends in the
// order of their indices, so that both triangles sharing the edge share the point.
static Mesh subdivided(const Mesh& m, int k)
{
    Mesh out;
    out.xyz = m.xyz;
    std::unordered_map<long long, int> on_edge; // an edge (lower end, upper end): its first point
    auto point = [&](const double* a, double wb, const double* b, double wc, const double* c) {
        for (int r = 0; r < 3; r++)
            out.xyz.push_back((a[r] + wb * (b[r] - a[r])) + wc * (c[r] - a[r]));
        return out.vertex_count() - 1;
    };
    auto edge_point = [&](int p, int q, int step) { // step of k from p towards q
        if (step == 0)
            return p;
        if (step == k)
            return q;
        if (p > q)
            std::swap(p, q), step = k - step;
        const auto found = on_edge.emplace((long long)p * m.vertex_count() + q, out.vertex_count());
        if (found.second) // its k - 1 points, from the lower end up
            for (int i = 1; i < k; i++)
                point(&m.xyz[3 * (size_t)p], (double)i / k, &m.xyz[3 * (size_t)q], 0.0,
                      &m.xyz[3 * (size_t)p]);
        return found.first->second + step - 1;
    };
    std::vector<int> grid((size_t)(k + 1) * (k + 1));
    for (int t = 0; t < m.triangle_count(); t++) {
        const int a = m.triangles[3 * t], b = m.triangles[3 * t + 1], c = m.triangles[3 * t + 2];
        // Vertex (i, j): i steps towards b, j towards c, i + j <= k.
        for (int j = 0; j <= k; j++)
            for (int i = 0; i + j <= k; i++) {
                int v;
                if (j == 0)
                    v = edge_point(a, b, i);
                else if (i == 0)
                    v = edge_point(a, c, j);
                else if (i + j == k)
                    v = edge_point(b, c, j);
                else
                    v = point(&m.xyz[3 * (size_t)a], (double)i / k, &m.xyz[3 * (size_t)b],
                              (double)j / k, &m.xyz[3 * (size_t)c]);
                grid[(size_t)j * (k + 1) + i] = v;
            }
        auto at = [&](int i, int j) { return grid[(size_t)j * (k + 1) + i]; };
        for (int j = 0; j < k; j++)
            for (int i = 0; i + j < k; i++) {
                out.triangles.insert(out.triangles.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
                if (i + j + 1 < k)
                    out.triangles.insert(out.triangles.end(),
                                         {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
    }
    return out;
}

// A mesh gamut's own surface, refined by cutting its triangles until the volume moves by
// under 0.01 %: the surface it samples, in XYZ, with CIELAB's bend followed.
static CylinderMap converged_mesh_map(const Mesh& solid, const LabFrame& f, const VolumeOptions& o)
{
    CylinderMap m = cylinder_map(lab_mesh(solid, f), o);
    double v = map_volume(m);
    for (int k = 2; k <= 8; k *= 2) {
        CylinderMap finer = cylinder_map(lab_mesh(subdivided(solid, k), f), o);
        const double w = map_volume(finer);
        m = std::move(finer);
        if (std::fabs(w - v) < 1e-4 * std::fabs(w))
            break;
        v = w;
    }
    return m;
}

CylinderMap gamut_map(const Gamut& g, const VolumeOptions& o, int* levels)
{
    if (levels)
        *levels = 0;
    const LabFrame f = lab_frame(g.white, o.adaptation);
    if (!g.matrix) {
        if (g.solid.triangles.empty())
            return empty_map(o);
        // A profile's cube at 11 levels through its own transform, as the 602 patches of
        // its measurement would sample it.
        if (o.method == VolumeMethod::idms && !g.display_levels.triangles.empty()) {
            if (levels)
                *levels = 11;
            return cylinder_map(lab_mesh(g.display_levels, f), o);
        }
        if (o.method == VolumeMethod::converged && !g.display_levels.triangles.empty())
            return converged_mesh_map(g.solid, f, o);
        return cylinder_map(lab_mesh(g.solid, f), o);
    }
    const Transfer t = transfer_of(g);
    int n = 10;
    CylinderMap m = cylinder_map(lab_mesh(display_surface(g, t, n), f), o);
    // Refined by halving the grid's step until the volume moves by under 0.01 %: the
    // surface then is the cube's faces themselves, whatever levels they were sampled at.
    if (o.method == VolumeMethod::converged) {
        double v = map_volume(m);
        for (int next = 2 * n; next <= 640; next *= 2) {
            CylinderMap finer = cylinder_map(lab_mesh(display_surface(g, t, next), f), o);
            const double w = map_volume(finer);
            m = std::move(finer);
            n = next;
            if (std::fabs(w - v) < 1e-4 * std::fabs(w))
                break;
            v = w;
        }
    }
    if (levels)
        *levels = n + 1;
    return m;
}

CylinderMap optimal_map(const OptimalSolid& s, const VolumeOptions& o)
{
    // CIELAB of the solid's own white (its illuminant's, from the same spectral sums), so
    // that each section lies at one lightness.
    std::vector<std::vector<std::vector<Point2d>>> rows(o.lightness_cells);
    for (int i = 0; i < o.lightness_cells; i++) {
        const double L = (i + 0.5) * (100.0 / o.lightness_cells);
        double X, Y, Z;
        lab_to_xyz(Lab{L, 0.0, 0.0}, s.Xn, s.Zn, X, Y, Z);
        const std::vector<Point2d> section = optimal_section(s, Y);
        std::vector<Point2d> ab(section.size());
        for (size_t j = 0; j < section.size(); j++) {
            const Lab c = xyz_to_lab(section[j].x, Y, section[j].y, s.Xn, s.Zn);
            ab[j] = {c.a, c.b};
        }
        rows[i].push_back(std::move(ab));
    }
    return loops_map(rows, o);
}

// The table's chroma at any L* in 15..90 and hue (degrees), linear in both.
static double pointer_chroma_at(double L, double h)
{
    const double u = (L - 15.0) / 5.0;
    int i = (int)std::floor(u);
    i = i < 0 ? 0 : i > pointer_lightness_count - 2 ? pointer_lightness_count - 2 : i;
    const double fu = u - i;
    h = std::fmod(h, 360.0);
    if (h < 0)
        h += 360.0;
    const double v = h / 10.0;
    const int j = (int)std::floor(v) % pointer_hue_count, j1 = (j + 1) % pointer_hue_count;
    const double fv = v - std::floor(v);
    const double lo = pointer_chroma[i][j] + (pointer_chroma[i][j1] - pointer_chroma[i][j]) * fv;
    const double hi =
        pointer_chroma[i + 1][j] + (pointer_chroma[i + 1][j1] - pointer_chroma[i + 1][j]) * fv;
    return lo + (hi - lo) * fu;
}

static Mesh pointer_lab_mesh(const VolumeOptions& o)
{
    // Rings at every L* from 15 to 90 and every half degree of hue (the cells' centres
    // fall on vertices), closed by cones to black and the white; each vertex from the
    // CIELAB of SC to XYZ and on into the frame's CIELAB.
    constexpr int rings = 76, around = 720;
    const double Xn = pointer_white.x / pointer_white.y;
    const double Zn = (1.0 - pointer_white.x - pointer_white.y) / pointer_white.y;
    const LabFrame f = lab_frame(pointer_white, o.adaptation);
    Mesh m;
    auto add = [&](double L, double a, double b) {
        double X, Y, Z;
        lab_to_xyz(Lab{L, a, b}, Xn, Zn, X, Y, Z);
        const Lab c = frame_lab(f, X, Y, Z);
        m.xyz.insert(m.xyz.end(), {c.L, c.a, c.b});
    };
    constexpr double degree = 3.14159265358979323846 / 180.0;
    for (int r = 0; r < rings; r++)
        for (int k = 0; k < around; k++) {
            const double L = 15.0 + r, h = k * 0.5;
            const double C = pointer_chroma_at(L, h);
            add(L, C * std::cos(h * degree), C * std::sin(h * degree));
        }
    const int black = rings * around, white = black + 1;
    add(0.0, 0.0, 0.0);
    add(100.0, 0.0, 0.0);
    for (int r = 0; r + 1 < rings; r++)
        for (int k = 0; k < around; k++) {
            const int k1 = (k + 1) % around;
            const int p00 = r * around + k, p01 = r * around + k1;
            const int p10 = (r + 1) * around + k, p11 = (r + 1) * around + k1;
            m.triangles.insert(m.triangles.end(), {p00, p01, p11, p00, p11, p10});
        }
    for (int k = 0; k < around; k++) {
        const int k1 = (k + 1) % around;
        m.triangles.insert(m.triangles.end(), {black, k1, k});
        m.triangles.insert(m.triangles.end(),
                           {white, (rings - 1) * around + k, (rings - 1) * around + k1});
    }
    return m;
}

CylinderMap pointer_map(const VolumeOptions& o)
{
    return cylinder_map(pointer_lab_mesh(o), o);
}

bool stored_reference_map(const std::string& key, const VolumeOptions& o, CylinderMap& m)
{
    const VolumeOptions d;
    if (!stored_maps || o.adaptation != Adaptation::bradford ||
        o.lightness_cells != d.lightness_cells || o.hue_cells != d.hue_cells ||
        o.hue_start != d.hue_start)
        return false;
    const StoredMap* s = key == optimal_reference_key ? &stored_optimal_d50
                         : key == pointer_reference_key ? &stored_pointer
                                                        : nullptr;
    if (!s)
        return false;
    m = empty_map(o);
    m.first.assign(s->first, s->first + (std::size_t)o.lightness_cells * o.hue_cells + 1);
    m.chroma.assign(s->chroma, s->chroma + s->chroma_count);
    return true;
}
