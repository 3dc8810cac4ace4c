// Figures in softgl and as SVG: which pixels a polygon fills, where lines, dashes and
// text fall, and that both forms put the text at the same place; the display colours of
// CIELAB colours; the pictures' options.
#include <GL/gl.h>
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "abplot/abplot.h"
#include "app/shell.h"
#include "softgl/softgl.h"

namespace {

const svg::Colour red = {200, 30, 10}; // r != g != b: a swap of channels shows

void fresh_window()
{
    softgl::reset();
    init();
    resize(800, 600);
}

bool is(int x, int y, svg::Colour c)
{
    std::uint8_t p[3];
    softgl::pixel(x, y, p);
    return p[0] == c.r && p[1] == c.g && p[2] == c.b;
}

// Whether (px, py) lies inside the polygon by the even-odd rule (crossings of a ray to
// the right), independent of the scanline fill.
bool inside(const std::vector<svg::Point>& p, double px, double py)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        if ((p[i].y > py) != (p[j].y > py) &&
            px < p[j].x + (py - p[j].y) * (p[i].x - p[j].x) / (p[i].y - p[j].y))
            in = !in;
    return in;
}

// The filled pixels are exactly those whose centres the polygon holds: shapes with edges
// shallow and steep, a vertex on a row's centre line, a dent, and one crossing the
// window's edge.
TEST(Figure, PolygonFillsThePixelsWhoseCentresItHolds)
{
    const std::vector<std::vector<svg::Point>> shapes = {
        {{10, 3}, {17, 5}, {12.3, 21.7}},                        // shallow and steep
        {{30.2, 40.5}, {60.8, 44.1}, {41, 70.5}, {35, 52}},     // vertices on centre lines
        {{100, 100}, {140, 100}, {120, 110}, {140, 130}, {100, 130}}, // a dent
        {{790.3, 590.6}, {812, 595}, {795, 611.2}},              // off the window
    };
    for (size_t s = 0; s < shapes.size(); s++) {
        SCOPED_TRACE(testing::Message() << "shape " << s);
        fresh_window();
        Figure f;
        f.polygon(shapes[s], red);
        draw_figure(f);
        long filled = 0;
        for (int y = 0; y < 600; y++)
            for (int x = 0; x < 800; x++) {
                const bool want = inside(shapes[s], x + 0.5, y + 0.5);
                filled += want;
                ASSERT_EQ(is(x, y, red), want) << "(" << x << ", " << y << ")";
            }
        EXPECT_GT(filled, 10);
    }
}

// A dashed line: its "on" lengths measured along it from the first point, each drawn from
// the pixel of its start to the pixel of its end.
TEST(Figure, DashesFallAlongTheLine)
{
    fresh_window();
    Figure f;
    f.line({{10.5, 20.5}, {40.5, 20.5}}, red, false, {4, 3});
    draw_figure(f);
    std::set<int> want;
    for (int start = 10; start <= 40; start += 7)
        for (int x = start; x <= std::min(start + 4, 40); x++)
            want.insert(x);
    for (int x = 0; x < 60; x++) {
        SCOPED_TRACE(x);
        EXPECT_EQ(is(x, 20, red), want.count(x) == 1);
        EXPECT_FALSE(is(x, 19, red) || is(x, 21, red));
    }
}

// Text starts at its x (or is centred on it, or ends there) at 9 pixels a character, on
// the same baseline in softgl and in the SVG, which stretches it to the bitmap's width.
TEST(Figure, TextStandsAtTheSamePlaceInBothForms)
{
    fresh_window();
    softgl::clear_log();
    Figure f;
    f.text(100, 50, "L* 10", red);
    f.text(300, 80, "abcd", red, svg::Anchor::middle);
    f.text(500, 110, "xyz", red, svg::Anchor::end);
    draw_figure(f);
    const std::vector<softgl::Text>& t = softgl::texts();
    ASSERT_EQ(t.size(), 3u);
    const int x[3] = {100, 282, 473}, y[3] = {50, 80, 110};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].x, x[i]);
        EXPECT_EQ(t[i].y, y[i]);
        EXPECT_EQ(t[i].r, red.r / 255.0f);
        EXPECT_EQ(t[i].b, red.b / 255.0f);
    }
    const std::string s = figure_svg(f).str();
    EXPECT_NE(s.find("<text x=\"100\" y=\"51\" font-size=\"15\" fill=\"#c81e0a\" textLength=\"45\""),
              std::string::npos);
    EXPECT_NE(s.find("<text x=\"282\" y=\"81\""), std::string::npos);
    EXPECT_NE(s.find("<text x=\"473\" y=\"111\""), std::string::npos);
}

