// The RGB spaces, their matrices, and areas and coverage on the chromaticity diagrams.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "colorimetry/colorimetry.h"
#include "gamut/gamut.h"

// clang-format off
// Primaries and whites as the spaces' definitions give them: models 1..5 as the viewer
// shows them, then the spaces that display data sheets are measured against.
const Space spaces[space_count] = {
//    key         name                 red                green              blue               white
    { "srgb",     "sRGB",              {0.64,   0.33  },  {0.30,   0.60  },  {0.15,   0.06  },  "D65",  {0.3127,  0.3290 } },
    { "p3-d65",   "P3-D65",            {0.68,   0.32  },  {0.265,  0.69  },  {0.15,   0.06  },  "D65",  {0.3127,  0.3290 } },
    { "adobe-rgb","Adobe RGB",         {0.64,   0.33  },  {0.21,   0.71  },  {0.15,   0.06  },  "D65",  {0.3127,  0.3290 } },
    { "rec2020",  "Rec. 2020",         {0.708,  0.292 },  {0.170,  0.797 },  {0.131,  0.046 },  "D65",  {0.3127,  0.3290 } },
    { "model5",   "Model 5 display",   {0.7354, 0.2607},  {0.0955, 0.8408},  {0.1515, 0.0233},  "D65",  {0.3127,  0.3290 } },
    { "ntsc",     "NTSC 1953",         {0.67,   0.33  },  {0.21,   0.71  },  {0.14,   0.08  },  "C",    {0.3101,  0.3162 } },
    { "dci-p3",   "DCI-P3",            {0.68,   0.32  },  {0.265,  0.69  },  {0.15,   0.06  },  "DCI",  {0.314,   0.351  } },
    { "prophoto", "ProPhoto RGB",      {0.7347, 0.2653},  {0.1596, 0.8404},  {0.0366, 0.0001},  "D50",  {0.3457,  0.3585 } },
    { "acescg",   "ACEScg",            {0.713,  0.293 },  {0.165,  0.830 },  {0.128,  0.044 },  "ACES", {0.32168, 0.33767} },
};
// clang-format on

int find_space(const std::string& name)
{
    if (name.size() == 1 && name[0] >= '1' && name[0] <= '5')
        return name[0] - '1';
    std::string lower;
    for (char c : name)
        lower += (char)std::tolower((unsigned char)c);
    for (int i = 0; i < space_count; i++)
        if (lower == spaces[i].key)
            return i;
    return -1;
}

static double det3(const double m[9])
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

bool invert3(const double m[9], double inv[9])
{
    const double d = det3(m);
    if (d == 0 || !std::isfinite(d))
        return false;
    inv[0] = (m[4] * m[8] - m[5] * m[7]) / d;
    inv[1] = (m[2] * m[7] - m[1] * m[8]) / d;
    inv[2] = (m[1] * m[5] - m[2] * m[4]) / d;
    inv[3] = (m[5] * m[6] - m[3] * m[8]) / d;
    inv[4] = (m[0] * m[8] - m[2] * m[6]) / d;
    inv[5] = (m[2] * m[3] - m[0] * m[5]) / d;
    inv[6] = (m[3] * m[7] - m[4] * m[6]) / d;
    inv[7] = (m[1] * m[6] - m[0] * m[7]) / d;
    inv[8] = (m[0] * m[4] - m[1] * m[3]) / d;
    return true;
}

// The columns are the primaries' XYZ at Y = 1; their weights S solve P S = W, the white
// at Y = 1, so that the three channels at 1 add up to the white.
void rgb_to_xyz(const Space& s, double m[9])
{
    const Point2d p[3] = {s.red, s.green, s.blue};
    double P[9];
    for (int c = 0; c < 3; c++) {
        P[c] = p[c].x / p[c].y;
        P[3 + c] = 1.0;
        P[6 + c] = (1.0 - p[c].x - p[c].y) / p[c].y;
    }
    const double W[3] = {s.white.x / s.white.y, 1.0,
                         (1.0 - s.white.x - s.white.y) / s.white.y};
    double Pinv[9];
    invert3(P, Pinv);
    for (int c = 0; c < 3; c++) {
        const double S = Pinv[3 * c] * W[0] + Pinv[3 * c + 1] * W[1] + Pinv[3 * c + 2] * W[2];
        for (int r = 0; r < 3; r++)
            m[3 * r + c] = P[3 * r + c] * S;
    }
}

