// The web page's module: the viewer's start-up and keys run through softgl, as
// gamutxy-render runs them, with the 800 x 600 picture handed to the page's script
// (web/page.js), which puts it on the canvas.
//
// The page calls web_open once, asynchronously: the start-up frame's flush shows the
// "Wait a moment..." picture and lets the browser paint it before the optimal loci are
// computed, as the single-buffered window shows it. Then for each key typed web_key, and
// web_turn, one turn of GLUT's main loop, whenever web_key says that a frame is due.
//
// The user's files are read by the worker's instance (web_worker_add, each file once),
// which hands the page's instance what it made of them, packed (web_page_add): the page's
// instance reads no file, so that its keys are answered while a file is read.
#include <GL/glut.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <functional>
#include <map>
#include <string>

#include "abplot/abplot.h"
#include "app/shell.h"
#include "colorimetry/colorimetry.h"
#include "gamut/gamut.h"
#include "hdr/hdr.h"
#include "input/input.h"
#include "meshout/meshout.h"
#include "models/models.h"
#include "overlay/overlay.h"
#include "render/render.h"
#include "report/report.h"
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

static std::string input_error;

// Over every frame, as gamutxy-render draws them over its picture.
static void draw_user_data()
{
    if (!user_data().empty())
        draw_overlays(nullptr, 0);
}

// ---- What the worker made of a file, handed from one instance to the other -------------
//
// Both instances are the same module, so a read travels as its numbers' bytes, which
// keeps every double to the bit. unpack checks every length against what is left.

class Packer {
public:
    std::string out;
    template <class T> void put(const T& v) { out.append((const char*)&v, sizeof v); }
    void put(const std::string& t)
    {
        put((std::uint32_t)t.size());
        out += t;
    }
    template <class T> void put_all(const std::vector<T>& items)
    {
        put((std::uint32_t)items.size());
        for (const T& v : items)
            put_item(v);
    }
    void put_item(double v) { put(v); }
    void put_item(int v) { put(v); }
    void put_item(const Point2d& p) { put(p); }
    void put_item(const std::string& t) { put(t); }
    void put_item(const std::pair<double, double>& p) { put(p.first), put(p.second); }
    void put_item(const ColourPoint& c) { put(c.label), put(c.X), put(c.Y), put(c.Z); }
    void put_item(const Mesh& m) { put_all(m.xyz), put_all(m.triangles); }
    void put_item(const SpectrumFacts& f)
    {
        put(f.from), put(f.to), put_all(f.above_one), put_all(f.below_zero);
    }
    void put_item(const Gamut& g)
    {
        put(g.key), put(g.name), put(g.white_name), put(g.white), put(g.matrix), put(g.m);
        put(g.red), put(g.green), put(g.blue), put_all(g.outline);
        put_item(g.solid), put_item(g.display_levels), put_all(g.patches);
    }
    void put_item(const InputRead& r)
    {
        put_all(r.gamuts), put_all(r.patches), put_all(r.spectra), put_all(r.spectra_facts);
        put_all(r.notes);
    }
};

