// The user's gamuts, measurements and spectra in the window: taken from the command line
// before GLUT sees it, read after the data preparation (spectra need the illuminant and
// observer), and drawn over every frame as gamutxy-render draws them.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "app/user.h"
#include "overlay/overlay.h"
#include "state/state.h"
#include "view3d/view3d.h"

static std::vector<int> overlay_list; // --overlay's spaces

// Over the frame, which display has flushed already: the window is single-buffered, so
// these reach the screen only with a flush of their own.
static void draw_user_overlays()
{
    draw_overlays(overlay_list.data(), (int)overlay_list.size());
    glFlush();
}

bool take_view_options(int& argc, char** argv, ViewExtras& v, std::string& error)
{
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        if (arg == "--overlay" || arg == "--wire") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = arg + " needs a value";
                return false;
            }
            const std::string value = argv[++i];
            if (arg == "--overlay" && !parse_overlay_list(value, v.overlay, error))
                return false;
            if (arg == "--wire")
                v.wire = without_blanks_around(value);
            v.given = true;
            continue;
        }
        if (arg == "--view" || arg == "--peak") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = arg + " needs a value";
                return false;
            }
            const std::string value = argv[++i];
            if (arg == "--peak" && !peak_value(value, v.peak, error))
                return false;
            if (arg == "--view") {
                v.view_space = find_view_space(value);
                if (v.view_space < 0 && value != "diagram") {
                    error = "--view must be diagram, lab, ictcp, jzazbz or cam16ucs, not '" +
                            value + "'";
                    return false;
                }
            }
            v.given = true;
            continue;
        }
        if (arg == "--model") { // the models are keys; the option names the one no key starts
            if (i + 1 >= argc || std::strcmp(argv[i + 1], "none") != 0) {
                error = "--model takes none here (the keys 1..6 select the solids)";
                return false;
            }
            i++;
            v.no_solid = v.given = true;
            continue;
        }
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0 && arg != "--help" &&
            arg != "--version") {
            error = unknown_option(arg, viewer_usage);
            return false;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

bool use_view_options(const ViewExtras& v, std::string& error)
{
    if (!v.given)
        return true;
    if (!v.wire.empty() && !set_lab_wire_named(v.wire, user_data().gamuts, error))
        return false;
    overlay_list = v.overlay;
    after_frame = draw_user_overlays;
    // The wire is seen in the CIELAB view, which an extended run has (key L); outlines
    // alone leave the run as gamutxy-render draws it with them.
    if (!v.wire.empty() || v.no_solid || v.view_space >= 0 || v.peak > 0)
        extended = 1;
    if (v.no_solid)
        model = 0;
    if (v.view_space >= 0) { // shown first, as key L and V would show it
        lab_view = 1;
        view_space = v.view_space;
    }
    if (v.peak > 0)
        view_peak = v.peak;
    return true;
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
