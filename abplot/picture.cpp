// The pictures' options, their gamuts and the parts they share.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "abplot/common.h"
#include "colorimetry/colorimetry.h"
#include "overlay/overlay.h"
#include "scene/scene.h"

const char* const picture_usage =
    "  --slice L       the a*b* section at lightness L* = L (0 < L < 100) of the spaces\n"
    "                  of --overlay and the user's gamuts (the four display models when\n"
    "                  none is given) and of the optimal colour solid, in CIELAB D50\n"
    "  --rings G[,R]   the gamut rings of G, with the outer ring of the reference R\n"
    "                  dashed: built-in spaces as --overlay names them, optimal (the\n"
    "                  optimal solid under D50), pointer (Pointer's gamut) or the key of\n"
    "                  a user's gamut\n"
    "  --intersection  with --rings G,R: the rings of the intersection too, dotted\n"
    "  --size WxH      the picture's size, 320x240 to 4000x4000 (default 800x600)\n"
    "                  With -o NAME.svg the picture is written as SVG, its text as text.\n";

// A decimal number and nothing else, finite.
static bool number(const char* s, double& v)
{
    char* end = nullptr;
    v = std::strtod(s, &end);
    return *s != '\0' && end != s && *end == '\0' && std::isfinite(v);
}

static bool size_value(const std::string& s, int& w, int& h)
{
    const size_t x = s.find('x');
    if (x == std::string::npos || x == 0 || x + 1 == s.size() || x > 5 || s.size() - x > 6)
        return false;
    for (size_t i = 0; i < s.size(); i++)
        if (i != x && (s[i] < '0' || s[i] > '9'))
            return false;
    w = std::atoi(s.substr(0, x).c_str());
    h = std::atoi(s.substr(x + 1).c_str());
    return true;
}

bool take_picture_option(int argc, const char* const* argv, int& i, PictureRequest& r,
                         bool& taken, std::string& error)
{
    const std::string arg = argv[i];
    taken = arg == "--slice" || arg == "--rings" || arg == "--size" || arg == "--intersection";
    if (!taken)
        return true;
    if (arg == "--intersection") {
        r.intersection = true;
        return true;
    }
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = arg + " needs a value";
        return false;
    }
    const std::string value = argv[++i];
    if (arg == "--slice") {
        double L;
        if (!number(value.c_str(), L) || !(L > 0.0 && L < 100.0)) {
            error = "--slice takes a lightness L* between 0 and 100, not '" + value + "'";
            return false;
        }
        r.kind = PictureRequest::Kind::slice;
        r.lightness = L;
        return true;
    }
    if (arg == "--size") {
        if (!size_value(value, r.width, r.height)) {
            error = "--size takes WIDTHxHEIGHT in pixels, such as 800x600, not '" + value + "'";
            return false;
        }
        return true;
    }
    const std::vector<std::string> names = comma_list(value);
    r.kind = PictureRequest::Kind::rings;
    r.gamut = names[0];
    r.reference = names.size() > 1 ? names[1] : "";
    if (names.size() > 2 || r.gamut.empty() || (names.size() == 2 && r.reference.empty())) {
        error = "--rings takes GAMUT or GAMUT,REFERENCE, not '" + value + "'";
        return false;
    }
    return true;
}

bool check_picture_request(const PictureRequest& r, std::string& error)
{
    if (r.intersection && (r.kind != PictureRequest::Kind::rings || r.reference.empty()))
        error = "--intersection needs --rings GAMUT,REFERENCE";
    else if ((r.width != 800 || r.height != 600) && r.kind == PictureRequest::Kind::none)
        error = "--size is for the pictures of --slice and --rings";
    else if (r.width < 320 || r.height < 240 || r.width > 4000 || r.height > 4000)
        error = "--size must be between 320x240 and 4000x4000";
    else
        return true;
    return false;
}

svg::Colour display_colour(const Lab& c)
{
    static const struct Srgb {
        double m[9]; // D50 XYZ -> linear sRGB
        Srgb()
        {
            const Gamut s = gamut_of(spaces[0]);
            double inv[9], cat[9];
            invert3(s.m, inv);
            const double d65[3] = {s.white.x / s.white.y, 1.0,
                                   (1.0 - s.white.x - s.white.y) / s.white.y};
            bradford(volume_d50, d65, cat); // from the white of the frames' CIELAB
            for (int r = 0; r < 3; r++)
                for (int k = 0; k < 3; k++)
                    m[3 * r + k] = (inv[3 * r] * cat[k] + inv[3 * r + 1] * cat[3 + k]) +
                                   inv[3 * r + 2] * cat[6 + k];
        }
    } srgb;
    double X, Y, Z;
    lab_to_xyz(c, volume_d50[0], volume_d50[2], X, Y, Z);
    int v[3];
    for (int r = 0; r < 3; r++) {
        double lin = (srgb.m[3 * r] * X + srgb.m[3 * r + 1] * Y) + srgb.m[3 * r + 2] * Z;
        lin = lin > 0.0 ? (lin < 1.0 ? lin : 1.0) : 0.0; // also NaN to 0
        // The viewer's display encoding: 255 v^(1/2.2), a straight segment near black.
        const double e = lin <= 0.00174 ? 32.0 * lin : std::pow(lin, 1.0 / 2.2);
        v[r] = std::min(255, (int)(255.0 * e));
    }
    return {v[0], v[1], v[2]};
}

