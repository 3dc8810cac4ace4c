// --space NAME=xr,yr,xg,yg,xb,yb,xw,yw: an RGB space from the chromaticities of its
// primaries and white, its matrix formed exactly as the built-in spaces' are.
#include <cmath>

#include "input/input.h"
#include "input/text.h"

constexpr std::size_t max_space_name = 32;

static bool name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// One number, the whole field, with no '+' in front.
static bool parse_field(const std::string& field, double& v)
{
    return (field.empty() || field[0] != '+') && parse_number(field, v);
}

// The chromaticities that make an RGB space: 0 < x and 0 < y for all, and for the white
// x + y <= 1 (z >= 0, a real colour). A primary may lie beyond the spectral locus with a
// negative z, as ACEScg's red does (x + y = 1.006): imaginary primaries are how wide
// working spaces are defined.
static std::string chromaticity_fault(Point2d c, bool white)
{
    if (!(c.x > 0))
        return "x must be above 0";
    if (!(c.y > 0))
        return "y must be above 0";
    if (white && !(c.x + c.y <= 1))
        return "x + y must be at most 1";
    return "";
}

// Whether c lies on the line through a and b: their cross product within rounding of 0,
// relative to the products it is the difference of (an exact zero is rare in doubles).
static bool collinear(Point2d a, Point2d b, Point2d c)
{
    const double p = (b.x - a.x) * (c.y - a.y), q = (c.x - a.x) * (b.y - a.y);
    return !(std::fabs(p - q) > 1e-12 * (std::fabs(p) + std::fabs(q)));
}

bool checked_matrix_gamut(const std::string& key, const std::string& name, Point2d red,
                          Point2d green, Point2d blue, const std::string& white_name, Point2d white,
                          Gamut& g, std::string& reason)
{
    // Collinear primaries make rgb_to_xyz's matrix of primaries singular, and a white on
    // the line through two of them gives the third no weight: either way no RGB space.
    const Point2d p[3] = {red, green, blue};
    const char* what[3] = {"red", "green", "blue"};
    if (collinear(red, green, blue)) {
        reason = "the primaries lie on one line";
        return false;
    }
    for (int i = 0; i < 3; i++) {
        const int j = (i + 1) % 3;
        if (collinear(p[i], p[j], white)) {
            reason = std::string("the white lies on the line through the ") + what[i] + " and " +
                     what[j] + " primaries";
            return false;
        }
    }
    // A white outside the primaries' triangle needs a negative amount of one of them: no
    // display makes it, and its solid is no solid (its matrix turns the cube inside out,
    // and nearly collinear primaries blow its corners up without bound).
    auto side = [](Point2d a, Point2d b, Point2d c) {
        return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    };
    const double turn = side(red, green, blue);
    for (int i = 0; i < 3; i++)
        if (!(side(p[i], p[(i + 1) % 3], white) * turn > 0)) {
            reason = "the white lies outside the primaries' triangle: no mixture of them makes it";
            return false;
        }
    // rgb_to_xyz inverts its matrix of primaries unchecked: make sure it can.
    double P[9], Pinv[9];
    for (int i = 0; i < 3; i++) {
        P[i] = p[i].x / p[i].y;
        P[3 + i] = 1.0;
        P[6 + i] = (1.0 - p[i].x - p[i].y) / p[i].y;
    }
    if (!invert3(P, Pinv)) {
        reason = "the primaries give no invertible matrix";
        return false;
    }
    Gamut made = matrix_gamut(key, name, red, green, blue, white_name, white);
    double inv[9];
    bool finite = true;
    for (double v : made.m)
        finite = finite && std::isfinite(v);
    if (!finite || !invert3(made.m, inv)) {
        reason = "the primaries and the white give no invertible matrix of finite numbers";
        return false;
    }
    g = std::move(made);
    return true;
}

bool parse_space(const std::string& value, Gamut& g, std::string& error)
{
    const std::size_t eq = value.find('=');
    if (eq == std::string::npos) {
        error = "--space needs NAME=xr,yr,xg,yg,xb,yb,xw,yw, not '" + value + "'";
        return false;
    }
    const std::string name = value.substr(0, eq);
    bool name_ok = !name.empty() && name.size() <= max_space_name;
    for (char c : name)
        name_ok = name_ok && name_char(c);
    if (!name_ok) {
        error = "--space: the name '" + name + "' must be 1 to " + std::to_string(max_space_name) +
                " letters, digits, '-', '_' or '.'";
        return false;
    }
    const std::string prefix = "--space " + name + ": ";

    const std::vector<std::string> fields = comma_list(value.substr(eq + 1));
    if (fields.size() != 8) {
        error = prefix + "8 numbers xr,yr,xg,yg,xb,yb,xw,yw, not " + std::to_string(fields.size());
        return false;
    }
    double v[8];
    for (int i = 0; i < 8; i++)
        if (!parse_field(fields[i], v[i])) {
            error = prefix + "'" + fields[i] + "' is not a finite number";
            return false;
        }

    const char* what[4] = {"red", "green", "blue", "white"};
    const Point2d c[4] = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}};
    for (int i = 0; i < 4; i++) {
        const std::string fault = chromaticity_fault(c[i], i == 3);
        if (!fault.empty()) {
            error = prefix + "the " + what[i] + " chromaticity: " + fault;
            return false;
        }
    }
    std::string reason;
    // The white named after a built-in space's white at the same chromaticity (within
    // 0.0005), so that the tables say D65 for a D65 display; "given" otherwise.
    std::string white_name = "given";
    for (const Space& sp : spaces)
        if (std::fabs(sp.white.x - c[3].x) <= 0.0005 && std::fabs(sp.white.y - c[3].y) <= 0.0005) {
            white_name = sp.white_name;
            break;
        }
    if (!checked_matrix_gamut(name, name, c[0], c[1], c[2], white_name, c[3], g, reason)) {
        error = prefix + reason;
        return false;
    }
    return true;
}
