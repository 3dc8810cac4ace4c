// Start-up and the callbacks of the redraw cycle.
#include "app/shell.h"

#include <GL/glut.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "state/state.h"
#include "colorimetry/colorimetry.h"
#include "raster/raster.h"
#include "scene/scene.h"

void open_standard_descriptors()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // For reading only, even on 1 and 2: writes there still fail with EBADF, as on the
        // closed descriptor, so that `--help >&-` is an error and not a success.
        const int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd >= 0 && null_fd != fd) { // the lowest free descriptor is fd
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}

void prepare()
{
    model = 5;
    nmax = 81;
    nmax10 = 801;
    interp();
    set_white();
    apply_selection();
}

void print_key_summary()
{
    std::fputs("Gamuts projected on the xy plane\n"
               "[1]: sRGB\n"
               "[2]: P3-D65\n"
               "[3]: Adobe RGB\n"
               "[4]: Rec. 2020\n"
               "[5]: Optimal solid\n"
               "[W/S]: wireframe / surface model\n"
               "[X/Z]: xy / X+Y+Z=const\n",
               stderr);
    if (extended == 1)
        std::fputs("[U]: u'v'\n[0]: no solid\n", stderr);
    if (extended == 1 && lab_view_frame != nullptr)
        std::fputs("[L]: the solid in CIELAB; arrow keys or dragging turn it, + - or the wheel "
                   "zoom, H shades\n",
                   stderr);
    if (extra_solid_name != nullptr)
        std::fprintf(stderr, "%s\n", extra_solid_name);
    if (picture != nullptr)
        std::fprintf(stderr, "%s\n", picture_summary);
    std::fputs("[ESC]: close the window\n", stderr);
}

// Sets a state variable and asks for one frame, unless it already holds the value.
static void request(int& variable, int value)
{
    if (variable == value)
        return;
    variable = value;
    go = 1;
    glutIdleFunc(idle);
}

// A diagram: from the CIELAB view always a frame, else one when it is another diagram.
static void diagram(int p)
{
    if (lab_view == 1) {
        lab_view = 0;
        plane = p;
        go = 1;
        glutIdleFunc(idle);
        return;
    }
    request(plane, p);
}

static void zoom_to(double z);

void keyboard(unsigned char key, int, int)
{
    switch (key) {
    case 27:
    case 'Q':
    case 'q':
        std::exit(0);
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
        request(model, key - '0');
        break;
    case 'W':
    case 'w':
        request(surface, 0);
        break;
    case 'S':
    case 's':
        request(surface, 1);
        break;
    case 'X':
    case 'x':
        diagram(0);
        break;
    case 'Z':
    case 'z':
        diagram(1);
        break;
    case 'U':
    case 'u':
        if (extended == 1)
            diagram(2);
        break;
    case 'L':
    case 'l':
        if (extended == 1 && lab_view_frame != nullptr && picture_shown == 1) { // over a picture
            picture_shown = 0;
            lab_view = 1;
            go = 1;
            glutIdleFunc(idle);
        } else if (extended == 1 && lab_view_frame != nullptr) {
            request(lab_view, 1);
        }
        break;
    case '0': // outlines, patches and spectra alone
        if (extended == 1)
            request(model, 0);
        break;
    case '6':
        if (extra_solid != nullptr)
            request(model, 6);
        break;
    case 'V':
    case 'v': // the next space: CIELAB, ICtCp, Jzazbz, CAM16-UCS
        if (lab_view == 1) {
            view_space = (view_space + 1) % view_space_count;
            go = 1;
            glutIdleFunc(idle);
        }
        break;
    case 'H':
    case 'h': // the surface shaded, or flat
        if (lab_view == 1) {
            shaded = 1 - shaded;
            go = 1;
            glutIdleFunc(idle);
        }
        break;
    case '+':
    case '=': // + without shift
        if (lab_view == 1)
            zoom_to(zoom * zoom_step);
        break;
    case '-':
        if (lab_view == 1)
            zoom_to(zoom / zoom_step);
        break;
    case 'R':
    case 'r':
        if (picture != nullptr)
            request(picture_shown, 1 - picture_shown);
        break;
    default:
        break;
    }
}

