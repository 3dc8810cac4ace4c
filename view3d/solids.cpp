// The solids for the CIELAB view and for export: which surface each model has, its white
// and its wireframe's lines.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "colorimetry/colorimetry.h"
#include "hdr/hdr.h"
#include "models/models.h"
#include "optimal/optimal.h"
#include "overlay/overlay.h"
#include "view3d/view3d.h"

constexpr int export_cube_grid = 64; // the profiles' grid: the faces bend in CIELAB
constexpr int view_cube_grid = 30;   // 3 squares between the wireframe's lines
constexpr int wire_lines = 10;       // the wireframe's lines a cube edge, as on the diagrams

// A channel's levels 0..n: i / n; or, given a luminance (cd/m2 of the white), in even
// steps of PQ's signal from black to the white, as the absolute spaces' lightness runs.
static std::vector<double> channel_levels(int n, double luminance = 0)
{
    std::vector<double> level(n + 1);
    const double top = luminance > 0 ? pq_inverse_eotf(luminance) : 0.0;
    for (int i = 0; i <= n; i++)
        level[i] = luminance > 0 && i < n ? pq_eotf(top * i / n) / luminance : (double)i / n;
    return level;
}

// The unit cube's faces through m, each with wire_lines + 1 lines each way, samples
// segments a line; the lines and samples at the channel_levels of the luminance.
static std::vector<std::vector<Point3d>> cube_grid(const double m[9], int segments,
                                                   double luminance = 0)
{
    const std::vector<double> at = channel_levels(wire_lines, luminance),
                              along = channel_levels(segments, luminance);
    std::vector<std::vector<Point3d>> lines;
    for (int axis = 0; axis < 3; axis++)
        for (int side = 0; side <= 1; side++)
            for (int dir = 0; dir < 2; dir++) {
                const int fixed_free = (axis + 1 + dir) % 3, running = (axis + 2 - dir) % 3;
                for (int i = 0; i <= wire_lines; i++) {
                    std::vector<Point3d> line;
                    for (int s = 0; s <= segments; s++) {
                        double c[3];
                        c[axis] = side;
                        c[fixed_free] = at[i];
                        c[running] = along[s];
                        line.push_back({(m[0] * c[0] + m[1] * c[1]) + m[2] * c[2],
                                        (m[3] * c[0] + m[4] * c[1]) + m[5] * c[2],
                                        (m[6] * c[0] + m[7] * c[1]) + m[8] * c[2]});
                    }
                    lines.push_back(line);
                }
            }
    return lines;
}

// Every edge of a mesh once, as a line of two points.
static std::vector<std::vector<Point3d>> mesh_edges(const Mesh& m)
{
    std::set<std::pair<int, int>> seen;
    std::vector<std::vector<Point3d>> lines;
    for (int f = 0; f < m.triangle_count(); f++)
        for (int e = 0; e < 3; e++) {
            int a = m.triangles[3 * f + e], b = m.triangles[3 * f + (e + 1) % 3];
            if (a > b)
                std::swap(a, b);
            if (!seen.insert({a, b}).second)
                continue;
            const double *p = &m.xyz[3 * (size_t)a], *q = &m.xyz[3 * (size_t)b];
            lines.push_back({{p[0], p[1], p[2]}, {q[0], q[1], q[2]}});
        }
    return lines;
}

// Turns the triangles over when the CIELAB surface faces in (a device surface may).
static void face_out(LabSolid& s)
{
    if (mesh_volume(s.lab) < 0)
        for (size_t t = 0; t + 2 < s.lab.triangles.size(); t += 3) {
            std::swap(s.lab.triangles[t + 1], s.lab.triangles[t + 2]);
            std::swap(s.xyz.triangles[t + 1], s.xyz.triangles[t + 2]);
        }
}

// The grid's lines in CIELAB of the solid's white.
static void grid_in_lab(LabSolid& s)
{
    s.grid_lab = s.grid;
    for (auto& line : s.grid_lab)
        for (Point3d& p : line) {
            const Lab c = xyz_to_lab(p.X, p.Y, p.Z, s.Xn, s.Zn);
            p = {c.L, c.a, c.b};
        }
}

