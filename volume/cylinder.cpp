// Cylindrical integration of a solid given in CIELAB: per cell of a grid in L* and hue the
// ray from the L* axis at the cell's centre, met with the solid's boundary, gives the
// chroma intervals inside it.
//
// A boundary is cut by the plane of each cell's centre lightness into directed segments on
// the a*b* plane (the inside on their left); a segment that a hue's ray crosses going
// counter-clockwise round the axis is where the ray leaves the solid, clockwise where it
// enters. Crossings are decided by half-open rules (an end on the plane or on the ray
// counts on one side only) on points computed the same way from both triangles that share
// an edge, so a ray through a vertex or an edge is counted once.
#include <algorithm>
#include <cmath>

#include "volume/volume.h"

namespace {

constexpr double pi = 3.14159265358979323846;

struct Crossing {
    int cell;
    double r;
    int sign; // +1 leaving the solid outwards, -1 entering
};

// The rays of one lightness cell and the crossings found on them.
struct Rays {
    int hue_cells;
    double start, step; // degrees
    std::vector<double> ux, uy;
    std::vector<Crossing>* out;
    int row;
};

// The ray of hue cell k against the directed segment s -> t.
void cross_segment(const Rays& R, int k, Point2d s, Point2d t)
{
    const double ux = R.ux[k], uy = R.uy[k];
    const double ss = ux * s.y - uy * s.x, st = ux * t.y - uy * t.x;
    const bool s_left = ss >= 0, t_left = st >= 0;
    if (s_left == t_left)
        return;
    const Point2d d = {t.x - s.x, t.y - s.y};
    const double denominator = ux * d.y - uy * d.x;
    if (denominator == 0.0)
        return;
    const double r = (s.x * d.y - s.y * d.x) / denominator;
    if (!(r > 0.0))
        return;
    R.out->push_back({R.row * R.hue_cells + k, r, t_left ? 1 : -1});
}

// Every ray that may cross s -> t: the hue cells whose centres lie within the arc the
// segment subtends (the shorter arc: a segment misses the axis), one cell of margin.
void cross_rays(const Rays& R, Point2d s, Point2d t)
{
    double a0 = std::atan2(s.y, s.x) * (180.0 / pi) - R.start;
    double a1 = std::atan2(t.y, t.x) * (180.0 / pi) - R.start;
    double d = std::fmod(a1 - a0, 360.0);
    if (d < 0)
        d += 360.0;
    double lo = a0;
    if (d > 180.0)
        lo = a1, d = 360.0 - d;
    const int first = (int)std::floor(lo / R.step - 0.5) - 1;
    const int last = (int)std::ceil((lo + d) / R.step - 0.5) + 1;
    const int n = R.hue_cells;
    if (last - first + 1 >= n) {
        for (int k = 0; k < n; k++)
            cross_segment(R, k, s, t);
        return;
    }
    for (int j = first; j <= last; j++)
        cross_segment(R, ((j % n) + n) % n, s, t);
}

Rays rays_of(const VolumeOptions& o, std::vector<Crossing>& out)
{
    Rays R;
    R.hue_cells = o.hue_cells;
    R.start = o.hue_start;
    R.step = 360.0 / o.hue_cells;
    R.ux.resize(o.hue_cells);
    R.uy.resize(o.hue_cells);
    for (int k = 0; k < o.hue_cells; k++) {
        const double h = (o.hue_start + (k + 0.5) * R.step) * (pi / 180.0);
        R.ux[k] = std::cos(h);
        R.uy[k] = std::sin(h);
    }
    R.out = &out;
    R.row = 0;
    return R;
}

// The crossings, cell by cell, into intervals: from far out inwards the winding number
// rises at a leaving crossing and falls at an entering one; inside is where it is not 0
// (so the surface's orientation does not matter).
CylinderMap intervals_of(const VolumeOptions& o, std::vector<Crossing>& xs)
{
    CylinderMap m;
    m.lightness_cells = o.lightness_cells;
    m.hue_cells = o.hue_cells;
    m.hue_start = o.hue_start;
    const int cells = o.lightness_cells * o.hue_cells;
    // Scratch kept from call to call (a map is made many times over in a table): the
    // crossings sorted by cell, and each cell's start among them.
    static thread_local std::vector<int> count, at;
    static thread_local std::vector<Crossing> sorted;
    static thread_local std::vector<double> cell;
    count.assign(cells + 1, 0);
    for (const Crossing& c : xs)
        count[c.cell + 1]++;
    for (int c = 0; c < cells; c++)
        count[c + 1] += count[c];
    sorted.resize(xs.size());
    at.assign(count.begin(), count.end() - 1);
    for (const Crossing& c : xs)
        sorted[at[c.cell]++] = c;
    m.first.assign(cells + 1, 0);
    m.chroma.reserve(2 * (size_t)cells + xs.size());
    for (int c = 0; c < cells; c++) {
        m.first[c] = (int)(m.chroma.size() / 2);
        Crossing* b = sorted.data() + count[c];
        Crossing* e = sorted.data() + count[c + 1];
        std::sort(b, e, [](const Crossing& p, const Crossing& q) { return p.r > q.r; });
        int w = 0;
        cell.clear();
        for (Crossing* x = b; x != e; x++) {
            const int before = w;
            w += x->sign;
            if (before == 0 && w != 0)
                cell.push_back(x->r); // an interval's outer end
            else if (before != 0 && w == 0)
                cell.push_back(x->r); // its inner end
        }
        if (cell.size() % 2)
            cell.push_back(0.0); // the axis itself is inside
        for (size_t j = cell.size(); j >= 2; j -= 2) {
            if (cell[j - 2] > cell[j - 1]) { // skip empty ones
                m.chroma.push_back(cell[j - 1]);
                m.chroma.push_back(cell[j - 2]);
            }
        }
    }
    m.first[cells] = (int)(m.chroma.size() / 2);
    return m;
}

} // namespace