class Unpacker {
public:
    Unpacker(const char* at, std::size_t size) : at(at), left(size) {}
    bool ok = true;
    template <class T> void get(T& v) { take(&v, sizeof v); }
    void get(std::string& t)
    {
        std::uint32_t n = 0;
        get(n);
        if (!ok || n > left)
            return fail();
        t.assign(at, n);
        at += n, left -= n;
    }
    template <class T> void get_all(std::vector<T>& items)
    {
        std::uint32_t n = 0;
        get(n);
        if (!ok || n > left) // every item takes a byte at least
            return fail();
        items.resize(n);
        for (T& v : items)
            get_item(v);
    }
    void get_item(double& v) { get(v); }
    void get_item(int& v) { get(v); }
    void get_item(Point2d& p) { get(p); }
    void get_item(std::string& t) { get(t); }
    void get_item(std::pair<double, double>& p) { get(p.first), get(p.second); }
    void get_item(ColourPoint& c) { get(c.label), get(c.X), get(c.Y), get(c.Z); }
    void get_item(Mesh& m) { get_all(m.xyz), get_all(m.triangles); }
    void get_item(SpectrumFacts& f)
    {
        get(f.from), get(f.to), get_all(f.above_one), get_all(f.below_zero);
    }
    void get_item(Gamut& g)
    {
        get(g.key), get(g.name), get(g.white_name), get(g.white), get(g.matrix), get(g.m);
        get(g.red), get(g.green), get(g.blue), get_all(g.outline);
        get_item(g.solid), get_item(g.display_levels), get_all(g.patches);
    }
    void get_item(InputRead& r)
    {
        get_all(r.gamuts), get_all(r.patches), get_all(r.spectra), get_all(r.spectra_facts);
        get_all(r.notes);
    }
    bool done() const { return ok && left == 0; }

private:
    const char* at;
    std::size_t left;
    void fail() { ok = false, left = 0; }
    void take(void* to, std::size_t n)
    {
        if (!ok || n > left)
            return fail();
        std::memcpy(to, at, n);
        at += n, left -= n;
    }
};

// The bytes a function hands the page (a packed read, a mesh file): web_bytes, web_bytes_size.
static std::string out_bytes;

static bool unpack(const char* bytes, double size, std::vector<InputRead>& reads)
{
    Unpacker in(bytes, (std::size_t)size);
    in.get_all(reads);
    return in.done();
}

// The options' lists in the order load_inputs reads them.
static const InputKind kinds_in_order[4] = {InputKind::space, InputKind::profile,
                                            InputKind::measurements, InputKind::spectra};

// The kind of input of the page's number: 0 --space, 1 --profile, 2 --measurements,
// 3 --spectra; false for another number.
static bool kind_of(int number, InputKind& kind)
{
    if (number < 0 || number > 3)
        return false;
    kind = kinds_in_order[number];
    return true;
}

// ---- The user's data in the page's instance -------------------------------------------

// Each input the page holds, in the order chosen, as the worker read it.
struct PageRead {
    InputKind kind;
    std::string name;
    InputRead read;
};
static std::vector<PageRead> page_reads;
static std::string page_solid; // --solid: the gamut drawn as model 6, or empty

// page_reads combined as load_user_data combines the files (with --solid `solid`); when
// they combine they become the page's data and the picture is drawn again with them (the
// solid they name as model 6). Otherwise the data stays as it was, web_input_error says
// why, and the caller puts page_reads back as they were. The reads are changed in place,
// never copied: a measurement file's patches may be millions.
static bool use_reads(const std::string& solid)
{
    std::vector<const InputRead*> in_order;
    for (InputKind kind : kinds_in_order)
        for (const PageRead& r : page_reads)
            if (r.kind == kind)
                in_order.push_back(&r.read);
    UserInputs u;
    std::string error;
    if (!combine_inputs(in_order, solid, u, error)) {
        input_error = error;
        return false;
    }
    for (const std::string& note : u.notes) // the browser's console
        std::fprintf(stderr, "gamutxy: %s\n", note.c_str());
    UserData d;
    d.gamuts = std::move(u.gamuts);
    d.patches = std::move(u.patches);
    d.spectra = std::move(u.spectra);
    d.solid = u.solid;
    use_user_data(d);
    if (!page_reads.empty())
        extended = 1; // as any option makes the run
    page_solid = solid;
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
    // The user's data over it as it is; the spectra's colours under the new selection
    // come from the worker (web_page_spectra).
    if (!page_reads.empty() && !use_reads(page_solid))
        return 0;
    return 1;
}

// The page's own files: their bytes are copied from the page, so a larger file is refused
// before it is read, with the message of the programs.
EMSCRIPTEN_KEEPALIVE double web_max_input_bytes()
{
    return (double)max_input_bytes;
}

