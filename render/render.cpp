// The tool around the viewer's start-up and redraws in softgl (render/viewer.cpp).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/shell.h"
#include "state/state.h"
#include "render/render.h"
#include "overlay/overlay.h"
#include "scene/scene.h"
#include "softgl/softgl.h"
#include "meshout/meshout.h"
#include "models/models.h"
#include "view3d/view3d.h"

static int fail(const std::string& message)
{
    std::fprintf(stderr, "gamutxy-render: %s\n", message.c_str());
    return 2;
}

// The user's files read, and what their readers assumed said on standard error.
static bool load_user_files(const InputOptions& inputs, std::string& error)
{
    if (!load_user_data(inputs, error))
        return false;
    for (const std::string& note : user_data().notes)
        std::fprintf(stderr, "gamutxy-render: %s\n", note.c_str());
    return true;
}

// Text for standard output, its write and close checked: "--help > /dev/full" fails.
static int print(const char* text)
{
    const int error_number = fileout::print(text);
    return error_number == 0
               ? 0
               : fail(std::string("cannot write standard output: ") + std::strerror(error_number));
}

// Every view into the folder, the optimal loci computed once for all of them.
static int write_all(const std::string& dir, const std::vector<int>& overlay,
                     const InputOptions& inputs)
{
    open_viewer();
    std::string error;
    if (!load_user_files(inputs, error))
        return fail(error);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return fail("cannot make the folder " + dir + ": " + ec.message());
    for (int i = 0; i < view_count; i++) {
        const View view = view_at(i);
        std::string error;
        draw_view(view);
        draw_overlays(overlay.data(), (int)overlay.size());
        const std::string path = (std::filesystem::path(dir) / view_file_name(view)).string();
        if (!write_png(path, error, fileout::Links::replace)) // never through a planted link
            return fail(error);
    }
    return 0;
}

// The selected solid's surface, with the display colours of its model's matrices (model
// 6, the user's solid, takes those of the start-up's model 5, as on the diagrams).
static bool write_solid_mesh(const RenderOptions& o, std::string& error)
{
    model = o.view.model;
    setmatrix();
    SolidMesh m;
    if (!solid_mesh(o.view.model, o.mesh_space, o.peak, m)) {
        error = "the selected gamut has no solid to write";
        return false;
    }
    return write_mesh(o.mesh, mesh_space_of(o.mesh_space), m.mesh, m.colours, m.name, error);
}

// The CIELAB view in place of the diagram, from where the options look, with the --wire
// solid: a built-in space or one of the user's gamuts.
static bool use_lab_options(const RenderOptions& o, std::string& error)
{
    use_lab_view();
    lab_view = 1;
    view_space = o.view_space;
    view_peak = o.peak;
    azimuth = o.azimuth;
    elevation = o.elevation;
    zoom = o.zoom;
    shaded = o.shade ? 1 : 0;
    set_lab_view_size(o.picture.width, o.picture.height);
    set_lab_wire(nullptr); // none but the one asked for
    return o.wire.empty() || set_lab_wire_named(o.wire, user_data().gamuts, error);
}

// A picture of colour volume: the data prepared (without the viewer's loci), the user's
// gamuts read, the figure made and written as SVG or drawn in softgl and written as PNG.
static int write_picture(const RenderOptions& o)
{
    std::string error;
    prepare();
    if (!load_user_files(o.inputs, error))
        return fail(error);
    Figure f;
    if (!make_figure(o.picture, o.overlay, user_data().gamuts, f, error))
        return fail(error);
    if (svg_name(o.output))
        return svg::write(o.output, figure_svg(f), error) ? 0 : fail(error);
    // A window that holds the figure and is never smaller than the viewer's: a figure that
    // fits the viewer's window is drawn in it as the viewer draws it, and its top-left part
    // written (text whose baseline lies just below a short figure still shows its top).
    softgl::reset(std::max(softgl::width, f.width), std::max(softgl::height, f.height));
    softgl::set_logging(false);
    init();
    resize(softgl::window_width(), softgl::window_height());
    draw_figure(f);
    return write_png(o.output, error, fileout::Links::follow, f.width, f.height) ? 0 : fail(error);
}

int render_main(int argc, const char* const* argv)
{
    RenderOptions options;
    std::string error;
    if (!parse_options(argc, argv, options, error))
        return fail(error);
    if (options.help)
        return print(render_usage);
    if (options.version)
        return print(render_version);
    use_start_options(options.start);
    if (options.view.model == 0)
        extended = 1; // no solid is a picture no key of the default run shows
    if (options.picture.kind != PictureRequest::Kind::none)
        return write_picture(options);
    if (!options.all_dir.empty())
        return write_all(options.all_dir, options.overlay, options.inputs);
    open_viewer();
    if (!load_user_files(options.inputs, error))
        return fail(error);
    if (!options.mesh.empty() && !write_solid_mesh(options, error))
        return fail(error);
    if (options.output.empty())
        return 0;
    if (options.lab && !use_lab_options(options, error))
        return fail(error);
    if (options.lab && svg_name(options.output)) {
        model = options.view.model;
        surface = options.view.surface;
        return svg::write(options.output, lab_view_svg(), error) ? 0 : fail(error);
    }
    const int w = options.picture.width, h = options.picture.height; // the diagrams' 800 x 600
    if (w != softgl::width || h != softgl::height) {
        // A window of the view's size, set up as the viewer sets up its own.
        softgl::reset(w, h);
        softgl::set_logging(false);
        init();
        resize(w, h);
    }
    draw_view(options.view);
    draw_overlays(options.overlay.data(), (int)options.overlay.size());
    return write_png(options.output, error, fileout::Links::follow, w, h) ? 0 : fail(error);
}
