// The command line of gamutxy-render and the names of its files.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gamut/gamut.h"
#include "meshout/meshout.h"
#include <cstdlib>
#include "overlay/overlay.h"
#include "render/render.h"
#include "scene/scene.h"
#include "state/state.h"
#include "view3d/view3d.h"

static const char* const render_usage_format =
    "usage: gamutxy-render [--model 1..5] [--diagram xy|triangle|uv] [--wireframe|--surface]\n"
    "                      [--illuminant NAME] [--observer 2|10] [--overlay LIST]\n"
    "                      [--space ...] [--profile FILE] [--measurements FILE]\n"
    "                      [--spectra FILE] [--solid NAME] -o FILE\n"
    "       gamutxy-render [options above] --view lab|ictcp|jzazbz|cam16ucs [--peak P]\n"
    "                      [--azimuth A] [--elevation E] [--zoom Z] [--shade] [--wire NAME]\n"
    "                      [--size WxH] -o FILE\n"
    "       gamutxy-render [options above] --mesh FILE.ply|FILE.glb [--mesh-space S]\n"
    "                      [--peak P]\n"
    "       gamutxy-render [--illuminant NAME] [--observer 2|10] [--overlay LIST]\n"
    "                      [--space ...] [--profile FILE] [--measurements FILE]\n"
    "                      [--spectra FILE] --all DIR\n"
    "       gamutxy-render --slice L | --rings G[,R] [--intersection] [--size WxH]\n"
    "                      [--overlay LIST] [--space ...] [--profile FILE]\n"
    "                      [--measurements FILE] -o FILE.png|FILE.svg\n"
    "       gamutxy-render --help | --version\n"
    "\n"
    "Writes the picture that the gamutxy window shows for one view as an 800 x 600\n"
    "8-bit RGB PNG, with no X server: the window as it starts (model 5, xy, wireframe),\n"
    "then the keys that select the view.\n"
    "\n"
    "  --model N       1 sRGB, 2 P3-D65, 3 Adobe RGB, 4 Rec. 2020, 5 the optimal colour\n"
    "                  solid under the illuminant (default 5), 6 the solid of --solid\n"
    "                  (its default), none: no solid, for outlines, patches and spectra\n"
    "  --diagram D     xy: the xy chromaticity diagram (default);\n"
    "                  triangle: the X+Y+Z=const triangle;\n"
    "                  uv: the CIE 1976 u'v' diagram\n"
    "  --illuminant I  the light of the optimal colour solid: D65 (default), D50, D55,\n"
    "                  D75, A, C, E, F1..F12, or daylight D4000..D25000 (kelvin)\n"
    "  --observer O    2: CIE 1931 (default), 10: CIE 1964; the optimal solid and the\n"
    "                  spectral locus follow it\n"
    "                  The RGB solids (models 1-4) stay CIE 1931 XYZ with the D65\n"
    "                  white whatever the illuminant and observer.\n"
    "  --overlay LIST  outlines the chromaticity triangles of the spaces in LIST (commas\n"
    "                  between: 1..5, srgb, p3-d65, adobe-rgb, rec2020, model5, ntsc,\n"
    "                  dci-p3, prophoto, acescg; pointer: Pointer's gamut of real surface\n"
    "                  colours, dashed), each in its colour, named at the top right\n"
    "%s"
    "                  The user's gamuts are outlined over every view in colours of\n"
    "                  their own and named at the top right.\n"
    "  --wireframe     a grid of curves on the solid (default)\n"
    "  --surface       the solid filled\n"
    "  --view V        diagram: the diagram (default); lab: the solid in CIELAB in three\n"
    "                  dimensions, L* up, a* and b* across (key L in the window); ictcp,\n"
    "                  jzazbz, cam16ucs: the same in ICtCp (as ITP: I up, T and P\n"
    "                  across), Jzazbz or CAM16-UCS, spaces of absolute colour (key V);\n"
    "                  these four at --size WxH too, laid out for that size\n"
    "  --peak P        the white's luminance in cd/m2 of a solid of relative colours in\n"
    "                  those spaces, 1..10000 (default 1000); a file measured in cd/m2\n"
    "                  keeps its own\n"
    "  --azimuth A     the CIELAB view's direction round the L* axis, degrees from +a*\n"
    "                  towards +b* (default 30)\n"
    "  --elevation E   its height above the a*b* plane, degrees, -90..90 (default 15)\n"
    "  --zoom Z        its magnification, 0.25..8 (default 1; + and - in the window)\n"
    "  --shade         its surface lit from the viewer's upper left (H in the window)\n"
    "  --wire NAME     a second solid outlined over the CIELAB view: 1..5, a space as in\n"
    "                  --overlay, or a gamut of --space, --profile or --measurements\n"
    "  --mesh FILE     writes the selected solid's surface (--model, --solid) as a closed\n"
    "                  triangle mesh with the display colour of each vertex: PLY (binary)\n"
    "                  for .ply, glTF 2.0 binary for .glb\n"
    "  --mesh-space S  lab: the mesh in CIELAB of the solid's white (default); xyz: in XYZ;\n"
    "                  ictcp (as ITP), jzazbz, cam16ucs: in that space, at --peak\n"
    "  -o FILE         the PNG file; - writes standard output\n"
    "%s"
    "  --all DIR       all 20 views into DIR (made if missing), named like\n"
    "                  model3-adobe-rgb-triangle-surface.png\n"
    "  -h, --help      this text\n"
    "  --version       the version\n"
    "\n"
    "Exit status: 0 when written, 2 for a wrong command line or an output that cannot\n"
    "be written (then no file is left behind).\n";

