// The user's gamuts in the pictures: outlines where the built-in overlay puts the same
// triangle, patches and spectra as markers in their colours with labels that stand apart,
// and a gamut's solid as model 6,
// covering what the built-in solid of the same space covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "colorimetry/colorimetry.h"
#include "input/input.h"
#include "tests/input/profiles.h"
#include "models/models.h"
#include "raster/raster.h"
#include "overlay/overlay.h"
#include "render/render.h"
#include "scene/scene.h"
#include "softgl/softgl.h"
#include "state/state.h"

namespace {

constexpr int W = softgl::width, H = softgl::height;

std::vector<std::uint8_t> image()
{
    return std::vector<std::uint8_t>(softgl::image(), softgl::image() + 3 * W * H);
}

// The pixels where two pictures differ, as y * W + x.
std::vector<int> changed(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::vector<int> out;
    for (int p = 0; p < W * H; p++)
        if (a[3 * p] != b[3 * p] || a[3 * p + 1] != b[3 * p + 1] || a[3 * p + 2] != b[3 * p + 2])
            out.push_back(p);
    return out;
}

class UserOverlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { open_viewer(); }
    void TearDown() override { use_user_data(UserData{}); }
};

Gamut srgb_again()
{
    Gamut g;
    std::string error;
    EXPECT_TRUE(parse_space("again=0.64,0.33,0.30,0.60,0.15,0.06,0.3127,0.3290", g, error))
        << error;
    return g;
}

// Below the legends' rows, the user's outline covers exactly the pixels of the built-in
// sRGB triangle, on every diagram.
TEST_F(UserOverlay, OutlineWhereTheBuiltInTriangleIs)
{
    UserData u;
    u.gamuts = {srgb_again()};
    for (int plane = 0; plane < 3; plane++) {
        SCOPED_TRACE(plane);
        draw_view({4, plane, 0});
        const std::vector<std::uint8_t> base = image();
        const int srgb = 0;
        drawoverlay(&srgb, 1);
        const std::vector<int> builtin = changed(base, image());
        draw_view({4, plane, 0});
        use_user_data(u);
        draw_overlays(nullptr, 0);
        const std::vector<std::uint8_t> user = image();
        std::vector<int> a, b;
        for (int p : builtin)
            if (p / W > 20)
                a.push_back(p);
        for (int p : changed(base, user))
            if (p / W > 20)
                b.push_back(p);
        EXPECT_EQ(a, b);
        ASSERT_FALSE(b.empty());
        int c[3], x, y;
        user_colour(0, c);
        proj(0.64, 0.33, 1.0, x, y); // the red corner, in the colour; the casing beside it
        const int at = 3 * (y * W + x);
        EXPECT_EQ(user[at], c[0]);
        EXPECT_EQ(user[at + 1], c[1]);
        EXPECT_EQ(user[at + 2], c[2]);
        use_user_data(UserData{});
    }
}

