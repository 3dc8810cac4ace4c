// The optimal colour solid as sections, the RGB solids' sections, CIELAB, membership and
// the two volume methods.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

#include "colorimetry/colorimetry.h"
#include "gamut/gamut.h"
#include "optimal/optimal.h"
#include "state/state.h"


void prepare_selection()
{
    nmax = 81;
    nmax10 = 801;
    interp();
    set_white();
    apply_selection();
}

void prepare_tables()
{
    prepare_selection();
    calcloci();
}

// A level's points by angle. Each sampling's walk goes round the section once, so its
// points come in a few long runs of rising angle (one turn, and a few steps back near black
// and the white): the runs are merged pairwise until one is left, in n log(runs), where a
// general sort took a fifth of the solid's time. Distinct angles have the one order.
static void sort_ring(std::vector<std::pair<double, Point2d>>& ring,
                      std::vector<std::pair<double, Point2d>>& scratch,
                      std::vector<size_t>& bounds)
{
    auto by_angle = [](const auto& a, const auto& b) { return a.first < b.first; };
    const size_t n = ring.size();
    bounds.assign(1, 0);
    for (size_t i = 1; i < n; i++)
        if (by_angle(ring[i], ring[i - 1]))
            bounds.push_back(i);
    bounds.push_back(n);
    while (bounds.size() > 2) {
        size_t kept = 1;
        for (size_t j = 0; j + 1 < bounds.size(); j += 2) {
            const auto first = ring.begin() + bounds[j], middle = ring.begin() + bounds[j + 1];
            if (j + 2 < bounds.size()) {
                std::merge(first, middle, middle, ring.begin() + bounds[j + 2],
                           scratch.begin() + bounds[j], by_angle);
                bounds[kept++] = bounds[j + 2];
            } else {
                std::copy(first, middle, scratch.begin() + bounds[j]);
                bounds[kept++] = bounds[j + 1];
            }
        }
        bounds.resize(kept);
        ring.swap(scratch);
    }
}

// Fresh memory's pages asked for in one request before their first write, as calcloci
// does for its tables: the kernel maps them faster than it answers a fault on each (here
// 23 MB, whose faults took about a third of the solid's time). Where the request is
// unknown the pages come by faults.
static void populate(const void* p, std::size_t size)
{
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t page = (std::uintptr_t)sysconf(_SC_PAGESIZE);
    const std::uintptr_t first = ((std::uintptr_t)p + page - 1) / page * page;
    const std::uintptr_t end = ((std::uintptr_t)p + size) / page * page;
    if (end > first)
        madvise((void*)first, end - first, MADV_POPULATE_WRITE);
#else
    (void)p, (void)size;
#endif
}

OptimalSolid optimal_from_tables()
{
    OptimalSolid s;
    double Yn;
    white_point(s.Xn, Yn, s.Zn);
    s.n = 2 * samples;
    s.Y.resize(levels);
    const size_t size = (size_t)levels * s.n;
    s.X.reserve(size), s.Z.reserve(size), s.A.reserve(size), s.box.resize(4 * (size_t)levels);
    // The physical band colours (band_loci), not the tables' (which close the spectrum into
    // a circle for the pictures), one table a sampling: each level's ring takes the first
    // sampling's points, then the second's. The tables are not cleared first (band_loci
    // writes every entry), and the solid's arrays are filled in order: 23 MB that are
    // written once instead of zeroed and written.
    const size_t plane = (size_t)levels * samples;
    std::unique_ptr<double[]> tables[2] = {std::unique_ptr<double[]>(new double[3 * plane]),
                                           std::unique_ptr<double[]>(new double[3 * plane])};
    for (const auto& t : tables)
        populate(t.get(), 3 * plane * sizeof(double));
    for (const std::vector<double>* v : {&s.X, &s.Z, &s.A})
        populate(v->data(), size * sizeof(double));
    for (int sampling = 0; sampling < 2; sampling++) {
        double(*const t)[samples] = reinterpret_cast<double(*)[samples]>(tables[sampling].get());
        band_loci(sampling == 0 ? Direction::forward : Direction::backward, t, t + levels,
                  t + 2 * levels);
    }
    std::vector<std::pair<double, Point2d>> ring(s.n), merged(s.n);
    std::vector<size_t> bounds;
    for (int k = 0; k < levels; k++) {
        s.Y[k] = target(k);
        const Point2d grey = {s.Xn * s.Y[k], s.Zn * s.Y[k]};
        for (int sampling = 0; sampling < 2; sampling++) {
            const double(*const t)[samples] =
                reinterpret_cast<const double(*)[samples]>(tables[sampling].get());
            for (int c = 0; c < samples; c++) {
                const Point2d p = {t[k][c], t[2 * levels + k][c]};
                ring[(size_t)(sampling * samples + c)] = {std::atan2(p.y - grey.y, p.x - grey.x), p};
            }
        }
        sort_ring(ring, merged, bounds);
        double* box = &s.box[4 * (size_t)k];
        box[0] = box[2] = 1e300, box[1] = box[3] = -1e300;
        for (int i = 0; i < s.n; i++) {
            s.A.push_back(ring[i].first);
            s.X.push_back(ring[i].second.x);
            s.Z.push_back(ring[i].second.y);
            box[0] = std::min(box[0], ring[i].second.x), box[1] = std::max(box[1], ring[i].second.x);
            box[2] = std::min(box[2], ring[i].second.y), box[3] = std::max(box[3], ring[i].second.y);
        }
    }
    return s;
}

