// Scene rendering: the frame, the outline of the diagram, and the RGB solids.
#pragma once

// The GLUT display callback. Draws only while `go` is 1: on the first frame it shows
// "Wait a moment..." and computes the optimal loci; then it draws the axes, the
// glyphs, the key line and labels, the spectral locus with the purple line and the
// solid of `model`, and ends the redraw cycle (idle callback removed, `go` = 0).
void display();

// setmatrix for the frame: model 0, no solid (an extended run's key 0), shows the locus
// and the patches in model 5's colours, as the user's solid does, whatever came before.
void set_shown_matrices();

// The spectral locus (801 points) and the purple line (201 points), in the selected
// model's display colours lifted by brighten, black for model 5.
void drawlocus();

// In an extended run, over the solid: ticks every 0.1 numbered on the axes of the xy and
// u'v' diagrams, and on every diagram a tick across the spectral locus, outside it, at
// 460, 470 .. 620 and 700 nm, labelled with the wavelength beyond it.
void drawmarks();

// A label's place beside a point: the box of its text (left and top pixel, width and
// height), and what it is asked for: the anchor (the point, in pixels), the direction it
// prefers to stand in (a unit vector), the gap wanted between the anchor and its nearest
// edge, the greatest turn from that direction it may take (degrees), and its size.
struct LabelBox {
    int x, y, w, h;
};
struct LabelRequest {
    double ax, ay, nx, ny, distance, spread;
    int w, h;
};

// Places the labels in order, none overlapping another, an obstacle or the drawing
// area's edge: each at its own distance and direction if that is clear, else at the first
// clear place turned by up to its spread (in steps of 25 degrees, nearest first), then
// the same up to 96 pixels farther out;
// moved[i] then says it stands aside (and wants a leader line). A label with no clear
// place at all keeps its own (unmoved).
void place_labels(const LabelRequest* requests, int n, const LabelBox* obstacles, int m,
                  LabelBox* boxes, bool* moved);

// Text that reads on any colour: in rgb, over the same text in the casing's dark grey one
// pixel off in each of the eight directions.
void cased_string(int x, int y, const char* text, const int rgb[3]);

// A line in the current colour from `from` pixels out of the label's anchor to the
// nearest point of its box, when the box is farther than that.
void leader_line(const LabelRequest& r, const LabelBox& box, double from);

// The RGB unit cube of models 1..4 seen from above: the faces R = 1, G = 1, B = 1,
// each swept twice, as one batch of depth-tested points.
void drawcube();

// One slice, of about budget_ms, of composing the solid of the view nearest the current
// one by keys (the one in progress first) that is not kept yet; the state is as it
// was afterwards, and nothing is drawn. It never empties the store for a view. False
// when every view is kept, the store is full, or the loci do not exist yet: nothing is
// left to do.
bool compose_ahead(double budget_ms);

// drawcube's pass in steps, for composing the solid ahead of its key.
struct ComposedPass;
extern const ComposedPass cube_pass;

// Every sample of the cube faces of the selected model in drawing order, as XYZ: six
// sweeps of n + 1 curves of 1000 samples, n = 200 in surface mode and 10 otherwise.
void cube_samples(void (*sample)(double X, double Y, double Z));

// Over the finished frame: the chromaticity triangles of the spaces list[0..count-1]
// (indices into the gamut library's spaces) as outlines in the current diagram, the i-th
// in outline colour i, each a pixel wide in its colour between two of a dark casing (all
// casings first, so that no outline's casing covers another's colour), and a legend of
// their names in the same colours at the top right.
void drawoverlay(const int* list, int count);
// In an overlay list, beside the spaces' indices: Pointer's gamut of real surface colours,
// outlined by its 32 points (gamut library's pointer_gamut).
constexpr int overlay_pointer = 9; // one past the spaces (space_count)

// The parts of the overlay, for a front end that adds its own outlines: the colour of the
// outline drawn slot-th in a picture (white, then Okabe and Ito's seven colours, in turn);
// the grey of the casings; an outline's line, its casing (the line moved a pixel each way
// across) or its core (the line); one space's outline, casing or core, in slot's colour;
// its legend name; and a legend of names in their colours (cased), two columns apart,
// right-aligned under the top edge, as many rows of at most 36 characters (the room
// beside the key line) as they need.
void outline_colour(int slot, int rgb[3]);
constexpr int outline_casing = 24;
void outline_line(int x1, int y1, int x2, int y2, bool casing);
void overlay_outline(int space, int slot, bool casing);
const char* overlay_name(int space);
void draw_legend(const char* const* names, const int (*colours)[3], int count);

// A solid beyond the five models, which a front end may set: drawn in place of the
// model's when `model` is 6, labelled extra_solid_name (below model 5's label). Null in
// the default run.
extern void (*extra_solid)();
extern const char* extra_solid_name;

// The CIELAB view, which a front end may set: drawn in place of the diagram's frame while
// `lab_view` is 1. Null in the default run.
extern void (*lab_view_frame)();
