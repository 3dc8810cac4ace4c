// The solid of a CMYK press from its measured patches: the device boundary's twelve faces
// (device_surface's, explained in surface.cpp), each interpolated from the patches that lie
// on it and sampled on device_surface's grid of cmyk_grid_steps an edge.
//
// Inks darken by absorbing: over a face, where two inks run and the others stay at 0 or
// 100 %, a colour is close to a product of a function of each running ink (Neugebauer's
// overprints, each ink's transmittance multiplying the light). In log X, log Y, log Z
// that product is a sum, and a sum of a function of u and one of v is reproduced exactly
// by the Coons patch of the face's four sides. Along one ink's ramp, though, a halftone is
// close to linear in its inked area in X^(1/n) (Yule and Nielsen), not in log X. So:
//   1. each side (a device edge: one ink running, the other three at 0 or 100 %): the
//      monotone cubic of Fritsch and Carlson through the patches on that edge, in X^(1/2),
//      Y^(1/2), Z^(1/2);
//   2. each face: in log XYZ, the Coons patch (bilinearly blended transfinite
//      interpolation) of its four sides;
//   3. plus the patches' departures from that patch, interpolated linearly over their
//      Delaunay triangulation in the face's own (u, v). The departure is zero at the
//      patches on the sides, so zero along the sides: faces that share a side agree on it,
//      and every grid point on a device edge is taken from that edge's curve alone.
// Against a smooth model press measured at the IT8.7/4 chart's boundary patches, this
// puts the surface within 0.8 CIELAB units of the model's, where flat triangles in XYZ
// between the patches miss it by up to 5.2 (IT8.7/3's patches: 2.9 and 12.2).
// What a face needs: its four corners, a patch inside each side (a ramp) and one inside
// the face (an overprint); except at full black, where charts hold few patches (IT8.7/3:
// the corners): there a side with only its ends is straight in X^(1/2), Y^(1/2), Z^(1/2)
// and a face with none inside the Coons patch of its sides.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "input/input.h"