// The CIELAB view magnified to z, held to min_zoom .. max_zoom; a frame when it changes.
static void zoom_to(double z)
{
    z = z < min_zoom ? min_zoom : z > max_zoom ? max_zoom : z;
    if (z == zoom)
        return;
    zoom = z;
    go = 1;
    glutIdleFunc(idle);
}

// The CIELAB view turned to (a, e): the azimuth taken into 0 .. 360, the elevation held
// to -90 .. 90; a frame when either changes.
static void turn(double a, double e)
{
    a = a - 360.0 * std::floor(a / 360.0);
    e = e < -90.0 ? -90.0 : e > 90.0 ? 90.0 : e;
    if (a == azimuth && e == elevation)
        return;
    azimuth = a;
    elevation = e;
    go = 1;
    glutIdleFunc(idle);
}

void special(int key, int, int)
{
    if (lab_view != 1)
        return;
    switch (key) {
    case GLUT_KEY_LEFT:
        turn(azimuth + turn_step, elevation);
        break;
    case GLUT_KEY_RIGHT:
        turn(azimuth - turn_step, elevation);
        break;
    case GLUT_KEY_UP:
        turn(azimuth, elevation + turn_step);
        break;
    case GLUT_KEY_DOWN:
        turn(azimuth, elevation - turn_step);
        break;
    default:
        break;
    }
}

// Where a drag began, and the view's angles then.
static struct {
    bool on = false;
    int x = 0, y = 0;
    double azimuth = 0, elevation = 0;
} drag;

void mouse(int button, int state, int x, int y)
{
    if ((button == wheel_up || button == wheel_down) && state == GLUT_DOWN && lab_view == 1)
        zoom_to(button == wheel_up ? zoom * zoom_step : zoom / zoom_step);
    if (button != GLUT_LEFT_BUTTON)
        return;
    drag.on = state == GLUT_DOWN && lab_view == 1;
    drag.x = x, drag.y = y;
    drag.azimuth = azimuth, drag.elevation = elevation;
}

void motion(int x, int y)
{
    if (!drag.on || lab_view != 1)
        return;
    turn(drag.azimuth - drag_step * (x - drag.x), drag.elevation + drag_step * (y - drag.y));
}

void idle()
{
    glutPostRedisplay();
}

// A slice of about a millisecond an idle call, so that a key waits at most that long;
// once every view is kept the callback goes and the loop sleeps.
static void compose_ahead_idle()
{
    if (!compose_ahead(1.0))
        glutIdleFunc(nullptr);
}

void (*after_frame)() = nullptr;
void (*picture)() = nullptr;
const char* picture_summary = nullptr;
int picture_shown = 0;

// The picture in place of the diagram: one frame, as display ends its own.
static void show_picture()
{
    picture();
    glutIdleFunc(nullptr);
    go = 0;
}

void show_frame()
{
    const bool drawn = go == 1;
    const bool of_picture = drawn && picture_shown == 1 && picture != nullptr;
    if (of_picture)
        show_picture();
    else
        display();
    if (drawn && !of_picture && after_frame != nullptr) // the outlines go on the diagram
        after_frame();
    if (go == 0)
        glutIdleFunc(compose_ahead_idle);
}

// The program never selects a matrix mode, so this acts on the model-view matrix
// and the projection stays the identity: the same picture. Top and bottom are
// swapped so that y grows downwards.
void resize(int w, int h)
{
    glViewport(0, 0, w, h);
    glLoadIdentity();
    glOrtho(-0.5, w - 0.5, h - 0.5, -0.5, -1, 1);
}

// The mapping set here is replaced by resize before anything is drawn, since GLUT
// calls the reshape callback before the first display callback of a window.
void init()
{
    glClearColor(background_grey, background_grey, background_grey, 1);
    glOrtho(0, 800, 600, 0, -1, 1);
}

// A window closed through the window manager ends the process inside GLUT. One that
// another client destroyed is only reported as hidden, and the process would go on
// with no window; so a hidden window's position is asked for. A window that still
// exists (iconified, unmapped) answers; for a destroyed one the window system reports
// an error, and the default handler of that error ends the process with status 1.
void window_status(int state)
{
    if (state == GLUT_HIDDEN)
        glutGet(GLUT_WINDOW_X);
}