// The input options' lines, then the pictures' after -o.
static std::string usage_text()
{
    std::string s = with_input_usage(render_usage_format);
    const size_t at = s.find("%s");
    return s.replace(at, 2, picture_usage);
}

static const std::string usage_string = usage_text();
const char* const render_usage = usage_string.c_str();

const char* const render_version = "gamutxy-render " GAMUTXY_VERSION "\n";

// The option's value, the next argument; false with a message if there is none.
static bool value_of(int argc, const char* const* argv, int& i, std::string& value,
                     std::string& error)
{
    const std::string name = argv[i];
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = name + " needs a value";
        return false;
    }
    value = argv[++i];
    return true;
}

static bool parse_model(const std::string& value, int& model, std::string& error)
{
    if (value == "none") { // outlines, patches and spectra alone
        model = 0;
        return true;
    }
    if (value.size() != 1 || value[0] < '1' || value[0] > '6') {
        error = "--model must be 1 to 5, 6 with --solid, or none, not '" + value + "'";
        return false;
    }
    model = value[0] - '0';
    return true;
}

// --illuminant, --observer and --diagram, read as gamutxy reads them.
static bool parse_start(const std::string& option, const std::string& value, RenderOptions& o,
                        std::string& error)
{
    char message[256];
    if (!parse_start_value(option.c_str(), value.c_str(), o.start, message, sizeof message)) {
        error = message;
        return false;
    }
    o.view.plane = o.start.plane;
    return true;
}