// A patch's marker, centred on its chromaticity's pixel: its display colour inside a
// light ring and a dark one, on any solid; a square (3 x 3 of colour) for a colour a
// surface can have, a diamond (colour out to 2 steps) for one beyond the optimal solid
// (brighter than the white, or a lone spectral line's chromaticity at half the white's
// luminance); and for the spectra of lights (--emission) never the diamond.
TEST_F(UserOverlay, PatchesAreMarkersInTheirColours)
{
    const int j = (520 - 380) * 2; // 520 nm
    const struct {
        ColourPoint p;
        bool emission, beyond;
    } cases[] = {
        {{"a", 0.2, 0.3, 0.1}, false, false},
        {{"bright", 0.9505 * 1.2, 1.2, 1.089 * 1.2}, false, true},
        {{"line", 0.5 * cmf_x[j] / cmf_y[j], 0.5, 0.5 * cmf_z[j] / cmf_y[j]}, false, true},
        {{"lamp", 0.9505 * 1.2, 1.2, 1.089 * 1.2}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p.label);
        draw_view({1, 0, 1});
        UserData u;
        u.patches = {c.p};
        u.emission = c.emission;
        use_user_data(u);
        EXPECT_EQ(beyond_optimal(c.p), c.beyond);
        softgl::clear_log();
        draw_overlays(nullptr, 0);
        int x, y;
        proj(c.p.X, c.p.Y, (c.p.X + c.p.Y) + c.p.Z, x, y);
        int r, g, b;
        rgb(c.p.X, c.p.Y, c.p.Z, r, g, b);
        const int core = c.beyond ? 2 : 1;
        const struct {
            int dx, dy;
            std::uint8_t r, g, b;
        } pixels[] = {
            {0, 0, (std::uint8_t)r, (std::uint8_t)g, (std::uint8_t)b},
            {-core, 0, (std::uint8_t)r, (std::uint8_t)g, (std::uint8_t)b},
            {0, core, (std::uint8_t)r, (std::uint8_t)g, (std::uint8_t)b},
            {core + 1, 0, 235, 235, 235},
            {0, -(core + 1), 235, 235, 235},
            {core + 2, 0, outline_casing, outline_casing, outline_casing},
            {-(core + 2), 0, outline_casing, outline_casing, outline_casing},
        };
        for (const auto& q : pixels) {
            std::uint8_t p[3];
            softgl::pixel(x + q.dx, y + q.dy, p);
            EXPECT_EQ(p[0], q.r) << q.dx << ", " << q.dy;
            EXPECT_EQ(p[1], q.g) << q.dx << ", " << q.dy;
            EXPECT_EQ(p[2], q.b) << q.dx << ", " << q.dy;
        }
        bool key = false; // the diamond's meaning, in the corner, with a diamond only
        for (const softgl::Text& t : softgl::texts())
            key = key || t.bytes == "beyond the optimal solid";
        EXPECT_EQ(key, c.beyond);
        std::uint8_t corner[3]; // the square's dark corner; beyond the diamond's reach
        softgl::pixel(x + 3, y + 3, corner);
        EXPECT_EQ(corner[0] == outline_casing && corner[2] == outline_casing, !c.beyond);
    }
}

// Spectra of one chromaticity (greys of several lightnesses, one over the white) share
// one point: each label finds a place of its own, clear of the others and of the markers.
TEST_F(UserOverlay, LabelsOfOneChromaticityStandApart)
{
    draw_view({1, 0, 1});
    UserData u;
    for (int k = 1; k <= 7; k++)
        u.spectra.push_back({"grey " + std::to_string(10 * k), 0.9505 * 0.12 * k, 0.12 * k,
                             1.089 * 0.12 * k});
    use_user_data(u);
    softgl::clear_log();
    draw_overlays(nullptr, 0);
    int x, y;
    proj(0.9505, 1.0, (0.9505 + 1.0) + 1.089, x, y);
    std::vector<softgl::Text> labels; // the light text over each label's casing
    for (const softgl::Text& t : softgl::texts())
        if (t.r == (float)(235 / 255.0) && t.bytes.rfind("grey", 0) == 0)
            labels.push_back(t);
    ASSERT_EQ(labels.size(), 7u);
    const int marker[4] = {x - 4, y - 4, x + 5, y + 5}; // left, top, right, bottom (past)
    for (size_t i = 0; i < labels.size(); i++) {
        const int l = labels[i].x, t = labels[i].y - 12, r = l + 9 * 7, b = labels[i].y + 3;
        EXPECT_TRUE(r <= marker[0] || l >= marker[2] || b <= marker[1] || t >= marker[3])
            << labels[i].bytes << " over the marker";
        for (size_t k = 0; k < i; k++) {
            const int l2 = labels[k].x, t2 = labels[k].y - 12, r2 = l2 + 63, b2 = labels[k].y + 3;
            EXPECT_TRUE(r <= l2 || l >= r2 || b <= t2 || t >= b2)
                << labels[i].bytes << " over " << labels[k].bytes;
        }
    }
}

