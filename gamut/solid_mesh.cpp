// The solids as closed triangulated surfaces, for export and for the CIELAB view: the
// optimal colour solid from its band colours on the (level, start) grid, a matrix gamut's
// cube surface, and any mesh carried into CIELAB.
//
// The optimal solid's grid: at each level k the band colours of the first sampling, one
// for each start sample c, go once round the section as c goes round the wavelength
// circle, and the colour of one start moves continuously from level to level. So the
// grid (k, c), periodic in c, is a tube; black below the lowest level and the white above
// the top one close it. Each grid square gives two triangles, each ring a fan to its pole,
// all in the same turning sense; the whole is turned over when its volume comes out
// negative, so that the triangles face out.
#include "gamut/gamut.h"

#include "colorimetry/colorimetry.h"
#include "optimal/optimal.h"

// The rows and columns of the grid: every step-th one, the last level always.
static std::vector<int> grid_levels(int step)
{
    std::vector<int> rows;
    for (int k = 0; k < levels; k += step)
        rows.push_back(k);
    if (rows.back() != levels - 1)
        rows.push_back(levels - 1);
    return rows;
}

static void turn_over(Mesh& m)
{
    for (size_t t = 0; t + 2 < m.triangles.size(); t += 3)
        std::swap(m.triangles[t + 1], m.triangles[t + 2]);
}

Mesh optimal_mesh(int level_step, int start_step)
{
    level_step = level_step < 1 ? 1 : level_step;
    start_step = start_step < 1 ? 1 : start_step;
    std::vector<double> table(3 * (size_t)levels * samples);
    double(*const t)[samples] = reinterpret_cast<double(*)[samples]>(table.data());
    band_loci(Direction::forward, t, t + levels, t + 2 * levels);
    const std::vector<int> rows = grid_levels(level_step);
    std::vector<int> starts;
    for (int c = 0; c < samples; c += start_step)
        starts.push_back(c);
    const int nr = (int)rows.size(), nc = (int)starts.size();

    Mesh m;
    m.xyz.reserve(3 * ((size_t)nr * nc + 2));
    for (int k : rows)
        for (int c : starts) {
            m.xyz.push_back(t[k][c]);
            m.xyz.push_back(t[levels + k][c]);
            m.xyz.push_back(t[2 * levels + k][c]);
        }
    double Xn, Yn, Zn;
    white_point(Xn, Yn, Zn);
    const int black = nr * nc, white = black + 1;
    m.xyz.insert(m.xyz.end(), {0.0, 0.0, 0.0, Xn, Yn, Zn});

    auto at = [nc](int r, int c) { return r * nc + (c == nc ? 0 : c); };
    m.triangles.reserve(6 * (size_t)nr * nc);
    for (int c = 0; c < nc; c++)
        m.triangles.insert(m.triangles.end(), {black, at(0, c + 1), at(0, c)});
    for (int r = 0; r + 1 < nr; r++)
        for (int c = 0; c < nc; c++) {
            const int a = at(r, c), b = at(r, c + 1), d = at(r + 1, c + 1), e = at(r + 1, c);
            m.triangles.insert(m.triangles.end(), {a, b, d, a, d, e});
        }
    for (int c = 0; c < nc; c++)
        m.triangles.insert(m.triangles.end(), {white, at(nr - 1, c), at(nr - 1, c + 1)});
    if (mesh_volume(m) < 0)
        turn_over(m);
    return m;
}

std::vector<std::vector<int>> optimal_grid_lines(int level_step, int start_step,
                                                 const std::vector<int>& level_lines,
                                                 const std::vector<int>& start_lines)
{
    level_step = level_step < 1 ? 1 : level_step;
    start_step = start_step < 1 ? 1 : start_step;
    const std::vector<int> rows = grid_levels(level_step);
    const int nr = (int)rows.size(), nc = (samples + start_step - 1) / start_step;
    const int black = nr * nc, white = black + 1;
    std::vector<std::vector<int>> lines;
    for (int level : level_lines)
        for (int r = 0; r < nr; r++)
            if (rows[r] == level) {
                std::vector<int> ring;
                for (int c = 0; c <= nc; c++)
                    ring.push_back(r * nc + (c == nc ? 0 : c));
                lines.push_back(ring);
            }
    for (int start : start_lines) {
        if (start % start_step != 0 || start < 0 || start >= samples)
            continue;
        std::vector<int> meridian{black};
        for (int r = 0; r < nr; r++)
            meridian.push_back(r * nc + start / start_step);
        meridian.push_back(white);
        lines.push_back(meridian);
    }
    return lines;
}

Mesh gamut_mesh(const Gamut& g, int n)
{
    return g.matrix ? cube_surface(g.m, n) : g.solid;
}

Mesh lab_mesh(const Mesh& m, double Xn, double Zn)
{
    Mesh lab;
    lab.triangles = m.triangles;
    lab.xyz.resize(m.xyz.size());
    for (int v = 0; v < m.vertex_count(); v++) {
        const Lab c = xyz_to_lab(m.xyz[3 * v], m.xyz[3 * v + 1], m.xyz[3 * v + 2], Xn, Zn);
        lab.xyz[3 * v] = c.L;
        lab.xyz[3 * v + 1] = c.a;
        lab.xyz[3 * v + 2] = c.b;
    }
    return lab;
}

void white_of(const Gamut& g, double& Xn, double& Zn)
{
    Xn = g.white.x / g.white.y;
    Zn = ((1.0 - g.white.x) - g.white.y) / g.white.y;
}
