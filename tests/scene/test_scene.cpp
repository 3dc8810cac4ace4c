// The frame, the outline of the diagram and the RGB solids, drawn through softgl.
#include <algorithm>
#include <GL/gl.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/shell.h"
#include "state/state.h"
#include "colorimetry/colorimetry.h"
#include "models/models.h"
#include "optimal/optimal.h"
#include "raster/raster.h"
#include "scene/scene.h"
#include "tests/support/testing.h"

using softgl::Fn;
using Frame = Gamutxy;

static bool grey(const softgl::Text& t, float level)
{
    return t.r == level && t.g == level && t.b == level;
}

static std::vector<std::uint8_t> pixel(int x, int y)
{
    std::uint8_t p[3];
    softgl::pixel(x, y, p);
    return {p[0], p[1], p[2]};
}

TEST_F(Frame, GatedRedisplayDrawsNothing)
{
    go = 0;
    display();
    EXPECT_TRUE(softgl::log().empty());
}

TEST_F(Frame, FirstFrameShowsTheNoticeAndFlushesItBeforeComputing)
{
    ASSERT_EQ(kj, 0);
    display();
    EXPECT_EQ(kj, 1);
    EXPECT_EQ(go, 0);
    const auto& log = softgl::log();
    // The notice is the seventh text run, in the lighter grey, flushed at once.
    const auto& texts = softgl::texts();
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ(texts[6].bytes, "Wait a moment...");
    EXPECT_EQ(texts[6].y, 135);
    EXPECT_TRUE(grey(texts[6], 0.8f));
    for (int i = 0; i < 6; i++)
        EXPECT_TRUE(grey(texts[i], 0.6f)) << i; // no label highlighted before the notice
    size_t notice_end = 0, clears = 0, positions = 0;
    for (size_t i = 0; i < log.size(); i++) {
        if (log[i].fn == Fn::Clear)
            clears++;
        if (log[i].fn == Fn::RasterPos2i && ++positions == 7)
            notice_end = i + 16; // the raster position and 16 bytes
    }
    EXPECT_EQ(clears, 2u);
    ASSERT_LT(notice_end + 1, log.size());
    EXPECT_EQ(log[notice_end + 1].fn, Fn::Flush);
    EXPECT_EQ(log[notice_end + 2].fn, Fn::Clear);
    // The loci were computed, whatever the model.
    EXPECT_GT(kjy1[200][0], 0.0);

    // No later frame shows the notice.
    softgl::clear_log();
    draw_frame(1, 0, 0);
    ASSERT_EQ(softgl::texts().size(), 7u);
    for (const auto& t : softgl::texts())
        EXPECT_NE(t.bytes, "Wait a moment...");
    EXPECT_EQ(calls_of(Fn::Clear).size(), 1u);
}

// The frame's passes in order: clear, axes and glyphs, text, outline, solid, end.
TEST_F(Frame, PassesInOrder)
{
    kj = 1;
    draw_frame(3, 0, 0);
    const auto& log = softgl::log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().fn, Fn::Clear);
    EXPECT_EQ(log.front().a[0], GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The last calls: the solid's batch closed and flushed, then the idle callback off.
    const size_t n = log.size();
    EXPECT_EQ(log[n - 3].fn, Fn::End);
    EXPECT_EQ(log[n - 2].fn, Fn::Flush);
    EXPECT_EQ(log[n - 1].fn, Fn::IdleFunc);
    EXPECT_EQ(log[n - 1].a[0], 0); // removed
    EXPECT_EQ(go, 0);

    // Texts: the key line, five labels in 0.6 grey, then the selected one in 0.8.
    const auto& texts = softgl::texts();
    ASSERT_EQ(texts.size(), 7u);
    const char* const expected[] = {
        "[W/S]:wireframe/surface  [X/Z]:xy/X+Y+Z=const",
        "[1]: sRGB",
        "[2]: P3-D65",
        "[3]: Adobe RGB",
        "[4]: Rec. 2020",
        "[5]: Optimal solid",
        "[3]: Adobe RGB",
    };
    const int rows[] = {15, 30, 45, 60, 75, 90, 60};
    for (int i = 0; i < 7; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].bytes, expected[i]);
        EXPECT_EQ(texts[i].x, 0);
        EXPECT_EQ(texts[i].y, rows[i]);
        EXPECT_TRUE(grey(texts[i], i == 6 ? 0.8f : 0.6f));
    }
    // The matrices of the model are loaded and the solid drew points.
    EXPECT_EQ(xr, 0.5767);
    EXPECT_GT(calls_of(Fn::Vertex2i).size(), 10000u);
}

