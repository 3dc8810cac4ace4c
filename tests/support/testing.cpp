#include "tests/support/testing.h"

#include <GL/glut.h>

#include "app/shell.h"
#include "state/state.h"
#include "colorimetry/colorimetry.h"
#include "models/models.h"
#include "optimal/optimal.h"
#include "raster/raster.h"
#include "scene/scene.h"

#include <cmath>
#include <cstring>

void restore_globals()
{
    scale = 500.0;
    ixc = 240;
    iyc = 560;
    go = 1;
    model = 0;
    plane = 0;
    surface = 0;
    kj = 0;
    nmax = 0;
    nmax10 = 0;
    extended = 0;
    lab_view = 0;
    azimuth = 30.0;
    zoom = 1.0;
    shaded = 0;
    view_space = 0;
    view_peak = 1000.0;
    elevation = 15.0;
    xr = xg = xb = yr = yg = yb = zr = zg = zb = 0;
    rx = ry = rz = gx = gy = gz = bx = by = bz = 0;
    for (auto* table : {kjx1, kjy1, kjz1, kjx2, kjy2, kjz2})
        std::memset(table, 0, sizeof kjx1);
    std::memset(ikk, 0, sizeof ikk);
    std::memset(zbuf, 0, sizeof zbuf);
    zbox = {0, width - 1, 0, height - 1}; // anything anywhere: the next reset sets it all
    forget_kept();
    set_selection("D65", 2);
    prepare();
}

void open_window()
{
    softgl::reset();
    init();
    resize(800, 600);
    softgl::clear_log();
}

std::vector<softgl::Call> calls_of(softgl::Fn fn)
{
    std::vector<softgl::Call> out;
    for (const softgl::Call& c : softgl::log())
        if (c.fn == fn)
            out.push_back(c);
    return out;
}

std::vector<Point> vertices()
{
    std::vector<Point> out;
    for (const softgl::Call& c : calls_of(softgl::Fn::Vertex2i))
        out.push_back(Point{(int)c.a[0], (int)c.a[1]});
    return out;
}

std::vector<ColouredPoint> coloured_points()
{
    std::vector<ColouredPoint> out;
    int r = -1, g = -1, b = -1;
    auto level = [](double c) { return (int)std::lround(c * 255.0); };
    for (const softgl::Call& c : softgl::log()) {
        if (c.fn == softgl::Fn::Color4f)
            r = level(c.a[0]), g = level(c.a[1]), b = level(c.a[2]);
        if (c.fn == softgl::Fn::Vertex2i)
            out.push_back({(int)c.a[0], (int)c.a[1], r, g, b});
    }
    return out;
}

::testing::AssertionResult each_pixel_once_and_no_repeated_colour()
{
    static bool seen[800][600];
    std::memset(seen, 0, sizeof seen);
    const softgl::Call* held = nullptr;
    for (const softgl::Call& c : softgl::log()) {
        if (c.fn == softgl::Fn::Color4f) {
            if (held != nullptr && held->a[0] == c.a[0] && held->a[1] == c.a[1] &&
                held->a[2] == c.a[2] && held->a[3] == c.a[3])
                return ::testing::AssertionFailure()
                       << "glColor4f(" << c.a[0] << ", " << c.a[1] << ", " << c.a[2]
                       << ") repeats the colour GL holds";
            held = &c;
        }
        if (c.fn == softgl::Fn::Vertex2i) {
            const int x = (int)c.a[0], y = (int)c.a[1];
            if (x < 0 || x > 799 || y < 0 || y > 599)
                return ::testing::AssertionFailure() << "point (" << x << ", " << y << ") outside";
            if (seen[x][y])
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") emitted twice";
            seen[x][y] = true;
        }
    }
    return ::testing::AssertionSuccess();
}

void draw_frame(int m, int p, int s)
{
    model = m;
    plane = p;
    surface = s;
    go = 1;
    display();
}

void Registered::SetUp()
{
    Gamutxy::SetUp();
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    kj = 1;
}
