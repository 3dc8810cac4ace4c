// End-to-end tests: the real gamutxy, run under a private Xvfb with Mesa's software GL.
//
// Each test starts the viewer, finds its window by the title, types keys into it with
// xdotool as a person would, captures it with xwd and compares the picture pixel for
// pixel, over the whole 800 x 600 frame, text included, with the PNG that
// gamutxy-render writes for the same view.
//
// Needs Xvfb, xdotool, xwd and xlogo on the PATH (Debian: xvfb, xdotool, x11-apps). One
// Xvfb serves all the tests of a process; it picks a free display itself. On a mismatch
// the actual, expected and diff images are written as PPM files, with the viewer's
// output, to GAMUTXY_E2E_DIR/<test name>/.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "render/render.h"
#include "tests/render/png_read.h"
#include "tests/support/spawn.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int W = 800, H = 600;

const char* const title = "Gamuts projected on the xy plane";
const char* const key_summary = "Gamuts projected on the xy plane\n"
                                "[1]: sRGB\n"
                                "[2]: P3-D65\n"
                                "[3]: Adobe RGB\n"
                                "[4]: Rec. 2020\n"
                                "[5]: Optimal solid\n"
                                "[W/S]: wireframe / surface model\n"
                                "[X/Z]: xy / X+Y+Z=const\n"
                                "[ESC]: close the window\n";

// How long to wait: for the window and the first frame (start-up of Mesa, the tables),
// for the frame of a key, and how long a picture must stay as it is to count as left
// alone. These bound waiting only; a frame is taken as soon as the screen shows it.
// A wait also ends, as a failure, once the window has shown the same wrong picture for
// still_limit: the viewer draws a frame within a fraction of a second of the window
// appearing or of a key (a few hundred milliseconds for the first), so a picture that
// stands still that long means that nothing more is coming (a viewer that never draws,
// a key that was not taken, a hang), and the test says so in seconds instead of
// waiting out its whole timeout.
constexpr seconds window_timeout{8};
constexpr seconds first_frame_timeout{20};
constexpr seconds frame_timeout{10};
constexpr seconds still_limit{4};
constexpr milliseconds quiet_period{1500};

// ---- Child processes ----

// Starts a program found on the PATH with standard input from /dev/null and standard
// output and error on the given descriptors (standard error closed for -1), with
// NAME=value pairs added to the
// environment (a NAME alone removes it). The child is killed when this process dies,
// so that a crashed or killed test leaves no server or viewer behind.
pid_t spawn(const std::vector<std::string>& args, int out_fd, int err_fd,
            const std::vector<std::string>& extra_env = {})
{
    std::vector<std::string> names;
    for (const std::string& x : extra_env)
        names.push_back(x.substr(0, x.find('=')) + "=");
    std::vector<std::string> env = environment_without(names);
    for (const std::string& x : extra_env)
        if (x.find('=') != std::string::npos)
            env.push_back(x);
    std::vector<char*> argv = null_terminated(args), envp = null_terminated(env);

    const int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) { // only async-signal-safe calls from here to exec
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(null_fd, 0);
        dup2(out_fd, 1);
        if (err_fd >= 0)
            dup2(err_fd, 2);
        else
            close(2);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(null_fd);
    return pid;
}

// Reaps the child if it has ended by the deadline; its wait status in status.
bool wait_until(pid_t pid, Clock::time_point deadline, int& status)
{
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

// Asks a child to end, and kills it if it has not within a few seconds.
void stop(pid_t pid, int signal)
{
    if (pid <= 0)
        return;
    int status;
    kill(pid, signal);
    if (!wait_until(pid, Clock::now() + seconds(5), status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

// A child that is killed, if still running, when it goes out of scope.
struct Child {
    explicit Child(pid_t p) : pid(p) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (running())
            stop(pid, SIGKILL);
    }
    // Whether the process is still there; once it ended, its wait status is kept.
    bool running()
    {
        if (pid <= 0)
            return false;
        if (!ended)
            ended = wait_until(pid, Clock::now(), status);
        return !ended;
    }
    bool wait_exit(seconds timeout)
    {
        if (pid > 0 && !ended)
            ended = wait_until(pid, Clock::now() + timeout, status);
        return ended;
    }

    pid_t pid;
    int status = 0;
    bool ended = false;
};

std::string describe_status(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("signal ") + strsignal(WTERMSIG(status));
    return "wait status " + std::to_string(status);
}

std::string join(const std::vector<std::string>& words)
{
    std::string s;
    for (const std::string& w : words)
        s += (s.empty() ? "" : " ") + w;
    return s;
}

struct Output {
    bool ok = false; // ended in time with status 0
    std::string out, err, failure;
};

// Runs a tool to completion, or kills it at the timeout, and keeps what it printed.
Output run(const std::vector<std::string>& args, seconds timeout = seconds(10))
{
    Output r;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        r.failure = "pipe: " + std::string(strerror(errno));
        return r;
    }
    const pid_t pid = spawn(args, out[1], err[1]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(out[0]);
        close(err[0]);
        r.failure = "fork: " + std::string(strerror(errno));
        return r;
    }
    const Clock::time_point deadline = Clock::now() + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* text[2] = {&r.out, &r.err};
    int open_pipes = 2;
    static char buffer[1 << 16];
    while (open_pipes > 0) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        if (poll(fds, 2, (int)left) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                text[i]->append(buffer, (size_t)n);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                open_pipes--;
            }
        }
    }
    for (pollfd& f : fds)
        if (f.fd >= 0)
            close(f.fd);
    int status = 0;
    if (!wait_until(pid, deadline, status)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        r.failure =
            "`" + join(args) + "` did not finish within " + std::to_string(timeout.count()) + " s";
        return r;
    }
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!r.ok)
        r.failure = "`" + join(args) + "` ended with " + describe_status(status) + ": " + r.err;
    return r;
}

bool on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- The X server ----

struct Server {
    pid_t pid = -1;
    std::string display; // ":N"
    std::string error;   // why there is none
};

Server xvfb;