const OptimalSolid& optimal_d50()
{
    static std::unique_ptr<OptimalSolid> s;
    if (!s) {
        const std::string illuminant = selected_illuminant();
        const int observer = selected_observer();
        set_selection("D50", 2);
        prepare_tables();
        s = std::make_unique<OptimalSolid>(optimal_from_tables());
        set_selection(illuminant.c_str(), observer);
        apply_selection();
    }
    return *s;
}

std::string fit(const std::string& name, int chars)
{
    if ((int)name.size() <= chars)
        return name;
    return chars <= 2 ? name.substr(0, chars < 0 ? 0 : chars) : name.substr(0, chars - 2) + "..";
}

std::string grouped(double v)
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.0f", std::isfinite(v) ? std::fabs(v) : 0.0);
    std::string out;
    const size_t n = std::strlen(digits);
    for (size_t i = 0; i < n; i++) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ' ';
        out += digits[i];
    }
    return (v < 0 ? "-" : "") + out;
}

std::string percent(double share)
{
    char t[32];
    std::snprintf(t, sizeof t, "%.1f %%", 100.0 * share);
    return t;
}

// A name of the rings: a built-in space, optimal, pointer, or a user's gamut's key.
static bool find_gamut(const std::string& name, const std::vector<Gamut>& user,
                       PictureGamut& p, std::string& error)
{
    if (name == "optimal") {
        p.kind = PictureGamut::Kind::optimal;
        p.name = "Optimal solid D50";
        return true;
    }
    if (name == "pointer") {
        p.kind = PictureGamut::Kind::pointer;
        p.name = "Pointer's gamut";
        return true;
    }
    for (const Gamut& g : user)
        if (same_key(g.key, name)) {
            if (!has_solid(g)) {
                error = "'" + name + "' has no solid: its patches do not hold the device's surface";
                return false;
            }
            p.gamut = g;
            p.name = g.name;
            return true;
        }
    const int space = find_space(name);
    if (space < 0) {
        error = "--rings: '" + name + "' is none of 1..5, srgb, p3-d65, adobe-rgb, rec2020, "
                "model5, ntsc, dci-p3, prophoto, acescg, optimal, pointer" +
                (user.empty() ? std::string("") : ", " + key_list(user));
        return false;
    }
    p.gamut = gamut_of(spaces[space]);
    p.name = spaces[space].name;
    return true;
}

bool make_figure(const PictureRequest& r, const std::vector<int>& overlay,
                 const std::vector<Gamut>& user, Figure& f, std::string& error)
{
    if (r.kind == PictureRequest::Kind::rings) {
        PictureGamut g, ref;
        if (!find_gamut(r.gamut, user, g, error) ||
            (!r.reference.empty() && !find_gamut(r.reference, user, ref, error)))
            return false;
        return rings_figure(r, g, r.reference.empty() ? nullptr : &ref, f, error);
    }
    std::vector<PictureGamut> list;
    auto builtin = [&](int space) {
        PictureGamut p;
        const char* name = overlay_name(space);
        int c[3];
        outline_colour((int)list.size(), c); // the diagrams' colours, in the legend's order
        if (space == overlay_pointer) {
            p.kind = PictureGamut::Kind::pointer;
            p.name = "Pointer's gamut";
        } else {
            p.gamut = gamut_of(spaces[space]);
            p.name = name;
        }
        p.colour = {c[0], c[1], c[2]};
        list.push_back(p);
    };
    for (int space : overlay)
        builtin(space);
    for (size_t i = 0; i < user.size(); i++) {
        // a measurement file without a solid has no section, but its legend says so and its
        // patches near the section are drawn
        PictureGamut p;
        p.gamut = user[i];
        p.name = user[i].name;
        int c[3];
        outline_colour((int)(overlay.size() + i), c); // as on the diagrams
        p.colour = {c[0], c[1], c[2]};
        list.push_back(p);
    }
    if (list.empty())
        for (int space = 0; space < 4; space++)
            builtin(space);
    PictureGamut optimal;
    optimal.kind = PictureGamut::Kind::optimal;
    optimal.name = "Optimal solid D50";
    optimal.colour = {0, 0, 0};
    list.push_back(optimal);
    return slice_figure(r, list, f, error);
}
