// The solids for the CIELAB view and for export: which surface each model has, its white
// and its wireframe's lines.
#include <map>
#include <set>

#include "colorimetry/colorimetry.h"
#include "models/models.h"
#include "optimal/optimal.h"
#include "overlay/overlay.h"
#include "view3d/view3d.h"

constexpr int export_cube_grid = 64; // the profiles' grid: the faces bend in CIELAB
constexpr int view_cube_grid = 30;   // 3 squares between the wireframe's lines
constexpr int wire_lines = 10;       // the wireframe's lines a cube edge, as on the diagrams

// The unit cube's faces through m, each with wire_lines + 1 lines each way, samples
// segments a line.
static std::vector<std::vector<Point3d>> cube_grid(const double m[9], int segments)
{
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
                        c[fixed_free] = (double)i / wire_lines;
                        c[running] = (double)s / segments;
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

LabSolid lab_picture_solid(int model)
{
    if (model != 5)
        return lab_solid(model, false);
    const OptimalSolid o = optimal_from_tables();
    LabSolid s;
    s.name = "Optimal solid";
    s.Xn = o.Xn, s.Zn = o.Zn;
    s.xyz = optimal_mesh(o, 1, 16);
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
