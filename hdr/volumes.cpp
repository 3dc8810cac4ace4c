// The volumes of displays in absolute spaces: their surfaces in XYZ, mapped vertex by
// vertex, integrated by the divergence theorem; and the ICtCp intersections through
// volume/'s cylindrical map with I as its axis.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>

#include "hdr/hdr.h"
#include "hdr/stored.h"

// x 2^scale truncated toward zero, as an integer: (__int128)std::ldexp(x, scale) read off
// the double's bits, for a finite x with |x| 2^scale under 2^126 (the library's scaling and
// conversion cost more than the triple products they follow).
static __int128 scaled_integer(double x, int scale)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = (int)((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased)
        mantissa |= std::uint64_t(1) << 52; // x = mantissa 2^(biased - 1075)
    const int shift = (biased ? biased - 1075 : -1074) + scale;
    const __int128 v = shift >= 0    ? (__int128)mantissa << shift
                       : shift > -64 ? (__int128)(mantissa >> -shift)
                                     : 0;
    return bits >> 63 ? -v : v;
}

double enclosed_volume(const Mesh& m)
{
    const double* v = m.xyz.data();
    // Each triangle from its lowest vertex, its other two in turn: a rotation of the
    // triangle gives the same products, a reversal their exact negatives.
    auto lower = [&](int a, int b) {
        const double *p = v + 3 * a, *q = v + 3 * b;
        return p[0] != q[0] ? p[0] < q[0] : p[1] != q[1] ? p[1] < q[1] : p[2] < q[2];
    };
    static thread_local std::vector<double> t; // kept: the refinement takes many
    t.clear();
    t.reserve(m.triangles.size() / 3);
    double largest = 0.0;
    for (size_t k = 0; k + 2 < m.triangles.size(); k += 3) {
        int a = m.triangles[k], b = m.triangles[k + 1], c = m.triangles[k + 2];
        if (lower(b, a) && lower(b, c)) { // (b, c, a)
            const int first = a;
            a = b, b = c, c = first;
        } else if (lower(c, a) && lower(c, b)) { // (c, a, b)
            const int last = c;
            c = b, b = a, a = last;
        }
        const double *p = v + 3 * a, *q = v + 3 * b, *r = v + 3 * c;
        const double cx = q[1] * r[2] - q[2] * r[1];
        const double cy = q[2] * r[0] - q[0] * r[2];
        const double cz = q[0] * r[1] - q[1] * r[0];
        t.push_back((p[0] * cx + p[1] * cy) + p[2] * cz);
        if (!std::isfinite(t.back()))
            return 0.0; // a vertex that is not a number encloses nothing
        largest = std::max(largest, std::fabs(t.back()));
    }
    if (largest == 0.0)
        return 0.0;
    // The terms added exactly, in integers: each scaled by a power of two (exact) so that
    // the largest has 126 - log2(count) bits above the point and truncated there (toward
    // zero, so a term and its negative stay opposite), which keeps some 50 bits below a
    // double's last. The sum then depends on no order, and its sign on the orientation
    // only.
    int top = 0, bits = 1;
    std::frexp(largest, &top);
    while (((size_t)1 << bits) <= t.size())
        bits++;
    const int scale = 126 - bits - top;
    __int128 sum = 0;
    for (double x : t)
        sum += scaled_integer(x, scale);
    if (sum < 0)
        sum = -sum;
    return std::ldexp((double)sum, -scale) / 6.0;
}

// Each channel's linear level at grid index 0..n: uniform steps of PQ signal from 0 to
// the peak, the top exactly 1. Index 2i of 2n is index i of n to the last bit (top x 2i
// and 2n are top x i and n doubled, exactly), so each refinement's grid holds the last.
static std::vector<double> channel_levels(const HdrDisplay& d, int n)
{
    std::vector<double> level(n + 1);
    const double top = pq_inverse_eotf(d.peak);
    for (int i = 0; i <= n; i++)
        level[i] = i == n ? 1.0 : pq_eotf(top * i / n) / d.peak;
    return level;
}

// An additive model's colour at the channels' linear levels rgb.
static void model_xyz(const HdrDisplay& d, const double rgb[3], double* xyz)
{
    for (int r = 0; r < 3; r++)
        xyz[r] = d.black[r] +
                 ((d.m[3 * r] * rgb[0] + d.m[3 * r + 1] * rgb[1]) + d.m[3 * r + 2] * rgb[2]);
}

