// The gamut rings: for L* = 10, 20, .., 100 the closed curve of volume/'s ring radii, the
// bands between them filled in the colours of their hues, the reference's outer ring
// dashed, and the volumes and coverage in words.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "abplot/common.h"

static CylinderMap map_of(const PictureGamut& p, const VolumeOptions& o)
{
    switch (p.kind) {
    case PictureGamut::Kind::optimal:
        return optimal_map(optimal_d50(), o);
    case PictureGamut::Kind::pointer:
        return pointer_map(o);
    default:
        return gamut_map(p.gamut, o);
    }
}

// The outermost chroma of a map's cell, 0 where the cell is empty.
static double outer_chroma(const CylinderMap& m, int i, int k)
{
    const int c = i * m.hue_cells + k;
    return m.first[c + 1] > m.first[c] ? m.chroma[2 * (size_t)(m.first[c + 1] - 1) + 1] : 0.0;
}

constexpr double degree = 3.14159265358979323846 / 180.0;

// A ring's closed curve in pixels: radius radius[ring * hues + k] at the centre of hue cell k.
static std::vector<svg::Point> ring_curve(const GamutRings& g, int ring, double cx, double cy,
                                          double scale)
{
    std::vector<svg::Point> p(g.hue_cells);
    for (int k = 0; k < g.hue_cells; k++) {
        const double h = (g.hue_start + (k + 0.5) * 360.0 / g.hue_cells) * degree;
        const double r = g.radius[(size_t)ring * g.hue_cells + k] * scale;
        p[k] = {cx + r * std::cos(h), cy - r * std::sin(h)};
    }
    return p;
}

// The band between ring j - 1 (the centre for j = 0) and ring j in hue cell k, in the display
// colour of its hue at the band's middle lightness and half the gamut's greatest chroma
// there. Each is painted as a wedge from the centre, the outer rings first, so that the
// inner ones cover all but their band; and each wedge reaches on to the centre of the cell
// after next (the first also back to the last cell's), under the wedge that is painted
// next. So every edge that stays in sight lies over the colour beside it, never over the
// grey ground, and a renderer that smooths edges blends the two neighbours' colours only.
static void bands(Figure& f, const CylinderMap& m, const GamutRings& g, double cx, double cy,
                  double scale)
{
    const int hues = g.hue_cells, rings = (int)g.lightness.size();
    const svg::Point centre = {cx, cy};
    for (int j = rings - 1; j >= 0; j--) {
        const std::vector<svg::Point> outer = ring_curve(g, j, cx, cy, scale);
        const double low = j == 0 ? 0.0 : g.lightness[j - 1], L = (low + g.lightness[j]) / 2;
        const int cell = std::min(m.lightness_cells - 1,
                                  std::max(0, (int)(L / 100.0 * m.lightness_cells)));
        for (int k = 0; k < hues; k++) {
            const int k1 = (k + 1) % hues;
            const double h = g.hue_start + (k + 1) * 360.0 / hues; // between the two centres
            const double C = (outer_chroma(m, cell, k) + outer_chroma(m, cell, k1)) / 4.0;
            const Lab c = {L, C * std::cos(h * degree), C * std::sin(h * degree)};
            std::vector<svg::Point> wedge = {centre};
            if (k == 0)
                wedge.push_back(outer[hues - 1]);
            wedge.push_back(outer[k]);
            wedge.push_back(outer[k1]);
            if (k + 1 < hues)
                wedge.push_back(outer[(k + 2) % hues]);
            f.polygon(wedge, display_colour(c));
        }
    }
}