// Reads one argument (with its value, if it takes one) at argv[i].
static bool parse_one(int argc, const char* const* argv, int& i, RenderOptions& o, bool& view_given,
                      bool& model_given, std::string& error)
{
    const std::string arg = argv[i];
    std::string value;
    if (arg == "--model" || arg == "--diagram")
        view_given = true;
    if (arg == "--model")
        model_given = true;
    if (arg == "--model")
        return value_of(argc, argv, i, value, error) && parse_model(value, o.view.model, error);
    if (arg == "--diagram" || arg == "--illuminant" || arg == "--observer") {
        value = i + 1 < argc ? argv[++i] : ""; // an empty one lists the valid values
        return parse_start(arg, value, o, error);
    }
    if (arg == "--wireframe" || arg == "--surface") {
        o.view.surface = arg == "--surface" ? 1 : 0;
        view_given = true;
        return true;
    }
    if (arg == "--overlay")
        return value_of(argc, argv, i, value, error) && parse_overlay_list(value, o.overlay, error);
    if (arg == "-o")
        return value_of(argc, argv, i, o.output, error);
    if (arg == "--view") {
        if (!value_of(argc, argv, i, value, error))
            return false;
        const int space = find_view_space(value);
        if (space < 0 && value != "diagram") {
            error = "--view must be diagram, lab, ictcp, jzazbz or cam16ucs, not '" + value + "'";
            return false;
        }
        o.lab = space >= 0;
        o.view_space = space < 0 ? 0 : space;
        view_given = true;
        return true;
    }
    if (arg == "--azimuth" || arg == "--elevation") {
        if (!value_of(argc, argv, i, value, error))
            return false;
        double& angle = arg == "--azimuth" ? o.azimuth : o.elevation;
        const double limit = arg == "--azimuth" ? 3600.0 : 90.0;
        char* end = nullptr;
        angle = std::strtod(value.c_str(), &end);
        if (end == value.c_str() || *end != '\0' || !(angle >= -limit && angle <= limit)) {
            error = arg + " takes degrees from " + (arg == "--azimuth" ? "-3600 to 3600" : "-90 to 90") +
                    ", not '" + value + "'";
            return false;
        }
        view_given = true;
        return true;
    }
    if (arg == "--shade") {
        o.shade = view_given = true;
        return true;
    }
    if (arg == "--zoom") {
        if (!value_of(argc, argv, i, value, error))
            return false;
        char* end = nullptr;
        o.zoom = std::strtod(value.c_str(), &end);
        if (end == value.c_str() || *end != '\0' || !(o.zoom >= min_zoom && o.zoom <= max_zoom)) {
            error = "--zoom takes a magnification from 0.25 to 8, not '" + value + "'";
            return false;
        }
        view_given = true;
        return true;
    }
    if (arg == "--wire") {
        view_given = true;
        if (!value_of(argc, argv, i, value, error))
            return false;
        o.wire = without_blanks_around(value);
        return true;
    }
    if (arg == "--mesh")
        return value_of(argc, argv, i, o.mesh, error);
    if (arg == "--mesh-space") {
        if (!value_of(argc, argv, i, value, error))
            return false;
        const int space = find_view_space(value);
        if (space < 0 && value != "xyz") {
            error = "--mesh-space must be lab, xyz, ictcp, jzazbz or cam16ucs, not '" + value + "'";
            return false;
        }
        o.mesh_space = space;
        return true;
    }
    if (arg == "--peak") {
        if (!value_of(argc, argv, i, value, error))
            return false;
        o.peak_given = true;
        return peak_value(value, o.peak, error);
    }
    bool taken = false;
    if (!take_picture_option(argc, argv, i, o.picture, taken, error))
        return false;
    if (taken)
        return true;
    if (!take_input_option(argc, argv, i, o.inputs, taken, error))
        return false;
    if (taken) {
        if (arg == "--solid")
            view_given = true;
        return true;
    }
    if (arg == "--all")
        return value_of(argc, argv, i, o.all_dir, error);
    if (arg.size() > 1 && arg[0] == '-')
        error = unknown_option(arg, render_usage);
    else
        error = "unexpected argument '" + arg + "' (see --help)";
    return false;
}

// Whether path ends in the lower-case extension, in any case.
static bool name_ends(const std::string& path, const std::string& extension)
{
    if (path.size() < extension.size())
        return false;
    std::string end = path.substr(path.size() - extension.size());
    for (char& c : end)
        c = (char)std::tolower((unsigned char)c);
    return end == extension;
}

// A name -o may take: standard output, a name ending in .png or .svg in any case, or a
// name that is there and is itself no regular file (a pipe, a device, a link such as
// /dev/stdout, whatever it leads to, or a folder, which the writer refuses itself): the
// writer goes through it. Any other name would get a PNG under a name that says another
// format, or none.
static bool picture_output(const std::string& path)
{
    if (path == "-" || name_ends(path, ".png") || name_ends(path, ".svg"))
        return true;
    struct stat s;
    return lstat(path.c_str(), &s) == 0 && !S_ISREG(s.st_mode);
}

