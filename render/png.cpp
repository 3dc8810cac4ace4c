// softgl's image as a PNG file, written with libpng so that a failed write never
// leaves a partial file under the name asked for.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "render/render.h"
#include "softgl/softgl.h"

// Where libpng's error handler leaves its message and the errno of the failed call.
struct PngError {
    char message[128];
    int saved_errno;
};

static void on_error(png_structp png, png_const_charp message)
{
    PngError* e = (PngError*)png_get_error_ptr(png);
    e->saved_errno = errno;
    std::snprintf(e->message, sizeof e->message, "%s", message);
    png_longjmp(png, 1);
}

static void on_warning(png_structp, png_const_charp)
{
}

// Encodes the image onto f: 800 x 600, 8 bits per channel, RGB, no other chunk. No
// C++ object lives across the setjmp, since libpng's errors come back by longjmp.
static bool encode(FILE* f, PngError& e)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &e, on_error, on_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(e.message, sizeof e.message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, softgl::width, softgl::height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < softgl::height; y++)
        png_write_row(png, softgl::image() + 3 * softgl::width * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// "cannot write NAME: reason", the reason from errno when the system gave one.
static std::string failure(const std::string& name, const PngError& e)
{
    const char* reason = e.saved_errno != 0 ? std::strerror(e.saved_errno) : e.message;
    return "cannot write " + name + ": " + reason;
}

// Writes an open stream; name is for the message.
static bool write_stream(FILE* f, const std::string& name, std::string& error)
{
    PngError e = {"", 0};
    errno = 0;
    if (encode(f, e) && std::fflush(f) == 0)
        return true;
    if (e.saved_errno == 0)
        e.saved_errno = errno;
    error = failure(name, e);
    return false;
}

// A device or a pipe named by -o (/dev/stdout, a FIFO) is written in place: renaming a
// file over it would replace it, and it can hold no partial file anyway.
static bool write_in_place(const std::string& path, std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = write_stream(f, path, error);
    std::fclose(f);
    return ok;
}

// A name beside the target, hidden and unique to this process.
static std::string temporary_name(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + base + "." + std::to_string(getpid()) + ".tmp";
}

// Removes the temporary file and gives the message for the name asked for.
static bool discard(const std::string& temp, const std::string& path, const PngError& e,
                    std::string& error)
{
    std::remove(temp.c_str());
    error = failure(path, e);
    return false;
}

// Writes a new or regular file: into a temporary file beside it, then renamed.
static bool write_file(const std::string& path, std::string& error)
{
    PngError e = {"", 0};
    const std::string temp = temporary_name(path);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        e.saved_errno = errno;
        error = failure(path, e);
        return false;
    }
    FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        e.saved_errno = errno;
        close(fd);
        return discard(temp, path, e, error);
    }
    const bool encoded = encode(f, e);
    const bool closed = std::fclose(f) == 0; // the last buffered bytes may fail here
    if (!closed && encoded)
        e.saved_errno = errno;
    if (!encoded || !closed)
        return discard(temp, path, e, error);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        e.saved_errno = errno;
        return discard(temp, path, e, error);
    }
    return true;
}

bool write_png(const std::string& path, std::string& error)
{
    if (path == "-")
        return write_stream(stdout, "standard output", error);
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return write_file(path, error);
    if (S_ISDIR(st.st_mode)) {
        error = "cannot write " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    if (!S_ISREG(st.st_mode))
        return write_in_place(path, error);
    // A link to a file: replace the file it names and keep the link.
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::canonical(path, ec);
    return write_file(ec ? path : target.string(), error);
}
