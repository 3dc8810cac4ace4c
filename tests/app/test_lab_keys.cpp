// The CIELAB view's keys and mouse: key L only in an extended run with the view set, the
// arrows and the drag turning it, and X, Z, U back to a diagram.
#include <GL/glut.h>

#include <iterator>

#include "app/shell.h"
#include "scene/scene.h"
#include "state/state.h"
#include "tests/support/testing.h"

using softgl::Fn;

namespace {

int lab_frames = 0;
void count_lab_frame()
{
    lab_frames++;
}

class LabKeys : public Registered {
protected:
    void SetUp() override
    {
        Registered::SetUp();
        lab_view_frame = count_lab_frame;
        lab_frames = 0;
        extended = 1;
        go = 0;
    }
    void TearDown() override { lab_view_frame = nullptr; }
    // Whether the last event asked for a frame; clears the request.
    bool asked()
    {
        const bool a = go == 1;
        go = 0;
        return a;
    }
};

TEST_F(LabKeys, KeyLOnlyInAnExtendedRunWithTheView)
{
    extended = 0;
    keyboard('L', 0, 0);
    special(GLUT_KEY_LEFT, 0, 0);
    EXPECT_EQ(lab_view, 0);
    EXPECT_FALSE(asked());
    extended = 1;
    lab_view_frame = nullptr;
    keyboard('l', 0, 0);
    EXPECT_EQ(lab_view, 0);
    EXPECT_FALSE(asked());
    lab_view_frame = count_lab_frame;
    keyboard('l', 0, 0);
    EXPECT_EQ(lab_view, 1);
    EXPECT_TRUE(asked());
    keyboard('L', 0, 0); // already there
    EXPECT_FALSE(asked());
    // display draws the view in place of the diagram and ends the cycle.
    go = 1;
    softgl::clear_log();
    display();
    EXPECT_EQ(lab_frames, 1);
    EXPECT_EQ(go, 0);
    EXPECT_TRUE(calls_of(Fn::Clear).empty()); // the view clears for itself
}

TEST_F(LabKeys, ArrowsTurnFifteenDegreesWithinTheirRange)
{
    lab_view = 1;
    const struct {
        int key;
        double azimuth, elevation, after_azimuth, after_elevation;
    } cases[] = {
        {GLUT_KEY_LEFT, 30, 15, 45, 15},   {GLUT_KEY_RIGHT, 30, 15, 15, 15},
        {GLUT_KEY_UP, 30, 15, 30, 30},     {GLUT_KEY_DOWN, 30, 15, 30, 0},
        {GLUT_KEY_RIGHT, 0, 15, 345, 15},  {GLUT_KEY_LEFT, 345, 15, 0, 15},
        {GLUT_KEY_UP, 30, 90, 30, 90},     {GLUT_KEY_DOWN, 30, -90, 30, -90},
        {GLUT_KEY_UP, 30, 80, 30, 90},     {GLUT_KEY_HOME, 30, 15, 30, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.azimuth << ", "
                                        << c.elevation);
        azimuth = c.azimuth, elevation = c.elevation, go = 0;
        special(c.key, 0, 0);
        EXPECT_EQ(azimuth, c.after_azimuth);
        EXPECT_EQ(elevation, c.after_elevation);
        EXPECT_EQ(asked(), c.azimuth != c.after_azimuth || c.elevation != c.after_elevation);
    }
    lab_view = 0; // on a diagram the arrows do nothing
    special(GLUT_KEY_LEFT, 0, 0);
    EXPECT_EQ(azimuth, 30);
    EXPECT_FALSE(asked());
}

// A drag turns by half a degree a pixel from where it began, whatever the motion events
// between; other buttons and motion without a button do nothing.
TEST_F(LabKeys, DraggingTurnsFromWhereItBegan)
{
    lab_view = 1;
    mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 200);
    motion(137, 150);
    motion(160, 180);
    EXPECT_EQ(azimuth, 0.0);    // 30 - 0.5 * 60
    EXPECT_EQ(elevation, 5.0);  // 15 + 0.5 * (-20)
    EXPECT_TRUE(asked());
    motion(100, 200);
    EXPECT_EQ(azimuth, 30.0);
    EXPECT_EQ(elevation, 15.0);
    motion(100, 500); // held to the pole
    EXPECT_EQ(elevation, 90.0);
    mouse(GLUT_LEFT_BUTTON, GLUT_UP, 100, 500);
    go = 0;
    motion(300, 300);
    EXPECT_EQ(azimuth, 30.0);
    EXPECT_FALSE(asked());
    mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, 0, 0);
    motion(50, 50);
    EXPECT_FALSE(asked());
}

