// Outlines of RGB spaces' chromaticity triangles (and of Pointer's gamut) over a finished
// frame, for comparing spaces, with a legend at the top right. Nothing is drawn for an empty list, so the
// frame stays the viewer's own.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gamut/gamut.h"
#include "raster/raster.h"
#include "scene/scene.h"

// clang-format off
// The outlines' colours, taken in the order the outlines are drawn (the legend's order), so
// that the outlines of one picture stay apart whatever spaces they are: white, then the
// seven colours of Okabe and Ito's palette for colour-blind readers (their black left out,
// lost on the dark casing). A ninth outline takes white again.
constexpr int outline_colours = 8;
static const int palette[outline_colours][3] = {
    { 255, 255, 255 }, // white
    { 230, 159,   0 }, // orange
    {  86, 180, 233 }, // sky blue
    {   0, 158, 115 }, // bluish green
    { 240, 228,  66 }, // yellow
    { 213,  94,   0 }, // vermilion
    { 204, 121, 167 }, // reddish purple
    {   0, 114, 178 }, // blue
};
// clang-format on

void outline_colour(int slot, int rgb[3])
{
    for (int k = 0; k < 3; k++)
        rgb[k] = palette[slot % outline_colours][k];
}

void outline_line(int x1, int y1, int x2, int y2, bool casing)
{
    if (!casing) {
        gline(x1, y1, x2, y2);
        return;
    }
    gline(x1 - 1, y1, x2 - 1, y2);
    gline(x1 + 1, y1, x2 + 1, y2);
    gline(x1, y1 - 1, x2, y2 - 1);
    gline(x1, y1 + 1, x2, y2 + 1);
}

static void outline(const Space& s, bool casing)
{
    const Point2d p[3] = {s.red, s.green, s.blue};
    int x[3], y[3];
    for (int c = 0; c < 3; c++)
        proj(p[c].x, p[c].y, 1.0, x[c], y[c]); // a chromaticity is XYZ with X + Y + Z = 1
    for (int c = 0; c < 3; c++)
        outline_line(x[c], y[c], x[(c + 1) % 3], y[(c + 1) % 3], casing);
}

void draw_legend(const char* const* names, const int (*colours)[3], int count)
{
    constexpr int glyph_width = 9, room = 36, margin = 4;
    int first = 0, row = 0;
    while (first < count) {
        int last = first, length = (int)std::strlen(names[first]);
        while (last + 1 < count && length + 2 + (int)std::strlen(names[last + 1]) <= room)
            length += 2 + (int)std::strlen(names[++last]);
        int x = width - margin - glyph_width * length;
        for (int i = first; i <= last; i++) {
            cased_string(x, 15 + 15 * row, names[i], colours[i]);
            x += glyph_width * (2 + (int)std::strlen(names[i]));
        }
        first = last + 1;
        row++;
    }
}

// Pointer's outline, dashed (every other 6 pixels of each edge, counted from its start)
// so that it reads apart from the triangles it is compared with.
static void pointer_outline(bool casing)
{
    // The table's points as they stand (a static copy would allocate; the viewer never does).
    const Point2d* const p = pointer_xy;
    for (int i = 0; i < pointer_xy_count; i++) {
        const Point2d a = p[i], b = p[(i + 1) % pointer_xy_count];
        int x1, y1, x2, y2;
        proj(a.x, a.y, 1.0, x1, y1);
        proj(b.x, b.y, 1.0, x2, y2);
        const int steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        const int dash = 6;
        for (int s = 0; s < steps; s += 2 * dash) {
            const int e = std::min(s + dash, steps);
            outline_line(x1 + (x2 - x1) * s / steps, y1 + (y2 - y1) * s / steps,
                         x1 + (x2 - x1) * e / steps, y1 + (y2 - y1) * e / steps, casing);
        }
    }
}

void overlay_outline(int space, int slot, bool casing)
{
    int c[3];
    outline_colour(slot, c);
    if (casing)
        set_colour(outline_casing, outline_casing, outline_casing);
    else
        set_colour(c[0], c[1], c[2]);
    if (space == overlay_pointer)
        pointer_outline(casing);
    else
        outline(spaces[space], casing);
}

const char* overlay_name(int space)
{
    return space == overlay_pointer ? "Pointer" : spaces[space].name;
}

void drawoverlay(const int* list, int count)
{
    const char* names[space_count + 1];
    int colours[space_count + 1][3];
    for (bool casing : {true, false})
        for (int i = 0; i < count; i++)
            overlay_outline(list[i], i, casing);
    for (int i = 0; i < count; i++) {
        names[i] = overlay_name(list[i]);
        outline_colour(i, colours[i]);
    }
    draw_legend(names, colours, count);
}