// The two levels around Y and the fraction between them; below the lowest level the
// partner is black (level -1), above the top level the white (level = count).
static void bracket(const OptimalSolid& s, double Y, int& k0, int& k1, double& t)
{
    const int top = (int)s.Y.size() - 1;
    if (Y <= s.Y[0]) {
        k0 = -1, k1 = 0, t = Y / s.Y[0];
        return;
    }
    if (Y >= s.Y[top]) {
        k0 = top, k1 = top + 1, t = (Y - s.Y[top]) / (1.0 - s.Y[top]);
        return;
    }
    k1 = (int)(std::upper_bound(s.Y.begin(), s.Y.end(), Y) - s.Y.begin());
    k0 = k1 - 1;
    t = (Y - s.Y[k0]) / (s.Y[k1] - s.Y[k0]);
}

// How far level k's boundary lies from its grey in the direction (theta, d): the ray
// meets the edge between the two points whose angles enclose theta. Black and the
// white, the pseudo-levels beyond the ends, have radius 0.
static double radius(const OptimalSolid& s, int k, double theta, Point2d d)
{
    if (k < 0 || k >= (int)s.Y.size())
        return 0.0;
    const size_t row = (size_t)k * s.n;
    const double* A = &s.A[row];
    const int j = (int)(std::upper_bound(A, A + s.n, theta) - A); // first angle above theta
    const int i1 = j == s.n ? 0 : j, i0 = j == 0 ? s.n - 1 : j - 1;
    const Point2d grey = {s.Xn * s.Y[k], s.Zn * s.Y[k]};
    const Point2d p = {s.X[row + i0] - grey.x, s.Z[row + i0] - grey.y};
    const Point2d e = {s.X[row + i1] - s.X[row + i0], s.Z[row + i1] - s.Z[row + i0]};
    const double denominator = d.x * e.y - d.y * e.x;
    if (denominator == 0.0) // along the edge: the nearer end
        return std::min(std::hypot(p.x, p.y), std::hypot(p.x + e.x, p.y + e.y));
    return (p.x * e.y - p.y * e.x) / denominator;
}

// The interpolated radius of the section at Y (levels k0, k1, fraction t).
static double section_radius(const OptimalSolid& s, int k0, int k1, double t, double theta)
{
    const Point2d d = {std::cos(theta), std::sin(theta)};
    const double r0 = radius(s, k0, theta, d), r1 = radius(s, k1, theta, d);
    return r0 + (r1 - r0) * t;
}