// Starts Xvfb on a display it chooses: it writes the number to the -displayfd pipe
// once it accepts connections.
void start_xvfb(const std::string& log_path)
{
    std::string missing;
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "xlogo"})
        if (!on_path(tool))
            missing += std::string(" ") + tool;
    if (!missing.empty()) {
        xvfb.error = "the end-to-end tests need Xvfb, xdotool, xwd and xlogo on the PATH "
                     "(Debian packages xvfb, xdotool, x11-apps); missing:" +
                     missing;
        return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        xvfb.error = "pipe: " + std::string(strerror(errno));
        return;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    const int log = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // -noreset: without it the server resets whenever its last client leaves, and a
    // client that connects during the reset (the viewer, between two of the test's
    // short-lived xdotool calls) is refused.
    xvfb.pid = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                      "-nolisten", "tcp", "-noreset"},
                     log, log);
    close(fds[1]);
    close(log);

    std::string number;
    const Clock::time_point deadline = Clock::now() + seconds(20);
    pollfd fd = {fds[0], POLLIN, 0};
    char c;
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        if (poll(&fd, 1, 100) > 0) {
            if (read(fds[0], &c, 1) != 1)
                break;
            number += c;
        }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        stop(xvfb.pid, SIGKILL);
        xvfb.pid = -1;
        xvfb.error =
            "Xvfb did not report a display; its log is " + log_path + ":\n" + read_file(log_path);
        return;
    }
    xvfb.display = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", xvfb.display.c_str(), 1); // for xdotool, xwd, xlogo and the viewer
}

// ---- Images ----

struct Image {
    std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(W * H * 3);
    const std::uint8_t* at(int x, int y) const { return &rgb[(y * W + x) * 3]; }
    bool operator==(const Image& o) const { return rgb == o.rgb; }
};

bool same(const std::uint8_t* a, const std::uint8_t* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

std::string rgb_text(const std::uint8_t* c)
{
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]);
}

void write_ppm(const std::string& path, const Image& image)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << W << " " << H << "\n255\n";
    out.write((const char*)image.rgb.data(), (std::streamsize)image.rgb.size());
}

std::uint32_t big_endian(const std::string& d, size_t at)
{
    return (std::uint32_t)(std::uint8_t)d[at] << 24 | (std::uint32_t)(std::uint8_t)d[at + 1] << 16 |
           (std::uint32_t)(std::uint8_t)d[at + 2] << 8 | (std::uint32_t)(std::uint8_t)d[at + 3];
}

// A colour channel of a pixel value as 8 bits, from the channel's mask in the visual.
std::uint8_t channel(std::uint32_t pixel, std::uint32_t mask)
{
    int shift = 0, bits = 0;
    while (((mask >> shift) & 1) == 0)
        shift++;
    while (shift + bits < 32 && ((mask >> (shift + bits)) & 1) != 0)
        bits++;
    const std::uint32_t v = (pixel & mask) >> shift, top = (1u << bits) - 1;
    return bits == 8 ? (std::uint8_t)v : (std::uint8_t)((v * 255 + top / 2) / top);
}

// An xwd dump of an 800 x 600 window as RGB. The header is 25 big-endian 32-bit fields
// and the window name; then ncolors colormap entries of 12 bytes; then the rows, each
// bytes_per_line long. A ZPixmap of a true-colour visual holds each pixel in 24 or 32
// bits, in the byte order the header gives, with the channels where the masks say.
bool parse_xwd(const std::string& d, Image& image, std::string& error)
{
    enum {
        header_size,
        file_version,
        pixmap_format,
        pixmap_depth,
        pixmap_width,
        pixmap_height,
        xoffset,
        byte_order,
        bitmap_unit,
        bitmap_bit_order,
        bitmap_pad,
        bits_per_pixel,
        bytes_per_line,
        visual_class,
        red_mask,
        green_mask,
        blue_mask,
        bits_per_rgb,
        colormap_entries,
        ncolors,
        fields
    };
    if (d.size() < 100) {
        error = "xwd wrote " + std::to_string(d.size()) + " bytes, less than a header";
        return false;
    }
    std::uint32_t h[fields];
    for (int i = 0; i < fields; i++)
        h[i] = big_endian(d, 4 * i);
    const int bpp = (int)h[bits_per_pixel];
    if (h[file_version] != 7 || h[pixmap_format] != 2 || (bpp != 24 && bpp != 32) ||
        (h[visual_class] != 4 && h[visual_class] != 5)) {
        error = "unsupported xwd dump: version " + std::to_string(h[file_version]) + ", format " +
                std::to_string(h[pixmap_format]) + ", " + std::to_string(bpp) +
                " bits per pixel, visual class " + std::to_string(h[visual_class]);
        return false;
    }
    // A window made larger keeps the drawing at its top-left corner: that part is read.
    if (h[pixmap_width] < (std::uint32_t)W || h[pixmap_height] < (std::uint32_t)H) {
        error = "the window is " + std::to_string(h[pixmap_width]) + " x " +
                std::to_string(h[pixmap_height]) + ", smaller than 800 x 600";
        return false;
    }
    const size_t data = (size_t)h[header_size] + 12 * (size_t)h[ncolors];
    const size_t stride = h[bytes_per_line], bytes = (size_t)bpp / 8;
    if (d.size() < data + stride * (H - 1) + bytes * W) {
        error = "xwd dump cut short: " + std::to_string(d.size()) + " bytes";
        return false;
    }
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const size_t at = data + stride * y + bytes * x;
            std::uint32_t pixel = 0;
            for (size_t k = 0; k < bytes; k++) {
                const std::uint32_t byte = (std::uint8_t)d[at + k];
                pixel |= h[byte_order] == 0 ? byte << (8 * k) : byte << (8 * (bytes - 1 - k));
            }
            std::uint8_t* out = &image.rgb[(y * W + x) * 3];
            out[0] = channel(pixel, h[red_mask]);
            out[1] = channel(pixel, h[green_mask]);
            out[2] = channel(pixel, h[blue_mask]);
        }
    return true;
}

// ---- Expected frames ----

std::string state_name(int m, int p, int s)
{
    return "model " + std::to_string(m) + (p == 0 ? ", xy" : ", triangle") +
           (s == 0 ? ", wireframe" : ", surface");
}

struct Frame {
    std::string name;
    Image image;
};

// The picture that gamutxy-render writes for a state, read back with libpng; each view
// is rendered once per test process, when a test first needs it.
const Frame& expected_frame(int m, int p, int s, const std::vector<std::string>& start = {})
{
    static std::map<std::tuple<int, int, int, std::string>, Frame> frames;
    std::string options; // the start-up options, as part of the key and the file name
    for (const std::string& a : start)
        options += "-" + a;
    const auto key = std::make_tuple(m, p, s, options);
    auto found = frames.find(key);
    if (found != frames.end())
        return found->second;
    Frame& f = frames[key];
    f.name = state_name(m, p, s) + options;
    const std::string path =
        std::string(GAMUTXY_E2E_DIR) + "/views/" + options + view_file_name(View{m, p, s});
    std::filesystem::create_directories(std::string(GAMUTXY_E2E_DIR) + "/views");
    std::vector<std::string> args = {GAMUTXY_RENDER_BIN, "--model", std::to_string(m),
                                     "--diagram", p == 0 ? "xy" : p == 1 ? "triangle" : "uv",
                                     s == 0 ? "--wireframe" : "--surface", "-o", path};
    args.insert(args.begin() + 1, start.begin(), start.end()); // the view's --diagram wins
    const Output r = run(args, seconds(60));
    PngFile png;
    std::string error;
    if (!r.ok)
        ADD_FAILURE() << "gamutxy-render for " << f.name << ": " << r.failure << r.err;
    else if (!read_png(path, png, error) || png.width != W || png.height != H ||
             png.pixels.size() != f.image.rgb.size())
        ADD_FAILURE() << "no 800 x 600 RGB picture in " << path << ": " << error;
    else
        f.image.rgb = png.pixels;
    return f;
}