// Model 6 of the sRGB primaries covers what model 1's surface covers, with no pin-holes.
TEST_F(UserOverlay, SolidAsModelSix)
{
    UserData u;
    u.gamuts = {srgb_again()};
    u.solid = 0;
    for (int plane = 0; plane < 3; plane++) {
        SCOPED_TRACE(plane);
        use_user_data(UserData{});
        draw_view({1, plane, 1});
        const std::vector<std::uint8_t> model1 = image();
        use_user_data(u);
        draw_view({6, plane, 1});
        const std::vector<std::uint8_t> model6 = image();
        const std::uint8_t grey = 80;
        int both = 0, either = 0;
        for (int p = W * 150; p < W * H; p++) { // below the labels
            const bool a = model1[3 * p] != grey || model1[3 * p + 1] != grey;
            const bool b = model6[3 * p] != grey || model6[3 * p + 1] != grey;
            both += a && b;
            either += a || b;
        }
        EXPECT_GT((double)both / either, 0.98);
    }
}

// The wireframe of model 6 is the grid seen from above: for a matrix gamut, the lines of
// 11 levels on the faces R = 1, G = 1 and B = 1 (straight on every diagram). Almost every
// pixel drawn lies on one of them (none of the squares' diagonals, none of the lines of the
// faces beneath), and almost every point of them is drawn.
TEST_F(UserOverlay, WireframeIsTheGridSeenFromAbove)
{
    UserData u;
    u.gamuts = {srgb_again()};
    u.solid = 0;
    const double* m = u.gamuts[0].m;
    const std::uint8_t grey = 80;
    for (int plane = 0; plane < 3; plane++) {
        SCOPED_TRACE(plane);
        use_user_data(u);
        draw_view({0, plane, 0});
        const std::vector<std::uint8_t> bare = image(); // the locus alone, in model 6's colours
        draw_view({6, plane, 0});
        const std::vector<std::uint8_t> wire = image();
        // The grid's segments on the screen, from RGB corners through the matrix.
        std::vector<std::array<double, 4>> segments;
        const auto pixel = [&](const double rgb[3], double& x, double& y) {
            const double X = (m[0] * rgb[0] + m[1] * rgb[1]) + m[2] * rgb[2];
            const double Y = (m[3] * rgb[0] + m[4] * rgb[1]) + m[5] * rgb[2];
            const double Z = (m[6] * rgb[0] + m[7] * rgb[1]) + m[8] * rgb[2];
            int ix, iy;
            proj(X, Y, (X + Y) + Z, ix, iy);
            x = ix, y = iy;
        };
        for (int f = 0; f < 3; f++)
            for (int k = 0; k <= 10; k++)
                for (int free = 1; free <= 2; free++) {
                    double a[3], b[3];
                    a[f] = b[f] = 1.0;
                    a[(f + free) % 3] = b[(f + free) % 3] = k / 10.0;
                    a[(f + 3 - free) % 3] = 0.0;
                    b[(f + 3 - free) % 3] = 1.0;
                    std::array<double, 4> s;
                    pixel(a, s[0], s[1]);
                    pixel(b, s[2], s[3]);
                    segments.push_back(s);
                }
        const auto distance = [&](double x, double y) {
            double best = 1e9;
            for (const auto& s : segments) {
                const double dx = s[2] - s[0], dy = s[3] - s[1];
                const double l = dx * dx + dy * dy;
                double t = l == 0 ? 0 : ((x - s[0]) * dx + (y - s[1]) * dy) / l;
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                best = std::min(best, std::hypot(x - (s[0] + t * dx), y - (s[1] + t * dy)));
            }
            return best;
        };
        int all = 0, astray = 0;
        for (int p : changed(bare, wire)) {
            const int x = p % W, y = p / W;
            if (y < 150 || (wire[3 * p] == grey && wire[3 * p + 1] == grey))
                continue;
            all++;
            astray += distance(x, y) > 1.5;
        }
        EXPECT_GT(all, 2000);
        EXPECT_LT((double)astray / all, 0.01) << astray << " of " << all;
        int points = 0, shown = 0;
        for (const auto& s : segments)
            for (int i = 0; i <= 20; i++) {
                const int x = (int)std::lround(s[0] + (s[2] - s[0]) * i / 20.0);
                const int y = (int)std::lround(s[1] + (s[3] - s[1]) * i / 20.0);
                bool near = false;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        const int q = 3 * ((y + dy) * W + x + dx);
                        near = near || wire[q] != grey || wire[q + 1] != grey;
                    }
                points++;
                shown += near;
            }
        EXPECT_GT((double)shown / points, 0.97) << shown << " of " << points;
    }
}