// A figure larger than the viewer's window, drawn in a softgl window larger still: its
// polygons and lines reach its own right and bottom edges and stop there, its text stands
// far from the top-left, and the rest of the window keeps the cleared grey. A new window
// is the viewer's size again.
TEST(Figure, ALargeFigureIsDrawnToItsOwnEdges)
{
    const int window_w = 2000, window_h = 1500;
    softgl::reset(window_w, window_h);
    init();
    resize(window_w, window_h);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), window_w);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), window_h);
    Figure f;
    f.width = 1900, f.height = 1400;
    const std::vector<svg::Point> corner = {{1880.3, 1390.6}, {1912, 1395}, {1895, 1411.2}};
    f.polygon(corner, red);
    f.line({{1850.5, 1000.5}, {1950.5, 1000.5}}, red); // across the right edge
    f.line({{1200.5, 1350.5}, {1230.5, 1450.5}}, red); // steep, across the bottom edge
    f.text(1500, 1300, "L* 10", red);
    draw_figure(f);

    const svg::Colour grey = figure_background;
    for (int y = 1380; y < window_h; y++)
        for (int x = 1860; x < window_w; x++) {
            const bool want = x < f.width && y < f.height && inside(corner, x + 0.5, y + 0.5);
            ASSERT_TRUE(is(x, y, want ? red : grey)) << "(" << x << ", " << y << ")";
        }
    for (int x = 1800; x < window_w; x++)
        ASSERT_TRUE(is(x, 1000, x >= 1850 && x < f.width ? red : grey)) << x;
    for (int y = 1340; y < window_h; y++) {
        int on = 0;
        for (int x = 1190; x < 1240; x++)
            on += is(x, y, red);
        EXPECT_EQ(on, y >= 1350 && y < f.height ? 1 : 0) << "row " << y;
    }
    int text = 0; // pixels of the text's cells, from 11 rows above its baseline to 3 below
    for (int y = 1289; y <= 1303; y++)
        for (int x = 1500; x < 1500 + 5 * glyph_width; x++)
            text += is(x, y, red);
    EXPECT_GT(text, 40);
    EXPECT_TRUE(is(window_w - 1, window_h - 1, grey));

    softgl::reset();
    EXPECT_EQ(softgl::window_width(), 800);
    EXPECT_EQ(softgl::window_height(), 600);
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 800);
}

TEST(Figure, DisplayColoursOfCielab)
{
    const struct {
        Lab c;
        svg::Colour want;
        int within; // levels
    } cases[] = {
        {{100, 0, 0}, {255, 255, 255}, 1},       // the white
        {{0, 0, 0}, {0, 0, 0}, 0},               // black
        {{54.29, 80.81, 69.89}, {255, 0, 0}, 3}, // sRGB's red in CIELAB D50
        {{87.82, -79.29, 80.99}, {0, 255, 0}, 3}, // its green
        {{29.57, 68.30, -112.03}, {0, 0, 255}, 3}, // its blue
        {{50, 300, 0}, {255, 0, 107}, 40},        // far outside: clipped, not wrapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c.L << " " << c.c.a << " " << c.c.b);
        const svg::Colour got = display_colour(c.c);
        EXPECT_NEAR(got.r, c.want.r, c.within);
        EXPECT_NEAR(got.g, c.want.g, c.within);
        EXPECT_NEAR(got.b, c.want.b, c.within);
    }
}

TEST(PictureOptions, TakenWithTheirValues)
{
    const struct {
        std::vector<const char*> args;
        bool ok;
        PictureRequest::Kind kind;
        double L;
        const char* gamut;
        const char* reference;
        int w, h;
    } cases[] = {
        {{"--slice", "50"}, true, PictureRequest::Kind::slice, 50, "", "", 800, 600},
        {{"--slice", "12.5", "--size", "640x480"}, true, PictureRequest::Kind::slice, 12.5, "", "", 640, 480},
        {{"--rings", "srgb"}, true, PictureRequest::Kind::rings, 50, "srgb", "", 800, 600},
        {{"--rings", "srgb,rec2020", "--intersection"}, true, PictureRequest::Kind::rings, 50, "srgb", "rec2020", 800, 600},
        {{"--rings", " srgb, rec2020\t"}, true, PictureRequest::Kind::rings, 50, "srgb", "rec2020", 800, 600},
        {{"--rings", "srgb, "}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--rings", "srgb,rec2020,p3-d65"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--slice", "100"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--slice", "-1"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--slice"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--rings", ",srgb"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--size", "800x"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--size", "x600"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--size", "8OOx600"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--size", "123456x600"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--rings", "srgb", "--size", "319x240"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
        {{"--slice", "50", "--intersection"}, false, PictureRequest::Kind::none, 0, "", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : ""));
        std::vector<const char*> argv = {"prog"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        PictureRequest r;
        std::string error;
        bool ok = true;
        for (int i = 1; ok && i < (int)argv.size(); i++) {
            bool taken = false;
            ok = take_picture_option((int)argv.size(), argv.data(), i, r, taken, error);
            ASSERT_TRUE(taken || !ok);
        }
        ok = ok && check_picture_request(r, error);
        EXPECT_EQ(ok, c.ok) << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.lightness, c.L);
        EXPECT_EQ(r.gamut, c.gamut);
        EXPECT_EQ(r.reference, c.reference);
        EXPECT_EQ(r.width, c.w);
        EXPECT_EQ(r.height, c.h);
    }
}

} // namespace
