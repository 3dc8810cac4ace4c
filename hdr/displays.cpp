// Displays in absolute units: additive models from a space and its luminances, from SMPTE
// ST 2086 mastering metadata or from five measured patches; a measurement file's surface
// in cd/m2; the built-in references.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hdr/hdr.h"

static std::string number_text(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

// 0 <= black < peak <= 10,000, all finite.
static bool check_luminances(double peak, double black, std::string& reason)
{
    if (!std::isfinite(peak) || !std::isfinite(black))
        reason = "luminances must be finite";
    else if (peak <= 0 || black < 0)
        reason = "luminances must not be negative, and the peak above 0 (peak " +
                 number_text(peak) + ", black " + number_text(black) + " cd/m2)";
    else if (peak < min_peak)
        reason = "peak " + number_text(peak) + " cd/m2 below " + number_text(min_peak) +
                 ": no display";
    else if (peak > max_luminance)
        reason = "peak " + number_text(peak) + " cd/m2 beyond PQ's 10000";
    else if (black >= peak)
        reason = "black " + number_text(black) + " cd/m2 at or above the peak " + number_text(peak);
    else
        return true;
    return false;
}

static void white_xyz(const HdrDisplay& d, double w[3])
{
    for (int r = 0; r < 3; r++)
        w[r] = d.black[r] + ((d.m[3 * r] + d.m[3 * r + 1]) + d.m[3 * r + 2]);
}

bool additive_display(const std::string& key, const std::string& name, const Gamut& space,
                      double peak, double black, HdrDisplay& d, std::string& reason)
{
    if (!check_luminances(peak, black, reason))
        return false;
    if (!space.matrix) {
        reason = space.key + " is not an RGB space given by its primaries";
        return false;
    }
    HdrDisplay out;
    out.key = key, out.name = name;
    out.additive = true;
    const double w[3] = {space.white.x / space.white.y, 1.0,
                         (1.0 - space.white.x - space.white.y) / space.white.y};
    for (int k = 0; k < 9; k++)
        out.m[k] = (peak - black) * space.m[k];
    for (int r = 0; r < 3; r++)
        out.black[r] = black * w[r];
    white_xyz(out, out.white);
    out.peak = peak, out.black_luminance = black;
    d = std::move(out);
    return true;
}

// A comma-separated list of numbers, every one of them finite; `bad` gets an item that is
// a number but not finite.
static bool numbers(const std::string& text, std::vector<double>& v, std::string& bad)
{
    v.clear();
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        const std::string item =
            text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        char* end = nullptr;
        errno = 0;
        const double x = std::strtod(item.c_str(), &end);
        if (item.empty() || end == item.c_str() || *end != '\0')
            return false;
        if ((errno == ERANGE && std::fabs(x) > 1) || !std::isfinite(x)) {
            bad = item;
            return false;
        }
        v.push_back(x);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

static bool valid_key(const std::string& k)
{
    if (k.empty() || k.size() > 32)
        return false;
    for (char c : k)
        if (!(std::isalnum((unsigned char)c) || c == '-' || c == '_' || c == '.'))
            return false;
    return true;
}

bool parse_display(const std::string& value, const std::vector<Gamut>& spaces, HdrDisplay& d,
                   std::string& error)
{
    const std::string head = "--display " + value + ": ";
    const size_t eq = value.find('=');
    const std::string key = value.substr(0, eq);
    if (eq == std::string::npos || !valid_key(key)) {
        error = head + "expected NAME=SPACE,PEAK,BLACK or NAME=st2086:Rx,Ry,Gx,Gy,Bx,By,Wx,Wy,"
                       "MAX,MIN (NAME: letters, digits, '-', '_', '.', at most 32)";
        return false;
    }
    const std::string rest = value.substr(eq + 1);
    std::string reason;
    std::vector<double> v;
    if (rest.rfind("st2086:", 0) == 0) {
        std::string bad;
        if (!numbers(rest.substr(7), v, bad) || v.size() != 10) {
            if (!bad.empty()) {
                error = head + "'" + bad + "' is not a finite number";
                return false;
            }
            error = head + "st2086: takes ten numbers, Rx,Ry,Gx,Gy,Bx,By,Wx,Wy (chromaticities) "
                           "and MAX,MIN (cd/m2)";
            return false;
        }
        for (int i = 0; i < 8; i++)
            if (!(v[i] >= 0 && v[i] <= 1) || (i % 2 == 1 && v[i] == 0)) {
                error = head + "chromaticity " + number_text(v[i]) + " outside 0..1 (or a y of 0)";
                return false;
            }
        Gamut g;
        if (!checked_matrix_gamut(key, key, {v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, "given",
                                  {v[6], v[7]}, g, reason) ||
            !additive_display(key, key, g, v[8], v[9], d, reason)) {
            error = head + reason;
            return false;
        }
        d.name = key + " (ST 2086, " + number_text(v[8]) + " cd/m2)";
        return true;
    }
    const size_t comma = rest.find(',');
    const std::string space = rest.substr(0, comma);
    int which = -1;
    for (size_t i = 0; i < spaces.size() && which < 0; i++)
        if (same_key(spaces[i].key, space) ||
            (i < (size_t)space_count && find_space(space) == (int)i))
            which = (int)i;
    std::string bad;
    if (comma != std::string::npos && !numbers(rest.substr(comma + 1), v, bad) && !bad.empty()) {
        error = head + "'" + bad + "' is not a finite number";
        return false;
    }
    if (comma == std::string::npos || !numbers(rest.substr(comma + 1), v, bad) || v.size() != 2) {
        error = head + "expected SPACE,PEAK,BLACK (luminances in cd/m2)";
        return false;
    }
    if (which < 0) {
        error = head + "no space '" + space + "': one of " + key_list(spaces);
        return false;
    }
    if (!additive_display(key, key, spaces[which], v[0], v[1], d, reason)) {
        error = head + reason;
        return false;
    }
    d.name = key + " (" + spaces[which].name + ", " + number_text(v[0]) + " cd/m2)";
    return true;
}

bool measured_display(const Measurements& m, HdrDisplay& d, std::string& reason)
{
    if (!m.has_solid || m.gamut.solid.triangles.empty()) {
        reason = "no solid";
        return false;
    }
    if (!(m.white_luminance > 0)) {
        reason = "no absolute luminance (LUMINANCE_XYZ_CDM2, or XYZ in cd/m2)";
        return false;
    }
    const double L = m.white_luminance;
    HdrDisplay out;
    out.key = m.gamut.key, out.name = m.gamut.name;
    out.measured = m.gamut.solid;
    double black = -1;
    for (size_t v = 0; v < out.measured.xyz.size(); v++) {
        out.measured.xyz[v] = out.measured.xyz[v] * L;
        if (!std::isfinite(out.measured.xyz[v])) {
            reason = "a colour too large at the white's luminance " + number_text(L);
            return false;
        }
    }
    // Black: the mean of the patches at RGB 0, 0, 0 (the lowest patch where the file's
    // device values are not at hand).
    int blacks = 0;
    double sum = 0.0;
    for (size_t p = 0; m.channels == 3 && 3 * p + 2 < m.device.size(); p++)
        if (m.device[3 * p] == 0 && m.device[3 * p + 1] == 0 && m.device[3 * p + 2] == 0)
            sum += m.patches[p].Y, blacks++;
    if (blacks)
        black = sum / blacks;
    else
        for (const ColourPoint& p : m.patches)
            if (black < 0 || p.Y < black)
                black = p.Y;
    const double w[3] = {m.gamut.white.x / m.gamut.white.y, 1.0,
                         (1.0 - m.gamut.white.x - m.gamut.white.y) / m.gamut.white.y};
    for (int r = 0; r < 3; r++)
        out.white[r] = w[r] * L;
    if (!check_luminances(L, black * L, reason))
        return false;
    out.peak = L, out.black_luminance = black * L;
    out.levels = (int)std::lround(std::sqrt((out.measured.vertex_count() - 2) / 6.0)) + 1;
    d = std::move(out);
    return true;
}

bool five_point_display(const Measurements& m, HdrDisplay& d, std::string& reason)
{
    if (m.channels != 3 || m.device.size() != 3 * m.patches.size()) {
        reason = "five measurements need RGB device values";
        return false;
    }
    if (!(m.white_luminance > 0)) {
        reason = "no absolute luminance (LUMINANCE_XYZ_CDM2, or XYZ in cd/m2)";
        return false;
    }
    // Red, green, blue, white, black: the means of the patches at those device values.
    static const double corner[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0}};
    static const char* const names[5] = {"red", "green", "blue", "white", "black"};
    double xyz[5][3] = {};
    for (int k = 0; k < 5; k++) {
        int count = 0;
        for (size_t p = 0; p < m.patches.size(); p++) {
            const double* dv = &m.device[3 * p];
            if (dv[0] == corner[k][0] && dv[1] == corner[k][1] && dv[2] == corner[k][2]) {
                xyz[k][0] += m.patches[p].X, xyz[k][1] += m.patches[p].Y,
                    xyz[k][2] += m.patches[p].Z;
                count++;
            }
        }
        if (!count) {
            reason = std::string("no ") + names[k] + " patch for the five measurements";
            return false;
        }
        for (int c = 0; c < 3; c++)
            xyz[k][c] = xyz[k][c] / count * m.white_luminance;
    }
    // The primaries above black as columns, scaled so that they add up to white - black.
    double P[9], inv[9], s[3];
    for (int c = 0; c < 3; c++)
        for (int r = 0; r < 3; r++)
            P[3 * r + c] = xyz[c][r] - xyz[4][r];
    const double wk[3] = {xyz[3][0] - xyz[4][0], xyz[3][1] - xyz[4][1], xyz[3][2] - xyz[4][2]};
    if (!invert3(P, inv)) {
        reason = "the primaries above black lie in one plane";
        return false;
    }
    for (int r = 0; r < 3; r++)
        s[r] = (inv[3 * r] * wk[0] + inv[3 * r + 1] * wk[1]) + inv[3 * r + 2] * wk[2];
    if (!(s[0] > 0 && s[1] > 0 && s[2] > 0)) {
        reason = "the white above black is not a positive mix of the primaries";
        return false;
    }
    if (!check_luminances(xyz[3][1], xyz[4][1], reason))
        return false;
    HdrDisplay out;
    out.key = m.gamut.key + "-5", out.name = m.gamut.name + " (5 points)";
    out.additive = true;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            out.m[3 * r + c] = P[3 * r + c] * s[c];
    for (int r = 0; r < 3; r++)
        out.black[r] = xyz[4][r], out.white[r] = xyz[3][r];
    out.peak = xyz[3][1], out.black_luminance = xyz[4][1];
    d = std::move(out);
    return true;
}

// clang-format off
// The references: key, name, space, peak (cd/m2).
static const struct {
    const char* key;
    const char* name;
    const char* space;
    double peak;
} references[] = {
    {"bt709-100",    "BT.709 100 cd/m2",    "srgb",    100},
    {"p3-1000",      "P3-D65 1000 cd/m2",   "p3-d65",  1000},
    {"bt2020-1000",  "BT.2020 1000 cd/m2",  "rec2020", 1000},
    {"bt2020-4000",  "BT.2020 4000 cd/m2",  "rec2020", 4000},
    {"bt2020-10000", "BT.2020 10000 cd/m2", "rec2020", 10000},
};
// clang-format on

const std::vector<std::string> hdr_reference_keys = {"bt709-100", "p3-1000", "bt2020-1000",
                                                     "bt2020-4000", "bt2020-10000"};

bool builtin_display(const std::string& key, HdrDisplay& d)
{
    for (const auto& r : references)
        if (same_key(key, r.key)) {
            std::string reason;
            return additive_display(r.key, r.name, gamut_of(spaces[find_space(r.space)]), r.peak,
                                    0.0, d, reason);
        }
    return false;
}