Point2d to_uv(Point2d c)
{
    const double d = -2.0 * c.x + 12.0 * c.y + 3.0;
    return {4.0 * c.x / d, 9.0 * c.y / d};
}

double polygon_area(const std::vector<Point2d>& p)
{
    double twice = 0;
    const size_t n = p.size();
    for (size_t i = 0; i < n; i++) {
        const Point2d& a = p[i];
        const Point2d& b = p[(i + 1) % n];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

// Which side of the directed edge a->b the point lies: positive on the left.
static double side(Point2d a, Point2d b, Point2d p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Where the segment p->q crosses the line through a and b.
static Point2d crossing(Point2d a, Point2d b, Point2d p, Point2d q)
{
    const double sp = side(a, b, p), sq = side(a, b, q);
    const double t = sp / (sp - sq);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

// Each edge of the convex polygon in turn keeps the part of the subject on its inner
// side; the clip polygon is made counter-clockwise first.
// Sutherland-Hodgman, each edge of the convex polygon in turn. An edge whose inner
// half-plane holds the whole subject keeps it as it is: such edges are found without
// walking the subject, from its convex hull (which holds every point the clipping makes,
// since each lies on the subject's boundary). Along the clip polygon's edges, counter-
// clockwise, the hull vertex deepest on the outer side moves counter-clockwise round the
// hull, so one pointer finds it for every edge in O(hull + edges). Only an edge that the
// hull reaches within a margin of rounding is applied; the others change nothing, so the
// result is the plain algorithm's to the bit, in O(n log n + m + n * edges that cut)
// rather than O(n m) (a display's section of 500 points against the optimal solid's of
// 3,200).
std::vector<Point2d> clip_convex(const std::vector<Point2d>& subject, const std::vector<Point2d>& convex)
{
    std::vector<Point2d> clip = convex;
    if (polygon_area(clip) < 0)
        clip.assign(convex.rbegin(), convex.rend());
    std::vector<Point2d> out = subject, in;
    const size_t n = clip.size();
    const std::vector<Point2d> hull = convex_hull(subject);
    const size_t k = hull.size();
    double span = 0.0; // the extent of both polygons, for the margin
    for (const Point2d& p : subject)
        span = std::max(span, std::max(std::fabs(p.x), std::fabs(p.y)));
    for (const Point2d& p : clip)
        span = std::max(span, std::max(std::fabs(p.x), std::fabs(p.y)));
    size_t deepest = 0;
    for (size_t e = 0; e < n && !out.empty(); e++) {
        const Point2d a = clip[e], b = clip[(e + 1) % n];
        if (k >= 3 && std::isfinite(span)) {
            if (e == 0) {
                for (size_t j = 1; j < k; j++)
                    if (side(a, b, hull[j]) < side(a, b, hull[deepest]))
                        deepest = j;
            } else {
                // Forward as the edges turn; back where rounding left a clip edge turning
                // the other way by a hair.
                for (size_t steps = 0; steps < k &&
                                       side(a, b, hull[(deepest + 1) % k]) <= side(a, b, hull[deepest]);
                     steps++)
                    deepest = (deepest + 1) % k;
                for (size_t steps = 0; steps < k &&
                                       side(a, b, hull[(deepest + k - 1) % k]) < side(a, b, hull[deepest]);
                     steps++)
                    deepest = (deepest + k - 1) % k;
            }
            const double margin = 1e-9 * (std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) * span;
            if (side(a, b, hull[deepest]) > margin)
                continue;
        }
        in.swap(out);
        out.clear();
        for (size_t i = 0; i < in.size(); i++) {
            const Point2d p = in[i], q = in[(i + 1) % in.size()];
            const bool pin = side(a, b, p) >= 0, qin = side(a, b, q) >= 0;
            if (pin)
                out.push_back(p);
            if (pin != qin)
                out.push_back(crossing(a, b, p, q));
        }
    }
    return out;
}

std::vector<Point2d> triangle(const Space& s, bool uv)
{
    std::vector<Point2d> t = {s.red, s.green, s.blue};
    if (uv)
        for (Point2d& p : t)
            p = to_uv(p);
    if (polygon_area(t) < 0)
        std::swap(t[1], t[2]);
    return t;
}

double coverage(const Space& a, const Space& b, bool uv)
{
    const std::vector<Point2d> tb = triangle(b, uv);
    return polygon_area(clip_convex(tb, triangle(a, uv))) / polygon_area(tb);
}

std::vector<Point2d> spectral_locus(bool uv)
{
    std::vector<Point2d> p(801);
    for (int j = 0; j < 801; j++) {
        const double S = cmf_x[j] + cmf_y[j] + cmf_z[j];
        p[j] = {cmf_x[j] / S, cmf_y[j] / S};
        if (uv)
            p[j] = to_uv(p[j]);
    }
    return p;
}

// The last point joins the first through the purple line. The locus runs clockwise
// (blue, green, red), so the shoelace sum is negative.
double locus_area(bool uv)
{
    return std::fabs(polygon_area(spectral_locus(uv)));
}

// ---- Gamuts ----------------------------------------------------------------------------

Gamut matrix_gamut(const std::string& key, const std::string& name, Point2d red, Point2d green,
                   Point2d blue, const std::string& white_name, Point2d white)
{
    Gamut g;
    g.key = key;
    g.name = name;
    g.white_name = white_name;
    g.white = white;
    g.matrix = true;
    g.red = red, g.green = green, g.blue = blue;
    const Space s = {g.key.c_str(), g.name.c_str(), red, green, blue, g.white_name.c_str(), white};
    rgb_to_xyz(s, g.m);
    g.outline = triangle(s, false);
    return g;
}

Gamut gamut_of(const Space& s)
{
    return matrix_gamut(s.key, s.name, s.red, s.green, s.blue, s.white_name, s.white);
}

std::vector<Point2d> outline_of(const Gamut& g, bool uv)
{
    if (!uv)
        return g.outline;
    std::vector<Point2d> out;
    for (const Point2d& c : g.outline)
        out.push_back(to_uv(c));
    return out;
}

double coverage(const Gamut& a, const Gamut& b, bool uv)
{
    const std::vector<Point2d> pb = outline_of(b, uv), pa = outline_of(a, uv);
    const double area = polygon_area(pb);
    // An outline with no area (patches of one chromaticity) covers nothing; clipping by it
    // would keep the subject whole.
    if (!(area > 0) || pa.size() < 3 || polygon_area(pa) == 0)
        return 0;
    return polygon_area(clip_convex(pb, pa)) / area;
}

// clang-format off
// Bradford's cone response matrix (Lam 1985, as CIECAM97s and ICC.1 give it).
static const double bradford_m[9] = {
     0.8951,  0.2664, -0.1614,
    -0.7502,  1.7135,  0.0367,
     0.0389, -0.0685,  1.0296,
};
// clang-format on

static void multiply3(const double a[9], const double b[9], double out[9])
{
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            out[3 * r + c] = (a[3 * r] * b[c] + a[3 * r + 1] * b[3 + c]) + a[3 * r + 2] * b[6 + c];
}

void bradford(const double from[3], const double to[3], double m[9])
{
    double cone_from[3], cone_to[3], inverse[9], scaled[9];
    for (int r = 0; r < 3; r++) {
        const double* row = &bradford_m[3 * r];
        cone_from[r] = (row[0] * from[0] + row[1] * from[1]) + row[2] * from[2];
        cone_to[r] = (row[0] * to[0] + row[1] * to[1]) + row[2] * to[2];
    }
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            scaled[3 * r + c] = bradford_m[3 * r + c] * (cone_to[r] / cone_from[r]);
    invert3(bradford_m, inverse);
    multiply3(inverse, scaled, m);
}