// One walk round both levels instead of a search for every angle: each point of either
// level keeps its own radius, in its own direction from its grey, and meets the other
// level's edge round that direction, found by walking along with it.
std::vector<Point2d> optimal_section(const OptimalSolid& s, double Y)
{
    int k0, k1;
    double t;
    bracket(s, Y, k0, k1, t);
    const int levels = (int)s.Y.size();
    const bool real[2] = {k0 >= 0 && k0 < levels, k1 >= 0 && k1 < levels};
    const int k[2] = {k0, k1};
    const double share[2] = {1.0 - t, t}; // r = r0 + (r1 - r0) t
    const Point2d grey = {s.Xn * Y, s.Zn * Y};
    std::vector<Point2d> out;
    out.reserve(2 * (size_t)s.n);
    int at[2] = {0, 0};      // the next point of each level
    int edge[2] = {-1, -1};  // each level's point at or before the walk's angle
    while ((real[0] && at[0] < s.n) || (real[1] && at[1] < s.n)) {
        // The level whose next point comes first by angle.
        int a;
        if (!real[1] || at[1] >= s.n)
            a = 0;
        else if (!real[0] || at[0] >= s.n)
            a = 1;
        else
            a = s.A[(size_t)k[0] * s.n + at[0]] <= s.A[(size_t)k[1] * s.n + at[1]] ? 0 : 1;
        const int b = 1 - a;
        const size_t row = (size_t)k[a] * s.n;
        const int i = at[a]++;
        edge[a] = i;
        const Point2d ga = {s.Xn * s.Y[k[a]], s.Zn * s.Y[k[a]]};
        const Point2d p = {s.X[row + i] - ga.x, s.Z[row + i] - ga.y};
        const double ra = std::sqrt(p.x * p.x + p.y * p.y);
        if (!(ra > 0))
            continue;
        const Point2d d = {p.x / ra, p.y / ra};
        double rb = 0.0; // black or the white: radius 0
        if (real[b]) {
            const size_t rowb = (size_t)k[b] * s.n;
            const int j0 = edge[b] < 0 ? s.n - 1 : edge[b], j1 = j0 + 1 == s.n ? 0 : j0 + 1;
            const Point2d gb = {s.Xn * s.Y[k[b]], s.Zn * s.Y[k[b]]};
            const Point2d q = {s.X[rowb + j0] - gb.x, s.Z[rowb + j0] - gb.y};
            const Point2d e = {s.X[rowb + j1] - s.X[rowb + j0], s.Z[rowb + j1] - s.Z[rowb + j0]};
            const double denominator = d.x * e.y - d.y * e.x;
            rb = denominator == 0.0 ? std::min(std::hypot(q.x, q.y), std::hypot(q.x + e.x, q.y + e.y))
                                    : (q.x * e.y - q.y * e.x) / denominator;
        }
        const double r = a == 0 ? ra * share[0] + rb * share[1] : rb * share[0] + ra * share[1];
        out.push_back({grey.x + r * d.x, grey.y + r * d.y});
    }
    return out;
}


static double cross(Point2d o, Point2d a, Point2d b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain, counter-clockwise, repeated points dropped.
std::vector<Point2d> convex_hull(std::vector<Point2d> p)
{
    std::sort(p.begin(), p.end(),
              [](Point2d a, Point2d b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (p.size() < 3)
        return p;
    std::vector<Point2d> hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); i++) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p[i]) <= 0)
            k--;
        hull[k++] = p[i];
    }
    for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], p[i]) <= 0)
            k--;
        hull[k++] = p[i];
    }
    hull.resize(k - 1);
    return hull;
}

// The plane Y = const cuts the cube's twelve edges; the hull of the cuts is the section.
std::vector<Point2d> rgb_section(const double m[9], double Y)
{
    std::vector<Point2d> cuts;
    for (int c = 0; c < 8; c++)
        for (int axis = 0; axis < 3; axis++) {
            if (c & (1 << axis))
                continue; // each edge once, from its corner with this channel at 0
            const int d = c | (1 << axis);
            double p[2][3];
            for (int e = 0; e < 2; e++) {
                const int corner = e == 0 ? c : d;
                const double rgb[3] = {(double)(corner & 1), (double)((corner >> 1) & 1),
                                       (double)((corner >> 2) & 1)};
                for (int r = 0; r < 3; r++)
                    p[e][r] = m[3 * r] * rgb[0] + m[3 * r + 1] * rgb[1] + m[3 * r + 2] * rgb[2];
            }
            const double y0 = p[0][1], y1 = p[1][1];
            if (y0 == y1) {
                if (y0 == Y) {
                    cuts.push_back({p[0][0], p[0][2]});
                    cuts.push_back({p[1][0], p[1][2]});
                }
                continue;
            }
            if ((y0 - Y) * (y1 - Y) > 0)
                continue;
            const double t = (Y - y0) / (y1 - y0);
            cuts.push_back({p[0][0] + (p[1][0] - p[0][0]) * t, p[0][2] + (p[1][2] - p[0][2]) * t});
        }
    return convex_hull(cuts);
}

