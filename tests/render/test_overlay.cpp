// --overlay: the spaces' triangles over a view, each in its colour, and their legend.
#include <string>
#include <vector>

#include "gamut/gamut.h"
#include "raster/raster.h"
#include "render/render.h"
#include "scene/scene.h"
#include "softgl/softgl.h"
#include "state/state.h"
#include "tests/support/testing.h"

using Overlay = Gamutxy;

// The legend's names as drawn in their colours, without the casing's copies.
static std::vector<softgl::Text> named()
{
    std::vector<softgl::Text> out;
    const float casing = (float)(outline_casing / 255.0);
    for (const softgl::Text& t : softgl::texts())
        if (!(t.r == casing && t.g == casing && t.b == casing))
            out.push_back(t);
    return out;
}

TEST(OverlayOptions, ListsOfSpaces)
{
    const struct {
        const char* value;
        std::vector<int> list;
        const char* error;
    } cases[] = {
        {"1,4,ntsc", {0, 3, 5}, ""},
        {"acescg,SRGB,1,prophoto", {8, 0, 7}, ""}, // each once, in the order given
        {"5", {4}, ""},
        {"pointer,1,Pointer", {overlay_pointer, 0}, ""},
        {"1,,4", {}, "not ''"},
        {"1,4,", {}, "not ''"},
        {"p3", {}, "not 'p3'"},
        {"0", {}, "not '0'"},
    };
    for (const auto& c : cases) {
        const char* argv[] = {"gamutxy-render", "--overlay", c.value, "-o", "a.png"};
        RenderOptions o;
        std::string error;
        const bool ok = parse_options(5, argv, o, error);
        EXPECT_EQ(ok, c.error[0] == '\0') << c.value;
        if (ok)
            EXPECT_EQ(o.overlay, c.list) << c.value;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.value << ": " << error;
    }
}

// On each diagram every corner of each triangle has the colour of its place in the list
// (white, orange, sky blue), with the casing's dark grey a pixel outside it along the
// edges, and the legend names the spaces in their colours over a casing, right-aligned
// under the top edge. An empty list draws nothing.
TEST_F(Overlay, TrianglesAndLegendOnEveryDiagram)
{
    softgl::set_logging(false);
    open_viewer();
    const int list[3] = {0, 3, 5}; // sRGB, Rec. 2020, NTSC 1953
    const std::uint8_t colours[3][3] = {{255, 255, 255}, {230, 159, 0}, {86, 180, 233}};
    for (int diagram = 0; diagram < 3; diagram++) {
        SCOPED_TRACE(diagram);
        draw_view({4, diagram, 0});
        const std::vector<std::uint8_t> before(softgl::image(),
                                               softgl::image() + 3 * width * height);
        softgl::set_logging(true);
        softgl::clear_log();
        drawoverlay(nullptr, 0);
        EXPECT_TRUE(softgl::log().empty());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), softgl::image()));
        drawoverlay(list, 3);
        softgl::set_logging(false);
        for (int i = 0; i < 3; i++) {
            const Space& s = spaces[list[i]];
            for (const Point2d& p : {s.red, s.green, s.blue}) {
                int x, y;
                proj(p.x, p.y, 1.0, x, y);
                std::uint8_t rgb[3];
                softgl::pixel(x, y, rgb);
                EXPECT_EQ(rgb[0], colours[i][0]) << s.key << " at " << x << "," << y;
                EXPECT_EQ(rgb[1], colours[i][1]) << s.key;
                EXPECT_EQ(rgb[2], colours[i][2]) << s.key;
            }
        }
        ASSERT_EQ(softgl::texts().size(), 3u * 9); // each over its eight casing copies
        const std::vector<softgl::Text> texts = named();
        ASSERT_EQ(texts.size(), 3u);
        const char* names[3] = {"sRGB", "Rec. 2020", "NTSC 1953"};
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(texts[i].bytes, names[i]);
            EXPECT_EQ(texts[i].y, 15);
            EXPECT_EQ(texts[i].r * 255.0f, (float)colours[i][0]);
            EXPECT_EQ(texts[i].g * 255.0f, (float)colours[i][1]);
            EXPECT_EQ(texts[i].b * 255.0f, (float)colours[i][2]);
        }
        EXPECT_EQ(texts[0].x, 800 - 4 - 9 * 26); // "sRGB  Rec. 2020  NTSC 1953"
        EXPECT_EQ(texts[2].x + 9 * 9, 796);
    }
}

// Pointer's gamut: every one of its 32 points (where each dash of its edges starts) in its
// colour on each diagram, named in the legend after the spaces before it in the list.
TEST_F(Overlay, PointerOutlineOnEveryDiagram)
{
    softgl::set_logging(false);
    open_viewer();
    const int list[2] = {3, overlay_pointer};
    const Gamut pointer = pointer_gamut();
    ASSERT_EQ(pointer.outline.size(), 32u);
    for (int diagram = 0; diagram < 3; diagram++) {
        SCOPED_TRACE(diagram);
        draw_view({5, diagram, 1});
        softgl::clear_log();
        drawoverlay(list, 2);
        for (const Point2d& p : pointer.outline) {
            int x, y;
            proj(p.x, p.y, 1.0, x, y);
            std::uint8_t rgb[3];
            softgl::pixel(x, y, rgb);
            EXPECT_EQ(rgb[0], 230) << x << "," << y; // second in the list: orange
            EXPECT_EQ(rgb[1], 159) << x << "," << y;
            EXPECT_EQ(rgb[2], 0) << x << "," << y;
        }
        const std::vector<softgl::Text> texts = named();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1].bytes, "Pointer");
        EXPECT_EQ(texts[1].x + 9 * 7, 796);
    }
}

// A legend longer than the room beside the key line goes on in further rows.
TEST_F(Overlay, LongLegendWraps)
{
    softgl::set_logging(false);
    open_viewer();
    draw_view({5, 0, 0});
    const int list[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    softgl::clear_log();
    drawoverlay(list, 9);
    std::vector<std::pair<int, std::string>> rows;
    for (const softgl::Text& t : named()) {
        if (rows.empty() || rows.back().first != t.y)
            rows.push_back({t.y, ""});
        rows.back().second += (rows.back().second.empty() ? "" : "  ") + t.bytes;
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {15, "sRGB  P3-D65  Adobe RGB  Rec. 2020"},
        {30, "Model 5 display  NTSC 1953  DCI-P3"},
        {45, "ProPhoto RGB  ACEScg"},
    };
    EXPECT_EQ(rows, expected);
}
