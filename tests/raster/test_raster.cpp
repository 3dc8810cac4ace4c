// Projection, the clipped line, the depth-tested point and text.
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>

#include "state/state.h"
#include "raster/raster.h"
#include "tests/support/testing.h"

using Raster = Gamutxy;
using softgl::Fn;

TEST_F(Raster, ProjWorkedValues)
{
    const struct {
        double X, Y, S;
        int xy[2], tri[2];
    } cases[] = {
        {1, 0, 1, {740, 560}, {740, 560}},       {0, 1, 1, {240, 60}, {490, 127}},
        {0, 0, 1, {240, 560}, {240, 560}},       {1.0 / 3, 1.0 / 3, 1, {407, 393}, {490, 416}},
        {0.64, 0.33, 1, {560, 395}, {643, 417}}, {2, 1, 3, {573, 393}, {657, 416}},
        {0.5, 0.5, 1e-7, {-1, -1}, {-1, -1}},    {0.5, 0.5, 0, {-1, -1}, {-1, -1}},
        {0.5, 0.5, -1, {-1, -1}, {-1, -1}},      {0.5e-6, 0.2e-6, 0.000001, {490, 460}, {540, 473}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y << ", " << c.S);
        int x, y;
        plane = 0;
        proj(c.X, c.Y, c.S, x, y);
        EXPECT_EQ(Point({x, y}), Point({c.xy[0], c.xy[1]}));
        plane = 1;
        proj(c.X, c.Y, c.S, x, y);
        EXPECT_EQ(Point({x, y}), Point({c.tri[0], c.tri[1]}));
    }
}

// u'v' from its own origin (uv_ixc, iyc) at uv_scale: u' = 4X / d, v' = 9Y / d with
// d = X + 15Y + 3Z and Z = S - X - Y; a d below 1e-6 gives no pixel.
TEST_F(Raster, ProjUvWorkedValues)
{
    static_assert(uv_scale == 760.0 && uv_ixc == 280, "the worked values' scale and origin");
    const struct {
        double X, Y, S;
        int uv[2];
    } cases[] = {
        {1, 1, 3, {440, 200}},              // u' = 4/19, v' = 9/19: 160 and 360 pixels
        {0, 1, 1, {280, 104}},              // v' = 0.6: 456 pixels, 104.5 truncated
        {1, 0, 1, {3320, 560}},             // u' = 4, off the window
        {0, 0, 1, {280, 560}},              // Z alone: the origin
        {2, 2, 6, {440, 200}},              // a multiple of the first
        {0.95047, 1.0, 3.0393, {430, 204}}, // the D65 white, u'v' = 0.1978, 0.4683
        {0.5, 0.5, 1e-7, {-1, -1}},
        {1, 0, 0.6, {-1, -1}},         // Z = -0.4: d = -0.2
        {1, 0, 1 - 1.0 / 3, {-1, -1}}, // Z = -1/3: d = 0 up to rounding
    };
    plane = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << ", " << c.Y << ", " << c.S);
        int x, y;
        proj(c.X, c.Y, c.S, x, y);
        EXPECT_EQ(Point({x, y}), Point({c.uv[0], c.uv[1]}));
    }
}

