// CGATS measurement files (CGATS.17, as instruments and profiling tools write them: .ti3,
// .txt, .it8): each patch a point, and where the RGB patches hold the device cube's
// surface on a grid, that surface as a closed mesh.
//
// cgats/ parses the text (tolerantly: real files break the strict syntax); this file
// picks the table, reads its values as numbers, finds the device values' scale and the
// white, and builds the solid.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "cgats/cgats.h"
#include "input/input.h"
#include "input/text.h"

namespace {

// The reader's messages, with the file's name.
struct Messages {
    const std::string& name;
    std::string& error;
    bool fail(int line, const std::string& reason) const
    {
        return input_fail(name, line, reason, error);
    }
};

// What a file must hold: any patches; a solid (an RGB grid of the cube's surface, or a
// press's faces), as volumes need; or exactly a display's 602-patch layout.
enum class Need { points, solid, layout602 };

// The keyword of that name in the table used, else in the file's first table (the file's
// header), else null.
const CgatsKeyword* keyword(const CgatsFile& f, const CgatsTable& t, std::string_view name)
{
    const CgatsKeyword* k = t.keyword(name);
    if (!k && !f.tables.empty())
        k = f.tables[0].keyword(name);
    return k;
}

// The fields a reader needs, by their index in the data format (-1: absent).
struct Fields {
    int device[4] = {-1, -1, -1, -1};
    int channels = 0; // 3 RGB, 4 CMYK, 0 neither
    int colour[3] = {-1, -1, -1};
    bool lab = false;
    bool has_colour = false;
    int id = -1;
};

Fields fields_of(const CgatsFile& file, const CgatsTable& t)
{
    Fields f;
    static const char* const rgb[3] = {"RGB_R", "RGB_G", "RGB_B"};
    static const char* const cmyk[4] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    static const char* const xyz[3] = {"XYZ_X", "XYZ_Y", "XYZ_Z"};
    static const char* const lab[3] = {"LAB_L", "LAB_A", "LAB_B"};
    int r[3], k[4];
    bool has_rgb = true, has_cmyk = true, has_xyz = true, has_lab = true;
    for (int c = 0; c < 3; c++) {
        has_rgb = (r[c] = t.field(rgb[c])) >= 0 && has_rgb;
        has_xyz = (f.colour[c] = t.field(xyz[c])) >= 0 && has_xyz;
    }
    for (int c = 0; c < 4; c++)
        has_cmyk = (k[c] = t.field(cmyk[c])) >= 0 && has_cmyk;
    // Both sets of device fields: the colour representation the header names decides
    // (COLOR_REP "CMYK_LAB"), else RGB.
    const CgatsKeyword* rep = keyword(file, t, "COLOR_REP");
    const bool says_cmyk =
        rep && cgats_same_name(std::string_view(rep->value).substr(0, 4), "CMYK");
    if (has_rgb && !(has_cmyk && says_cmyk)) {
        f.channels = 3;
        std::copy(r, r + 3, f.device);
    } else if (has_cmyk) {
        f.channels = 4;
        std::copy(k, k + 4, f.device);
    }
    if (!has_xyz) {
        for (int c = 0; c < 3; c++)
            has_lab = (f.colour[c] = t.field(lab[c])) >= 0 && has_lab;
        f.lab = has_lab;
    }
    f.has_colour = has_xyz || has_lab;
    f.id = t.field("SAMPLE_ID");
    if (f.id < 0)
        f.id = t.field("SAMPLEID");
    return f;
}

const char* const device_names[2][4] = {{"RGB_R", "RGB_G", "RGB_B", ""},
                                        {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}};

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The illuminant a WEIGHTING_FUNCTION keyword names: its value is "NAME, value" pairs
// separated by ';' (Argyll writes one pair a keyword: "ILLUMINANT, D50", then
// "OBSERVER, 2 degree"). Empty when none names one.
std::string_view weighting_illuminant(const CgatsTable& t)
{
    for (const CgatsKeyword& k : t.keywords) {
        if (!cgats_same_name(k.name, "WEIGHTING_FUNCTION"))
            continue;
        std::string_view v = k.value;
        while (!v.empty()) {
            const size_t end = std::min(v.find(';'), v.size());
            const std::string_view pair = v.substr(0, end);
            const size_t comma = pair.find(',');
            if (comma != std::string_view::npos &&
                cgats_same_name(trimmed(pair.substr(0, comma)), "ILLUMINANT"))
                return trimmed(pair.substr(comma + 1));
            v.remove_prefix(std::min(end + 1, v.size()));
        }
    }
    return {};
}

// The white LAB values are relative to: D50 unless the header's weighting function
// names D65 (WEIGHTING_FUNCTION "ILLUMINANT, D65"). CIE 15 tristimulus values, 2 degrees.
bool lab_white(const CgatsFile& file, const CgatsTable& t, const Messages& msg, double& Xn,
               double& Zn)
{
    std::string_view w = weighting_illuminant(t);
    if (w.empty() && !file.tables.empty())
        w = weighting_illuminant(file.tables[0]);
    if (w.empty() || cgats_same_name(w, "D50")) {
        Xn = 0.96422, Zn = 0.82521;
        return true;
    }
    if (cgats_same_name(w, "D65")) {
        Xn = 0.95047, Zn = 1.08883;
        return true;
    }
    return msg.fail(t.format_line, "L*a*b* relative to illuminant " + quoted(w) +
                                       ": only D50 and D65 are known (give XYZ_X, XYZ_Y, XYZ_Z)");
}

// A keyword's value of three numbers ("X Y Z"), as the display method and Argyll give a
// white: false with the reason when it is anything else, or its Y is not positive.
bool xyz_keyword(const CgatsKeyword& k, const Messages& msg, double xyz[3])
{
    std::string_view v = k.value;
    int n = 0;
    bool ok = true;
    while (ok && !(v = trimmed(v)).empty()) {
        const size_t end = std::min(v.find_first_of(" \t"), v.size());
        ok = n < 3 && parse_number(v.substr(0, end), xyz[n]) && xyz[n] >= 0;
        n++;
        v.remove_prefix(end);
    }
    if (ok && n == 3 && xyz[1] > 0)
        return true;
    return msg.fail(k.line, k.name + " is " + quoted(k.value) +
                                ": expected the X Y Z of a white, Y above 0");
}

// The device values of one patch, scaled later, and its XYZ as measured.
struct Patch {
    double device[4];
    double X, Y, Z;
};

// The first surface point of a grid no patch holds, and how many there are.
struct Gap {
    size_t missing = 0, points = 0;
    double first[3] = {0, 0, 0};
};

// The vertices and triangles of the RGB cube's surface on the grid of `levels` (rising,
// from 0 to the device maximum), each surface point the mean of the patches at it; false
// when a surface point has no patch (`gap` then says which). Each face's grid squares are
// split into two triangles along the diagonal joining the corners where one channel is up
// and the other down, as display volume measurements triangulate them, counter-clockwise
// seen from outside the cube, vertices shared between faces.
bool cube_surface(const std::vector<Patch>& p, const std::vector<double>& levels, Mesh& mesh,
                  Gap& gap)
{
    const int n = (int)levels.size();
    auto level = [&](double v) {
        const auto it = std::lower_bound(levels.begin(), levels.end(), v);
        return it != levels.end() && *it == v ? (int)(it - levels.begin()) : -1;
    };
    auto on_surface = [&](int i, int j, int k) {
        return i == 0 || j == 0 || k == 0 || i == n - 1 || j == n - 1 || k == n - 1;
    };
    std::vector<int> vertex((size_t)n * n * n, -1), count;
    std::vector<double> sum;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < n; k++)
                if (on_surface(i, j, k)) {
                    vertex[((size_t)i * n + j) * n + k] = (int)count.size();
                    count.push_back(0);
                }
    sum.assign(3 * count.size(), 0.0);
    for (const Patch& q : p) {
        const int i = level(q.device[0]), j = level(q.device[1]), k = level(q.device[2]);
        if (i < 0 || j < 0 || k < 0 || !on_surface(i, j, k))
            continue;
        const int v = vertex[((size_t)i * n + j) * n + k];
        count[v]++;
        sum[3 * v] += q.X, sum[3 * v + 1] += q.Y, sum[3 * v + 2] += q.Z;
    }
    gap = Gap{};
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < n; k++) {
                const int v = on_surface(i, j, k) ? vertex[((size_t)i * n + j) * n + k] : -1;
                if (v >= 0 && count[v] == 0 && gap.missing++ == 0)
                    gap.first[0] = levels[i], gap.first[1] = levels[j], gap.first[2] = levels[k];
            }
    gap.points = count.size();
    if (gap.missing)
        return false;
    mesh.xyz.resize(sum.size());
    for (size_t v = 0; v < count.size(); v++)
        for (int c = 0; c < 3; c++)
            mesh.xyz[3 * v + c] = sum[3 * v + c] / count[v];
    mesh.triangles.clear();
    for (int c = 0; c < 3; c++) {
        // (c, a, b) is a cyclic order of R, G, B, so the face square's corners (a, b) run
        // counter-clockwise seen from +c.
        const int a = (c + 1) % 3, b = (c + 2) % 3;
        for (int side : {0, n - 1}) {
            for (int u = 0; u + 1 < n; u++)
                for (int w = 0; w + 1 < n; w++) {
                    auto corner = [&](int du, int dw) {
                        int ijk[3];
                        ijk[c] = side, ijk[a] = u + du, ijk[b] = w + dw;
                        return vertex[((size_t)ijk[0] * n + ijk[1]) * n + ijk[2]];
                    };
                    const int p00 = corner(0, 0), p10 = corner(1, 0), p11 = corner(1, 1),
                              p01 = corner(0, 1);
                    // Split along p10 - p01.
                    const int outward[6] = {p00, p10, p01, p10, p11, p01};
                    const int inward[6] = {p00, p01, p10, p10, p01, p11};
                    const int* t = side == 0 ? inward : outward;
                    mesh.triangles.insert(mesh.triangles.end(), t, t + 6);
                }
        }
    }
    // A device whose channels map the cube with the opposite handedness (its primaries
    // clockwise on xy) turns the surface inside out: its triangles are then reversed.
    double volume = 0.0;
    for (size_t t = 0; t < mesh.triangles.size(); t += 3) {
        const double* p0 = &mesh.xyz[3 * mesh.triangles[t]];
        const double* p1 = &mesh.xyz[3 * mesh.triangles[t + 1]];
        const double* p2 = &mesh.xyz[3 * mesh.triangles[t + 2]];
        volume += p0[0] * (p1[1] * p2[2] - p1[2] * p2[1]) +
                  p0[1] * (p1[2] * p2[0] - p1[0] * p2[2]) + p0[2] * (p1[0] * p2[1] - p1[1] * p2[0]);
    }
    if (volume < 0)
        for (size_t t = 0; t < mesh.triangles.size(); t += 3)
            std::swap(mesh.triangles[t + 1], mesh.triangles[t + 2]);
    return true;
}