// The axes end points and the glyph pixels of each diagram, in the near-black of
// the axes (0.005 becomes level 1).
TEST_F(Frame, AxesAndGlyphsOfEachDiagram)
{
    kj = 1;
    const std::vector<std::uint8_t> axis = {1, 1, 1}, background = {80, 80, 80};
    const struct {
        int plane;
        std::vector<Point> on, off;
    } cases[] = {
        // xy: the axes to (740, 560) and (240, 60), the x right of the x axis end
        // ((743, 557) to (749, 563)), the y above the y axis end; no Z.
        {0,
         {{240, 560}, {740, 560}, {240, 60}, {700, 520}, {743, 557}, {749, 563}, {237, 48}},
         {{231, 556}, {490, 127}}},
        // triangle: the sides to (490, 127), X, Y and the Z left of the origin.
        {1,
         {{240, 560},
          {740, 560},
          {490, 127},
          {365, 344},
          {743, 556},
          {490, 123},
          {231, 556},
          {237, 564}},
         {{240, 60}, {237, 48}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        open_window();
        draw_frame(5, c.plane, 0);
        for (const Point& p : c.on)
            EXPECT_EQ(pixel(p.x, p.y), axis) << p.x << "," << p.y;
        for (const Point& p : c.off)
            EXPECT_EQ(pixel(p.x, p.y), background) << p.x << "," << p.y;
    }
}

// The letters at the axis ends, pixel for pixel: each box, and a one-pixel border
// around it, shows the letter's pixels ('#') in the axis colour and nothing else.
// The patterns were drawn by tests/worked_values.py from the strokes and their anchors
// with its own line walk.
TEST_F(Frame, GlyphPixels)
{
    const std::vector<std::uint8_t> axis = {1, 1, 1}, background = {80, 80, 80};
    // clang-format off
    const struct {
        const char* name;
        int plane;
        Point top_left;
        std::vector<const char*> rows;
    } glyphs[] = {
        {"x right of (740, 560)", 0, {743, 557},
         {"#.....#", ".#...#.", "..#.#..", "...#...", "..#.#..", ".#...#.", "#.....#"}},
        {"y above (240, 60)", 0, {237, 48},
         {"#.....#", "#.....#", ".#...#.", ".#...#.", "..#.#..", "..#.#..", "...#...", "...#...",
          "###...."}},
        {"X right of (740, 560)", 1, {743, 556},
         {"#.....#", ".#...#.", ".#...#.", "..#.#..", "...#...", "..#.#..", "..#.#..", ".#...#.",
          "#.....#"}},
        {"Y above (490, 127)", 1, {487, 115},
         {"#.....#", ".#...#.", ".#...#.", "..#.#..", "...#...", "...#...", "...#...", "...#...",
          "...#..."}},
        {"Z left of (240, 560)", 1, {231, 556},
         {"#######", ".....#.", ".....#.", "....#..", "...#...", "..#....", "..#....", ".#.....",
          "#######"}},
    };
    // clang-format on
    // Every box of both diagrams with its border; a pixel there is in the axis colour
    // exactly when it is a stroke of a letter of the diagram drawn.
    for (int plane = 0; plane <= 1; plane++) {
        open_window();
        draw_frame(5, plane, 0);
        std::set<std::pair<int, int>> strokes;
        for (const auto& g : glyphs)
            for (int dy = 0; g.plane == plane && dy < (int)g.rows.size(); dy++)
                for (int dx = 0; g.rows[dy][dx] != 0; dx++)
                    if (g.rows[dy][dx] == '#')
                        strokes.insert({g.top_left.x + dx, g.top_left.y + dy});
        for (const auto& g : glyphs) {
            SCOPED_TRACE(testing::Message() << "plane " << plane << ", box of " << g.name);
            const int rows = (int)g.rows.size(), columns = (int)std::strlen(g.rows[0]);
            for (int y = g.top_left.y - 1; y <= g.top_left.y + rows; y++)
                for (int x = g.top_left.x - 1; x <= g.top_left.x + columns; x++)
                    EXPECT_EQ(pixel(x, y), strokes.count({x, y}) ? axis : background)
                        << "pixel (" << x << ", " << y << ")";
        }
    }
}

// ---- the spectral locus and the purple line ----

// The u'v' diagram: two axes to 0.65 from its own origin, no third side, the letters u'
// and v' at their ends; in an extended run the key line names U, and a selection other
// than D65 / 2 degrees is named below the labels.
TEST_F(Frame, UvAxesLettersAndTheSelectionNote)
{
    const struct {
        const char* illuminant;
        int observer;
        std::vector<std::string> note;
    } cases[] = {
        {"D65", 2, {}},
        {"A", 10, {"Illuminant A", "10 deg observer"}},
        {"d5003", 2, {"Illuminant D5003", "2 deg observer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.illuminant);
        ASSERT_TRUE(set_selection(c.illuminant, c.observer));
        prepare();
        extended = 1;
        kj = 1;
        softgl::clear_log();
        draw_frame(1, 2, 0);
        const auto& texts = softgl::texts();
        const size_t marks = 6 + 6 + 18; // the numbers of both axes, the wavelengths
        ASSERT_EQ(texts.size(), 7 + c.note.size() + marks);
        EXPECT_EQ(texts[0].bytes, "[W/S]:wireframe/surface  [X/Z/U]:xy/X+Y+Z=const/u'v'");
        for (size_t i = 0; i < c.note.size(); i++) {
            EXPECT_EQ(texts[6 + i].bytes, c.note[i]);
            EXPECT_EQ(texts[6 + i].y, 105 + 15 * (int)i);
            EXPECT_TRUE(grey(texts[6 + i], 0.6f));
        }
        EXPECT_EQ(texts[6 + c.note.size()].bytes, "[1]: sRGB");
        const struct {
            int x, y;
            bool axis; // in the axes' near-black
        } pixels[] = {
            {281, 560, true},  {773, 560, true},  {280, 67, true},  {280, 559, true},
            {777, 557, true},  {783, 563, true},  {786, 554, true}, // u'
            {277, 54, true},   {283, 54, true},   {286, 51, true},  // v'
            {775, 560, false}, {280, 65, false},  {240, 560, false}, {241, 559, false},
        };
        for (const auto& p : pixels) {
            std::uint8_t rgb[3];
            softgl::pixel(p.x, p.y, rgb);
            const bool axis = rgb[0] == 1 && rgb[1] == 1 && rgb[2] == 1;
            EXPECT_EQ(axis, p.axis) << p.x << ", " << p.y;
        }
    }
}

// Whether the pixel (x, y) lies inside the spectral locus closed by the purple line, as
// drawn in the current diagram: a ray to the right crosses its edges an odd number of times.
static bool inside_locus(double x, double y)
{
    std::vector<std::pair<int, int>> p(nmax10);
    for (int j = 0; j < nmax10; j++)
        proj(cmf_x[j], cmf_y[j], (cmf_x[j] + cmf_y[j]) + cmf_z[j], p[j].first, p[j].second);
    bool in = false;
    for (size_t i = 0, k = p.size() - 1; i < p.size(); k = i++) {
        const double xi = p[i].first, yi = p[i].second, xk = p[k].first, yk = p[k].second;
        if ((yi > y) != (yk > y) && x < xi + (y - yi) * (xk - xi) / (yk - yi))
            in = !in;
    }
    return in;
}

// In an extended run each diagram carries its marks over the solid: the numbers 0.1 ..
// under and beside the axes of xy and u'v' (none on the triangle, whose sides are no
// coordinate axes), and the 18 wavelengths, each label's centre outside the locus and none
// overlapping another label or a number. The default run has none of them.
TEST_F(Frame, MarksOfAnExtendedRun)
{
    const struct {
        int plane, numbers;
    } cases[] = {{0, 9}, {1, 0}, {2, 6}};
    static const int wavelengths[] = {460, 470, 480, 490, 500, 510, 520, 530, 540,
                                      550, 560, 570, 580, 590, 600, 610, 620, 700};
    kj = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        extended = 0;
        softgl::clear_log();
        draw_frame(1, c.plane, 0);
        EXPECT_EQ(softgl::texts().size(), 7u);

        extended = 1;
        softgl::clear_log();
        draw_frame(1, c.plane, 0);
        const auto& texts = softgl::texts();
        ASSERT_EQ(texts.size(), 7u + 2 * c.numbers + 18);
        for (int k = 0; k < c.numbers; k++) {
            const std::string number = "0." + std::to_string(k + 1);
            EXPECT_EQ(texts[7 + 2 * k].bytes, number);
            EXPECT_EQ(texts[8 + 2 * k].bytes, number);
            EXPECT_GT(texts[7 + 2 * k].y, iyc); // under the horizontal axis
            EXPECT_LT(texts[8 + 2 * k].x + 27, plane == 2 ? uv_ixc : ixc); // left of the other
        }
        std::vector<LabelBox> boxes;
        for (int i = 7; i < 7 + 2 * c.numbers; i++)
            boxes.push_back({texts[i].x, texts[i].y - 10, 27, 10});
        for (int i = 0; i < 18; i++) {
            const softgl::Text& t = texts[7 + 2 * c.numbers + i];
            EXPECT_EQ(t.bytes, std::to_string(wavelengths[i]));
            EXPECT_FALSE(inside_locus(t.x + 13.5, t.y - 5.0)) << t.bytes;
            const LabelBox b = {t.x, t.y - 10, 27, 10};
            for (const LabelBox& o : boxes)
                EXPECT_FALSE(b.x < o.x + o.w && o.x < b.x + b.w && b.y < o.y + o.h &&
                             o.y < b.y + b.h)
                    << t.bytes << " overlaps the label at " << o.x << ", " << o.y;
            boxes.push_back(b);
        }
    }
}

// The placer on samples of one chromaticity: eight labels asking for the same place
// beside one point all find places of their own, the first where it asked, the others
// turned or farther out (and so wanting a leader line), none over the obstacle or off the
// drawing area; a label with no clear place at all keeps its own.
TEST(Labels, SamplesOfOneChromaticityStandApart)
{
    const LabelRequest same = {700.0, 300.0, 1.0, 0.0, 6.0, 180.0, 45, 13};
    std::vector<LabelRequest> r(8, same);
    const LabelBox obstacle = {700, 320, 60, 40};
    std::vector<LabelBox> boxes(8);
    bool moved[8];
    place_labels(r.data(), 8, &obstacle, 1, boxes.data(), moved);
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        const LabelBox& b = boxes[i];
        EXPECT_EQ(moved[i], i > 0);
        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= width && b.y + b.h <= height);
        const auto apart = [](const LabelBox& a, const LabelBox& o) {
            return a.x + a.w < o.x || o.x + o.w < a.x || a.y + a.h < o.y || o.y + o.h < a.y;
        };
        EXPECT_TRUE(apart(b, obstacle));
        for (int k = 0; k < i; k++)
            EXPECT_TRUE(apart(b, boxes[k])) << "overlaps label " << k;
    }

    const LabelBox everywhere = {0, 0, width, height};
    LabelBox b;
    bool m;
    place_labels(&same, 1, &everywhere, 1, &b, &m);
    EXPECT_FALSE(m);
    EXPECT_EQ(b.x, 706); // where it asked: 6 pixels right of the point
}

class Outline : public Gamutxy {
protected:
    void draw(int m, int p, int s)
    {
        model = m;
        plane = p;
        surface = s;
        setmatrix();
        reset_zbuf();
        glClear(GL_COLOR_BUFFER_BIT); // the background grey
        softgl::clear_log();
        drawlocus();
    }
};

TEST_F(Outline, EndsOfTheLocusAndThePurpleLine)
{
    const struct {
        int plane;
        Point blue_end, red_end;
    } cases[] = {{0, {327, 558}, {608, 428}}, {1, {328, 558}, {674, 446}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        draw(2, c.plane, 0);
        // 800 locus lines and 200 purple lines, one batch each.
        const auto begins = calls_of(Fn::Begin);
        ASSERT_EQ(begins.size(), 1000u);
        // The purple line's first batch starts or ends at the 380 nm pixel, its last at
        // the 780 nm pixel; so do the locus's first and last lines.
        std::vector<std::vector<Point>> batches;
        for (const auto& call : softgl::log()) {
            if (call.fn == Fn::Begin)
                batches.emplace_back();
            if (call.fn == Fn::Vertex2i)
                batches.back().push_back({(int)call.a[0], (int)call.a[1]});
        }
        auto has = [](const std::vector<Point>& b, Point p) {
            return std::find(b.begin(), b.end(), p) != b.end();
        };
        EXPECT_TRUE(has(batches[0], c.blue_end));
        EXPECT_TRUE(has(batches[799], c.red_end));
        EXPECT_TRUE(has(batches[800], c.blue_end));
        EXPECT_TRUE(has(batches[999], c.red_end));
    }
    EXPECT_EQ(zbuf[400][300], -1000.0); // the outline writes no depth
}

TEST_F(Outline, ColoursByModel)
{
    for (int m = 1; m <= 5; m++) {
        SCOPED_TRACE(m);
        draw(m, 0, 0);
        const auto colours = calls_of(Fn::Color4f);
        ASSERT_EQ(colours.size(), 801u + 201u);
        bool varied = false;
        for (const auto& c : colours) {
            const bool black = c.a[0] == 0 && c.a[1] == 0 && c.a[2] == 0;
            EXPECT_EQ(black, m == 5); // black for model 5 only, never black otherwise
            EXPECT_EQ(c.a[3], 0.0);
            varied = varied || c.a[0] != colours[0].a[0];
        }
        EXPECT_EQ(varied, m != 5);
    }
}

// Each line takes the colour of its longer-wavelength end: the colour set last before a
// line's batch is that of the line's second point, lifted by brighten. The colours
// under model 1 were computed by tests/worked_values.py from the tables, the encoding
// curve and the lift (the 380.5 nm colour is (9, 0, 26) lifted).
TEST_F(Outline, EachLineInTheColourOfItsLaterPoint)
{
    draw(1, 0, 0);
    std::vector<std::vector<float>> batch_colours;
    std::vector<float> current;
    for (const auto& call : softgl::log()) {
        if (call.fn == Fn::Color4f)
            current = {(float)call.a[0], (float)call.a[1], (float)call.a[2]};
        if (call.fn == Fn::Begin)
            batch_colours.push_back(current);
    }
    ASSERT_EQ(batch_colours.size(), 1000u);
    const struct {
        const char* line;
        size_t batch;
        int r, g, b;
    } cases[] = {
        {"locus 380 - 380.5 nm", 0, 64, 0, 185},  {"locus 380.5 - 381 nm", 1, 67, 0, 182},
        {"locus 529.5 - 530 nm", 299, 0, 255, 0}, {"locus 599.5 - 600 nm", 439, 255, 109, 0},
        {"locus 779.5 - 780 nm", 799, 250, 0, 0}, {"purple k = 0 - 1", 800, 109, 0, 239},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(batch_colours[c.batch],
                  (std::vector<float>{(float)(c.r / 255.0), (float)(c.g / 255.0),
                                      (float)(c.b / 255.0)}));
    }
}

// Thick: in every column of the purple line's middle, three black rows one above the
// other; thin: one. Nothing else is black there.
TEST_F(Outline, PurpleLineIsThickOnlyForModelFiveInSurfaceMode)
{
    const struct {
        int model, surface;
        size_t batches;
        int rows;
    } cases[] = {{5, 1, 1400, 3}, {5, 0, 1000, 1}, {1, 1, 1000, 0}, {4, 1, 1000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.surface);
        open_window();
        draw(c.model, 0, c.surface);
        EXPECT_EQ(calls_of(Fn::Begin).size(), c.batches);
        for (int x = 400; x <= 550; x++) {
            std::vector<int> black;
            for (int y = 400; y < 560; y++)
                if (pixel(x, y) == std::vector<std::uint8_t>{0, 0, 0})
                    black.push_back(y);
            ASSERT_EQ((int)black.size(), c.rows) << "column " << x;
            if (c.rows > 0) {
                EXPECT_EQ(black.back() - black.front(), c.rows - 1) << "column " << x;
            }
        }
    }
}

// The thick purple line grows upwards (towards smaller y): in every column between
// its two ends, the thin line's pixels (the lowest black run of the column) become
// that run with the two rows above it, and nothing below.
TEST_F(Outline, ThickPurpleLineGrowsUpwardsInEveryColumn)
{
    // The columns strictly between the two ends, but for the triangle's column 673,
    // where the locus's red end touches the line.
    const struct {
        int plane, first, last;
    } cases[] = {{0, 328, 607}, {1, 329, 672}};
    // The lowest run of black pixels in column x, as its first and last row.
    auto lowest_black_run = [](int x, int& top, int& bottom) {
        bottom = 599;
        while (bottom >= 0 && pixel(x, bottom) != std::vector<std::uint8_t>{0, 0, 0})
            bottom--;
        top = bottom;
        while (top > 0 && pixel(x, top - 1) == std::vector<std::uint8_t>{0, 0, 0})
            top--;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "plane " << c.plane);
        open_window();
        draw(5, c.plane, 0);
        std::vector<std::pair<int, int>> thin;
        for (int x = c.first; x <= c.last; x++) {
            int top, bottom;
            lowest_black_run(x, top, bottom);
            ASSERT_GT(bottom, 400) << "column " << x;
            thin.push_back({top, bottom});
        }
        open_window();
        draw(5, c.plane, 1);
        for (int x = c.first; x <= c.last; x++) {
            int top, bottom;
            lowest_black_run(x, top, bottom);
            const auto& t = thin[x - c.first];
            EXPECT_EQ(bottom, t.second) << "column " << x << ": the lowest row moved";
            EXPECT_EQ(top, t.first - 2) << "column " << x << ": not two rows more above";
        }
    }
}

// ---- the RGB solids ----

static long samples_seen;
static int min_x, max_x, min_y, max_y;
static double min_sum;

static void observe(double X, double Y, double Z)
{
    samples_seen++;
    int x, y;
    proj(X, Y, (X + Y) + Z, x, y);
    min_x = std::min(min_x, x), max_x = std::max(max_x, x);
    min_y = std::min(min_y, y), max_y = std::max(max_y, y);
    min_sum = std::min(min_sum, (X + Y) + Z);
}

using Cube = Gamutxy;

TEST_F(Cube, SampleCountsAndBoundsOfTheFourSolids)
{
    int lo_x = 800, hi_x = 0, lo_y = 600, hi_y = 0;
    for (int s = 0; s <= 1; s++)
        for (int p = 0; p <= 1; p++)
            for (int m = 1; m <= 4; m++) {
                SCOPED_TRACE(testing::Message()
                             << "model " << m << " plane " << p << " surface " << s);
                model = m, plane = p, surface = s;
                setmatrix();
                samples_seen = 0;
                min_x = min_y = 1 << 30, max_x = max_y = -1;
                min_sum = 1e9;
                cube_samples(observe);
                EXPECT_EQ(samples_seen, s == 1 ? 1206000 : 66000);
                EXPECT_GE(min_sum, 0.644);
                lo_x = std::min(lo_x, min_x), hi_x = std::max(hi_x, max_x);
                lo_y = std::min(lo_y, min_y), hi_y = std::max(hi_y, max_y);
            }
    EXPECT_EQ(lo_x, 306);
    EXPECT_EQ(hi_x, 667);
    EXPECT_EQ(lo_y, 162);
    EXPECT_EQ(hi_y, 540);
}

// Each pass ends on the white corner (outer and inner values both exactly 1).
static std::vector<double> sample_y;
static void record_y(double, double Y, double)
{
    sample_y.push_back(Y);
}

TEST_F(Cube, EveryPassReachesTheWhiteCorner)
{
    for (int s = 0; s <= 1; s++) {
        model = 2, surface = s;
        setmatrix();
        sample_y.clear();
        cube_samples(record_y);
        const size_t per_pass = sample_y.size() / 6;
        for (int pass = 0; pass < 6; pass++)
            EXPECT_NEAR(sample_y[per_pass * (pass + 1) - 1], 1.000001, 1e-15) << pass;
    }
}

// The picture equals the one made by the plain rule: every sample coloured, drawn
// where its Y is strictly above the best so far, so that the first of equal Y stays.
static unsigned char expected_rgb[600][800][3];
static double expected_y[800][600];

static void reference_plot(double X, double Y, double Z)
{
    int r, g, b, x, y;
    rgb(X, Y, Z, r, g, b);
    proj(X, Y, (X + Y) + Z, x, y);
    if (x < 0 || x > 799 || y < 0 || y > 599 || !(Y > expected_y[x][y]))
        return;
    expected_y[x][y] = Y;
    expected_rgb[y][x][0] = (unsigned char)r;
    expected_rgb[y][x][1] = (unsigned char)g;
    expected_rgb[y][x][2] = (unsigned char)b;
}

TEST_F(Cube, PictureEqualsEveryColourComputed)
{
    for (int m : {1, 4}) {
        for (int s = 0; s <= 1; s++) {
            SCOPED_TRACE(testing::Message() << "model " << m << " surface " << s);
            open_window();
            model = m, plane = m == 4, surface = s;
            setmatrix();
            reset_zbuf();
            drawcube();
            std::memset(expected_rgb, 0, sizeof expected_rgb);
            for (auto& column : expected_y)
                for (double& y : column)
                    y = -1000.0;
            cube_samples(reference_plot);
            EXPECT_EQ(std::memcmp(softgl::image(), expected_rgb, sizeof expected_rgb), 0);
            EXPECT_EQ(std::memcmp(zbuf, expected_y, sizeof expected_y), 0);
            EXPECT_TRUE(each_pixel_once_and_no_repeated_colour());
            const auto& log = softgl::log();
            EXPECT_EQ(log[0].fn, Fn::PointSize);
            EXPECT_EQ(log[1].fn, Fn::Begin);
            EXPECT_EQ(calls_of(Fn::Begin).size(), 1u); // one batch for the whole pass
        }
    }
}

// The samples of each pass, against their values computed by tests/worked_values.py from
// the table and the sweep definitions in plain Python (pasted as printed, so bit for
// bit): each pass's fixed channel, which free channel takes the outer value, and the
// order of the sum all show in the last digits.
static std::vector<std::vector<double>> all_samples;
static void record_xyz(double X, double Y, double Z)
{
    all_samples.push_back({X, Y, Z});
}

TEST_F(Cube, EachPassFormsItsSamplesInOrder)
{
    // Model 3 (Adobe RGB): xr, xg and xb all differ, and zr is not 0.
    const struct {
        int surface, pass, i, k;
        std::vector<double> xyz;
    } cases[] = {
        {0, 1, 1, 2, {0.5825699401372725, 0.31714043123989644, 0.029239695505739044}},
        {0, 1, 9, 999, {0.9229918463063578, 0.9081329863772032, 1.076683109554954}},
        {0, 2, 1, 2, {0.5826521489564369, 0.2996837046781068, 0.058347941245249155}},
        {0, 2, 9, 999, {0.922616962623796, 0.9877380945088833, 0.9439454487217269}},
        {0, 3, 1, 2, {0.19155371335643687, 0.6297823842781067, 0.10204776644524916}},
        {0, 3, 9, 999, {0.921835153723796, 0.9883979644088833, 0.9440328050217269}},
        {0, 4, 1, 2, {0.20383760806619103, 0.6368017526836806, 0.07155778016824546}},
        {0, 4, 9, 999, {0.8658188803871582, 0.9563886653593761, 1.0830713954426274}},
        {0, 5, 1, 2, {0.20643759766619105, 0.08470396108368061, 0.9921540977682454}},
        {0, 5, 9, 999, {0.8658240777871582, 0.9552850174593759, 1.0849116748426275}},
        {0, 6, 1, 2, {0.1940714941372725, 0.09514131923989642, 0.9935358383057391}},
        {0, 6, 9, 999, {0.9222152348063578, 0.9076892083772031, 1.0786107452549543}},
        {1, 1, 1, 2, {0.5767663723092941, 0.29752212059725824, 0.027028961424714944}},
        {1, 1, 199, 999, {0.9487335296527255, 0.9951498620857759, 1.0864888046658818}},
        {1, 2, 1, 2, {0.5767672811481097, 0.29732913217031165, 0.027350760276095114}},
        {1, 2, 199, 999, {0.9487192514480762, 0.998181783926887, 1.0814332218965885}},
        {1, 3, 1, 2, {0.18566884554810964, 0.6274278117703117, 0.07105058547609511}},
        {1, 3, 199, 999, {0.9479374425480762, 0.9988416538268869, 1.0815205781965886}},
        {1, 4, 1, 2, {0.18580464704035513, 0.6275054126230234, 0.07071351114154602}},
        {1, 4, 199, 999, {0.9458039492764376, 0.9976225148145221, 1.0868161446363338}},
        {1, 5, 1, 2, {0.18840463664035514, 0.0754076210230234, 0.9913098287415459}},
        {1, 5, 199, 999, {0.9458091466764377, 0.9965188669145221, 1.088656424036334}},
        {1, 6, 1, 2, {0.18826792630929412, 0.07552300859725823, 0.991325104224715}},
        {1, 6, 199, 999, {0.9479569181527256, 0.9947060840857759, 1.088416440365882}},
    };
    model = 3;
    setmatrix();
    for (int s = 0; s <= 1; s++) {
        surface = s;
        const size_t n = s == 1 ? 200 : 10;
        all_samples.clear();
        cube_samples(record_xyz);
        ASSERT_EQ(all_samples.size(), 6 * (n + 1) * 1000);
        for (const auto& c : cases) {
            if (c.surface != s)
                continue;
            SCOPED_TRACE(testing::Message()
                         << "surface " << s << " pass " << c.pass << " i " << c.i << " k " << c.k);
            // Passes in order, then the outer index i = 0..n, then the inner k = 1..1000.
            const size_t at = (c.pass - 1) * (n + 1) * 1000 + c.i * 1000 + (c.k - 1);
            EXPECT_EQ(all_samples[at], c.xyz) << testing::PrintToString(all_samples[at]);
        }
    }
}

// Composing ahead: every view's solid composed a step at a time over many idle calls,
// with frames of kept and of other views drawn in between (which drop the composition
// in progress, or leave it be), must draw exactly the frame composed at once.
using Ahead = Gamutxy;

static std::vector<unsigned char> frame_of(int m, int p, int s)
{
    model = m, plane = p, surface = s;
    go = 1;
    display();
    const unsigned char* image = softgl::image();
    return std::vector<unsigned char>(image, image + 800 * 600 * 3);
}

TEST_F(Ahead, ViewsComposedInSlicesDrawTheFramesComposedAtOnce)
{
    extended = 1; // the u'v' views too: all 30
    softgl::set_logging(false);
    calcloci();
    kj = 1;
    std::vector<std::vector<unsigned char>> expected(30);
    for (int v = 0; v < 30; v++) {
        forget_kept();
        expected[v] = frame_of(v / 6 + 1, v % 6 / 2, v % 2);
    }
    forget_kept();
    model = 2, plane = 1, surface = 1;
    setmatrix();
    const double shown_rx = rx;
    int calls = 0;
    while (compose_ahead(0.0)) { // one step a call
        ASSERT_EQ(model, 2);
        ASSERT_EQ(plane, 1);
        ASSERT_EQ(surface, 1);
        ASSERT_EQ(rx, shown_rx) << "the matrices of the model shown";
        if (++calls % 997 == 0) { // a key now and then, to a kept view or another
            const int v = (calls / 997 * 7) % 30;
            EXPECT_EQ(frame_of(v / 6 + 1, v % 6 / 2, v % 2), expected[v]) << "view " << v;
            model = 2, plane = 1, surface = 1;
            setmatrix();
        }
    }
    EXPECT_GT(calls, 30 * 100) << "composed in slices";
    EXPECT_FALSE(compose_ahead(1.0)) << "nothing left";
    for (int v = 0; v < 30; v++) {
        SCOPED_TRACE(testing::Message() << "view " << v);
        EXPECT_TRUE(kept(v));
        softgl::set_logging(true);
        softgl::clear_log();
        EXPECT_EQ(frame_of(v / 6 + 1, v % 6 / 2, v % 2), expected[v]);
        EXPECT_EQ(calls_of(Fn::Begin).size(), calls_of(Fn::End).size());
    }
}

// The wireframe views go first, nearest by keys: the other models nearest first, the
// next one before the one before, then the other diagram, then those two keys away;
// then the surface views, nearest first. From sRGB xy wireframe, an edge model with
// none before it; from Adobe RGB xy surface, a middle model, its wireframe first, then
// Rec. 2020 before P3 and the optimal solid before sRGB.
TEST_F(Ahead, NearestViewsFirst)
{
    const struct {
        int model, plane, surface;
        std::vector<int> first; // the views kept first, in order
    } cases[] = {
        {1, 0, 0, {6, 12, 18, 24, 2, 8, 14, 20, 26, 1, 7}},
        {3, 0, 1, {12, 18, 6, 24, 0, 14, 20, 8, 26, 2, 19, 7, 25, 1, 15}},
    };
    calcloci();
    kj = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from model " << c.model << ", diagram " << c.plane
                                        << ", surface " << c.surface);
        forget_kept();
        model = c.model, plane = c.plane, surface = c.surface;
        setmatrix();
        go = 1;
        display(); // the view shown is kept
        const int shown = current_view();
        std::vector<int> order;
        while (compose_ahead(1.0))
            for (int v = 0; v < 30; v++)
                if (kept(v) && v != shown &&
                    std::find(order.begin(), order.end(), v) == order.end())
                    order.push_back(v);
        ASSERT_EQ(order.size(), 19u) << "the 20 views of a run without u'v'";
        EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + c.first.size()), c.first)
            << testing::PrintToString(order);
    }
}