// proj_run gives proj's pixel for every sample of a run, on every plane: random
// colours over a wide range with some tiny and negative, the worked cases' edges
// (S and d at and below 1e-6, truncation at -1 and -2), over a length that is not a
// multiple of the run's block.
TEST_F(Raster, ProjRunEqualsProj)
{
    constexpr int n = 1301;
    static double X[n], Y[n], Z[n];
    static int x[n], y[n];
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> wide(-0.3, 2.0), tiny(-1e-6, 2e-6);
    for (int i = 0; i < n; i++) {
        auto& d = i % 7 == 3 ? tiny : wide;
        X[i] = d(random), Y[i] = d(random), Z[i] = d(random);
    }
    const double edges[][3] = {
        {0.5, 0.5, 1e-7 - 1},   {0.5, 0.5, -1},       {0.5e-6, 0.2e-6, 0.3e-6}, {1, 0, -0.4},
        {1, 0, -1.0 / 3},       {-1.0 * 241 / 500, 0, 1 + 1.0 * 241 / 500},    {0, 0, 0},
        {-1.0 * 242 / 500, 0, 1 + 1.0 * 242 / 500}, {0, 1.0 * 561 / 500, 1 - 1.0 * 561 / 500},
    };
    int e = 0;
    for (const auto& c : edges) {
        X[e * 97] = c[0], Y[e * 97] = c[1], Z[e * 97] = c[2];
        e++;
    }
    for (int p : {0, 1, 2}) {
        plane = p;
        proj_run(n, X, Y, Z, x, y);
        int off = 0;
        for (int i = 0; i < n; i++) {
            SCOPED_TRACE(testing::Message() << "plane " << p << ", sample " << i);
            int px, py;
            proj(X[i], Y[i], (X[i] + Y[i]) + Z[i], px, py);
            ASSERT_EQ(Point({x[i], y[i]}), Point({px, py}));
            off += px == -1 && py == -1;
        }
        EXPECT_GT(off, 20); // the early returns were reached
    }
}

// Truncation toward zero after adding 0.5: -1.0 becomes 0, -2.0 becomes -1.
TEST_F(Raster, ProjTruncatesTowardZero)
{
    int x, y;
    proj(-1.0 * 241 / 500, 0, 1, x, y); // ixc + u = -1.0
    EXPECT_EQ(x, 0);
    proj(-1.0 * 242 / 500, 0, 1, x, y); // ixc + u = -2.0
    EXPECT_EQ(x, -1);
    proj(0, 1.0 * 561 / 500, 1, x, y); // iyc - v = -1.0
    EXPECT_EQ(y, 0);
    // Any positive multiple of a colour lands on the same pixel.
    int x2, y2;
    proj(0.3, 0.6, 1.3, x, y);
    proj(0.3 * 7, 0.6 * 7, 1.3 * 7, x2, y2);
    EXPECT_EQ(Point({x, y}), Point({x2, y2}));
}

static std::vector<Point> line(int x1, int y1, int x2, int y2)
{
    softgl::clear_log();
    gline(x1, y1, x2, y2);
    return vertices();
}

