// latency_probe: how long the real window takes to show each frame, for gamutxy and for
// the replay of its finished pictures, under an X server that bench/latency.sh starts.
//
//   latency_probe pictures PNG_DIR OUT_DIR
//       From gamutxy-render --all's PNGs, writes per view (index i in --all's order)
//       OUT_DIR/i.rgb, the picture as 800 x 600 x 3 bytes, and OUT_DIR/i.points, the
//       replay's point list: every pixel not of the background as x, y (int16) and
//       r, g, b, 0 (bytes).
//   latency_probe drag PNG_DIR RUNS GAMUTXY ILLUMINANT
//       RUNS times, gamutxy --illuminant ILLUMINANT (an extended run): key L (and S), then
//       a drag of 8 steps of 20 pixels right from the window's centre, each step waiting
//       for the CIELAB view's frame (PNG_DIR/wireframe-0.png .. wireframe-8.png, and
//       surface-0.png .. surface-8.png, as gamutxy-render draws them).
//   latency_probe measure PICTURES RUNS GAMUTXY REPLAY
//       RUNS times, gamutxy and then the replay: launch, wait for the first complete
//       frame, type the key sequence with XTest, wait for each key's frame, ESC. Prints
//       per transition the median of both and their ratio.
//
// A frame counts as shown when the window's pixels, read back through shared memory
// (MIT-SHM; XGetImage where the server has no such extension), equal the expected
// picture at every pixel outside the text (the key line, the labels and the notice).
// Polls follow one another a quarter of a millisecond apart, so the time is the one the
// picture took to reach the screen, to half a millisecond; the pause leaves the cores to
// the program and the server, which a probe polling without one would take from them.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <png.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "render/render.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int W = 800, H = 600;
const char* const gamutxy_title = "Gamuts projected on the xy plane";
const char* const replay_title = "gamutxy replay";

// The e2e test's walk through all twenty views, then its four lower-case keys.
struct Key {
    const char* name; // as typed: an upper-case letter is typed with Shift
    View view;        // the view it leads to
};
const Key sequence[] = {
    {"4", {4, 0, 0}}, {"3", {3, 0, 0}}, {"2", {2, 0, 0}}, {"1", {1, 0, 0}}, {"S", {1, 0, 1}},
    {"2", {2, 0, 1}}, {"3", {3, 0, 1}}, {"4", {4, 0, 1}}, {"5", {5, 0, 1}}, {"Z", {5, 1, 1}},
    {"4", {4, 1, 1}}, {"3", {3, 1, 1}}, {"2", {2, 1, 1}}, {"1", {1, 1, 1}}, {"W", {1, 1, 0}},
    {"2", {2, 1, 0}}, {"3", {3, 1, 0}}, {"4", {4, 1, 0}}, {"5", {5, 1, 0}}, {"X", {5, 0, 0}},
    {"z", {5, 1, 0}}, {"x", {5, 0, 0}}, {"s", {5, 0, 1}}, {"w", {5, 0, 0}},
};
constexpr int keys = sizeof sequence / sizeof sequence[0];
const View first_view = {5, 0, 0};

int view_index(const View& v)
{
    return (v.model - 1) * 4 + v.plane * 2 + v.surface;
}

[[noreturn]] void die(const std::string& message)
{
    std::fprintf(stderr, "latency_probe: %s\n", message.c_str());
    std::exit(2);
}

// ---- Pictures ----

bool read_png_rgb(const std::string& path, std::vector<std::uint8_t>& rgb)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    if (image.width != W || image.height != H) {
        png_image_free(&image);
        return false;
    }
    rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

// The colour of most pixels: the cleared window.
std::uint32_t background_of(const std::vector<std::uint8_t>& rgb)
{
    std::vector<std::uint32_t> c(W * H);
    for (int i = 0; i < W * H; i++)
        c[i] = rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    std::sort(c.begin(), c.end());
    std::uint32_t best = c[0];
    size_t best_run = 0;
    for (size_t i = 0; i < c.size();) {
        size_t j = i;
        while (j < c.size() && c[j] == c[i])
            j++;
        if (j - i > best_run)
            best_run = j - i, best = c[i];
        i = j;
    }
    return best;
}

