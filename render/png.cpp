// softgl's image as a PNG file, encoded with libpng and written through fileout, so that
// a failed write never leaves a partial file under the name asked for.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "fileout/fileout.h"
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

// Encodes the image's top-left w x h pixels onto f (at most the whole window), 8 bits
// per channel, RGB, no other chunk. No C++ object lives across the setjmp, since
// libpng's errors come back by longjmp.
static bool encode(FILE* f, PngError& e, int w, int h)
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
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; y++)
        png_write_row(png, softgl::image() + 3 * (size_t)softgl::window_width() * y);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_png(const std::string& path, std::string& error, fileout::Links links, int width,
               int height)
{
    if (width < 1 || height < 1 || width > softgl::window_width() ||
        height > softgl::window_height()) {
        error = "cannot write " + path + ": the image drawn is " +
                std::to_string(softgl::window_width()) + " x " +
                std::to_string(softgl::window_height()) + ", smaller than the picture";
        return false;
    }
    const fileout::Writer png = [width, height](std::FILE* f, std::string& reason) {
        PngError e = {"", 0};
        errno = 0;
        if (encode(f, e, width, height))
            return true;
        if (e.saved_errno == 0)
            reason = e.message;
        errno = e.saved_errno;
        return false;
    };
    return fileout::write(path, png, error, links);
}