// Adds to the user's data an input the worker has read (web_worker_add): kind 0 --space
// (the value as NAME), 1 --profile, 2 --measurements, 3 --spectra, and the worker's packed
// read of it. Returns 1 when everything combines and the new picture is drawn, 0 with
// nothing changed (web_input_error says why).
EMSCRIPTEN_KEEPALIVE int web_page_add(int kind, const char* name, const char* packed, double size)
{
    InputKind k;
    std::vector<InputRead> reads;
    if (!kind_of(kind, k) || name == nullptr || !unpack(packed, size, reads) || reads.size() != 1) {
        input_error = "nothing to add";
        return 0;
    }
    page_reads.push_back({k, name, std::move(reads[0])});
    if (use_reads(page_solid))
        return 1;
    page_reads.pop_back();
    return 0;
}

// The spectra read again, under another selection or with other options: the worker's
// packed reads of every --spectra file, in the order chosen (web_worker_spectra). 1, or 0
// as web_page_add.
EMSCRIPTEN_KEEPALIVE int web_page_spectra(const char* packed, double size)
{
    std::vector<InputRead> reads;
    if (!unpack(packed, size, reads)) {
        input_error = "no spectra to use";
        return 0;
    }
    const std::size_t spectra =
        std::count_if(page_reads.begin(), page_reads.end(),
                      [](const PageRead& r) { return r.kind == InputKind::spectra; });
    if (spectra != reads.size()) {
        input_error = "the spectra read do not match the files chosen";
        return 0;
    }
    // Swapped in, and out again if they do not combine.
    auto swap_spectra = [&reads]() {
        std::size_t next = 0;
        for (PageRead& r : page_reads)
            if (r.kind == InputKind::spectra)
                std::swap(r.read, reads[next++]);
    };
    swap_spectra();
    if (use_reads(page_solid))
        return 1;
    swap_spectra();
    return 0;
}

// The gamut whose solid is model 6 (--solid NAME; empty for none). 1, or 0 as web_page_add.
EMSCRIPTEN_KEEPALIVE int web_page_solid(const char* solid)
{
    return use_reads(solid != nullptr ? solid : "");
}

// Forgets the user's data: the picture as without it (in a run that stays extended).
EMSCRIPTEN_KEEPALIVE int web_clear_inputs()
{
    page_reads.clear();
    return use_reads(""); // nothing to refuse
}

// The bytes the last call that makes some left (web_worker_add, web_worker_spectra,
// web_mesh), and their number.
EMSCRIPTEN_KEEPALIVE const char* web_bytes()
{
    return out_bytes.data();
}
EMSCRIPTEN_KEEPALIVE double web_bytes_size()
{
    return (double)out_bytes.size();
}

// The solid shown (its model: 1..5, or 6 the user's) as gamutxy-render --mesh writes it:
// PLY (glb 0) or glTF binary (glb 1), in the view's space (lab 1: CIELAB of its white, or
// the absolute space the view shows, at its peak) or XYZ, with the display colours of its
// model's matrices. Left in web_bytes; 0 with web_input_error.
EMSCRIPTEN_KEEPALIVE int web_mesh(int glb, int lab)
{
    setmatrix();
    const int space = lab ? view_space : -1;
    SolidMesh m;
    if (!solid_mesh(model, space, view_peak, m)) {
        input_error = "the selected gamut has no solid to write";
        return 0;
    }
    out_bytes = glb ? glb_bytes(m.mesh, m.colours, mesh_space_of(space), m.name)
                    : ply_bytes(m.mesh, m.colours, mesh_space_of(space), m.name);
    return 1;
}