// The grid of an RGB set: each channel's levels are its values on the patches where the
// other two are 0 (the cube's edges from black), which must be the same for R, G and B, at
// least two, from 0 to the device maximum `top`. False with the reason otherwise, and for
// a grid whose surface needs more points than there are patches (refused before anything
// is allocated).
bool grid_levels(const std::vector<Patch>& p, double top, std::vector<double>& levels,
                 std::string& reason)
{
    std::vector<double> edge[3];
    for (const Patch& q : p)
        for (int c = 0; c < 3; c++)
            if (q.device[(c + 1) % 3] == 0 && q.device[(c + 2) % 3] == 0)
                edge[c].push_back(q.device[c]);
    for (auto& e : edge) {
        std::sort(e.begin(), e.end());
        e.erase(std::unique(e.begin(), e.end()), e.end());
    }
    auto levels_text = [&](int c) {
        return std::string(1, "RGB"[c]) + " " + std::to_string(edge[c].size()) + " up to " +
               number_text(edge[c].empty() ? 0.0 : edge[c].back());
    };
    if (edge[0] != edge[1] || edge[0] != edge[2]) {
        reason = "the edges from black have different levels (" + levels_text(0) + ", " +
                 levels_text(1) + ", " + levels_text(2) + "): no grid of the RGB cube";
        return false;
    }
    if (edge[0].size() < 2 || edge[0].front() != 0 || edge[0].back() != top) {
        reason = "the edges from black run from " +
                 number_text(edge[0].empty() ? 0.0 : edge[0].front()) + " to " +
                 number_text(edge[0].empty() ? 0.0 : edge[0].back()) + ", not 0 to " +
                 number_text(top) + ": no grid of the RGB cube";
        return false;
    }
    const double n = (double)edge[0].size();
    const double points = n * n * n - (n - 2) * (n - 2) * (n - 2);
    if (points > (double)p.size()) {
        reason = "the surface of the " + std::to_string(edge[0].size()) + "-level grid has " +
                 number_text(points) + " points, more than the " + std::to_string(p.size()) +
                 " patches";
        return false;
    }
    levels = edge[0];
    return true;
}