void write_pictures(const std::string& png_dir, const std::string& out_dir)
{
    for (int i = 0; i < view_count; i++) {
        const std::string png = png_dir + "/" + view_file_name(view_at(i));
        std::vector<std::uint8_t> rgb;
        if (!read_png_rgb(png, rgb))
            die("cannot read an 800 x 600 picture from " + png);
        std::ofstream(out_dir + "/" + std::to_string(i) + ".rgb", std::ios::binary)
            .write((const char*)rgb.data(), (std::streamsize)rgb.size());
        const std::uint32_t bg = background_of(rgb);
        std::ofstream points(out_dir + "/" + std::to_string(i) + ".points", std::ios::binary);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const std::uint8_t* p = &rgb[(y * W + x) * 3];
                if ((std::uint32_t)(p[0] << 16 | p[1] << 8 | p[2]) == bg)
                    continue;
                const std::int16_t xy[2] = {(std::int16_t)x, (std::int16_t)y};
                const std::uint8_t c[4] = {p[0], p[1], p[2], 0};
                points.write((const char*)xy, sizeof xy).write((const char*)c, sizeof c);
            }
        if (!points)
            die("cannot write the pictures into " + out_dir);
    }
}

// ---- The window ----

// The text of every frame: the key line (row 15), the labels (rows 30..90) and the
// notice (row 135), each box from 13 rows above its baseline to 4 below and as wide as
// its longest string in 9-pixel cells. No pixel of the diagram lies there.
bool in_text(int x, int y)
{
    if (y >= 2 && y <= 19)
        return x < 46 * 9;
    if (y >= 17 && y <= 94)
        return x < 18 * 9;
    return y >= 122 && y <= 139 && x < 16 * 9;
}

struct Expected {
    std::vector<std::uint32_t> pixel; // 0x00RRGGBB outside the text
    std::vector<int> at;              // the indices compared, outside the text
};

std::vector<Expected> load_expected(const std::string& dir)
{
    std::vector<Expected> all(view_count);
    for (int i = 0; i < view_count; i++) {
        std::ifstream in(dir + "/" + std::to_string(i) + ".rgb", std::ios::binary);
        std::vector<std::uint8_t> rgb(W * H * 3);
        if (!in.read((char*)rgb.data(), (std::streamsize)rgb.size()))
            die("cannot read " + dir + "/" + std::to_string(i) + ".rgb");
        all[i].pixel.resize(W * H);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const int k = y * W + x;
                all[i].pixel[k] = rgb[3 * k] << 16 | rgb[3 * k + 1] << 8 | rgb[3 * k + 2];
                if (!in_text(x, y))
                    all[i].at.push_back(k);
            }
    }
    return all;
}

int ignore_errors(Display*, XErrorEvent*)
{
    return 0;
}

