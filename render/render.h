// gamutxy-render: the viewer's frames drawn by softgl and written as PNG files, with no
// X server and no GL.
//
//     gamutxy-render --model 3 --diagram triangle --surface -o adobe.png
//     gamutxy-render --all frames/
//
// The picture is the one the window shows once keys have brought it to the view: the
// tool opens the viewer as it starts (model 5, xy, wireframe; that first frame computes
// the optimal loci), then draws the requested view as a key's redraw would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "abplot/abplot.h"
#include "app/shell.h"
#include "fileout/fileout.h"
#include "input/input.h"

// One state of the viewer's three keyed settings.
struct View {
    int model;   // 1..5, as the keys 1..5; 6: the user's solid (--solid); 0: none
    int plane;   // 0: xy diagram (X), 1: X+Y+Z=const triangle (Z), 2: u'v' (U)
    int surface; // 0: wireframe (W), 1: surface (S)
};

constexpr int view_count = 20; // 5 models x 2 diagrams x 2 drawing modes

// The command line, once read.
struct RenderOptions {
    View view = {5, 0, 0}; // the viewer's start-up state
    StartOptions start;    // --illuminant, --observer (and --diagram, as view.plane)
    std::string output;    // -o: a file name, or "-" for standard output
    std::string all_dir;   // --all: the folder that receives every view
    std::vector<int> overlay; // --overlay: the spaces outlined over the view, in order
    InputOptions inputs;      // --space, --profile, --measurements, --spectra, --solid
    bool lab = false;          // --view lab (or another space): the solid in three
                               // dimensions in place of the diagram
    int view_space = 0;        // its space (view_space_keys: lab, ictcp, jzazbz, cam16ucs)
    double peak = 1000.0;      // --peak: cd/m2 of a relative solid's white in the absolute spaces
    bool peak_given = false;
    double azimuth = 30.0;     // --azimuth, degrees (see state.h)
    double elevation = 15.0;   // --elevation, degrees, -90..90
    double zoom = 1.0;         // --zoom, the CIELAB view's magnification (see state.h)
    bool shade = false;        // --shade: its surface lit from a fixed direction
    std::string wire;          // --wire: a second solid, outlined over the CIELAB view
    std::string mesh;          // --mesh: the selected solid's surface into a .ply or .glb
    int mesh_space = 0;        // --mesh-space: a view space (lab, the default, ...) or -1, xyz
    PictureRequest picture;   // --slice, --rings, --size, --intersection: a picture of
                              // colour volume in place of a view; its size is also the
                              // size of the views of --view (the diagrams keep 800 x 600)
    bool help = false;     // --help or -h anywhere: the usage, nothing else
    bool version = false;  // --version anywhere: the version, nothing else
};

// The --help text, and the --version line.
extern const char* const render_usage;
extern const char* const render_version;

// Reads argv[1..argc-1]; a --help or --version met before any error decides alone.
// False, with a one-line message naming the problem, for an unknown option, a missing
// or wrong value, or no output given.
bool parse_options(int argc, const char* const* argv, RenderOptions& options, std::string& error);

// Every view in --all's order: model 1..5, then xy before triangle, wireframe first.
View view_at(int index);

// The name --all gives a view's file, e.g. "model3-adobe-rgb-triangle-surface.png".
std::string view_file_name(const View& view);

// The viewer's start-up in softgl, for the illuminant and observer recorded by
// use_start_options (D65 and 2 degrees unless called): the data preparation, the GL set-up, the reshape
// to 800 x 600 and the first frame, which computes the optimal loci. The call log is
// off, since a frame is millions of points that nobody reads.
void open_viewer();

// The viewer started again with the options o (as a run started with them: the
// selection, the diagram, `extended`, the loci computed again on the first frame, which
// shows the waiting picture), then drawn at the model and drawing mode it had.
void reopen_viewer(const StartOptions& o);

// The frame the window shows once keys have set this view, drawn as their redraw
// draws it; needs open_viewer first.
void draw_view(const View& view);

// softgl's image as an 8-bit RGB PNG, written through fileout: "-" and a name such as
// /dev/stdout write the open descriptor, a file is written under a temporary name in its
// own folder and renamed, so a failure leaves nothing. links: follow for a name the user
// gave, replace for a name made inside --all's folder. width x height: the image's
// top-left part that is written (at most softgl's whole window; by default the viewer's
// 800 x 600). False with a one-line message if it cannot be written.
bool write_png(const std::string& path, std::string& error,
               fileout::Links links = fileout::Links::follow, int width = 800, int height = 600);

// Whether a name asks for SVG: it ends in ".svg" (in any case).
bool svg_name(const std::string& path);

// The whole tool: returns the exit status, 0, or 2 after a one-line error on stderr.
int render_main(int argc, const char* const* argv);