TEST_F(Raster, GlineExamples)
{
    const struct {
        int x1, y1, x2, y2;
        std::vector<Point> points;
    } cases[] = {
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
        {10, 3, 17, 5, {{10, 3}, {11, 3}, {12, 4}, {13, 4}, {14, 4}, {15, 4}, {16, 5}, {17, 5}}},
        {-1, -1, 3, 1, {{1, 0}, {2, 0}, {3, 1}}},
        {-2, 3, 2, 3, {{0, 3}, {1, 3}, {2, 3}}},
        {2, 597, 2, 603, {{2, 597}, {2, 598}, {2, 599}}},
        {5, 7, 5, 7, {{5, 7}}},
        {798, 2, 803, 2, {{798, 2}, {799, 2}}},
        // Across the top edge: vertical, steep both ways and shallow, none of their
        // points above row 0 emitted (the walks worked by tests/worked_values.py).
        {5, -3, 5, 2, {{5, 0}, {5, 1}, {5, 2}}},
        {0, -4, 2, 4, {{1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {7, 3, 3, -6, {{6, 0}, {6, 1}, {7, 2}, {7, 3}}},
        {-3, -2, 9, 0, {{7, 0}, {8, 0}, {9, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        EXPECT_EQ(line(c.x1, c.y1, c.x2, c.y2), c.points);
        // Swapping the ends gives the same points in the same order.
        EXPECT_EQ(line(c.x2, c.y2, c.x1, c.y1), c.points);
    }
}

TEST_F(Raster, GlineBatchesAndRejection)
{
    gline(10, 3, 17, 5);
    const auto& log = softgl::log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].fn, Fn::PointSize);
    EXPECT_EQ(log[0].a[0], 1.0);
    EXPECT_EQ(log[1].fn, Fn::Begin);
    EXPECT_EQ(log[1].a[0], GL_POINTS);
    EXPECT_EQ(log.back().fn, Fn::End);

    // Wholly beyond one edge: no call at all, not even an empty batch.
    const int rejected[][4] = {{-5, -5, -1, -1},  {800, 10, 900, 20}, {10, 600, 20, 700},
                               {10, -3, 700, -1}, {-1, 0, -1, 599},   {-7, -7, -7, -7}};
    for (const auto& r : rejected) {
        softgl::clear_log();
        gline(r[0], r[1], r[2], r[3]);
        EXPECT_TRUE(softgl::log().empty()) << r[0] << "," << r[1] << " - " << r[2] << "," << r[3];
    }
    // Passing the rejection with no pixel inside still opens and closes a batch.
    softgl::clear_log();
    gline(-3, 2, 2, -3);
    EXPECT_EQ(softgl::log().size(), 3u);
    EXPECT_TRUE(vertices().empty());
}

static std::vector<Point> line_in(int w, int h, int x1, int y1, int x2, int y2)
{
    softgl::clear_log();
    gline_in(w, h, x1, y1, x2, y2);
    return vertices();
}

// A line clipped to an area of its own (a picture larger than the drawing area) keeps
// exactly the points of the unclipped walk that the area holds; clipped to the drawing
// area it is gline's line. Lines of each kind across the drawing area's edges and the
// larger area's.
TEST_F(Raster, GlineInAnAreaKeepsThePointsTheAreaHolds)
{
    const int w = 2000, h = 1500, unbounded = 1 << 20;
    const int lines[][4] = {
        {790, 5, 810, 5},         {5, 590, 5, 1510},     {700, 550, 2100, 900},
        {1990, 1400, 2006, 1560}, {0, 1480, 1000, 1520}, {1999, 1499, 1999, 1499},
        {2000, 10, 2100, 20},     {10, 1500, 20, 1600},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << l[0] << "," << l[1] << " - " << l[2] << "," << l[3]);
        // The whole walk: one point a column (shallow) or a row (steep), both ends in it.
        const std::vector<Point> walk = line_in(unbounded, unbounded, l[0], l[1], l[2], l[3]);
        EXPECT_EQ((int)walk.size(), 1 + std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1])));
        EXPECT_EQ(std::count(walk.begin(), walk.end(), Point{l[0], l[1]}), 1);
        EXPECT_EQ(std::count(walk.begin(), walk.end(), Point{l[2], l[3]}), 1);
        std::vector<Point> kept, in_drawing_area;
        for (const Point& p : walk) {
            if (p.x < w && p.y < h)
                kept.push_back(p);
            if (inside(p.x, p.y))
                in_drawing_area.push_back(p);
        }
        EXPECT_EQ(line_in(w, h, l[0], l[1], l[2], l[3]), kept);
        EXPECT_EQ(line_in(width, height, l[0], l[1], l[2], l[3]), line(l[0], l[1], l[2], l[3]));
        EXPECT_EQ(line(l[0], l[1], l[2], l[3]), in_drawing_area);
    }
    // Wholly beyond the area's edge: no call at all.
    softgl::clear_log();
    gline_in(w, h, 2000, 10, 2100, 20);
    EXPECT_TRUE(softgl::log().empty());
}

TEST_F(Raster, ZplotIsStrictAndClipped)
{
    reset_zbuf();
    zplot(3, 4, 0.5);
    zplot(3, 4, 0.5); // equal: not drawn
    zplot(3, 4, 0.7); // greater: drawn, kept
    zplot(3, 4, std::numeric_limits<double>::quiet_NaN());
    zplot(4, 3, 0.1); // [x][y], not [y][x]
    EXPECT_EQ(vertices(), (std::vector<Point>{{3, 4}, {3, 4}, {4, 3}}));
    EXPECT_EQ(zbuf[3][4], 0.7);
    EXPECT_EQ(zbuf[4][3], 0.1);
    EXPECT_EQ(zbuf[5][5], -1000.0);

    softgl::clear_log();
    const int outside[][2] = {{-1, -1}, {800, 0}, {0, 600}, {-1, 5}};
    for (const auto& p : outside)
        zplot(p[0], p[1], 1.0);
    EXPECT_TRUE(softgl::log().empty());
    EXPECT_EQ(zbuf[0][0], -1000.0);
    EXPECT_EQ(zbuf[799][599], -1000.0);
}

