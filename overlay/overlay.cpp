// Outlines, points and the legend of the user's gamuts, measurements and spectra.
#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <cmath>

#include "models/models.h"
#include "overlay/overlay.h"
#include "raster/raster.h"
#include "scene/scene.h"
#include "state/state.h"

static UserData data;

bool load_user_data(const InputOptions& o, std::string& error)
{
    UserInputs u;
    if (!load_inputs(o, u, error))
        return false;
    UserData d;
    d.gamuts = u.gamuts;
    d.patches = u.patches;
    d.spectra = u.spectra;
    d.solid = u.solid;
    d.notes = u.notes;
    use_user_data(d);
    if (o.any())
        extended = 1;
    return true;
}

void use_user_data(const UserData& u)
{
    data = u;
    use_user_solid(u.solid >= 0 && u.solid < (int)u.gamuts.size() ? &data.gamuts[u.solid]
                                                                   : nullptr);
}

// clang-format off
// Colours of the user's outlines, apart from the built-in spaces' palette; taken in turn.
static const int user_palette[6][3] = {
    { 255,  90,  90 }, // red
    { 110, 200, 255 }, // sky blue
    { 190, 255,  60 }, // lime
    { 220, 150, 255 }, // lilac
    { 255, 210, 150 }, // sand
    { 150, 255, 210 }, // mint
};
// clang-format on

void user_colour(int i, int rgb[3])
{
    for (int k = 0; k < 3; k++)
        rgb[k] = user_palette[i % 6][k];
}

const UserData& user_data()
{
    return data;
}

bool placeable(double X, double Y, double Z)
{
    const double S = (X + Y) + Z;
    return std::isfinite(S) && S >= 0.000001 && std::fabs(X) <= 100 * S && std::fabs(Y) <= 100 * S;
}

// The pixel of a chromaticity.
static void pixel_of(Point2d c, int& x, int& y)
{
    proj(c.x, c.y, 1.0, x, y);
}

static void outline(const std::vector<Point2d>& p)
{
    const size_t n = p.size();
    for (const Point2d& c : p)
        if (!placeable(c.x, c.y, 1.0 - c.x - c.y))
            return;
    for (size_t i = 0; i < n; i++) {
        int x1, y1, x2, y2;
        pixel_of(p[i], x1, y1);
        pixel_of(p[(i + 1) % n], x2, y2);
        gline(x1, y1, x2, y2);
    }
}

// A 3 x 3 dot in the colour's display colour, centred on its chromaticity; false when
// the colour has none (black).
static bool dot(const ColourPoint& c, int& x, int& y)
{
    if (!placeable(c.X, c.Y, c.Z))
        return false;
    proj(c.X, c.Y, (c.X + c.Y) + c.Z, x, y);
    if (x == -1 && y == -1)
        return false;
    int r, g, b;
    rgb(c.X, c.Y, c.Z, r, g, b);
    set_colour(r, g, b);
    glBegin(GL_POINTS);
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (inside(x + dx, y + dy))
                glVertex2i(x + dx, y + dy);
    glEnd();
    return true;
}

void draw_overlays(const int* list, int count)
{
    if (lab_view == 1)
        return; // chromaticity outlines have no place there; the view draws the patches
    if (data.empty()) {
        drawoverlay(list, count);
        return;
    }
    // The legend's entries: the built-in spaces', then the user's gamuts'.
    const size_t entries = (size_t)count + data.gamuts.size();
    std::vector<const char*> names(entries);
    const std::unique_ptr<int[][3]> colours = std::make_unique<int[][3]>(entries);
    for (int i = 0; i < count; i++) {
        overlay_outline(list[i]);
        overlay_legend_entry(list[i], names[i], colours[i]);
    }
    for (size_t i = 0; i < data.gamuts.size(); i++) {
        int* c = colours[count + i];
        user_colour((int)i, c);
        set_colour(c[0], c[1], c[2]);
        outline(data.gamuts[i].outline);
        names[count + i] = data.gamuts[i].name.c_str();
    }
    int x, y;
    for (const ColourPoint& p : data.patches)
        dot(p, x, y);
    for (const ColourPoint& p : data.spectra)
        if (dot(p, x, y)) {
            set_colour(204, 204, 204);
            render_string(x + 4, y - 3, p.label.c_str());
        }
    draw_legend(names.data(), colours.get(), (int)entries);
}

// A list of spaces such as "1,4,ntsc" or "srgb, rec2020", each once, in the order given.
bool parse_overlay_list(const std::string& value, std::vector<int>& list, std::string& error)
{
    list.clear();
    for (const std::string& name : comma_list(value)) {
        std::string lower = name;
        for (char& ch : lower)
            ch = (char)std::tolower((unsigned char)ch);
        const int space = lower == "pointer" ? overlay_pointer : find_space(name);
        if (space < 0) {
            error = "--overlay takes spaces 1..5, srgb, p3-d65, adobe-rgb, rec2020, model5, "
                    "ntsc, dci-p3, prophoto, acescg or pointer with commas between, not '" +
                    name + "'";
            return false;
        }
        if (std::find(list.begin(), list.end(), space) == list.end())
            list.push_back(space);
    }
    return true;
}