LabSolid lab_solid_of(const Gamut& g, int n, double Xn, double Zn)
{
    LabSolid s;
    s.name = g.name;
    s.Xn = Xn, s.Zn = Zn;
    s.xyz = gamut_mesh(g, n);
    s.lab = lab_mesh(s.xyz, Xn, Zn);
    face_out(s);
    s.grid = g.matrix ? cube_grid(g.m, 40) : mesh_edges(s.xyz);
    grid_in_lab(s);
    return s;
}

// The optimal solid's surface: every level and point for export; for the view every level
// and every fourth point (a thinner grid of levels shows steps at the dark blue tip, whose
// sections change fastest).
static LabSolid optimal_surface(const OptimalSolid& o, bool for_export)
{
    LabSolid s;
    s.name = "Optimal solid";
    s.Xn = o.Xn, s.Zn = o.Zn;
    s.xyz = for_export ? optimal_mesh(o) : optimal_mesh(o, 1, 4);
    return s;
}

// The optimal solid's wireframe: the diagrams' 21 levels as rings, and the colours of the
// bands that begin at 400, 420, .. 700 nm from black through every level to the white.
static std::vector<std::vector<Point3d>> optimal_grid(const OptimalSolid& o)
{
    std::vector<std::vector<Point3d>> grid;
    std::vector<int> rings{6};
    for (int n = 1; n <= 19; n++)
        rings.push_back(20 * n);
    rings.push_back(395);
    for (int k : rings) {
        std::vector<Point3d> ring;
        for (int i = 0; i <= o.n; i++) {
            const size_t at = (size_t)k * o.n + (size_t)(i % o.n);
            ring.push_back({o.X[at], o.Y[k], o.Z[at]});
        }
        grid.push_back(ring);
    }
    std::vector<double> table(3 * (size_t)levels * samples);
    double(*const t)[samples] = reinterpret_cast<double(*)[samples]>(table.data());
    band_loci(Direction::forward, t, t + levels, t + 2 * levels);
    for (int c = 40; c <= 640; c += 40) {
        std::vector<Point3d> curve{{0.0, 0.0, 0.0}};
        for (int k = 0; k < levels; k++)
            curve.push_back({t[k][c], t[levels + k][c], t[2 * levels + k][c]});
        curve.push_back({o.Xn, 1.0, o.Zn});
        grid.push_back(curve);
    }
    return grid;
}

static void into_space(LabSolid& s);

// The user's solid (model 6), or null.
static const Gamut* user_solid()
{
    const UserData& u = user_data();
    return u.solid >= 0 && u.solid < (int)u.gamuts.size() ? &u.gamuts[u.solid] : nullptr;
}

static LabSolid gamut_surface(const Gamut& g, int n)
{
    LabSolid s;
    s.name = g.name;
    white_of(g, s.Xn, s.Zn);
    s.xyz = gamut_mesh(g, n);
    return s;
}

LabSolid solid_surface(int model, bool for_export)
{
    const int n = for_export ? export_cube_grid : view_cube_grid;
    if (model >= 1 && model <= 4)
        return gamut_surface(gamut_of(spaces[model - 1]), n);
    if (model == 5)
        return optimal_surface(optimal_from_tables(), for_export);
    if (model == 6 && user_solid() != nullptr)
        return gamut_surface(*user_solid(), n);
    return LabSolid{};
}

LabSolid lab_solid(int model, bool for_export)
{
    const int n = for_export ? export_cube_grid : view_cube_grid;
    if (model == 0) { // no solid: the patches alone, seen in the selected light's CIELAB
        LabSolid none;
        none.name = "No solid";
        double Y;
        white_point(none.Xn, Y, none.Zn);
        return none;
    }
    if (model == 5) {
        const OptimalSolid o = optimal_from_tables();
        LabSolid s = optimal_surface(o, for_export);
        s.lab = lab_mesh(s.xyz, s.Xn, s.Zn);
        face_out(s);
        s.grid = optimal_grid(o);
        grid_in_lab(s);
        return s;
    }
    const Gamut* g = model >= 1 && model <= 4 ? nullptr : user_solid();
    const Gamut builtin = model >= 1 && model <= 4 ? gamut_of(spaces[model - 1]) : Gamut{};
    if (g == nullptr && !(model >= 1 && model <= 4))
        return LabSolid{};
    const Gamut& gamut = g != nullptr ? *g : builtin;
    double Xn, Zn;
    white_of(gamut, Xn, Zn);
    return lab_solid_of(gamut, n, Xn, Zn);
}