// A composed pass: the depth rule of zplot on (luminance, sample), then each covered
// pixel emitted once, column by column, in its sample's colour, the colour handed to GL
// only when it changes.
static void sample_levels(std::uint32_t sample, int& r, int& g, int& b)
{
    const int colours[][3] = {{0, 0, 0}, {10, 20, 30}, {11, 21, 31}, {12, 22, 32},
                              {40, 50, 60}, {40, 50, 60}, {70, 80, 90}};
    r = colours[sample][0], g = colours[sample][1], b = colours[sample][2];
}

TEST_F(Raster, ComposedPixelsAreEmittedOnceInTheColourOfTheirSample)
{
    reset_zbuf();
    zcompose(3, 4, 0.5, 1);
    zcompose(3, 4, 0.5, 2); // equal: the first keeps the pixel
    zcompose(4, 3, 0.2, 3);
    zcompose(4, 3, 0.7, 4); // greater: takes it
    zcompose(4, 3, std::numeric_limits<double>::quiet_NaN(), 6);
    zcompose(4, 4, 0.1, 5);   // another sample of the colour of 4: no glColor4f
    zcompose(799, 0, 0.3, 6); // [x][y], not [y][x]: emitted after every column before
    zcompose(0, 599, 0.3, 6);
    for (const auto& p : {std::pair{-1, 5}, {800, 0}, {0, 600}, {5, -1}})
        zcompose(p.first, p.second, 1.0, 6);
    EXPECT_TRUE(softgl::log().empty()) << "composing draws nothing";
    EXPECT_EQ(zsample[3][4], 1u);
    EXPECT_EQ(zsample[4][3], 4u);
    EXPECT_EQ(zbuf[4][3], 0.7);
    EXPECT_EQ(zbuf[3][4], 0.5);

    zemit(sample_levels);
    const std::vector<ColouredPoint> expected = {
        {0, 599, 70, 80, 90}, {3, 4, 10, 20, 30},  {4, 3, 40, 50, 60},
        {4, 4, 40, 50, 60},   {799, 0, 70, 80, 90},
    };
    EXPECT_EQ(coloured_points(), expected);
    EXPECT_EQ(calls_of(Fn::Color4f).size(), 4u);
    EXPECT_TRUE(each_pixel_once_and_no_repeated_colour());
    const auto colours = calls_of(Fn::Color4f);
    EXPECT_EQ(colours[1].a[0], (float)(10 / 255.0)); // as set_colour hands it over
    EXPECT_EQ(colours[1].a[3], 0.0);

    // A new frame starts from nothing.
    softgl::clear_log();
    reset_zbuf();
    zemit(sample_levels);
    EXPECT_TRUE(softgl::log().empty());
}

TEST_F(Raster, RenderStringSetsThePositionThenEachByte)
{
    render_string(0, 15, "A\xe9");
    const auto& log = softgl::log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].fn, Fn::RasterPos2i);
    EXPECT_EQ(log[0].a[0], 0);
    EXPECT_EQ(log[0].a[1], 15);
    EXPECT_EQ(log[1].a[0], 'A');
    EXPECT_EQ(log[2].a[0], 0xe9); // unsigned, not -23

    softgl::clear_log();
    render_string(0, 30, "");
    ASSERT_EQ(softgl::log().size(), 1u);
    EXPECT_EQ(softgl::log()[0].fn, Fn::RasterPos2i);
}