// The picture that gamutxy-render writes with these arguments (a picture of --rings or
// --slice), once per test process.
const Frame& expected_picture(const std::vector<std::string>& picture)
{
    static std::map<std::vector<std::string>, Frame> frames;
    auto found = frames.find(picture);
    if (found != frames.end())
        return found->second;
    Frame& f = frames[picture];
    f.name = "gamutxy-render";
    std::string file;
    for (const std::string& a : picture)
        f.name += " " + a, file += a;
    for (char& c : file)
        if (c == ',' || c == '-')
            c = '_';
    const std::string path = std::string(GAMUTXY_E2E_DIR) + "/views/picture" + file + ".png";
    std::filesystem::create_directories(std::string(GAMUTXY_E2E_DIR) + "/views");
    std::vector<std::string> args = {GAMUTXY_RENDER_BIN};
    args.insert(args.end(), picture.begin(), picture.end());
    args.insert(args.end(), {"-o", path});
    const Output r = run(args, seconds(60));
    PngFile png;
    std::string error;
    if (!r.ok)
        ADD_FAILURE() << f.name << ": " << r.failure << r.err;
    else if (!read_png(path, png, error) || png.width != W || png.height != H ||
             png.pixels.size() != f.image.rgb.size())
        ADD_FAILURE() << "no 800 x 600 RGB picture in " << path << ": " << error;
    else
        f.image.rgb = png.pixels;
    return f;
}

// How a screenshot differs from an expected frame.
struct Comparison {
    long differ = 0;                // pixels that differ
    std::vector<std::string> first; // the first few of them
    bool ok() const { return differ == 0; }
};

Comparison compare(const Image& actual, const Frame& expected)
{
    Comparison c;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const std::uint8_t *a = actual.at(x, y), *e = expected.image.at(x, y);
            if (same(a, e))
                continue;
            c.differ++;
            if (c.first.size() < 8)
                c.first.push_back("(" + std::to_string(x) + ", " + std::to_string(y) +
                                  "): actual " + rgb_text(a) + ", expected " + rgb_text(e));
        }
    return c;
}

long differing_pixels(const Frame& a, const Frame& b)
{
    long n = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            n += !same(a.image.at(x, y), b.image.at(x, y));
    return n;
}

// The expected frame dimmed, with the differing pixels in magenta.
Image diff_image(const Image& actual, const Frame& expected)
{
    Image d;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const std::uint8_t *a = actual.at(x, y), *e = expected.image.at(x, y);
            std::uint8_t* o = &d.rgb[(y * W + x) * 3];
            o[0] = o[1] = o[2] = (std::uint8_t)((e[0] + e[1] + e[2]) / 9);
            if (!same(a, e))
                o[0] = 255, o[1] = 0, o[2] = 255;
        }
    return d;
}

// ---- The viewer ----

// gamutxy, launched with Mesa's software GL, its output to files in dir (or its
// standard error closed).
struct Viewer : Child {
    explicit Viewer(const std::string& dir, const std::vector<std::string>& env = {},
                    const std::vector<std::string>& args = {}, bool stderr_closed = false)
        : Child(-1), started(Clock::now()), out_path(dir + "/stdout.txt"),
          err_path(dir + "/stderr.txt")
    {
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::vector<std::string> all = {"LIBGL_ALWAYS_SOFTWARE=1"};
        all.insert(all.end(), env.begin(), env.end());
        std::vector<std::string> command = {GAMUTXY_BIN};
        command.insert(command.end(), args.begin(), args.end());
        pid = spawn(command, out, stderr_closed ? -1 : err, all);
        close(out);
        close(err);
    }

    Clock::time_point started;
    std::string window; // X window id, decimal
    const std::string out_path, err_path;
};

// The letters at the ends of the axes, drawn in the axis colour (level 1 of 255): x and
// y on the xy diagram, X, Y and Z on the triangle. Each box holds strokes of its letter
// and nothing else in either diagram; X is taller than x by a row at top and bottom.
struct Letter {
    const char* name;
    int x0, y0, x1, y1; // inclusive
    bool xy, triangle;  // where it is drawn
};
// clang-format off
const Letter letters[] = {
    // name            x0   y0   x1   y1   xy     triangle
    { "x or X",        743, 557, 749, 563, true,  true  }, // right of (740, 560)
    { "X's top row",   743, 556, 749, 556, false, true  },
    { "X's last row",  743, 564, 749, 564, false, true  },
    { "y",             237,  48, 243,  56, true,  false }, // above (240, 60)
    { "Y",             487, 115, 493, 123, false, true  }, // above (490, 127)
    { "Z",             231, 556, 237, 564, false, true  }, // left of (240, 560)
};
// clang-format on

std::string letters_shown(const Image& shot, int plane)
{
    std::string problems;
    const std::uint8_t axis[3] = {1, 1, 1};
    for (const Letter& l : letters) {
        long n = 0;
        for (int y = l.y0; y <= l.y1; y++)
            for (int x = l.x0; x <= l.x1; x++)
                n += same(shot.at(x, y), axis);
        const bool drawn = plane == 0 ? l.xy : l.triangle;
        if ((n > 0) != drawn)
            problems += std::string(" ") + l.name + (drawn ? " missing;" : " drawn;");
    }
    return problems;
}

} // namespace

class EndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::filesystem::create_directories(GAMUTXY_E2E_DIR);
        start_xvfb(std::string(GAMUTXY_E2E_DIR) + "/xvfb.log");
    }
    static void TearDownTestSuite()
    {
        if (xvfb.pid > 0)
            stop(xvfb.pid, SIGTERM);
        xvfb.pid = -1;
    }

    void SetUp() override
    {
        ASSERT_TRUE(xvfb.error.empty()) << xvfb.error;
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::string(GAMUTXY_E2E_DIR) + "/" + t->name();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    // Starts the viewer and waits for its window to be mapped, while the viewer runs.
    // The search is polled here rather than with xdotool's --sync, which sleeps half a
    // second between tries and would hide the time the viewer takes to start.
    void launch(const std::vector<std::string>& args = {},
                const std::vector<std::string>& env = {}, bool stderr_closed = false)
    {
        viewer = std::make_unique<Viewer>(dir, env, args, stderr_closed);
        const Clock::time_point deadline = Clock::now() + window_timeout;
        Output found;
        do {
            found = run(
                {"xdotool", "search", "--onlyvisible", "--name", std::string("^") + title + "$"});
            if (found.ok && !found.out.empty())
                break;
            std::this_thread::sleep_for(milliseconds(5));
        } while (viewer->running() && Clock::now() < deadline);
        ASSERT_TRUE(found.ok && !found.out.empty())
            << "no window titled \"" << title << "\" "
            << (viewer->running() ? "within " + std::to_string(window_timeout.count()) + " s"
                                  : "before the viewer ended")
            << ": " << found.failure << viewer_report();
        viewer->window = found.out.substr(0, found.out.find('\n'));
    }

    std::string viewer_report()
    {
        std::string s;
        if (viewer == nullptr)
            return s;
        if (!viewer->running())
            s += "\nthe viewer ended with " + describe_status(viewer->status);
        const std::string err = read_file(viewer->err_path);
        if (err != key_summary)
            s += "\nits standard error:\n" + err;
        return s;
    }

    // Focuses the window and presses the keys (xdotool key names) one after another.
    ::testing::AssertionResult type(const std::vector<std::string>& keys)
    {
        std::vector<std::string> args = {"xdotool", "windowfocus", "--sync", viewer->window,
                                         "key",     "--delay",     "50"};
        args.insert(args.end(), keys.begin(), keys.end());
        const Output r = run(args);
        if (!r.ok)
            return ::testing::AssertionFailure() << r.failure << viewer_report();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult capture(Image& image)
    {
        const Output r = run({"xwd", "-id", viewer->window, "-silent"});
        if (!r.ok)
            return ::testing::AssertionFailure() << r.failure << viewer_report();
        std::string error;
        if (!parse_xwd(r.out, image, error))
            return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess();
    }

    // Polls screenshots until the window shows the frame of (m, p, s); gives up when the
    // viewer has ended, when the picture has stood still for still_limit, or when the
    // timeout passes. Then writes <step>-actual.ppm, -expected.ppm and -diff.ppm and
    // reports.
    ::testing::AssertionResult shows(int m, int p, int s, const std::string& step,
                                     seconds timeout = frame_timeout,
                                     const std::vector<std::string>& start = {})
    {
        return shows_frame(expected_frame(m, p, s, start), step, timeout);
    }

    ::testing::AssertionResult shows_frame(const Frame& expected, const std::string& step,
                                           seconds timeout = frame_timeout)
    {
        const Clock::time_point began = Clock::now(), deadline = began + timeout;
        Image actual, previous;
        Clock::time_point changed = began;
        for (bool first = true;; first = false) {
            const ::testing::AssertionResult captured = capture(actual);
            if (!captured)
                return captured;
            if (compare(actual, expected).ok())
                return ::testing::AssertionSuccess();
            const Clock::time_point now = Clock::now();
            if (first || !(actual == previous)) {
                previous = actual;
                changed = now;
            }
            if (!viewer->running() || now >= deadline || now - changed >= still_limit)
                break;
            std::this_thread::sleep_for(milliseconds(10));
        }
        const Comparison c = compare(actual, expected);
        const std::string base = dir + "/" + step;
        write_ppm(base + "-actual.ppm", actual);
        write_ppm(base + "-expected.ppm", expected.image);
        write_ppm(base + "-diff.ppm", diff_image(actual, expected));
        const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - began);
        auto failure = ::testing::AssertionFailure();
        failure << step << ": the window does not show the frame of " << expected.name
                << " after " << waited.count() << " ms";
        if (Clock::now() - changed >= still_limit)
            failure << ", and its picture has not changed for " << still_limit.count() << " s";
        failure << ": " << c.differ << " pixels differ";
        for (const std::string& line : c.first)
            failure << "\n  " << line;
        failure << "\n  images: " << base << "-{actual,expected,diff}.ppm" << viewer_report();
        return failure;
    }

    // Polls screenshots for the quiet period; each must be the picture given.
    ::testing::AssertionResult stays(const Image& picture)
    {
        const Clock::time_point end = Clock::now() + quiet_period;
        Image actual;
        long frames = 0;
        while (Clock::now() < end) {
            const ::testing::AssertionResult captured = capture(actual);
            if (!captured)
                return captured;
            frames++;
            if (!(actual == picture)) {
                write_ppm(dir + "/changed-before.ppm", picture);
                write_ppm(dir + "/changed-after.ppm", actual);
                return ::testing::AssertionFailure()
                       << "the picture changed (screenshot " << frames << " of the quiet "
                       << "period); before and after in " << dir << "/changed-*.ppm";
            }
        }
        return ::testing::AssertionSuccess();
    }

    std::string dir;
    std::unique_ptr<Viewer> viewer;
};

// The window as it opens: its title, place and size, then the first complete frame,
// model 5 on the xy diagram as a wireframe. The time it takes is printed, not judged.
TEST_F(EndToEnd, OpensOneWindowAndDrawsTheFirstFrame)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(shows(5, 0, 0, "first-frame", first_frame_timeout));
    const auto ms =
        std::chrono::duration_cast<milliseconds>(Clock::now() - viewer->started).count();
    std::printf("launch to first complete frame: %lld ms\n", (long long)ms);
    RecordProperty("first_frame_ms", (int)ms);

    const Output all = run({"xdotool", "search", "--onlyvisible", "--name", "^Gamuts"});
    ASSERT_TRUE(all.ok) << all.failure;
    EXPECT_EQ(all.out, viewer->window + "\n") << "one window, no other";
    const Output name = run({"xdotool", "getwindowname", viewer->window});
    ASSERT_TRUE(name.ok) << name.failure;
    EXPECT_EQ(name.out, std::string(title) + "\n");

    const Output geometry = run({"xdotool", "getwindowgeometry", "--shell", viewer->window});
    ASSERT_TRUE(geometry.ok) << geometry.failure;
    std::map<std::string, std::string> g;
    std::istringstream lines(geometry.out);
    for (std::string line; std::getline(lines, line);)
        g[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    EXPECT_EQ(g["WIDTH"], "800");
    EXPECT_EQ(g["HEIGHT"], "600");
    EXPECT_EQ(g["X"], "100"); // no window manager moves it
    EXPECT_EQ(g["Y"], "100");
}