Mesh display_mesh(const HdrDisplay& d, int levels)
{
    if (!d.additive)
        return d.measured;
    const int n = levels - 1;
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Mesh m = cube_surface(identity, n); // vertices on the grid i / n
    const std::vector<double> level = channel_levels(d, n);
    for (size_t v = 0; v < m.xyz.size(); v += 3) {
        double rgb[3];
        for (int c = 0; c < 3; c++)
            rgb[c] = level[(int)std::lround(m.xyz[v + c] * n)];
        model_xyz(d, rgb, &m.xyz[v]);
    }
    // Each grid square split along the diagonal joining the corners where one free
    // channel is up and the other down, as measured surfaces are.
    for (size_t k = 0; k + 5 < m.triangles.size(); k += 6) {
        int* q = &m.triangles[k];
        const int q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[5];
        const int split[6] = {q0, q1, q3, q1, q2, q3};
        std::copy(split, split + 6, q);
    }
    return m;
}

// One colour into a space (ICtCp as ITP).
static void map_point(HdrSpace s, const double* p, double* q, const HdrDisplay& d,
                      const Cam16Model& cam)
{
    static const double diffuse[3] = {0.3127 / 0.3290 * diffuse_white, diffuse_white,
                                      (1.0 - 0.3127 - 0.3290) / 0.3290 * diffuse_white};
    double c[3];
    switch (s) {
    case HdrSpace::ictcp:
        xyz_to_ictcp(p, c);
        ictcp_to_itp(c, q);
        break;
    case HdrSpace::lab_peak:
        xyz_to_lab_abs(p, d.white, q);
        break;
    case HdrSpace::lab_diffuse:
        xyz_to_lab_abs(p, diffuse, q);
        break;
    case HdrSpace::cam16ucs:
        xyz_to_cam16ucs(cam, p, q);
        break;
    case HdrSpace::jzazbz:
        xyz_to_jzazbz(p, q);
        break;
    }
}

Mesh space_mesh(const Mesh& xyz, HdrSpace s, const HdrDisplay& d, const Cam16Model& cam)
{
    Mesh out;
    out.triangles = xyz.triangles;
    out.xyz.resize(xyz.xyz.size());
    for (size_t v = 0; v < xyz.xyz.size(); v += 3)
        map_point(s, &xyz.xyz[v], &out.xyz[v], d, cam);
    return out;
}

// dE ITP units per ITP unit, cubed.
static constexpr double itp_cube = 720.0 * 720.0 * 720.0;

// An additive model's surface at n squares an edge as the refinement takes it: face by
// face, face (axis, side) with the channel `axis` at side x n and the other two free as
// cube_surface orders them, its (n + 1)^2 points at f (n + 1)^2 + i (n + 1) + j (the
// faces' shared edges repeated, each copy the same colour). Its triangles are
// display_mesh's to the last bit, in another order, which enclosed_volume does not see;
// and it needs no search for shared points. `in[s]` holds the points in space s once
// mapped, so that the next level maps only the points this one lacks.
struct GridLevel {
    int n = 0;
    std::vector<double> xyz;
    std::vector<int> triangles;
    std::vector<double> in[hdr_space_count];
};

static GridLevel grid_level(const HdrDisplay& d, int n)
{
    GridLevel g;
    g.n = n;
    const int side_points = (n + 1) * (n + 1);
    g.xyz.resize(3 * 6 * (size_t)side_points);
    g.triangles.resize(6 * 6 * (size_t)n * n);
    int* t = g.triangles.data();
    const std::vector<double> level = channel_levels(d, n);
    for (int f = 0; f < 6; f++) {
        const int axis = f / 2, side = f % 2;
        const int ua = side == 1 ? (axis + 1) % 3 : (axis + 2) % 3;
        const int va = side == 1 ? (axis + 2) % 3 : (axis + 1) % 3;
        const int base = f * side_points;
        for (int i = 0; i <= n; i++)
            for (int j = 0; j <= n; j++) {
                double rgb[3];
                rgb[axis] = level[side * n], rgb[ua] = level[i], rgb[va] = level[j];
                model_xyz(d, rgb, &g.xyz[3 * (size_t)(base + i * (n + 1) + j)]);
            }
        // The square at (i, j) split as display_mesh splits it.
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                const int q0 = base + i * (n + 1) + j, q1 = q0 + (n + 1), q2 = q1 + 1, q3 = q0 + 1;
                t[0] = q0, t[1] = q1, t[2] = q3, t[3] = q1, t[4] = q2, t[5] = q3;
                t += 6;
            }
    }
    return g;
}