// The display's response along each edge from black: Y rising with the device value,
// else the device values and colours do not belong together. A real display levels off
// where a channel saturates (an RGBW LCD from R 178 of 255 on), and its measurements then
// wander by the instrument's noise: a fall of up to 1 % of the edge's brightest Y is
// that, and the edge must end above black. Repeated patches count by their mean. False
// with the line of the first patch that falls.
bool edges_rise(const std::vector<Patch>& p, const std::vector<int>& lines,
                const std::vector<double>& levels, const Messages& msg)
{
    for (int c = 0; c < 3; c++) {
        std::vector<double> sum(levels.size(), 0.0), count(levels.size(), 0.0);
        std::vector<int> line(levels.size(), 0);
        for (size_t r = 0; r < p.size(); r++) {
            if (p[r].device[(c + 1) % 3] != 0 || p[r].device[(c + 2) % 3] != 0)
                continue;
            const auto at = std::lower_bound(levels.begin(), levels.end(), p[r].device[c]);
            const size_t k = (size_t)(at - levels.begin());
            sum[k] += p[r].Y, count[k] += 1.0;
            line[k] = line[k] ? line[k] : lines[r];
        }
        std::vector<double> y(levels.size());
        double brightest = 0;
        for (size_t k = 0; k < levels.size(); k++)
            brightest = std::max(brightest, y[k] = sum[k] / count[k]);
        const double noise = 0.01 * brightest;
        for (size_t k = 1; k < levels.size(); k++)
            if (!(y[k] >= y[k - 1] - noise) || (k + 1 == levels.size() && !(y[k] > y[0])))
                return msg.fail(line[k], std::string("Y does not rise along the ") + "RGB"[c] +
                                             " edge from black (at " + number_text(levels[k]) +
                                             ")");
    }
    return true;
}