// The model shown (1..6), and the user's solid's name, for the page's status line.
EMSCRIPTEN_KEEPALIVE const char* web_solid_name()
{
    static std::string name;
    const UserData& u = user_data();
    name = u.solid >= 0 && u.solid < (int)u.gamuts.size() ? u.gamuts[u.solid].name : "";
    return name.c_str();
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
        text += g.key + "\t" + (has_solid(g) ? "1" : "0") + "\t" +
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

// The u'v', CIELAB view and no-solid controls in a run that is not yet extended: the run
// becomes one started with an option (--diagram uv, --model none), whose pictures show
// key U's line; then the key (U, L or 0) is typed.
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
// The mouse wheel, as GLUT hands it to the mouse callback (buttons 3 up, 4 down): it zooms
// the CIELAB view. Returns 1 when a frame is due.
EMSCRIPTEN_KEEPALIVE int web_wheel(int up, int x, int y)
{
    mouse(up ? wheel_up : wheel_down, GLUT_DOWN, x, y);
    return softgl::idle_callback() != nullptr;
}

// The white's luminance of a relative solid in the absolute spaces (the page's field, as
// --peak), 1..10,000 cd/m2. Returns 1 when a frame is due: the view shows such a space.
EMSCRIPTEN_KEEPALIVE int web_set_peak(double peak)
{
    if (!(peak >= min_peak && peak <= max_luminance) || peak == view_peak)
        return 0;
    view_peak = peak;
    if (lab_view != 1 || view_space == 0)
        return 0;
    go = 1;
    glutIdleFunc(idle);
    return 1;
}

// The space the three-dimensional view shows (0 CIELAB, 1 ICtCp, 2 Jzazbz, 3 CAM16-UCS).
EMSCRIPTEN_KEEPALIVE int web_view_space()
{
    return view_space;
}

// Whether the CIELAB view is shown, for its button.
EMSCRIPTEN_KEEPALIVE int web_lab_view()
{
    return lab_view;
}

// Whether the CIELAB view's surface is shaded (key H), for H's button.
EMSCRIPTEN_KEEPALIVE int web_shaded()
{
    return shaded;
}

// ---- The user's files, the tables and the pictures of colour volume, in a worker -------
//
// The page's worker (web/table.js) runs a second instance of this module, which draws
// only the pictures of colour volume: it reads the user's files, each once, and keeps
// what it made of them; it makes the tables as gamutxy-report makes them and the pictures
// as gamutxy-render draws them, while the page's instance goes on taking keys.

// The inputs added, in the order chosen, and the files' bytes by name.
struct WorkerInput {
    InputKind kind;
    std::string name;
};
static std::vector<WorkerInput> worker_inputs;
static std::map<std::string, std::string> worker_files;
// What each input was read as, by what the read depends on (see read_key): a file is read
// again only for another reading of it (its spectra under another selection or with other
// options, its patches held to a solid for the volume table).
static std::map<std::string, InputRead> worker_reads;

// The selection the colour arrays are prepared for ("D65/2"), and whether with the loci
// tables (prepare_tables) or without (prepare_selection); empty once web_figure changed them.
static std::string prepared_of;
static bool prepared_tables = false;

static bool prepare_for(const char* illuminant, int observer, bool tables)
{
    const std::string selection = std::string(illuminant) + "/" + std::to_string(observer);
    if (selection == prepared_of && (prepared_tables || !tables))
        return true;
    prepared_of.clear();
    if (!set_selection(illuminant, observer))
        return false;
    if (tables)
        prepare_tables();
    else
        prepare_selection();
    prepared_of = selection;
    prepared_tables = tables;
    return true;
}

static std::string read_key(const WorkerInput& in, bool surface, const SpectraOptions& so)
{
    std::string key = std::to_string((int)in.kind) + "\n" + in.name;
    if (in.kind == InputKind::measurements && surface)
        key += "\nsolid";
    if (in.kind == InputKind::spectra)
        key += std::string("\n") + (so.percent ? "percent " : "") +
               (so.emission ? "emission " : "") + prepared_of;
    return key;
}

// The input as read for that use, read now unless it was before; null with the reader's
// message. A spectrum's colours need the selection prepared (prepare_for).
static const InputRead* worker_read(const WorkerInput& in, bool surface, const SpectraOptions& so,
                                    std::string& error)
{
    const std::string key = read_key(in, surface, so);
    const auto known = worker_reads.find(key);
    if (known != worker_reads.end())
        return &known->second;
    InputOptions o;
    o.given = &worker_files;
    o.spectra_options = so;
    o.surface_layout = surface;
    InputRead r;
    if (!read_input(o, in.kind, in.name, r, error))
        return nullptr;
    return &(worker_reads[key] = std::move(r));
}

// Every input as gamutxy-report's options would bring them (spectra only when asked:
// the pictures and the volume table take none), combined.
static bool worker_inputs_for(bool surface, const SpectraOptions& so, bool spectra, UserInputs& u,
                              std::string& error)
{
    std::vector<const InputRead*> in_order;
    for (InputKind kind : kinds_in_order)
        for (const WorkerInput& in : worker_inputs)
            if (in.kind == kind && (spectra || kind != InputKind::spectra)) {
                const InputRead* r = worker_read(in, surface, so, error);
                if (r == nullptr)
                    return false;
                in_order.push_back(r);
            }
    return combine_inputs(in_order, "", u, error);
}

static SpectraOptions spectra_options(int percent, int emission)
{
    SpectraOptions so;
    so.percent = percent != 0;
    so.emission = emission != 0;
    return so;
}

// Adds an input, read now, as gamutxy-render's option would bring it: kind 0 --space with
// the value as NAME, 1 --profile, 2 --measurements, 3 --spectra with a file NAME of `size`
// bytes, its spectra under the illuminant and observer with --percent, --emission. Returns
// 1 with the packed read in web_bytes for web_page_add, or 0 with nothing kept and the
// programs' message in web_input_error.
EMSCRIPTEN_KEEPALIVE int web_worker_add(int kind, const char* name, const char* bytes, double size,
                                        const char* illuminant, int observer, int percent,
                                        int emission)
{
    InputKind k;
    if (!kind_of(kind, k) || name == nullptr || name[0] == '\0' || size < 0) {
        input_error = "nothing to add";
        return 0;
    }
    bool added = false;
    if (k != InputKind::space) {
        if (size > (double)max_input_bytes) {
            input_error = std::string(name) + ": larger than the " +
                          std::to_string(max_input_bytes >> 20) + " MiB an input file may have";
            return 0;
        }
        const std::string data(bytes, (std::size_t)size);
        const auto known = worker_files.find(name);
        if (known != worker_files.end() && known->second != data) {
            input_error = std::string(name) + ": another file of that name is chosen already";
            return 0;
        }
        added = known == worker_files.end();
        if (added)
            worker_files[name] = data;
    }
    const WorkerInput in{k, name};
    if (k == InputKind::spectra && !prepare_for(illuminant, observer, false)) {
        input_error = std::string("no illuminant ") + illuminant;
        return 0;
    }
    const InputRead* r = worker_read(in, false, spectra_options(percent, emission), input_error);
    if (r == nullptr) {
        if (added)
            worker_files.erase(name);
        return 0;
    }
    worker_inputs.push_back(in);
    Packer p;
    p.put((std::uint32_t)1);
    p.put_item(*r);
    out_bytes = std::move(p.out);
    return 1;
}

// Every --spectra file read under the illuminant and observer with --percent, --emission
// (each reading once): 1 with their packed reads, in order, in web_bytes for
// web_page_spectra; 0 with the programs' message.
EMSCRIPTEN_KEEPALIVE int web_worker_spectra(const char* illuminant, int observer, int percent,
                                            int emission)
{
    if (!prepare_for(illuminant, observer, false)) {
        input_error = std::string("no illuminant ") + illuminant;
        return 0;
    }
    std::vector<const InputRead*> reads;
    for (const WorkerInput& in : worker_inputs)
        if (in.kind == InputKind::spectra) {
            const InputRead* r =
                worker_read(in, false, spectra_options(percent, emission), input_error);
            if (r == nullptr)
                return 0;
            reads.push_back(r);
        }
    Packer p;
    p.put((std::uint32_t)reads.size());
    for (const InputRead* r : reads)
        p.put_item(*r);
    out_bytes = std::move(p.out);
    return 1;
}

// Forgets the user's inputs and what was made of them.
EMSCRIPTEN_KEEPALIVE void web_worker_clear()
{
    worker_inputs.clear();
    worker_files.clear();
    worker_reads.clear();
}

// A picture of colour volume, as gamutxy-render draws it for the same options: `options`
// holds --slice L, --rings GAMUT[,REFERENCE] and --intersection, one argument a line;
// the user's gamuts are the worker's. Drawn in this instance's softgl, whose picture
// (web_picture, 800 x 600) the caller then takes, and its SVG text kept for web_figure_svg.
// Returns 1, or 0 with the programs' message in web_input_error. The optimal solid under
// D50 replaces this instance's loci: the next table prepares its own again.
static std::string figure_svg_text;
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
    prepared_of.clear();
    UserInputs u;
    if (!worker_inputs_for(false, SpectraOptions(), false, u, input_error))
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

// What `print` writes, as a string.
static std::string printed(const std::function<void(std::FILE*)>& print)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    if (out == nullptr)
        return "";
    print(out);
    std::fclose(out);
    std::string t(text, size);
    std::free(text);
    return t;
}