// CIE's f(t) and its inverse, with the exact constants 216/24389 and 24389/27.
constexpr double lab_e = 216.0 / 24389.0, lab_k = 24389.0 / 27.0;

double lab_f(double t)
{
    return t > lab_e ? cube_root(t) : (lab_k * t + 16.0) / 116.0;
}

static double lab_finv(double f)
{
    const double f3 = f * f * f;
    return f3 > lab_e ? f3 : (116.0 * f - 16.0) / lab_k;
}

Lab xyz_to_lab(double X, double Y, double Z, double Xn, double Zn)
{
    const double fx = lab_f(X / Xn), fy = lab_f(Y), fz = lab_f(Z / Zn);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

void lab_to_xyz(const Lab& c, double Xn, double Zn, double& X, double& Y, double& Z)
{
    const double fy = (c.L + 16.0) / 116.0;
    Y = lab_finv(fy);
    X = Xn * lab_finv(fy + c.a / 500.0);
    Z = Zn * lab_finv(fy - c.b / 200.0);
}

Where inside_optimal(const OptimalSolid& s, double X, double Y, double Z, double tol)
{
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z) || Y < -tol || Y > 1 + tol)
        return Where::out;
    if (Y <= 0 || Y >= 1) { // the section is a point: black or the white
        const Point2d apex = Y <= 0 ? Point2d{0.0, 0.0} : Point2d{s.Xn, s.Zn};
        return std::fabs(X - apex.x) <= tol && std::fabs(Z - apex.y) <= tol ? Where::on
                                                                            : Where::out;
    }
    int k0, k1;
    double t;
    bracket(s, Y, k0, k1, t);
    // Every interpolated point lies in the box around both levels: a quick answer outside.
    const int top = (int)s.Y.size();
    double lo_x = 1e300, hi_x = -1e300, lo_z = 1e300, hi_z = -1e300;
    for (int k : {k0, k1}) {
        if (k >= 0 && k < top) {
            const double* b = &s.box[4 * (size_t)k];
            lo_x = std::min(lo_x, b[0]), hi_x = std::max(hi_x, b[1]);
            lo_z = std::min(lo_z, b[2]), hi_z = std::max(hi_z, b[3]);
        } else {
            const Point2d c = k < 0 ? Point2d{0.0, 0.0} : Point2d{s.Xn, s.Zn};
            lo_x = std::min(lo_x, c.x), hi_x = std::max(hi_x, c.x);
            lo_z = std::min(lo_z, c.y), hi_z = std::max(hi_z, c.y);
        }
    }
    if (X < lo_x - tol || X > hi_x + tol || Z < lo_z - tol || Z > hi_z + tol)
        return Where::out;
    const double dx = X - s.Xn * Y, dz = Z - s.Zn * Y, rho = std::hypot(dx, dz);
    if (rho == 0.0)
        return Where::in; // the grey of its luminance
    const double R = section_radius(s, k0, k1, t, std::atan2(dz, dx));
    if (std::fabs(rho - R) <= tol)
        return Where::on;
    return rho < R ? Where::in : Where::out;
}

Where inside_rgb(const double inv[9], double X, double Y, double Z, double tol)
{
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z))
        return Where::out;
    bool on = false;
    for (int r = 0; r < 3; r++) {
        const double v = (inv[3 * r] * X + inv[3 * r + 1] * Y) + inv[3 * r + 2] * Z;
        if (v < -tol || v > 1 + tol)
            return Where::out;
        if (v <= tol || v >= 1 - tol)
            on = true;
    }
    return on ? Where::on : Where::in;
}