// The table used: the first with device values and colours, else the first with device
// values, else the first (for the messages).
size_t table_of(const CgatsFile& file, Fields& f)
{
    size_t table = 0;
    for (size_t t = 0; t < file.tables.size() && !(f.channels && f.has_colour); t++) {
        const Fields ft = fields_of(file, file.tables[t]);
        if (t == 0 || (ft.channels && (!f.channels || ft.has_colour)))
            f = ft, table = t;
    }
    return table;
}

// The scale of the device values: 0..1, 0..100 (percent, as CGATS.17 gives them) or
// 0..255 (8-bit codes, as display measurements give them). No keyword of the writers we
// know says which, so the largest value decides; a scale other than percent is noted.
bool device_scale(double top, int top_line, const Messages& msg, double& scale,
                  std::vector<std::string>& notes)
{
    if (top > 255)
        return msg.fail(top_line, "device values up to " + number_text(top) +
                                      ": expected 0..1, 0..100 (percent) or 0..255 (8-bit codes)");
    scale = top <= 1 ? 1.0 : top <= 100 ? 100.0 : 255.0;
    if (scale != 100.0)
        notes.push_back(msg.name + ": device values read as " +
                        (scale == 1.0 ? "0..1" : "8-bit codes 0..255") +
                        " (the file does not say; the largest is " + number_text(top) + ")");
    return true;
}