// A composition in progress goes on while its view is one key from the view shown, and
// gives way to the nearest view otherwise. With every wireframe view kept, sRGB xy
// surface is composing ahead of sRGB xy wireframe; a key to another wireframe view draws
// it from the store, leaving zbuf and the composition be, and the next slice is then of
// the nearest view to the new one.
TEST_F(Ahead, ACompositionTwoKeysAwayGivesWay)
{
    const struct {
        int model, plane; // the wireframe view the key goes to
        int composing;    // the view composing after the next slice
    } cases[] = {
        {1, 0, 1},  // stays: one key away, its other mode
        {3, 0, 13}, // two models away: Adobe RGB xy surface
        {2, 0, 7},  // one model, then the other mode: P3 xy surface
        {1, 1, 3},  // the other diagram, then the other mode: sRGB triangle surface
    };
    calcloci();
    kj = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key to model " << c.model << ", diagram " << c.plane);
        forget_kept();
        model = 1, plane = 0, surface = 0;
        setmatrix();
        go = 1;
        display();
        auto wireframes_kept = [] { // on xy and the triangle, the views of a run without u'v'
            for (int m = 1; m <= 5; m++)
                for (int p = 0; p < 2; p++)
                    if (!kept(view_number(m, p, 0)))
                        return false;
            return true;
        };
        while (!wireframes_kept())
            ASSERT_TRUE(compose_ahead(1.0));
        ASSERT_TRUE(compose_ahead(0.0)); // one step of sRGB xy surface
        ASSERT_EQ(composing_view(), 1);

        model = c.model, plane = c.plane;
        setmatrix();
        go = 1;
        display();
        ASSERT_EQ(composing_view(), 1) << "a kept view's frame leaves the composition be";
        ASSERT_TRUE(compose_ahead(0.0));
        EXPECT_EQ(composing_view(), c.composing);
    }
}
