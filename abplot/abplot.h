// abplot: pictures of colour volume on the CIELAB a*b* plane, in D50 (Bradford from each
// gamut's white, as volume/ measures volume):
//
//   the section at one lightness (gamutxy-render --slice L): each chosen gamut's section
//     and the optimal colour solid's, as closed curves, with axes, labels and a legend;
//   the gamut rings (--rings GAMUT[,REFERENCE]): for L* = 10, 20, .., 100 the closed curve
//     whose area in each hue is the volume below that lightness in that hue, the bands
//     between them filled in the colours of their hues, the reference's outer ring dashed,
//     optionally the intersection's rings, and the volumes and coverage printed.
//
// A picture is first a Figure: shapes in pixels from the top-left corner (pixel (i, j) is
// the square (i, j) .. (i + 1, j + 1)), painted in order. draw_figure puts it in the window
// (or softgl) as one-pixel GL points and bitmap text; figure_svg writes the same shapes as
// SVG polygons, lines and text, which a browser draws with smooth edges over the same
// pixels.
#pragma once

#include <string>
#include <vector>

#include "gamut/gamut.h"
#include "svg/svg.h"

struct Shape {
    enum class Kind { polygon, polyline, text } kind = Kind::polygon;
    std::vector<svg::Point> points; // a text's start of baseline is points[0]
    svg::Style style;               // a text's colour is style.fill_colour
    std::string text;
};

constexpr svg::Colour figure_background = {80, 80, 80}; // the window's grey (glClearColor)
constexpr int glyph_width = 9;                           // the bitmap font's advance

struct Figure {
    int width = 800, height = 600;
    std::vector<Shape> shapes;
    void polygon(std::vector<svg::Point> p, svg::Colour fill);
    void line(std::vector<svg::Point> p, svg::Colour c, bool closed = false,
              std::vector<double> dash = {});
    // Text with its baseline at y, starting at x (or centred on it, or ending there), at
    // the bitmap font's 9 pixels a character.
    void text(double x, double y, const std::string& s, svg::Colour c,
              svg::Anchor anchor = svg::Anchor::start);
};

// The figure in GL: the frame cleared (to the window's grey), polygons filled at the pixels
// whose centres they hold (even-odd), lines as the pixel lines between the pixels of their
// points (dashes measured along the line), text in the 9 x 15 bitmap font. Polygons and
// lines stay within the figure's width x height from the window's top-left, which a
// window of at least that size holds whole. Not inside a point batch.
void draw_figure(const Figure& f);
// The figure as an SVG document of its size: the same shapes in the same order, text as
// text stretched to the bitmap font's width.
svg::Document figure_svg(const Figure& f);

// ---- What to draw -------------------------------------------------------------------

struct PictureRequest {
    enum class Kind { none, slice, rings } kind = Kind::none;
    double lightness = 50.0; // --slice L (0 < L < 100)
    std::string gamut;       // --rings GAMUT
    std::string reference;   // --rings GAMUT,REFERENCE (empty: none)
    bool intersection = false; // --intersection: the rings of gamut and reference together
    int width = 800, height = 600; // --size WxH
};

// Takes --slice L, --rings LIST, --size WxH or --intersection at argv[i] (i then at its
// value): taken false for any other argument; false with a message for a wrong value.
bool take_picture_option(int argc, const char* const* argv, int& i, PictureRequest& r,
                         bool& taken, std::string& error);
// The checks that need every option: --intersection needs a reference and --rings,
// --size needs a picture, the size between 320 x 240 and 4000 x 4000.
bool check_picture_request(const PictureRequest& r, std::string& error);
extern const char* const picture_usage; // the options' lines for --help texts

// A gamut the pictures can name: the built-in spaces ("srgb", "rec2020", "1".."5", as
// --overlay), "optimal" (the optimal colour solid under D50), "pointer" (Pointer's gamut
// of surface colours), or the key of one of the user's gamuts.
// The figure of a request, with the gamuts of `overlay` (built-in spaces) and `user` (the
// user's gamuts with a solid) for the section, and names looked up among both for the
// rings. It computes the optimal solid under D50 where it needs it, which replaces the
// loci tables and leaves the selection as it found it: the viewer computes its own loci
// again on its first frame. False with a message for a name that names nothing or a
// gamut with no solid.
bool make_figure(const PictureRequest& r, const std::vector<int>& overlay,
                 const std::vector<Gamut>& user, Figure& f, std::string& error);

// ---- Parts, for tests -----------------------------------------------------------------

// The 8-bit display colour (sRGB primaries, the viewer's 2.2 encoding, each channel clipped
// to 0..1) of a CIELAB D50 colour, adapted to D65 by Bradford.
svg::Colour display_colour(const Lab& c);