// The cube root of a positive normal t by three steps of Halley's method from a guess
// read off its bits (within 4 %): a few multiplications and a division, where cube_root
// splits and rebuilds the exponent. It agrees with cube_root to the last bit or one
// unit in it; the section areas, sums of thousands of such points, by far less than
// their own error.
static double quick_cube_root(double t)
{
    std::uint64_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    bits = bits / 3 + 0x2A9F7893782DA1CEull;
    double y;
    std::memcpy(&y, &bits, sizeof y);
    for (int k = 0; k < 3; k++) {
        const double y3 = (y * y) * y;
        y = y * (y3 + 2.0 * t) / (2.0 * y3 + t);
    }
    return y;
}

// lab_f with that cube root, for the areas.
static double lab_f_area(double t)
{
    return t > lab_e ? quick_cube_root(t) : (lab_k * t + 16.0) / 116.0;
}

// Twice the signed area on the a*b* plane of a section at Y given in (X, Z): edges cut into pieces
// shorter than 0.002, since a straight edge in (X, Z) is curved in a*b*.
static double ab_twice(const std::vector<Point2d>& p, double Y, double Xn, double Zn)
{
    constexpr double piece = 0.01;
    const size_t n = p.size();
    if (n < 3)
        return 0.0;
    const double fy = lab_f(Y);
    double twice = 0.0;
    auto ab = [&](Point2d q) {
        return Point2d{500.0 * (lab_f_area(q.x / Xn) - fy), 200.0 * (fy - lab_f_area(q.y / Zn))};
    };
    Point2d first = ab(p[0]), last = first;
    for (size_t i = 0; i < n; i++) {
        const Point2d a = p[i], b = p[(i + 1) % n];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length <= piece) { // a chord: the optimal sections' edges, most of them
            const Point2d q = i + 1 == n ? first : ab(b);
            twice += last.x * q.y - q.x * last.y;
            last = q;
            continue;
        }
        // A long edge (a display's section): pieces of its curve, each the chord and the
        // parabola through the piece's middle, whose segment is 4/3 of the triangle under
        // it (Archimedes); exact to the fourth order in the piece's length.
        // At most a million pieces (an edge 10,000 long: no solid of finite colours has
        // one), so that the count stays an int and the work bounded whatever the input.
        const int cuts = length < 1e4 ? (int)std::ceil(length / piece) : 1000000;
        for (int j = 1; j <= cuts; j++) {
            const double u = (double)j / cuts, w = (j - 0.5) / cuts;
            const Point2d q = i + 1 == n && j == cuts
                                ? first
                                : ab({a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u});
            const Point2d m = ab({a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w});
            twice += last.x * q.y - q.x * last.y;
            twice += (4.0 / 3.0) * ((m.x - last.x) * (q.y - last.y) - (m.y - last.y) * (q.x - last.x));
            last = q;
        }
    }
    return twice;
}

static double ab_area(const std::vector<Point2d>& p, double Y, double Xn, double Zn)
{
    return std::fabs(ab_twice(p, Y, Xn, Zn)) / 2.0;
}

// The same for a mesh's section: the loops' signed areas added (holes turn the other way).
static double ab_area(const std::vector<std::vector<Point2d>>& loops, double Y, double Xn,
                      double Zn)
{
    double twice = 0.0;
    for (const auto& l : loops)
        twice += ab_twice(l, Y, Xn, Zn);
    return std::fabs(twice) / 2.0;
}

// Whether every point of p lies strictly inside the convex polygon c: then clipping p by
// c changes nothing. Each point is placed in c's fan from its first vertex by halving
// (O(log n) a point, where the clipping takes O(n)).
static bool all_inside_convex(const std::vector<Point2d>& p, const std::vector<Point2d>& c)
{
    const size_t n = c.size();
    if (n < 3)
        return false;
    const double sign = polygon_area(c) < 0 ? -1.0 : 1.0;
    auto cross = [&](Point2d o, Point2d a, Point2d b) {
        return sign * ((a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x));
    };
    for (const Point2d& q : p) {
        if (cross(c[0], c[1], q) <= 0 || cross(c[0], c[n - 1], q) >= 0)
            return false;
        size_t lo = 1, hi = n - 1; // q lies in the wedge (c[0], c[lo], c[hi])
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            (cross(c[0], c[mid], q) > 0 ? lo : hi) = mid;
        }
        if (cross(c[lo], c[hi], q) <= 0)
            return false;
    }
    return true;
}

