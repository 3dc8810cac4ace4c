// The a*b* section at one lightness: each gamut's section at the luminance of that L*, in
// the XYZ that CIELAB D50 is taken of, mapped to a*b*.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "abplot/common.h"

// A section's loops in (X, Z) on the scale of a white at Y = 1, in D50-adapted XYZ, with
// CIELAB's white (Xn, 1, Zn) on that scale.
struct Section {
    std::vector<std::vector<Point2d>> loops;
    double Xn, Zn;
};

static Section section_of(const PictureGamut& p, double Y)
{
    Section s;
    if (p.kind == PictureGamut::Kind::optimal) {
        const OptimalSolid& o = optimal_d50();
        s.Xn = o.Xn, s.Zn = o.Zn;
        s.loops.push_back(optimal_section(o, Y));
        return s;
    }
    const Gamut& g = p.gamut;
    const LabFrame f = lab_frame(g.white, Adaptation::bradford);
    s.Xn = f.Xn / f.Yn, s.Zn = f.Zn / f.Yn;
    double a[9]; // to adapted XYZ with the white at Y = 1
    for (int k = 0; k < 9; k++)
        a[k] = f.m[k] / f.Yn;
    if (g.matrix) {
        double m[9];
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                m[3 * r + c] = (a[3 * r] * g.m[c] + a[3 * r + 1] * g.m[3 + c]) + a[3 * r + 2] * g.m[6 + c];
        s.loops.push_back(rgb_section(m, Y));
        return s;
    }
    Mesh adapted = g.solid;
    for (int v = 0; v < adapted.vertex_count(); v++) {
        const double* x = &g.solid.xyz[3 * (size_t)v];
        for (int r = 0; r < 3; r++)
            adapted.xyz[3 * (size_t)v + r] = (a[3 * r] * x[0] + a[3 * r + 1] * x[1]) + a[3 * r + 2] * x[2];
    }
    s.loops = mesh_section(adapted, Y);
    return s;
}

// A loop in (X, Z) at Y as a*b*: each edge cut into pieces shorter than 0.002 in X and Z,
// since a straight edge in XYZ is curved in a*b* (as the volumes cut them).
static std::vector<Point2d> ab_loop(const std::vector<Point2d>& p, double Y, double Xn, double Zn)
{
    constexpr double piece = 0.002;
    std::vector<Point2d> out;
    const size_t n = p.size();
    for (size_t i = 0; i < n; i++) {
        const Point2d a = p[i], b = p[(i + 1) % n];
        const int cuts = std::max(1, std::min(1000, (int)std::ceil(std::hypot(b.x - a.x, b.y - a.y) / piece)));
        for (int j = 0; j < cuts; j++) {
            const double u = (double)j / cuts;
            const Lab c = xyz_to_lab(a.x + (b.x - a.x) * u, Y, a.y + (b.y - a.y) * u, Xn, Zn);
            out.push_back({c.a, c.b});
        }
    }
    return out;
}

static double ab_area(const std::vector<std::vector<Point2d>>& loops)
{
    double twice = 0.0;
    for (const auto& l : loops)
        for (size_t i = 0; i < l.size(); i++) {
            const Point2d a = l[i], b = l[(i + 1) % l.size()];
            twice += a.x * b.y - b.x * a.y;
        }
    return std::fabs(twice) / 2.0;
}

// A step between grid lines that gives four to eight of them across half the range.
static double grid_step(double half)
{
    for (double s : {10.0, 20.0, 25.0, 50.0, 100.0, 200.0, 250.0, 500.0})
        if (half / s <= 5.0)
            return s;
    return 1000.0;
}

// Pointer's gamut has no solid but its table: its section is the outer chroma of its
// cylindrical map (volume/) in the lightness cell of L, hue by hue, already in a*b*.
static std::vector<Point2d> pointer_loop(double L)
{
    static const CylinderMap m = pointer_map(VolumeOptions{});
    const int i = std::min(m.lightness_cells - 1, (int)(L / 100.0 * m.lightness_cells));
    std::vector<Point2d> loop;
    for (int k = 0; k < m.hue_cells; k++) {
        const int c = i * m.hue_cells + k;
        if (m.first[c + 1] == m.first[c])
            return {}; // a hue with no colour: L lies outside the table's solid
        const double C = m.chroma[2 * (size_t)(m.first[c + 1] - 1) + 1];
        const double h = m.cell_hue(k) * 3.14159265358979323846 / 180.0;
        loop.push_back({C * std::cos(h), C * std::sin(h)});
    }
    return loop;
}

// A measured gamut's patches within 2.5 L* of the section, in CIELAB D50 (Bradford from
// the gamut's white, as its solid is taken).
static constexpr double patch_band = 2.5;
static std::vector<Lab> patches_near(const PictureGamut& p, double L)
{
    std::vector<Lab> near;
    if (p.kind != PictureGamut::Kind::gamut || p.gamut.patches.empty())
        return near;
    const LabFrame f = lab_frame(p.gamut.white, Adaptation::bradford);
    for (const ColourPoint& q : p.gamut.patches) {
        const Lab c = frame_lab(f, q.X, q.Y, q.Z);
        if (std::fabs(c.L - L) <= patch_band && std::isfinite(c.a + c.b))
            near.push_back(c);
    }
    return near;
}