namespace {

// clang-format off
// The faces as device_surface builds them (surface.cpp): each channel's fixed value (0 or
// 1), or -1 where it runs; the first running channel is the face's u, the second its v.
const int press_faces[12][4] = {
//    C   M   Y   K
    { 0, -1, -1,  0},  {-1,  0, -1,  0},  {-1, -1,  0,  0},   // light shell
    { 1, -1,  0, -1},  { 1,  0, -1, -1},                       // dark band
    {-1,  1,  0, -1},  { 0,  1, -1, -1},
    {-1,  0,  1, -1},  { 0, -1,  1, -1},
    { 1, -1, -1,  1},  {-1,  1, -1,  1},  {-1, -1,  1,  1},   // cap
};
// clang-format on

const char* const ink = "CMYK";

struct Sample {
    double device[4];
    double log_xyz[3];
};

// A device edge: one channel running, the others fixed, numbered by the running channel
// and the set of fixed channels at 1.
int edge_key(int running, const double* device)
{
    int ones = 0;
    for (int c = 0; c < 4; c++)
        if (c != running && device[c] == 1)
            ones |= 1 << c;
    return running * 16 + ones;
}

// Yule and Nielsen's n for the edges: 2, within the range found for offset on coated
// paper (1.5 to 2.5); against a model press of n = 1.7, the edges come nearer with 2 than
// with 1.5 or 1.
const double yule_nielsen = 2.0;

// The monotone cubic through (t, y) of Fritsch and Carlson: Hermite pieces whose slopes
// are the harmonic means of the neighbouring secants (zero where they change sign), the
// end slopes one-sided. It neither overshoots nor wiggles between close patches, and
// stays between its patches' values, so above 0. y: X^(1/n), Y^(1/n), Z^(1/n).
struct Curve {
    std::vector<double> t;
    std::vector<double> y[3], slope[3];
    void fit();
    double at(int k, double s) const;
    double log_at(int k, double s) const { return yule_nielsen * std::log(at(k, s)); }
};

void Curve::fit()
{
    const std::size_t n = t.size();
    for (int k = 0; k < 3; k++) {
        std::vector<double> secant(n - 1);
        for (std::size_t i = 0; i + 1 < n; i++)
            secant[i] = (y[k][i + 1] - y[k][i]) / (t[i + 1] - t[i]);
        slope[k].assign(n, 0.0);
        slope[k][0] = secant[0];
        slope[k][n - 1] = secant[n - 2];
        for (std::size_t i = 1; i + 1 < n; i++) {
            const double a = secant[i - 1], b = secant[i];
            if (a * b <= 0)
                continue;
            const double ha = t[i] - t[i - 1], hb = t[i + 1] - t[i];
            // weighted harmonic mean (Fritsch and Butland's form for uneven spacing)
            const double wa = 2 * hb + ha, wb = hb + 2 * ha;
            slope[k][i] = (wa + wb) / (wa / a + wb / b);
        }
    }
}

double Curve::at(int k, double s) const
{
    std::size_t i = std::upper_bound(t.begin(), t.end(), s) - t.begin();
    i = std::min(std::max<std::size_t>(i, 1), t.size() - 1) - 1;
    const double h = t[i + 1] - t[i];
    const double x = (s - t[i]) / h;
    const double x2 = x * x, x3 = x2 * x;
    const double h00 = 2 * x3 - 3 * x2 + 1, h10 = x3 - 2 * x2 + x;
    const double h01 = -2 * x3 + 3 * x2, h11 = x3 - x2;
    return h00 * y[k][i] + h10 * h * slope[k][i] + h01 * y[k][i + 1] + h11 * h * slope[k][i + 1];
}

double orient(const double* u, const double* v, int a, int b, int p)
{
    return (u[b] - u[a]) * (v[p] - v[a]) - (v[b] - v[a]) * (u[p] - u[a]);
}

// Whether p lies inside the circle through the counter-clockwise a, b, c (by more than
// rounding: grids put four points on one circle often, where either diagonal will do).
bool in_circle(const double* u, const double* v, int a, int b, int c, int p)
{
    const double ax = u[a] - u[p], ay = v[a] - v[p];
    const double bx = u[b] - u[p], by = v[b] - v[p];
    const double cx = u[c] - u[p], cy = v[c] - v[p];
    const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) -
                       (bx * bx + by * by) * (ax * cy - cx * ay) +
                       (cx * cx + cy * cy) * (ax * by - bx * ay);
    return det > 1e-12;
}

// A face's patches in its (u, v), the square's corners first, and their departures from
// the face's Coons patch; the Delaunay triangulation over them, counter-clockwise.
struct Face {
    int run[2] = {0, 0};
    double fixed[4] = {0, 0, 0, 0};
    const Curve* side[4] = {};       // v = 0, v = 1 (u running); u = 0, u = 1 (v running)
    const double* side_grid[4] = {}; // the sides' log XYZ at the grid's steps, 3 a step
    double corner[4][3] = {};        // (0, 0), (1, 0), (0, 1), (1, 1)
    std::vector<double> u, v, departure[3];
    std::vector<int> tri;
    double coons(int k, double s, double t) const;
    double coons(int k, double s, double t, const double at_side[4]) const;
    void triangulate();
    bool locate(double s, double t, int& found, double w[3]) const;
};

double Face::coons(int k, double s, double t) const
{
    const double at_side[4] = {side[0]->log_at(k, s), side[1]->log_at(k, s), side[2]->log_at(k, t),
                               side[3]->log_at(k, t)};
    return coons(k, s, t, at_side);
}

// at_side: the sides' values, v = 0 and v = 1 at s, u = 0 and u = 1 at t.
double Face::coons(int k, double s, double t, const double at_side[4]) const
{
    const double ruled_u = (1 - t) * at_side[0] + t * at_side[1];
    const double ruled_v = (1 - s) * at_side[2] + s * at_side[3];
    const double bilinear = (1 - s) * (1 - t) * corner[0][k] + s * (1 - t) * corner[1][k] +
                            (1 - s) * t * corner[2][k] + s * t * corner[3][k];
    return (ruled_u + ruled_v) - bilinear;
}