Window find_window(Display* d, const char* title)
{
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) == 0)
        return 0;
    for (unsigned i = 0; i < n && found == 0; i++) {
        char* name = nullptr;
        if (XFetchName(d, children[i], &name) && name != nullptr) {
            if (std::strcmp(name, title) == 0)
                found = children[i];
            XFree(name);
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// The window's pixels, read through a shared-memory image (MIT-SHM) when the server
// offers it: a read of 800 x 600 then takes a fraction of a millisecond, where XGetImage
// copies them through the socket in about 15 ms under Xvfb, which would put up to two
// such reads between a frame and its detection, and keep the server busy meanwhile.
class Reader {
public:
    // The window's image (owned by the reader until the next call), or null when the
    // window cannot be read yet (not mapped).
    XImage* read(Display* d, Window w)
    {
        release();
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, w, &a) || a.width < W || a.height < H)
            return nullptr;
        if (use_shm(d, a) && XShmGetImage(d, w, shm_image_, 0, 0, AllPlanes))
            return shm_image_;
        socket_image_ = XGetImage(d, w, 0, 0, W, H, AllPlanes, ZPixmap);
        return socket_image_;
    }
private:
    void release()
    {
        if (socket_image_ != nullptr)
            XDestroyImage(socket_image_);
        socket_image_ = nullptr;
    }
    // A shared image of the window's visual and depth, made on the first read. Its segment
    // is never detached: marked for removal once attached, it goes with the process,
    // after the display is closed.
    bool use_shm(Display* d, const XWindowAttributes& a)
    {
        if (shm_image_ != nullptr)
            return shm_depth_ == a.depth && shm_visual_ == a.visual;
        if (tried_)
            return false;
        tried_ = true;
        const bool shared = attach(d, a);
        std::fprintf(stderr, "latency_probe: reading the window %s\n",
                     shared ? "through shared memory (MIT-SHM)" : "with XGetImage (no MIT-SHM)");
        return shared;
    }

    // The errors of the server's attach arrive at the XSync; the probe otherwise ignores
    // every error (a window not yet mapped).
    static int attach_error(Display*, XErrorEvent*)
    {
        attach_failed_ = true;
        return 0;
    }

    bool attach(Display* d, const XWindowAttributes& a)
    {
        if (!XShmQueryExtension(d))
            return false;
        XImage* image =
            XShmCreateImage(d, a.visual, (unsigned)a.depth, ZPixmap, nullptr, &segment_, W, H);
        if (image == nullptr)
            return false;
        segment_.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * image->height,
                                IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            XDestroyImage(image);
            return false;
        }
        segment_.shmaddr = image->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        segment_.readOnly = False;
        bool attached = false;
        if (segment_.shmaddr != reinterpret_cast<char*>(-1)) {
            attach_failed_ = false;
            XErrorHandler before = XSetErrorHandler(attach_error);
            XShmAttach(d, &segment_);
            XSync(d, False);
            XSetErrorHandler(before);
            attached = !attach_failed_;
            if (!attached)
                shmdt(segment_.shmaddr);
        }
        shmctl(segment_.shmid, IPC_RMID, nullptr); // freed once both sides have let go
        if (!attached) {
            image->data = nullptr;
            XDestroyImage(image);
            return false;
        }
        shm_image_ = image;
        shm_depth_ = a.depth;
        shm_visual_ = a.visual;
        return true;
    }

    static inline bool attach_failed_ = false;
    XShmSegmentInfo segment_{};
    XImage* shm_image_ = nullptr;
    XImage* socket_image_ = nullptr;
    int shm_depth_ = 0;
    Visual* shm_visual_ = nullptr;
    bool tried_ = false;
};

// Whether the window now shows the expected picture outside the text. A window not yet
// mapped gives no image (the error is ignored) and so does not match.
bool shows(Display* d, Window w, const Expected& e)
{
    static Reader reader;
    XImage* image = reader.read(d, w);
    if (image == nullptr)
        return false;
    bool same = true;
    const bool fast = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                      image->blue_mask == 0xff;
    for (int k : e.at) {
        const int x = k % W, y = k / W;
        std::uint32_t p;
        if (fast) {
            std::memcpy(&p, image->data + y * image->bytes_per_line + 4 * x, 4);
        } else {
            const unsigned long v = XGetPixel(image, x, y);
            p = (std::uint32_t)((v & image->red_mask) * 0xff / image->red_mask) << 16 |
                (std::uint32_t)((v & image->green_mask) * 0xff / image->green_mask) << 8 |
                (std::uint32_t)((v & image->blue_mask) * 0xff / image->blue_mask);
        }
        if ((p & 0xffffff) != e.pixel[k]) {
            same = false;
            break;
        }
    }
    return same;
}

double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Waits until the window shows the picture, polling every quarter of a millisecond; false
// after 30 s.
bool wait_for(Display* d, Window w, const Expected& e, pid_t pid)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    while (!shows(d, w, e)) {
        int status;
        if (Clock::now() > deadline || waitpid(pid, &status, WNOHANG) == pid)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    return true;
}

void type(Display* d, const char* name)
{
    const bool upper = name[0] >= 'A' && name[0] <= 'Z';
    const char lower[2] = {(char)(upper ? name[0] - 'A' + 'a' : name[0]), 0};
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(lower));
    if (upper)
        XTestFakeKeyEvent(d, shift, True, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    if (upper)
        XTestFakeKeyEvent(d, shift, False, CurrentTime);
    XFlush(d);
}

// Starts a program with its arguments under Mesa's software GL, its output to /dev/null
// (the key summary).
pid_t launch(const std::string& program, const std::vector<const char*>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const char* a : arguments)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        dup2(null_fd, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0)
        die("fork failed");
    return pid;
}