// A LUT display with flare (a little of the white added to every colour): its dark faces,
// R = 0, G = 0 and B = 0, lie inside its outline on the diagrams, under the bright ones.
// Its wireframe shows only the grid seen from above: each line pixel has about the colour
// the surface picture shows there (a line of a face beneath would be darker).
TEST_F(UserOverlay, LutWireframeHidesTheFacesBeneath)
{
    const std::string bytes = profiles::saved(profiles::clut_profile(
        cmsSigDisplayClass, cmsSigRgbData, 3, false, 9, [](const double* d, double* xyz) {
            const double r = d[0], g = d[1], b = d[2];
            xyz[0] = ((0.4361 * r + 0.3851 * g) + 0.1431 * b) * 0.9 + 0.1 * 0.9642;
            xyz[1] = ((0.2225 * r + 0.7169 * g) + 0.0606 * b) * 0.9 + 0.1;
            xyz[2] = ((0.0139 * r + 0.0971 * g) + 0.7141 * b) * 0.9 + 0.1 * 0.8249;
        }));
    ASSERT_FALSE(bytes.empty());
    UserData u;
    u.gamuts.resize(1);
    std::string error;
    ASSERT_TRUE(read_profile_memory(bytes.data(), bytes.size(), "flare.icc", u.gamuts[0], error))
        << error;
    ASSERT_FALSE(u.gamuts[0].display_levels.triangles.empty());
    u.solid = 0;
    use_user_data(u);
    draw_view({0, 0, 0});
    const std::vector<std::uint8_t> bare = image();
    draw_view({6, 0, 1});
    const std::vector<std::uint8_t> filled = image();
    draw_view({6, 0, 0});
    const std::vector<std::uint8_t> wire = image();
    int all = 0, darker = 0;
    for (int p : changed(bare, wire)) {
        if (p / W < 150 || (wire[3 * p] == 80 && wire[3 * p + 1] == 80))
            continue;
        all++;
        const int sum = (wire[3 * p] + wire[3 * p + 1]) + wire[3 * p + 2];
        const int top = (filled[3 * p] + filled[3 * p + 1]) + filled[3 * p + 2];
        darker += sum < top - 30;
    }
    EXPECT_GT(all, 1000);
    EXPECT_LT((double)darker / all, 0.01) << darker << " of " << all;
}

// A colour far off every diagram (a measured outlier with a near-zero sum) is not placed,
// so that its pixel never leaves the range of an int; ordinary colours are.
TEST_F(UserOverlay, OutliersAreNotPlaced)
{
    const struct {
        double X, Y, Z;
        bool placed;
    } cases[] = {
        {0.2, 0.3, 0.1, true},   {1e-7, 1e-7, 1e-7, false}, {100.0, 0.0, -99.999999, false},
        {1.0, 0.5, -1.4, true},  {NAN, 0.5, 0.5, false},    {0.0, 1.0, 0.0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeable(c.X, c.Y, c.Z), c.placed) << c.X << " " << c.Y << " " << c.Z;
    draw_view({1, 2, 0});
    const std::vector<std::uint8_t> before = image();
    UserData u;
    u.patches = {{"outlier", 100.0, 0.0, -99.999999}};
    use_user_data(u);
    draw_overlays(nullptr, 0);
    EXPECT_TRUE(changed(before, image()).empty());
}

} // namespace