// Lawson's incremental Delaunay triangulation, started from the square split in two, so
// that the patches on its sides split its sides and no outer triangle is needed.
void Face::triangulate()
{
    const double* pu = u.data();
    const double* pv = v.data();
    const double on_edge = 1e-12;
    tri = {0, 1, 3, 0, 3, 2};
    // The triangle holding the directed edge a -> b, -1 if none (the square's side).
    auto across = [&](int a, int b) {
        for (std::size_t t = 0; t < tri.size(); t += 3)
            for (int e = 0; e < 3; e++)
                if (tri[t + e] == a && tri[t + (e + 1) % 3] == b)
                    return (int)t;
        return -1;
    };
    for (int p = 4; p < (int)u.size(); p++) {
        std::vector<std::array<int, 2>> check; // edges a -> b of triangles (a, b, p)
        for (std::size_t t = 0; t < tri.size(); t += 3) {
            const int a = tri[t], b = tri[t + 1], c = tri[t + 2];
            const double o[3] = {orient(pu, pv, a, b, p), orient(pu, pv, b, c, p),
                                 orient(pu, pv, c, a, p)};
            if (o[0] < -on_edge || o[1] < -on_edge || o[2] < -on_edge)
                continue;
            int edge = -1;
            for (int e = 0; e < 3; e++)
                if (o[e] <= on_edge)
                    edge = e;
            if (edge < 0) {
                tri[t + 2] = p;
                tri.insert(tri.end(), {b, c, p, c, a, p});
                check = {{a, b}, {b, c}, {c, a}};
            } else {
                // p on the side x -> y of (x, y, z): both triangles of that side split
                const int x = tri[t + edge], y = tri[t + (edge + 1) % 3],
                          z = tri[t + (edge + 2) % 3];
                const int other = across(y, x);
                tri[t] = x, tri[t + 1] = p, tri[t + 2] = z;
                tri.insert(tri.end(), {p, y, z});
                check = {{y, z}, {z, x}};
                if (other >= 0) {
                    int w = tri[other];
                    for (int e = 0; e < 3; e++)
                        if (tri[other + e] != x && tri[other + e] != y)
                            w = tri[other + e];
                    tri[other] = y, tri[other + 1] = p, tri[other + 2] = w;
                    tri.insert(tri.end(), {p, x, w});
                    check.push_back({x, w});
                    check.push_back({w, y});
                }
            }
            break;
        }
        // Each insertion flips at most as many edges as p gets neighbours; the bound and
        // the test that both new triangles keep an area hold near-degenerate patches
        // (hostile files) to a valid triangulation in a bounded time.
        std::size_t flips = 0;
        while (!check.empty() && flips < tri.size()) {
            const auto [a, b] = check.back();
            check.pop_back();
            const int other = across(b, a);
            if (other < 0)
                continue;
            int q = tri[other];
            for (int e = 0; e < 3; e++)
                if (tri[other + e] != a && tri[other + e] != b)
                    q = tri[other + e];
            if (!in_circle(pu, pv, a, b, p, q) || orient(pu, pv, a, q, p) <= on_edge ||
                orient(pu, pv, q, b, p) <= on_edge)
                continue;
            flips++;
            const int mine = across(a, b);
            tri[mine] = a, tri[mine + 1] = q, tri[mine + 2] = p;
            tri[other] = q, tri[other + 1] = b, tri[other + 2] = p;
            check.push_back({a, q});
            check.push_back({q, b});
        }
    }
}

