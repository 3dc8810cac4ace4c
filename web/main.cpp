// The web page's module: the viewer's start-up and keys run through softgl, as
// gamutxy-render runs them, with the 800 x 600 picture handed to the page's script
// (web/page.js), which puts it on the canvas.
//
// The page calls web_open once, asynchronously: the start-up frame's flush shows the
// "Wait a moment..." picture and lets the browser paint it before the optimal loci are
// computed, as the single-buffered window shows it. Then for each key typed web_key, and
// web_turn, one turn of GLUT's main loop, whenever web_key says that a frame is due.
#include <GL/glut.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <map>
#include <string>

#include "abplot/abplot.h"
#include "app/shell.h"
#include "colorimetry/colorimetry.h"
#include "gamut/gamut.h"
#include "input/input.h"
#include "overlay/overlay.h"
#include "report/report.h"
#include "render/render.h"
#include "scene/scene.h"
#include "softgl/softgl.h"
#include "state/state.h"
#include "view3d/view3d.h"

// The page's present(address) puts the picture at that address on the canvas; then the
// module waits until the browser has painted it (at once in a hidden page, which paints
// nothing).
// clang-format off
EM_ASYNC_JS(void, show_and_wait_for_paint, (const std::uint8_t* rgb), {
    Module.present(rgb);
    await new Promise(resolve => {
        if (document.hidden)
            setTimeout(resolve, 0);
        else
            requestAnimationFrame(() => setTimeout(resolve, 0));
    });
});
// clang-format on

// The frames flush once drawn, and the first frame flushes its waiting picture before
// it computes the loci: only that picture needs showing before display returns.
static void show_waiting_picture()
{
    if (kj == 0)
        show_and_wait_for_paint(softgl::image());
}

// The user's data the page holds: the values and the names of the chosen files, in the
// option lists gamutxy-render takes them in, and the files' bytes by those names. The
// page reads them itself: nothing is uploaded.
static InputOptions page_inputs;
static std::map<std::string, std::string> page_files;
static std::string input_error;

// Over every frame, as gamutxy-render draws them over its picture.
static void draw_user_data()
{
    if (!user_data().empty())
        draw_overlays(nullptr, 0);
}

// The list of o that an input of the page's kind goes to: 0 --space, 1 --profile,
// 2 --measurements, 3 --spectra; null for another kind.
static std::vector<std::string>* list_of(InputOptions& o, int kind)
{
    std::vector<std::string>* lists[4] = {&o.spaces, &o.profiles, &o.measurements, &o.spectra};
    return kind >= 0 && kind <= 3 ? lists[kind] : nullptr;
}