bool slice_figure(const PictureRequest& r, const std::vector<PictureGamut>& gamuts, Figure& f,
                  std::string& error)
{
    double X, Y, Z;
    lab_to_xyz({r.lightness, 0.0, 0.0}, 1.0, 1.0, X, Y, Z);
    std::vector<std::vector<std::vector<Point2d>>> curves(gamuts.size());
    std::vector<std::vector<Lab>> near(gamuts.size()); // the patches drawn
    double reach = 0.0;
    for (size_t i = 0; i < gamuts.size(); i++) {
        if (gamuts[i].kind == PictureGamut::Kind::pointer) {
            std::vector<Point2d> loop = pointer_loop(r.lightness);
            if (loop.size() >= 3)
                curves[i].push_back(std::move(loop));
        } else {
            const Section s = section_of(gamuts[i], Y);
            for (const auto& l : s.loops)
                if (l.size() >= 3)
                    curves[i].push_back(ab_loop(l, Y, s.Xn, s.Zn));
        }
        for (const auto& l : curves[i])
            for (const Point2d& q : l)
                if (std::isfinite(q.x) && std::isfinite(q.y))
                    reach = std::max(reach, std::max(std::fabs(q.x), std::fabs(q.y)));
        near[i] = patches_near(gamuts[i], r.lightness);
        for (const Lab& c : near[i])
            reach = std::max(reach, std::max(std::fabs(c.a), std::fabs(c.b)));
    }
    if (!(reach < 1e4)) {
        error = "a section reaches beyond a*, b* = 10000: nothing sensible to draw";
        return false;
    }
    const double step = grid_step(std::max(reach, 20.0));
    const double half = step * std::ceil(std::max(reach, 20.0) * 1.05 / step);

    // The plot square on the left, the legend on the right.
    f = Figure{};
    f.width = r.width, f.height = r.height;
    const double legend = std::min(230.0, 0.3 * r.width);
    const double side = std::min(r.width - legend - 70.0, r.height - 75.0);
    const double left = 55.0, top = 35.0;
    auto at = [&](double a, double b) {
        return svg::Point{left + (a + half) / (2 * half) * side, top + (half - b) / (2 * half) * side};
    };
    const svg::Colour grid = {104, 104, 104}, axis = {168, 168, 168}, label = {204, 204, 204};
    for (double v = -half; v <= half + 1e-9; v += step) {
        const bool zero = std::fabs(v) < 1e-9;
        f.line({at(v, -half), at(v, half)}, zero ? axis : grid);
        f.line({at(-half, v), at(half, v)}, zero ? axis : grid);
        char t[16];
        std::snprintf(t, sizeof t, "%g", v);
        const svg::Point below = at(v, -half), beside = at(-half, v);
        f.text(below.x, below.y + 16, t, label, svg::Anchor::middle);
        f.text(beside.x - 5, beside.y + 5, t, label, svg::Anchor::end);
    }
    f.line({at(-half, -half), at(half, -half), at(half, half), at(-half, half)}, axis, true);
    const svg::Point a_end = at(half, 0), b_end = at(0, half);
    f.text(a_end.x + 6, a_end.y + 5, "a*", label);
    f.text(b_end.x + 6, b_end.y + 16, "b*", label);
    char title[96];
    bool patches = false;
    for (const PictureGamut& g : gamuts)
        patches = patches || !g.gamut.patches.empty();
    std::snprintf(title, sizeof title, "a*b* section at L* = %g (CIELAB D50)%s", r.lightness,
                  patches ? ", patches within 2.5 L*" : "");
    f.text(left, 20, title, label);

    const double lx = r.width - legend + 10.0;
    double ly = top + 10.0;
    for (size_t i = 0; i < gamuts.size(); i++) {
        for (const auto& l : curves[i]) {
            std::vector<svg::Point> p(l.size());
            for (size_t k = 0; k < l.size(); k++)
                p[k] = at(l[k].x, l[k].y);
            f.line(p, gamuts[i].colour, true);
        }
        for (const Lab& c : near[i]) {
            const svg::Point q = at(c.a, c.b);
            const double x = std::floor(q.x), y = std::floor(q.y);
            f.polygon({{x - 3, y - 3}, {x + 4, y - 3}, {x + 4, y + 4}, {x - 3, y + 4}},
                      gamuts[i].colour);
            f.polygon({{x - 2, y - 2}, {x + 3, y - 2}, {x + 3, y + 3}, {x - 2, y + 3}},
                      display_colour(c));
        }
        f.line({{lx, ly - 4}, {lx + 18, ly - 4}}, gamuts[i].colour);
        const int room = (int)((r.width - (lx + 24)) / glyph_width);
        f.text(lx + 24, ly, fit(gamuts[i].name, room), gamuts[i].colour);
        const Gamut& g = gamuts[i].gamut;
        const bool solid = gamuts[i].kind != PictureGamut::Kind::gamut || has_solid(g);
        const std::string area = !solid           ? "no solid"
                                 : curves[i].empty() ? "none at this L*"
                                                     : "area " + grouped(ab_area(curves[i]));
        f.text(lx + 24, ly + 15, fit(area, room), label);
        if (!g.patches.empty()) {
            const std::string count = std::to_string(near[i].size()) + " of " +
                                      std::to_string(g.patches.size()) + " patches";
            f.text(lx + 24, ly + 30, fit(count, room), label);
            ly += 15.0;
        }
        ly += 36.0;
    }
    return true;
}