LabSolid lab_picture_solid(int model, int space, double peak)
{
    if (model != 5)
        return solid_in_space(model, false, space, peak);
    const OptimalSolid o = optimal_from_tables();
    LabSolid s;
    s.name = "Optimal solid";
    s.Xn = o.Xn, s.Zn = o.Zn;
    s.xyz = optimal_mesh(o, 1, 16);
    if (space != 0) {
        s.space = space, s.luminance = peak;
        into_space(s);
        return s;
    }
    s.lab = lab_mesh(s.xyz, s.Xn, s.Zn);
    face_out(s);
    return s;
}

std::vector<std::uint8_t> vertex_colours(const Mesh& xyz)
{
    std::vector<std::uint8_t> out(3 * (size_t)xyz.vertex_count());
    for (int v = 0; v < xyz.vertex_count(); v++) {
        int r, g, b;
        rgb(xyz.xyz[3 * (size_t)v], xyz.xyz[3 * (size_t)v + 1], xyz.xyz[3 * (size_t)v + 2], r, g, b);
        out[3 * (size_t)v] = (std::uint8_t)r;
        out[3 * (size_t)v + 1] = (std::uint8_t)g;
        out[3 * (size_t)v + 2] = (std::uint8_t)b;
    }
    return out;
}

// ---- The absolute spaces -----------------------------------------------------------------

const char* const view_space_keys[view_space_count] = {"lab", "ictcp", "jzazbz", "cam16ucs"};

int find_view_space(const std::string& key)
{
    for (int i = 0; i < view_space_count; i++)
        if (same_key(key, view_space_keys[i]))
            return i;
    return -1;
}

bool peak_value(const std::string& value, double& peak, std::string& error)
{
    char* end = nullptr;
    peak = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || *end != '\0' || !(peak >= min_peak && peak <= max_luminance)) {
        error = "--peak takes the white's luminance from 1 to 10000 cd/m2, not '" + value + "'";
        return false;
    }
    return true;
}

static const Cam16Model& view_cam16()
{
    static const Cam16Model m = cam16_model(Cam16Viewing{});
    return m;
}

// ITP and Jzazbz run 0..1 in lightness up to 10,000 cd/m2; CAM16-UCS's J' to about 200.
double SpaceMap::factor() const
{
    return space == 1 || space == 2 ? 200.0 : 1.0;
}

void SpaceMap::native(const double xyz[3], double out[3]) const
{
    if (space == 0) {
        const Lab c = xyz_to_lab(xyz[0], xyz[1], xyz[2], Xn, Zn);
        out[0] = c.L, out[1] = c.a, out[2] = c.b;
        return;
    }
    const double a[3] = {xyz[0] * luminance, xyz[1] * luminance, xyz[2] * luminance};
    if (space == 1) {
        double ictcp[3];
        xyz_to_ictcp(a, ictcp);
        ictcp_to_itp(ictcp, out);
    } else if (space == 2) {
        xyz_to_jzazbz(a, out);
    } else {
        xyz_to_cam16ucs(view_cam16(), a, out);
    }
}

void SpaceMap::to_view(const double xyz[3], double out[3]) const
{
    native(xyz, out);
    if (space != 0)
        for (int k = 0; k < 3; k++)
            out[k] = out[k] * factor();
}

void SpaceMap::to_xyz(const double view[3], double xyz[3]) const
{
    if (space == 0) {
        lab_to_xyz({view[0], view[1], view[2]}, Xn, Zn, xyz[0], xyz[1], xyz[2]);
        return;
    }
    const double f = factor(), v[3] = {view[0] / f, view[1] / f, view[2] / f};
    double a[3];
    if (space == 1)
        itp_to_xyz(v, a);
    else if (space == 2)
        jzazbz_to_xyz(v, a);
    else
        cam16ucs_to_xyz(view_cam16(), v, a);
    for (int k = 0; k < 3; k++)
        xyz[k] = a[k] / luminance;
}

