#include "tests/render/png_read.h"

#include <png.h>

#include <cstdio>

static void on_error(png_structp png, png_const_charp message)
{
    *(std::string*)png_get_error_ptr(png) = message;
    png_longjmp(png, 1);
}

static void on_warning(png_structp, png_const_charp)
{
}

// No C++ object is made between setjmp and the end, since errors come back by longjmp;
// the rows go into a buffer sized from the header before any row is read.
static bool read_stream(FILE* f, PngFile& out, std::string& error)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.width = (int)png_get_image_width(png, info);
    out.height = (int)png_get_image_height(png, info);
    out.bit_depth = png_get_bit_depth(png, info);
    out.colour_type = png_get_color_type(png, info);
    out.interlace = png_get_interlace_type(png, info);
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    out.pixels.resize(row_bytes * out.height);
    for (int y = 0; y < out.height; y++)
        png_read_row(png, out.pixels.data() + row_bytes * y, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool read_png(const std::string& path, PngFile& png, std::string& error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    const bool ok = read_stream(f, png, error);
    std::fclose(f);
    return ok;
}
