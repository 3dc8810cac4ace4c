// softgl's bitmap text: the 9 x 15 glyphs, where GL puts them, which colour they take,
// how the raster position moves, and what is dropped. The pictures here were read
// pixel for pixel from the real window (freeglut on Mesa under Xvfb).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <GL/glut.h>

#include "app/shell.h"
#include "render/render.h"
#include "tests/render/glyph_sheet.h"
#include "tests/render/png_read.h"
#include "tests/support/testing.h"

namespace {

constexpr int W = softgl::width, H = softgl::height;
const std::uint8_t background[3] = {80, 80, 80};

using Image = std::vector<std::uint8_t>;

Image snapshot()
{
    return Image(softgl::image(), softgl::image() + 3 * W * H);
}

// The pixels of a box as a picture: '.' background, '#' grey 153, '@' grey 204, '?'
// anything else.
std::vector<std::string> picture(int x0, int y0, int width, int height)
{
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + height; y++) {
        std::string row;
        for (int x = x0; x < x0 + width; x++) {
            std::uint8_t p[3];
            softgl::pixel(x, y, p);
            const bool grey = p[0] == p[1] && p[1] == p[2];
            const char mark = p[0] == 80 ? '.' : p[0] == 153 ? '#' : p[0] == 204 ? '@' : '?';
            row += grey ? mark : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

void expect_picture(const std::vector<std::string>& expected, int x0, int y0)
{
    const std::vector<std::string> actual =
        picture(x0, y0, (int)expected[0].size(), (int)expected.size());
    for (std::size_t r = 0; r < expected.size(); r++)
        EXPECT_EQ(expected[r], actual[r]) << "row " << y0 + (int)r;
}

void draw_bytes(int x, int y, const std::vector<int>& values)
{
    glRasterPos2i(x, y);
    for (int v : values)
        glutBitmapCharacter(GLUT_BITMAP_9_BY_15, v);
}

// The viewer's fresh window, cleared to its background and drawing in grey 153.
class BitmapText : public Gamutxy {
protected:
    void SetUp() override
    {
        Gamutxy::SetUp();
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(0.6f, 0.6f, 0.6f, 0.0f);
    }
};

// Every byte, the advances, the edges and the values GLUT refuses, against the same
// calls in the real window.
TEST_F(BitmapText, GlyphSheetMatchesTheRealWindow)
{
    PngFile golden;
    std::string error;
    ASSERT_TRUE(read_png(GAMUTXY_RENDER_DATA "/glyph-sheet-window.png", golden, error)) << error;
    ASSERT_EQ(golden.pixels.size(), (std::size_t)3 * W * H);
    draw_glyph_sheet();
    int differing = 0;
    for (int i = 0; i < W * H; i++) {
        if (std::memcmp(&golden.pixels[3 * i], softgl::image() + 3 * i, 3) == 0)
            continue;
        if (++differing <= 10) {
            const std::uint8_t* a = softgl::image() + 3 * i;
            const std::uint8_t* e = &golden.pixels[3 * i];
            ADD_FAILURE() << "pixel (" << i % W << ", " << i / W << "): expected " << (int)e[0]
                          << "," << (int)e[1] << "," << (int)e[2] << " actual " << (int)a[0] << ","
                          << (int)a[1] << "," << (int)a[2];
        }
    }
    EXPECT_EQ(differing, 0);
}

// One glyph alone: its cell and a one-pixel margin. The raster pixel (20, 40) is the
// margin's (1, 12): the lowest row above the baseline. Chosen to fail under a mirror,
// a transposition, a row off by one, or the current font's redrawn B and apostrophe.
TEST_F(BitmapText, GlyphCellsSitOnTheBaseline)
{
    // clang-format off
    const struct { int byte; std::vector<std::string> cell; } cases[] = {
        {0x01, {"...........", "...........", "...........", "...........", ".....#.....",
                "....###....", "...#####...", "..#######..", ".#########.", "..#######..",
                "...#####...", "....###....", ".....#.....", "...........", "...........",
                "...........", "..........."}},
        {'\'', {"...........", "...........", "...........", "......##...", "......#....",
                ".....#.....", "....#......", "...........", "...........", "...........",
                "...........", "...........", "...........", "...........", "...........",
                "...........", "..........."}},
        {'B',  {"...........", "...........", "...........", "..######...", "...#....#..",
                "...#....#..", "...#....#..", "..######...", "...#....#..", "...#....#..",
                "...#....#..", "...#....#..", "..######...", "...........", "...........",
                "...........", "..........."}},
        {'g',  {"...........", "...........", "...........", "...........", "...........",
                "...........", "...####.#..", "..#....#...", "..#....#...", "..#....#...",
                "...####....", "..#........", "...#####...", "..#.....#..", "..#.....#..",
                "...#####...", "..........."}},
        {0xff, {"...........", "...........", "...........", "...#..#....", "...#..#....",
                "...........", "..#....#...", "..#....#...", "..#....#...", "..#....#...",
                "..#....#...", "..#...##...", "...###.#...", ".......#...", "..#....#...",
                "...####....", "..........."}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.byte);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_bytes(20, 40, {c.byte});
        expect_picture(c.cell, 19, 28);
    }
}

// The raster position keeps the colour current when it was set; later colours do not
// reach the glyphs drawn from it.
TEST_F(BitmapText, GlyphsTakeTheColourOfTheRasterPosition)
{
    glColor4f(0.2f, 0.4f, 0.8f, 0.0f); // 51, 102, 204
    glRasterPos2i(30, 50);
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    glutBitmapCharacter(GLUT_BITMAP_9_BY_15, '#');
    int lit = 0;
    for (int y = 38; y < 53; y++)
        for (int x = 30; x < 39; x++) {
            std::uint8_t p[3];
            softgl::pixel(x, y, p);
            if (std::memcmp(p, background, 3) == 0)
                continue;
            lit++;
            EXPECT_EQ(p[0], 51);
            EXPECT_EQ(p[1], 102);
            EXPECT_EQ(p[2], 204);
        }
    EXPECT_GT(lit, 20);
}

// Where an 'A' lands after other values: every byte 1..255 moves on by 9, a byte with
// no glyph too; 0 and values outside 0..255 neither draw nor move.
TEST_F(BitmapText, EachByteAdvancesByOneCellAndOtherValuesNotAtAll)
{
    const struct {
        std::vector<int> before;
        int dx;
    } cases[] = {
        {{}, 0},  {{'A'}, 9}, {{' '}, 9}, {{127}, 9},         {{128, 159}, 18},   {{255}, 9},
        {{0}, 0}, {{-1}, 0},  {{256}, 0}, {{321, 0, 'x'}, 9}, {{'\n', '\t'}, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "values before: " << c.before.size() << ", dx " << c.dx);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<int> values = c.before;
        values.push_back('A');
        draw_bytes(40 - c.dx, 70, values);
        // Only the A is looked at: whatever comes before it lies left of column 40.
        const std::vector<std::string> run = picture(40, 58, 9, 15);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_bytes(40, 70, {'A'});
        EXPECT_EQ(run, picture(40, 58, 9, 15));
    }
}

// A raster position outside the clip volume draws nothing, whatever follows, until a
// new one is set inside.
TEST_F(BitmapText, ARasterPositionOutsideTheWindowDrawsNothing)
{
    const struct {
        int x, y;
    } outside[] = {{-1, 50}, {800, 50}, {50, -1}, {50, 600}, {-1000, -1000}};
    const Image empty = snapshot();
    for (const auto& o : outside) {
        SCOPED_TRACE(testing::Message() << "(" << o.x << ", " << o.y << ")");
        draw_bytes(o.x, o.y, {'M', 'M', 'M', 'M'});
        EXPECT_EQ(empty, snapshot());
    }
    draw_bytes(0, 50, {'M'});
    EXPECT_NE(empty, snapshot());
}

// The key line and labels of a real frame, as the window shows them: the label of the
// selected model in grey 204, the others in 153, on rows 15 apart.
TEST_F(BitmapText, LabelsOfAFrameAsTheWindowShowsThem)
{
    softgl::set_logging(false);
    draw_frame(3, 1, 1);
    // clang-format off
    const std::vector<std::string> srgb = {
        ".................................................................................",
        "...####.............####.........................................................",
        "...#.........#.........#...............................######....#####...######..",
        "...#........##.........#...............................#.....#..#.....#...#....#.",
        "...#.......#.#.........#...............................#.....#..#.........#....#.",
        "...#......#..#.........#.......##..............#####...#.....#..#.........#....#.",
        "...#.........#.........#.......##.............#.....#..######...#........######..",
        "...#.........#.........#......................#........#..#.....#...###...#....#.",
        "...#.........#.........#.......................#####...#...#....#.....#...#....#.",
        "...#.........#.........#............................#..#....#...#.....#...#....#.",
        "...#.........#.........#.......##.............#.....#..#.....#..#.....#...#....#.",
        "...#......#######......#.......##..............#####...#.....#...#####...######..",
        "...####.............####.........................................................",
        ".................................................................................",
        ".................................................................................",
    };
    const std::vector<std::string> adobe_rgb = {
        "....................................",
        "....................................",
        "..........@@@@@@....@@@@@...@@@@@@..",
        "..........@.....@..@.....@...@....@.",
        "..........@.....@..@.........@....@.",
        "..........@.....@..@.........@....@.",
        "..........@@@@@@...@........@@@@@@..",
        "..........@..@.....@...@@@...@....@.",
        "..........@...@....@.....@...@....@.",
        "..........@....@...@.....@...@....@.",
        "..........@.....@..@.....@...@....@.",
        "..........@.....@...@@@@@...@@@@@@..",
        "....................................",
        "....................................",
        "....................................",
    };
    // clang-format on
    {
        SCOPED_TRACE("\"[1]: sRGB\", baseline row 30");
        expect_picture(srgb, 0, 19);
    }
    {
        SCOPED_TRACE("\" RGB\" of \"[3]: Adobe RGB\", baseline row 60");
        expect_picture(adobe_rgb, 90, 49);
    }
}

} // namespace