// CPU time of a process so far, user and system, in clock ticks.
static long cpu_ticks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; i++) {
        if (i == 14)
            utime = std::stol(f);
        if (i == 15)
            stime = std::stol(f);
    }
    return utime + stime;
}

// After a frame the window composes the other views' solids while it waits, and then
// sleeps: its CPU time stops growing. A later key to such a view shows its frame.
TEST_F(EndToEnd, ComposesAheadThenSleeps)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(shows(5, 0, 0, "first-frame", first_frame_timeout));
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    bool asleep = false;
    long before = cpu_ticks(viewer->pid);
    while (!asleep && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(1000));
        const long now = cpu_ticks(viewer->pid);
        asleep = now - before <= 2; // at most 20 ms in a second
        before = now;
    }
    EXPECT_TRUE(asleep) << "the viewer still works with no key to answer";
    ASSERT_TRUE(type({"4", "S"}));
    EXPECT_TRUE(shows(4, 0, 1, "after-4-S"));
}

// All twenty states, reached from the first frame one key at a time as a person would:
// each key changes one thing, so every frame differs from the one before.
TEST_F(EndToEnd, EveryStateMatchesSoftgl)
{
    const struct {
        const char* key;
        int model, plane, surface;
    } walk[] = {
        {"4", 4, 0, 0}, {"3", 3, 0, 0}, {"2", 2, 0, 0}, {"1", 1, 0, 0}, {"S", 1, 0, 1},
        {"2", 2, 0, 1}, {"3", 3, 0, 1}, {"4", 4, 0, 1}, {"5", 5, 0, 1}, {"Z", 5, 1, 1},
        {"4", 4, 1, 1}, {"3", 3, 1, 1}, {"2", 2, 1, 1}, {"1", 1, 1, 1}, {"W", 1, 1, 0},
        {"2", 2, 1, 0}, {"3", 3, 1, 0}, {"4", 4, 1, 0}, {"5", 5, 1, 0}, {"X", 5, 0, 0},
    };
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(shows(5, 0, 0, "first-frame", first_frame_timeout));
    int m = 5, p = 0, s = 0, step = 0, failed = 0;
    for (const auto& c : walk) {
        const std::string name = "step" + std::to_string(++step) + "-" + c.key;
        SCOPED_TRACE(name + " to " + state_name(c.model, c.plane, c.surface));
        ASSERT_GT(
            differing_pixels(expected_frame(m, p, s), expected_frame(c.model, c.plane, c.surface)),
            0)
            << "this step would not show whether the key was taken";
        ASSERT_TRUE(type({c.key}));
        const ::testing::AssertionResult shown = shows(c.model, c.plane, c.surface, name);
        EXPECT_TRUE(shown);
        if (!shown && ++failed == 3)
            FAIL() << "three states differ; the walk stops here";
        m = c.model, p = c.plane, s = c.surface;
    }
}

// The letter keys also work in lower case; z and x switch the axes and their letters.
TEST_F(EndToEnd, LetterKeysWorkInLowerCase)
{
    const struct {
        const char* key;
        int model, plane, surface;
    } keys[] = {
        {"z", 5, 1, 0},
        {"x", 5, 0, 0},
        {"s", 5, 0, 1},
        {"w", 5, 0, 0},
    };
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(shows(5, 0, 0, "first-frame", first_frame_timeout));
    for (const auto& c : keys) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(type({c.key}));
        ASSERT_TRUE(shows(c.model, c.plane, c.surface, std::string("key-") + c.key));
        Image shot;
        ASSERT_TRUE(capture(shot));
        EXPECT_EQ(letters_shown(shot, c.plane), "");
    }
}

// Between frames the viewer draws only when a key changes the state. To see that, part
// of the window is spoilt: another window is put over it and taken away again, which
// leaves its pixels there. The exposure, and keys that change nothing (the current
// model, wireframe and xy again; keys with no meaning), must leave them; a key that
// changes the state brings the whole frame back.
TEST_F(EndToEnd, ExposureAndKeysThatChangeNothingDrawNothing)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(shows(5, 0, 0, "first-frame", first_frame_timeout));
    const Frame& first = expected_frame(5, 0, 0);

    // xlogo over the middle of the solid (window pixels 200..399 x 150..299).
    const int logo_out =
        open((dir + "/xlogo.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    Child logo(spawn({"xlogo", "-geometry", "200x150+300+250"}, logo_out, logo_out));
    close(logo_out);
    const Output found = run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^xlogo$"});
    Image spoilt;
    bool covered = false;
    const Clock::time_point deadline = Clock::now() + frame_timeout;
    while (found.ok && !covered && Clock::now() < deadline) {
        ASSERT_TRUE(capture(spoilt));
        covered = compare(spoilt, first).differ > 0;
    }
    const Output unmapped =
        run({"xdotool", "windowunmap", "--sync", found.out.substr(0, found.out.find('\n'))});
    stop(logo.pid, SIGTERM);
    logo.ended = true;
    ASSERT_TRUE(found.ok) << found.failure;
    ASSERT_TRUE(covered) << "xlogo never showed over the window";
    ASSERT_TRUE(unmapped.ok) << unmapped.failure;
    ASSERT_TRUE(capture(spoilt));
    ASSERT_GT(compare(spoilt, first).differ, 0) << "the exposed part was drawn again";

    ASSERT_TRUE(type({"W", "X", "5", "w", "x", "6", "0", "a", "space", "Return", "F1"}));
    EXPECT_TRUE(stays(spoilt)) << "after the exposure and keys that change nothing";
    ASSERT_TRUE(type({"4"}));
    EXPECT_TRUE(shows(4, 0, 0, "after-4"));
}

// ESC, Q and q end the viewer with status 0, each in a fresh process; its standard
// error then holds the key summary and nothing else, and nothing went to standard output.
TEST_F(EndToEnd, ExitKeysEndWithStatusZero)
{
    for (const char* key : {"Escape", "Q", "q"}) {
        SCOPED_TRACE(key);
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(shows(5, 0, 0, std::string("first-frame-") + key, first_frame_timeout));
        ASSERT_TRUE(type({key}));
        ASSERT_TRUE(viewer->wait_exit(frame_timeout)) << "still running";
        EXPECT_TRUE(WIFEXITED(viewer->status) && WEXITSTATUS(viewer->status) == 0)
            << describe_status(viewer->status);
        const std::string err = read_file(viewer->err_path);
        EXPECT_EQ(err.size(), 185u);
        EXPECT_EQ(err, key_summary);
        EXPECT_EQ(read_file(viewer->out_path), "");
        viewer.reset();
    }
}

// The key table applied to a sequence of typed characters, from a state.
static void apply_keys(const std::string& keys, int& m, int& p, int& s)
{
    for (char k : keys) {
        if (k >= '1' && k <= '5')
            m = k - '0';
        else if (k == 'W' || k == 'w')
            s = 0;
        else if (k == 'S' || k == 's')
            s = 1;
        else if (k == 'X' || k == 'x')
            p = 0;
        else if (k == 'Z' || k == 'z')
            p = 1;
    }
}

// A burst of random printable keys typed from the moment the window appears, faster
// than frames are drawn, then a known key: the viewer is alive and shows the state
// the keys selected.
TEST_F(EndToEnd, KeyBurstThenAKnownKey)
{
    const std::string alphabet = "0123456789abcdefghijklmnoprstuvwxyzABCDEFGHIJKLMNOPRSTUVWXYZ"
                                 " ,.-=/;12345wsxzWSXZ";
    std::mt19937 random(424242);
    std::string burst;
    for (int i = 0; i < 300; i++)
        burst += alphabet[random() % alphabet.size()];
    int m = 5, p = 0, s = 0;
    apply_keys(burst + "3", m, p, s);

    ASSERT_NO_FATAL_FAILURE(launch());
    const Output typed =
        run({"xdotool", "windowfocus", "--sync", viewer->window, "type", "--delay", "1", burst},
            seconds(30));
    ASSERT_TRUE(typed.ok) << typed.failure;
    ASSERT_TRUE(type({"3"}));
    ASSERT_TRUE(shows(m, p, s, "after-burst"));
    EXPECT_TRUE(viewer->running());
}

// A larger window: nothing is redrawn until the next key, whose frame stands at the
// same pixel positions, anchored at the top-left corner; and again at 800 x 600.
TEST_F(EndToEnd, ResizeDrawsNothingUntilAKey)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(shows(5, 0, 0, "first-frame", first_frame_timeout));
    const Output resized = run({"xdotool", "windowsize", "--sync", viewer->window, "1000", "700"});
    ASSERT_TRUE(resized.ok) << resized.failure;
    Image after_resize;
    ASSERT_TRUE(capture(after_resize));
    EXPECT_TRUE(stays(after_resize)) << "after the resize";
    ASSERT_TRUE(type({"S"}));
    ASSERT_TRUE(shows(5, 0, 1, "larger-surface"));
    ASSERT_TRUE(run({"xdotool", "windowsize", "--sync", viewer->window, "800", "600"}).ok);
    ASSERT_TRUE(type({"Z"}));
    ASSERT_TRUE(shows(5, 1, 1, "back-to-800x600"));
}

