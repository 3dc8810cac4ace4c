// The frame: what is drawn, in which order, and when.
#include <GL/glut.h>

#include <cstdio>

#include "state/state.h"
#include "colorimetry/colorimetry.h"
#include "models/models.h"
#include "optimal/optimal.h"
#include "raster/raster.h"
#include "scene/scene.h"

void (*extra_solid)() = nullptr;
const char* extra_solid_name = nullptr;
void (*lab_view_frame)() = nullptr;

// Rows below the five labels: the extra solid's label takes the first when there is one.
static int rows_below_labels()
{
    return extra_solid_name != nullptr ? 1 : 0;
}

static const char* const key_line = "[W/S]:wireframe/surface  [X/Z]:xy/X+Y+Z=const";
static const char* const extended_key_line = "[W/S]:wireframe/surface  [X/Z/U]:xy/X+Y+Z=const/u'v'";
static const char* const labels[5] = {
    "[1]: sRGB", "[2]: P3-D65", "[3]: Adobe RGB", "[4]: Rec. 2020", "[5]: Optimal solid",
};

struct Stroke {
    int dx1, dy1, dx2, dy2; // offsets from the glyph's anchor
};

static void glyph(int ax, int ay, const Stroke* strokes, int count)
{
    for (int i = 0; i < count; i++) {
        const Stroke& s = strokes[i];
        gline(ax + s.dx1, ay + s.dy1, ax + s.dx2, ay + s.dy2);
    }
}

// clang-format off
static const Stroke glyph_x[] = { { 3, -3, 9, 3 }, { 9, -3, 3, 3 } };
static const Stroke glyph_y[] = { { -3, -12, 0, -6 }, { 3, -12, -1, -4 }, { -1, -4, -3, -4 } };
static const Stroke glyph_X[] = { { 3, -4, 9, 4 }, { 9, -4, 3, 4 } };
static const Stroke glyph_Y[] = { { -3, -12, 0, -8 }, { 3, -12, 0, -8 }, { 0, -8, 0, -4 } };
static const Stroke glyph_Z[] = { { -9, -4, -3, -4 }, { -3, -4, -9, 4 }, { -9, 4, -3, 4 } };
static const Stroke glyph_u[] = { { 3, -3, 3, 3 }, { 3, 3, 9, 3 }, { 9, 3, 9, -3 }, { 12, -6, 11, -3 } };
static const Stroke glyph_v[] = { { -3, -12, 0, -6 }, { 0, -6, 3, -12 }, { 6, -15, 5, -12 } };
// clang-format on

// The u'v' diagram's axes, to 0.65 (just past the locus, inside the drawing area), with
// the letters u' and v' at their ends.
static void uv_axes_and_glyphs()
{
    const double length = 0.65 * uv_scale;
    const int px = (int)(((double)uv_ixc + length) + 0.5), py = iyc; // u' = 0.65
    const int qx = uv_ixc, qy = (int)(((double)iyc - length) + 0.5); // v' = 0.65
    gline(uv_ixc, iyc, px, py);
    gline(uv_ixc, iyc, qx, qy);
    glyph(px, py, glyph_u, 4);
    glyph(qx, qy, glyph_v, 3);
}

// The axes (the x and y axes and the line x + y = 1, or the triangle's three sides)
// and the letters at their ends, each anchor from its own proj call.
static void axes_and_glyphs()
{
    glColor4f(0.005f, 0.005f, 0.005f, 0.0f);
    if (plane == 2) {
        uv_axes_and_glyphs();
        return;
    }
    int px, py, qx, qy, ox, oy;
    proj(1, 0, 1, px, py);
    proj(0, 1, 1, qx, qy);
    gline(ixc, iyc, px, py);
    gline(ixc, iyc, qx, qy);
    gline(px, py, qx, qy);
    if (plane == 0) {
        proj(1, 0, 1, px, py);
        glyph(px, py, glyph_x, 2);
        proj(0, 1, 1, qx, qy);
        glyph(qx, qy, glyph_y, 3);
    } else {
        proj(1, 0, 1, px, py);
        glyph(px, py, glyph_X, 2);
        proj(0, 1, 1, qx, qy);
        glyph(qx, qy, glyph_Y, 3);
        proj(0, 0, 1, ox, oy);
        glyph(ox, oy, glyph_Z, 3);
    }
}

// Below the labels, which light and observer the solid and the outline are for, when
// they are not D65 and 2 degrees.
static void selection_note()
{
    char line[40];
    const int row = 105 + 15 * rows_below_labels();
    std::snprintf(line, sizeof line, "Illuminant %s", selected_illuminant());
    render_string(0, row, line);
    std::snprintf(line, sizeof line, "%d deg observer", selected_observer());
    render_string(0, row + 15, line);
}

// The key line and the five labels in the same grey; the label of model k stands in
// row 15 + 15 k.
static void key_and_labels()
{
    glColor4f(0.6f, 0.6f, 0.6f, 0.0f);
    render_string(0, 15, extended == 1 ? extended_key_line : key_line);
    for (int k = 1; k <= 5; k++)
        render_string(0, 15 + 15 * k, labels[k - 1]);
    if (extra_solid_name != nullptr)
        render_string(0, 105, extra_solid_name);
    if (!default_selection())
        selection_note();
}

// Shown while the optimal loci are computed on the first frame; the window is
// single-buffered, so the flush puts it on screen before the long computation.
static void first_time()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    axes_and_glyphs();
    key_and_labels();
    glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
    render_string(0, 135 + 15 * rows_below_labels(), "Wait a moment...");
    glFlush();
    forget_kept(); // solids kept from other loci, in a run started again
    calcloci();
}

void set_shown_matrices()
{
    if (model != 0) {
        setmatrix();
        return;
    }
    model = 5; // no model of its own, so model 5's, as the user's solid (6) takes
    setmatrix();
    model = 0;
}

void display()
{
    if (go != 1)
        return;
    if (kj == 0)
        first_time();
    kj = 1;
    if (lab_view == 1 && lab_view_frame != nullptr) {
        lab_view_frame();
        glutIdleFunc(nullptr);
        go = 0;
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    axes_and_glyphs();
    key_and_labels();
    if (model >= 1 && model <= 5) { // the selected label again, in the lighter grey
        glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
        render_string(0, 15 + 15 * model, labels[model - 1]);
    } else if (model == 6 && extra_solid_name != nullptr) {
        glColor4f(0.8f, 0.8f, 0.8f, 0.0f);
        render_string(0, 105, extra_solid_name);
    }
    set_shown_matrices();
    drawlocus();
    if (model >= 1 && model <= 4)
        drawcube();
    else if (model == 5)
        drawloci();
    else if (model == 6 && extra_solid != nullptr)
        extra_solid();
    if (extended == 1)
        drawmarks();
    glutIdleFunc(nullptr);
    go = 0;
}
