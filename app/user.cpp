// The user's gamuts, measurements and spectra in the window: taken from the command line
// before GLUT sees it, read after the data preparation (spectra need the illuminant and
// observer), and drawn over every frame as gamutxy-render draws them.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "app/user.h"
#include "overlay/overlay.h"
#include "state/state.h"

// Over the frame, which display has flushed already: the window is single-buffered, so
// these reach the screen only with a flush of their own.
static void draw_user_overlays()
{
    draw_overlays(nullptr, 0);
    glFlush();
}

bool take_user_options(int& argc, char** argv, InputOptions& o, std::string& error)
{
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        bool taken = false;
        const int at = i;
        if (!take_input_option(argc, argv, i, o, taken, error))
            return false;
        if (!taken)
            argv[kept++] = argv[at];
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

bool use_user_options(const InputOptions& o, std::string& error)
{
    if (!o.any() && o.solid.empty())
        return true;
    if (!load_user_data(o, error))
        return false;
    for (const std::string& note : user_data().notes)
        std::fprintf(stderr, "gamutxy: %s\n", note.c_str());
    after_frame = draw_user_overlays;
    if (user_data().solid >= 0)
        model = 6;
    return true;
}