// The triangle holding (s, t) and its barycentric weights; `found` the one to try first
// (the grid's next vertex is most often in the triangle of the last).
bool Face::locate(double s, double t, int& found, double w[3]) const
{
    for (std::size_t n = 0; n <= tri.size(); n += 3) {
        const std::size_t k = n ? n - 3 : (std::size_t)found;
        const int a = tri[k], b = tri[k + 1], c = tri[k + 2];
        const double area = (u[b] - u[a]) * (v[c] - v[a]) - (v[b] - v[a]) * (u[c] - u[a]);
        const double wa = ((u[b] - s) * (v[c] - t) - (v[b] - t) * (u[c] - s)) / area;
        const double wb = ((u[c] - s) * (v[a] - t) - (v[c] - t) * (u[a] - s)) / area;
        const double wc = ((u[a] - s) * (v[b] - t) - (v[a] - t) * (u[b] - s)) / area;
        if (wa >= -1e-12 && wb >= -1e-12 && wc >= -1e-12) {
            found = (int)k;
            w[0] = wa, w[1] = wb, w[2] = wc;
            return true;
        }
    }
    return false;
}

// "C 100 M 0 Y 0 K 100": device values in percent.
std::string device_text(const double* d)
{
    std::string s;
    for (int c = 0; c < 4; c++) {
        char value[32];
        std::snprintf(value, sizeof value, "%s%c %.6g", c ? " " : "", ink[c], 100 * d[c]);
        s += value;
    }
    return s;
}

// "the face C 100 Y 0 (M and K running)"
std::string face_text(const int* f)
{
    std::string fixed, running;
    for (int c = 0; c < 4; c++)
        if (f[c] >= 0)
            fixed += std::string(fixed.empty() ? "" : " ") + ink[c] + (f[c] ? " 100" : " 0");
        else
            running += std::string(running.empty() ? "" : " and ") + ink[c];
    return "the face " + fixed + " (" + running + " running)";
}

bool on_face(const int* f, const double* d)
{
    for (int c = 0; c < 4; c++)
        if (f[c] >= 0 && d[c] != f[c])
            return false;
    return true;
}

// The patches of one device colour averaged, each in the order of its values (so that the
// order of the file changes nothing), and those on the boundary kept, sorted by device
// values.
bool average_patches(const std::vector<DevicePatch>& patches, std::vector<Sample>& samples,
                     std::string& reason)
{
    std::map<std::array<double, 4>, std::vector<std::array<double, 3>>> repeats;
    for (std::size_t i = 0; i < patches.size(); i++) {
        const DevicePatch& p = patches[i];
        for (int c = 0; c < 4; c++)
            if (!(p.device[c] >= 0 && p.device[c] <= 1)) {
                reason = "patch " + std::to_string(i + 1) + " has a device value outside 0..100 %";
                return false;
            }
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z)) {
            reason = "patch " + std::to_string(i + 1) + " has an XYZ that is not a number";
            return false;
        }
        repeats[{p.device[0], p.device[1], p.device[2], p.device[3]}].push_back({p.X, p.Y, p.Z});
    }
    samples.clear();
    for (auto& [device, xyz] : repeats) {
        bool boundary = false;
        for (const auto& f : press_faces)
            boundary = boundary || on_face(f, device.data());
        if (!boundary)
            continue; // inside the device space: the solid does not need it
        std::sort(xyz.begin(), xyz.end());
        Sample q;
        std::copy(device.begin(), device.end(), q.device);
        for (int k = 0; k < 3; k++) {
            double sum = 0;
            for (const auto& v : xyz)
                sum = sum + v[k];
            const double mean = sum / (double)xyz.size();
            if (!(mean > 0)) {
                reason = device_text(q.device) + " has " + "XYZ"[k] +
                         " of 0 or below: every colour of a print reflects some light";
                return false;
            }
            q.log_xyz[k] = std::log(mean);
        }
        samples.push_back(q);
    }
    return true;
}

// What the faces are built on: the patches at the device's corners, and along each device
// edge its patches (a corner's on every edge through it) as a curve, and the curve's log
// XYZ at each step of the grid, 3 a step.
struct Frame {
    std::map<std::array<double, 4>, const Sample*> corners;
    std::map<int, Curve> edges;
    std::map<int, std::vector<double>> on_grid;
};