// Closed from outside, by a window manager's request, by destroying the window or by
// killing its connection: the process ends by itself, without a signal.
TEST_F(EndToEnd, WindowClosedFromOutsideEndsTheProcess)
{
    // A window manager's close ends the process inside GLUT with status 0; a destroyed
    // window or a lost connection ends it through the window system's error, status 1.
    const struct {
        const char* how;
        std::vector<std::string> command;
        int status;
    } cases[] = {
        {"window manager", {WM_CLOSE_BIN}, 0},
        {"windowclose", {"xdotool", "windowclose"}, 1},
        {"windowkill", {"xdotool", "windowkill"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_NO_FATAL_FAILURE(launch());
        ASSERT_TRUE(shows(5, 0, 0, std::string("first-frame-") + c.how, first_frame_timeout));
        std::vector<std::string> command = c.command;
        command.push_back(viewer->window);
        const Output closed = run(command);
        ASSERT_TRUE(closed.ok) << closed.failure;
        ASSERT_TRUE(viewer->wait_exit(frame_timeout)) << "still running without its window";
        EXPECT_TRUE(WIFEXITED(viewer->status) && WEXITSTATUS(viewer->status) == c.status)
            << describe_status(viewer->status);
        EXPECT_EQ(read_file(viewer->err_path).rfind(key_summary, 0), 0u);
        viewer.reset();
    }
}

// With no display to open: the key summary, then GLUT's error, and a non-zero status.
TEST_F(EndToEnd, NoDisplayFailsWithGlutsError)
{
    for (const char* display : {"DISPLAY", "DISPLAY=:4242"}) {
        SCOPED_TRACE(display);
        viewer = std::make_unique<Viewer>(dir, std::vector<std::string>{display});
        ASSERT_TRUE(viewer->wait_exit(frame_timeout)) << "still running";
        ASSERT_TRUE(WIFEXITED(viewer->status)) << describe_status(viewer->status);
        EXPECT_NE(WEXITSTATUS(viewer->status), 0);
        const std::string err = read_file(viewer->err_path);
        EXPECT_EQ(err.rfind(key_summary, 0), 0u) << err;
        EXPECT_NE(err.find("failed to open display"), std::string::npos) << err;
        EXPECT_EQ(read_file(viewer->out_path), "");
        viewer.reset();
    }
}

// Started with standard error closed and a GL library that logs to it: the X connection
// must not take descriptor 2 and receive the log, so the viewer runs as usual.
TEST_F(EndToEnd, ClosedStandardErrorChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(launch({}, {"LIBGL_DEBUG=verbose"}, true));
    ASSERT_TRUE(shows(5, 0, 0, "first-frame", first_frame_timeout));
    ASSERT_TRUE(type({"1"}));
    ASSERT_TRUE(shows(1, 0, 0, "model-1"));
    ASSERT_TRUE(type({"Escape"}));
    ASSERT_TRUE(viewer->wait_exit(frame_timeout)) << "still running";
    EXPECT_TRUE(WIFEXITED(viewer->status) && WEXITSTATUS(viewer->status) == 0)
        << describe_status(viewer->status);
}

// Hidden but not destroyed (unmapped, as when iconified): the viewer lives on, and the
// next key draws its frame once the window is back.
TEST_F(EndToEnd, HiddenWindowLivesOn)
{
    ASSERT_NO_FATAL_FAILURE(launch());
    ASSERT_TRUE(shows(5, 0, 0, "first-frame", first_frame_timeout));
    ASSERT_TRUE(run({"xdotool", "windowunmap", "--sync", viewer->window}).ok);
    ASSERT_TRUE(run({"xdotool", "windowmap", "--sync", viewer->window}).ok);
    ASSERT_TRUE(viewer->running());
    ASSERT_TRUE(type({"1"}));
    ASSERT_TRUE(shows(1, 0, 0, "after-unmap"));
}

// Started with options: the first frame is the start-up state they give, the key
// summary lists U, the keys keep their meaning and U returns to u'v'; every frame is
// gamutxy-render's with the same options.
TEST_F(EndToEnd, StartUpOptionsGiveTheirStateAndKeyU)
{
    const std::vector<std::string> start = {"--illuminant", "A", "--observer", "10",
                                            "--diagram", "uv"};
    ASSERT_NO_FATAL_FAILURE(launch(start));
    ASSERT_TRUE(shows(5, 2, 0, "first-frame", first_frame_timeout, start));
    std::string summary = key_summary;
    summary.insert(summary.find("[ESC]"), "[U]: u'v'\n[0]: no solid\n[L]: the solid in CIELAB; arrow keys or dragging turn it, + - or the wheel zoom, H shades\n");
    EXPECT_EQ(read_file(viewer->err_path), summary);
    const struct {
        const char* key;
        int model, plane, surface;
    } walk[] = {{"X", 5, 0, 0}, {"S", 5, 0, 1}, {"u", 5, 2, 1}, {"4", 4, 2, 1}, {"Z", 4, 1, 1}};
    for (const auto& c : walk) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(type({c.key}));
        EXPECT_TRUE(shows(c.model, c.plane, c.surface, std::string("key-") + c.key,
                          frame_timeout, start));
    }
    ASSERT_TRUE(type({"Escape"}));
    ASSERT_TRUE(viewer->wait_exit(frame_timeout));
    EXPECT_TRUE(WIFEXITED(viewer->status) && WEXITSTATUS(viewer->status) == 0);
}

// A run started with a gamut of the user's and its solid: it opens on model 6 with the
// outline over it, lists key 6 and U, and each frame is gamutxy-render's with the same
// options; a reader's error ends it with one line and no window.
TEST_F(EndToEnd, UserGamutAndItsSolid)
{
    const std::vector<std::string> start = {
        "--space", "panel=0.68,0.32,0.265,0.69,0.15,0.06,0.3127,0.329", "--solid", "panel"};
    ASSERT_NO_FATAL_FAILURE(launch(start));
    ASSERT_TRUE(shows(6, 0, 0, "first-frame", first_frame_timeout, start));
    std::string summary = key_summary;
    summary.insert(summary.find("[ESC]"), "[U]: u'v'\n[0]: no solid\n[L]: the solid in CIELAB; arrow keys or dragging turn it, + - or the wheel zoom, H shades\n[6]: panel\n");
    EXPECT_EQ(read_file(viewer->err_path), summary);
    const struct {
        const char* key;
        int model, plane, surface;
    } walk[] = {{"S", 6, 0, 1}, {"u", 6, 2, 1}, {"2", 2, 2, 1}, {"6", 6, 2, 1}};
    for (const auto& c : walk) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(type({c.key}));
        EXPECT_TRUE(shows(c.model, c.plane, c.surface, std::string("user-key-") + c.key,
                          frame_timeout, start));
    }
    ASSERT_TRUE(type({"Escape"}));
    ASSERT_TRUE(viewer->wait_exit(frame_timeout));
    EXPECT_TRUE(WIFEXITED(viewer->status) && WEXITSTATUS(viewer->status) == 0);
    viewer.reset();

    viewer = std::make_unique<Viewer>(dir, std::vector<std::string>{},
                                      std::vector<std::string>{"--profile", "/nonexistent.icc"});
    ASSERT_TRUE(viewer->wait_exit(frame_timeout)) << "still running";
    EXPECT_TRUE(WIFEXITED(viewer->status) && WEXITSTATUS(viewer->status) == 2);
    EXPECT_EQ(read_file(viewer->err_path), "gamutxy: /nonexistent.icc: No such file or directory\n");
}