// The window titled title of the program launched at t0 as pid, once it exists; the probe
// ends if the program exits first or none appears within 30 s.
Window window_of(Display* d, pid_t pid, const std::string& program, const char* title,
                 Clock::time_point t0)
{
    Window w = 0;
    int status;
    while ((w = find_window(d, title)) == 0)
        if (waitpid(pid, &status, WNOHANG) == pid || ms_since(t0) > 30000)
            die(program + " opened no window titled \"" + title + "\"");
    return w;
}

// ESC to the program (killed if it has not ended within 5 s), then waits until the server
// has forgotten its window, before the next program opens its own.
void close_program(Display* d, pid_t pid, const char* title)
{
    type(d, "Escape");
    int status;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (waitpid(pid, &status, WNOHANG) != pid)
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    while (find_window(d, title) != 0)
        XSync(d, False);
}

// The pause before each key (THINK_MS in the environment; none by default).
int think_ms = 0;

// One run of a program: the launch, then each key; times in ms, keys + 1 of them.
std::vector<double> run_once(Display* d, const std::vector<Expected>& expected,
                             const std::string& program, const char* title,
                             const char* argument)
{
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = launch(program, argument != nullptr ? std::vector<const char*>{argument}
                                                          : std::vector<const char*>{});
    std::vector<double> times;
    const Window w = window_of(d, pid, program, title, t0);
    if (!wait_for(d, w, expected[view_index(first_view)], pid))
        die(program + " never showed its first frame");
    times.push_back(ms_since(t0));
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    for (const Key& k : sequence) {
        if (think_ms > 0) // a person's pause between seeing a frame and the next key
            std::this_thread::sleep_for(std::chrono::milliseconds(think_ms));
        const Clock::time_point t = Clock::now();
        type(d, k.name);
        if (!wait_for(d, w, expected[view_index(k.view)], pid))
            die(program + " never showed the frame of key " + k.name);
        times.push_back(ms_since(t));
    }
    close_program(d, pid, title);
    return times;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string view_name(const View& v)
{
    static const char* const models[5] = {"sRGB", "P3", "Adobe", "Rec2020", "optimal"};
    return std::string(models[v.model - 1]) + (v.plane == 1 ? " tri" : " xy") +
           (v.surface == 1 ? " surf" : " wire");
}

void measure(const std::string& pictures, int runs, const std::string& gamutxy,
             const std::string& replay)
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        die("cannot open the display");
    int event, error, major, minor;
    if (!XTestQueryExtension(d, &event, &error, &major, &minor))
        die("the X server has no XTest extension");
    XSetErrorHandler(ignore_errors);
    const std::vector<Expected> expected = load_expected(pictures);
    std::vector<std::vector<double>> g(keys + 1), r(keys + 1);
    for (int run = 0; run < runs; run++) {
        const std::vector<double> tg = run_once(d, expected, gamutxy, gamutxy_title, nullptr);
        const std::vector<double> tr = run_once(d, expected, replay, replay_title, pictures.c_str());
        for (int i = 0; i <= keys; i++) {
            g[i].push_back(tg[i]);
            r[i].push_back(tr[i]);
        }
        std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
    }
    std::printf("| # | transition | replay ms | gamutxy ms | ratio |\n");
    std::printf("|---|---|---|---|---|\n");
    double worst = 0;
    for (int i = 0; i <= keys; i++) {
        std::string what = "launch -> first complete frame";
        if (i > 0)
            what = std::string("key ") + sequence[i - 1].name + " -> " +
                   view_name(sequence[i - 1].view);
        const double mr = median(r[i]), mg = median(g[i]);
        std::printf("| %d | %s | %.1f | %.1f | %.2f |\n", i, what.c_str(), mr, mg, mg / mr);
        if (i > 0)
            worst = std::max(worst, mg / mr);
    }
    std::printf("\nmedians of %d runs, %d ms before each key; worst key ratio %.2f\n", runs,
                think_ms, worst);
    XCloseDisplay(d);
}

// ---- Dragging the CIELAB view ----

