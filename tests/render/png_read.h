// Reading a PNG back for the tests, with libpng, header and all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PngFile {
    int width = 0, height = 0, bit_depth = 0, colour_type = 0, interlace = 0;
    std::vector<std::uint8_t> pixels; // rows top first, as stored (RGB: 3 bytes a pixel)
};

// False, with libpng's message in error, if the file is missing or not a whole PNG.
bool read_png(const std::string& path, PngFile& png, std::string& error);