// The CIELAB view of an extended run: key L, the arrows and a drag turn it, S fills it,
// a model key keeps the angles, and X goes back to the diagram; each frame is
// gamutxy-render's --view lab at the same angles.
TEST_F(EndToEnd, CielabViewTurnsByKeysAndMouse)
{
    const std::vector<std::string> start = {"--illuminant", "D50"};
    ASSERT_NO_FATAL_FAILURE(launch(start));
    ASSERT_TRUE(shows(5, 0, 0, "first-frame", first_frame_timeout, start));
    std::string summary = key_summary;
    summary.insert(summary.find("[ESC]"), "[U]: u'v'\n[0]: no solid\n[L]: the solid in CIELAB; arrow keys or dragging turn it, + - or the wheel zoom, H shades\n");
    EXPECT_EQ(read_file(viewer->err_path), summary);
    auto lab = [&](const char* azimuth, const char* elevation) {
        std::vector<std::string> options = start;
        options.insert(options.end(), {"--view", "lab", "--azimuth", azimuth, "--elevation",
                                       elevation});
        return options;
    };
    const struct {
        std::vector<std::string> keys; // xdotool key names; empty: the drag
        int model, surface;
        const char* azimuth;
        const char* elevation;
    } walk[] = {
        {{"l"}, 5, 0, "30", "15"},     {{"Right"}, 5, 0, "15", "15"},
        {{"Up"}, 5, 0, "15", "30"},    {{"S"}, 5, 1, "15", "30"},
        {{}, 5, 1, "345", "20"},       {{"1"}, 1, 1, "345", "20"},
        {{"Left", "Left"}, 1, 1, "15", "20"},
    };
    int step = 0;
    for (const auto& c : walk) {
        const std::string name = "lab-" + std::to_string(step++);
        SCOPED_TRACE(name);
        if (c.keys.empty()) { // from (400, 300) to (460, 280): azimuth -30, elevation -10
            const Output r = run({"xdotool", "mousemove", "--window", viewer->window, "400",
                                  "300", "mousedown", "1", "mousemove", "--window",
                                  viewer->window, "430", "290", "mousemove", "--window",
                                  viewer->window, "460", "280", "mouseup", "1"});
            ASSERT_TRUE(r.ok) << r.failure;
        } else {
            ASSERT_TRUE(type(c.keys));
        }
        EXPECT_TRUE(shows(c.model, 0, c.surface, name, frame_timeout,
                          lab(c.azimuth, c.elevation)));
    }
    ASSERT_TRUE(type({"x"}));
    EXPECT_TRUE(shows(1, 0, 1, "back-to-xy", frame_timeout, start));
    ASSERT_TRUE(type({"Escape"}));
    ASSERT_TRUE(viewer->wait_exit(frame_timeout));
    EXPECT_TRUE(WIFEXITED(viewer->status) && WEXITSTATUS(viewer->status) == 0);
}