bool parse_options(int argc, const char* const* argv, RenderOptions& options, std::string& error)
{
    RenderOptions o;
    bool view_given = false, model_given = false, start_given = false;
    MeshFormat format;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--illuminant") == 0 || std::strcmp(argv[i], "--observer") == 0)
            start_given = true;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            options = RenderOptions{};
            options.help = true;
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            options = RenderOptions{};
            options.version = true;
            return true;
        }
        if (!parse_one(argc, argv, i, o, view_given, model_given, error))
            return false;
    }
    const bool picture = o.picture.kind != PictureRequest::Kind::none;
    const bool sized = o.picture.width != 800 || o.picture.height != 600;
    // The views in three dimensions take --size as the pictures do, within their limits.
    PictureRequest checked = o.picture;
    if (!picture && o.lab)
        checked.kind = PictureRequest::Kind::slice;
    if (!picture && !o.lab && sized) {
        error = "--size is for the pictures of --slice and --rings and the views of --view "
                "lab, ictcp, jzazbz and cam16ucs";
        return false;
    }
    if (!check_picture_request(checked, error))
        return false;
    if (picture && !o.all_dir.empty())
        error = "--all writes the views: leave out --slice and --rings";
    else if (picture && !o.mesh.empty())
        error = "--mesh writes a solid's surface: leave out --slice and --rings";
    else if (picture && (view_given || start_given))
        error = "--slice and --rings draw in CIELAB D50: leave out --model, --diagram, "
                "--wireframe, --surface, --solid, --illuminant and --observer";
    else if (!picture && !o.lab && svg_name(o.output))
        error = "-o NAME.svg is for the --slice and --rings pictures and the CIELAB view: the "
                "diagrams are written as PNG";
    else if (!o.output.empty() && !picture_output(o.output))
        error = "-o writes .png or .svg files (- for standard output), not '" + o.output + "'";
    else if (!o.all_dir.empty() && !o.output.empty())
        error = "-o and --all do not go together";
    else if (!o.all_dir.empty() && view_given)
        error = "--all writes every view: leave out --model, --diagram, --wireframe, "
                "--surface and --solid";
    else if (!o.all_dir.empty() && !o.mesh.empty())
        error = "--mesh and --all do not go together";
    else if (o.all_dir.empty() && o.output.empty() && o.mesh.empty())
        error = "no output: give -o FILE (- for standard output) or --all DIR";
    else if (!o.mesh.empty() && !mesh_format_of(o.mesh, format))
        error = "--mesh writes .ply or .glb files, not '" + o.mesh + "'";
    else if (!o.wire.empty() && !o.lab)
        error = "--wire outlines a solid over the CIELAB view: give --view lab";
    else if (o.zoom != 1.0 && !o.lab)
        error = "--zoom magnifies the CIELAB view: give --view lab";
    else if (o.shade && !o.lab)
        error = "--shade lights the CIELAB view's surface: give --view lab";
    else if (o.peak_given && !(o.lab && o.view_space > 0) && !(!o.mesh.empty() && o.mesh_space > 0))
        error = "--peak sets the white's luminance in an absolute space: give --view or "
                "--mesh-space ictcp, jzazbz or cam16ucs";
    else if (o.view.model == 6 && o.inputs.solid.empty())
        error = "--model 6 is the solid of --solid: give --solid NAME";
    else {
        if (!o.inputs.solid.empty() && !model_given)
            o.view.model = 6; // the solid asked for, unless a model is
        options = o;
        return true;
    }
    return false;
}

bool svg_name(const std::string& path)
{
    return name_ends(path, ".svg");
}

View view_at(int index)
{
    return View{1 + index / 4, (index / 2) % 2, index % 2};
}

std::string view_file_name(const View& view)
{
    static const char* const models[6] = {"srgb",    "p3-d65",  "adobe-rgb",
                                          "rec2020", "optimal", "solid"};
    static const char* const planes[3] = {"-xy", "-triangle", "-uv"};
    return "model" + std::to_string(view.model) + "-" + models[view.model - 1] +
           planes[view.plane] + (view.surface == 1 ? "-surface" : "-wireframe") + ".png";
}