TEST_F(LabKeys, DiagramKeysGoBack)
{
    for (unsigned char key : {'X', 'z', 'U'}) {
        SCOPED_TRACE(key);
        lab_view = 1, plane = key == 'X' ? 0 : key == 'z' ? 1 : 2, go = 0;
        keyboard(key, 0, 0);
        EXPECT_EQ(lab_view, 0);
        EXPECT_EQ(plane, key == 'X' ? 0 : key == 'z' ? 1 : 2);
        EXPECT_TRUE(asked()); // a frame though the diagram is the one it was
    }
}

// H shades the surface and takes the shading off, a frame each time, in the view only.
TEST_F(LabKeys, HShades)
{
    keyboard('h', 0, 0);
    EXPECT_EQ(shaded, 0);
    EXPECT_FALSE(asked());
    keyboard('L', 0, 0);
    ASSERT_TRUE(asked());
    for (int expected : {1, 0, 1}) {
        keyboard(expected == 0 ? 'h' : 'H', 0, 0);
        EXPECT_EQ(shaded, expected);
        EXPECT_TRUE(asked());
    }
}

// V shows the solid in the next space, CIELAB, ICtCp, Jzazbz, CAM16-UCS and round again,
// a frame each time, in the view only.
TEST_F(LabKeys, VGoesThroughTheSpaces)
{
    keyboard('v', 0, 0);
    EXPECT_EQ(view_space, 0);
    EXPECT_FALSE(asked());
    keyboard('L', 0, 0);
    ASSERT_TRUE(asked());
    for (int expected : {1, 2, 3, 0, 1}) {
        keyboard(expected % 2 == 0 ? 'v' : 'V', 0, 0);
        EXPECT_EQ(view_space, expected);
        EXPECT_TRUE(asked());
    }
}

// + (or =) and - and the mouse wheel magnify the view by 1.25 a step, within 0.25 .. 8,
// a frame for each change; in a diagram they do nothing.
TEST_F(LabKeys, PlusMinusAndTheWheelZoom)
{
    keyboard('+', 0, 0);
    mouse(wheel_up, GLUT_DOWN, 0, 0);
    EXPECT_EQ(zoom, 1.0);
    EXPECT_FALSE(asked());
    keyboard('l', 0, 0);
    ASSERT_TRUE(asked());
    const struct {
        void (*event)();
        double zoom;
        bool frame;
    } steps[] = {
        {[] { keyboard('+', 0, 0); }, 1.25, true},
        {[] { keyboard('=', 0, 0); }, 1.5625, true},
        {[] { keyboard('-', 0, 0); }, 1.25, true},
        {[] { mouse(wheel_down, GLUT_DOWN, 0, 0); }, 1.0, true},
        {[] { mouse(wheel_down, GLUT_UP, 0, 0); }, 1.0, false}, // the release: nothing
        {[] { mouse(wheel_up, GLUT_DOWN, 0, 0); }, 1.25, true},
        {[] { for (int i = 0; i < 20; i++) keyboard('-', 0, 0); }, 0.25, true},
        {[] { keyboard('-', 0, 0); }, 0.25, false},
        {[] { for (int i = 0; i < 20; i++) keyboard('+', 0, 0); }, 8.0, true},
        {[] { mouse(wheel_up, GLUT_DOWN, 0, 0); }, 8.0, false},
    };
    for (size_t i = 0; i < std::size(steps); i++) {
        SCOPED_TRACE(i);
        steps[i].event();
        EXPECT_EQ(zoom, steps[i].zoom);
        EXPECT_EQ(asked(), steps[i].frame);
    }
}

} // namespace