// The surface and the grid of a solid in XYZ taken into its space: lab and grid_lab.
static void into_space(LabSolid& s)
{
    const SpaceMap map = s.map();
    s.lab = s.xyz;
    for (size_t v = 0; v + 2 < s.lab.xyz.size(); v += 3)
        map.to_view(&s.xyz.xyz[v], &s.lab.xyz[v]);
    face_out(s);
    s.grid_lab = s.grid;
    for (auto& line : s.grid_lab)
        for (Point3d& p : line) {
            const double xyz[3] = {p.X, p.Y, p.Z};
            double v[3];
            map.to_view(xyz, v);
            p = {v[0], v[1], v[2]};
        }
}

LabSolid gamut_in_space(const Gamut& g, int n, int space, double peak)
{
    double Xn, Zn;
    white_of(g, Xn, Zn);
    if (space == 0)
        return lab_solid_of(g, n, Xn, Zn);
    LabSolid s;
    s.name = g.name;
    s.Xn = Xn, s.Zn = Zn;
    s.space = space;
    s.luminance = g.white_luminance > 0 ? g.white_luminance : peak;
    HdrDisplay d;
    std::string reason;
    if (g.matrix && additive_display(g.key, g.name, g, s.luminance, 0.0, d, reason)) {
        // The cube in even steps of PQ's signal: a linear grid's first step from black
        // would be a third of the lightness.
        s.xyz = display_mesh(d, n + 1);
        for (double& c : s.xyz.xyz)
            c = c / s.luminance;
        s.grid = cube_grid(g.m, 40, s.luminance);
    } else {
        s.xyz = gamut_mesh(g, n);
        s.grid = g.matrix ? cube_grid(g.m, 40) : mesh_edges(s.xyz);
    }
    into_space(s);
    return s;
}

LabSolid solid_in_space(int model, bool for_export, int space, double peak)
{
    if (space == 0)
        return lab_solid(model, for_export);
    const int n = for_export ? export_cube_grid : view_cube_grid;
    if (model >= 1 && model <= 4)
        return gamut_in_space(gamut_of(spaces[model - 1]), n, space, peak);
    if (model == 6 && user_solid() != nullptr)
        return gamut_in_space(*user_solid(), n, space, peak);
    LabSolid s = model == 0 ? lab_solid(0, false) : LabSolid{};
    if (model == 5) {
        const OptimalSolid o = optimal_from_tables();
        s = optimal_surface(o, for_export);
        s.grid = optimal_grid(o);
    }
    s.space = space, s.luminance = peak;
    into_space(s);
    return s;
}

bool solid_mesh(int model, int space, double peak, SolidMesh& out)
{
    LabSolid s = space > 0 ? solid_in_space(model, true, space, peak) : solid_surface(model, true);
    if (s.xyz.triangles.empty())
        return false;
    out.colours = vertex_colours(s.xyz);
    out.name = s.name;
    if (space > 0) { // the space's own units, on the view's triangles (already facing out)
        const SpaceMap map = s.map();
        out.mesh.triangles = std::move(s.lab.triangles);
        out.mesh.xyz.resize(s.xyz.xyz.size());
        for (size_t v = 0; v + 2 < s.xyz.xyz.size(); v += 3)
            map.native(&s.xyz.xyz[v], &out.mesh.xyz[v]);
        char white[48];
        std::snprintf(white, sizeof white, " at %g cd/m2", s.luminance);
        out.name += white;
        return true;
    }
    out.mesh = space == 0 ? lab_mesh(std::move(s.xyz), s.Xn, s.Zn) : std::move(s.xyz);
    if (mesh_volume(out.mesh) < 0) // a device's surface may face in; CIELAB keeps the turning
        for (size_t t = 0; t + 2 < out.mesh.triangles.size(); t += 3)
            std::swap(out.mesh.triangles[t + 1], out.mesh.triangles[t + 2]);
    return true;
}
