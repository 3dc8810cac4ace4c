// svg: a small writer of vector pictures as SVG 1.1 text, for the pictures that are
// wanted at any size and with their text as text.
//
//     svg::Document d(800, 600, {80, 80, 80});
//     d.polygon({{10, 10}, {90, 10}, {50, 70}}, svg::filled({255, 0, 0}));
//     d.text(20, 100, "L* 50", {200, 200, 200});
//     std::string error;
//     if (!svg::write("a.svg", d, error)) complain(error);
//
// Coordinates are in pixels from the top-left corner of the picture, y down, as the
// raster pictures count them: pixel (i, j) is the square from (i, j) to (i + 1, j + 1).
// Numbers are printed to 1/100 of a pixel with trailing zeros dropped, so the text is
// the same on every machine. Elements are painted in the order they were added.
#pragma once

#include <string>
#include <vector>

#include "fileout/fileout.h"

namespace svg {

struct Point {
    double x, y;
};

struct Colour {
    int r, g, b; // 0..255
};

// How a shape is painted: its inside, its edge (width in pixels, an optional dash
// pattern of on and off lengths), either or both.
struct Style {
    bool fill = false;
    Colour fill_colour{0, 0, 0};
    bool stroke = false;
    Colour stroke_colour{0, 0, 0};
    double stroke_width = 1.0;
    std::vector<double> dash; // empty: a solid line
};
Style filled(Colour c);
Style stroked(Colour c, double width = 1.0);

enum class Anchor { start, middle, end };

class Document {
public:
    // A picture of width x height pixels on a background of one colour.
    Document(int width, int height, Colour background);
    // A closed shape (the last point joins the first), filled by the even-odd rule.
    void polygon(const std::vector<Point>& points, const Style& style);
    // An open line through the points.
    void polyline(const std::vector<Point>& points, const Style& style);
    // Text in a fixed-width font of `size` pixels with its baseline at y; anchor says
    // whether x is where the text starts, its middle or its end. Bytes are taken as ISO
    // 8859-1 (as the bitmap font takes them); control characters become '?'. A length
    // above 0 stretches or squeezes the text to that width (textLength), so that it takes
    // the room a bitmap font of known advance would.
    void text(double x, double y, const std::string& bytes, Colour c,
              Anchor anchor = Anchor::start, double size = 15.0, double length = 0.0);
    // A comment, for a reader of the file: "--" is broken up so that it stays one.
    void comment(const std::string& text);

    int width() const { return w; }
    int height() const { return h; }
    // The whole document, the XML declaration to the closing tag, ending in a newline.
    std::string str() const;

private:
    int w, h;
    std::string body;
};

// A number as the document prints it: to 1/100, no trailing zeros, no "-0".
std::string number(double v);
// Text made safe inside an element or an attribute: & < > " ' as entities, control
// characters as '?', valid UTF-8 as it is and any other byte as fileout::utf8 reads it.
std::string escape(const std::string& bytes);

// Writes the document through fileout (a temporary file renamed into place; "-" is
// standard output). False with "cannot write PATH: reason".
bool write(const std::string& path, const Document& d, std::string& error,
           fileout::Links links = fileout::Links::follow);

} // namespace svg