// The frames of the view outside its labels (rows 0..64) and its lightness scale's column
// (x below 90): PNG_DIR/MODE-0.png after key L, then MODE-1.png .. for each step of a drag,
// MODE being wireframe or surface.
constexpr int drag_steps = 8, drag_step_pixels = 20;
Expected lab_expected(const std::string& png)
{
    std::vector<std::uint8_t> rgb;
    if (!read_png_rgb(png, rgb))
        die("cannot read an 800 x 600 picture from " + png);
    Expected e;
    e.pixel.resize(W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const int k = y * W + x;
            e.pixel[k] = rgb[3 * k] << 16 | rgb[3 * k + 1] << 8 | rgb[3 * k + 2];
            if (y > 64 && x >= 90)
                e.at.push_back(k);
        }
    return e;
}

// One drag of one run: gamutxy started with --illuminant ILLUMINANT (an extended run), key
// L (and key S for the surface), then the left button held at the window's centre and
// moved drag_step_pixels right drag_steps times, each move waiting for its frame. Adds
// each step's time to times.
void drag_once(Display* d, const std::vector<Expected>& expected, const std::string& gamutxy,
               const char* illuminant, bool surface, std::vector<std::vector<double>>& times)
{
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = launch(gamutxy, {"--illuminant", illuminant});
    const Window w = window_of(d, pid, gamutxy, gamutxy_title, t0);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    // The keys once the first frame is up (the loci take a while): retried until the view
    // shows.
    const Clock::time_point start = Clock::now();
    while (!shows(d, w, expected[0])) {
        type(d, "l");
        if (surface)
            type(d, "s");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (ms_since(start) > 60000)
            die("key L never showed the CIELAB view");
    }
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 400, 300, &x, &y, &child);
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    for (int step = 1; step <= drag_steps; step++) {
        const Clock::time_point t = Clock::now();
        XTestFakeMotionEvent(d, -1, x + drag_step_pixels * step, y, CurrentTime);
        XFlush(d);
        if (!wait_for(d, w, expected[step], pid))
            die("step " + std::to_string(step) + " of the drag never showed its frame");
        times[step].push_back(ms_since(t));
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    close_program(d, pid, gamutxy_title);
}

// RUNS times a drag of the wireframe and one of the surface. Prints the median of each
// step and of all of them, per mode.
void measure_drag(const std::string& png_dir, int runs, const std::string& gamutxy,
                  const char* illuminant)
{
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        die("cannot open the display");
    XSetErrorHandler(ignore_errors);
    const char* const modes[2] = {"wireframe", "surface"};
    std::vector<Expected> expected[2];
    std::vector<std::vector<double>> times[2];
    for (int m = 0; m < 2; m++) {
        for (int i = 0; i <= drag_steps; i++)
            expected[m].push_back(
                lab_expected(png_dir + "/" + modes[m] + "-" + std::to_string(i) + ".png"));
        times[m].resize(drag_steps + 1);
    }
    for (int run = 0; run < runs; run++) {
        for (int m = 0; m < 2; m++)
            drag_once(d, expected[m], gamutxy, illuminant, m == 1, times[m]);
        std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
    }
    std::printf("| step | wireframe ms (median of %d) | surface ms (median of %d) |\n"
                "|---|---|---|\n",
                runs, runs);
    for (int step = 1; step <= drag_steps; step++)
        std::printf("| %d px right | %.1f | %.1f |\n", drag_step_pixels * step,
                    median(times[0][step]), median(times[1][step]));
    for (int m = 0; m < 2; m++) {
        std::vector<double> all;
        for (int step = 1; step <= drag_steps; step++)
            all.insert(all.end(), times[m][step].begin(), times[m][step].end());
        std::printf("%sall %s drag steps: median %.1f ms, worst %.1f ms\n", m == 0 ? "\n" : "",
                    m == 0 ? "wireframe" : "surface", median(all),
                    *std::max_element(all.begin(), all.end()));
    }
    XCloseDisplay(d);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string usage = "usage: latency_probe pictures PNG_DIR OUT_DIR\n"
                              "       latency_probe measure PICTURES RUNS GAMUTXY REPLAY\n"
                              "       latency_probe drag PNG_DIR RUNS GAMUTXY ILLUMINANT";
    if (argc == 4 && std::string(argv[1]) == "pictures")
        write_pictures(argv[2], argv[3]);
    else if (argc == 6 && std::string(argv[1]) == "drag")
        measure_drag(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
    else if (argc == 6 && std::string(argv[1]) == "measure") {
        if (const char* t = std::getenv("THINK_MS"))
            think_ms = std::atoi(t);
        measure(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
    } else
        die(usage);
    return 0;
}