// Faces `from` to `to` - 1 of the level's points in space s (g.in[s] sized): those of
// `coarse` (half the squares an edge, mapped into s) copied from it, the others mapped.
static void map_faces(GridLevel& g, HdrSpace s, const GridLevel* coarse, const HdrDisplay& d,
                      const Cam16Model& cam, int from, int to)
{
    double* out = g.in[(int)s].data();
    const bool reuse = coarse && 2 * coarse->n == g.n && !coarse->in[(int)s].empty();
    const double* had = reuse ? coarse->in[(int)s].data() : nullptr;
    const int n = g.n, m = reuse ? coarse->n : 0;
    for (int f = from; f < to; f++)
        for (int i = 0; i <= n; i++)
            for (int j = 0; j <= n; j++) {
                const size_t p = 3 * ((size_t)f * (n + 1) * (n + 1) + i * (n + 1) + j);
                if (reuse && i % 2 == 0 && j % 2 == 0) {
                    const size_t q =
                        3 * ((size_t)f * (m + 1) * (m + 1) + (i / 2) * (m + 1) + j / 2);
                    out[p] = had[q], out[p + 1] = had[q + 1], out[p + 2] = had[q + 2];
                } else {
                    map_point(s, &g.xyz[p], out + p, d, cam);
                }
            }
}

// part(0) and part(1), the second on a thread of its own where one can be had.
template <class Part> static void in_two(const Part& part)
{
    std::thread other;
    try {
        other = std::thread(part, 1);
    } catch (const std::system_error&) {
        part(1);
    }
    part(0);
    if (other.joinable())
        other.join();
}

// The volumes in the spaces `which` marks (all when null) of the level's surface. Its
// points are mapped in two halves of three faces, on two threads: each point depends on
// its colour alone, so the figures are the same whatever thread maps it.
static void level_volumes(GridLevel& g, const GridLevel* coarse, const HdrDisplay& d,
                          const Cam16Model& cam, HdrVolumes& v, const bool* which = nullptr)
{
    for (int s = 0; s < hdr_space_count; s++)
        if (!which || which[s])
            g.in[s].resize(g.xyz.size());
    in_two([&](int half) {
        for (int s = 0; s < hdr_space_count; s++)
            if (!which || which[s])
                map_faces(g, (HdrSpace)s, coarse, d, cam, 3 * half, 3 * half + 3);
    });
    Mesh surface;
    surface.triangles.swap(g.triangles);
    for (int s = 0; s < hdr_space_count; s++)
        if (!which || which[s]) {
            surface.xyz.swap(g.in[s]);
            v.v[s] = enclosed_volume(surface);
            surface.xyz.swap(g.in[s]);
        }
    surface.triangles.swap(g.triangles);
    if (!which || which[0])
        v.v[0] = v.v[0] * itp_cube;
    v.levels = g.n + 1;
}

// A measured display's volumes, of its surface as measured.
static HdrVolumes measured_volumes(const HdrDisplay& d, const Cam16Model& cam)
{
    HdrVolumes v;
    for (int s = 0; s < hdr_space_count; s++)
        v.v[s] = enclosed_volume(space_mesh(d.measured, (HdrSpace)s, d, cam));
    v.v[0] = v.v[0] * itp_cube;
    v.levels = d.levels;
    return v;
}

HdrVolumes display_volumes(const HdrDisplay& d, const HdrOptions& o)
{
    const Cam16Model cam = cam16_model(o.viewing);
    if (!d.additive)
        return measured_volumes(d, cam);
    HdrVolumes v;
    if (o.levels > 1) {
        GridLevel g = grid_level(d, o.levels - 1);
        level_volumes(g, nullptr, d, cam, v);
        return v;
    }
    // The flat triangles' error falls as the square of the grid's step, so each halving
    // of the step gives Richardson's estimate V(h/2) + (V(h/2) - V(h)) / 3 of the limit;
    // the step is halved until that estimate moves by under `tolerance`, in each space
    // on its own (CIELAB settles first, CAM16-UCS last). `levels` is the finest taken.
    // Each level maps only the points the one before lacks.
    HdrVolumes coarse, fine, estimate;
    bool open[hdr_space_count];
    std::fill(open, open + hdr_space_count, true);
    GridLevel last = grid_level(d, 8);
    level_volumes(last, nullptr, d, cam, coarse);
    for (int n = 16; n <= o.max_levels - 1; n *= 2) {
        GridLevel next = grid_level(d, n);
        level_volumes(next, &last, d, cam, fine, open);
        bool any = false;
        for (int s = 0; s < hdr_space_count; s++) {
            if (!open[s])
                continue;
            const double e = fine.v[s] + (fine.v[s] - coarse.v[s]) / 3.0;
            open[s] = n == 16 || !(std::fabs(e - estimate.v[s]) <= o.tolerance * std::fabs(e));
            estimate.v[s] = e;
            any = any || open[s];
        }
        estimate.levels = n + 1;
        coarse = fine;
        last = std::move(next);
        if (!any)
            break;
    }
    return estimate;
}