// A run started with --rings opens on the rings, as gamutxy-render draws them; key R
// switches to the diagram (its first frame computes the loci) and back, the keys of the
// diagram work between, and the key summary lists R. A wrong name: one line, status 2.
TEST_F(EndToEnd, RingsRunShowsThePictureAndKeyRSwitches)
{
    const std::vector<std::string> rings = {"--rings", "srgb,rec2020"};
    ASSERT_NO_FATAL_FAILURE(launch(rings));
    ASSERT_TRUE(shows_frame(expected_picture(rings), "first-frame", first_frame_timeout));
    std::string summary = key_summary;
    summary.insert(summary.find("[ESC]"), "[R]: rings / diagram\n");
    EXPECT_EQ(read_file(viewer->err_path), summary);
    ASSERT_TRUE(type({"r"}));
    EXPECT_TRUE(shows(5, 0, 0, "key-r-diagram", first_frame_timeout));
    ASSERT_TRUE(type({"4"}));
    EXPECT_TRUE(shows(4, 0, 0, "key-4"));
    ASSERT_TRUE(type({"R"}));
    EXPECT_TRUE(shows_frame(expected_picture(rings), "key-R-rings"));
    ASSERT_TRUE(type({"S"})); // the diagram's setting changes under the picture
    ASSERT_TRUE(type({"r"}));
    EXPECT_TRUE(shows(4, 0, 1, "key-r-surface"));
    ASSERT_TRUE(type({"Escape"}));
    ASSERT_TRUE(viewer->wait_exit(frame_timeout));
    EXPECT_TRUE(WIFEXITED(viewer->status) && WEXITSTATUS(viewer->status) == 0);
    viewer.reset();

    viewer = std::make_unique<Viewer>(dir, std::vector<std::string>{},
                                      std::vector<std::string>{"--rings", "srgb,nothing"});
    ASSERT_TRUE(viewer->wait_exit(frame_timeout)) << "still running";
    EXPECT_TRUE(WIFEXITED(viewer->status) && WEXITSTATUS(viewer->status) == 2);
    EXPECT_EQ(read_file(viewer->err_path).substr(0, 26), "gamutxy: --rings: 'nothing");
}

// --view and --peak as gamutxy-render takes them: the first frame is the solid in ICtCp
// with its white at 100 cd/m2, and V shows it in Jzazbz, each the render tool's pixels.
TEST_F(EndToEnd, ViewAndPeakAsTheRenderToolTakesThem)
{
    const std::vector<std::string> start = {"--view", "ictcp", "--peak", "100", "--wire", "srgb"};
    ASSERT_NO_FATAL_FAILURE(launch(start));
    ASSERT_TRUE(shows_frame(expected_picture(start), "ictcp-first-frame", first_frame_timeout));
    ASSERT_TRUE(type({"v"}));
    EXPECT_TRUE(shows_frame(expected_picture({"--view", "jzazbz", "--peak", "100", "--wire", "srgb"}),
                            "key-v-jzazbz"));
    ASSERT_TRUE(type({"Escape"}));
    ASSERT_TRUE(viewer->wait_exit(frame_timeout));
}

// --overlay and --wire as gamutxy-render takes them: the outlines over every diagram, the
// same pixels, and the wire over the CIELAB view; an unknown --option is refused with one
// line and no window, while GLUT's own options (-sync) still reach GLUT.
TEST_F(EndToEnd, OverlayAndWireAsTheRenderToolTakesThem)
{
    const std::vector<std::string> start = {"--overlay", "dci-p3,pointer", "-sync"};
    const std::vector<std::string> drawn = {"--overlay", "dci-p3,pointer"};
    ASSERT_NO_FATAL_FAILURE(launch(start));
    ASSERT_TRUE(shows(5, 0, 0, "first-frame", first_frame_timeout, drawn));
    ASSERT_TRUE(type({"2"}));
    EXPECT_TRUE(shows(2, 0, 0, "overlay-key-2", frame_timeout, drawn));
    ASSERT_TRUE(type({"Escape"}));
    ASSERT_TRUE(viewer->wait_exit(frame_timeout));
    viewer.reset();

    const std::vector<std::string> wired = {"--wire", "srgb"};
    ASSERT_NO_FATAL_FAILURE(launch(wired));
    // --wire extends the run (its CIELAB view is key L): the frame of an extended run.
    ASSERT_TRUE(shows(5, 0, 0, "wire-first-frame", first_frame_timeout, {"--illuminant", "D65"}));
    ASSERT_TRUE(type({"l"}));
    EXPECT_TRUE(shows_frame(expected_picture({"--view", "lab", "--wire", "srgb"}), "wire-key-l"));
    ASSERT_TRUE(type({"Escape"}));
    ASSERT_TRUE(viewer->wait_exit(frame_timeout));
    viewer.reset();

    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--wire", "srgb", "--overlay", "dci-p3", "--volumes"},
         "gamutxy: unknown option '--volumes' (see --help)\n"},
        {{"--overlay", "nothing"},
         "gamutxy: --overlay takes spaces 1..5, srgb, p3-d65, adobe-rgb, rec2020, model5, ntsc, "
         "dci-p3, prophoto, acescg or pointer with commas between, not 'nothing'\n"},
        {{"--wire", "nothing"},
         "gamutxy: --wire takes 1..5, a space key or a gamut with a solid, not 'nothing'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        viewer = std::make_unique<Viewer>(dir, std::vector<std::string>{}, c.args);
        ASSERT_TRUE(viewer->wait_exit(frame_timeout)) << "still running";
        ASSERT_TRUE(WIFEXITED(viewer->status)) << describe_status(viewer->status);
        EXPECT_EQ(WEXITSTATUS(viewer->status), 2);
        EXPECT_EQ(read_file(viewer->err_path), c.message);
        viewer.reset();
    }
}

// A wrong value: one line listing the valid ones, status 2, and no window.
TEST_F(EndToEnd, WrongStartUpOptionFailsWithoutAWindow)
{
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--illuminant", "D3000"},
         "gamutxy: --illuminant must be one of D65, D50, D55, D75, A, C, E, F1..F12, "
         "D4000..D25000, not 'D3000'\n"},
        {{"--observer", "5"}, "gamutxy: --observer must be 2 or 10, not '5'\n"},
        {{"--diagram"}, "gamutxy: --diagram needs a value: xy, triangle or uv\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        viewer = std::make_unique<Viewer>(dir, std::vector<std::string>{}, c.args);
        ASSERT_TRUE(viewer->wait_exit(frame_timeout)) << "still running";
        ASSERT_TRUE(WIFEXITED(viewer->status)) << describe_status(viewer->status);
        EXPECT_EQ(WEXITSTATUS(viewer->status), 2);
        EXPECT_EQ(read_file(viewer->err_path), c.message);
        EXPECT_EQ(read_file(viewer->out_path), "");
        const Output found = run({"xdotool", "search", "--name", "^Gamuts"});
        EXPECT_EQ(found.out, "");
        viewer.reset();
    }
}