void frame_of(const std::vector<Sample>& samples, int steps, Frame& frame)
{
    for (const Sample& q : samples) {
        int inside = 0, running = -1;
        for (int c = 0; c < 4; c++)
            if (q.device[c] != 0 && q.device[c] != 1)
                inside++, running = c;
        if (inside > 1)
            continue;
        if (inside == 0)
            frame.corners[{q.device[0], q.device[1], q.device[2], q.device[3]}] = &q;
        for (int c = 0; c < 4; c++)
            if (inside == 0 || c == running) {
                Curve& e = frame.edges[edge_key(c, q.device)];
                e.t.push_back(q.device[c]);
                for (int k = 0; k < 3; k++)
                    e.y[k].push_back(std::exp(q.log_xyz[k] / yule_nielsen));
            }
    }
    for (auto& edge : frame.edges) {
        Curve& e = edge.second; // a name of its own: a structured binding is not for lambdas
        std::vector<std::size_t> order(e.t.size());
        for (std::size_t i = 0; i < order.size(); i++)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return e.t[a] < e.t[b]; });
        Curve sorted;
        for (std::size_t i : order) {
            sorted.t.push_back(e.t[i]);
            for (int k = 0; k < 3; k++)
                sorted.y[k].push_back(e.y[k][i]);
        }
        e = std::move(sorted);
        if (e.t.size() < 2)
            continue; // a corner on an edge that bounds no face
        e.fit();
        std::vector<double>& g = frame.on_grid[edge.first];
        for (int i = 0; i <= steps; i++)
            for (int k = 0; k < 3; k++)
                g.push_back(e.log_at(k, (double)i / steps));
    }
}

// Face f's corners and sides from the frame: false with the reason when one is missing,
// or a side not at full black holds no patch between its ends.
bool set_up_face(int f, const Frame& frame, Face& face, std::string& reason)
{
    const int* fd = press_faces[f];
    int r = 0;
    for (int c = 0; c < 4; c++) {
        if (fd[c] < 0)
            face.run[r++] = c;
        face.fixed[c] = fd[c] < 0 ? 0 : fd[c];
    }
    for (int j = 0; j < 4; j++) {
        double d[4];
        std::copy(face.fixed, face.fixed + 4, d);
        d[face.run[0]] = j & 1, d[face.run[1]] = j >> 1;
        const auto at = frame.corners.find({d[0], d[1], d[2], d[3]});
        if (at == frame.corners.end()) {
            reason = "no patch at " + device_text(d) + ", a corner of " + face_text(fd);
            return false;
        }
        std::copy(at->second->log_xyz, at->second->log_xyz + 3, face.corner[j]);
        face.u.push_back(j & 1);
        face.v.push_back(j >> 1);
    }
    // v = 0 and v = 1 with u running, u = 0 and u = 1 with v running
    for (int j = 0; j < 4; j++) {
        double d[4];
        std::copy(face.fixed, face.fixed + 4, d);
        const int along = face.run[j < 2 ? 0 : 1], across = face.run[j < 2 ? 1 : 0];
        d[along] = 0, d[across] = j & 1;
        const int key = edge_key(along, d);
        const Curve& e = frame.edges.at(key); // its corners are there
        if (e.t.size() < 3 && !(along != 3 && d[3] == 1)) {
            double end[4];
            std::copy(d, d + 4, end);
            end[along] = 1;
            reason = "no patch between " + device_text(d) + " and " + device_text(end) +
                     ", a side of " + face_text(fd);
            return false;
        }
        face.side[j] = &e;
        face.side_grid[j] = frame.on_grid.at(key).data();
    }
    return true;
}