// Reads everything o names; when all of it reads, it becomes the page's data and the
// picture is drawn again with it (the solid it names as model 6). Otherwise nothing
// changes and web_input_error says why.
static bool use_inputs(const InputOptions& o)
{
    std::string error;
    if (!load_user_data(o, error)) {
        input_error = error;
        return false;
    }
    for (const std::string& note : user_data().notes) // the browser's console
        std::fprintf(stderr, "gamutxy: %s\n", note.c_str());
    page_inputs = o;
    page_inputs.given = &page_files;
    forget_lab_solids(); // model 6's may be another
    const int shown = user_data().solid >= 0 ? 6 : model == 6 ? 1 : model;
    draw_view({shown, plane, surface});
    draw_user_data();
    softgl::clear_log();
    return true;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE int web_width()
{
    return softgl::width;
}

EMSCRIPTEN_KEEPALIVE int web_height()
{
    return softgl::height;
}

// softgl's picture: rows top first, 3 bytes (R, G, B) a pixel.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* web_picture()
{
    return softgl::image();
}

// The key summary the window prints, through the module's standard error.
EMSCRIPTEN_KEEPALIVE void web_key_summary()
{
    print_key_summary();
}

// The viewer as it starts: the start-up data, the GL set-up, the reshape, and the first
// frame, whose flush shows the waiting picture.
EMSCRIPTEN_KEEPALIVE void web_open()
{
    softgl::set_flush_callback(show_waiting_picture);
    use_lab_view(); // key L, in an extended run, as the window takes it
    open_viewer();
    softgl::clear_log(); // the frame's text runs, which nobody reads here
}

// A key typed on the page, handed to the window's keyboard callback. ESC and Q end the
// viewer, and a page has no window of its own to close: they do nothing here. Returns 1
// when a frame is due (the redraw cycle's idle callback is installed).
EMSCRIPTEN_KEEPALIVE int web_key(int key)
{
    if (key >= 1 && key <= 255 && key != 27 && key != 'Q' && key != 'q')
        keyboard((unsigned char)key, 0, 0);
    return softgl::idle_callback() != nullptr;
}

// One turn of the main loop: idle posts a redisplay and display draws the frame.
// Returns 1 if a frame was drawn.
EMSCRIPTEN_KEEPALIVE int web_turn()
{
    const bool drawn = softgl::loop_once();
    if (drawn)
        draw_user_data();
    softgl::clear_log();
    return drawn;
}

// One slice, of about 2 ms, of composing ahead the solids of the views the next keys may
// ask for, so that their frames only draw: the page calls it while it waits for keys.
// Returns 1 while work is left, 0 once every view is kept.
EMSCRIPTEN_KEEPALIVE int web_compose_ahead()
{
    return compose_ahead(2.0) ? 1 : 0;
}

// The settings the keys select, for the page's buttons: model + 10 plane + 100 surface.
EMSCRIPTEN_KEEPALIVE int web_view()
{
    return model + 10 * plane + 100 * surface;
}

// The illuminant and observer controls: the viewer started again as a run started with
// --illuminant NAME --observer OBSERVER (and --diagram for the diagram shown), at the
// model and drawing mode shown. Asynchronous, as web_open: the loci are computed again
// behind the waiting picture. Returns 0, changing nothing, for an unknown name or observer.
EMSCRIPTEN_KEEPALIVE int web_select(const char* illuminant, int observer)
{
    StartOptions o;
    char error[256];
    if (!parse_start_value("--illuminant", illuminant, o, error, sizeof error))
        return 0;
    const char* const observers[2] = {"2", "10"};
    if ((observer != 2 && observer != 10) ||
        !parse_start_value("--observer", observers[observer == 10], o, error, sizeof error))
        return 0;
    o.plane = plane;
    forget_lab_solids(); // the optimal solid of the new selection
    reopen_viewer(o);
    softgl::clear_log();
    // The spectra's colours under the new selection; the files read again as they are.
    if (page_inputs.any() && !use_inputs(page_inputs))
        return 0;
    return 1;
}

// The page's own files: their bytes are copied from the page, so a larger file is refused
// before it is read, with the message of the programs.
EMSCRIPTEN_KEEPALIVE double web_max_input_bytes()
{
    return (double)max_input_bytes;
}

// Adds to the user's data what gamutxy-render's option would bring: kind 0 --space with
// the value in `bytes`, 1 --profile, 2 --measurements, 3 --spectra with a file NAME of
// `size` bytes. Returns 1 when everything reads and the new picture is drawn, 0 with
// nothing changed (web_input_error says why).
EMSCRIPTEN_KEEPALIVE int web_add_input(int kind, const char* name, const char* bytes, double size)
{
    InputOptions o = page_inputs;
    std::vector<std::string>* list = list_of(o, kind);
    if (list == nullptr || name == nullptr || name[0] == '\0' || size < 0) {
        input_error = "nothing to add";
        return 0;
    }
    if (kind == 0) {
        list->push_back(name);
        return use_inputs(o);
    }
    if (size > (double)max_input_bytes) {
        input_error = std::string(name) + ": larger than the " +
                      std::to_string(max_input_bytes >> 20) + " MiB an input file may have";
        return 0;
    }
    const std::string data(bytes, (std::size_t)size);
    const auto known = page_files.find(name);
    if (known != page_files.end() && known->second != data) {
        input_error = std::string(name) + ": another file of that name is chosen already";
        return 0;
    }
    const bool added = known == page_files.end();
    if (added)
        page_files[name] = data;
    list->push_back(name);
    o.given = &page_files;
    if (use_inputs(o))
        return 1;
    if (added)
        page_files.erase(name);
    return 0;
}

// The spectra's options (--percent, --emission) and the gamut whose solid is model 6
// (--solid NAME; empty for none), as the command line gives them. 1, or 0 as
// web_add_input.
EMSCRIPTEN_KEEPALIVE int web_input_options(int percent, int emission, const char* solid)
{
    InputOptions o = page_inputs;
    o.spectra_options.percent = percent != 0;
    o.spectra_options.emission = emission != 0;
    o.solid = solid != nullptr ? solid : "";
    return use_inputs(o);
}

// Forgets the user's data: the picture as without it (in a run that stays extended).
EMSCRIPTEN_KEEPALIVE int web_clear_inputs()
{
    InputOptions o;
    o.spectra_options = page_inputs.spectra_options;
    const bool done = use_inputs(o);
    page_files.clear();
    return done;
}

// Why the last change of the user's data was refused: one line, as the programs print it.
EMSCRIPTEN_KEEPALIVE const char* web_input_error()
{
    return input_error.c_str();
}

// The user's gamuts, one a line: key, a tab, whether it has a solid (1 or 0), a tab, the
// name. For the page's list and its choice of solid.
EMSCRIPTEN_KEEPALIVE const char* web_user_gamuts()
{
    static std::string text;
    text.clear();
    for (const Gamut& g : user_data().gamuts)
        text += g.key + "\t" + (g.matrix || !g.solid.triangles.empty() ? "1" : "0") + "\t" +
                g.name + "\n";
    return text.c_str();
}

// The built-in spaces, by index, as "key<TAB>name"; null past the last. For the page's
// choice of gamut in the pictures of colour volume.
EMSCRIPTEN_KEEPALIVE const char* web_space(int i)
{
    static std::string text;
    if (i < 0 || i >= space_count)
        return nullptr;
    text = std::string(spaces[i].key) + "\t" + spaces[i].name;
    return text.c_str();
}

// The illuminants the page offers, by index: D65, D50, ..., F12; null past the last.
EMSCRIPTEN_KEEPALIVE const char* web_illuminant_name(int i)
{
    return i >= 0 && i < named_illuminant_count ? named_illuminants[i] : nullptr;
}

// Whether key U is taken: in a run that is not the default one (another illuminant or
// observer chosen, or u'v' asked for).
EMSCRIPTEN_KEEPALIVE int web_extended()
{
    return extended;
}

// The u'v' and CIELAB view controls in a run that is not yet extended: the run becomes one
// started with --diagram uv, whose pictures show key U's line; then the key (U or L) is
// typed.
EMSCRIPTEN_KEEPALIVE int web_extend_for(int key)
{
    extended = 1;
    return web_key(key);
}

// An arrow key (GLUT's GLUT_KEY_LEFT .. GLUT_KEY_DOWN), handed to the window's special-key
// callback: it turns the CIELAB view. Returns 1 when a frame is due, as web_key.
EMSCRIPTEN_KEEPALIVE int web_special(int key)
{
    special(key, 0, 0);
    return softgl::idle_callback() != nullptr;
}

// The pointer on the canvas, as GLUT's mouse callback (the left button going down, 0, or
// up, 1) and motion callback (moving while held) get it: dragging turns the CIELAB view.
// Returns 1 when a frame is due.
EMSCRIPTEN_KEEPALIVE int web_mouse(int up, int x, int y)
{
    mouse(GLUT_LEFT_BUTTON, up ? GLUT_UP : GLUT_DOWN, x, y);
    return softgl::idle_callback() != nullptr;
}
EMSCRIPTEN_KEEPALIVE int web_motion(int x, int y)
{
    motion(x, y);
    return softgl::idle_callback() != nullptr;
}

// Whether the CIELAB view is shown, for its button.
EMSCRIPTEN_KEEPALIVE int web_lab_view()
{
    return lab_view;
}

// ---- The coverage table, in a worker of its own ---------------------------------------
//
// The page's worker (web/table.js) runs a second instance of this module, which draws
// nothing: it is given the selection and the user's data the page holds, and makes the
// table as gamutxy-report makes it, while the page's instance goes on taking keys.

static InputOptions table_inputs;
static std::map<std::string, std::string> table_files;

// Forgets the user's data of the table.
EMSCRIPTEN_KEEPALIVE void web_table_clear()
{
    table_inputs = InputOptions();
    table_files.clear();
}

// Adds to the table's data what web_add_input adds to the page's: kind 0 --space (the value
// as NAME), 1 --profile, 2 --measurements, 3 --spectra (a file NAME of `size` bytes; larger
// than the programs read and it is kept empty, which its reader then refuses).
EMSCRIPTEN_KEEPALIVE void web_table_add(int kind, const char* name, const char* bytes, double size)
{
    std::vector<std::string>* list = list_of(table_inputs, kind);
    if (list == nullptr || name == nullptr)
        return;
    list->push_back(name);
    if (kind > 0 && size >= 0 && size <= (double)max_input_bytes)
        table_files[name] = std::string(bytes, (std::size_t)size);
}

// A picture of colour volume, as gamutxy-render draws it for the same options: `options`
// holds --slice L, --rings GAMUT[,REFERENCE] and --intersection, one argument a line;
// the user's gamuts are the table's. Drawn in this instance's softgl, whose picture
// (web_picture, 800 x 600) the caller then takes, and its SVG text kept for web_figure_svg.
// Returns 1, or 0 with the programs' message in web_input_error. The optimal solid under
// D50 replaces this instance's loci: the next table computes its own again.
static std::string figure_svg_text;
static std::string tables_of; // the selection whose loci web_table last computed
EMSCRIPTEN_KEEPALIVE int web_figure(const char* options)
{
    std::vector<std::string> words{"gamutxy-render"};
    for (const char* p = options; *p != '\0';) {
        const char* end = std::strchr(p, '\n');
        words.emplace_back(p, end != nullptr ? end - p : std::strlen(p));
        p = end != nullptr ? end + 1 : p + std::strlen(p);
    }
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());
    PictureRequest r;
    for (int i = 1; i < (int)argv.size(); i++) {
        bool taken = false;
        if (!take_picture_option((int)argv.size(), argv.data(), i, r, taken, input_error))
            return 0;
        if (!taken) {
            input_error = std::string("unknown option ") + argv[i];
            return 0;
        }
    }
    if (!check_picture_request(r, input_error))
        return 0;
    prepare();
    tables_of.clear();
    table_inputs.given = &table_files;
    UserInputs u;
    if (!load_inputs(table_inputs, u, input_error))
        return 0;
    Figure f;
    if (!make_figure(r, {}, u.gamuts, f, input_error))
        return 0;
    figure_svg_text = figure_svg(f).str();
    softgl::reset();
    softgl::set_logging(false);
    init();
    resize(softgl::width, softgl::height);
    draw_figure(f);
    return 1;
}

