// The application shell: start-up and the callbacks of the redraw cycle.
//
// Redraw cycle: a key that changes `model`, `plane` or `surface` sets `go` to 1 and
// installs idle; idle posts a redisplay; display draws one frame and removes idle.
// So each accepted key gives exactly one frame. In the window the solids of the other
// views are then composed in idle slices, and the loop sleeps once all are kept.
#pragma once

// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no file
// the program opens later (the X connection) takes their place and receives what is
// written to the standard streams. It is opened for reading only, so that a write to
// standard output or error still fails with EBADF as it did while closed. With all three
// open it does nothing.
void open_standard_descriptors();

// The viewer's --help text, and its --version line.
extern const char* const viewer_usage;
extern const char* const viewer_version;

// A first argument of exactly --help or --version: prints the text on the standard output
// and gives the exit status (2, after one line on standard error, when the text cannot be
// written). Any other command line is GLUT's: false, nothing printed.
bool info_option(int argc, const char* const* argv, int& status);

// Start-up before any window exists: model 5, the grid sizes, the 0.5 nm arrays and
// the luminance scale, then the selected illuminant and observer (see set_selection).
void prepare();

// The nine-line key summary, on the standard error stream; in an extended run lines for
// keys U and 0, and one for key L when the CIELAB view is set, before the last.
void print_key_summary();

// GLUT keyboard callback: 1..5 select the model, W/S wireframe or surface, X/Z the
// diagram, in an extended run 0 no solid, U the u'v' diagram and L the CIELAB view (when a front end
// has set scene's lab_view_frame), and in a run with a picture R switches between it and the
// diagram; ESC, Q and q end the process with status 0; every other key does nothing.
void keyboard(unsigned char key, int x, int y);

// In the CIELAB view of an extended run (key L; X, Z and U go back to a diagram): the
// arrow keys turn the solid by turn_step degrees a press, Left and Right round the L*
// axis, Up and Down over it; dragging with the left button turns it by drag_step degrees
// a pixel from where the drag began, the solid following the pointer. The azimuth is
// kept in 0 .. 360, the elevation in -90 .. 90. + (or =) and - and the mouse wheel (GLUT's
// buttons 3 and 4) magnify it by zoom_step a step, within min_zoom .. max_zoom; H shades
// its surface (a light from the viewer's upper left) or takes the shading off. Registered
// in extended runs only.
constexpr double turn_step = 15.0, drag_step = 0.5, zoom_step = 1.25;
constexpr int wheel_up = 3, wheel_down = 4;
void special(int key, int x, int y);     // GLUT special-key callback
void mouse(int button, int state, int x, int y); // GLUT mouse callback
void motion(int x, int y);               // GLUT motion callback (a button held)

// GLUT idle callback: posts a redisplay.
void idle();

// The window's display callback: display, and then, while no key waits, the solids of
// the views nearest by keys composed ahead in idle slices (compose_ahead), so that
// their keys find them kept. The frames are display's.
void show_frame();

// GLUT reshape callback: one unit per pixel, vertex (x, y) on the centre of the pixel
// in column x and row y from the top-left corner, whatever the window size.
void resize(int w, int h);

// One-time GL set-up after the window exists: the background and a first mapping.
void init();

// GLUT window status callback: ends the process when its window was destroyed by
// another client, which GLUT otherwise only reports as hidden.
void window_status(int state);

// The start-up options of both front ends: --illuminant NAME, --observer 2|10 and
// --diagram xy|triangle|uv. With none given the run is the default one.
struct StartOptions {
    char illuminant[8] = {'D', '6', '5'}; // as given, checked
    int observer = 2;                     // 2 or 10
    int plane = 0;                        // 0 xy, 1 triangle, 2 u'v'
    bool illuminant_given = false, observer_given = false, diagram_given = false;
};

// Reads the value of option ("--illuminant", "--observer" or "--diagram") into o; false
// for another option, or for a wrong or empty value with a one-line message in error
// (of size n) that lists the valid ones.
bool parse_start_value(const char* option, const char* value, StartOptions& o, char* error,
                       int n);

// gamutxy's command line: takes the three options with their values out of argv and
// leaves every other argument, in order, for glutInit. False with the message for a
// missing or wrong value.
bool take_start_options(int& argc, char** argv, StartOptions& o, char* error, int n);

// Whether the run has the keys and lines beyond the default run's (key U for u'v'):
// when it was started with --illuminant, --observer or --diagram uv.
bool extends(const StartOptions& o);

// Records the options before prepare: the selection, the diagram, `extended`.
void use_start_options(const StartOptions& o);

// Drawn over each frame the window shows (the user's outlines and points), when set.
extern void (*after_frame)();

// A picture of colour volume in place of the diagram (a run started with --rings or
// --slice): `picture` draws the whole frame and flushes it, key R switches between it and
// the diagram, and the key summary lists R with picture_summary. Null in the default run.
extern void (*picture)();
extern const char* picture_summary; // the key summary's line, such as "[R]: rings / diagram"
extern int picture_shown;           // 1 while the picture is shown (at start-up, when set)