double CylinderMap::cell_lightness(int i) const
{
    return (i + 0.5) * (100.0 / lightness_cells);
}

double CylinderMap::cell_hue(int k) const
{
    return hue_start + (k + 0.5) * (360.0 / hue_cells);
}

CylinderMap cylinder_map(const Mesh& lab, const VolumeOptions& o)
{
    static thread_local std::vector<Crossing> xs;
    xs.clear();
    Rays R = rays_of(o, xs);
    const double dL = 100.0 / o.lightness_cells;
    const double* v = lab.xyz.data();
    auto L = [&](int i) { return v[3 * i]; };
    for (size_t t = 0; t < lab.triangles.size(); t += 3) {
        const int* p = &lab.triangles[t];
        // The inside lies left of a cut directed along e_L x n (n the outward normal,
        // in a*b*L* coordinates, which keep the orientation of L*a*b*).
        const double e1[3] = {v[3 * p[1] + 1] - v[3 * p[0] + 1], v[3 * p[1] + 2] - v[3 * p[0] + 2],
                              L(p[1]) - L(p[0])};
        const double e2[3] = {v[3 * p[2] + 1] - v[3 * p[0] + 1], v[3 * p[2] + 2] - v[3 * p[0] + 2],
                              L(p[2]) - L(p[0])};
        const double na = e1[1] * e2[2] - e1[2] * e2[1];
        const double nb = e1[2] * e2[0] - e1[0] * e2[2];
        const double lo = std::min(L(p[0]), std::min(L(p[1]), L(p[2])));
        const double hi = std::max(L(p[0]), std::max(L(p[1]), L(p[2])));
        int i0 = (int)std::ceil(lo / dL - 0.5), i1 = (int)std::floor(hi / dL - 0.5);
        i0 = std::max(i0 - 1, 0), i1 = std::min(i1 + 1, o.lightness_cells - 1);
        for (int i = i0; i <= i1; i++) {
            const double Lc = (i + 0.5) * dL;
            Point2d cut[2];
            int found = 0;
            for (int e = 0; e < 3 && found < 2; e++) {
                int a = p[e], b = p[(e + 1) % 3];
                if ((L(a) >= Lc) == (L(b) >= Lc))
                    continue;
                if (a > b) // the same point from both triangles of the edge
                    std::swap(a, b);
                const double u = (Lc - L(a)) / (L(b) - L(a));
                cut[found++] = {v[3 * a + 1] + (v[3 * b + 1] - v[3 * a + 1]) * u,
                                v[3 * a + 2] + (v[3 * b + 2] - v[3 * a + 2]) * u};
            }
            if (found < 2)
                continue;
            // Direct the cut along (-nb, na).
            const double along = (cut[1].x - cut[0].x) * -nb + (cut[1].y - cut[0].y) * na;
            if (along < 0)
                std::swap(cut[0], cut[1]);
            R.row = i;
            cross_rays(R, cut[0], cut[1]);
        }
    }
    return intervals_of(o, xs);
}