// Whether the convex polygon p lies inside the convex polygon c (every vertex strictly
// inside): then their intersection is p.
static bool convex_inside(const std::vector<Point2d>& p, const std::vector<Point2d>& c)
{
    return p.size() >= 3 && all_inside_convex(p, c);
}

// clang-format off
// Gauss-Legendre's four nodes and weights on [-1, 1].
static const double gauss_x[4] = {-0.86113631159405257522, -0.33998104358485626480,
                                   0.33998104358485626480,  0.86113631159405257522};
static const double gauss_w[4] = { 0.34785484513745385737,  0.65214515486254614263,
                                   0.65214515486254614263,  0.34785484513745385737};
// clang-format on

// The panels of L* that the sections are taken on: `slices` / 40 equal ones, each broken
// again at the lightness of every corner of the matrix gamuts' RGB solids, where their
// sections' areas turn a corner as functions of L*.
static std::vector<double> panel_cuts(int slices, const Gamut* const* g, int count)
{
    const int panels = std::max(1, slices / 40);
    std::vector<double> cuts;
    for (int k = 0; k <= panels; k++)
        cuts.push_back(100.0 * k / panels);
    for (int j = 0; j < count; j++)
        if (g[j]->matrix)
            for (int corner = 1; corner < 7; corner++) {
                const double r = corner & 1, gg = (corner >> 1) & 1, b = (corner >> 2) & 1;
                const double Y = (g[j]->m[3] * r + g[j]->m[4] * gg) + g[j]->m[5] * b;
                const double L = 116.0 * lab_f(Y) - 16.0;
                if (L > 0.0 && L < 100.0)
                    cuts.push_back(L);
            }
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> out;
    for (double c : cuts)
        if (out.empty() || c - out.back() > 1e-9)
            out.push_back(c);
    return out;
}

double lab_volumes(const OptimalSolid& s, int slices, const Gamut* const* g, int count,
                   Volumes* v)
{
    double optimal = 0.0;
    std::vector<std::unique_ptr<MeshSlicer>> slicers(count);
    for (int j = 0; j < count; j++) {
        v[j] = Volumes{0, 0, 0};
        if (!g[j]->matrix)
            slicers[j] = std::make_unique<MeshSlicer>(g[j]->solid);
    }
    // One section of every solid at L, its a*b* area weighted by dL.
    auto section = [&](double L, double dL) {
        const double Y = lab_finv((L + 16.0) / 116.0);
        const std::vector<Point2d> opt = optimal_section(s, Y); // the same for every solid
        optimal += ab_area(opt, Y, s.Xn, s.Zn) * dL;
        for (int j = 0; j < count; j++) {
            if (g[j]->matrix) {
                const std::vector<Point2d> rgb = rgb_section(g[j]->m, Y);
                const double area = ab_area(rgb, Y, s.Xn, s.Zn) * dL;
                v[j].rgb += area;
                // A section wholly inside the optimal one is its own intersection.
                v[j].both += convex_inside(rgb, opt) ? area
                                                     : ab_area(clip_convex(opt, rgb), Y, s.Xn, s.Zn) * dL;
                continue;
            }
            // A mesh's section may be dented or holed: it is the subject clipped by the
            // optimal solid's convex section, loop by loop.
            std::vector<std::vector<Point2d>> loops = slicers[j]->loops(Y);
            v[j].rgb += ab_area(loops, Y, s.Xn, s.Zn) * dL;
            for (auto& l : loops)
                if (!all_inside_convex(l, opt)) // else clipping keeps every point as it is
                    l = clip_convex(l, opt);
            v[j].both += ab_area(loops, Y, s.Xn, s.Zn) * dL;
        }
    };
    const std::vector<double> cuts = panel_cuts(slices, g, count);
    for (size_t p = 0; p + 1 < cuts.size(); p++) {
        const double mid = (cuts[p] + cuts[p + 1]) / 2.0, half = (cuts[p + 1] - cuts[p]) / 2.0;
        for (int k = 0; k < 4; k++)
            section(mid + half * gauss_x[k], half * gauss_w[k]);
    }
    for (int j = 0; j < count; j++)
        v[j].optimal = optimal;
    return optimal;
}