// The SVG text of the last picture web_figure drew.
EMSCRIPTEN_KEEPALIVE const char* web_figure_svg()
{
    return figure_svg_text.c_str();
}

// The coverage table of the illuminant and observer with the user's gamuts, the text
// `gamutxy-report --illuminant I --observer O --space ... --profile ... --measurements ...`
// prints: a string the caller frees with free(), or null when the selection or the data
// does not read (they were read in the page first, so that is not expected).
EMSCRIPTEN_KEEPALIVE char* web_table(const char* illuminant, int observer, int percent, int emission)
{
    const std::string selection = std::string(illuminant) + "/" + std::to_string(observer);
    if (selection != tables_of) {
        if (!set_selection(illuminant, observer))
            return nullptr;
        prepare_tables();
        tables_of = selection;
    }
    table_inputs.spectra_options.percent = percent != 0;
    table_inputs.spectra_options.emission = emission != 0;
    table_inputs.given = &table_files;
    UserInputs u;
    std::string error;
    if (!load_inputs(table_inputs, u, error))
        return nullptr;
    const Figures f = figures(optimal_from_tables(), default_slices, 0, 1, u.gamuts);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    if (out == nullptr)
        return nullptr;
    print_figures(out, f, Format::text);
    std::fclose(out);
    return text;
}

} // extern "C"