// The tables web_tables and web_volumes made, by number: 0 the coverage table as text and
// 1 as CSV; 2 and 3 the spectra's table (empty without spectra); 4 and 5 the volume table.
static std::string tables[6];
EMSCRIPTEN_KEEPALIVE const char* web_table_text(int i)
{
    return i >= 0 && i < 6 ? tables[i].c_str() : "";
}

// The coverage table of the illuminant and observer with the user's gamuts, the text
// `gamutxy-report --illuminant I --observer O --space ... --profile ... --measurements ...`
// prints, and its --csv; with spectra chosen, the table of the same command with
// `--spectra ... [--percent|--emission]` too. 1, or 0 with the programs' message.
EMSCRIPTEN_KEEPALIVE int web_tables(const char* illuminant, int observer, int percent, int emission)
{
    if (!prepare_for(illuminant, observer, true)) {
        input_error = std::string("no illuminant ") + illuminant;
        return 0;
    }
    const SpectraOptions so = spectra_options(percent, emission);
    UserInputs u;
    if (!worker_inputs_for(false, so, true, u, input_error))
        return 0;
    const OptimalSolid s = optimal_from_tables();
    const Figures f = figures(s, default_slices, 0, 1, u.gamuts);
    tables[0] = printed([&](std::FILE* out) { print_figures(out, f, Format::text); });
    tables[1] = printed([&](std::FILE* out) { print_figures(out, f, Format::csv); });
    tables[2].clear();
    tables[3].clear();
    const bool any_spectra =
        std::any_of(worker_inputs.begin(), worker_inputs.end(),
                    [](const WorkerInput& in) { return in.kind == InputKind::spectra; });
    if (any_spectra) {
        // A light is answered by outlines, which every gamut has; a colour by solids.
        std::vector<Gamut> columns;
        for (const Gamut& g : all_gamuts(u.gamuts))
            if (so.emission || has_solid(g))
                columns.push_back(g);
        for (int i = 0; i < 2; i++)
            tables[2 + i] = printed([&](std::FILE* out) {
                print_spectra(out, u.spectra, u.spectra_facts, s, columns,
                              i == 0 ? Format::text : Format::csv, so.emission);
            });
    }
    return 1;
}

// The volume table, `gamutxy-report --volumes --reference REFERENCES` with the user's
// gamuts (their spectra aside), as text and CSV; REFERENCES empty: the default ones.
// 1, or 0 with the programs' message.
EMSCRIPTEN_KEEPALIVE int web_volumes(const char* references)
{
    std::vector<const char*> argv{"gamutxy-report", "--volumes"};
    if (references != nullptr && references[0] != '\0')
        argv.insert(argv.end(), {"--reference", references});
    ReportOptions o;
    if (!parse_report_options((int)argv.size(), argv.data(), o, input_error))
        return 0;
    // CIELAB under D50, where the volumes are taken.
    if (!prepare_for("D50", 2, false)) {
        input_error = "no illuminant D50";
        return 0;
    }
    UserInputs u;
    if (!worker_inputs_for(true, SpectraOptions(), false, u, input_error))
        return 0;
    VolumeFigures f;
    if (!volume_table(u.gamuts, o.references, o.volume, f, input_error))
        return 0;
    tables[4] = printed([&](std::FILE* out) { print_volumes(out, f, Format::text); });
    tables[5] = printed([&](std::FILE* out) { print_volumes(out, f, Format::csv); });
    return 1;
}

} // extern "C"
