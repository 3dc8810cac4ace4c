// The pictures of colour volume in the window: made once at start-up from the options, and
// drawn in place of the diagram while key R has them shown.
#include <cstring>

#include "app/user.h"
#include "overlay/overlay.h"

static Figure figure;

static void draw_picture()
{
    draw_figure(figure);
}

bool take_picture_options(int& argc, char** argv, PictureRequest& r, std::string& error)
{
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        const int at = i;
        if (std::strcmp(argv[i], "--size") == 0) {
            error = "--size is for gamutxy-render: the window's picture is 800 x 600";
            return false;
        }
        bool taken = false;
        if (!take_picture_option(argc, argv, i, r, taken, error))
            return false;
        if (!taken)
            argv[kept++] = argv[at];
    }
    argc = kept;
    argv[argc] = nullptr;
    return check_picture_request(r, error);
}

bool use_picture(const PictureRequest& r, std::string& error)
{
    if (r.kind == PictureRequest::Kind::none)
        return true;
    if (!make_figure(r, {}, user_data().gamuts, figure, error))
        return false;
    picture = draw_picture;
    picture_summary = r.kind == PictureRequest::Kind::rings ? "[R]: rings / diagram"
                                                            : "[R]: slice / diagram";
    picture_shown = 1;
    return true;
}