// The L* labels along the hue where the rings lie furthest apart (the greatest least gap
// between neighbours, so that the most labels fit), each on a small ground of its own; a
// label that would touch the one placed before it is left out, but the outermost always
// stands, in place of the one before if need be.
static void ring_labels(Figure& f, const GamutRings& g, double cx, double cy, double scale)
{
    const int hues = g.hue_cells, rings = (int)g.lightness.size();
    auto r = [&](int j, int k) { return g.radius[(size_t)j * hues + k] * scale; };
    int best = 0;
    double best_gap = -1.0;
    for (int k = 0; k < hues; k++) {
        double gap = r(0, k);
        for (int j = 1; j < rings; j++)
            gap = std::min(gap, r(j, k) - r(j - 1, k));
        if (gap > best_gap)
            best_gap = gap, best = k;
    }
    std::vector<int> shown;
    for (int j = 0; j < rings; j++) {
        if (!shown.empty() && r(j, best) - r(shown.back(), best) < 16.0) {
            if (j != rings - 1)
                continue;
            shown.pop_back();
        }
        shown.push_back(j);
    }
    const double h = (g.hue_start + (best + 0.5) * 360.0 / hues) * degree;
    for (int j : shown) {
        char t[16];
        std::snprintf(t, sizeof t, "%g", g.lightness[j]);
        const double x = std::floor(cx + r(j, best) * std::cos(h));
        const double y = std::floor(cy - r(j, best) * std::sin(h));
        const double w = glyph_width * std::string(t).size() / 2.0 + 2.0;
        f.polygon({{x - w, y - 8}, {x + w, y - 8}, {x + w, y + 8}, {x - w, y + 8}}, {48, 48, 48});
        f.text(x, y + 5, t, {255, 255, 255}, svg::Anchor::middle);
    }
}

bool rings_figure(const PictureRequest& r, const PictureGamut& gamut,
                  const PictureGamut* reference, Figure& f, std::string& error)
{
    const VolumeOptions o;
    const CylinderMap a = map_of(gamut, o);
    if (a.first.empty()) {
        error = gamut.name + " has no solid to measure";
        return false;
    }
    CylinderMap b, both;
    if (reference != nullptr) {
        b = map_of(*reference, o);
        if (b.first.empty()) {
            error = reference->name + " has no solid to measure";
            return false;
        }
        both = intersection_map(a, b);
    }
    const GamutRings ga = gamut_rings(a);
    const GamutRings gb = reference != nullptr ? gamut_rings(b) : GamutRings{};
    const GamutRings gi = r.intersection ? gamut_rings(both) : GamutRings{};
    const int rings = (int)ga.lightness.size(), hues = ga.hue_cells;

    f = Figure{};
    f.width = r.width, f.height = r.height;
    const double panel = std::min(270.0, 0.34 * r.width);
    const double room = std::min(r.width - panel - 20.0, r.height - 40.0);
    const double cx = 10.0 + (r.width - panel - 10.0) / 2.0, cy = r.height / 2.0 + 5.0;
    double reach = 1e-9;
    for (const GamutRings* g : {&ga, &gb})
        for (int k = 0; k < g->hue_cells; k++)
            reach = std::max(reach, g->radius[(size_t)(rings - 1) * hues + k]);
    const double scale = room / 2.0 / reach;

    bands(f, a, ga, cx, cy, scale);
    const svg::Colour dark = {40, 40, 40}, white = {255, 255, 255}, label = {204, 204, 204};
    for (int j = 0; j + 1 < rings; j++)
        f.line(ring_curve(ga, j, cx, cy, scale), dark, true);
    f.line(ring_curve(ga, rings - 1, cx, cy, scale), white, true);
    if (r.intersection)
        for (int j = 0; j < rings; j++)
            f.line(ring_curve(gi, j, cx, cy, scale), {0, 0, 0}, true, {2, 3});
    if (reference != nullptr)
        f.line(ring_curve(gb, rings - 1, cx, cy, scale), {255, 255, 0}, true, {8, 5});
    ring_labels(f, ga, cx, cy, scale);

    // The words: what is drawn, and the figures.
    const double x = r.width - panel + 6.0;
    double y = 24.0;
    const int chars = (int)((r.width - x) / glyph_width);
    auto line = [&](const std::string& t, svg::Colour c) {
        f.text(x, y, fit(t, chars), c);
        y += 17.0;
    };
    const double va = map_volume(a);
    line("Gamut rings, CIELAB D50", label);
    line("L* 10, 20, .. 100 outwards", label);
    y += 8.0;
    line(gamut.name, white);
    line("  volume " + grouped(va), label);
    if (reference != nullptr) {
        const double vb = map_volume(b), vi = map_volume(both);
        y += 8.0;
        line(reference->name + " (dashed)", {255, 255, 0});
        line("  volume " + grouped(vb), label);
        y += 8.0;
        line("Both: volume " + grouped(vi), r.intersection ? white : label);
        line(percent(vb > 0 ? vi / vb : 0.0) + " of " + reference->name, label);
        line("  lies in " + gamut.name, label);
        line(percent(va > 0 ? vi / va : 0.0) + " of " + gamut.name, label);
        line("  lies in " + reference->name, label);
        if (r.intersection)
            line("dotted: the rings of both", label);
    }
    return true;
}