// The white the patches are relative to, and its luminance where the file gives it.
//   A reflective display (CGV_DISPLAY_TYPE REFLECTIVE): the perfect diffuse reflector
//   under the stated illumination (ILLUMINATION_PERFECT_DIFFUSE_REFLECTOR_XYZ), as the
//   display measurement method takes it, not its own RGB white.
//   Otherwise the device white (RGB all at the maximum, CMYK all 0), the mean of every
//   patch of it (a target repeats its white to follow drift), else the brightest patch.
//   Its luminance: LUMINANCE_XYZ_CDM2 (Argyll: the white's "X Y Z" in cd/m2, the table
//   scaled to Y = 100); else, for an emissive RGB display whose white patch is neither at
//   Y = 1 nor at Y = 100 (the relative scales, within 0.5 %), the table is taken as
//   absolute, in cd/m2, and the white's Y is its luminance.
bool white_of(const CgatsFile& file, const CgatsTable& t, const std::vector<Patch>& patches,
              int channels, double scale, const Messages& msg, double white[3], double& luminance,
              std::vector<std::string>& notes)
{
    const CgatsKeyword* type = keyword(file, t, "CGV_DISPLAY_TYPE");
    const bool reflective = type && cgats_same_name(type->value, "REFLECTIVE");
    if (reflective) {
        const CgatsKeyword* k = keyword(file, t, "ILLUMINATION_PERFECT_DIFFUSE_REFLECTOR_XYZ");
        if (!k)
            return msg.fail(type->line, "a reflective display needs its white, "
                                        "ILLUMINATION_PERFECT_DIFFUSE_REFLECTOR_XYZ");
        return xyz_keyword(*k, msg, white);
    }
    white[0] = white[1] = white[2] = 0;
    int whites = 0;
    for (const Patch& q : patches) {
        bool is_white = true;
        for (int c = 0; c < channels; c++)
            is_white = is_white && q.device[c] == (channels == 3 ? scale : 0.0);
        if (is_white)
            white[0] += q.X, white[1] += q.Y, white[2] += q.Z, whites++;
    }
    if (whites)
        for (int c = 0; c < 3; c++)
            white[c] = white[c] / whites;
    else
        for (const Patch& q : patches)
            if (q.Y > white[1])
                white[0] = q.X, white[1] = q.Y, white[2] = q.Z;
    if (!(std::isfinite(white[0]) && std::isfinite(white[1]) && std::isfinite(white[2])))
        return msg.fail(0, "the white's XYZ are too large to add");
    if (!(white[1] > 0))
        return msg.fail(0, "no patch has a positive Y");
    if (const CgatsKeyword* k = keyword(file, t, "LUMINANCE_XYZ_CDM2")) {
        double absolute[3];
        if (!xyz_keyword(*k, msg, absolute))
            return false;
        luminance = absolute[1];
    } else if (channels == 3 && whites && std::fabs(white[1] - 1.0) > 0.005 &&
               std::fabs(white[1] - 100.0) > 0.5) {
        luminance = white[1];
        notes.push_back(msg.name + ": XYZ read as absolute, in cd/m2 (the white's Y is " +
                        number_text(white[1]) + ", neither 1 nor 100)");
    }
    return true;
}

} // namespace

