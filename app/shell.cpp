// Start-up and the callbacks of the redraw cycle.
#include "app/shell.h"

#include <GL/glut.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "state/state.h"
#include "colorimetry/colorimetry.h"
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
        std::fputs("[U]: u'v'\n", stderr);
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
        request(plane, 0);
        break;
    case 'Z':
    case 'z':
        request(plane, 1);
        break;
    case 'U':
    case 'u':
        if (extended == 1)
            request(plane, 2);
        break;
    case '6':
        if (extra_solid != nullptr)
            request(model, 6);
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
    glClearColor(0.3125, 0.3125, 0.3125, 1);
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