// The ICtCp map's grid: I cells over 0..1 as lightness cells over 0..100, and hue cells.
static VolumeOptions itp_grid(const HdrOptions& o)
{
    VolumeOptions vo;
    vo.lightness_cells = o.intensity_cells;
    vo.hue_cells = o.hue_cells;
    return vo;
}

CylinderMap itp_map(const HdrDisplay& d, const HdrOptions& o, int levels)
{
    Mesh m = space_mesh(display_mesh(d, levels), HdrSpace::ictcp, d, Cam16Model{});
    for (double& x : m.xyz)
        x = 100.0 * x;
    return cylinder_map(m, itp_grid(o));
}

double itp_map_volume(const CylinderMap& m)
{
    return map_volume(m) / 1e6 * itp_cube;
}

// The options the build stored the references' figures with.
static bool default_options(const HdrOptions& o)
{
    const HdrOptions d;
    const Cam16Viewing &v = o.viewing, &w = d.viewing;
    return o.levels == d.levels && o.tolerance == d.tolerance && o.max_levels == d.max_levels &&
           v.white[0] == w.white[0] && v.white[1] == w.white[1] && v.white[2] == w.white[2] &&
           v.adapting == w.adapting && v.background == w.background && v.F == w.F && v.c == w.c &&
           v.Nc == w.Nc && o.map_levels == d.map_levels && o.intensity_cells == d.intensity_cells &&
           o.hue_cells == d.hue_cells;
}

// A built-in reference's stored figures (-1: none).
static int stored_index(const HdrDisplay& d, const HdrOptions& o)
{
    for (int i = 0; i < stored_hdr_count && default_options(o); i++) {
        HdrDisplay builtin;
        if (d.key == stored_hdr[i].key && builtin_display(d.key, builtin))
            return i;
    }
    return -1;
}

// A display's ICtCp map for its shares: a built-in reference's as the build stored it
// (`stored`, else -1), or made.
static CylinderMap share_map(const HdrDisplay& d, int stored, const HdrOptions& o)
{
    if (stored < 0)
        return itp_map(d, o, d.additive ? o.map_levels : 0);
    const VolumeOptions vo = itp_grid(o);
    CylinderMap m;
    m.lightness_cells = vo.lightness_cells, m.hue_cells = vo.hue_cells;
    m.hue_start = vo.hue_start;
    const StoredHdr& s = stored_hdr[stored];
    m.first.assign(s.map_first, s.map_first + (size_t)m.lightness_cells * m.hue_cells + 1);
    m.chroma.assign(s.map_chroma, s.map_chroma + s.map_chroma_count);
    return m;
}

HdrFigures hdr_figures(const std::vector<HdrDisplay>& rows,
                       const std::vector<HdrDisplay>& references, const HdrOptions& o)
{
    HdrFigures f;
    f.options = o;
    f.rows = rows, f.references = references;
    std::vector<int> stored;
    bool all_stored = true;
    for (const HdrDisplay& r : references) {
        const int s = stored_index(r, o);
        HdrVolumes v;
        if (s >= 0) {
            for (int k = 0; k < hdr_space_count; k++)
                v.v[k] = stored_hdr[s].volume[k];
            v.levels = stored_hdr[s].levels;
        } else {
            v = display_volumes(r, o);
        }
        stored.push_back(s);
        all_stored = all_stored && s >= 0;
        f.reference_volumes.push_back(v);
    }
    // The maps, made only when some share is not stored.
    std::vector<CylinderMap> ref_maps(references.size());
    std::vector<char> mapped(references.size(), 0);
    auto ref_map = [&](size_t r) -> const CylinderMap& {
        if (!mapped[r])
            ref_maps[r] = share_map(references[r], stored[r], o);
        mapped[r] = 1;
        return ref_maps[r];
    };
    for (const HdrDisplay& d : rows) {
        int same = -1;
        for (size_t r = 0; r < references.size() && same < 0; r++)
            if (references[r].key == d.key)
                same = (int)r;
        const int s = stored_index(d, o);
        f.volumes.push_back(same >= 0 ? f.reference_volumes[same] : display_volumes(d, o));
        std::vector<double> covers;
        if (s >= 0 && all_stored) {
            for (size_t r = 0; r < references.size(); r++)
                covers.push_back(stored_hdr[s].covers[stored[r]]);
        } else {
            CylinderMap own;
            if (same < 0)
                own = share_map(d, s, o);
            const CylinderMap& m = same < 0 ? own : ref_map(same);
            for (size_t r = 0; r < references.size(); r++) {
                const double whole = map_volume(ref_map(r));
                covers.push_back(whole > 0 ? intersection_volume(m, ref_map(r)) / whole : 0.0);
            }
        }
        f.covers.push_back(std::move(covers));
    }
    return f;
}
