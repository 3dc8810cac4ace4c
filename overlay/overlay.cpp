// Outlines, points and the legend of the user's gamuts, measurements and spectra.
#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <cmath>
#include <cstring>

#include "colorimetry/colorimetry.h"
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
    d.emission = o.spectra_options.emission;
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

void user_colour(int i, int rgb[3])
{
    outline_colour(i, rgb);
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

static void outline(const std::vector<Point2d>& p, bool casing)
{
    const size_t n = p.size();
    for (const Point2d& c : p)
        if (!placeable(c.x, c.y, 1.0 - c.x - c.y))
            return;
    for (size_t i = 0; i < n; i++) {
        int x1, y1, x2, y2;
        pixel_of(p[i], x1, y1);
        pixel_of(p[(i + 1) % n], x2, y2);
        outline_line(x1, y1, x2, y2, casing);
    }
}

// The optimal solid of the selection the loci were last computed for, made when a
// sample first asks and again for another selection.
static const OptimalSolid& optimal_now()
{
    static OptimalSolid solid;
    static std::string made_for;
    const std::string selection =
        std::string(selected_illuminant()) + "/" + std::to_string(selected_observer());
    if (selection != made_for) {
        solid = optimal_from_tables();
        made_for = selection;
    }
    return solid;
}

bool beyond_optimal(const ColourPoint& c)
{
    if (data.emission)
        return false; // lights: no surface colour they could fail to be
    return inside_optimal(optimal_now(), c.X, c.Y, c.Z, 1e-6) == Where::out;
}

// Every point of a marker's shape out to `radius` (the larger offset for a square, the
// sum of both for a diamond), in the current colour: each ring drawn over the one before.
static void marker_fill(int x, int y, bool diamond, int radius)
{
    glBegin(GL_POINTS);
    for (int dy = -radius; dy <= radius; dy++)
        for (int dx = -radius; dx <= radius; dx++) {
            const int reach = diamond ? std::abs(dx) + std::abs(dy)
                                      : std::max(std::abs(dx), std::abs(dy));
            if (reach <= radius && inside(x + dx, y + dy))
                glVertex2i(x + dx, y + dy);
        }
    glEnd();
}

// A sample's marker centred on its chromaticity: its display colour inside a light ring
// and a dark one, so that it shows on any solid and on the background; a square (the
// colour 3 x 3, 7 x 7 in all) for a colour a surface can have, a diamond (the colour out
// to 2, 9 pixels across) for one beyond the optimal solid. False when the colour has no
// place (black).
static bool marker(const ColourPoint& c, bool beyond, int& x, int& y)
{
    if (!placeable(c.X, c.Y, c.Z))
        return false;
    proj(c.X, c.Y, (c.X + c.Y) + c.Z, x, y);
    if (x == -1 && y == -1)
        return false;
    const int core = beyond ? 2 : 1;
    set_colour(outline_casing, outline_casing, outline_casing);
    marker_fill(x, y, beyond, core + 2);
    set_colour(235, 235, 235);
    marker_fill(x, y, beyond, core + 1);
    int r, g, b;
    rgb(c.X, c.Y, c.Z, r, g, b);
    set_colour(r, g, b);
    marker_fill(x, y, beyond, core);
    return true;
}

// What the diamond means, in the bottom-right corner, when a sample has one.
static void beyond_key()
{
    static const char* const text = "beyond the optimal solid";
    static const int light[3] = {235, 235, 235};
    const int x = width - 4 - 9 * (int)std::strlen(text);
    set_colour(outline_casing, outline_casing, outline_casing);
    marker_fill(x - 10, height - 9, true, 4);
    set_colour(235, 235, 235);
    marker_fill(x - 10, height - 9, true, 3);
    set_colour(128, 128, 128);
    marker_fill(x - 10, height - 9, true, 2);
    cased_string(x, height - 4, text, light);
}

// The spectra's labels beside their markers, each clear of the others and of every
// marker; one set aside is joined to its marker by a leader line.
static void sample_labels(const std::vector<const ColourPoint*>& labelled,
                          const std::vector<LabelBox>& markers,
                          const std::vector<std::pair<int, int>>& at)
{
    const size_t n = labelled.size();
    std::vector<LabelRequest> r(n);
    std::vector<LabelBox> boxes(n);
    const std::unique_ptr<bool[]> moved = std::make_unique<bool[]>(n);
    for (size_t i = 0; i < n; i++)
        r[i] = {(double)at[i].first, (double)at[i].second, 1.0, 0.0, 6.0, 180.0,
                9 * (int)labelled[i]->label.size() + 2, 14}; // with the casing
    place_labels(r.data(), (int)n, markers.data(), (int)markers.size(), boxes.data(),
                 moved.get());
    for (size_t i = 0; i < n; i++)
        if (moved[i]) {
            set_colour(235, 235, 235);
            leader_line(r[i], boxes[i], 5.0);
        }
    static const int light[3] = {235, 235, 235};
    for (size_t i = 0; i < n; i++)
        cased_string(boxes[i].x + 1, boxes[i].y + 11, labelled[i]->label.c_str(), light);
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
        names[i] = overlay_name(list[i]);
        outline_colour(i, colours[i]);
    }
    for (size_t i = 0; i < data.gamuts.size(); i++) {
        names[count + i] = data.gamuts[i].name.c_str();
        outline_colour(count + (int)i, colours[count + i]);
    }
    for (bool casing : {true, false}) { // every casing first, then every colour
        for (int i = 0; i < count; i++)
            overlay_outline(list[i], i, casing);
        for (size_t i = 0; i < data.gamuts.size(); i++) {
            const int* c = colours[count + i];
            if (casing)
                set_colour(outline_casing, outline_casing, outline_casing);
            else
                set_colour(c[0], c[1], c[2]);
            outline(data.gamuts[i].outline, casing);
        }
    }
    int x, y;
    std::vector<LabelBox> markers;
    bool any_beyond = false;
    for (const ColourPoint& p : data.patches) {
        const bool beyond = beyond_optimal(p);
        if (marker(p, beyond, x, y)) {
            markers.push_back({x - 4, y - 4, 9, 9}); // the diamond's reach; the square's is 3
            any_beyond = any_beyond || beyond;
        }
    }
    std::vector<const ColourPoint*> labelled;
    std::vector<std::pair<int, int>> at;
    for (const ColourPoint& p : data.spectra) {
        const bool beyond = beyond_optimal(p);
        if (marker(p, beyond, x, y)) {
            markers.push_back({x - 4, y - 4, 9, 9}); // the diamond's reach; the square's is 3
            labelled.push_back(&p);
            at.push_back({x, y});
            any_beyond = any_beyond || beyond;
        }
    }
    sample_labels(labelled, markers, at);
    if (any_beyond)
        beyond_key();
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