GamutMembership::GamutMembership(const std::vector<Gamut>& list)
    : gamuts(list), inverse(list.size()), slicers(list.size())
{
    for (size_t i = 0; i < list.size(); i++)
        if (list[i].matrix)
            invert3(list[i].m, inverse[i].data());
        else
            slicers[i] = std::make_unique<MeshSlicer>(list[i].solid);
}

Where GamutMembership::at(size_t i, double X, double Y, double Z, double tol) const
{
    return gamuts[i].matrix ? inside_rgb(inverse[i].data(), X, Y, Z, tol)
                            : inside_mesh(*slicers[i], X, Y, Z, tol);
}

Volumes lab_volumes(const OptimalSolid& s, const double m[9], int slices)
{
    Gamut g;
    g.matrix = true;
    for (int k = 0; k < 9; k++)
        g.m[k] = m[k];
    const Gamut* one = &g;
    Volumes v;
    lab_volumes(s, slices, &one, 1, &v);
    return v;
}

// splitmix64: a small generator whose sequence is the same on every machine.
static double uniform(uint64_t& state)
{
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z = z ^ (z >> 31);
    return (double)(z >> 11) * (1.0 / 9007199254740992.0);
}

// A box of a*b* around both solids: every stored locus point and a grid on the cube's
// faces, with a margin of 2 units for what lies between the samples.
static void ab_box(const OptimalSolid& s, const double m[9], double box[4])
{
    box[0] = box[2] = 1e300;
    box[1] = box[3] = -1e300;
    auto add = [&](double X, double Y, double Z) {
        const Lab c = xyz_to_lab(X, Y, Z, s.Xn, s.Zn);
        box[0] = std::min(box[0], c.a), box[1] = std::max(box[1], c.a);
        box[2] = std::min(box[2], c.b), box[3] = std::max(box[3], c.b);
    };
    for (size_t k = 0; k < s.Y.size(); k++)
        for (int i = 0; i < s.n; i++)
            add(s.X[k * s.n + i], s.Y[k], s.Z[k * s.n + i]);
    constexpr int g = 64;
    for (int face = 0; face < 6; face++)
        for (int i = 0; i <= g; i++)
            for (int j = 0; j <= g; j++) {
                double c[3];
                c[face % 3] = face < 3 ? 0.0 : 1.0;
                c[(face + 1) % 3] = (double)i / g;
                c[(face + 2) % 3] = (double)j / g;
                add(m[0] * c[0] + m[1] * c[1] + m[2] * c[2], m[3] * c[0] + m[4] * c[1] + m[5] * c[2],
                    m[6] * c[0] + m[7] * c[1] + m[8] * c[2]);
            }
    box[0] -= 2, box[2] -= 2, box[1] += 2, box[3] += 2;
}

Volumes lab_volumes_mc(const OptimalSolid& s, const double m[9], long n, unsigned long seed)
{
    double box[4], inv[9];
    ab_box(s, m, box);
    invert3(m, inv);
    const double box_volume = 100.0 * (box[1] - box[0]) * (box[3] - box[2]);
    uint64_t state = seed;
    long in_rgb = 0, in_opt = 0, in_both = 0;
    for (long i = 0; i < n; i++) {
        const Lab c = {100.0 * uniform(state), box[0] + (box[1] - box[0]) * uniform(state),
                       box[2] + (box[3] - box[2]) * uniform(state)};
        double X, Y, Z;
        lab_to_xyz(c, s.Xn, s.Zn, X, Y, Z);
        const bool r = inside_rgb(inv, X, Y, Z) != Where::out;
        const bool o = inside_optimal(s, X, Y, Z) != Where::out;
        in_rgb += r, in_opt += o, in_both += r && o;
    }
    auto estimate = [&](long count, double& se) {
        const double p = (double)count / n;
        se = box_volume * std::sqrt(p * (1 - p) / n);
        return box_volume * p;
    };
    Volumes v;
    v.rgb = estimate(in_rgb, v.rgb_se);
    v.optimal = estimate(in_opt, v.optimal_se);
    v.both = estimate(in_both, v.both_se);
    return v;
}