// A block goes up from its bottom-left pixel, each row read from a multiple of 4 bytes,
// what falls off the window dropped; the pixels around it and those of its padding keep
// what they had. The grey of an empty pixel in a block is the one the clear leaves.
TEST_F(Raster, DrawBlockRowsGoUpFromItsBottomLeftPixel)
{
    glClearColor(background_grey, background_grey, background_grey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::uint8_t cleared[3];
    softgl::pixel(400, 300, cleared);
    EXPECT_EQ(Point({cleared[0], cleared[2]}), Point({background_level(), background_level()}));

    // 3 pixels a row: 9 bytes and 3 of padding, which would show if read as pixels.
    const std::uint8_t rgb[2 * block_stride(3)] = {
        1,  2,  3,  4,  5,  6,  7,  8,  9,  0xee, 0xee, 0xee, // bottom row
        11, 12, 13, 14, 15, 16, 17, 18, 19, 0xee, 0xee, 0xee, // top row
    };
    draw_block(798, 1, 3, 2, rgb);   // the third column is off the window
    draw_block(0, 599, 3, 2, rgb);   // the bottom-left corner
    // In a window 300 high, the rows it shows of a block whose bottom row it does not.
    auto window = [](int w, int h) { // as the viewer's reshape maps it
        glViewport(0, 0, w, h);
        glLoadIdentity();
        glOrtho(-0.5, w - 0.5, h - 0.5, -0.5, -1, 1);
    };
    window(800, 300);
    draw_block(400, 300, 3, 2, rgb);
    window(800, 600);
    const struct {
        int x, y;
        int r;
    } cases[] = {
        {798, 1, 1},  {799, 1, 4},   {798, 0, 11}, {799, 0, 14}, {797, 1, 80}, {798, 2, 80},
        {0, 1, 80},   {0, 2, 80}, // where column 800 would wrap to
        {0, 599, 1},  {2, 599, 7},   {0, 598, 11}, {2, 598, 17}, {3, 599, 80}, {0, 597, 80},
        {400, 299, 11}, {402, 299, 17}, {400, 298, 80},
    };
    for (const auto& c : cases) {
        std::uint8_t p[3];
        softgl::pixel(c.x, c.y, p);
        EXPECT_EQ(Point({p[0], p[2]}), Point({c.r, c.r == 80 ? 80 : c.r + 2}))
            << c.x << ", " << c.y;
    }
}

// Kept solids: a made-up solid of whole columns x0 .. x0 + w - 1 (every row, or every
// other pixel as a chequerboard, which has the most runs), in colours of its own.
static int block_x0, block_w;
static bool chequered;
static void block_begin() {}
static int block_steps()
{
    return block_w;
}
static void block_step(int i)
{
    const int x = block_x0 + i;
    for (int y = 0; y < 600; y++)
        if (!chequered || (x + y) % 2 == 0)
            zcompose(x, y, 0.5, (std::uint32_t)(x * 600 + y));
}
static void block_colour(std::uint32_t s, int& r, int& g, int& b)
{
    r = (int)(s % 256), g = (int)(s / 256 % 256), b = 7;
}
static const ComposedPass block = {block_begin, block_steps, block_step, block_colour, nullptr};

// The points zemit sends for the block composed now.
static std::vector<ColouredPoint> block_by_zemit()
{
    reset_zbuf();
    for (int i = 0; i < block_w; i++)
        block_step(i);
    softgl::clear_log();
    zemit(block_colour);
    return coloured_points();
}

static std::vector<ColouredPoint> block_drawn()
{
    softgl::clear_log();
    draw_composed(block);
    return coloured_points();
}

TEST_F(Raster, KeptSolidsFillTheStoreAndOnlyAFrameEmptiesIt)
{
    model = 1, plane = 0;
    block_w = 500; // 300,000 pixels a view: three fit, a fourth does not
    for (int v = 0; v < 3; v++) {
        surface = v % 2, plane = v / 2;
        block_x0 = 100 * v;
        const auto expected = block_by_zemit();
        EXPECT_EQ(block_drawn(), expected) << "view " << v << " composed";
        EXPECT_EQ(block_drawn(), expected) << "view " << v << " as kept";
        EXPECT_TRUE(kept(current_view()));
    }
    model = 2, plane = 0, surface = 0;
    block_x0 = 250;
    EXPECT_EQ(compose_kept(block, Deadline(), false), ComposeResult::no_room);
    EXPECT_TRUE(kept_store_full());
    EXPECT_TRUE(kept(0) && kept(1) && kept(2)) << "composing ahead drops nothing";
    const auto expected = block_by_zemit();
    EXPECT_EQ(block_drawn(), expected);
    EXPECT_TRUE(kept(current_view()));
    EXPECT_FALSE(kept(0) || kept(1) || kept(2)) << "a frame empties the store for itself";
    EXPECT_FALSE(kept_store_full());
}

TEST_F(Raster, ASolidTooLargeToKeepIsDrawnFromZbuf)
{
    model = 3, plane = 1, surface = 1;
    block_x0 = 0, block_w = 800, chequered = true; // 240,000 runs
    const auto expected = block_by_zemit();
    EXPECT_EQ(block_drawn(), expected);
    EXPECT_FALSE(kept(current_view()));
    EXPECT_FALSE(keepable(current_view()));
    EXPECT_EQ(block_drawn(), expected) << "and again";
    chequered = false;
}

// A keeping left unfinished gives its room back: started and dropped twenty times, it
// leaves room for one more view beside the two kept, with no view dropped.
TEST_F(Raster, AnUnfinishedKeepingGivesItsRoomBack)
{
    block_w = 500; // 300,000 pixels a view
    model = 1, plane = 0;
    for (int v = 0; v < 2; v++) {
        surface = v, block_x0 = 100 * v;
        ASSERT_EQ(compose_kept(block, Deadline(), true), ComposeResult::kept);
    }
    model = 2, surface = 0, block_x0 = 200;
    for (int round = 0; round < 20; round++) {
        for (int call = 0; call < block_w + 20; call++) { // the steps, then 20 columns
            Deadline now;
            now.at = std::chrono::steady_clock::now();
            ASSERT_EQ(compose_kept(block, now, false), ComposeResult::pending);
        }
        reset_zbuf(); // as a frame of another view does: the keeping is dropped
    }
    model = 3, block_x0 = 300;
    EXPECT_EQ(compose_kept(block, Deadline(), false), ComposeResult::kept);
    EXPECT_TRUE(kept(0) && kept(1));
    EXPECT_FALSE(kept_store_full());
}

// The run store at its exact capacity. A column of 511 rows (an odd number) covered on
// every other row from the first holds 256 runs, half its rows rounded up, and 512 such
// columns fill the 131,072 runs of the store exactly. A column is taken only if its most
// runs fit; with one run kept before them (a column of a single run in front), the last
// column has room for 255 only, so the view does not fit and is drawn from zbuf.
static int lead_runs; // the runs of the column in front; none: no column in front
static int striped_steps()
{
    return 512 + (lead_runs > 0 ? 1 : 0);
}
static void striped_step(int i)
{
    const int x = 100 + i;
    const int runs = lead_runs > 0 && i == 0 ? lead_runs : 256;
    for (int k = 0; k < runs; k++) {
        const int y = 40 + 2 * k; // rows 40 .. 550
        zcompose(x, y, 0.5, (std::uint32_t)(x * 600 + y));
    }
}

TEST_F(Raster, TheRunStoreHoldsExactlyItsCapacityOfColumnsOfOddHeight)
{
    const ComposedPass striped = {block_begin, striped_steps, striped_step, block_colour, nullptr};
    const struct {
        int lead_runs;
        bool kept; // false: too large for the empty store
    } cases[] = {
        {0, true},
        {1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "runs in front " << c.lead_runs);
        forget_kept();
        lead_runs = c.lead_runs;
        model = 4, plane = 2, surface = 1;
        reset_zbuf();
        for (int i = 0; i < striped_steps(); i++)
            striped_step(i);
        ASSERT_EQ(zbox.y_last - zbox.y_first + 1, 511);
        softgl::clear_log();
        zemit(block_colour);
        const auto expected = coloured_points();

        softgl::clear_log();
        draw_composed(striped);
        EXPECT_EQ(coloured_points(), expected) << "composed";
        EXPECT_EQ(kept(current_view()), c.kept);
        EXPECT_EQ(keepable(current_view()), c.kept);
        softgl::clear_log();
        draw_composed(striped);
        EXPECT_EQ(coloured_points(), expected) << (c.kept ? "as kept" : "from zbuf again");
    }
}
