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
// One colour per space, whatever the order asked for; all bright on the grey ground.
static_assert(overlay_pointer == space_count, "Pointer follows the spaces");
static const int palette[space_count + 1][3] = {
    { 255, 255, 255 }, // sRGB: white
    { 255,  64, 255 }, // P3-D65: magenta
    {   0, 255, 255 }, // Adobe RGB: cyan
    { 255, 255,   0 }, // Rec. 2020: yellow
    { 255, 144,   0 }, // model 5: orange
    {  96, 255,  96 }, // NTSC 1953: green
    { 255, 150, 190 }, // DCI-P3: pink
    { 130, 170, 255 }, // ProPhoto RGB: blue
    { 200, 120,  40 }, // ACEScg: brown
    { 255,   0,  96 }, // Pointer's gamut: crimson, drawn dashed
};
// clang-format on

static void outline(const Space& s)
{
    const Point2d p[3] = {s.red, s.green, s.blue};
    int x[3], y[3];
    for (int c = 0; c < 3; c++)
        proj(p[c].x, p[c].y, 1.0, x[c], y[c]); // a chromaticity is XYZ with X + Y + Z = 1
    for (int c = 0; c < 3; c++)
        gline(x[c], y[c], x[(c + 1) % 3], y[(c + 1) % 3]);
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
            const int* c = colours[i];
            set_colour(c[0], c[1], c[2]);
            render_string(x, 15 + 15 * row, names[i]);
            x += glyph_width * (2 + (int)std::strlen(names[i]));
        }
        first = last + 1;
        row++;
    }
}

// Pointer's outline, dashed (every other 6 pixels of each edge, counted from its start)
// so that it reads apart from the triangles it is compared with.
static void pointer_outline()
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
            gline(x1 + (x2 - x1) * s / steps, y1 + (y2 - y1) * s / steps,
                  x1 + (x2 - x1) * e / steps, y1 + (y2 - y1) * e / steps);
        }
    }
}

void overlay_outline(int space)
{
    const int* c = palette[space];
    set_colour(c[0], c[1], c[2]);
    if (space == overlay_pointer)
        pointer_outline();
    else
        outline(spaces[space]);
}

void overlay_legend_entry(int space, const char*& name, int colour[3])
{
    name = space == overlay_pointer ? "Pointer" : spaces[space].name;
    for (int k = 0; k < 3; k++)
        colour[k] = palette[space][k];
}

void drawoverlay(const int* list, int count)
{
    const char* names[space_count + 1];
    int colours[space_count + 1][3];
    for (int i = 0; i < count; i++) {
        overlay_outline(list[i]);
        overlay_legend_entry(list[i], names[i], colours[i]);
    }
    draw_legend(names, colours, count);
}
