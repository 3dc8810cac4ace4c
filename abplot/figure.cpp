// A figure's shapes as GL points and bitmap text, and as SVG.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "abplot/abplot.h"
#include "raster/raster.h"

void Figure::polygon(std::vector<svg::Point> p, svg::Colour fill)
{
    Shape s;
    s.kind = Shape::Kind::polygon;
    s.points = std::move(p);
    s.style = svg::filled(fill);
    shapes.push_back(std::move(s));
}

void Figure::line(std::vector<svg::Point> p, svg::Colour c, bool closed, std::vector<double> dash)
{
    if (closed && !p.empty())
        p.push_back(p.front());
    Shape s;
    s.kind = Shape::Kind::polyline;
    s.points = std::move(p);
    s.style = svg::stroked(c);
    s.style.dash = std::move(dash);
    shapes.push_back(std::move(s));
}

void Figure::text(double x, double y, const std::string& t, svg::Colour c, svg::Anchor anchor)
{
    const double length = (double)(glyph_width * (int)t.size());
    if (anchor == svg::Anchor::middle)
        x -= std::floor(length / 2);
    else if (anchor == svg::Anchor::end)
        x -= length;
    Shape s;
    s.kind = Shape::Kind::text;
    s.points = {{std::floor(x), std::floor(y)}};
    s.style = svg::filled(c);
    s.text = t;
    shapes.push_back(std::move(s));
}

// The pixel that holds a point, kept within reach of an int whatever the point.
static int pixel(double v)
{
    if (!(v > -1e6))
        return -1000000;
    return v < 1e6 ? (int)std::floor(v) : 1000000;
}

// Rows from the pixel centres: an edge counts for a row when its ends lie on either side
// of the row's centre line (the lower end included), so that a vertex on that line is
// crossed once. Pixels whose centres lie between the odd and even crossings are filled,
// within the figure's w x h.
static void fill(const std::vector<svg::Point>& p, int w, int h)
{
    const size_t n = p.size();
    if (n < 3)
        return;
    double top = 1e300, bottom = -1e300;
    for (const svg::Point& q : p) {
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            return;
        top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    }
    const int first = std::max(0, pixel(top)), last = std::min(h - 1, pixel(bottom));
    std::vector<double> cross;
    glBegin(GL_POINTS);
    for (int row = first; row <= last; row++) {
        const double yc = row + 0.5;
        cross.clear();
        for (size_t i = 0; i < n; i++) {
            const svg::Point a = p[i], b = p[(i + 1) % n];
            if ((a.y <= yc) != (b.y <= yc))
                cross.push_back(a.x + (yc - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(cross.begin(), cross.end());
        for (size_t k = 0; k + 1 < cross.size(); k += 2) {
            // Columns whose centre col + 0.5 lies in [cross[k], cross[k + 1]).
            const double lo = std::ceil(cross[k] - 0.5), hi = std::ceil(cross[k + 1] - 0.5) - 1;
            const int from = (int)std::min((double)w, std::max(0.0, lo));
            const int to = (int)std::max(-1.0, std::min((double)w - 1, hi));
            for (int col = from; col <= to; col++)
                glVertex2i(col, row);
        }
    }
    glEnd();
}

static void segment(svg::Point a, svg::Point b, int w, int h)
{
    gline_in(w, h, pixel(a.x), pixel(a.y), pixel(b.x), pixel(b.y));
}

// The line through the points; with a dash pattern, only its "on" lengths, measured along
// the line through the centres of the points' pixels from its first point (as figure_svg
// writes it, so that the dashes fall where a browser puts them). Within the figure's w x h.
static void stroke(const std::vector<svg::Point>& points, const std::vector<double>& dash, int w,
                   int h)
{
    double period = 0.0;
    for (double d : dash)
        period += d;
    if (dash.empty() || !(period > 0.0)) {
        for (size_t i = 0; i + 1 < points.size(); i++)
            segment(points[i], points[i + 1], w, h);
        return;
    }
    std::vector<svg::Point> p(points.size());
    for (size_t i = 0; i < p.size(); i++)
        p[i] = {pixel(points[i].x) + 0.5, pixel(points[i].y) + 0.5};
    size_t part = 0;
    double left = dash[0]; // of the current part of the pattern
    for (size_t i = 0; i + 1 < p.size(); i++) {
        const svg::Point a = p[i], b = p[i + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        double at = 0.0;
        while (at < length) {
            const double step = std::min(left, length - at);
            if (part % 2 == 0) {
                const double u0 = at / length, u1 = (at + step) / length;
                segment({a.x + (b.x - a.x) * u0, a.y + (b.y - a.y) * u0},
                        {a.x + (b.x - a.x) * u1, a.y + (b.y - a.y) * u1}, w, h);
            }
            at += step;
            left -= step;
            if (left <= 0.0) {
                part = (part + 1) % dash.size();
                left = dash[part];
            }
        }
    }
}

static void colour(svg::Colour c)
{
    set_colour(c.r, c.g, c.b);
}

void draw_figure(const Figure& f)
{
    glClearColor(background_grey, background_grey, background_grey, 1); // figure_background
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Shape& s : f.shapes) {
        switch (s.kind) {
        case Shape::Kind::polygon:
            colour(s.style.fill_colour);
            fill(s.points, f.width, f.height);
            break;
        case Shape::Kind::polyline:
            colour(s.style.stroke_colour);
            stroke(s.points, s.style.dash, f.width, f.height);
            break;
        case Shape::Kind::text:
            colour(s.style.fill_colour);
            render_string((int)s.points[0].x, (int)s.points[0].y, s.text.c_str());
            break;
        }
    }
    glFlush();
}

svg::Document figure_svg(const Figure& f)
{
    svg::Document d(f.width, f.height, figure_background);
    for (const Shape& s : f.shapes) {
        switch (s.kind) {
        case Shape::Kind::polygon:
            d.polygon(s.points, s.style);
            break;
        case Shape::Kind::polyline: {
            // Through the centres of the pixels the raster line joins, so that a level or
            // upright line covers the same row or column of pixels.
            std::vector<svg::Point> centres(s.points.size());
            for (size_t i = 0; i < s.points.size(); i++)
                centres[i] = {pixel(s.points[i].x) + 0.5, pixel(s.points[i].y) + 0.5};
            d.polyline(centres, s.style);
            break;
        }
        case Shape::Kind::text:
            // The bitmap font's baseline lies under the row of the raster position.
            d.text(s.points[0].x, s.points[0].y + 1.0, s.text, s.style.fill_colour,
                   svg::Anchor::start, 15.0, (double)(glyph_width * (int)s.text.size()));
            break;
        }
    }
    return d;
}