// The standard's layout of a display's volume measurement: the 602 patches of the RGB
// cube's surface at 11 levels an edge, each once, the levels rising and alike in R, G and
// B, and Y rising along each edge from black to a primary. False at the first patch that
// breaks it (its line), or at the data's end for a count.
static bool check_surface_layout(const std::vector<Patch>& p, const CgatsTable& table, double scale,
                                 const Messages& msg)
{
    const std::vector<int>& lines = table.row_lines;
    constexpr int levels = 11, points = 602;
    if (p.size() != (size_t)points)
        return msg.fail(table.end_line, std::to_string(p.size()) +
                                            " patches: a display's volume measurement has 602 "
                                            "(the RGB cube's surface at 11 levels an edge)");
    // The grid: each channel's levels are its values along its edge from black (the other
    // two at 0), which must be 11, from 0 to the device maximum, the same for R, G and B.
    std::vector<std::pair<double, size_t>> edge[3]; // (level, row), black on every edge
    for (size_t r = 0; r < p.size(); r++)
        for (int c = 0; c < 3; c++)
            if (p[r].device[(c + 1) % 3] == 0 && p[r].device[(c + 2) % 3] == 0)
                edge[c].push_back({p[r].device[c], r});
    for (int c = 0; c < 3; c++) {
        std::stable_sort(edge[c].begin(), edge[c].end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        const std::string name = std::string(1, "RGB"[c]);
        for (size_t k = 1; k < edge[c].size(); k++)
            if (edge[c][k].first == edge[c][k - 1].first)
                return msg.fail(lines[edge[c][k].second], "the same device values twice");
        bool same = edge[c].size() == (size_t)levels && edge[c].back().first == scale;
        for (size_t k = 0; same && k < edge[c].size(); k++)
            same = edge[c][k].first == edge[0][k].first;
        if (!same)
            return msg.fail(edge[c].empty() ? table.end_line : lines[edge[c].back().second],
                            "the " + name + " edge from black has " +
                                std::to_string(edge[c].size()) + " levels up to " +
                                number_text(edge[c].empty() ? 0.0 : edge[c].back().first) +
                                ": expected the same 11 on every edge, 0 to " + number_text(scale));
        // The display's response along it: Y rising with the device value, else the
        // device values and colours do not belong together.
        for (size_t k = 1; k < edge[c].size(); k++)
            if (!(p[edge[c][k].second].Y > p[edge[c][k - 1].second].Y))
                return msg.fail(lines[edge[c][k].second], "Y does not rise along the " + name +
                                                              " edge from black (at " +
                                                              number_text(edge[c][k].first) + ")");
    }
    std::vector<double> grid(levels);
    for (int k = 0; k < levels; k++)
        grid[k] = edge[0][k].first;
    // Every patch on that grid's surface, each point once.
    std::vector<char> seen(levels * levels * levels, 0);
    for (size_t r = 0; r < p.size(); r++) {
        int g[3];
        for (int c = 0; c < 3; c++) {
            const auto at = std::find(grid.begin(), grid.end(), p[r].device[c]);
            g[c] = at == grid.end() ? -1 : (int)(at - grid.begin());
        }
        if (g[0] < 0 || g[1] < 0 || g[2] < 0)
            return msg.fail(lines[r], "device values off the grid's 11 levels");
        const bool surface = g[0] == 0 || g[1] == 0 || g[2] == 0 || g[0] == levels - 1 ||
                             g[1] == levels - 1 || g[2] == levels - 1;
        if (!surface)
            return msg.fail(lines[r], "a patch inside the cube, not on its surface");
        char& s = seen[(g[0] * levels + g[1]) * levels + g[2]];
        if (s)
            return msg.fail(lines[r], "the same device values twice");
        s = 1;
    }
    return true;
}

// The patches' values, each checked where it is; `top` gets the largest device value and
// `top_line` its line.
static bool read_patches(const CgatsTable& table, const Fields& f, double Xn, double Zn,
                         const Messages& msg, std::vector<Patch>& patches, double& top,
                         int& top_line)
{
    patches.assign(table.rows(), Patch{});
    const char* const* device_name = device_names[f.channels == 4];
    top = 0;
    for (size_t r = 0; r < table.rows(); r++) {
        const int line = table.row_lines[r];
        Patch& q = patches[r];
        auto number = [&](int field, const char* what, double& v) {
            if (parse_number(table.value(r, field), v))
                return true;
            return msg.fail(line,
                            quoted(table.value(r, field)) + " is not a number (" + what + ")");
        };
        for (int c = 0; c < f.channels; c++) {
            if (!number(f.device[c], device_name[c], q.device[c]))
                return false;
            if (q.device[c] < 0)
                return msg.fail(line, "negative device value " +
                                          quoted(table.value(r, f.device[c])) + " (" +
                                          device_name[c] + ")");
            if (q.device[c] > top)
                top = q.device[c], top_line = line;
        }
        double v[3];
        static const char* const xyz[3] = {"XYZ_X", "XYZ_Y", "XYZ_Z"};
        static const char* const lab[3] = {"LAB_L", "LAB_A", "LAB_B"};
        for (int c = 0; c < 3; c++)
            if (!number(f.colour[c], f.lab ? lab[c] : xyz[c], v[c]))
                return false;
        if (f.lab)
            lab_to_xyz(Lab{v[0], v[1], v[2]}, Xn, Zn, q.X, q.Y, q.Z);
        else
            q.X = v[0], q.Y = v[1], q.Z = v[2];
        const double t[3] = {q.X, q.Y, q.Z};
        for (int c = 0; c < 3; c++)
            if (t[c] < 0 || !std::isfinite(t[c]))
                return msg.fail(line, f.lab ? std::string("L*a*b* gives a negative ") + "XYZ"[c]
                                            : std::string("negative ") + xyz[c] + " " +
                                                  quoted(table.value(r, f.colour[c])));
    }
    return true;
}

// The solid of the patches, when they hold one: an RGB grid of the cube's surface, a
// press's faces for CMYK. False with the reason (why there is none) otherwise.
static bool solid_of(const std::vector<Patch>& patches, int channels, double scale, Mesh& solid,
                     std::vector<double>& levels, std::string& reason)
{
    if (channels == 3) {
        if (!grid_levels(patches, scale, levels, reason))
            return false;
        Gap gap;
        if (cube_surface(patches, levels, solid, gap))
            return true;
        const size_t n = levels.size();
        reason = "the surface of the " + std::to_string(n) + "-level grid (" +
                 number_text(levels[0]) + ", " + number_text(levels[1]) +
                 (n > 2 ? ", .., " + number_text(levels[n - 1]) : std::string()) + ") lacks " +
                 std::to_string(gap.missing) + " of its " + std::to_string(gap.points) +
                 " points, the first at RGB " + number_text(gap.first[0]) + " " +
                 number_text(gap.first[1]) + " " + number_text(gap.first[2]);
        return false;
    }
    std::vector<DevicePatch> device(patches.size());
    for (size_t r = 0; r < patches.size(); r++) {
        for (int c = 0; c < 4; c++)
            device[r].device[c] = patches[r].device[c] / scale;
        device[r].X = patches[r].X, device[r].Y = patches[r].Y, device[r].Z = patches[r].Z;
    }
    return press_solid(device, solid, reason);
}

static bool read_cgats(const void* data, std::size_t size, const std::string& name, Measurements& m,
                       std::string& error, Need need)
{
    const Messages msg{name, error};
    const std::string_view text((const char*)data, data ? size : 0);
    if (text.empty())
        return msg.fail(0, "empty file");
    if (text.size() > max_input_bytes)
        return msg.fail(0, "larger than " + std::to_string(max_input_bytes >> 20) + " MiB");
    CgatsFile file;
    CgatsError e;
    if (!parse_cgats(text, file, e))
        return msg.fail(e.line, e.reason);
    Fields f;
    const size_t t = table_of(file, f);
    static const CgatsTable none;
    const CgatsTable& table = file.tables.empty() ? none : file.tables[t];
    if (!f.channels)
        return msg.fail(table.format_line, "no device values (fields RGB_R, RGB_G, RGB_B or "
                                           "CMYK_C, CMYK_M, CMYK_Y, CMYK_K)");
    if (!f.has_colour)
        return msg.fail(table.format_line,
                        "no colours (fields XYZ_X, XYZ_Y, XYZ_Z or LAB_L, LAB_A, LAB_B)");
    if (table.rows() == 0)
        return msg.fail(table.data_line, "no patches");
    double Xn = 1, Zn = 1;
    if (f.lab && !lab_white(file, table, msg, Xn, Zn))
        return false;
    std::vector<Patch> patches;
    double top = 0, scale = 100;
    int top_line = 0;
    Measurements out;
    if (!read_patches(table, f, Xn, Zn, msg, patches, top, top_line) ||
        !device_scale(top, top_line, msg, scale, out.notes))
        return false;
    if (need == Need::layout602) {
        if (f.channels != 3 || f.lab)
            return msg.fail(table.format_line, "a display's volume measurement needs the fields "
                                               "RGB_R, RGB_G, RGB_B and XYZ_X, XYZ_Y, XYZ_Z");
        if (!check_surface_layout(patches, table, scale, msg))
            return false;
    }
    double white[3];
    if (!white_of(file, table, patches, f.channels, scale, msg, white, out.white_luminance,
                  out.notes))
        return false;

    out.patches.reserve(patches.size());
    std::vector<Point2d> xy;
    std::vector<double> device, xyz;
    device.reserve(patches.size() * f.channels);
    xyz.reserve(patches.size() * 3);
    for (size_t r = 0; r < patches.size(); r++) {
        Patch& q = patches[r];
        q.X = q.X / white[1], q.Y = q.Y / white[1], q.Z = q.Z / white[1];
        if (!std::isfinite((q.X + q.Y) + q.Z))
            return msg.fail(table.row_lines[r],
                            "XYZ too large for the white's Y " + number_text(white[1]) +
                                ": not a colour of this device");
        const std::string label =
            f.id >= 0 ? printable(table.value(r, f.id)) : std::to_string(r + 1);
        out.patches.push_back({label, q.X, q.Y, q.Z});
        const double s = q.X + q.Y + q.Z;
        if (s > 0)
            xy.push_back({q.X / s, q.Y / s});
        for (int c = 0; c < f.channels; c++)
            device.push_back(q.device[c] / scale);
        xyz.insert(xyz.end(), {q.X, q.Y, q.Z});
    }
    out.channels = f.channels;
    out.device = device;
    Gamut& g = out.gamut;
    g.key = file_stem(name);
    g.white_luminance = out.white_luminance;
    const CgatsKeyword* descriptor = keyword(file, table, "DESCRIPTOR");
    // A tool's boilerplate names no gamut: every file of Argyll's dispread and chartread
    // says "Argyll Calibration Target chart information 3".
    const bool boilerplate =
        descriptor && (descriptor->value.rfind("Argyll Calibration Target chart information", 0) == 0 ||
                       descriptor->value.rfind("Argyll Device Calibration", 0) == 0);
    g.name = descriptor && !descriptor->value.empty() && !boilerplate ? printable(descriptor->value)
                                                                      : g.key;
    // The white's chromaticity from its XYZ relative to its Y, which stays finite whatever
    // the scale (a white of 1e308 would overflow its sum, one of 1e-300 lose its digits).
    const double wx = white[0] / white[1], wz = white[2] / white[1], ws = (wx + 1.0) + wz;
    g.white = {wx / ws, 1.0 / ws};
    const char* named = named_white(g.white, 0.005); // a paper's or a panel's, as measured
    g.white_name = named != nullptr ? named : "measured";
    g.matrix = false;
    // The outline from the colours at full drive, where noise near black cannot widen it.
    g.outline = full_drive_outline(f.channels, device, xyz);
    if (g.outline.empty())
        g.outline = convex_hull(xy);
    std::vector<double> levels;
    std::string reason;
    out.has_solid = solid_of(patches, f.channels, scale, g.solid, levels, reason);
    if (!out.has_solid)
        g.solid = Mesh{};
    if (need == Need::solid) {
        if (!out.has_solid)
            return msg.fail(0, "no solid: " + reason);
        if (f.channels == 3 && !edges_rise(patches, table.row_lines, levels, msg))
            return false;
    }
    m = std::move(out);
    return true;
}

bool read_measurements(const std::string& path, Measurements& m, std::string& error)
{
    std::string bytes;
    if (!read_file(path, bytes, error))
        return false;
    return read_measurements_memory(bytes.data(), bytes.size(), path, m, error);
}

bool read_measurements_memory(const void* data, std::size_t size, const std::string& name,
                              Measurements& m, std::string& error)
{
    return read_cgats(data, size, name, m, error, Need::points);
}

bool read_solid_measurements(const std::string& path, Measurements& m, std::string& error)
{
    std::string bytes;
    if (!read_file(path, bytes, error))
        return false;
    return read_solid_measurements_memory(bytes.data(), bytes.size(), path, m, error);
}

bool read_solid_measurements_memory(const void* data, std::size_t size, const std::string& name,
                                    Measurements& m, std::string& error)
{
    return read_cgats(data, size, name, m, error, Need::solid);
}

bool read_surface_measurements_memory(const void* data, std::size_t size, const std::string& name,
                                      Measurements& m, std::string& error)
{
    return read_cgats(data, size, name, m, error, Need::layout602);
}

bool read_surface_measurements(const std::string& path, Measurements& m, std::string& error)
{
    std::string bytes;
    if (!read_file(path, bytes, error))
        return false;
    return read_surface_measurements_memory(bytes.data(), bytes.size(), path, m, error);
}