CylinderMap loops_map(const std::vector<std::vector<std::vector<Point2d>>>& rows,
                      const VolumeOptions& o)
{
    static thread_local std::vector<Crossing> xs;
    xs.clear();
    Rays R = rays_of(o, xs);
    for (int i = 0; i < (int)rows.size() && i < o.lightness_cells; i++) {
        R.row = i;
        for (const auto& loop : rows[i])
            for (size_t j = 0; j < loop.size(); j++)
                cross_rays(R, loop[j], loop[(j + 1) % loop.size()]);
    }
    return intervals_of(o, xs);
}

double map_volume(const CylinderMap& a)
{
    const double dL = 100.0 / a.lightness_cells, dh = 2.0 * pi / a.hue_cells;
    double sum = 0.0;
    for (size_t j = 0; j + 1 < a.chroma.size(); j += 2)
        sum += a.chroma[j + 1] * a.chroma[j + 1] - a.chroma[j] * a.chroma[j];
    return sum * (dL * dh / 2.0);
}

// The overlaps of two cells' intervals, rising in both: each pair that overlaps, once.
template <class Each>
static void overlaps(const CylinderMap& a, const CylinderMap& b, int c, Each each)
{
    int i = a.first[c], j = b.first[c];
    while (i < a.first[c + 1] && j < b.first[c + 1]) {
        const double lo = std::max(a.chroma[2 * i], b.chroma[2 * j]);
        const double hi = std::min(a.chroma[2 * i + 1], b.chroma[2 * j + 1]);
        if (hi > lo)
            each(lo, hi);
        if (a.chroma[2 * i + 1] < b.chroma[2 * j + 1])
            i++;
        else
            j++;
    }
}

static bool same_grid(const CylinderMap& a, const CylinderMap& b)
{
    return b.lightness_cells == a.lightness_cells && b.hue_cells == a.hue_cells &&
           b.hue_start == a.hue_start && !a.first.empty() && !b.first.empty();
}

double intersection_volume(const CylinderMap& a, const CylinderMap& b)
{
    if (!same_grid(a, b))
        return 0.0;
    const double dL = 100.0 / a.lightness_cells, dh = 2.0 * pi / a.hue_cells;
    double sum = 0.0;
    const int cells = a.lightness_cells * a.hue_cells;
    for (int c = 0; c < cells; c++)
        overlaps(a, b, c, [&](double lo, double hi) { sum += hi * hi - lo * lo; });
    return sum * (dL * dh / 2.0);
}

CylinderMap intersection_map(const CylinderMap& a, const CylinderMap& b)
{
    CylinderMap m;
    m.lightness_cells = a.lightness_cells;
    m.hue_cells = a.hue_cells;
    m.hue_start = a.hue_start;
    const int cells = a.lightness_cells * a.hue_cells;
    m.first.assign(cells + 1, 0);
    if (!same_grid(a, b))
        return m; // not on one grid: nothing in common
    m.chroma.reserve(a.chroma.size() + b.chroma.size());
    for (int c = 0; c < cells; c++) {
        m.first[c] = (int)(m.chroma.size() / 2);
        overlaps(a, b, c, [&](double lo, double hi) {
            m.chroma.push_back(lo);
            m.chroma.push_back(hi);
        });
    }
    m.first[cells] = (int)(m.chroma.size() / 2);
    return m;
}

GamutRings gamut_rings(const CylinderMap& a, int ring_count)
{
    GamutRings g;
    g.hue_cells = a.hue_cells;
    g.hue_start = a.hue_start;
    if (a.first.empty() || ring_count <= 0)
        return g;
    const double dL = 100.0 / a.lightness_cells;
    g.radius.assign((size_t)ring_count * a.hue_cells, 0.0);
    for (int ring = 0; ring < ring_count; ring++)
        g.lightness.push_back(100.0 * (ring + 1) / ring_count);
    for (int k = 0; k < a.hue_cells; k++) {
        double sum = 0.0; // dL * (Cout^2 - Cin^2) over the cells below
        int ring = 0;
        for (int i = 0; i < a.lightness_cells && ring < ring_count; i++) {
            const int c = i * a.hue_cells + k;
            double cell = 0.0;
            for (int j = a.first[c]; j < a.first[c + 1]; j++)
                cell += a.chroma[2 * j + 1] * a.chroma[2 * j + 1] - a.chroma[2 * j] * a.chroma[2 * j];
            sum += cell * dL;
            // Ring `ring` closes once the cells up to its lightness are in.
            while (ring < ring_count && a.cell_lightness(i) + dL / 2 >= g.lightness[ring] - 1e-9) {
                g.radius[(size_t)ring * a.hue_cells + k] = std::sqrt(sum);
                ring++;
            }
        }
    }
    return g;
}