// Face f's patches off its corners, their departures from its Coons patch (0 on a side)
// and their triangulation: false with the reason when none lies inside a face not at
// full black.
bool add_patches(int f, const std::vector<Sample>& samples, Face& face, std::string& reason)
{
    for (int k = 0; k < 3; k++)
        face.departure[k].assign(4, 0.0);
    int inner = 0;
    for (const Sample& q : samples) {
        const double s = q.device[face.run[0]], t = q.device[face.run[1]];
        if (!on_face(press_faces[f], q.device) || ((s == 0 || s == 1) && (t == 0 || t == 1)))
            continue;
        const bool on_side = s == 0 || s == 1 || t == 0 || t == 1;
        inner += !on_side;
        face.u.push_back(s);
        face.v.push_back(t);
        for (int k = 0; k < 3; k++)
            face.departure[k].push_back(on_side ? 0.0 : q.log_xyz[k] - face.coons(k, s, t));
    }
    if (inner == 0 && face.fixed[3] != 1) {
        reason = "no patch inside " + face_text(press_faces[f]);
        return false;
    }
    face.triangulate();
    return true;
}

// The boundary's grid through the faces: a vertex at a corner its patch, on a device edge
// that edge's curve, inside a face the face's Coons patch and departure.
Mesh sample_grid(const Frame& frame, const Face* faces, int steps)
{
    const DeviceSurface grid = device_surface(4, steps);
    const auto step_of = [&](double x) { return (int)std::lround(x * steps); };
    std::vector<int> last(12, 0);
    Mesh out;
    out.triangles = grid.triangles;
    out.xyz.resize(grid.device.size() / 4 * 3);
    for (std::size_t n = 0; n < grid.device.size() / 4; n++) {
        const double* d = &grid.device[4 * n];
        int inside = 0, running = 0;
        for (int c = 0; c < 4; c++)
            if (d[c] != 0 && d[c] != 1)
                inside++, running = c;
        double log_xyz[3];
        if (inside == 0) {
            const Sample* q = frame.corners.at({d[0], d[1], d[2], d[3]});
            std::copy(q->log_xyz, q->log_xyz + 3, log_xyz);
        } else if (inside == 1) {
            const double* g = &frame.on_grid.at(edge_key(running, d))[3 * step_of(d[running])];
            std::copy(g, g + 3, log_xyz);
        } else {
            int f = 0;
            while (!on_face(press_faces[f], d))
                f++;
            const Face& face = faces[f];
            const double s = d[face.run[0]], t = d[face.run[1]];
            const int i = step_of(s), j = step_of(t);
            double w[3] = {1, 0, 0};
            face.locate(s, t, last[f], w);
            const int* abc = &face.tri[last[f]];
            for (int k = 0; k < 3; k++) {
                const double at_side[4] = {
                    face.side_grid[0][3 * i + k], face.side_grid[1][3 * i + k],
                    face.side_grid[2][3 * j + k], face.side_grid[3][3 * j + k]};
                log_xyz[k] =
                    face.coons(k, s, t, at_side) +
                    ((w[0] * face.departure[k][abc[0]] + w[1] * face.departure[k][abc[1]]) +
                     w[2] * face.departure[k][abc[2]]);
            }
        }
        for (int k = 0; k < 3; k++)
            out.xyz[3 * n + k] = std::exp(log_xyz[k]);
    }
    return out;
}

} // namespace

bool press_solid(const std::vector<DevicePatch>& patches, Mesh& solid, std::string& reason)
{
    std::vector<Sample> samples;
    if (!average_patches(patches, samples, reason))
        return false;
    Frame frame;
    frame_of(samples, cmyk_grid_steps, frame);
    Face faces[12];
    for (int f = 0; f < 12; f++)
        if (!set_up_face(f, frame, faces[f], reason) || !add_patches(f, samples, faces[f], reason))
            return false;
    Mesh out = sample_grid(frame, faces, cmyk_grid_steps);

    // device_surface orients its triangles alike; a press darkens as ink is added, which
    // turns them inwards or outwards by the device's map: whichever, the volume says.
    double volume = mesh_volume(out);
    if (volume < 0) {
        for (std::size_t t = 0; t < out.triangles.size(); t += 3)
            std::swap(out.triangles[t + 1], out.triangles[t + 2]);
        volume = -volume;
    }
    if (!(volume > 0) || !std::isfinite(volume)) {
        reason = "the patches give a surface that encloses no volume";
        return false;
    }
    solid = std::move(out);
    return true;
}
