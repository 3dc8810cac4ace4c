// The coverage table's figures, computed once for every front end.
#include <cctype>
#include <cmath>
#include <cstdio>

#include "colorimetry/colorimetry.h"
#include "gamut/gamut.h"

std::vector<Gamut> all_gamuts(const std::vector<Gamut>& extra)
{
    std::vector<Gamut> list;
    for (const Space& sp : spaces)
        list.push_back(gamut_of(sp));
    for (Gamut g : extra) {
        // Keys name columns and fields of CSV and JSON: letters, digits, '.', '_', '-'.
        for (char& c : g.key)
            if (!std::isalnum((unsigned char)c) && c != '.' && c != '_' && c != '-')
                c = '_';
        if (g.key.empty())
            g.key = "gamut";
        const std::string key = g.key;
        for (int n = 2;; n++) {
            bool taken = false;
            for (const Gamut& h : list)
                taken = taken || same_key(h.key, g.key);
            if (!taken)
                break;
            g.key = key + "-" + std::to_string(n);
        }
        list.push_back(g);
    }
    return list;
}

bool same_key(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    return true;
}

std::string key_list(const std::vector<Gamut>& gamuts)
{
    std::string list;
    for (const Gamut& g : gamuts)
        list += (list.empty() ? "" : ", ") + g.key;
    return list;
}

bool shares_white(const Gamut& g, bool builtin)
{
    if (selected_observer() != 2)
        return false;
    if (builtin)
        return g.white_name == selected_illuminant();
    double X, Y, Z;
    white_point(X, Y, Z);
    const double S = (X + Y) + Z;
    return std::fabs(g.white.x - X / S) <= white_tolerance &&
           std::fabs(g.white.y - Y / S) <= white_tolerance;
}

const char* named_white(Point2d w, double within)
{
    const struct {
        const char* name;
        Point2d xy;
    } named[] = {{"D65", {0.3127, 0.3290}}, {"D50", {0.3457, 0.3585}}};
    for (const auto& n : named)
        if (std::fabs(w.x - n.xy.x) <= within && std::fabs(w.y - n.xy.y) <= within)
            return n.name;
    return nullptr;
}

std::string white_label(const Gamut& g, bool builtin)
{
    if (builtin)
        return g.white_name;
    if (const char* name = named_white(g.white, white_tolerance))
        return name;
    char text[64];
    std::snprintf(text, sizeof text, "%.4f,%.4f", g.white.x, g.white.y);
    return text;
}

Gamut adapted_to_illuminant(const Gamut& g)
{
    double X, Y, Z;
    white_point(X, Y, Z);
    const double from[3] = {g.white.x / g.white.y, 1.0, (1.0 - g.white.x - g.white.y) / g.white.y};
    const double to[3] = {X / Y, 1.0, Z / Y};
    double b[9];
    bradford(from, to, b);
    Gamut a = g;
    auto apply = [&](const double* v, double* out) {
        for (int r = 0; r < 3; r++)
            out[r] = (b[3 * r] * v[0] + b[3 * r + 1] * v[1]) + b[3 * r + 2] * v[2];
    };
    if (g.matrix) {
        for (int c = 0; c < 3; c++) {
            const double column[3] = {g.m[c], g.m[3 + c], g.m[6 + c]};
            double out[3];
            apply(column, out);
            a.m[c] = out[0], a.m[3 + c] = out[1], a.m[6 + c] = out[2];
        }
    }
    for (size_t v = 0; v + 2 < a.solid.xyz.size(); v += 3)
        apply(&g.solid.xyz[v], &a.solid.xyz[v]);
    a.display_levels = Mesh{};
    a.white = {X / ((X + Y) + Z), Y / ((X + Y) + Z)};
    return a;
}

Figures figures(const OptimalSolid& s, int slices, long mc_points, unsigned long seed,
                const std::vector<Gamut>& extra)
{
    Figures f;
    f.illuminant = selected_illuminant();
    f.observer = selected_observer();
    f.locus_xy = locus_area(false);
    f.locus_uv = locus_area(true);
    f.mc_points = mc_points;
    f.gamuts = all_gamuts(extra);
    const int n = (int)f.gamuts.size();
    f.space.resize(n);
    f.cover_xy.assign(n, std::vector<double>(n));
    f.cover_uv.assign(n, std::vector<double>(n));
    // The CIELAB figures of the gamuts that share the optimal solid's white, computed
    // together: their sections of the optimal solid are the same.
    std::vector<const Gamut*> with_lab;
    std::vector<int> index;
    std::vector<Gamut> adapted;
    adapted.reserve(n); // with_lab points into it
    for (int i = 0; i < n; i++) {
        const Gamut& g = f.gamuts[i];
        SpaceFigures& r = f.space[i];
        r.xy_area = polygon_area(outline_of(g, false));
        r.uv_area = polygon_area(outline_of(g, true));
        r.xy_share = r.xy_area / f.locus_xy;
        r.uv_share = r.uv_area / f.locus_uv;
        // The built-in spaces' primaries are 2 degree chromaticities, and each is defined
        // with its white; a user's gamut of another white (a measured display's is never
        // exactly the illuminant's) is adapted to the illuminant's by Bradford.
        const bool solid = has_solid(g);
        r.lab_figures = solid && shares_white(g, i < space_count);
        r.adapted = solid && !r.lab_figures && i >= space_count && f.observer == 2;
        r.lab_figures = r.lab_figures || r.adapted;
        r.mc_figures = false;
        r.lab = r.lab_mc = Volumes{0, 0, 0};
        if (r.adapted)
            adapted.push_back(adapted_to_illuminant(g));
        if (r.lab_figures) {
            with_lab.push_back(r.adapted ? &adapted.back() : &g);
            index.push_back(i);
        }
        for (int j = 0; j < n; j++) {
            f.cover_xy[i][j] = coverage(g, f.gamuts[j], false);
            f.cover_uv[i][j] = coverage(g, f.gamuts[j], true);
        }
    }
    std::vector<Volumes> lab(with_lab.size());
    // With no gamut sharing the white, the solid's volume alone.
    f.optimal_volume = lab_volumes(s, slices, with_lab.data(), (int)with_lab.size(), lab.data());
    for (size_t c = 0; c < with_lab.size(); c++) {
        SpaceFigures& r = f.space[index[c]];
        r.lab = lab[c];
        if (mc_points > 0 && with_lab[c]->matrix) {
            r.lab_mc = lab_volumes_mc(s, with_lab[c]->m, mc_points, seed + (unsigned long)index[c]);
            r.mc_figures = true;
        }
    }
    return f;
}
