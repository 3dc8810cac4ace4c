// gamutxy: display gamuts and the optimal colour solid on the chromaticity diagram.
#include <GL/glut.h>

#include <X11/Xlib.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>

#include "app/shell.h"
#include "app/user.h"
#include "state/state.h"
#include "view3d/view3d.h"
#include "scene/scene.h"

// The X display lost (the server ended, the connection cut): Xlib's own handler prints
// its message and calls exit, whose clean-up runs the GL driver's destructors, and they
// touch the dead connection and can die of SIGSEGV. Ours says so and ends at once.
static int display_lost(Display*)
{
    static const char message[] = "gamutxy: the connection to the X display was lost\n";
    ssize_t written = write(2, message, sizeof message - 1);
    (void)written;
    _exit(1);
}

int main(int argc, char** argv)
{
    open_standard_descriptors();
    // The GL driver allocates and frees large buffers each frame; the heap keeps what it
    // grew to instead of handing it back and faulting it in again the next frame.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    int status;
    if (info_option(argc, argv, status))
        return status;
    StartOptions start;
    char error[256];
    if (!take_start_options(argc, argv, start, error, sizeof error)) {
        std::fprintf(stderr, "gamutxy: %s\n", error);
        return 2;
    }
    InputOptions inputs;
    std::string message;
    if (!take_user_options(argc, argv, inputs, message)) {
        std::fprintf(stderr, "gamutxy: %s\n", message.c_str());
        return 2;
    }
    PictureRequest pictured;
    if (!take_picture_options(argc, argv, pictured, message)) {
        std::fprintf(stderr, "gamutxy: %s\n", message.c_str());
        return 2;
    }
    if (info_option(argc, argv, status)) // --help after the start-up options
        return status;
    ViewExtras extras;
    if (!take_view_options(argc, argv, extras, message)) {
        std::fprintf(stderr, "gamutxy: %s\n", message.c_str());
        return 2;
    }
    use_start_options(start);
    prepare();
    if (!use_user_options(inputs, message) || !use_view_options(extras, message) ||
        !use_picture(pictured, message)) {
        std::fprintf(stderr, "gamutxy: %s\n", message.c_str());
        return 2;
    }
    if (extended == 1)
        use_lab_view();
    print_key_summary();
    XSetIOErrorHandler(display_lost);
    glutInitWindowPosition(100, 100);
    glutInitWindowSize(800, 600);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutCreateWindow("Gamuts projected on the xy plane");
    init();
    glutDisplayFunc(show_frame);
    glutReshapeFunc(resize);
    glutKeyboardFunc(keyboard);
    glutIdleFunc(idle);
    glutWindowStatusFunc(window_status);
    if (extended == 1) { // the CIELAB view's keys and mouse
        glutSpecialFunc(special);
        glutMouseFunc(mouse);
        glutMotionFunc(motion);
    }
    glutMainLoop();
    return 0;
}
